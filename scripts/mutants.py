#!/usr/bin/env python3
"""Mutation sweep: makes one small change at a time to the module's sources,
rebuilds and runs every native test but the Wine cases, and reports the
changes no test caught.

The changes are generated from the sources (*.cpp, *.h) of module/,
context/, curves/ and measure/, comments, string literals and preprocessor
lines aside:

  - each comparison replaced by its neighbours (< by <= and >, == by !=, ...);
  - && by || and back;
  - each integer constant changed by one and replaced by 0, true by false;
  - each if/while/for/ternary condition negated;
  - each returned value of a function replaced by {} (zero, false, null);
  - each call statement removed;
  - each integer cast narrowed to 16 and 8 bits;
  - each allocation's form swapped: new (std::nothrow) by the throwing new,
    which a failed allocation makes throw std::bad_alloc, and back;

and read from scripts/mutants.txt, for changes a generator cannot make.

Each mutant is built incrementally in one of JOBS scratch copies of the tree,
each with its own build directory: apply, build, test, revert. A test gets
a timeout, so an endless loop counts as caught. A mutant that does not build
is reported as not built, not as a survivor. A survivor listed in
scripts/mutants-equivalent.txt (blocks of file:, line:, becomes:, why:) is
counted as equivalent; any other survivor makes the exit status 1.

  scripts/mutants.py [--jobs N] [--only REGEX] [--list] [--keep]
"""

from __future__ import annotations

import argparse
import concurrent.futures
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_DIRS = ("module", "context", "curves", "measure")
HAND_LIST = ROOT / "scripts" / "mutants.txt"
EQUIVALENT_LIST = ROOT / "scripts" / "mutants-equivalent.txt"
TEST_TIMEOUT = 60  # seconds a test; the slowest takes about 3
# Only compile-time pins of the host's record layouts: a change there fails
# the build, or alters the figure of the other target, checked by its build.
SKIPPED_FILES = {"module/HostLayout.h"}
# Code that runs only on a processor with this feature: where this one lacks
# it, a survivor there is reported as not observable here, not as a survivor.
ISA_MACROS = {"__SSE2__": "sse2", "__AVX2__": "avx2", "__AVX512F__": "avx512f"}
ISA_FILES = {"measure/KernelSse2.cpp": "sse2", "measure/KernelAvx2.cpp": "avx2", "measure/KernelAvx512.cpp": "avx512f"}


@dataclass
class Mutant:
    file: str  # relative to the tree
    start: int  # offset of the changed text
    end: int
    replacement: str
    kind: str
    line: int = 0
    isa: str = ""  # the processor feature the changed code needs, if any
    before: str = ""  # the changed lines as they were, whitespace collapsed
    after: str = ""  # and as they become
    nth: int = 1  # among mutants of the same file, before and after
    result: str = ""
    detail: str = ""
    extra: dict = field(default_factory=dict)

    def key(self) -> tuple[str, str, str, int]:
        return (self.file, self.before, self.after, self.nth)

    def where(self) -> str:
        return f"{self.file}:{self.line}"

    def change(self) -> str:
        suffix = f" (#{self.nth})" if self.nth > 1 else ""
        return f"{self.before}  ->  {self.after}{suffix}"


# ---------------------------------------------------------------- masking


def mask(text: str) -> str:
    """The text with comments, string and character literals and
    preprocessor lines blanked (newlines kept), so offsets stay the same."""
    out = list(text)
    i, n = 0, len(text)
    line_start = True

    def blank(a: int, b: int) -> None:
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while j < n and text[j] != "\n":
                j = j + 2 if text[j] == "\\" else j + 1
            blank(i, min(j, n))
            i = j
            continue
        line_start = False
        if c == "\n":
            line_start = True
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, j)  # the quotes stay: the literal is still an operand
            i = j + 1
        else:
            i += 1
    return "".join(out)


