#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time: first on the inputs kept
# in tests/fixtures/fuzz/TARGET, then on new ones grown from generated seed pictures.
# Any crash, hang (10 s for one input) or sanitizer report fails the command; the input
# that caused it is left in build/fuzz/artifacts, to be kept in tests/fixtures/fuzz/TARGET.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 30, or $CORVANE_FUZZ_SECONDS)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${CORVANE_FUZZ_SECONDS:-30}}
build=$root/build/fuzz

echo "== fuzz: build"
# A build folder made with another generator or compiler is made anew.
cache=$build/CMakeCache.txt
if [[ -f $cache ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$cache"; then
    rm -rf "$build"
fi
CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G "Unix Makefiles" >/dev/null
cmake --build "$build" --parallel "${CORVANE_JOBS:-$(nproc)}"

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
make_seeds() {
    local im=convert-im6.q16
    mkdir -p "$seeds/gif" "$seeds/imglib" "$seeds/icon"
    $im -size 8x8 pattern:checkerboard -colors 2 "$seeds/gif/checker.gif"
    $im -size 16x9 -seed 1 plasma:fractal +dither -colors 16 -interlace GIF "$seeds/gif/interlaced.gif"
    $im -size 23x17 -seed 2 plasma:fractal +dither -colors 200 "$seeds/gif/colours.gif"
    $im -size 12x12 xc:white -fill red -draw 'circle 6,6 6,2' -transparent white "$seeds/gif/transparent.gif"
    $im -size 10x10 xc:red xc:blue "$seeds/gif/frames.gif"
    cp "$seeds"/gif/*.gif "$seeds/imglib/"
    $im -size 16x16 pattern:checkerboard -colors 2 "$seeds/icon/checker.ico"
    $im -size 32x32 -seed 4 plasma:fractal +dither -colors 16 "$seeds/icon/sixteen.ico"
    $im -size 32x32 pattern:gray50 -colors 2 "$seeds/icon/grey.cur" 2>/dev/null || true
    local format
    for format in png bmp jpg tif webp tga ico pbm pgm ppm xbm xpm wbmp; do
        $im -size 9x7 -seed 3 plasma:fractal "$seeds/imglib/seed.$format" 2>/dev/null || true
    done
}
make_seeds

status=0
for target in gif icon imglib; do
    fuzzer=$build/${target}_fuzzer
    kept=$root/tests/fixtures/fuzz/$target
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    options=(-timeout=10 -rss_limit_mb=4096 -max_len=65536 -artifact_prefix="$artifacts/")
    # The toolkit's readers keep caches alive for the whole run, which the per-input leak
    # check would take for leaks; the decoder target keeps it.
    [[ $target == imglib ]] && options+=(-detect_leaks=0)

    if compgen -G "$kept/*" >/dev/null; then
        echo "== fuzz: $target: kept inputs"
        if ! "$fuzzer" "${options[@]}" "$kept"/* </dev/null >"$build/$target-kept.log" 2>&1; then
            tail -n 40 "$build/$target-kept.log"
            echo "fuzz: $target fails on a kept input" >&2
            status=1
            continue
        fi
    fi
    echo "== fuzz: $target: $seconds s"
    if ! "$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$corpus" "$seeds/$target" </dev/null >"$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log"
        echo "fuzz: $target found a fault; its input is in $artifacts (keep it in $kept)" >&2
        status=1
        continue
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" || true
done
exit $status
