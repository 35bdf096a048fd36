#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: once in a plain build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors in both.
# Then the fuzz targets run for a bounded time each (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

run_suite() {
    local build=$1
    shift
    echo "== $(basename "$build"): build"
    "$root/scripts/build.sh" "$build" -DCORVANE_WERROR=ON "$@"
    echo "== $(basename "$build"): tests"
    ctest --test-dir "$build" --output-on-failure --parallel "${CORVANE_JOBS:-$(nproc)}" --timeout 300 </dev/null
}

run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON
# The fuzz targets (clang, libFuzzer), each for a bounded time.
"$root/scripts/fuzz.sh"
echo "== all tests passed"
