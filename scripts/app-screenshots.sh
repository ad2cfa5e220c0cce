#!/usr/bin/env bash
# Starts the program's main window on a virtual X display (Xvfb), as on a first start with the
# sample project, and writes pictures of the main window, the options dialog and the object
# browser as PNG files (default folder: build/screenshots/app).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots/app}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" >/dev/null
mkdir -p "$out"
TARVIK_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x900x24" "$build/bin/test_app" --gtest_filter='*AppScreenshots.*:DrawingScreenshots.*'
echo "Screenshots in $out"
