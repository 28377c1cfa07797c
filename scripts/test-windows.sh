#!/usr/bin/env bash
# Cross-builds the Windows release with its test suites (scripts/build-windows.sh) and runs the
# suites under wine. Every suite, and wine's own services, run in one network namespace that has
# only loopback (scripts/wine-run.sh --namespace): nothing under wine reaches a network. The
# suites left out on Windows, and why, are listed in tests/CMakeLists.txt.
#   VIREO_WIN_BUILD_DIR  the output folder (default <repo>/build-windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VIREO_WIN_BUILD_DIR:-$root/build-windows}

VIREO_BUILD_TESTS=ON "$root/scripts/build-windows.sh"

start=$(date +%s)
echo "== QtTest suites under wine ($out/build)"
status=0
(cd "$out/build" &&
  "$root/scripts/wine-run.sh" --namespace \
    ctest --output-on-failure --timeout 600 --parallel "$(nproc)") || status=1
echo "== suites under wine: $(( $(date +%s) - start )) s"

# The release as a user gets it: unzipped into an empty folder, run with no DLL path of ours,
# its companion prints what the Linux build prints.
"$root/scripts/check-windows-release.sh" || status=1
exit $status
