#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine, hermetically:
#   - in a wine prefix of the build (never ~/.wine), made on first use;
#   - inside a network namespace of its own that has only loopback, so that nothing a program
#     under wine does (a search, a broadcast, a name lookup) reaches the host's network;
#   - with the cross-built Qt's and mingw's DLL folders on wine's search path.
#
#   wine-run.sh WINEPREFIX DLLDIRS PROGRAM [ARGS...]
#     WINEPREFIX  the prefix folder (created when missing)
#     DLLDIRS     Linux folders holding DLLs the program loads, separated by colons (may be empty)
#
# CMake's CMAKE_CROSSCOMPILING_EMULATOR holds "wine-run.sh;PREFIX;DLLDIRS": the catalogue maker
# at build time and every test under ctest run through it.
#
# Every wine process of one prefix must share one network namespace: wine's own services
# (nsiproxy, which answers GetExtendedUdpTable and IcmpSendEcho) run in the namespace of the
# process that started the wine session. So a caller that runs several programs at once (ctest)
# makes one namespace for all of them with `wine-run.sh --namespace COMMAND...`, which runs
# COMMAND inside a fresh namespace and marks it; wine-run.sh called inside a marked namespace
# uses it as it is, anywhere else it makes one for the program alone and waits for the wine
# session to end before it returns.
set -euo pipefail

here_ns() { readlink /proc/self/ns/net; }

enter_namespace() {
  # unshare gives a namespace whose loopback is down; bring it up, mark it, run the rest.
  exec unshare --net -- bash -c '
    ip link set lo up 2>/dev/null || { echo "wine-run.sh: cannot bring loopback up" >&2; exit 1; }
    export VIREO_WINE_NETNS=$(readlink /proc/self/ns/net)
    exec "$@"' wine-run "$@"
}

if [ "${1:-}" = "--namespace" ]; then
  shift
  if [ "${VIREO_WINE_NETNS:-}" = "$(here_ns)" ]; then
    exec "$@"
  fi
  enter_namespace "$@"
fi

if [ $# -lt 3 ]; then
  echo "usage: wine-run.sh WINEPREFIX DLLDIRS PROGRAM [ARGS...] | --namespace COMMAND..." >&2
  exit 2
fi

if [ "${VIREO_WINE_NETNS:-}" != "$(here_ns)" ]; then
  # A namespace for this program alone; its wine session ends before the namespace goes.
  enter_namespace env VIREO_WINE_OWN_SESSION=1 "$0" "$@"
fi

prefix=$1
dlldirs=$2
shift 2

export WINEPREFIX=$prefix
export WINEARCH=win64
# No prompts for Mono and Gecko, no debug chatter unless asked for.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEDEBUG=${WINEDEBUG:--all}
# Debian's wine64 package keeps its programs out of PATH.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [ ! -x "$wine" ]; then
  wine=$(command -v wine64 || command -v wine || true)
  wineserver=$(command -v wineserver || true)
fi
if [ -z "$wine" ]; then
  echo "wine-run.sh: wine64 is not installed" >&2
  exit 1
fi

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # Made once, by one caller at a time.
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
      "$wineserver" -w 2>/dev/null || true
    fi
  ) 9>"$prefix.lock"
fi

# A Windows program without a console window (wine's, when its output goes to a pipe or a
# file) would send QtTest's report and qDebug/qWarning to OutputDebugString, where nobody reads
# them: they go to the standard streams, as on Linux.
export QT_FORCE_STDERR_LOGGING=${QT_FORCE_STDERR_LOGGING:-1}
# Wine keeps the host's QT_* variables from Windows programs (a desktop's Qt settings would
# mislead them) and hands WINEQT_X to them as QT_X: ours (QT_QPA_PLATFORM of the tests) go so.
for name in $(compgen -e); do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done

# Wine's search path for DLLs, in Windows form (Z: is the Linux root).
winepath=
IFS=: read -r -a dirs <<<"$dlldirs"
for d in "${dirs[@]}"; do
  [ -n "$d" ] && winepath+="Z:${d//\//\\};"
done
export WINEPATH="${winepath}${WINEPATH:-}"

status=0
"$wine" "$@" || status=$?
if [ "${VIREO_WINE_OWN_SESSION:-}" = 1 ]; then
  # The namespace was made for this program: its wine session ends before the namespace goes.
  "$wineserver" -w 2>/dev/null || true
fi
exit $status
