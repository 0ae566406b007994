#!/usr/bin/env bash
# Builds everything and runs every test:
#   - the 32-bit Windows DLL and host, cross-compiled, and its release zip;
#     the 64-bit Windows build of the same, for the tests only;
#   - the native build's tests (the host contract's table among them), the
#     command-line cases again under Wine for each Windows build, checks on
#     the DLL file, and the validation suite (the double range's edges, host
#     behaviours in turn, failed allocations, load cycles);
#   - the same under AddressSanitizer and UndefinedBehaviorSanitizer;
#   - the totals' bits compared across the native, debug, sanitizer and
#     Windows builds;
#   - the load cycles under valgrind, and a bounded run of each fuzzer.
# It prints one line a step; each step's whole output goes to
# build/logs/STEP.log, and a step that fails shows its log's last lines (a
# failed test's own output) and the log's name. It ends with each ctest
# run's counts and every skipped test's reason, and a line for each Windows
# build this machine cannot run under Wine (a kernel that runs no 32-bit
# program, say). Any failure makes the exit status 1; a failing ctest run
# does not stop the steps after it, a failing build does.
# CURVETALLY_JOBS, when set, caps the builds' and the tests' parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
# The mutation sweep's packages too: a test holds what its --list prints.
ensure_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${QEMU_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
  "${VALGRIND_PACKAGES[@]}" "${MUTANTS_PACKAGES[@]}"
ensure_locale de_DE.UTF-8  # a comma locale, for the tests that the total ignores it
jobs=${CURVETALLY_JOBS:-$(nproc)}
test_jobs=()
[ -z "${CURVETALLY_JOBS:-}" ] || test_jobs=(-j "$CURVETALLY_JOBS")
windows32=$PWD/build/windows-i686
windows64=$PWD/build/windows-x86_64
logs=$PWD/build/logs
rm -rf "$logs"
mkdir -p "$logs"
tail_lines=40

status=0  # 1 once a step has failed
# step NAME TITLE COMMAND...: runs COMMAND with its whole output in
# build/logs/NAME.log and prints one line, TITLE and how it ended. When it
# fails, also the log's last lines and where the whole log is, and status
# becomes 1. Leaves COMMAND's status in $last. COMMAND runs in a subshell of
# its own, started apart, so that a failing command inside a function
# still ends it (bash ignores -e in a function whose caller tests it).
step() {
  local name=$1 title=$2 log=$logs/$1.log began=$SECONDS
  shift 2
  printf '%s ... ' "$title"
  last=0
  ("$@") >"$log" 2>&1 &
  wait $! || last=$?
  if [ $last -eq 0 ]; then
    echo "ok, $((SECONDS - began)) s"
    return 0
  fi
  if [ $last -eq 77 ]; then  # ran nothing, and its last line says why
    echo "skipped: $(tail -n 1 "$log")"
    return 0
  fi
  status=1
  echo "FAILED (status $last), $((SECONDS - began)) s"
  # A ctest run's count of failures (its failed tests are shown from its
  # JUnit record after this); any other step's last lines.
  if grep -q 'tests passed, .* tests failed out of' "$log"; then
    grep 'tests passed, .* tests failed out of' "$log"
  else
    tail -n "$tail_lines" "$log"
  fi | sed 's/^/    /'
  echo "    (the whole output: $log)"
}

build_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" && cmake --build --preset "$preset" -j "$jobs"
}
for preset in windows-i686 windows-x86_64; do
  # The 32-bit build's release zip is part of it.
  step "$preset-build" "build $preset" build_preset $preset
  [ $last -eq 0 ] || exit 1
done

# Wine runs in an environment and a prefix of each build's own
# (scripts/wine.sh), so nothing outside the build tree changes and the
# caller's locale plays no part. Each build's probe, a tiny program of it,
# makes its prefix and tells whether this machine runs the build under Wine
# at all; any other failure of Wine ends the run here, in Wine's words.
runs=()     # the Windows builds Wine runs here
not_run=()  # why the others cannot run
for build in "$windows32" "$windows64"; do
  name=${build##*/}
  step "$name-probe" "Wine: make the prefix of $name and run its probe" scripts/wine.sh --build "$build" --probe
  case $last in
    0) runs+=("$build") ;;
    77) not_run+=("$(tail -n 1 "$logs/$name-probe.log")") ;;
    *) exit 1 ;;
  esac
