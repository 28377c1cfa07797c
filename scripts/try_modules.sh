# Sourced by run.sh and docs_screenshots.sh inside a test network (scripts/netns.sh with):
# start_try_modules WORK starts the simulated modules of the try-out and sets TRY_TTY.
#   198.18.1.2, .3, .4: three modules, each reachable through both of the workbench's
#   interfaces (listed once per interface), CAN status reports every second, boot mode;
#   TRY_TTY: one module on a pseudo-terminal (also linked as WORK/vireo-tty).
# Their output goes to WORK/sim.log and WORK/serial.log; they run in the module namespace, so
# removing the network stops them.
start_try_modules() {
  local work=$1 f
  local bin=${VIREO_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}/bin
  cp "$bin/Cmdbase.db" "$work/"
  ip -n "$VIREO_NS_MOD" addr add 198.18.1.3/24 dev net1
  ip -n "$VIREO_NS_MOD" addr add 198.18.1.4/24 dev net1
  ip netns exec "$VIREO_NS_MOD" "$bin/vireo-sim" --ips 198.18.1.2,198.18.1.3,198.18.1.4 \
    --catalogue "$work/Cmdbase.db" --can-interval 1000 --upgrade >"$work/sim.log" 2>&1 &
  ip netns exec "$VIREO_NS_MOD" "$bin/vireo-sim" --no-udp --serial --catalogue "$work/Cmdbase.db" \
    --serial-link "$work/vireo-tty" >"$work/serial.log" 2>&1 &
  for _ in $(seq 100); do
    grep -q "vireo-sim ready" "$work/sim.log" && grep -q "vireo-sim ready" "$work/serial.log" && break
    sleep 0.1
  done
  for f in sim serial; do
    grep -q "vireo-sim ready" "$work/$f.log" ||
      { cat "$work/$f.log" >&2; echo "the simulator did not start" >&2; return 1; }
  done
  TRY_TTY=$(sed -n 's/^serial: //p' "$work/serial.log")
}
