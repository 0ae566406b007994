#!/usr/bin/env bash
# Builds everything and runs every test: the native build, then the same
# unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
jobs=$(nproc)

for preset in native sanitize; do
  echo "== $preset"
  cmake --preset "$preset" -DCURVETALLY_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done
