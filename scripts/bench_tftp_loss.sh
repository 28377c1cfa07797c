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
if [ ! -x "$build/bin/bench_tftp_loss" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" --parallel 2 --target bench_tftp_loss
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hpa_args=()
if (cd "$tmp" && apt-get download tftpd-hpa >/dev/null 2>&1); then
  dpkg-deb -x "$tmp"/tftpd-hpa_*.deb "$tmp/hpa"
  hpa_args=(--hpa "$tmp/hpa/usr/sbin/in.tftpd")
else
  echo "tftpd-hpa could not be downloaded: our service only" >&2
fi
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
