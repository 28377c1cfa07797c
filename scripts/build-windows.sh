#!/usr/bin/env bash
# Cross-builds the workbench for 64-bit Windows on Debian 12 and writes
# build-windows/vireo-workbench-VERSION-win64.zip: the three programs, the Qt and mingw DLLs and
# plugins they load, Cmdbase.db, the translations, README.txt and the licence texts.
#
#   1. installs what it needs with apt (mingw-w64, wine, the Linux Qt for its host tools);
#   2. builds Qt 6.4.2 (qtbase from Debian's source package, Qt Serial Port from third_party/)
#      for mingw into a cached prefix, once: it is built again only when the Qt version, the
#      configure options or the toolchain file change;
#   3. cross-builds the project into build-windows/build, with wine as the emulator that runs
#      the catalogue maker during the build (and the tests under ctest);
#   4. gathers the release folder and zips it.
#
# Environment:
#   VIREO_QT_MINGW       the cached Qt prefix (default ${XDG_CACHE_HOME:-~/.cache}/vireo/qt-6.4.2-mingw)
#   VIREO_WIN_BUILD_DIR  the output folder (default <repo>/build-windows)
#   VIREO_BUILD_TESTS    ON builds the test suites too, for scripts/test-windows.sh (default OFF)
#   VIREO_QT_JOBS        parallel jobs for the Qt build (default: the number of cores)
# The Qt build runs under `nice -n 19`: it is long and yields to anything interactive.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VIREO_WIN_BUILD_DIR:-$root/build-windows}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vireo
qt_version=6.4.2
qt=${VIREO_QT_MINGW:-$cache/qt-$qt_version-mingw}
triplet=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
serialport_tarball=$root/third_party/qtserialport-$qt_version-src.tar.xz

step_start=0
step() { step_start=$(date +%s); echo "== $*"; }
step_done() { echo "== done in $(( $(date +%s) - step_start )) s"; }

# --- 1. packages ------------------------------------------------------------------------------
# The Linux build's packages (the host Qt gives moc, rcc, uic and lrelease to the cross build)
# plus the cross compiler, wine and what unpacks and rebuilds the Debian sources.
step "packages"
VIREO_WITH_FUZZ=0 VIREO_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 \
  dpkg-dev xz-utils zip tcl perl ${VIREO_EXTRA_PACKAGES:-}" "$root/scripts/setup.sh"
step_done

# --- 2. Qt for mingw --------------------------------------------------------------------------
qt_configure=(
  -xplatform win32-g++ -qt-host-path /usr -release -shared
  -nomake tests -nomake examples
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-sqlite
  -no-opengl -no-dbus -no-icu -no-openssl
  # Debian's repack leaves out the Wintab headers that tablet input needs.
  -no-feature-tabletevent
  # Modules and drivers the workbench does not use.
  -no-feature-concurrent -no-feature-xml -no-feature-printsupport
  -no-feature-sql-odbc -no-feature-sql-psql -no-feature-sql-mysql
)
# Everything that decides what the prefix holds; a change to any of it builds Qt again.
qt_stamp_text=$(printf '%s\n' "qt $qt_version" "${qt_configure[@]}";
  sha256sum "$toolchain" "$serialport_tarball" | cut -d' ' -f1)
stamp=$qt/vireo-qt.stamp

