#!/usr/bin/env bash
# The workbench's main job in a private test network: a few simulated modules are found,
# read and written with the command-line companion, then everything is torn down.
# Nothing reaches this machine's own network: the modules and the companion run in network
# namespaces made for the demo (scripts/netns.sh). Needs root (network namespaces).
#
# Usage: demo.sh [MODULES]   (default 3 modules)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${VIREO_BUILD_DIR:-$root/build}/bin

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "demo.sh: needs root to create network namespaces" >&2; exit 2; }
  for p in vireo-sim vireo-cli Cmdbase.db; do
    [ -e "$bin/$p" ] || { echo "demo.sh: $bin/$p missing; build first (scripts/build.sh)" >&2; exit 2; }
  done
  exec "$root/scripts/netns.sh" with -- "$0" --inside "${1:-3}"
fi

modules=$2
[[ $modules =~ ^[0-9]+$ ]] && [ "$modules" -ge 1 ] && [ "$modules" -le 200 ] ||
  { echo "demo.sh: MODULES must be a number from 1 to 200" >&2; exit 2; }
wb=$VIREO_NS_WB
mod=$VIREO_NS_MOD
step() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
cli() { printf '$ vireo-cli %s\n' "$*"; ip netns exec "$wb" "$bin/vireo-cli" "$@"; }

# Module addresses 198.18.1.101.. on the module side of subnet 1.
ips=()
for ((i = 1; i <= modules; i++)); do
  ip=198.18.1.$((100 + i))
  ip -n "$mod" addr add "$ip/24" dev net1
  ips+=("$ip")
done
list=$(IFS=,; echo "${ips[*]}")

step "Starting $modules simulated modules (vireo-sim) at ${ips[0]}.."
log=$(mktemp)
ip netns exec "$mod" "$bin/vireo-sim" --ips "$list" --catalogue "$bin/Cmdbase.db" --can-interval 1000 --upgrade >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q "vireo-sim ready" "$log" && break; sleep 0.1; done
grep -q "vireo-sim ready" "$log" || { cat "$log" >&2; echo "demo.sh: the simulator did not start" >&2; exit 1; }
cat "$log"

step "Search: the workbench broadcasts the search word through both of its interfaces"
echo "(modules reachable through both interfaces are listed once per interface)"
cli search
cli search --json --wait 300

step "Read two commands of the first module, with the traffic log (--log, on standard error)"
cli get "${ips[0]}" VER MID --log --wait 200

step "Read every catalogue command of the first module, as the workbench does (echo on, batches)"
cli get "${ips[0]}"

step "Write two parameters and read them back"
cli set "${ips[0]}" MID=demo-module "UART=57600,8,NONE,1,NFC"
cli get "${ips[0]}" MID UART

step "A value the module refuses, and an unknown command: per-command results, exit status 3"
status=0
cli set "${ips[0]}" "UART=57600,9,NONE,1,NFC" NOSUCH=1 || status=$?
echo "exit status: $status"

step "Raw text with the module's answer"
cli send "${ips[0]}" 'AT+E=ON\rAT+VER\rAT+MAC\r'

step "Firmware upgrade of the first module: upgrade mode, BOOTP from 0.0.0.0, TFTP from byte 4 on"
fw=$(mktemp --suffix=.bin)
{ printf 'VR01'; head -c 200000 /dev/urandom; } >"$fw"
cli upgrade "${ips[0]}" --file "$fw"
grep -E "^(upgrade|bootp)" "$log" || true
echo "sha256 of the file from byte 4 on: $(tail -c +5 "$fw" | sha256sum | cut -d' ' -f1)"
rm -f "$fw"

step "One module on a serial port: vireo-sim plays it on a pseudo-terminal (no network involved)"
slog=$(mktemp)
"$bin/vireo-sim" --no-udp --serial --catalogue "$bin/Cmdbase.db" >"$slog" 2>&1 &
ssim=$!
trap 'kill $sim $ssim 2>/dev/null || true; rm -f "$log" "$slog"' EXIT
for _ in $(seq 100); do grep -q "vireo-sim ready" "$slog" && break; sleep 0.1; done
tty=$(sed -n 's/^serial: //p' "$slog")
[ -n "$tty" ] || { cat "$slog" >&2; echo "demo.sh: the serial simulator did not start" >&2; exit 1; }
echo "serial port: $tty (typed as a path: pseudo-terminals are not in the system's port list)"
cli enter-config --serial "$tty"
cli get --serial "$tty" VER UART --log
cli set --serial "$tty" "UART=9600,8,EVEN,1,NFC"
cli get --serial "$tty" UART
cli leave-config --serial "$tty"

step "Done: the test network is removed"
