#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays every kept finding, then
# fuzzes each target for FUZZ_SECONDS (default 60) from its seed corpus, all
# targets at once, from the random seed FUZZ_SEED (default 1, so a run can be
# repeated; 0 picks one). A new finding is kept under tests/fuzz/regressions/
# and fails the run. Prints the executions run and the findings.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
echo "fuzz.sh: building the fuzz targets in build/fuzz (about 45 s the first time)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_activation fuzz_scene >/dev/null
work=build/fuzz/work
mkdir -p "$work"
findings=0
for target in activation scene; do
  kept=tests/fuzz/regressions/$target
  mkdir -p "$kept"
  if [ -n "$(ls -A "$kept")" ]; then
    if ! build/fuzz/bin/fuzz_$target "$kept"/* >"$work/$target-replay.log" 2>&1; then
      echo "fuzz_$target: a kept finding fails again; see $work/$target-replay.log" >&2
      findings=$((findings + 1))
    fi
  fi
done
echo "fuzz.sh: fuzzing fuzz_activation and fuzz_scene for $seconds s, at once"
pids=()
for target in activation scene; do
  mkdir -p "$work/corpus-$target"
  build/fuzz/bin/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -seed="$seed" \
    -artifact_prefix="tests/fuzz/regressions/$target/" \
    "$work/corpus-$target" "tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
executions=0
i=0
for target in activation scene; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz_$target found a failure, kept in tests/fuzz/regressions/$target; see $work/$target.log" >&2
    grep -E '^(finding|SUMMARY)' "$work/$target.log" >&2 || true
    findings=$((findings + 1))
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n 1)
  executions=$((executions + ${runs:-0}))
  i=$((i + 1))
done
echo "fuzz: $executions executions, $findings findings"
[ "$findings" -eq 0 ]
