#!/usr/bin/env bash
# Soak of the main window on a busy and hostile LAN (bench/bench_soak.cpp), in a private test
# network (needs root):
#  - vireo-sim plays 1,000 modules (198.18.64.x, reachable over both of the workbench's
#    interfaces), each sending a CAN status report 10 times a second;
#  - a second vireo-sim, on a host of its own (198.18.1.66), floods the workbench with 2,000
#    invented search answers a second, 20 datagrams of 8 KiB of line feeds and 20 answers with
#    markup names a second;
#  - the window searches every 30 s, reads a module and saves its name every 10 s.
# It prints the figures of bench_soak and exits with its status (1: a read or save was lost, a
# module missing or listed twice, a bound passed).
# Usage: soak.sh [SECONDS] (default 600; CI runs 60). Not part of the tests unless ctest runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "soak.sh: needs root to create network namespaces" >&2
    [ "${CI:-}" = true ] && exit 2 # under CI a green run means the soak ran
    exit 77                        # skipped
  fi
  exec "$root/scripts/netns.sh" with --subnets 2 -- "$0" --inside "${1:-600}"
fi

seconds=$2
modules=1000
wb=$VIREO_NS_WB
mod=$VIREO_NS_MOD
soak=$(find "$build" -name bench_soak -type f -perm -u+x | head -n 1)
[ -n "$soak" ] || { echo "soak.sh: bench_soak is not built (VIREO_BUILD_BENCH=ON)" >&2; exit 2; }
"$root/scripts/netns.sh" add-host "$VIREO_NS_PREFIX" evil 1 66
evil=${VIREO_NS_PREFIX}evil

sim_out=$(mktemp)
flood_out=$(mktemp)
trap 'kill ${sim:-} ${flood:-} 2>/dev/null || true; rm -f "$sim_out" "$flood_out"' EXIT

# Module addresses 198.18.64.1 onwards on the module side's subnet-1 interface. The workbench
# reaches them over subnet 1; their answers to its subnet-2 address come back over subnet 2, so
# it accepts replies whose return route differs.
"$root/scripts/netns.sh" addrs "$mod" net1 198.18.64.1 "$modules"
ip -n "$wb" route add 198.18.64.0/18 dev net1
for f in all default net1 net2; do
  ip netns exec "$wb" sysctl -qw "net.ipv4.conf.$f.rp_filter=0"
done

wait_ready() { # log file
  for _ in $(seq 300); do grep -q "vireo-sim ready" "$1" && return 0; sleep 0.1; done
  cat "$1" >&2
  echo "soak.sh: a simulator did not start" >&2
  exit 1
}
ip netns exec "$mod" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --ip 198.18.64.1 --modules "$modules" \
  --can-interval 100 --report-saves >"$sim_out" 2>&1 &
sim=$!
wait_ready "$sim_out"
ip netns exec "$evil" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --no-udp --flood 198.18.1.1:48899 \
  --flood-answers 2000 --flood-linefeeds 20 --flood-markup 20 >"$flood_out" 2>&1 &
flood=$!
wait_ready "$flood_out"

status=0
ip netns exec "$wb" "$soak" --seconds "$seconds" --catalogue "$bin/Cmdbase.db" --sim-out "$sim_out" \
  --modules "$modules" --interfaces 2 || status=$?
exit $status
