#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the reference path
# beside the shipped path and each vector kernel, on synthetic scenes served
# by the in-process simulated host. Extra arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" libbenchmark-dev
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target curvetally_bench >/dev/null
exec build/bench/bin/curvetally_bench "$@"