done
# Wine's servers held by a step (and by ctest's fixtures) end with the run.
trap 'for build in "${runs[@]}"; do scripts/wine.sh --build "$build" --server stop || true; done' EXIT

for preset in native sanitize; do
  # The Wine cases drive the Windows binaries, the same for both runs: once
  # is enough. They are registered where Wine cannot run them too, so that
  # CTest lists them as skipped.
  windows_cases=() windows64_cases=()
  [ "$preset" != native ] || windows_cases=("$windows32") windows64_cases=("$windows64")
  step "$preset-build" "build $preset with its tests" build_preset "$preset" -DCURVETALLY_TESTS=ON \
    -DCURVETALLY_WINDOWS_BUILD="${windows_cases[*]}" -DCURVETALLY_WINDOWS64_BUILD="${windows64_cases[*]}"
  [ $last -eq 0 ] || exit 1
  junit=$PWD/build/$preset/ctest-junit.xml
  rm -f "$junit"
  count=$(ctest --preset "$preset" -N | sed -n 's/^Total Tests: //p')
  step "$preset-ctest" "ctest $preset: $count tests" \
    ctest --preset "$preset" "${test_jobs[@]}" --no-tests=error --output-junit "$junit"
  if [ $last -ne 0 ] && [ -f "$junit" ]; then
    python3 scripts/ctest_report.py --failures "$tail_lines" --rerun "$preset" "$junit"
  fi
done

demo() {
  local said
  said=$(scripts/demo.sh)
  echo "$said"
  [ "$said" = "Total length of curves: 14.313727 m" ]
  grep -qx 'CURVETALLY_TESTS:BOOL=ON' build/native/CMakeCache.txt  # the test build is as it was
}
step demo "the demo, in a build tree of its own" demo

scenes=(examples/*.scene tests/scenes/*.scene)
same_bits() {
  cmake --preset debug -DCURVETALLY_TESTS=ON  # curvetally-totals builds with the tests
  cmake --build --preset debug -j "$jobs" --target curvetally-totals
  build/native/bin/curvetally-totals "${scenes[@]}" >build/native/totals.txt
  for other in debug sanitize; do
    build/$other/bin/curvetally-totals "${scenes[@]}" >build/$other/totals.txt
    diff -u build/native/totals.txt build/$other/totals.txt
  done
  for build in "${runs[@]}"; do
    scripts/wine.sh --build "$build" --server start
    scripts/wine.sh --build "$build" "$build/bin/curvetally-totals.exe" "${scenes[@]}" | tr -d '\r' >"$build/totals.txt"
    scripts/wine.sh --build "$build" --server stop
    diff -u build/native/totals.txt "$build/totals.txt"
  done
}
compared="native, debug, sanitize"
for build in "${runs[@]}"; do compared+=", ${build##*/}"; done
step same-bits "the same bits of ${#scenes[@]} scenes' totals on the $compared builds" same_bits

step valgrind "load cycles and 10,000 activations under valgrind" \
  valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=1 \
  build/native/bin/module_file_tests --gtest_brief=1 --gtest_filter='ModuleFile.LoadCycles*:ModuleFile.Many*'

step fuzz "fuzzing: build, then each of 2 targets for ${FUZZ_SECONDS:-60} s at once" scripts/fuzz.sh

# What was run and what was not: each ctest run's counts, every skip's
# reason, and the Windows builds Wine cannot run here.
for preset in native sanitize; do
  junit=$PWD/build/$preset/ctest-junit.xml
  [ -f "$junit" ] || continue
  printf 'ctest %s: ' "$preset"
  python3 scripts/ctest_report.py --skips "$junit"
done
for why in "${not_run[@]}"; do
  echo "not run: $why; its Wine cases were skipped"
done
[ $status -eq 0 ] && echo "every step passed" || echo "some step failed; see its log above"
exit $status
