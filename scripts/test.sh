#!/usr/bin/env bash
# Sets up, builds and runs every test: the QtTest suites through ctest, then each
# fuzz target for a few seconds (when clang with libFuzzer is present).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${VIREO_BUILD_DIR:-$root/build}
status=0
(cd "$build" && ctest --output-on-failure --timeout 600) || status=1
# The Debian package, installed into a fresh folder and used by an ordinary user.
"$root/scripts/test_package.sh" || status=1

if command -v clang++ >/dev/null && [ "${VIREO_WITH_FUZZ:-1}" = "1" ]; then
  fuzz=$root/build-fuzz
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f "$fuzz/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" "${gen[@]}" -DVIREO_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$fuzz" --parallel "$(nproc)"
  (cd "$fuzz" && ctest --output-on-failure) || status=1
else
  echo "clang++ not found: fuzz targets skipped"
fi
exit $status
