#!/usr/bin/env bash
# Installs what the workbench needs to build, run and test on Debian 12.
# Idempotent and quiet: it calls apt only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
  # the English translation: Qt6LinguistTools for CMake, lupdate and lrelease
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  iproute2 iptables socat curl atftp procps
  # the package and its test: cpack's dependency list, capabilities, desktop and AppStream checks
  dpkg-dev file libcap2-bin desktop-file-utils appstream
  # the manual pages (from the programs' --help) and the package's check against Debian's rules
  help2man lintian
)
# The fuzz targets need clang with libFuzzer; installed for the test run.
if [ "${VIREO_WITH_FUZZ:-1}" = "1" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
packages+=(${VIREO_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
