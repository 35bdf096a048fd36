#!/usr/bin/env bash
# Configures and builds Corvane: scripts/build.sh BUILD_DIR [CMAKE_OPTIONS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: build.sh BUILD_DIR [CMAKE_OPTIONS...]}
shift
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
