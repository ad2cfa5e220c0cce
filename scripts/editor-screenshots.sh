#!/usr/bin/env bash
# Draws the object editors on a virtual X display (Xvfb) at the default scale and at 150 % and
# writes them as PNG files (default folder: build/screenshots/editors, one sub-folder per scale).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots/editors}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" >/dev/null
for scale in 1 1.5; do
  mkdir -p "$out/$scale"
  TARVIK_SCREENSHOT_DIR="$out/$scale" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bin/test_editors" --gtest_filter='EditorScreenshots*.*'
done
echo "Screenshots in $out"
