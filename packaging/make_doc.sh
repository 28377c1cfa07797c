#!/bin/sh
# Makes the package's documents in the build folder:
#   make_doc.sh changelog SOURCE OUTPUT.gz
#   make_doc.sh manpage PROGRAM INCLUDE.h2m VERSION OUTPUT.1.gz
# Both are compressed the way Debian wants them (gzip -9n: no name, no time stamp).
set -eu
case "$1" in
changelog)
  gzip -9n -c "$2" >"$3.tmp"
  mv "$3.tmp" "$3"
  ;;
manpage)
  prog=$2 include=$3 version=$4 out=$5
  # help2man runs PROGRAM --help (the version is given, so --version is not run). The window's
  # program needs no display for that, and gets a home and runtime folder of its own in the
  # build folder, so nothing of the user's is read or written. --help opens no socket; where
  # a network namespace can be made, the program runs in one anyway.
  scratch=$(mktemp -d "${out%.1.gz}.run.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  mkdir -m 700 "$scratch/run"
  isolate=
  if unshare -n true 2>/dev/null; then
    isolate="unshare -n"
  elif unshare -rn true 2>/dev/null; then
    isolate="unshare -rn"
  fi
  env -i PATH="$PATH" HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" \
    XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen \
    $isolate help2man --no-info --section=1 --manual="Vireo Workbench" \
    --source="Vireo Workbench $version" --version-string="$version" \
    --include="$include" --output="$scratch/page.1" "$prog"
  gzip -9n -c "$scratch/page.1" >"$out.tmp"
  mv "$out.tmp" "$out"
  ;;
*)
  echo "make_doc.sh: unknown document $1" >&2
  exit 2
  ;;
esac
