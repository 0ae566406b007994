#!/usr/bin/env bash
# What scripts/wine.sh and the Google Test cases say when the build's Wine
# loader cannot start, each row with a loader made to fail in one way: a file
# the kernel runs as no program, a loader that is missing, and one that starts
# and fails in words of its own. The first two are "cannot run here" (status
# 77, skipped); the third is a failure that shows the loader's words.
#   ProbeReasons.sh WINE_SH BUILD CLI_TESTS WORK_DIR
set -uo pipefail
wine_sh=$1 build=$2 cli_tests=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
bits=32 variable=CURVETALLY_WINE32_LOADER
if [ "$(cat "$build/windows-processor.txt")" = x86_64 ]; then
  bits=64 variable=CURVETALLY_WINE64_LOADER
fi
not_a_program=$work/not-a-program
printf '\0\1\2\3 no header any kernel knows\n' >"$not_a_program"
chmod +x "$not_a_program"
missing=$work/no-such-loader
words="loader: cannot map the program's sections (made up for the test)"
talking=$work/talking-loader
printf '#!/bin/sh\necho "%s" >&2\nexit 3\n' "$words" >"$talking"
chmod +x "$talking"
# One that says a line of Wine's own first, then runs the real loader: the
# cases keep such lines apart from the program's (tests/support/Run.cpp).
real_loader=${!variable:-/usr/lib/wine/wine}
[ "$bits" = 32 ] || real_loader=${!variable:-/usr/lib/wine/wine64}
noisy=$work/noisy-loader
printf '#!/bin/sh
echo "0123:err:module:a line of Wine'"'"'s own, made up for the test" >&2
exec "%s" "$@"
' \
  "$real_loader" >"$noisy"
chmod +x "$noisy"
# One that says the probe's line but returns another status than the probe's.
impostor=$work/impostor-loader
printf '#!/bin/sh\necho "curvetally-probe ran"\n' >"$impostor"
chmod +x "$impostor"
# A build tree with no Wine prefix yet: the prefix is made first.
fresh=$work/fresh-build
mkdir -p "$fresh/bin"
cp "$build/windows-processor.txt" "$fresh/"
cp "$build/bin/curvetally-probe.exe" "$fresh/bin/"
describe=Rows/Cli.Holds/example_five_points
refused="the $bits-bit Windows build cannot run here: this machine does not run $bits-bit programs ($not_a_program: Exec format error)"
absent="the $bits-bit Windows build cannot run here: Wine's $bits-bit loader $missing is missing"

failures=0
# expect LOADER STATUS HOW TEXT COMMAND...: COMMAND, run with LOADER as the
# build's loader, exits with STATUS, and its output (stdout and stderr) has
# TEXT as a whole line (HOW "line") or within a line (HOW "part").
expect() {
  local loader=$1 status=$2 how=$3 text=$4 got
  shift 4
  env "$variable=$loader" "$@" >"$work/out.txt" 2>&1
  got=$?
  local match=(-F)
  [ "$how" = line ] && match=(-Fx)
  if [ "$got" -ne "$status" ] || ! grep -q "${match[@]}" -- "$text" "$work/out.txt"; then
    echo "FAILED: $variable=$loader $* exited with $got (wanted $status) and printed:"
    cat "$work/out.txt"
    echo "where a $how was wanted: $text"
    failures=$((failures + 1))
  else
    echo "as wanted: $variable=$loader $* -> $got, '$text'"
  fi
}
expect "$not_a_program" 77 line "$refused" "$wine_sh" --build "$build" --probe
expect "$missing" 77 line "$absent" "$wine_sh" --build "$build" --probe
# In a locale whose messages are not English too.
expect "$not_a_program" 77 line "$refused" env LC_ALL=de_DE.UTF-8 LANGUAGE=de "$wine_sh" --build "$build" --probe
expect "$talking" 1 line "$words" "$wine_sh" --build "$build" --probe
expect "$talking" 1 part "Wine failed to run $build/bin/curvetally-probe.exe with $talking: status 3 and" \
  "$wine_sh" --build "$build" --probe
expect "$impostor" 1 part "Wine failed to run $build/bin/curvetally-probe.exe with $impostor: status 0 and" \
  "$wine_sh" --build "$build" --probe
expect "$talking" 1 part "wine.sh: making the Wine prefix $fresh/wineprefix ($talking wineboot --init) failed (status 3)" \
  "$wine_sh" --build "$fresh" --probe
expect "$talking" 1 line "$words" "$wine_sh" --build "$fresh" --probe
# Any program of the build, not only the probe.
expect "$not_a_program" 77 line "$refused" "$wine_sh" --build "$build" "$build/bin/curvetally-host.exe" --describe
# The command-line cases: skipped with the reason, or failed with the words.
expect "$not_a_program" 0 part "$refused" env CURVETALLY_WINDOWS_BUILD="$build" "$cli_tests" --gtest_filter="$describe"
expect "$not_a_program" 0 line "[  SKIPPED ] $describe" env CURVETALLY_WINDOWS_BUILD="$build" "$cli_tests" \
  --gtest_filter="$describe"
expect "$missing" 0 part "$absent" env CURVETALLY_WINDOWS_BUILD="$build" "$cli_tests" --gtest_filter="$describe"
expect "$talking" 1 line "$words" env CURVETALLY_WINDOWS_BUILD="$build" "$cli_tests" --gtest_filter="$describe"
expect "$talking" 1 part "[  FAILED  ] $describe" env CURVETALLY_WINDOWS_BUILD="$build" "$cli_tests" \
  --gtest_filter="$describe"
expect "$noisy" 0 line "[  PASSED  ] 1 test." env CURVETALLY_WINDOWS_BUILD="$build" "$cli_tests" \
  --gtest_filter="$describe"
[ "$failures" -eq 0 ]