build_qt() {
  local work=$qt.work
  local src=$work/src
  rm -rf "$qt" "$work/build" "$work/serialport"
  mkdir -p "$src" "$work/build" "$work/serialport"

  # qtbase from Debian's source package (the same 6.4.2 and patches as the Linux build).
  if ! ls -d "$src"/qt6-base-$qt_version*/ >/dev/null 2>&1 || ! ls -d "$src"/sqlite3-*/ >/dev/null 2>&1; then
    # apt-get source needs a deb-src line: one is added beside the deb lines when none is there.
    if ! apt-get source --print-uris -qq qt6-base >/dev/null 2>&1; then
      echo "adding a deb-src line for Debian's source packages"
      if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
      else
        grep -h '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /'
      fi > /etc/apt/sources.list.d/vireo-deb-src."$( [ -f /etc/apt/sources.list.d/debian.sources ] && echo sources || echo list)"
      apt-get update -qq
    fi
    (cd "$src" && apt-get source -qq qt6-base sqlite3 2>&1 | grep -v '^dpkg-source: info' || true)
  fi
  local qtsrc sqlsrc
  qtsrc=$(ls -d "$src"/qt6-base-$qt_version*/ | head -1)
  sqlsrc=$(ls -d "$src"/sqlite3-*/ | head -1)

  # The repack also drops the bundled SQLite: its amalgamation is made from Debian's sqlite3.
  if [ ! -f "$qtsrc/src/3rdparty/sqlite/sqlite3.c" ]; then
    mkdir -p "$work/sqlite"
    (cd "$work/sqlite" && "$sqlsrc/configure" >/dev/null && make -s sqlite3.c >/dev/null)
    mkdir -p "$qtsrc/src/3rdparty/sqlite"
    cp "$work/sqlite/sqlite3.c" "$work/sqlite/sqlite3.h" "$qtsrc/src/3rdparty/sqlite/"
    cp "$sqlsrc/src/sqlite3ext.h" "$qtsrc/src/3rdparty/sqlite/" 2>/dev/null || true
  fi

  local jobs=${VIREO_QT_JOBS:-$(nproc)}
  (cd "$work/build" &&
    "$qtsrc/configure" -prefix "$qt" "${qt_configure[@]}" -- -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 ||
    { tail -40 configure.log; exit 1; })
  nice -n 19 cmake --build "$work/build" --parallel "$jobs"
  cmake --install "$work/build" >/dev/null

  # Qt Serial Port, configured against the new prefix from an empty folder.
  tar -xJf "$serialport_tarball" -C "$work/serialport"
  mkdir -p "$work/serialport/build"
  (cd "$work/serialport/build" &&
    "$qt/bin/qt-configure-module" "$work/serialport/qtserialport-$qt_version" >configure.log 2>&1 ||
    { tail -40 configure.log; exit 1; })
  nice -n 19 cmake --build "$work/serialport/build" --parallel "$jobs"
  cmake --install "$work/serialport/build" >/dev/null

  # Licence texts shipped with the release: Qt's own, Debian's record of the source's copyrights
  # and the licences of the libraries Qt bundles into its DLLs on Windows.
  mkdir -p "$qt/licenses/qt-3rdparty"
  cp "$qtsrc"/LICENSES/{LGPL-3.0-only,GPL-2.0-only,GPL-3.0-only,Qt-GPL-exception-1.0}.txt "$qt/licenses/"
  cp "$qtsrc/debian/copyright" "$qt/licenses/qtbase-debian-copyright.txt"
  python3 - "$qtsrc/src/3rdparty" "$qt/licenses/qt-3rdparty" <<'PY'
import json, os, shutil, sys
src, dst = sys.argv[1], sys.argv[2]
# Bundled code that a Windows build of qtbase compiles in.
for d in ["zlib", "pcre2", "libpng", "libjpeg", "freetype", "harfbuzz-ng", "double-conversion",
          "md4c", "tinycbor", "easing", "blake2", "sha3", "rfc6234", "icc", "pixman"]:
    path = os.path.join(src, d, "qt_attribution.json")
    if not os.path.exists(path):
        continue
    entries = json.load(open(path, encoding="utf-8"))
    for e in entries if isinstance(entries, list) else [entries]:
        lic = e.get("LicenseFile")
        if lic and os.path.exists(os.path.join(src, d, lic)):
            os.makedirs(os.path.join(dst, d), exist_ok=True)
            shutil.copy(os.path.join(src, d, lic), os.path.join(dst, d, os.path.basename(lic)))
PY
  printf '%s\n' "$qt_stamp_text" > "$stamp"
  # The build trees are large; the unpacked sources stay for a rebuild with other options.
  rm -rf "$work/build" "$work/serialport" "$work/sqlite"
}

step "Qt $qt_version for mingw ($qt)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$qt_stamp_text" ]; then
  echo "cached"
else
  build_qt
fi
step_done
