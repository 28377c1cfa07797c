#!/usr/bin/env bash
# Sets up, builds and runs every test: the QtTest suites through ctest, the same suites again
# built with AddressSanitizer and UBSan (in build-asan/), then each fuzz target for a few
# seconds (when clang with libFuzzer is present), then the Windows build with its suites under
# wine (scripts/test-windows.sh; it builds Qt for mingw first unless a built one is cached).
# Each part's time is printed as it ends, and all of them at the end.
#   VIREO_WITH_ASAN=0  leaves the sanitizer build out; VIREO_WITH_FUZZ=0 the fuzz targets;
#   VIREO_WITH_WINDOWS=0 the Windows build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run_start=$(date +%s)
part_start=$run_start
times=()
part_done() {
  local now
  now=$(date +%s)
  times+=("$(printf '%-40s %5d s' "$1" $(( now - part_start )))")
  echo "== $1: $(( now - part_start )) s"
  part_start=$now
}

"$root/scripts/setup.sh"
VIREO_BUILD_TESTS=ON "$root/scripts/build.sh"
build=${VIREO_BUILD_DIR:-$root/build}
part_done "setup and Linux build"
status=0
(cd "$build" && ctest --output-on-failure --timeout 600) || status=1
part_done "Linux suites"
# The Debian package, installed into a fresh folder and used by an ordinary user.
"$root/scripts/test_package.sh" || status=1
part_done "package test"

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
  part_done "ASan and UBSan build and suites"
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
  part_done "fuzz targets"
else
  echo "clang++ not found: fuzz targets skipped"
fi

if [ "${VIREO_WITH_WINDOWS:-1}" = "1" ]; then
  echo "== Windows build and its suites under wine"
  "$root/scripts/test-windows.sh" || status=1
  part_done "Windows build, wine suites, release"
fi

echo "== times"
printf '%s\n' "${times[@]}"
echo "total                                    $(( $(date +%s) - run_start )) s"
exit $status
