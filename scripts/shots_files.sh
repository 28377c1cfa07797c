#!/usr/bin/env bash
# Pictures of the upgrade window, the export group, the serial settings, the main window in
# export mode (rows of a module read over the serial port ticked, the export text filled) and the
# network address row of the parameter grid at 1400 and 1024 pixels as a
# person sees them: the window tests run on a virtual X display with CJK fonts and save their
# windows as PNG files into the given folder (default build/shots). Root is needed for the
# upgrade window and main window pictures (they run in a test network).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
out=${1:-$build/shots}
mkdir -p "$out"
export VIREO_SHOTS_DIR=$out QT_QPA_PLATFORM=xcb
export VIREO_SOURCE_DIR=$root VIREO_BIN_DIR=$build/bin
for t in tst_fwup_window tst_export_import tst_serial_mode tst_workbench_serial tst_grid_address; do
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/$t" >/dev/null || echo "$t failed" >&2
done
ls -1 "$out"
