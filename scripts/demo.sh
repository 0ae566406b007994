#!/usr/bin/env bash
# Builds the module and the simulated host, and runs the command on a scene
# (by default the five-point example), in a build tree of its own
# (build/demo), so the test builds stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
# Progress on stderr: stdout is the host's alone.
echo "demo.sh: building the module and the host in build/demo (about 15 s the first time)" >&2
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc)" --target curvetally-host curvetally >/dev/null
# The five-point example only when no argument is given: an empty one is the
# host's to refuse.
[ $# -gt 0 ] || set -- examples/five-points.scene
exec build/demo/bin/curvetally-host "$@"
