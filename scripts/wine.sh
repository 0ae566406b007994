#!/usr/bin/env bash
# Runs a program of the Windows build under Wine in an environment of its own,
# whatever the caller's: the build's own Wine prefix (made on first use), a
# UTF-8 locale (Wine turns file names into UTF-16 through the process locale:
# C.UTF-8, or the caller's LC_ALL when that names a UTF-8 locale, so a test
# can ask for a comma locale), a runtime folder of its own, no display, no
# Wine debug output.
#   scripts/wine.sh [--build DIR] [PROGRAM [ARGUMENT...]]
# DIR is the windows-i686 build tree (default: build/windows-i686 of this
# checkout); a PROGRAM not ending in .exe is run as it is (wineserver -k, say);
# with no PROGRAM the prefix is only made.
set -euo pipefail
build=$(cd "$(dirname "$0")/.." && pwd)/build/windows-i686
if [ "${1:-}" = --build ]; then
  build=$2
  shift 2
fi
runtime=$build/wine-runtime
mkdir -p "$runtime" && chmod 700 "$runtime"
prefix=$build/wineprefix
locale=C.UTF-8
case ${LC_ALL:-} in *.UTF-8 | *.utf8) locale=$LC_ALL ;; esac
run() {
  env -u LANG -u LANGUAGE -u DISPLAY -u WAYLAND_DISPLAY \
    LC_ALL=$locale XDG_RUNTIME_DIR="$runtime" WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}
if [ ! -f "$prefix/system.reg" ]; then
  # One maker at a time; the others wait for its prefix.
  mkdir -p "$build"
  (
    flock 9
    [ -f "$prefix/system.reg" ] || { run wineboot --init >/dev/null 2>&1 && run wineserver -w; }
  ) 9>"$build/wineprefix.lock"
fi
[ $# -gt 0 ] || exit 0
case $1 in
  *.exe) run wine "$@" ;;
  *) run "$@" ;;
esac
