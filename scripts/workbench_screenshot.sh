#!/usr/bin/env bash
# Pictures of the main window in network mode as a person sees it: the real workbench runs on a
# virtual X display inside the workbench namespace of a private test network (scripts/netns.sh),
# simulated modules answer from the module namespace, F5 ("刷新设备列表") searches, a click reads
# the first module, and the screen is saved. Root is needed (namespaces).
#
# Usage: workbench_screenshot.sh [OUTPUT_DIR]    (default: build/shots)
# Writes workbench-network.png (device list filled) and workbench-popup.png (a row's pop-up).
# VIREO_WB_ARGS adds workbench options (e.g. "--palette dark --lang en"), VIREO_SHOT_TAG goes
# into the file names (workbench-network-TAG.png), and QT_SCALE_FACTOR (e.g. 1.5 or 2) enlarges
# the screen and the window with it. VIREO_SHOT_SIZE (default 1600x1000) is the window's size,
# on a screen at least as large; the first row is clicked at VIREO_SHOT_ROW_X (default 250).
# The workbench keeps its remembered layout in the run's own folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}

if [ "${1:-}" != "--inside" ]; then
  out=${1:-$build/shots}
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  VIREO_WITH_FUZZ=0 VIREO_EXTRA_PACKAGES="xvfb xauth xdotool imagemagick fonts-noto-cjk" "$root/scripts/setup.sh"
  cmake --build "$build" --target vireo-workbench vireo-sim vireo_catalogue_db >/dev/null
  exec "$root/scripts/netns.sh" with -- "$0" --inside "$out"
fi

out=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/bin/Cmdbase.db" "$work/"
# Three modules on both subnets: each is listed twice, once per interface.
ip netns exec "$VIREO_NS_MOD" ip addr add 198.18.1.3/24 dev net1
ip netns exec "$VIREO_NS_MOD" ip addr add 198.18.1.4/24 dev net1
ip netns exec "$VIREO_NS_MOD" "$build/bin/vireo-sim" --ips 198.18.1.2,198.18.1.3,198.18.1.4 \
  --can-interval 300 >"$work/sim.log" 2>&1 &
for _ in $(seq 50); do grep -q "vireo-sim ready" "$work/sim.log" && break; sleep 0.1; done

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
cd "$WORK"
# Screen coordinates follow the scale factor.
px() { awk -v v="$1" -v f="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", v * f }'; }
tag=${VIREO_SHOT_TAG:+-$VIREO_SHOT_TAG}
# shellcheck disable=SC2086
"$BUILD/bin/vireo-workbench" --config "$WORK/Cfg.ini" ${VIREO_WB_ARGS:-} &
wb=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name "Olma-Vireo" 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "workbench window not found" >&2; exit 1; }
# No window manager under Xvfb: place, size and focus the window ourselves.
size=${VIREO_SHOT_SIZE:-1600x1000}
xdotool windowmove "$win" 0 0 windowsize "$win" "$(px "${size%x*}")" "$(px "${size#*x}")" windowfocus --sync "$win"
sleep 1
xdotool key F5
sleep 2
# Click the first row's name (ticks and reads it), move away until its pop-up has gone, then
# rest on the fifth row for that row's pop-up.
rowx=${VIREO_SHOT_ROW_X:-250}
xdotool mousemove --window "$win" "$(px "$rowx")" "$(px 132)" click 1
xdotool mousemove --window "$win" "$(px 800)" "$(px 500)"
sleep 2
import -window root "$OUT/workbench-network$tag.png"
xdotool mousemove --window "$win" "$(px "$rowx")" "$(px 276)" mousemove --window "$win" "$(px $((rowx + 2)))" "$(px 277)"
sleep 0.8
import -window root "$OUT/workbench-popup$tag.png"
kill "$wb"
wait "$wb" || true
DRIVE
chmod +x "$work/drive.sh"
size=${VIREO_SHOT_SIZE:-1600x1000}
sw=${size%x*}
sh=${size#*x}
screen=$(awk -v f="${QT_SCALE_FACTOR:-1}" -v w="$((sw > 1600 ? sw : 1600))" -v h="$((sh > 1000 ? sh : 1000))" \
  'BEGIN { printf "%dx%d", w * f, h * f }')
mkdir -p "$work/config"
ip netns exec "$VIREO_NS_WB" env WORK="$work" BUILD="$build" OUT="$out" QT_QPA_PLATFORM=xcb \
  XDG_CONFIG_HOME="$work/config" VIREO_SHOT_SIZE="$size" \
  xvfb-run -a -s "-screen 0 ${screen}x24" "$work/drive.sh"
ls -1 "$out"/workbench-*.png