def matching(masked: str, open_at: int) -> int:
    """The offset of the bracket closing the one at open_at, or -1."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    close = pairs[masked[open_at]]
    depth = 0
    for k in range(open_at, len(masked)):
        ch = masked[k]
        if ch == masked[open_at]:
            depth += 1
        elif ch == close:
            depth -= 1
            if depth == 0:
                return k
    return -1


# ---------------------------------------------------------------- generators

COMPARISON_NEIGHBOURS = {
    "<": ("<=", ">"),
    "<=": ("<", ">="),
    ">": (">=", "<"),
    ">=": (">", "<="),
    "==": ("!=",),
    "!=": ("==",),
}
LOGICAL = {"&&": "||", "||": "&&"}
WIDE_UNSIGNED = ("std::size_t", "std::uint64_t", "std::uint32_t", "std::uintptr_t", "unsigned")
WIDE_SIGNED = ("std::int64_t", "std::int32_t", "std::ptrdiff_t", "int", "long")
NARROWER = {
    **{t: ("std::uint16_t", "std::uint8_t") for t in WIDE_UNSIGNED},
    **{t: ("std::int16_t", "std::int8_t") for t in WIDE_SIGNED},
    "std::uint16_t": ("std::uint8_t",),
    "std::int16_t": ("std::int8_t",),
}
NOT_CALLS = {
    "return", "if", "while", "for", "switch", "sizeof", "static_assert", "alignas", "decltype", "delete",
    "new", "case", "else", "do", "throw", "co_return", "noexcept", "alignof", "defined",
}
PLAIN_RETURNS = {"0", "{}", "false", "nullptr", "0.0", "0u"}
IDENT_CHAIN = re.compile(r"[A-Za-z_][\w]*(?:(?:::|\.|->)~?[A-Za-z_]\w*)*")


def comparisons(masked: str):
    # clang-format spaces binary operators, so a template's brackets and
    # shifts never match.
    for m in re.finditer(r"(?<= )(<=|>=|==|!=|<|>|&&|\|\|)(?= )", masked):
        op = m.group(1)
        for other in COMPARISON_NEIGHBOURS.get(op, ()) or (LOGICAL[op],):
            yield m.start(), m.end(), other, "comparison" if op in COMPARISON_NEIGHBOURS else "logical"


def constants(masked: str):
    for m in re.finditer(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)([uUlL]*)(?![\w.'])", masked):
        digits, suffix = m.group(1), m.group(2)
        value = int(digits, 0)
        hexadecimal = digits.lower().startswith("0x")
        spelled = (lambda v: f"0x{v:X}") if hexadecimal else str
        seen = set()
        for v in (value + 1, value - 1, 0):
            if v < 0 or v == value or v in seen:
                continue
            seen.add(v)
            yield m.start(), m.end(), spelled(v) + suffix, "constant"
    for m in re.finditer(r"\b(true|false)\b", masked):
        yield m.start(), m.end(), "false" if m.group(1) == "true" else "true", "constant"


def conditions(masked: str):
    """(start, end) of every if/while/for condition and ternary condition."""
    for m in re.finditer(r"\b(if|while|for)\s*(constexpr\s*)?\(", masked):
        open_at = m.end() - 1
        close = matching(masked, open_at)
        if close < 0:
            continue
        if m.group(1) == "for":
            inner = masked[open_at + 1 : close]
            parts = inner.split(";")
            if len(parts) != 3 or not parts[1].strip():
                continue  # a range for, or no condition
            a = open_at + 1 + len(parts[0]) + 1
            b = a + len(parts[1])
            while masked[a] == " ":
                a += 1
            yield a, b, m.group(1), close
        else:
            yield open_at + 1, close, m.group(1), close
    for m in re.finditer(r" \? ", masked):
        # Back to the start of the operand: an unbalanced opening bracket, or
        # an assignment, return, comma or statement start at the same depth.
        k, depth = m.start() - 1, 0
        while k >= 0:
            ch = masked[k]
            if ch in ")]":
                depth += 1
            elif ch in "([{":
                if depth == 0:
                    break
                depth -= 1
            elif depth == 0 and (ch in ";,}" or (ch == "=" and masked[k - 1] not in "=!<>" and masked[k + 1] != "=")):
                break
            elif depth == 0 and masked[k - 5 : k + 1] == "return" and not masked[k + 1].isalnum():
                break
            k -= 1
        a = k + 1
        while masked[a] in " \n":
            a += 1
        yield a, m.start(), "ternary", -1


def negations(masked: str):
    for a, b, kind, _ in conditions(masked):
        yield a, b, None, f"negated {kind}"


def call_statement_at(masked: str, at: int):
    """(start, end) of a call statement starting at `at` (after blanks), or None."""
    k = at
    while k < len(masked) and masked[k] in " \n\t":
        k += 1
    m = IDENT_CHAIN.match(masked, k)
    if not m or m.group(0).split("::")[0].split(".")[0].split("->")[0] in NOT_CALLS:
        return None
    j = m.end()
    if j >= len(masked) or masked[j] != "(":
        return None
    close = matching(masked, j)
    if close < 0:
        return None
    rest = close + 1
    while rest < len(masked) and masked[rest] in " \n":
        rest += 1
    if rest < len(masked) and masked[rest] == ";":
        return k, rest + 1
    return None


def call_removals(masked: str):
    starts = [m.end() for m in re.finditer(r"[;{}]", masked)]
    starts += [close + 1 for _, _, kind, close in conditions(masked) if close > 0]
    starts += [m.end() for m in re.finditer(r"\belse\b", masked)]
    seen = set()
    for s in starts:
        found = call_statement_at(masked, s)
        if found and found not in seen:
            seen.add(found)
            yield found[0], found[1], "{}", "call removed"


def return_constants(masked: str):
    for m in re.finditer(r"\breturn\s+([^;]+);", masked):
        value = m.group(1).strip()
        if value in PLAIN_RETURNS:
            continue
        yield m.start(1), m.end(1), "{}", "return {}"


def narrowings(masked: str):
    for m in re.finditer(r"static_cast<\s*([\w:]+)\s*>", masked):
        for narrower in NARROWER.get(m.group(1), ()):
            yield m.start(1), m.end(1), narrower, "narrowed cast"


def allocation_forms(masked: str):
    for m in re.finditer(r"\bnew\s*\(\s*std::nothrow\s*\)\s*", masked):
        yield m.start(), m.end(), "new ", "allocation form"
    for m in re.finditer(r"\bnew\s+(?!\()", masked):
        yield m.start(), m.end(), "new (std::nothrow) ", "allocation form"


GENERATORS = (comparisons, constants, negations, return_constants, call_removals, narrowings, allocation_forms)


def isa_of_lines(rel: str, text: str) -> list[str]:
    """For each line, the processor feature the code there needs ("" for none),
    from the file, the #if defined(...) blocks around the line, or the
    feature the line asks the processor for."""
    stack, isas = [], []
    for line in text.splitlines():
        directive = line.strip()
        if directive.startswith("#if"):
            hit = re.fullmatch(r"#if\s+defined\((\w+)\)", directive)
            stack.append(ISA_MACROS.get(hit.group(1), "") if hit else "")
        elif directive.startswith(("#else", "#elif")) and stack:
            stack[-1] = ""
        elif directive.startswith("#endif") and stack:
            stack.pop()
        # A kernel table's row asks for its feature: a change there that
        # withholds the kernel shows only on a processor that has it.
        asked = re.search(r'__builtin_cpu_supports\("(\w+)"\)', line)
        isas.append(asked.group(1) if asked else next((i for i in reversed(stack) if i), ISA_FILES.get(rel, "")))
    return isas


def processor_features() -> set[str]:
    try:
        text = Path("/proc/cpuinfo").read_text()
    except OSError:
        return set()
    hit = re.search(r"^flags\s*:(.*)$", text, re.M)
    return set(hit.group(1).split()) if hit else set()


def line_span(text: str, start: int, end: int) -> tuple[int, int]:
    a = text.rfind("\n", 0, start) + 1
    b = text.find("\n", end)
    return a, len(text) if b < 0 else b


def squeeze(s: str) -> str:
    return " ".join(s.split())


def generate(rel: str, text: str) -> list[Mutant]:
    masked = mask(text)
    isas = isa_of_lines(rel, text)
    mutants = []
    seen = set()
    for gen in GENERATORS:
        for start, end, replacement, kind in gen(masked):
            if replacement is None:  # a negation
                replacement = f"!({text[start:end]})"
            if (start, end, replacement) in seen:
                continue
            seen.add((start, end, replacement))
            a, b = line_span(text, start, end)
            mutated = text[a:start] + replacement + text[end:b]
            line = text.count("\n", 0, start) + 1
            mutants.append(Mutant(rel, start, end, replacement, kind, line, before=squeeze(text[a:b]),
                                  after=squeeze(mutated), isa=isas[line - 1]))
    mutants.sort(key=lambda m: (m.start, m.end, m.replacement))
    counts: dict = {}
    for m in mutants:
        k = (m.before, m.after)
        counts[k] = counts.get(k, 0) + 1
        m.nth = counts[k]
    return mutants


def generated_mutants(tree: Path) -> list[Mutant]:
    mutants = []
    for d in SOURCE_DIRS:
        for path in sorted((tree / d).iterdir()):
            rel = path.relative_to(tree).as_posix()
            if path.suffix in (".cpp", ".h") and rel not in SKIPPED_FILES:
                mutants += generate(rel, path.read_text(encoding="utf-8"))
    return mutants


# ---------------------------------------------------------------- lists


def read_blocks(path: Path, keys: set[str]) -> list[dict]:
    """Blocks of `key: value` lines separated by blank lines; # starts a comment line."""
    blocks, current = [], {}
    if not path.exists():
        return blocks
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("#"):
            continue
        if not line.strip():
            if current:
                blocks.append(current)
            current = {}
            continue
        key, sep, value = line.partition(":")
        if not sep or key not in keys or key in current:
            sys.exit(f"{path}:{number}: expected one of {', '.join(sorted(keys))}")
        current[key] = value[1:] if value.startswith(" ") else value
        current.setdefault("_line", number)
    if current:
        blocks.append(current)
    for b in blocks:
        if set(b) - {"_line"} != keys:
            sys.exit(f"{path}:{b['_line']}: a block needs {', '.join(sorted(keys))}")
    return blocks


