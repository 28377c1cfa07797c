#!/usr/bin/env bash
# Builds the Debian package from build/ and tries it as an operator would: its contents,
# lintian's verdict, its documents, the desktop entry and the AppStream data are checked, it is
# unpacked into a fresh root with its install script run there, and the installed programs are
# run from that root: they find their catalogue in the shared data folder, keep their settings
# in the user's folder, and an ordinary (non-root) user upgrades a simulated module inside a
# private test network. As root it is also installed with dpkg -i (menu entry, its command and
# icon, the port right) and purged.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIREO_BUILD_DIR:-$root/build}

if [ "${1:-}" != "--inside" ]; then
  work=$(mktemp -d /tmp/vireo-pkg.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  chmod 755 "$work"
  fails=0
  check() { # check TEXT COMMAND...: one line per check, the command's output on failure
    local what=$1; shift
    if out=$("$@" 2>&1); then echo "ok: $what"; else echo "FAILED: $what"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1)); fi
  }

  (cd "$build" && cpack -G DEB >/dev/null)
  deb=$(ls -t "$build"/vireo-workbench_*.deb | head -n 1)
  echo "package: $(basename "$deb")"
  listing=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/vireo-workbench ./usr/bin/vireo-cli ./usr/bin/vireo-sim \
           ./usr/share/vireo-workbench/Cmdbase.db \
           ./usr/share/applications/io.github.vireo.Workbench.desktop \
           ./usr/share/icons/hicolor/scalable/apps/io.github.vireo.Workbench.svg \
           ./usr/share/metainfo/io.github.vireo.Workbench.metainfo.xml \
           ./usr/share/doc/vireo-workbench/copyright ./usr/share/doc/vireo-workbench/changelog.gz \
           ./usr/share/man/man1/vireo-workbench.1.gz ./usr/share/man/man1/vireo-cli.1.gz \
           ./usr/share/man/man1/vireo-sim.1.gz; do
    check "package holds ${f#./}" grep -q " $f\$" <<<"$listing"
  done
  # Debian's own checks (stripped programs, copyright, changelog, manual pages, description and
  # much more): not one error or warning.
  check "lintian finds no error or warning" lintian --fail-on error,warning --tag-display-limit 0 "$deb"
  check "no test or build tool in the package" bash -c '! grep -E "/(tst_|bench_|vireo-mkcatalogue|vireo-workbench-tour)" <<<"$1"' _ "$listing"
  check "package depends on the Qt libraries" bash -c 'dpkg-deb -f "$1" Depends | grep -q libqt6widgets6' _ "$deb"

  fresh=$work/root
  dpkg-deb -x "$deb" "$fresh"
  dpkg-deb -e "$deb" "$fresh/DEBIAN"
  check "desktop entry valid" desktop-file-validate "$fresh/usr/share/applications/io.github.vireo.Workbench.desktop"
  check "AppStream data valid" appstreamcli validate --no-net "$fresh/usr/share/metainfo/io.github.vireo.Workbench.metainfo.xml"
  check "install script runs" env DPKG_ROOT="$fresh" "$fresh/DEBIAN/postinst" configure
  doc=$fresh/usr/share/doc/vireo-workbench
  check "changelog's newest entry is the package's version" bash -c '
    newest=$(zcat "$1/changelog.gz" | sed -n "1s/^vireo-workbench (\(.*\)).*/\1/p")
    [ "$newest" = "$(dpkg-deb -f "$2" Version)" ] || { echo "changelog: \"$newest\""; exit 1; }' _ "$doc" "$deb"
  check "copyright states the licence the AppStream data names" bash -c '
    lic=$(sed -n "s:.*<project_license>\(.*\)</project_license>.*:\1:p" "$2")
    [ -n "$lic" ] && grep -qx "License: $lic" "$1/copyright" ||
      { echo "AppStream: \"$lic\"; copyright: $(grep "^License:" "$1/copyright")"; exit 1; }' \
    _ "$doc" "$fresh/usr/share/metainfo/io.github.vireo.Workbench.metainfo.xml"
  check "description lines are plain text" bash -c '! dpkg-deb -f "$1" Description | grep -q "^ ;"' _ "$deb"
  # Each manual page is made from its program's --help: it lists that program's own options.
  for page in "vireo-workbench palette" "vireo-cli upgrade" "vireo-sim catalogue"; do
    read -r prog option <<<"$page"
    check "manual page of $prog lists its options" bash -c 'zcat "$1" | grep -q -- "$2"' _ \
      "$fresh/usr/share/man/man1/$prog.1.gz" "$option"
  done
  for prog in vireo-workbench vireo-cli; do
    check "$prog may bind ports below 1024" bash -c 'getcap "$1" | grep -q cap_net_bind_service' _ "$fresh/usr/bin/$prog"
  done

  # An ordinary user with a home of its own, in a folder without a catalogue.
  home=$work/home
  mkdir -p "$home"
  chown 65534:65534 "$home"
  as_user() { (cd "$home" && setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$home" PATH=/usr/bin:/bin "$@"); }
  check "installed companion lists the catalogue from the shared data folder" \
    bash -c "$(declare -f as_user); home='$home'; as_user '$fresh/usr/bin/vireo-cli' catalogue | grep -q '^VER'"
  check "installed simulator starts" bash -c "'$fresh/usr/bin/vireo-sim' --help | grep -q -- --upgrade"
  check "installed workbench starts" env QT_QPA_PLATFORM=offscreen HOME="$home" "$fresh/usr/bin/vireo-workbench" --version

  # The menu entry of the fresh root starts the program that the package put beside it.
  check "desktop entry's Exec names the packaged program" bash -c \
    'exe=$(sed -n "s/^Exec=\([^ ]*\).*/\1/p" "$1/usr/share/applications/io.github.vireo.Workbench.desktop"); [ -x "$1/usr/bin/$exe" ]' _ "$fresh"

  # Installed for real with dpkg -i, as an operator does, then purged again: only as root, only
  # when the package is not installed already (an operator's own installation is never
  # replaced), one run at a time on a machine (other work trees may test their packages too).
  if [ "$(id -u)" -eq 0 ]; then
    exec 9>/tmp/vireo-workbench-dpkg-test.lock
    flock 9
    if dpkg-query -W -f='${Status}' vireo-workbench 2>/dev/null | grep -q "installed"; then
      echo "skipped: dpkg -i (vireo-workbench is installed on this machine already; it is left alone)"
    else
      check "dpkg -i installs the package" dpkg -i "$deb"
      desktop=/usr/share/applications/io.github.vireo.Workbench.desktop
      check "installed menu entry valid" desktop-file-validate "$desktop"
      check "installed menu entry's Exec resolves to the installed program" bash -c '
        exe=$(sed -n "s/^Exec=\([^ ]*\).*/\1/p" "$1")
        path=$(PATH=/usr/local/bin:/usr/bin:/bin command -v "$exe")
        [ "$(readlink -f "$path")" = /usr/bin/vireo-workbench ] && dpkg -S /usr/bin/vireo-workbench | grep -q "^vireo-workbench:"' _ "$desktop"
      check "installed menu entry's icon exists" bash -c '
        icon=$(sed -n "s/^Icon=//p" "$1"); ls /usr/share/icons/hicolor/*/apps/"$icon".* >/dev/null' _ "$desktop"
      check "installed workbench has the port right" bash -c 'getcap /usr/bin/vireo-workbench | grep -q cap_net_bind_service'
      check "installed workbench starts from the menu entry's command" \
        env QT_QPA_PLATFORM=offscreen HOME="$home" vireo-workbench --version
      check "dpkg --purge removes it again" dpkg --purge vireo-workbench
      check "nothing of it is left" bash -c '! [ -e /usr/bin/vireo-workbench ] && ! [ -e "$1" ]' _ "$desktop"
      # A failed install must not stay behind either.
      dpkg-query -W vireo-workbench >/dev/null 2>&1 && dpkg --purge vireo-workbench >/dev/null 2>&1 || true
    fi
    exec 9>&-
  elif [ "${CI:-}" = "true" ]; then
    echo "FAILED: dpkg -i needs root (under CI)"; fails=$((fails + 1))
  else
    echo "skipped: dpkg -i (needs root)"
  fi

  if [ "$(id -u)" -eq 0 ] && ip netns add "vireo-pkgprobe-$$" 2>/dev/null; then
    ip netns del "vireo-pkgprobe-$$"
    check "ordinary user upgrades a simulated module with the installed companion" \
      env VIREO_PKG_ROOT="$fresh" VIREO_PKG_HOME="$home" "$root/scripts/netns.sh" with -- "$0" --inside
  elif [ "${CI:-}" = "true" ]; then
    echo "FAILED: cannot create network namespaces (needed under CI)"; fails=$((fails + 1))
  else
    echo "skipped: upgrade as an ordinary user (needs root for network namespaces)"
  fi

  echo "package test: $fails failed"
  [ "$fails" -eq 0 ]
  exit
fi

# Inside the test network: a module in boot-capable mode on the module side, the installed
# companion as user 65534 on the workbench side.
fresh=$VIREO_PKG_ROOT
home=$VIREO_PKG_HOME
log=$(mktemp)
fw=$(mktemp --suffix=.bin)
chmod 644 "$fw"
{ printf 'VR01'; head -c 100000 /dev/urandom; } >"$fw"
ip netns exec "$VIREO_NS_MOD" "$fresh/usr/bin/vireo-sim" --ip 198.18.1.2 \
  --catalogue "$fresh/usr/share/vireo-workbench/Cmdbase.db" --upgrade >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log" "$fw"' EXIT
for _ in $(seq 100); do grep -q "vireo-sim ready" "$log" && break; sleep 0.1; done
grep -q "vireo-sim ready" "$log" || { cat "$log"; exit 1; }
mac=$(printf '0256%02X%02X%02X%02X' 198 18 1 2)
cd "$home"
# Without the install script's capability an ordinary user is told why the upgrade cannot run.
plain=$(dirname "$fw")/vireo-cli-plain-$$
cp "$fresh/usr/bin/vireo-cli" "$plain"
chmod 755 "$plain"
if out=$(ip netns exec "$VIREO_NS_WB" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin "$plain" upgrade --mac "$mac" --ip 198.18.1.2 --file "$fw" 2>&1); then
  rm -f "$plain"; echo "an upgrade without the capability succeeded"; exit 1
fi
rm -f "$plain"
grep -q CAP_NET_BIND_SERVICE <<<"$out" || { echo "no hint about the ports: $out"; exit 1; }
ip netns exec "$VIREO_NS_WB" setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i HOME="$home" PATH=/usr/bin:/bin "$fresh/usr/bin/vireo-cli" upgrade --mac "$mac" --ip 198.18.1.2 --file "$fw"
want=$(tail -c +5 "$fw" | sha256sum | cut -d' ' -f1)
for _ in $(seq 50); do grep -q "^upgrade-ok" "$log" && break; sleep 0.1; done
grep -q "^upgrade-ok $mac [0-9]* $want" "$log" || { echo "module log:"; cat "$log"; exit 1; }
