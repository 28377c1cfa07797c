#!/usr/bin/env bash
# Checks the Windows release zip as a user gets it: unzipped into an empty folder and run under
# wine (scripts/wine-run.sh: a prefix of its own, a network namespace with only loopback) with
# no DLL folder of the build on the path, so that a missing DLL or plugin shows. vireo-cli.exe's
# help and "catalogue --json" must equal the Linux build's output (build/bin/vireo-cli, built
# when missing).
#
#   check-windows-release.sh [--screenshot PNG]
#     --screenshot also starts vireo-workbench.exe on a virtual X display (Xvfb) and saves a
#     picture of its window (needs xvfb, xdotool, imagemagick, fonts-noto-cjk).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VIREO_WIN_BUILD_DIR:-$root/build-windows}
linux=${VIREO_BUILD_DIR:-$root/build}
shot=
[ "${1:-}" = "--screenshot" ] && shot=$(realpath -m "$2")

zip=$(ls -t "$out"/vireo-workbench-*-win64.zip | head -1)
work=$(mktemp -d)
# The wine session of the throw-away prefix ends before the prefix goes.
trap 'kill $(jobs -p) 2>/dev/null || true
      WINEPREFIX="$work/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
      sleep 1; rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work/unzipped"
app=$(ls -d "$work"/unzipped/*/)
app=${app%/}
mkdir -p "$work/cwd"
run() { (cd "$work/cwd" && "$root/scripts/wine-run.sh" "$work/wine" "" "$@"); }

echo "== release check: $(basename "$zip") unzipped into an empty folder"
if [ ! -x "$linux/bin/vireo-cli" ]; then
  VIREO_BUILD_TESTS=OFF VIREO_BUILD_BENCH=OFF "$root/scripts/build.sh" >/dev/null
fi
status=0
for args in "--help" "catalogue --json" "catalogue"; do
  # shellcheck disable=SC2086
  (cd "$work/cwd" && "$linux/bin/vireo-cli" $args) >"$work/linux.txt" 2>&1 || true
  # shellcheck disable=SC2086
  run "$app/vireo-cli.exe" $args >"$work/windows.txt" 2>&1 || true
  if cmp -s "$work/linux.txt" "$work/windows.txt"; then
    echo "vireo-cli $args: same output as on Linux ($(wc -c <"$work/linux.txt") bytes)"
  else
    echo "vireo-cli $args: the Windows release prints something else:"
    diff "$work/linux.txt" "$work/windows.txt" | head -20
    status=1
  fi
done

if [ -n "$shot" ]; then
  VIREO_WITH_FUZZ=0 VIREO_EXTRA_PACKAGES="xvfb xauth xdotool imagemagick fonts-noto-cjk" "$root/scripts/setup.sh"
  display=:$(( 90 + RANDOM % 9 ))
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  sleep 1
  export DISPLAY=$display
  (cd "$work/cwd" && "$root/scripts/wine-run.sh" "$work/wine" "" "$app/vireo-workbench.exe" \
    >"$work/workbench.log" 2>&1) &
  win=
  for _ in $(seq 300); do
    win=$(xdotool search --name "Olma-Vireo" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    echo "the workbench's window did not show:"
    cat "$work/workbench.log"
    exit 1
  fi
  xdotool windowmove "$win" 0 0 windowsize "$win" 1400 900 2>/dev/null || true
  sleep 3
  mkdir -p "$(dirname "$shot")"
  import -window root -crop 1400x900+0+0 "$shot"
  echo "screenshot: $shot"
  xdotool windowclose "$win" 2>/dev/null || true
  for _ in $(seq 50); do [ -z "$(jobs -pr)" ] && break; sleep 0.2; done
fi
exit $status
