#!/usr/bin/env bash
# TFTP throughput of our service against tftpd-hpa with curl and atftp as clients, all
# on loopback, everything pinned to one CPU. tftpd-hpa is unpacked into a temporary folder
# (never installed, so no daemon starts on port 69) and runs on an unprivileged port.
#   scripts/bench_tftp.sh [--size MIB] [--runs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
if [ ! -x "$build/bin/bench_tftp" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" --parallel 2 --target bench_tftp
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
exec taskset -c 0 "$build/bin/bench_tftp" "${hpa_args[@]}" "$@"
