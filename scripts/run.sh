#!/usr/bin/env bash
# Try the workbench without hardware: sets up, builds, then opens the workbench's window on
# simulated modules in a private test network (scripts/netns.sh): three modules reachable over
# both of the workbench's interfaces, with CAN status reports and boot mode (firmware upgrade),
# and one module on a pseudo-terminal for serial mode. Closing the window removes the network
# and stops the simulators. The workbench gets settings of its own in a temporary folder, so
# nothing of yours is read or changed. Root is needed for the network namespaces (sudo is used
# when you are not root; DISPLAY, XAUTHORITY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR are kept).
#
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set), or with --headless, the same
# window runs offscreen and is driven through a search, a read, an edit, an export and a serial
# read; a picture of each step goes to build/screenshots/ (or $VIREO_SCREENSHOTS_DIR).
#
# Usage: run.sh [--no-build] [--headless]
#   --no-build   skip setting up and building (use what build/ holds)
# The companion's walk-through that used to run here is scripts/demo.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  setup=1 headless=0
  for a in "$@"; do
    case $a in
      --no-build) setup=0;;
      --headless) headless=1;;
      *) echo "usage: run.sh [--no-build] [--headless]" >&2; exit 2;;
    esac
  done
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=1
  if [ $setup = 1 ]; then
    # CJK fonts: the window's texts are Chinese (also in the headless pictures); Qt's Wayland
    # plugin where the desktop is Wayland (without it Qt needs XWayland's DISPLAY).
    extra="fonts-noto-cjk"
    [ -z "${WAYLAND_DISPLAY:-}" ] || extra+=" qt6-wayland"
    VIREO_WITH_FUZZ=0 VIREO_EXTRA_PACKAGES="$extra" "$root/scripts/setup.sh"
    VIREO_BUILD_TESTS=${VIREO_BUILD_TESTS:-OFF} "$root/scripts/build.sh"
  fi
  for p in vireo-workbench vireo-workbench-tour vireo-sim Cmdbase.db; do
    [ -e "$bin/$p" ] || { echo "run.sh: $bin/$p missing; build first (scripts/build.sh)" >&2; exit 2; }
  done
  out=${VIREO_SCREENSHOTS_DIR:-$build/screenshots}
  mode=window; [ $headless = 1 ] && mode=headless
  inside=("$root/scripts/netns.sh" with -- "$0" --inside "$mode" "$out")
  if [ "$(id -u)" -ne 0 ]; then
    # An X server's cookie is in ~/.Xauthority unless XAUTHORITY says otherwise; root's home differs.
    if [ -n "${DISPLAY:-}" ] && [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
      export XAUTHORITY=$HOME/.Xauthority
    fi
    echo "run.sh: root is needed for the private test network; asking sudo"
    exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR,VIREO_BUILD_DIR,QT_QPA_PLATFORM,QT_SCALE_FACTOR \
      "${inside[@]}"
  fi
  exec "${inside[@]}"
fi

# Inside the test network (scripts/netns.sh with): VIREO_NS_WB, VIREO_NS_MOD are set.
mode=$2 out=$3
work=$(mktemp -d /tmp/vireo-run.XXXXXX)
chmod 755 "$work"
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$root/scripts/try_modules.sh"
start_try_modules "$work"
tty=$TRY_TTY
# A firmware file for trying the upgrade: the modules' identifier VR01, then the image.
{ printf 'VR01'; head -c 200000 /dev/urandom; } >"$work/firmware-VR01.bin"

cat <<EOF

Simulated modules in a private test network (nothing reaches your own network):
  198.18.1.2, 198.18.1.3, 198.18.1.4   search with "刷新设备列表" (F5): each is listed twice,
                                       once per interface (198.18.1.1 and 198.18.2.1)
  serial module on $tty
    (also reachable as $work/vireo-tty): choose "通过串口操作", type the path into "串口号"
    under "打开串口", open it, then "进入配置状态" and "读取参数"
  firmware upgrade: a module's pop-up "固件升级" with the file $work/firmware-VR01.bin
The workbench's settings and working folder: $work (removed at the end)
EOF

cd "$work"
# The window's remembered layout and folders stay in the run's folder too; export and import
# work in it.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Vireo"
printf '[Files]\nExportFolder=%s\nImportFolder=%s\n' "$work" "$work" >"$XDG_CONFIG_HOME/Vireo/vireo-workbench.conf"
status=0
if [ "$mode" = window ]; then
  echo "Opening the workbench; close its window to end."
  ip netns exec "$VIREO_NS_WB" "$bin/vireo-workbench" --config "$work/Cfg.ini" || status=$?
else
  echo "No display: the window runs offscreen and is driven step by step; pictures go to $out"
  mkdir -p "$out"
  ip netns exec "$VIREO_NS_WB" env QT_QPA_PLATFORM=offscreen "$bin/vireo-workbench-tour" \
    --config "$work/Cfg.ini" --out "$out" --expect 6 --serial "$tty" || status=$?
  # Pictures made for a user who ran this through sudo belong to that user.
  if [ -n "${SUDO_UID:-}" ]; then chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$out" 2>/dev/null || true; fi
fi
echo "Removing the test network."
exit $status
