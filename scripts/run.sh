#!/usr/bin/env bash
# Sets up, builds and runs the workbench's main job: simulated modules in a private
# test network are found, read and written with the command-line companion.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
VIREO_WITH_FUZZ=0 "$root/scripts/setup.sh"
VIREO_BUILD_TESTS=OFF "$root/scripts/build.sh"
exec "$root/scripts/demo.sh" "$@"
