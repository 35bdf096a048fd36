#!/usr/bin/env bash
# Times Corvane's GIF loader against giflib's gif2rgb on the same 4000 x 3000 picture in
# one run and prints the ratio; the budget is 2 times gif2rgb's time. Each tool runs
# several times, alternating, and its best time counts.
#
#   scripts/bench-gif.sh [RUNS]     (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=$root/build/release
work=$root/build/bench
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null

mkdir -p "$work"
picture=$work/plasma-4000x3000.gif
if [[ ! -s $picture ]]; then
    echo "bench-gif: making $picture"
    convert-im6.q16 -size 4000x3000 -seed 7 plasma:fractal +dither -colors 256 "$picture"
fi

now() { date +%s.%N; }
best_corvane=
best_gif2rgb=
for ((i = 0; i < runs; ++i)); do
    line=$("$build/corvane-bench" gif "$picture")
    seconds=${line##*seconds=}
    if [[ -z $best_corvane ]] || awk -v a="$seconds" -v b="$best_corvane" 'BEGIN { exit !(a < b) }'; then
        best_corvane=$seconds
    fi
    start=$(now)
    gif2rgb -1 -o /dev/null "$picture"
    seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.6f", b - a }')
    if [[ -z $best_gif2rgb ]] || awk -v a="$seconds" -v b="$best_gif2rgb" 'BEGIN { exit !(a < b) }'; then
        best_gif2rgb=$seconds
    fi
done

echo "$line"
ratio=$(awk -v a="$best_corvane" -v b="$best_gif2rgb" 'BEGIN { printf "%.2f", a / b }')
echo "corvane_seconds=$best_corvane gif2rgb_seconds=$best_gif2rgb ratio=$ratio budget=2.00"
awk -v r="$ratio" 'BEGIN { exit !(r <= 2.0) }' || { echo "bench-gif: over budget" >&2; exit 1; }
