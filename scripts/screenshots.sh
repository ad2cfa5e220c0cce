#!/usr/bin/env bash
# Draws every kind of window of the foundations offscreen and writes them as PNG files
# (default folder: build/screenshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"
"$root/scripts/build.sh" >/dev/null
mkdir -p "$out"
TARVIK_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen "$build/bin/test_foundation" --gtest_filter='*Screenshots.*'
echo "Screenshots in $out"
