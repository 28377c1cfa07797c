#!/usr/bin/env bash
# Sets up, builds and runs every test: the QtTest suites through ctest, the same suites again
# built with AddressSanitizer and UBSan (in build-asan/), then each fuzz target for a few
# seconds (when clang with libFuzzer is present).
#   VIREO_WITH_ASAN=0  leaves the sanitizer build out; VIREO_WITH_FUZZ=0 the fuzz targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
VIREO_BUILD_TESTS=ON "$root/scripts/build.sh"
build=${VIREO_BUILD_DIR:-$root/build}
status=0
(cd "$build" && ctest --output-on-failure --timeout 600) || status=1
# The Debian package, installed into a fresh folder and used by an ordinary user.
"$root/scripts/test_package.sh" || status=1

if [ "${VIREO_WITH_ASAN:-1}" = "1" ]; then
  asan=$root/build-asan
  echo "== QtTest suites under AddressSanitizer and UBSan ($asan)"
  # Benchmarks are not run here, so they are not built.
  VIREO_BUILD_DIR=$asan VIREO_SANITIZE=ON VIREO_BUILD_TESTS=ON VIREO_BUILD_BENCH=OFF \
    VIREO_BUILD_TYPE=RelWithDebInfo "$root/scripts/build.sh"
  # Qt's own allocations that live until exit make leak reports noise; every other finding
  # ends the test that met it.
  (cd "$asan" &&
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --output-on-failure --timeout 600) || status=1
fi

if command -v clang++ >/dev/null && [ "${VIREO_WITH_FUZZ:-1}" = "1" ]; then
  fuzz=$root/build-fuzz
  gen=()
  command -v ninja >/dev/null && [ ! -f "$fuzz/CMakeCache.txt" ] && gen=(-G Ninja)
  command -v ccache >/dev/null && gen+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" "${gen[@]}" -DVIREO_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$fuzz" --parallel "$(nproc)"
  (cd "$fuzz" && ctest --output-on-failure) || status=1
else
  echo "clang++ not found: fuzz targets skipped"
fi
exit $status
