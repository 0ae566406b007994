#!/usr/bin/env python3
"""Reads CTest's JUnit record of a run (ctest --output-junit FILE) and prints
what a person needs from it, for scripts/test.sh:

    ctest_report.py --failures LINES --rerun PRESET FILE
        the first 10 failed tests, each with the last LINES lines of its own
        output, the names of the rest, and the command that runs one again
    ctest_report.py --skips FILE
        the counts, the failed tests' names, and each reason a test was
        skipped with the tests it names

A skip's reason is the line Google Test prints after "Skipped", or the line
that scripts/wine.sh and the CMake checks print ("... cannot run here: ...",
"skipped: ...", "not checked: ..."), else the test's last line of output.
"""
import argparse
import os
import re
import shlex
import sys
import xml.etree.ElementTree as ElementTree

REASON = re.compile(r"(?:-- )?(?:skipped: )?(.*(?:cannot run here: |not checked: ).*)$")


def cases(path):
    try:
        return ElementTree.parse(path).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        sys.exit(f"ctest_report: cannot read {path}: {error}")


def output_of(case):
    out = case.find("system-out")
    return (out.text or "") if out is not None else ""


def name_of(case):
    # Parameterised Google Test cases carry "  # GetParam() = ..." in their name.
    return case.get("name", "?").split("  # GetParam()")[0]


def skip_reason(output):
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines) and not lines[i + 1].startswith("[  SKIPPED ]"):
            return lines[i + 1]
    for line in lines:
        hit = REASON.match(line)
        if hit:
            return hit.group(1)
    return lines[-1] if lines else "no reason given"


def shown_names(names, most=3):
    return ", ".join(names[:most]) + (f" and {len(names) - most} more" if len(names) > most else "")


def report_skips(path):
    all_cases = list(cases(path))
    failed = [c for c in all_cases if c.get("status") == "fail"]
    skipped = [c for c in all_cases if c.get("status") in ("notrun", "disabled")]
    reasons = {}
    for case in skipped:
        reasons.setdefault(skip_reason(output_of(case)), []).append(name_of(case))
    passed = len(all_cases) - len(failed) - len(skipped)
    print(f"{len(all_cases)} tests: {passed} passed, {len(failed)} failed, {len(skipped)} skipped")
    if failed:
        print(f"  failed: {shown_names([name_of(c) for c in failed], MOST_SHOWN)}")
    for reason, names in reasons.items():
        print(f"  skipped, {len(names)}: {reason} ({shown_names(names)})")


# How many failed tests a report shows with their output; past that a run
# that breaks many at once would bury its first lines.
MOST_SHOWN = 10


def report_failures(path, lines, preset):
    failed = [c for c in cases(path) if c.get("status") == "fail"]
    for case in failed[:MOST_SHOWN]:
        output = output_of(case).rstrip("\n").splitlines()
        print(f"--- {name_of(case)} failed; the last {min(lines, len(output))} lines of its output:")
        for line in output[-lines:]:
            print(f"    {line}")
    rest = [name_of(c) for c in failed[MOST_SHOWN:]]
    if rest:
        print(f"--- {len(rest)} more failed:")
        for i in range(0, len(rest), 4):
            print("    " + "  ".join(rest[i:i + 4]))
    if failed:
        name = name_of(failed[0])
        source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        print("--- to run one again, with its output (here the first):")
        print(f"    cd {shlex.quote(source)} && ctest --preset {shlex.quote(preset)} --output-on-failure"
              f" -R {shlex.quote('^' + re.escape(name) + '$')}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--failures", type=int, metavar="LINES")
    parser.add_argument("--rerun", metavar="PRESET", default="native")
    parser.add_argument("--skips", action="store_true")
    parser.add_argument("junit")
    args = parser.parse_args()
    if args.failures:
        report_failures(args.junit, args.failures, args.rerun)
    if args.skips:
        report_skips(args.junit)


if __name__ == "__main__":
    main()
