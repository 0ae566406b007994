# Sourced by the other scripts: installs the Debian packages a step needs,
# or, when not root, prints the apt-get line that would. The lists at the end
# are every package a script installs.

# The packages of PACKAGE... that are not installed.
missing_packages() {
  local package missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  echo "${missing[@]}"
}

# ensure_packages [--stderr] PACKAGE...: installs what is missing, enabling
# i386 first when a package of that architecture is asked for. Before it
# installs, it says what, on stdout, or with --stderr on stderr, for a
# caller whose stdout is its output (a list, a program's text).
ensure_packages() {
  local say=1 missing
  if [ "${1:-}" = --stderr ]; then
    say=2
    shift
  fi
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  local needs_i386=no
  case " $missing " in *":i386 "*) needs_i386=yes ;; esac
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing; install them as root with:" >&2
    [ "$needs_i386" = yes ] && echo "  dpkg --add-architecture i386" >&2
    echo "  apt-get update && apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing (as root, with apt-get): $missing" >&"$say"
  if [ "$needs_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt_locked update -qq >&"$say"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt_locked install -y -qq $missing >&"$say"
}

# held_lock FILE: from apt-get's words in FILE, the lock another process
# holds and, when apt-get says, which process: "/var/lib/dpkg/lock-frontend,
# held by process 812 (unattended-upgr)". Nothing when no lock was held (a
# lock file apt-get could not open is no wait's business).
held_lock() {
  local line lock
  line=$(grep -m1 '^E: Could not get lock ' "$1") || return 0
  lock=${line#E: Could not get lock }
  lock=${lock%% *}
  case $line in
    *"It is held by "*) echo "${lock%.}, held by ${line#*It is held by }" ;;
    *) echo "${lock%.}, held by another process" ;;
  esac
}

# apt_locked ARGUMENT...: apt-get ARGUMENT..., waiting while another package
# manager (an unattended upgrade, a machine's first boot) holds apt's or
# dpkg's lock, for up to APT_LOCK_WAIT seconds (default 600); says once, on
# stdout, that it waits and for what. When the lock is still held then, it
# fails with one line that names the lock and its holder. apt-get's output
# is shown only when it fails otherwise.
apt_locked() {
  local limit=${APT_LOCK_WAIT:-600} log lock said=no
  case $limit in
    '' | *[!0-9]*)
      echo "APT_LOCK_WAIT wants a whole number of seconds, not '$limit'" >&2
      return 1
      ;;
  esac
  local deadline=$((SECONDS + 10#$limit))
  log=$(mktemp)
  while ! apt-get -o DPkg::Lock::Timeout=0 "$@" >"$log" 2>&1; do
    lock=$(held_lock "$log")
    if [ -z "$lock" ]; then
      cat "$log" >&2
      rm -f "$log"
      echo "apt-get $1 failed" >&2
      return 1
    fi
    # Said before the deadline is looked at, so that whether it is said
    # depends on the limit alone, not on where a second of the clock falls.
    [ "$said" = yes ] || [ "$limit" -eq 0 ] ||
      echo "Waiting up to ${limit} s for another package manager to finish: $lock ..."
    said=yes
    if [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      echo "apt-get $1: $lock, still after ${limit} s (APT_LOCK_WAIT); try again once it has finished" >&2
      return 1
    fi
    sleep $((deadline - SECONDS < 5 ? deadline - SECONDS : 5))
  done
  rm -f "$log"
}

# ensure_locale NAME: generates a locale such as de_DE.UTF-8 when missing.
ensure_locale() {
  local name=$1 short
  short=$(echo "$1" | sed 's/UTF-8/utf8/')
  locale -a 2>/dev/null | grep -qx "$short" && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "The $name locale is missing (its tests are skipped); as root: locale-gen $name" >&2
    return 0
  fi
  ensure_packages "${LOCALE_PACKAGES[@]}"
  sed -i "s/^# *\($name\)/\1/" /etc/locale.gen
  grep -q "^$name" /etc/locale.gen || echo "$name UTF-8" >>/etc/locale.gen
  locale-gen >/dev/null
}

NATIVE_PACKAGES=(cmake make g++ libgtest-dev python3)
# Names that Debian 12 and 13 both have: the clang runtime package without a
# version follows the release's clang. git gives the release its commit's time.
# The 32-bit Windows build is the release; the 64-bit one runs the same tests
# where the machine runs 64-bit code only (wine64 is the 64-bit loader, which
# wine no longer pulls in once wine32 is installed).
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 python3-pefile git)
# The native build run as older processors, for the kernel choice.
QEMU_PACKAGES=(qemu-user)
FUZZ_PACKAGES=(clang libclang-rt-dev)
# The load cycles under valgrind (scripts/test.sh).
VALGRIND_PACKAGES=(valgrind)
# The locales a test asks for are made from this (ensure_locale).
LOCALE_PACKAGES=(locales)
# The mutation sweep reads the sources with clang's Python binding, for the
# system's Python (scripts/mutants.py).
MUTANTS_PACKAGES=(python3-clang)
