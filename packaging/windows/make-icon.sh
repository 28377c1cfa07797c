#!/usr/bin/env bash
# Makes vireo-workbench.ico (the Windows program icon) from the package's SVG icon, at the sizes
# Explorer and the task bar ask for. Run it again after the SVG changes and commit the result.
# Needs librsvg2-bin and icoutils.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg=$here/../io.github.vireo.Workbench.svg
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pngs=()
for size in 16 20 24 32 40 48 64 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$tmp/$size.png"
  pngs+=("$tmp/$size.png")
done
# The large image stays PNG-compressed inside the file; the small ones are plain bitmaps.
icotool -c -o "$here/vireo-workbench.ico" "${pngs[@]:0:7}" -r "${pngs[7]}"
