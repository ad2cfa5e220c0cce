#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it (extra arguments go to the program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "$build/bin/tarvik" "$@"
