#!/usr/bin/env bash
# Configures and builds Corvane: scripts/build.sh BUILD_DIR [CMAKE_OPTIONS...]
# Builds with $CORVANE_JOBS parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: build.sh BUILD_DIR [CMAKE_OPTIONS...]}
shift
# Makefiles rather than Ninja: with Ninja, CMake 3.25 never runs moc on a Q_OBJECT header
# that a re-run of the source globs adds to an existing build folder.
generator="Unix Makefiles"
cache="$build/CMakeCache.txt"
if [[ -f "$cache" ]] && ! grep -q "^CMAKE_GENERATOR:INTERNAL=$generator\$" "$cache"; then
    rm -rf "$build"
fi
cmake -S "$root" -B "$build" -G "$generator" "$@" >/dev/null
cmake --build "$build" --parallel "${CORVANE_JOBS:-$(nproc)}"
