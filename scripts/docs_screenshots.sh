#!/usr/bin/env bash
# The README's pictures: the workbench's window on a virtual X display (Xvfb, CJK fonts) inside
# a private test network, driven by vireo-workbench-tour through a search, a read, an edit, an
# export and a serial read against the try-out's simulated modules (scripts/try_modules.sh).
# Light colours at scale 1 give every step's picture; scale 1.5 (QT_SCALE_FACTOR) and the dark
# palette give the search and the read, to check that nothing is clipped at other sizes and
# colours. The pictures are made smaller losslessly (optipng). Root is needed (namespaces).
#
# Usage: docs_screenshots.sh [OUTPUT_DIR]    (default: docs)
# Writes workbench-STEP.png (STEP: search, read, edit, export, serial) and
# workbench-{search,read}-{1.5x,dark,dark-1.5x}.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "docs_screenshots.sh: needs root to create network namespaces" >&2; exit 2; }
  out=${1:-$root/docs}
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  VIREO_WITH_FUZZ=0 VIREO_EXTRA_PACKAGES="xvfb xauth fonts-noto-cjk optipng" "$root/scripts/setup.sh"
  cmake --build "$build" --target vireo-workbench-tour vireo-sim vireo_catalogue_db >/dev/null
  exec "$root/scripts/netns.sh" with -- "$0" --inside "$out"
fi

out=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
. "$root/scripts/try_modules.sh"
start_try_modules "$work"

# name:file name suffix:scale factor:palette
variants=("light::1:light" "1.5x:-1.5x:1.5:light" "dark:-dark:1:dark" "dark-1.5x:-dark-1.5x:1.5:dark")
for v in "${variants[@]}"; do
  IFS=: read -r name suffix scale palette <<<"$v"
  dir=$work/$name
  mkdir -p "$dir/config/Vireo"
  # The window's remembered layout and folders stay in the run's folder; the export goes there.
  printf '[Files]\nExportFolder=%s\nImportFolder=%s\n' "$dir" "$dir" >"$dir/config/Vireo/vireo-workbench.conf"
  echo "== $name (scale $scale, $palette colours)"
  (cd "$work" && ip netns exec "$VIREO_NS_WB" env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" XDG_CONFIG_HOME="$dir/config" \
    xvfb-run -a -s "-screen 0 2600x1700x24" "$build/bin/vireo-workbench-tour" \
    --config "$dir/Cfg.ini" --out "$dir/shots" --expect 6 --size 1600x1000 --palette "$palette" --serial "$TRY_TTY")
  for f in "$dir"/shots/*.png; do
    step=$(basename "$f" .png); step=${step#*-}
    if [ -z "$suffix" ] || [ "$step" = search ] || [ "$step" = read ]; then
      cp "$f" "$out/workbench-$step$suffix.png"
    fi
  done
done
optipng -quiet -o2 -strip all "$out"/workbench-*.png
ls -l "$out"/workbench-*.png
