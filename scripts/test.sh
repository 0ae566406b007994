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
# Ends with CTest's own closing lines of the native and sanitizer runs, and a
# line for each Windows build this machine cannot run under Wine (a kernel
# that runs no 32-bit program, say): its Wine cases are skipped, saying why.
# CURVETALLY_JOBS, when set, caps the builds' and the tests' parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${QEMU_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" valgrind
ensure_locale de_DE.UTF-8  # a comma locale, for the tests that the total ignores it
jobs=${CURVETALLY_JOBS:-$(nproc)}
test_jobs=()
[ -z "${CURVETALLY_JOBS:-}" ] || test_jobs=(-j "$CURVETALLY_JOBS")
windows32=$PWD/build/windows-i686
windows64=$PWD/build/windows-x86_64

for preset in windows-i686 windows-x86_64; do
  echo "== $preset"
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset -j "$jobs"  # the 32-bit build's release zip is part of it
done
# Wine runs in an environment and a prefix of each build's own
# (scripts/wine.sh), so nothing outside the build tree changes and the
# caller's locale plays no part. Each build's probe, a tiny program of it,
# makes its prefix and tells whether this machine runs the build under Wine
# at all; any other failure of Wine ends the run here, in Wine's words.
runs=()     # the Windows builds Wine runs here
not_run=()  # why the others cannot run
for build in "$windows32" "$windows64"; do
  probe=0
  said=$(scripts/wine.sh --build "$build" --probe) || probe=$?
  echo "$said"
  case $probe in
    0) runs+=("$build") ;;
    77) not_run+=("$said") ;;
    *) exit 1 ;;
  esac
done
trap 'for build in "${runs[@]}"; do scripts/wine.sh --build "$build" wineserver -k 2>/dev/null || true; done' EXIT

# A failing ctest run does not stop the steps after it; the script fails at
# the end.
status=0
for preset in native sanitize; do
  echo "== $preset"
  # The Wine cases drive the Windows binaries, the same for both runs: once
  # is enough. They are registered where Wine cannot run them too, so that
  # CTest lists them as skipped.
  windows_cases=() windows64_cases=()
  [ "$preset" != native ] || windows_cases=("$windows32") windows64_cases=("$windows64")
  cmake --preset "$preset" -DCURVETALLY_TESTS=ON -DCURVETALLY_WINDOWS_BUILD="${windows_cases[*]}" \
    -DCURVETALLY_WINDOWS64_BUILD="${windows64_cases[*]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" "${test_jobs[@]}" --no-tests=error --output-junit "$PWD/build/$preset/ctest-junit.xml" |
    tee "build/$preset/ctest.log" || status=1
done

echo "== the demo, in a build tree of its own"
[ "$(scripts/demo.sh)" = "Total length of curves: 14.313727 m" ]
grep -qx 'CURVETALLY_TESTS:BOOL=ON' build/native/CMakeCache.txt  # the test build is as it was

echo "== the same bits on every build"
cmake --preset debug -DCURVETALLY_TESTS=ON >/dev/null  # curvetally-totals builds with the tests
cmake --build --preset debug -j "$jobs" --target curvetally-totals >/dev/null
scenes=(examples/*.scene tests/scenes/*.scene)
build/native/bin/curvetally-totals "${scenes[@]}" >build/native/totals.txt
for other in debug sanitize; do
  build/$other/bin/curvetally-totals "${scenes[@]}" >build/$other/totals.txt
  diff -u build/native/totals.txt build/$other/totals.txt
done
compared="the native, debug, sanitizer"
for build in "${runs[@]}"; do
  scripts/wine.sh --build "$build" "$build/bin/curvetally-totals.exe" "${scenes[@]}" | tr -d '\r' >"$build/totals.txt"
  diff -u build/native/totals.txt "$build/totals.txt"
  compared+=", ${build##*/}"
done
echo "identical 64-bit totals for ${#scenes[@]} scenes on $compared builds"

echo "== load cycles under valgrind"
valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=1 \
  build/native/bin/module_file_tests --gtest_brief=1 --gtest_filter='ModuleFile.LoadCycles*:ModuleFile.Many*'

echo "== fuzzing"
scripts/fuzz.sh

# CTest's own closing lines, from its pass line on, of each run.
for preset in native sanitize; do
  echo "== ctest $preset"
  sed -n '/tests passed, .* tests failed out of /,$p' "build/$preset/ctest.log"
done
for why in "${not_run[@]}"; do
  echo "== not run: $why; its Wine cases were skipped"
done
exit $status
