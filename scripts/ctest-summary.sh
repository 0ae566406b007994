#!/usr/bin/env bash
# ctest-summary.sh JUNIT...: one line counting the tests of ctest's JUnit
# files (ctest --output-junit) that passed, failed and were skipped.
set -euo pipefail
awk '
  /<testcase / {
    if (match($0, / status="[a-z]+"/)) n[substr($0, RSTART + 9, RLENGTH - 10)]++
    else n["unknown"]++
  }
  END {
    printf "tests: %d passed, %d failed, %d skipped\n", n["run"], n["fail"] + n["unknown"], n["notrun"] + n["disabled"]
  }' "$@"
