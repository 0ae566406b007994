#!/usr/bin/env bash
# Builds the module and the simulated host, and runs the command on a scene
# (by default the five-point example), in a build tree of its own
# (build/demo), so the test builds stay as they are:
#   scripts/demo.sh [HOST OPTION...] [SCENE]
# The host runs where the person stands, so a SCENE (or --module PATH) is
# read from there; the host says in one line what it cannot read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
# What it installs and builds goes to stderr: stdout is the host's alone.
ensure_packages --stderr "${NATIVE_PACKAGES[@]}"
echo "demo.sh: building the module and the host in build/demo (about 15 s the first time)" >&2
(
  cd "$root"
  cmake --preset demo >/dev/null
  cmake --build --preset demo -j "$(nproc)" --target curvetally-host curvetally >/dev/null
)
# The five-point example only when no argument is given: an empty one is the
# host's to refuse.
[ $# -gt 0 ] || set -- "$root/examples/five-points.scene"
exec "$root/build/demo/bin/curvetally-host" "$@"
