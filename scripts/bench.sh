#!/usr/bin/env bash
# Runs the network benchmarks in a private test network (needs root) and prints their
# figures as ratios against baselines measured in the same run:
#  - discovery: N simulated modules (default 1000) answering one search, time until all are
#    in the registry against a bare UDP socket receiving the same answers; peak memory of
#    vireo-cli for that search;
#  - device list: the same search into the main window's list (rows shown against the registry)
#    and the longest event-loop stall while the rows arrive and the reachability probes run;
#  - log flood: 100,000 entries from two threads into the window's log pane against a bare
#    QPlainTextEdit, the longest stall, and the memory a line costs;
#  - reading: a full read of one device of the shipped catalogue with batch sizes 1, 4 and 0
#    against bare request/response round trips;
#  - grid: the parameter grid's build for generated catalogues of 500 to 2,000 commands against
#    the catalogue query feeding it, the longest event-loop stall during a full read of 2,000
#    commands, and click-to-every-row-coloured against the companion's get.
# Usage: bench.sh [MODULES]. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "bench.sh: needs root to create network namespaces" >&2; exit 2; }
  cmake --build "$build" --target bench_discovery bench_devlist bench_logflood bench_read bench_grid vireo-sim vireo-cli >/dev/null
  exec "$root/scripts/netns.sh" with --subnets 1 -- "$0" --inside "${1:-1000}"
fi

n=$2
wb=$VIREO_NS_WB
mod=$VIREO_NS_MOD
bench_bin() { find "$build" -name "$1" -type f -perm -u+x | head -n 1; }

start_sim() { # log file, simulator arguments...
  local log=$1; shift
  ip netns exec "$mod" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" "$@" >"$log" 2>&1 &
  sim=$!
  for _ in $(seq 300); do grep -q "vireo-sim ready" "$log" && return 0; sleep 0.1; done
  cat "$log" >&2
  echo "bench.sh: the simulator did not start" >&2
  exit 1
}

# Module addresses 198.18.64.1 onwards on the module side; the workbench reaches them over its
# subnet-1 interface.
log=$(mktemp)
trap 'kill ${sim:-} 2>/dev/null || true; rm -f "$log"' EXIT
"$root/scripts/netns.sh" addrs "$mod" net1 198.18.64.1 "$n"
ip -n "$wb" route add 198.18.64.0/18 dev net1

if [ -z "${VIREO_BENCH_SKIP_DISCOVERY:-}" ]; then
echo "== Discovery"
start_sim "$log" --ip 198.18.64.1 --modules "$n"
ip netns exec "$wb" "$(bench_bin bench_discovery)" --modules "$n" --cli "$bin/vireo-cli"
echo "== Device list"
ip netns exec "$wb" "$(bench_bin bench_devlist)" --modules "$n"
kill "$sim"; wait "$sim" 2>/dev/null || true
fi

echo "== Log flood"
"$(bench_bin bench_logflood)"

echo "== Reading"
# Lock-step request/response is dominated by wake-ups across CPUs: the simulator and the
# benchmark share CPU 0 (VIREO_BENCH_CPU=none leaves them unpinned).
pin=()
cpu=${VIREO_BENCH_CPU:-0}
[ "$cpu" != none ] && command -v taskset >/dev/null && pin=(taskset -c "$cpu")
start_sim "$log" --ip 198.18.1.2
[ ${#pin[@]} -gt 0 ] && taskset -p -c "$cpu" "$sim" >/dev/null
ip netns exec "$wb" "${pin[@]}" "$(bench_bin bench_read)" --catalogue "$bin/Cmdbase.db" --rounds 60
kill "$sim"; wait "$sim" 2>/dev/null || true

echo "== Grid"
"$(bench_bin bench_grid)"
gen=$build/bench_grid_2000.db
"$(bench_bin bench_grid)" --write-catalogue "$gen" --commands 2000
ip -n "$mod" addr add 198.18.1.3/24 dev net1
start_sim "$log" --ip 198.18.1.2
shipped_sim=$sim
start_sim "$log.gen" --ip 198.18.1.3 --catalogue "$gen"
ip netns exec "$wb" "$(bench_bin bench_grid)" --module 198.18.1.3 --catalogue "$gen" \
  --shipped-module 198.18.1.2 --shipped "$bin/Cmdbase.db" --cli "$bin/vireo-cli"
kill "$sim" "$shipped_sim"; wait 2>/dev/null || true
rm -f "$log.gen"
