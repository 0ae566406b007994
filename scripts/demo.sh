#!/usr/bin/env bash
# Builds the module and the simulated host, and runs the command on a scene
# (by default the five-point example).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
cmake --preset native -DCURVETALLY_TESTS=OFF >/dev/null
cmake --build --preset native -j "$(nproc)" --target curvetally-host curvetally >/dev/null
exec build/native/bin/curvetally-host "${@:-examples/five-points.scene}"
