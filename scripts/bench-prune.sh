#!/usr/bin/env bash
# Deleting a whole branch (Alt-d) against rm -rf, side by side in one run:
#     scripts/bench-prune.sh [FILES [DIR]]
# Each round makes two copies of the same tree of FILES files (default 100000) under DIR
# (default $TMPDIR or /tmp), then deletes one with `rm -rf` and the other with
# `corvane-bench prune` (which logs the tree first, as a user does before pressing Alt-d),
# taking turns at going first. Prints the median times of three rounds: rm -rf's, the
# deletion alone and logging with deletion, with their ratios. Budget: logging and
# deletion together take at most 1.5 times rm -rf. Exits 1 when it is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-100000}
base=${2:-${TMPDIR:-/tmp}}
rounds=3

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
bench="$root/build/release/corvane-bench"

work=$(mktemp -d "$base/corvane-bench-prune-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }

rm_times=() delete_times=() total_times=() line=""
for ((round = 0; round < rounds; round++)); do
    "$bench" mktree "$work/a" "$files" >/dev/null
    "$bench" mktree "$work/b" "$files" >/dev/null
    sync
    run_rm() {
        local start
        start=$(now)
        rm -rf "$work/a"
        rm_times+=("$(echo "$(now) - $start" | bc -l)")
    }
    run_corvane() {
        line=$("$bench" prune "$work/b")
        rmdir "$work/b"
        delete_times+=("$(field seconds "$line")")
        total_times+=("$(field with_logging_seconds "$line")")
    }
    if ((round % 2 == 0)); then run_rm; run_corvane; else run_corvane; run_rm; fi
done

rm_median=$(printf '%s\n' "${rm_times[@]}" | median)
delete_median=$(printf '%s\n' "${delete_times[@]}" | median)
total_median=$(printf '%s\n' "${total_times[@]}" | median)
echo "$line"
printf 'rm_rf_seconds=%.3f delete_seconds=%.3f delete_ratio=%.2f with_logging_seconds=%.3f with_logging_ratio=%.2f\n' \
    "$rm_median" "$delete_median" "$(echo "$delete_median / $rm_median" | bc -l)" \
    "$total_median" "$(echo "$total_median / $rm_median" | bc -l)"
if (( $(echo "$total_median > 1.5 * $rm_median" | bc -l) )); then
    echo "over budget: logging and deleting took more than 1.5 times rm -rf"
    exit 1
fi
