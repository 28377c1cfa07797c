#!/usr/bin/env bash
# Takes the picture of the parameter grid after a read (docs/param-grid.png): the end-to-end
# grid test reads a simulated module in a private test network (root needed) under a virtual
# X display, with one command the module does not know (a red row) and lost replies (rows
# still waiting). Usage: grid_screenshot.sh [OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
out=$(cd "${1:-$root/docs}" 2>/dev/null && pwd || { mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd; })
cmake --build "$build" --target tst_gridnet vireo-sim vireo-cli >/dev/null
test=$(find "$build" -name tst_gridnet -type f -perm -u+x | head -n 1)
VIREO_SCREENSHOT_DIR=$out VIREO_BIN_DIR=$build/bin QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1600x24" "$test" unknownCommandFailsAndLostRepliesWait
echo "grid_screenshot.sh: $out/param-grid.png"
