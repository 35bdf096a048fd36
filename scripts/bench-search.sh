#!/usr/bin/env bash
# Times Corvane's text and regular-expression search against grep on a 1 GB text file,
# side by side in one run, and prints the ratios: scripts/bench-search.sh [FILE]
# The file (default: a temporary one) is made by `corvane-bench mktext` when missing.
# Budgets: text at most the time of `grep -F -c`, itext at most that of `grep -F -i -c`;
# an expression holding a word (regex, iregex) at most twice that of `grep -E -c`
# (`grep -E -i -c`).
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
printf '%-8s %-8s %10s %10s %7s %7s\n' query mode corvane_ms grep_ms ratio budget
# Each row: the query, Corvane's mode, the budget, and grep's options (the rest of the row).
rows=(
    "needle text 1.0 -F"
    "needle itext 1.0 -F -i"
    "ab text 1.0 -F"
    "ab itext 1.0 -F -i"
    "needle regex 2.0 -E"
    "needle iregex 2.0 -E -i"
    "ne+dle regex 2.0 -E"
)
for row in "${rows[@]}"; do
    read -r query mode budget grep_flags <<<"$row"
    ours=$(fastest "$bench" search "$file" "$query" "$mode")
    # shellcheck disable=SC2086 # the options are words of their own
    theirs=$(fastest grep $grep_flags -c "$query" "$file")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    verdict=ok
    awk -v r="$ratio" -v b="$budget" 'BEGIN { exit !(r > b) }' && { verdict=OVER; status=1; }
    printf '%-8s %-8s %10s %10s %7s %7s %s\n' "$query" "$mode" "$ours" "$theirs" "$ratio" "$budget" "$verdict"
done
exit $status
