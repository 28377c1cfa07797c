#!/usr/bin/env bash
# Configures and builds the workbench into build/ (or $VIREO_BUILD_DIR).
#
# Options come from the environment and are passed on every run, so a changed option always
# takes effect (configuring again is cheap when nothing changed):
#   VIREO_BUILD_TESTS=ON|OFF   the QtTest executables (default ON)
#   VIREO_BUILD_BENCH=ON|OFF   the benchmarks (default ON)
#   VIREO_SANITIZE=ON|OFF      AddressSanitizer and UBSan on every target (default OFF)
#   VIREO_BUILD_TYPE           CMake build type (default RelWithDebInfo)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}
args=(
  -DCMAKE_BUILD_TYPE="${VIREO_BUILD_TYPE:-RelWithDebInfo}"
  -DVIREO_BUILD_TESTS="${VIREO_BUILD_TESTS:-ON}"
  -DVIREO_BUILD_BENCH="${VIREO_BUILD_BENCH:-ON}"
  -DVIREO_SANITIZE="${VIREO_SANITIZE:-OFF}"
)
# The generator of an existing build folder cannot change; a new one gets Ninja where it exists.
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  args+=(-G Ninja)
fi
# A compiler cache, where one is installed, makes rebuilds of several work trees cheap.
command -v ccache >/dev/null && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" "${args[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
