#!/usr/bin/env bash
# Times the graphic view's loading path (corvane-bench picture: read, convert, paint once)
# against the toolkit's image reader alone (corvane-bench qtread) on the same 4000 x 3000
# JPEG and PNG in one run and prints the ratios; the budget is 1.2 times the reader's
# time. Each tool runs several times, alternating, and its best time counts.
#
#   scripts/bench-picture.sh [RUNS]     (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=$root/build/release
work=$root/build/bench
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null

mkdir -p "$work"
source=$work/plasma-4000x3000.ppm
if [[ ! -s $source ]]; then
    echo "bench-picture: making the 4000 x 3000 pictures"
    convert-im6.q16 -size 4000x3000 -seed 11 plasma:fractal "$source"
fi
[[ -s $work/plasma-4000x3000.jpg ]] || convert-im6.q16 "$source" -quality 90 "$work/plasma-4000x3000.jpg"
[[ -s $work/plasma-4000x3000.png ]] || convert-im6.q16 "$source" -depth 8 "$work/plasma-4000x3000.png"

# Qt wants a private runtime folder; a shell without a session has none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

seconds_of() { local line=$1; echo "${line##*seconds=}"; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

status=0
for format in jpg png; do
    picture=$work/plasma-4000x3000.$format
    best_corvane=
    best_qt=
    for ((i = 0; i < runs; ++i)); do
        line=$("$build/corvane-bench" picture "$picture")
        seconds=$(seconds_of "$line")
        if [[ -z $best_corvane ]] || less "$seconds" "$best_corvane"; then best_corvane=$seconds; fi
        peer=$("$build/corvane-bench" qtread "$picture")
        seconds=$(seconds_of "$peer")
        if [[ -z $best_qt ]] || less "$seconds" "$best_qt"; then best_qt=$seconds; fi
    done
    ratio=$(awk -v a="$best_corvane" -v b="$best_qt" 'BEGIN { printf "%.2f", a / b }')
    echo "$format: $line"
    echo "$format: corvane_seconds=$best_corvane qtread_seconds=$best_qt ratio=$ratio budget=1.20"
    awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }' || { echo "bench-picture: $format over budget" >&2; status=1; }
done
exit $status
