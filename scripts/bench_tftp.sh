#!/usr/bin/env bash
# TFTP throughput of our service against tftpd-hpa with curl and atftp as clients, all
# on loopback, everything pinned to one CPU. tftpd-hpa is unpacked into a temporary folder
# (never installed, so no daemon starts on port 69) and runs on an unprivileged port.
#   scripts/bench_tftp.sh [--size MIB] [--runs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
bench=bench_tftp
. "$root/scripts/bench_tftp_prep.sh"
taskset -c 0 "$build/bin/bench_tftp" "${hpa_args[@]}" "$@"
