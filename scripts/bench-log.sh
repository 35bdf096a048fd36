#!/usr/bin/env bash
# Logging a whole tree against find, side by side on the same warm tree:
#     scripts/bench-log.sh [FILES [DIR [WORKERS]]]
# Makes a tree of FILES files (default 200000) in DIR once (default under $TMPDIR), then
# runs `find DIR -printf '%s %T@ %m\n'` and `corvane-bench log DIR [WORKERS]` in turns,
# five times each, and prints the number of listing workers (the program's own choice
# unless WORKERS is given), the median times, their ratio and the image's bytes per file
# against the budgets, and the resident memory after the image is released against the
# memory before logging (at most twice as much). The time budget follows the machine's
# cores: at most 0.5 times find with 4 or more, at most 1.0 times with fewer; the image
# holds at most 160 bytes per file. Exits 1 when a budget is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-200000}
tree=${2:-${TMPDIR:-/tmp}/corvane-bench-tree-$files}
workers=${3:-}
runs=5
cores=$(nproc)
if ((cores >= 4)); then time_budget=0.5; else time_budget=1.0; fi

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
"$bench" log "$tree" $workers >/dev/null

find_times=() log_times=() line=""
for ((i = 0; i < runs; i++)); do
    start=$(now)
    find "$tree" -printf '%s %T@ %m\n' >/dev/null
    find_times+=("$(echo "$(now) - $start" | bc -l)")
    line=$("$bench" log "$tree" $workers)
    log_times+=("$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")")
done

find_median=$(printf '%s\n' "${find_times[@]}" | median)
log_median=$(printf '%s\n' "${log_times[@]}" | median)
bytes_per_file=$(sed -n 's/.* bytes_per_file=\([0-9.]*\).*/\1/p' <<<"$line")
rss_before=$(sed -n 's/.* rss_kib_before=\([0-9]*\).*/\1/p' <<<"$line")
rss_released=$(sed -n 's/.* rss_kib_released=\([0-9]*\).*/\1/p' <<<"$line")
rss_peak=$(sed -n 's/.* rss_kib_peak=\([0-9]*\).*/\1/p' <<<"$line")
rss_logged=$(sed -n 's/.* rss_kib_logged=\([0-9]*\).*/\1/p' <<<"$line")
ratio=$(echo "$log_median / $find_median" | bc -l)

echo "$line"
printf 'cores=%d find_seconds=%.3f log_seconds=%.3f time_ratio=%.2f time_budget=%s bytes_per_file=%s rss_peak_beyond_image_kib=%d rss_released_ratio=%.2f\n' \
    "$cores" "$find_median" "$log_median" "$ratio" "$time_budget" "$bytes_per_file" \
    "$((rss_peak - rss_logged))" "$(echo "$rss_released / $rss_before" | bc -l)"

status=0
if (( $(echo "$ratio > $time_budget" | bc -l) )); then
    echo "over budget: logging took more than $time_budget times find"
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
