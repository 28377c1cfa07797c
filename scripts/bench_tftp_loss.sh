#!/usr/bin/env bash
# TFTP under 5 % packet loss: our service against tftpd-hpa with curl and atftp, in a private
# test network (root). The server side runs in the workbench namespace, the clients in the
# module namespace, where a packet filter rule drops a share of the server's packets;
# bench_tftp_loss adds the rule for the other direction itself for the curl runs. tftpd-hpa is
# unpacked into a temporary folder (never installed) and runs on an unprivileged port.
#   scripts/bench_tftp_loss.sh [--runs N] [--loss P]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bench=bench_tftp_loss
. "$root/scripts/bench_tftp_prep.sh"
loss=0.05
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[$i]}" = "--loss" ] && loss=${args[$((i + 1))]}
done
"$root/scripts/netns.sh" with -- sh -c '
  bench=$1; loss=$2; shift 2
  ip netns exec "$VIREO_NS_MOD" iptables -A INPUT -p udp -m statistic --mode random --probability "$loss" -j DROP
  ip netns exec "$VIREO_NS_WB" "$bench" --client-ns "$VIREO_NS_MOD" --server-ip 198.18.1.1 "$@"
' sh "$build/bin/bench_tftp_loss" "$loss" "${hpa_args[@]}" "$@"
