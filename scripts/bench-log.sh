#!/usr/bin/env bash
# Logging a whole tree against find, side by side on the same warm tree:
#     scripts/bench-log.sh [FILES [DIR]]
# Makes a tree of FILES files (default 200000) in DIR once (default under $TMPDIR), then
# runs `find DIR -printf '%s %T@ %m\n'` and `corvane-bench log DIR` in turns, five times
# each, and prints the median times, their ratio and the image's bytes per file against
# the budgets (at most 1.5 times find, at most 160 bytes per file), and the resident memory
# after the image is released against the memory before logging (at most twice as much).
# Exits 1 when a budget is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-200000}
tree=${2:-${TMPDIR:-/tmp}/corvane-bench-tree-$files}
runs=5

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
bench="$root/build/release/corvane-bench"

if [[ ! -e "$tree.complete" ]]; then
    rm -rf "$tree"
    echo "making $files files in $tree"
    "$bench" mktree "$tree" "$files"
    touch "$tree.complete"
fi

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Warm the caches with one run of each.
find "$tree" -printf '%s %T@ %m\n' >/dev/null
"$bench" log "$tree" >/dev/null

find_times=() log_times=() line=""
for ((i = 0; i < runs; i++)); do
    start=$(now)
    find "$tree" -printf '%s %T@ %m\n' >/dev/null
    find_times+=("$(echo "$(now) - $start" | bc -l)")
    line=$("$bench" log "$tree")
    log_times+=("$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")")
done

find_median=$(printf '%s\n' "${find_times[@]}" | median)
log_median=$(printf '%s\n' "${log_times[@]}" | median)
bytes_per_file=$(sed -n 's/.* bytes_per_file=\([0-9.]*\).*/\1/p' <<<"$line")
rss_before=$(sed -n 's/.* rss_kib_before=\([0-9]*\).*/\1/p' <<<"$line")
rss_released=$(sed -n 's/.* rss_kib_released=\([0-9]*\).*/\1/p' <<<"$line")
ratio=$(echo "$log_median / $find_median" | bc -l)

echo "$line"
printf 'find_seconds=%.3f log_seconds=%.3f time_ratio=%.2f bytes_per_file=%s rss_released_ratio=%.2f\n' \
    "$find_median" "$log_median" "$ratio" "$bytes_per_file" "$(echo "$rss_released / $rss_before" | bc -l)"

status=0
if (( $(echo "$ratio > 1.5" | bc -l) )); then
    echo "over budget: logging took more than 1.5 times find"
    status=1
fi
if (( $(echo "$bytes_per_file > 160" | bc -l) )); then
    echo "over budget: the image holds more than 160 bytes per file"
    status=1
fi
if (( rss_released > 2 * rss_before )); then
    echo "over budget: after the release the process holds more than twice its memory before logging"
    status=1
fi
[[ $status -eq 0 ]] && echo "within budget"
exit $status
