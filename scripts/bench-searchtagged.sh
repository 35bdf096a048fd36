#!/usr/bin/env bash
# Times the search over the tagged files (Ctrl-S over every file of a drive) against
# `grep -r -l -F` on the same warm tree, side by side in one run, and prints the ratios:
#   scripts/bench-searchtagged.sh [DIR [MISSING_QUERY HALF_QUERY]]
# DIR defaults to /usr/include, where 'struct' is in about half of the files; the first
# query is found in no file. Corvane's time is the Ctrl-S command alone (corvane-bench
# searchtagged), grep's the whole command. Budget: at most 1.5 times grep's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/usr/include}
missing=${2:-corvane-no-such-text-4711}
half=${3:-struct}
bench=$root/build/release/corvane-bench

[[ -d "$dir" ]] || { echo "no folder $dir" >&2; exit 2; }
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
grep -r -l -F "$missing" "$dir" >/dev/null || true  # warm the page cache

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Seconds of grep, the fastest of three runs; its list goes to a file.
grep_seconds() {
    local best=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        grep -r -l -F "$1" "$dir" >"$out" || true
        end=$(date +%s%N)
        best=$(awk -v t="$(((end - start) / 1000))" -v b="$best" \
            'BEGIN { s = t / 1e6; if (b == "" || s < b) print s; else print b }')
    done
    echo "$best"
}
# Seconds of the Ctrl-S command, the fastest of three runs.
corvane_seconds() {
    local best=
    for _ in 1 2 3; do
        local line
        line=$("$bench" searchtagged "$dir" "$1" 2>/dev/null)
        echo "$line" >&2
        best=$(awk -v s="${line##*seconds=}" -v b="$best" 'BEGIN { if (b == "" || s < b) print s; else print b }')
    done
    echo "$best"
}

status=0
printf '%-28s %10s %10s %7s\n' query corvane_s grep_s ratio
for query in "$missing" "$half"; do
    ours=$(corvane_seconds "$query")
    theirs=$(grep_seconds "$query")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    verdict=ok
    awk -v r="$ratio" 'BEGIN { exit !(r > 1.5) }' && { verdict=OVER; status=1; }
    printf '%-28s %10s %10s %7s %s\n' "$query" "$ours" "$theirs" "$ratio" "$verdict"
done
exit $status
