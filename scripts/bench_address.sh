#!/usr/bin/env bash
# Sequential addressing of a fleet fresh from the factory: MODULES simulated modules at one
# address (198.18.1.7), given MODULES sequential addresses from 198.18.1.10 by
# "vireo-cli address --all --yes" (save the address command, restart, verify each answers at
# its new address), against the baseline of the same command saved once to each of MODULES
# other modules at addresses of their own (198.18.1.110 onwards; "vireo-cli import" of a one-line
# parameter file to every one of them: modules that share an address cannot be told apart by a
# plain save), in the same run. Afterwards a
# search must list every module once at its planned address. Runs in a private test network
# (needs root). Not part of the tests.
# Usage: bench_address.sh [MODULES (100)] [RESTART_MS (0)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bin=$build/bin

if [ "${1:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "bench_address.sh: needs root to create network namespaces" >&2; exit 2; }
  cmake --build "$build" --target vireo-sim vireo-cli >/dev/null
  exec "$root/scripts/netns.sh" with --subnets 1 -- "$0" --inside "$@"
fi
shift
n=${1:-100}; restart=${2:-0}
factory=198.18.1.7
work=$(mktemp -d)
trap 'kill ${sim:-} 2>/dev/null || true; [ -n "${VIREO_KEEP:-}" ] || rm -rf "$work"; echo "work: $work"' EXIT
"$root/scripts/netns.sh" add-host "$VIREO_NS_PREFIX" fleet 1 250
fleet=${VIREO_NS_PREFIX}fleet
ip -n "$fleet" addr add "$factory/24" dev net1
"$root/scripts/netns.sh" addrs "$fleet" net1 198.18.1.10 "$n"
ip netns exec "$fleet" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --same-ip --ip "$factory" --modules "$n" \
  --restart-ms "$restart" ${VIREO_SIM_VERBOSE:+--verbose} >"$work/sim.log" 2>&1 &
sim=$!
"$root/scripts/netns.sh" addrs "$VIREO_NS_MOD" net1 198.18.1.110 "$n"
ip netns exec "$VIREO_NS_MOD" "$bin/vireo-sim" --catalogue "$bin/Cmdbase.db" --ip 198.18.1.110 --modules "$n" \
  >"$work/sim2.log" 2>&1 &
sim="$sim $!"
for log in sim sim2; do
  for _ in $(seq 300); do grep -q "vireo-sim ready" "$work/$log.log" && break; sleep 0.1; done
  grep -q "vireo-sim ready" "$work/$log.log" || { cat "$work/$log.log" >&2; exit 1; }
done

printf '[Search]\r\nWord=VIREO-SCAN\r\nPort=48899\r\n' >"$work/Cfg.ini"
cli() { (cd "$work" && XDG_CONFIG_HOME=$work ip netns exec "$VIREO_NS_WB" "$bin/vireo-cli" "$1" --config="$work/Cfg.ini" "${@:2}"); }
now() { date +%s.%N; }
others=$(cli search --wait 1500 | awk '$1 != "'$factory'" {print $1}' | sort -V)
count=$(echo "$others" | grep -c . || true)
[ "$count" -eq "$n" ] || { echo "bench_address.sh: the search found $count modules of the baseline, not $n" >&2; exit 1; }
cli export "$(echo "$others" | head -n 1)" NETIP -o "$work/netip.txt" >/dev/null

echo "== Sequential addressing of $n modules at one factory address (restart $restart ms)"
t0=$(now)
# shellcheck disable=SC2086
cli import "$work/netip.txt" $others >"$work/import.out"
t1=$(now)
saved=$(grep -c " ok " "$work/import.out" || true)
cli address "$factory" --start 198.18.1.10 --gateway 198.18.1.254 --yes --json >"$work/address.json" || true
t2=$(now)
after=$(cli search --wait 2000)
python3 - "$work/address.json" "$n" "$t0" "$t1" "$t2" "$saved" <<'PY' "$after"
import json, sys
path, n, t0, t1, t2, saved = sys.argv[1], int(sys.argv[2]), *map(float, sys.argv[3:6]), int(sys.argv[6])
after = sys.argv[7].split("\n") if len(sys.argv) > 7 else []
results = json.load(open(path))
ok = [r for r in results if r.get("result") == "ok"]
planned = {r["mac"]: r["new_ip"] for r in ok}
seen = {}
for line in after:
    f = line.split()
    if len(f) >= 2 and not f[1].startswith("0256"):  # the baseline's modules (02 56 + address)
        seen.setdefault(f[1], []).append(f[0])
at_plan = sum(1 for mac, ip in planned.items() if seen.get(mac) == [ip])
ips = [ip for v in seen.values() for ip in v]
base, run = t1 - t0, t2 - t1
print(f"baseline: {saved} of {n} saves of the address command in {base:.1f} s")
print(f"addressing: {len(ok)} of {n} modules addressed and verified in {run:.1f} s")
print(f"ratio addressing / saves: {run / base:.2f} (goal: at most 2)")
print(f"afterwards: {at_plan} of {n} modules answer once at their planned address; "
      f"{len(ips) - len(set(ips))} address conflicts")
sys.exit(0 if len(ok) == n and at_plan == n and saved == n and len(ips) == len(set(ips)) else 1)
PY
