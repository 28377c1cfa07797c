#!/usr/bin/env bash
# Backup of many simulated modules whose replies are delayed (as a busy module answers):
# vireo-cli backup --parallel N against --parallel 1 in the same run, every file checked against
# what the simulator holds. Runs in a private test network (needs root). Not part of the tests.
# Usage: bench_backup.sh [MODULES (100)] [DELAY_MS (30)] [RUNS (1)] [extra bench_backup options]
#        bench_backup.sh --window [MODULES (1000)] [DELAY_MS (30)]: the same backup from the main
#        window's fleet menu, with the window's longest event-loop stall (bench_backup_window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "bench_backup.sh: needs root to create network namespaces" >&2; exit 2; }
  cmake --build "$build" --target bench_backup bench_backup_window vireo-sim vireo-cli >/dev/null
  exec "$root/scripts/netns.sh" with --subnets 1 -- "$0" --inside "$@"
fi
shift
window=0
if [ "${1:-}" = "--window" ]; then window=1; shift; fi
n=${1:-$((window ? 1000 : 100))}; delay=${2:-30}; runs=${3:-1}
shift $(($# < 3 ? $# : 3))
wb=$VIREO_NS_WB
mod=$VIREO_NS_MOD
bench=$(find "$build" -name bench_backup -type f -perm -u+x | head -n 1)

log=$(mktemp)
trap 'kill ${sim:-} 2>/dev/null || true; rm -f "$log"' EXIT
"$root/scripts/netns.sh" addrs "$mod" net1 198.18.64.1 "$n"
ip -n "$wb" route add 198.18.64.0/18 dev net1
ip netns exec "$mod" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --ip 198.18.64.1 --modules "$n" \
  --delay "$delay" >"$log" 2>&1 &
sim=$!
for _ in $(seq 300); do grep -q "vireo-sim ready" "$log" && break; sleep 0.1; done
grep -q "vireo-sim ready" "$log" || { cat "$log" >&2; echo "bench_backup.sh: the simulator did not start" >&2; exit 1; }
if [ "$window" = 1 ]; then
  echo "== Backup from the window ($n modules, replies delayed $delay ms)"
  ip netns exec "$wb" "$(find "$build" -name bench_backup_window -type f -perm -u+x | head -n 1)" \
    --catalogue "$bin/Cmdbase.db" --modules "$n"
  exit $?
fi
echo "== Backup ($n modules, replies delayed $delay ms)"
ip netns exec "$wb" "$bench" --cli "$bin/vireo-cli" --catalogue "$bin/Cmdbase.db" --modules "$n" --runs "$runs" "$@"
