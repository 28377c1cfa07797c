#!/usr/bin/env bash
# Benchmarks of the import and of several upgrade windows at once, in a private test network
# (needs root). Prints ratios against baselines measured in the same run:
#  - import: a 10,000-line file to 10 ticked simulated modules in packets of 1,024 characters
#    against a bare UDP socket sending the same packets; the longest event-loop stall;
#  - upgrades: four upgrade windows upgrading four simulated modules with 4 MiB each at once
#    against one upgrade alone; all images checked byte for byte.
# Usage: bench_files.sh (VIREO_BENCH_SKIP_IMPORT=1 runs the upgrades only). Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "bench_files.sh: needs root to create network namespaces" >&2; exit 2; }
  cmake --build "$build" --target bench_import bench_fwup_windows vireo-sim >/dev/null
  exec "$root/scripts/netns.sh" with --subnets 1 -- "$0" --inside
fi

wb=$VIREO_NS_WB
mod=$VIREO_NS_MOD
bench_bin() { find "$build" -name "$1" -type f -perm -u+x | head -n 1; }
log=$(mktemp)
trap 'kill ${sim:-} 2>/dev/null || true; rm -f "$log"' EXIT

for i in $(seq 3 5) $(seq 10 19); do ip -n "$mod" addr add 198.18.1.$i/24 dev net1; done
if [ -z "${VIREO_BENCH_SKIP_IMPORT:-}" ]; then
echo "== Import"
ip netns exec "$mod" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --ip 198.18.1.10 --modules 10 >"$log" 2>&1 &
sim=$!
for _ in $(seq 300); do grep -q "vireo-sim ready" "$log" && break; sleep 0.1; done
ip netns exec "$wb" "$(bench_bin bench_import)"
kill "$sim"; wait "$sim" 2>/dev/null || true
fi

if [ -n "$(bench_bin bench_fwup_windows)" ]; then
  echo "== Upgrades"
  ip netns exec "$wb" "$(bench_bin bench_fwup_windows)" --sim "$bin/vireo-sim" --mod-ns "$mod" --limit "${VIREO_BENCH_LIMIT_MS:-120000}"
fi
