# Sourced by the other scripts: installs the Debian packages a step needs,
# or, when not root, prints the apt-get line that would.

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

# ensure_packages PACKAGE...: installs what is missing, enabling i386 first
# when a package of that architecture is asked for.
ensure_packages() {
  local missing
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
  if [ "$needs_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  echo "Installing: $missing"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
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
  ensure_packages locales
  sed -i "s/^# *\($name\)/\1/" /etc/locale.gen
  grep -q "^$name" /etc/locale.gen || echo "$name UTF-8" >>/etc/locale.gen
  locale-gen >/dev/null
}

NATIVE_PACKAGES=(cmake make g++ libgtest-dev python3)
# Names that Debian 12 and 13 both have: the clang runtime package without a
# version follows the release's clang. git gives the release its commit's time.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 wine wine32:i386 python3-pefile git)
FUZZ_PACKAGES=(clang libclang-rt-dev)