def hand_mutants(tree: Path) -> list[Mutant]:
    mutants, bad = [], 0
    for b in read_blocks(HAND_LIST, {"name", "file", "find", "replace"}):
        path = tree / b["file"]
        text = path.read_text(encoding="utf-8") if path.exists() else ""
        found = text.count(b["find"])
        if found != 1:
            print(f"{HAND_LIST}:{b['_line']}: '{b['name']}': find: occurs {found} times in {b['file']}, not once",
                  file=sys.stderr)
            bad += 1
            continue
        start = text.index(b["find"])
        m = Mutant(b["file"], start, start + len(b["find"]), b["replace"], "listed",
                   text.count("\n", 0, start) + 1, before=squeeze(b["find"]), after=squeeze(b["replace"]))
        m.extra["name"] = b["name"]
        mutants.append(m)
    if bad:
        sys.exit("mutants: scripts/mutants.txt does not match the code; retarget the changes above")
    return mutants


def equivalent_keys() -> dict:
    keys = {}
    for b in read_blocks(EQUIVALENT_LIST, {"file", "line", "becomes", "why"}):
        nth = 1
        before = b["line"]
        hit = re.search(r"\s+\(#(\d+)\)$", b["becomes"])
        after = b["becomes"]
        if hit:
            nth, after = int(hit.group(1)), after[: hit.start()]
        keys[(b["file"], squeeze(before), squeeze(after), nth)] = b
    return keys


