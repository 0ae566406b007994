#!/usr/bin/env bash
# Builds the benchmark in release mode and runs it: the reference path, the
# shipped activation and each kernel in paired rounds on synthetic scenes
# served by the in-process simulated host; the kernels alone beside their
# floor; the first activation after a fresh load against a warm one. Extra
# arguments go to the benchmark: --rounds N, --scenes TEXT, or --units to time
# one square root against a chord's other arithmetic instead.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
echo "bench.sh: building the benchmark in build/bench (about 35 s the first time)" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target curvetally_bench >/dev/null
exec build/bench/bin/curvetally_bench "$@"
