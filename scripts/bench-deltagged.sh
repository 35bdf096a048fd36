#!/usr/bin/env bash
# Deleting the tagged files (Ctrl-D) against xargs rm -f, side by side in one run:
#     scripts/bench-deltagged.sh [FILES [DIR]]
# Makes two copies of the same tree of FILES files (default 1000000) under DIR (default
# $TMPDIR or /tmp), and before each later round makes again the files deleted in the round
# before (the tree is the same for the same FILES). `corvane-bench deltagged` lists every
# file of one copy, tags every tenth and deletes the tagged files, writing their paths to
# a list; `xargs -d '\n' rm -f` deletes the same files of the other copy, read from that
# list. The two take turns at going first. Prints the median times of three rounds and
# their ratio: the Ctrl-D command alone against the whole xargs command. Budget: at most
# 1.5 times xargs rm -f. Exits 1 when it is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-1000000}
base=${2:-${TMPDIR:-/tmp}}
rounds=3

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
bench="$root/build/release/corvane-bench"

work=$(mktemp -d "$base/corvane-bench-deltagged-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

xargs_times=() corvane_times=() line=""
for ((round = 0; round < rounds; round++)); do
    "$bench" mktree "$work/a" "$files" >/dev/null
    "$bench" mktree "$work/b" "$files" >/dev/null
    sync
    run_corvane() {
        line=$("$bench" deltagged --list "$work/list.a" "$work/a")
        corvane_times+=("$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")")
        echo "$line" >&2
        # The same files in the other copy.
        sed "s|^$work/a/|$work/b/|" "$work/list.a" >"$work/list.b"
    }
    run_xargs() {
        local start
        start=$(now)
        xargs -d '\n' rm -f <"$work/list.b"
        xargs_times+=("$(echo "$(now) - $start" | bc -l)")
    }
    # xargs goes first only with the list of the round before.
    if ((round % 2 == 0)); then run_corvane; sync; run_xargs; else run_xargs; sync; run_corvane; fi
    left_a=$(find "$work/a" -type f | wc -l)
    left_b=$(find "$work/b" -type f | wc -l)
    [[ "$left_a" == "$left_b" ]] || { echo "the copies differ after deleting: $left_a and $left_b files" >&2; exit 2; }
done

xargs_median=$(printf '%s\n' "${xargs_times[@]}" | median)
corvane_median=$(printf '%s\n' "${corvane_times[@]}" | median)
echo "$line"
printf 'xargs_rm_seconds=%.3f deltagged_seconds=%.3f ratio=%.2f\n' \
    "$xargs_median" "$corvane_median" "$(echo "$corvane_median / $xargs_median" | bc -l)"
if (( $(echo "$corvane_median > 1.5 * $xargs_median" | bc -l) )); then
    echo "over budget: the tagged delete took more than 1.5 times xargs rm -f"
    exit 1
fi
