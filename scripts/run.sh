#!/usr/bin/env bash
# Sets up the machine, builds Corvane and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF
exec "$root/build/release/corvane" "$@"
