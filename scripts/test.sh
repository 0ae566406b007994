#!/usr/bin/env bash
# Builds everything and runs every test: the native build with its tests,
# the 32-bit Windows DLL and host run under Wine, and the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
ensure_locale de_DE.UTF-8  # a comma locale, for the tests that the total ignores it
jobs=$(nproc)
windows_build=$PWD/build/windows-i686

echo "== windows-i686"
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 -j "$jobs" --target all package-win32
# A Wine prefix of the build's own, so nothing outside the build tree changes.
export WINEPREFIX=$windows_build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT

for preset in native sanitize; do
  echo "== $preset"
  cmake --preset "$preset" -DCURVETALLY_TESTS=ON -DCURVETALLY_WINDOWS_BUILD="$windows_build" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done
