#!/usr/bin/env bash
# Times the directory compare by content against `cmp -s` run on each pair in a shell
# loop, side by side in one run on the same warm data, and prints the ratio:
#   scripts/bench-compare.sh [DIR [PAIRS [MIB]]]
# DIR (default $TMPDIR/corvane-compare) gets a/ and b/ with PAIRS (default 64) identical
# pairs of MIB (default 16) MiB of random bytes each, made once and kept. Corvane's time is
# the comparison alone (corvane-bench compare a b: Tag, File Name and Date Ignored, Binary
# Different); the loop's is the whole loop. Each is the fastest of three runs, in turns.
# Budget: at most 1.0 times the loop's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-${TMPDIR:-/tmp}/corvane-compare}
pairs=${2:-64}
mib=${3:-16}
bench=$root/build/release/corvane-bench

"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
mkdir -p "$dir/a" "$dir/b"
for ((i = 0; i < pairs; i++)); do
    name=$(printf 'file%03d.bin' "$i")
    if [[ ! -f "$dir/a/$name" || $(stat -c %s "$dir/a/$name") != $((mib << 20)) ]]; then
        head -c "$((mib << 20))" /dev/urandom >"$dir/a/$name"
        cp "$dir/a/$name" "$dir/b/$name"
    fi
    [[ -f "$dir/b/$name" ]] || cp "$dir/a/$name" "$dir/b/$name"
done
cat "$dir"/a/* "$dir"/b/* >/dev/null  # warm the page cache

best() { awk -v s="$1" -v b="$2" 'BEGIN { if (b == "" || s < b) print s; else print b }'; }

ours= theirs= line=
for _ in 1 2 3; do
    line=$("$bench" compare "$dir/a" "$dir/b")
    echo "$line" >&2
    [[ "$line" == *"tagged=0"* ]] || { echo "identical files came out different: $line" >&2; exit 1; }
    ours=$(best "${line##*seconds=}" "$ours")
    ours=${ours%% *}
    start=$(date +%s%N)
    for file in "$dir"/a/*; do
        cmp -s "$file" "$dir/b/${file##*/}" || { echo "cmp: $file differs" >&2; exit 1; }
    done
    end=$(date +%s%N)
    theirs=$(best "$(awk -v t="$(((end - start) / 1000))" 'BEGIN { print t / 1e6 }')" "$theirs")
done

ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
verdict=ok
status=0
awk -v r="$ratio" 'BEGIN { exit !(r > 1.0) }' && { verdict=OVER; status=1; }
printf '%-24s %10s %10s %7s\n' workload corvane_s cmp_s ratio
printf '%-24s %10s %10s %7s %s\n' "${pairs}x${mib}MiB identical" "$ours" "$theirs" "$ratio" "$verdict"
exit $status
