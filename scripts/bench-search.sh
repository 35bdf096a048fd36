#!/usr/bin/env bash
# Times Corvane's plain text search against grep on a 1 GB text file, side by side in one
# run, and prints the ratios: scripts/bench-search.sh [FILE]
# The file (default: a temporary one) is made by `corvane-bench mktext` when missing.
# Budgets: text at most the time of `grep -F -c`, itext at most that of `grep -F -i -c`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-${TMPDIR:-/tmp}/corvane-search-1g.txt}
bench=$root/build/release/corvane-bench

"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
[[ -f "$file" ]] || "$bench" mktext "$file" 1000 >/dev/null
cat "$file" >/dev/null  # warm the page cache

# Milliseconds of the fastest of three runs of a command. grep's output goes to a file:
# with its output on /dev/null grep would stop at the first match.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fastest() {
    local best=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        "$@" >"$out"
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000000))
        [[ -z "$best" || $ms -lt $best ]] && best=$ms
    done
    echo "$best"
}

status=0
printf '%-8s %-8s %10s %10s %7s\n' query mode corvane_ms grep_ms ratio
for query in needle ab; do
    for mode in text itext; do
        grep_flags=(-F -c)
        [[ $mode == itext ]] && grep_flags=(-F -i -c)
        ours=$(fastest "$bench" search "$file" "$query" "$mode")
        theirs=$(fastest grep "${grep_flags[@]}" "$query" "$file")
        ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
        verdict=ok
        awk -v r="$ratio" 'BEGIN { exit !(r > 1.0) }' && { verdict=OVER; status=1; }
        printf '%-8s %-8s %10s %10s %7s %s\n' "$query" "$mode" "$ours" "$theirs" "$ratio" "$verdict"
    done
done
exit $status
