#!/usr/bin/env bash
# Builds everything and runs every test:
#   - the 32-bit Windows DLL and host, cross-compiled, and its release zip;
#   - the native build's tests (the host contract's table among them), the
#     command-line cases again under Wine, and the validation suite (the
#     double range's edges, host behaviours in turn, failed allocations, load
#     cycles);
#   - the same under AddressSanitizer and UndefinedBehaviorSanitizer;
#   - the totals' bits compared across the native, debug, sanitizer and
#     Windows builds;
#   - the load cycles under valgrind, and a bounded run of each fuzzer.
# Ends with CTest's own closing lines of the native and sanitizer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${QEMU_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" valgrind
ensure_locale de_DE.UTF-8  # a comma locale, for the tests that the total ignores it
jobs=$(nproc)
windows_build=$PWD/build/windows-i686

echo "== windows-i686"
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 -j "$jobs"  # the release zip is part of the build
# Wine runs in an environment and a prefix of the build's own (scripts/wine.sh),
# so nothing outside the build tree changes and the caller's locale plays no part.
wine() { scripts/wine.sh --build "$windows_build" "$@"; }
wine  # makes the prefix
trap 'wine wineserver -k 2>/dev/null || true' EXIT

# A failing ctest run does not stop the steps after it; the script fails at
# the end.
status=0
for preset in native sanitize; do
  echo "== $preset"
  # The Wine cases drive the Windows binaries, the same for both runs: once is enough.
  wine_cases=$([ "$preset" = native ] && echo "$windows_build" || true)
  cmake --preset "$preset" -DCURVETALLY_TESTS=ON -DCURVETALLY_WINDOWS_BUILD="$wine_cases" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" --no-tests=error --output-junit "$PWD/build/$preset/ctest-junit.xml" | tee "build/$preset/ctest.log" ||
    status=1
done

echo "== the demo, in a build tree of its own"
[ "$(scripts/demo.sh)" = "Total length of curves: 14.313727 m" ]
grep -qx 'CURVETALLY_TESTS:BOOL=ON' build/native/CMakeCache.txt  # the test build is as it was

echo "== the same bits on every build"
cmake --preset debug -DCURVETALLY_TESTS=OFF >/dev/null
cmake --build --preset debug -j "$jobs" --target curvetally-totals >/dev/null
scenes=(examples/*.scene tests/scenes/*.scene)
build/native/bin/curvetally-totals "${scenes[@]}" >build/native/totals.txt
for other in debug sanitize; do
  build/$other/bin/curvetally-totals "${scenes[@]}" >build/$other/totals.txt
  diff -u build/native/totals.txt build/$other/totals.txt
done
wine "$windows_build/bin/curvetally-totals.exe" "${scenes[@]}" | tr -d '\r' >"$windows_build/totals.txt"
diff -u build/native/totals.txt "$windows_build/totals.txt"
echo "identical 64-bit totals for ${#scenes[@]} scenes on the native, debug, sanitizer and Windows builds"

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
exit $status
