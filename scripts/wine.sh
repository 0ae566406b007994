#!/usr/bin/env bash
# Runs a program of a Windows build under Wine in an environment of its own,
# whatever the caller's: the build's own Wine prefix (made on first use), a
# UTF-8 locale (Wine turns file names into UTF-16 through the process locale:
# C.UTF-8, or the caller's LC_ALL when that names a UTF-8 locale, so a test
# can ask for a comma locale), a runtime folder of its own, no display, and
# of Wine's own messages only its errors ("err:"), less the two that only say
# that there is no display.
usage() {
  cat <<'USAGE'
usage: scripts/wine.sh [--build DIR] PROGRAM [ARGUMENT...]
       scripts/wine.sh [--build DIR] --probe
       scripts/wine.sh [--build DIR] --server start|stop
       scripts/wine.sh --help
Runs PROGRAM of a Windows build under Wine, in the build's own prefix and
environment. DIR is a windows-i686 or windows-x86_64 build tree, absolute or
relative to the current folder (default: build/windows-i686 of this checkout).
A PROGRAM ending in .exe runs under Wine's loader of the build's width;
any other (wineserver -k, say) runs as it is, in the same environment.
  --probe         run the build's curvetally-probe.exe: status 0 when Wine ran
                  it, 77 when this machine cannot run the build, 1 otherwise
  --server start  hold one wineserver for the prefix, with Wine's service
                  processes started apart from every caller's output, until
                  --server stop (or 15 minutes without a Wine process)
  --server stop   end that server and every Wine process of the prefix
Status 77 and one line "the N-bit Windows build cannot run here: WHY" where
this machine cannot start the loader (missing, or "Exec format error");
status 2 and one line for a mistake in the arguments.
USAGE
}
# The loaders are /usr/lib/wine/wine and /usr/lib/wine/wine64, or the file
# CURVETALLY_WINE32_LOADER or CURVETALLY_WINE64_LOADER names. (Debian's
# /usr/bin/wine always prefers the 32-bit loader.)
set -uo pipefail
fail() {
  echo "wine.sh: $*" >&2
  exit 1
}
usage_error() {
  echo "wine.sh: $*; see scripts/wine.sh --help" >&2
  exit 2
}
build=$(cd "$(dirname "$0")/.." && pwd)/build/windows-i686
case ${1:-} in
  --help | -h)
    usage
    exit 0
    ;;
  --build)
    [ -n "${2:-}" ] || usage_error "--build wants a Windows build tree"
    case $2 in
      /*) build=$2 ;;
      *) build=$PWD/$2 ;;  # Wine wants an absolute WINEPREFIX
    esac
    shift 2
    ;;
esac
case ${1:-} in
  --probe) [ $# -eq 1 ] || usage_error "--probe takes no argument" ;;
  --server)
    [ $# -eq 2 ] && { [ "$2" = start ] || [ "$2" = stop ]; } || usage_error "--server wants start or stop"
    ;;
  -*) usage_error "unknown option '$1'" ;;
  *.exe) [ -f "$1" ] || usage_error "no program $1" ;;
esac
processor=$(cat "$build/windows-processor.txt" 2>/dev/null) ||
  fail "$build is no configured Windows build tree (it has no windows-processor.txt)"
case $processor in
  i686) bits=32 loader=${CURVETALLY_WINE32_LOADER:-/usr/lib/wine/wine} ;;
  x86_64) bits=64 loader=${CURVETALLY_WINE64_LOADER:-/usr/lib/wine/wine64} ;;
  *) fail "$build is a build for '$processor', which no Wine loader here runs" ;;
esac

# Whether the loader starts at all; bash names a kernel's refusal itself
# ("cannot execute binary file: Exec format error", status 126), in English
# only in the C locale.
cannot_run() {
  echo "the $bits-bit Windows build cannot run here: $*"
  exit 77
}
case $build in
  *[\"*:\<\>?\\\|]*) cannot_run "the path of $build holds a character no Windows file name can (one of \"*:<>?\\|)" ;;
esac
if [ ! -e "$loader" ]; then
  cannot_run "Wine's $bits-bit loader $loader is missing"
fi
words=$(
  unset LANGUAGE
  export LC_ALL=C
  "$loader" --version 2>&1
)
started=$?
if [ $started -eq 126 ] && [[ $words == *"Exec format error"* ]]; then
  cannot_run "this machine does not run $bits-bit programs ($loader: Exec format error)"
fi

# Debian 12's Wine keeps the wineserver's socket in $TMPDIR/wine-XXXXXX, the
# name recorded in the prefix: a caller with another TMPDIR would start a
# second wineserver on the same prefix beside the first. Debian 13's 32-bit
# Wine crashes making a prefix whenever TMPDIR is set at all. So Wine never
# sees a TMPDIR, and every run of a prefix finds its one wineserver in the
# system's temporary folder.
runtime=$build/wine-runtime
mkdir -p "$runtime" && chmod 700 "$runtime" || fail "cannot make the runtime folder $runtime"
prefix=$build/wineprefix
locale=C.UTF-8
case ${LC_ALL:-} in *.UTF-8 | *.utf8) locale=$LC_ALL ;; esac
# Debian ships Wine without the preloader that reserves the fixed address of
# the shared user data, so under a randomised layout a loader now and then
# finds it taken ("failed to map the shared user data: c0000018": about once
# in 10,000 starts of the 64-bit loader here, and once in making a 32-bit
# prefix). Wine's programs run with the kernel's fixed layout, where that
# address is always free; where the system refuses that (a container's
# filter), as they are.
fixed_layout=()
if setarch x86_64 -R true 2>/dev/null; then
  fixed_layout=(setarch x86_64 -R)
fi
run() {
  env -u LANG -u LANGUAGE -u DISPLAY -u WAYLAND_DISPLAY \
    -u TMPDIR LC_ALL=$locale XDG_RUNTIME_DIR="$runtime" WINEPREFIX="$prefix" \
    WINEDEBUG=fixme-all,err-winediag,err-systray,err-ntoskrnl \
    WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER="$loader" "${fixed_layout[@]}" "$@"
}
# Runs a step with its output kept; when it fails, says which step and shows
# the output. A failed prefix is removed, so the next run makes it afresh.
step() {
  local what=$1 log=$build/wineprefix.log status
  shift
  run "$@" >"$log" 2>&1
  status=$?
  [ $status -eq 0 ] && return 0
  echo "wine.sh: $what failed (status $status); its output:" >&2
  cat "$log" >&2
  rm -rf "$prefix"
  exit 1
}
# Ends the prefix's server and every Wine process of it.
end_server() {
  run wineserver -k >/dev/null 2>&1
  run wineserver -w >/dev/null 2>&1
}
if [ "${1:-}" = --server ] && [ "$2" = stop ]; then
  [ ! -f "$prefix/system.reg" ] || end_server
  exit 0
fi
if [ ! -f "$prefix/system.reg" ]; then
  # One maker at a time; the others wait for its prefix.
  exec 9>"$build/wineprefix.lock" || fail "cannot open $build/wineprefix.lock"
  flock 9 || fail "cannot lock $build/wineprefix.lock"
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wine.sh: making the Wine prefix $prefix, once (about 15 s)" >&2
    step "making the Wine prefix $prefix ($loader wineboot --init)" "$loader" wineboot --init
    step "waiting for the wineserver of $prefix" wineserver -w
  fi
  exec 9>&-
fi
[ $# -gt 0 ] || exit 0  # the prefix only

if [ "$1" = --server ]; then
  # Debian's wineserver exits with its last client (-p0), and a client that
  # connects while it goes is reset ("recvmsg: Connection reset by peer"):
  # a suite that starts Wine many times over holds one server instead. Any
  # server of the prefix is ended first, so the one held is known to persist;
  # its service processes are started here, apart from the caller's output,
  # since a service started by a later program would keep that program's
  # output open for as long as the server lives.
  # Their output goes to a file of the build tree's, shown when they fail.
  log=$build/wineserver.log
  end_server
  if ! run setsid wineserver -p900 </dev/null >"$log" 2>&1; then
    echo "wine.sh: cannot start a wineserver for $prefix; its output:" >&2
    cat "$log" >&2
    exit 1
  fi
  if ! run setsid "$loader" wineboot </dev/null >>"$log" 2>&1; then
    echo "wine.sh: Wine's services did not start in $prefix ($loader wineboot); the output:" >&2
    cat "$log" >&2
    exit 1
  fi
  exit 0
fi
if [ "$1" = --probe ]; then
  probe=$build/bin/curvetally-probe.exe
  [ -f "$probe" ] || fail "$probe is not built"
  said=$(run "$loader" "$probe" 2>&1 | tr -d '\r')
  status=$?
  # The probe's line, whole, among whatever Wine adds of its own, which is
  # shown and not judged.
  if [ $status -eq 42 ] && grep -qFx 'curvetally-probe ran' <<<"$said"; then
    [ "$said" = "curvetally-probe ran" ] || printf '%s\n' "$said" >&2
    echo "Wine runs the $bits-bit Windows build ($loader)"
    exit 0
  fi
  echo "wine.sh: Wine failed to run $probe with $loader: status $status and the output below," \
    "where the probe prints 'curvetally-probe ran' and returns 42" >&2
  printf '%s\n' "$said" >&2
  exit 1
fi
case $1 in
  *.exe) run "$loader" "$@" ;;
  *) run "$@" ;;
esac
