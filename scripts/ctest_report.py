#!/usr/bin/env python3
"""Reads CTest's JUnit record of a run (ctest --output-junit FILE) and prints
what a person needs from it, for scripts/test.sh:

    ctest_report.py --failures LINES FILE   each failed test's name and the
                                            last LINES lines of its own output
    ctest_report.py --skips FILE            the counts, and each reason a test
                                            was skipped with the tests it names

A skip's reason is the line Google Test prints after "Skipped", or the line
that scripts/wine.sh and the CMake checks print ("... cannot run here: ...",
"skipped: ...", "not checked: ..."), else the test's last line of output.
"""
import argparse
import re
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


def report_skips(path):
    all_cases = list(cases(path))
    failed = [c for c in all_cases if c.get("status") == "fail"]
    skipped = [c for c in all_cases if c.get("status") in ("notrun", "disabled")]
    reasons = {}
    for case in skipped:
        reasons.setdefault(skip_reason(output_of(case)), []).append(name_of(case))
    passed = len(all_cases) - len(failed) - len(skipped)
    print(f"{len(all_cases)} tests: {passed} passed, {len(failed)} failed, {len(skipped)} skipped")
    for reason, names in reasons.items():
        shown = ", ".join(names[:3]) + (f" and {len(names) - 3} more" if len(names) > 3 else "")
        print(f"  skipped, {len(names)}: {reason} ({shown})")


def report_failures(path, lines):
    for case in cases(path):
        if case.get("status") != "fail":
            continue
        output = output_of(case).rstrip("\n").splitlines()
        print(f"--- {name_of(case)} failed; the last {min(lines, len(output))} lines of its output:")
        for line in output[-lines:]:
            print(f"    {line}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--failures", type=int, metavar="LINES")
    parser.add_argument("--skips", action="store_true")
    parser.add_argument("junit")
    args = parser.parse_args()
    if args.failures:
        report_failures(args.junit, args.failures)
    if args.skips:
        report_skips(args.junit)


if __name__ == "__main__":
    main()
