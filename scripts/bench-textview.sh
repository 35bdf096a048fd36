#!/usr/bin/env bash
# The text and binary views against wc -l, side by side on the same warm file:
#     scripts/bench-textview.sh [FILE [RUNS]]
# Makes a 1 GiB text file when FILE does not exist (`corvane-bench mktext`, default under
# $TMPDIR) and a 6 GiB sparse file beside it, then runs `corvane-bench textview FILE` and
# `wc -l FILE` in turns, RUNS times each (default 5), and compares the medians:
#   - End, which counts every line, at most 1.5 times the time of wc -l;
#   - goto the middle line and a Page Down key at most 16 ms each;
#   - opening the 6 GiB sparse file and painting its first page under 50 ms;
#   - with the one-letter query "e" (tens of millions of hits) recorded by End: at most 24
#     bytes of peak resident memory per hit above the run without a query, and the
#     previous-hit key within 16 ms;
#   - in the binary view of the 6 GiB sparse file, goto the middle and a Page Down key at
#     most 16 ms each.
# Exits 1 when a budget is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-${TMPDIR:-/tmp}/corvane-textview-1g.txt}
runs=${2:-5}
sparse=${file%.*}-sparse-6g.bin

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
bench="$root/build/release/corvane-bench"

[[ -f "$file" ]] || "$bench" mktext "$file" 1074 >/dev/null
[[ -f "$sparse" ]] || truncate -s 6G "$sparse"
cat "$file" >/dev/null  # warm the page cache

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }

wc_times=() end_times=() goto_times=() key_times=() line=""
for ((i = 0; i < runs; i++)); do
    start=$(now)
    wc -l "$file" >/dev/null
    wc_times+=("$(echo "$(now) - $start" | bc -l)")
    line=$("$bench" textview "$file")
    end_times+=("$(field end_seconds "$line")")
    goto_times+=("$(field goto_ms "$line")")
    key_times+=("$(field ms_per_key "$line")")
done
echo "$line"
plain_peak=$(field peak_kib "$line")

query_line=$("$bench" textview "$file" e)
echo "$query_line"
sparse_line=$("$bench" textview "$sparse")
echo "$sparse_line"
binary_line=$("$bench" binview "$sparse")
echo "$binary_line"

wc_median=$(printf '%s\n' "${wc_times[@]}" | median)
end_median=$(printf '%s\n' "${end_times[@]}" | median)
goto_median=$(printf '%s\n' "${goto_times[@]}" | median)
key_median=$(printf '%s\n' "${key_times[@]}" | median)
ratio=$(echo "$end_median / $wc_median" | bc -l)
hits=$(field hits "$query_line")
bytes_per_hit=$(echo "($(field peak_kib "$query_line") - $plain_peak) * 1024 / $hits" | bc -l)
hit_key=$(field hitkey_ms "$query_line")
sparse_open=$(field open_ms "$sparse_line")
binary_goto=$(field goto_ms "$binary_line")
binary_key=$(field ms_per_key "$binary_line")

printf 'wc_seconds=%.3f end_seconds=%.3f end_ratio=%.2f goto_ms=%.3f ms_per_key=%.3f\n' \
    "$wc_median" "$end_median" "$ratio" "$goto_median" "$key_median"
printf 'hits=%s bytes_per_hit=%.2f hitkey_ms=%s sparse_open_ms=%s\n' \
    "$hits" "$bytes_per_hit" "$hit_key" "$sparse_open"
printf 'binary_goto_ms=%s binary_ms_per_key=%s\n' "$binary_goto" "$binary_key"

status=0
over() {
    if (( $(echo "$1" | bc -l) )); then
        echo "over budget: $2"
        status=1
    fi
}
over "$ratio > 1.5" "End took more than 1.5 times wc -l"
over "$goto_median > 16" "goto took more than 16 ms"
over "$key_median > 16" "a Page Down key took more than 16 ms"
over "$sparse_open >= 50" "opening the sparse file and painting its first page took 50 ms or more"
over "$bytes_per_hit > 24" "more than 24 bytes of memory per hit"
over "$hit_key > 16" "the previous-hit key took more than 16 ms"
over "$binary_goto > 16" "goto in the binary view took more than 16 ms"
over "$binary_key > 16" "a Page Down key in the binary view took more than 16 ms"
exit $status
