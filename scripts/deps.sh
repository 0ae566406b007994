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
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

NATIVE_PACKAGES=(cmake make g++ libgtest-dev)
WINDOWS_PACKAGES=(g++-mingw-w64-i686 wine wine32:i386)
