#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests, with the database servers
# of scripts/servers.sh running for the tests that need them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
export TARVIK_SERVERS_CACHE="${TARVIK_SERVERS_CACHE:-$build/servers-cache}"
servers=$("$root/scripts/servers.sh" start)
trap '"$root/scripts/servers.sh" stop "$servers"' EXIT
set -a
# shellcheck source=/dev/null
. "$servers/servers.env"
set +a
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
