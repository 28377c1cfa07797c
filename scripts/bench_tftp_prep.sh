# Sourced by the TFTP benchmark scripts after setting root, build and bench (the benchmark's
# name): builds the benchmark when it is missing and unpacks tftpd-hpa into a temporary folder
# (never installed, so no daemon starts on port 69; removed at exit). Leaves hpa_args holding
# "--hpa PATH", or nothing (our service alone) when tftpd-hpa could not be downloaded.
if [ ! -x "$build/bin/$bench" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" --parallel 2 --target "$bench"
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