# ---------------------------------------------------------------- running


def tree_files() -> list[str]:
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                         check=True, capture_output=True).stdout
    return [f for f in out.decode().split("\0") if f and (ROOT / f).is_file()]


class Scratch:
    def __init__(self, base: Path, index: int, files: list[str], build_jobs: int):
        self.dir = base / f"tree{index}"
        self.build_jobs = build_jobs
        self.preset = "native"
        for f in files:
            target = self.dir / f
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(ROOT / f, target)

    def run(self, args: list[str], log: str, timeout: float | None = None) -> bool:
        with open(self.dir / log, "w") as out:
            try:
                return subprocess.run(args, cwd=self.dir, stdout=out, stderr=subprocess.STDOUT,
                                      timeout=timeout).returncode == 0
            except subprocess.TimeoutExpired:
                return False

    def configure(self) -> bool:
        return self.run(["cmake", "--preset", self.preset, "-DCURVETALLY_TESTS=ON", "-DCURVETALLY_WINDOWS_BUILD="],
                        "configure.log")

    def build(self) -> bool:
        return self.run(["cmake", "--build", "--preset", self.preset, "-j", str(self.build_jobs)], "build.log", 1800)

    def test(self) -> bool:
        return self.run(["ctest", "--preset", self.preset, "-j", str(self.build_jobs), "-LE", "wine", "--timeout",
                         str(TEST_TIMEOUT), "--stop-on-failure"], "ctest.log")

    def failed_tests(self) -> str:
        log = (self.dir / "ctest.log").read_text(errors="replace")
        names = re.findall(r"Test +#\d+: (\S+) \.+\**(?:\*\*\*)?(?:Failed|Timeout|Exception|Subprocess|Not Run)", log)
        names += re.findall(r"^\s*\d+ - (\S+) \(", log, re.M)
        return " ".join(dict.fromkeys(names)) or "?"

    def write(self, rel: str, text: str) -> None:
        path = self.dir / rel
        old = path.stat().st_mtime
        path.write_text(text, encoding="utf-8")
        # Always newer than what was built from the last text.
        now = max(time.time(), old + 1)
        os.utime(path, (now, now))

    def try_mutant(self, m: Mutant, original: str) -> None:
        self.write(m.file, original[: m.start] + m.replacement + original[m.end :])
        try:
            if not self.build():
                # A survivor of the native build stays one if only the
                # sanitizer build rejects it.
                m.result = "survived" if self.preset == "sanitize" else "not built"
            elif self.test():
                m.result = "survived"
            else:
                m.result = "killed"
                m.detail = self.failed_tests()
        finally:
            self.write(m.file, original)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=4, help="scratch trees building and testing at once")
    parser.add_argument("--build-jobs", type=int, default=1, help="make and ctest jobs in each tree")
    parser.add_argument("--only", help="only mutants whose file:line or change matches this regex")
    parser.add_argument("--survivors-of", metavar="LOG",
                        help="only the mutants a saved output of this script reports as survived")
    parser.add_argument("--list", action="store_true", help="print the mutants without running them")
    parser.add_argument("--keep", action="store_true", help="keep the scratch trees")
    parser.add_argument("--sanitize", action="store_true",
                        help="try the survivors again under the sanitize preset before they count")
    parser.add_argument("--no-generated", action="store_true", help="only the changes of scripts/mutants.txt")
    args = parser.parse_args()

    mutants = [] if args.no_generated else generated_mutants(ROOT)
    mutants += hand_mutants(ROOT)
    if args.only:
        only = re.compile(args.only)
        mutants = [m for m in mutants if only.search(f"{m.where()} {m.change()}")]
    if args.survivors_of:
        log = Path(args.survivors_of).read_text(encoding="utf-8")
        wanted = set(re.findall(r"^\[\d+/\d+\] survived(?: \(listed as equivalent\))?: (.*)$", log, re.M))
        mutants = [m for m in mutants if f"{m.where()}: {m.change()}" in wanted]
    if args.list:
        for m in mutants:
            print(f"{m.where()}: [{m.kind}] {m.change()}")
        print(f"{len(mutants)} mutants", file=sys.stderr)
        return 0
    equivalent = equivalent_keys()
    features = processor_features()

    began = time.monotonic()
    base = Path(tempfile.mkdtemp(prefix="curvetally-mutants."))
    print(f"== {len(mutants)} mutants, {args.jobs} scratch trees in {base}", flush=True)
    try:
        files = tree_files()
        originals = {m.file: (ROOT / m.file).read_text(encoding="utf-8") for m in mutants}
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            trees = list(pool.map(lambda i: Scratch(base, i, files, args.build_jobs), range(args.jobs)))
            for ok in pool.map(lambda t: t.configure() and t.build() and t.test(), trees):
                if not ok:
                    print(f"mutants: the unchanged tree does not build or pass; see {base}", file=sys.stderr)
                    args.keep = True
                    return 2
        print(f"== baseline built and passed in {time.monotonic() - began:.0f} s", flush=True)

        work: queue.Queue = queue.Queue()
        for m in mutants:  # in file order, so a tree tends to rebuild what it just built
            work.put(m)
        lock = threading.Lock()
        done = [0]

        def worker(tree: Scratch) -> None:
            while True:
                try:
                    m = work.get_nowait()
                except queue.Empty:
                    return
                tree.try_mutant(m, originals[m.file])
                with lock:
                    done[0] += 1
                    if m.result != "killed":
                        note = " (listed as equivalent)" if m.key() in equivalent else ""
                        print(f"[{done[0]}/{len(mutants)}] {m.result}{note}: {m.where()}: {m.change()}", flush=True)
                    elif done[0] % 50 == 0:
                        print(f"[{done[0]}/{len(mutants)}] {time.monotonic() - began:.0f} s", flush=True)

        threads = [threading.Thread(target=worker, args=(t,)) for t in trees]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # Code this processor cannot run is no better tested under a sanitizer.
        again = [m for m in mutants if m.result == "survived" and m.key() not in equivalent
                 and not (m.isa and m.isa not in features)]
        if args.sanitize and again:
            # A mutant that reads out of bounds may pass natively and fail
            # under AddressSanitizer: one tree, with all the jobs.
            tree = trees[0]
            tree.preset, tree.build_jobs = "sanitize", args.jobs * args.build_jobs
            print(f"== {len(again)} survivors again under the sanitize preset", flush=True)
            if not (tree.configure() and tree.build() and tree.test()):
                print("mutants: the unchanged tree does not build or pass under the sanitize preset", file=sys.stderr)
                return 2
            for m in again:
                work.put(m)
            done[0] = len(mutants) - len(again)
            worker(tree)
    finally:
        if args.keep:
            print(f"mutants: scratch trees kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)

    # The sanitizer retry has had its turn: what survives in code this
    # processor cannot run is reported apart.
    not_run = [m for m in mutants
               if m.result == "survived" and m.key() not in equivalent and m.isa and m.isa not in features]
    for m in not_run:
        m.result = "not observable here"
    survivors = [m for m in mutants if m.result == "survived" and m.key() not in equivalent]
    listed = [m for m in mutants if m.result == "survived" and m.key() in equivalent]
    not_built = [m for m in mutants if m.result == "not built"]
    killed = [m for m in mutants if m.result == "killed"]
    hand_missed = [m for m in mutants if m.kind == "listed" and m.result != "killed"]
    stale = set(equivalent) - {m.key() for m in mutants}
    minutes = (time.monotonic() - began) / 60
    if survivors:
        print("\n== survivors (as blocks for scripts/mutants-equivalent.txt, after file:line)")
        for m in survivors:
            suffix = f" (#{m.nth})" if m.nth > 1 else ""
            print(f"# {m.where()} [{m.kind}]\nfile: {m.file}\nline: {m.before}\nbecomes: {m.after}{suffix}\nwhy:\n")
    for k in sorted(stale) if not (args.only or args.survivors_of) else ():
        print(f"mutants: listed as equivalent but not generated: {k[0]}: {k[1]}  ->  {k[2]}", file=sys.stderr)
    if not_run:
        needed = ", ".join(sorted({m.isa for m in not_run}))
        print(f"\n== survivors in code for {needed}, which this processor lacks: run the sweep on one that has it")
        for m in not_run:
            print(f"{m.where()}: {m.change()}")
    generated = sum(m.kind != "listed" for m in mutants)
    print(f"\nmutants: {len(mutants)} ({generated} generated, {len(mutants) - generated} from the list), "
          f"{len(killed)} killed, {len(not_built)} not built, "
          f"{len(listed)} listed as equivalent, {len(survivors)} survived, {len(not_run)} not observable on this processor, "
          f"in {minutes:.1f} min")
    return 1 if survivors or any(m.result == "not built" for m in hand_missed) else 0


if __name__ == "__main__":
    sys.exit(main())
