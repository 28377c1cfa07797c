#!/usr/bin/env bash
# Benchmarks of the fleet operations, in a private test network with a router (needs root):
#  - range search: 1,000 modules behind the router in a /20 (198.19.16.0/20), found by a range
#    search paced at 2,000 datagrams a second (and again at 10,000), against the floor of the
#    packet count divided by the rate; a broadcast search must find none of them;
#  - batch upgrade: 16 modules (198.18.1.2 onwards) with a 4 MiB image, 4 at a time, against
#    one upgrade four times over; memory of the workbench's side during each. Over the bare
#    veth pair both ends (workbench and simulator) are bound by the CPU, so on a machine with
#    few cores parallel transfers cannot beat one transfer's time: the ratio shows the CPU
#    share, not the waiting that parallel runs hide with real modules.
# Usage: bench_fleet.sh. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "bench_fleet.sh: needs root to create network namespaces" >&2; exit 2; }
  cmake --build "$build" --target bench_range_search bench_fwup_batch vireo-sim >/dev/null
  exec "$root/scripts/netns.sh" with --subnets 1 --router -- "$0" --inside
fi

bench_bin() { find "$build" -name "$1" -type f -perm -u+x | head -n 1; }
log=$(mktemp)
trap 'kill ${sim:-} 2>/dev/null || true; rm -f "$log"' EXIT

echo "== Range search behind a router"
"$root/scripts/netns.sh" addrs "$VIREO_NS_FAR" net 198.19.16.1 1000
ip netns exec "$VIREO_NS_FAR" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --ip 198.19.16.1 --modules 1000 >"$log" 2>&1 &
sim=$!
for _ in $(seq 300); do grep -q "vireo-sim ready" "$log" && break; sleep 0.1; done
grep -q "vireo-sim ready" "$log" || { cat "$log" >&2; exit 1; }
ip netns exec "$VIREO_NS_WB" "$(bench_bin bench_range_search)" --range 198.19.16.0/20 --modules 1000 --rate 2000
ip netns exec "$VIREO_NS_WB" "$(bench_bin bench_range_search)" --range 198.19.16.0/20 --modules 1000 --rate 10000
kill "$sim"; wait "$sim" 2>/dev/null || true

echo "== Batch upgrade"
"$root/scripts/netns.sh" addrs "$VIREO_NS_MOD" net1 198.18.1.3 15
ip netns exec "$VIREO_NS_WB" "$(bench_bin bench_fwup_batch)" --sim "$bin/vireo-sim" --mod-ns "$VIREO_NS_MOD" \
  --modules 16 --parallel 4 --mib 4 --rounds 3

