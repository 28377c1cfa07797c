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
  dpkg-dev xz-utils zip unzip tcl perl ${VIREO_EXTRA_PACKAGES:-}" "$root/scripts/setup.sh"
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
  rm -rf "$qt" "$work/serialport" "$work/sqlite"
  # An interrupted build with the same options goes on where it stopped.
  if [ "$(cat "$work/build/vireo-qt.stamp" 2>/dev/null)" != "$qt_stamp_text" ]; then
    rm -rf "$work/build"
  fi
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
  if [ ! -f "$work/build/vireo-qt.stamp" ]; then
    (cd "$work/build" &&
      "$qtsrc/configure" -prefix "$qt" "${qt_configure[@]}" -- -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 ||
      { tail -40 configure.log; exit 1; })
    printf '%s\n' "$qt_stamp_text" > "$work/build/vireo-qt.stamp"
  fi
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
for d in ["zlib", "pcre2", "libpng", "freetype", "harfbuzz-ng", "double-conversion",
          "md4c", "tinycbor", "easing", "blake2", "sha3", "rfc6234", "icc", "pixman"]:
    path = os.path.join(src, d, "qt_attribution.json")
    if not os.path.exists(path):
        continue
    entries = json.loads(open(path, encoding="utf-8").read(), strict=False)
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

# --- 3. the project ---------------------------------------------------------------------------
# The mingw runtime DLLs: libstdc++ and libgcc beside the compiler, winpthreads in the sysroot.
mingw_cxx=$triplet-g++-posix
mingw_dlldirs=$(for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  dirname "$(realpath "$($mingw_cxx -print-file-name=$dll)")"; done | sort -u | paste -sd:)
dlldirs=$qt/bin:$mingw_dlldirs
build=$out/build
wineprefix=$out/wine

step "project (cross build in $build)"
gen=()
[ -f "$build/CMakeCache.txt" ] || gen=(-G Ninja)
command -v ccache >/dev/null && gen+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The project's own CMakeLists with the Windows toolchain: Qt's toolchain file finds the
# cross-built Qt and chains to ours; the Linux Qt gives the host tools (moc, rcc, lrelease).
cmake -S "$root" -B "$build" "${gen[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release \
  -DVIREO_BUILD_TESTS="${VIREO_BUILD_TESTS:-OFF}" -DVIREO_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh;$wineprefix;$dlldirs" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
step_done

# --- 4. the release folder and its zip --------------------------------------------------------
version=$(sed -n 's/^project(VireoWorkbench VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=vireo-workbench-$version-win64
stage=$out/$name
zip=$out/$name.zip
step "release $zip"
rm -rf "$stage" "$zip"
mkdir -p "$stage"
for exe in vireo-workbench vireo-cli vireo-sim; do
  cp "$build/bin/$exe.exe" "$stage/"
done
cp "$build/bin/Cmdbase.db" "$stage/"

# Qt's plugins that the programs load: the Windows platform, the SQLite driver of the catalogue
# and the native widget style.
for plugin in platforms/qwindows styles/qwindowsvistastyle sqldrivers/qsqlite; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin.dll" "$stage/$plugin.dll"
done

# Every DLL that the programs and plugins import, found among Qt's and mingw's (the rest are
# Windows' own), and what those import in turn.
IFS=: read -r -a search <<<"$dlldirs"
pending=("$stage"/*.exe "$stage"/*/*.dll)
declare -A seen=()
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    for d in "${search[@]}"; do
      if [ -f "$d/$dll" ]; then
        cp "$d/$dll" "$stage/"
        pending+=("$stage/$dll")
        break
      fi
    done
  done < <($triplet-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
$triplet-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

# Qt's own texts in Chinese (buttons, edit menus): Debian's translation files are the same for
# every platform; taken from the package without installing it.
mkdir -p "$stage/translations"
tr_tmp=$(mktemp -d)
(cd "$tr_tmp" &&
  { apt-get download -qq qt6-translations-l10n >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get download -qq qt6-translations-l10n >/dev/null; }; } &&
  dpkg-deb -x qt6-translations-l10n_*.deb x)
cp "$tr_tmp"/x/usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
rm -rf "$tr_tmp"

# Licences of what the release holds.
lic=$stage/licenses
mkdir -p "$lic/qt" "$lic/qtserialport" "$lic/mingw-w64"
cp -r "$qt/licenses/." "$lic/qt/"
tar -xJf "$serialport_tarball" -C "$lic/qtserialport" --strip-components=2 \
  "qtserialport-$qt_version/LICENSES"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$lic/mingw-w64/gcc-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$lic/mingw-w64/mingw-w64-copyright.txt"
cat > "$lic/README.txt" <<TXT
Licences of the libraries shipped with the Vireo Workbench
==========================================================

Qt $qt_version (Qt6*.dll and the plugins), licensed under the GNU Lesser General Public
License version 3: qt/LGPL-3.0-only.txt (also available under GPL 2 or 3). Qt was built
unmodified from Debian's qt6-base source package; qt/qtbase-debian-copyright.txt lists its
copyrights, qt/qt-3rdparty/ the licences of the libraries bundled into it (zlib, PCRE2, libpng,
FreeType, HarfBuzz and others). SQLite, inside qsqlite.dll, is in the public domain.
You may replace the Qt DLLs with your own build of the same Qt version.

Qt Serial Port $qt_version (Qt6SerialPort.dll): qtserialport/ (LGPL-3.0, GPL-2.0, GPL-3.0).

The GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll: GPL 3 with the GCC Runtime Library
Exception) and winpthreads (libwinpthread-1.dll: MIT-style): mingw-w64/.
TXT
cp "$root/packaging/windows/README.txt" "$stage/README.txt"
sed -i "s/@VERSION@/$version/g" "$stage/README.txt"
# Windows users read these files in Notepad: CR LF line ends.
find "$stage" -name '*.txt' -exec sed -i 's/\r*$/\r/' {} +
(cd "$out" && zip -qr9 "$zip" "$name")
echo "$(du -sh "$stage" | cut -f1) unpacked, $(du -h "$zip" | cut -f1) zipped"
step_done
