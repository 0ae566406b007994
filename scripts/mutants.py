#!/usr/bin/python3
"""Mutation sweep: makes one small change at a time to the module's sources,
rebuilds and runs every native test but the Wine cases and the check of the
markers (label sources), and reports the changes no test caught.

The changes are generated from the sources of module/, context/, curves/
and measure/ as clang reads them with a native build's flags, headers
through the sources that include them (scripts/mutants_ast.py; Debian's
python3-clang, so this runs with /usr/bin/python3):

  - each comparison replaced by its neighbours (< by <= and >, == by !=, ...);
  - && by || and back;
  - each integer constant and floating exponent changed by one and replaced
    by 0, true by false;
  - each if/while/for/ternary condition negated;
  - each returned value of a function replaced by {} (zero, false, null);
  - each call statement removed;
  - each integer cast narrowed to 16 and 8 bits;
  - each allocation's form swapped: new (std::nothrow) by the throwing new,
    which a failed allocation makes throw std::bad_alloc, and back;

static assertions aside (a change there fails the build or changes
nothing), and read from scripts/mutants.txt, for changes a generator cannot
make.

Each mutant is built incrementally in one of JOBS scratch copies of the tree,
each with its own build directory: apply, build, test, revert. A test gets
a timeout, so an endless loop counts as caught. A mutant that does not build
is reported as not built, not as a survivor. A survivor that no host or user
can observe is marked beside its line, in the source, with why:

  // Same with `kRootDepth = 0`: every depth adds the chords in step order.
  constexpr int kRootDepth = 4;

a comment ending the line, or standing (over as many lines as it needs)
just above it, naming each change it covers by a piece of the line as the
change makes it, in backquotes (several joined by ", " or " or "), that the
line as it is does not hold and no other change of the line makes. A
reason told once, where its fact lives, is cited as "see NAME", NAME being
what the marked line that tells it defines. A marked survivor counts as
equivalent; any other survivor makes the exit status 1. The survivors'
report gives each the marker to paste; a marker that names no change of
its line, or more than one, or cites a reason told nowhere, is reported,
and so is a marked change that was caught or did not build (--markers
checks the markers without a sweep). The hand list's changes are never
marked: each must be caught.
`scripts/mutants.py --help` lists the options.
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
HAND_LIST = ROOT / "scripts" / "mutants.txt"
TEST_TIMEOUT = 60  # seconds a test; the slowest takes about 3
# Code that runs only on a processor with this feature: where this one lacks
# it, a survivor there is reported as not observable here, not as a survivor.
ISA_MACROS = {"__SSE2__": "sse2", "__AVX2__": "avx2", "__AVX512F__": "avx512f"}
ISA_FILES = {"measure/KernelSse2.cpp": "sse2", "measure/KernelAvx2.cpp": "avx2", "measure/KernelAvx512.cpp": "avx512f"}


@dataclass
class Marker:
    """A comment beside a line saying which of its changes no host or user
    can observe, and why."""

    file: str
    line: int  # the marked line
    at: int  # where the comment starts
    pieces: list[str]  # each a change's piece of the line as it becomes
    why: str
    cites: str = ""  # NAME of "see NAME"
    covers: list = field(default_factory=list)

    def where(self) -> str:
        return f"{self.file}:{self.at}"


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
    before_code: str = ""  # before and after without their comments
    after_code: str = ""
    name: str = ""  # the shortest piece of after_code that tells this change from the line's others
    marker: Marker | None = None  # the one saying why this change shows nowhere
    result: str = ""
    detail: str = ""
    extra: dict = field(default_factory=dict)

    def where(self) -> str:
        return f"{self.file}:{self.line}"

    def change(self) -> str:
        suffix = f" (#{self.nth})" if self.nth > 1 else ""
        return f"{self.before}  ->  {self.after}{suffix}"


# ---------------------------------------------------------------- generation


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


def blank_comments(text: str) -> str:
    """The text with each comment's characters but line ends made spaces, so
    that offsets stay; string and character literals kept."""
    out, i, n = list(text), 0, len(text)
    while i < n:
        if text[i] in "\"'":
            j = i + 1
            while j < n and text[j] not in (text[i], "\n"):
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif text.startswith(("//", "/*"), i):
            close = "\n" if text[i + 1] == "/" else "*/"
            j = text.find(close, i + 2)
            j = n if j < 0 else j + len(close.strip())
            out[i:j] = [c if c == "\n" else " " for c in text[i:j]]
            i = j
        else:
            i += 1
    return "".join(out)


# Tokens of a line, so that a change's name starts and ends on whole ones.
TOKEN = re.compile(r"\w+|::|->|<=|>=|==|!=|&&|\|\||<<|>>|\+\+|--|\S")


def covers(piece: str, m: Mutant) -> bool:
    return piece in m.after_code and piece not in m.before_code


def change_name(m: Mutant, mates: list[Mutant]) -> str:
    """The shortest run of tokens of the changed line, from the replacement
    out, holding a name beside the replacement's when it has none of its
    own, that covers this change and no other change of the line."""
    code, a, b = m.extra["changed"]
    tokens = [t.span() for t in TOKEN.finditer(code)]
    inside = [k for k, (s, e) in enumerate(tokens) if e > a and s < b]
    lo, hi = (inside[0], inside[-1]) if inside else (next((k for k, t in enumerate(tokens) if t[0] >= a), 0), -1)
    hi = max(hi, lo - 1)

    def piece() -> str:
        return squeeze(code[tokens[lo][0] : tokens[hi][1]]) if lo <= hi else ""

    while lo > 0 and not any(re.match(r"[A-Za-z_]", code[s:e]) for s, e in tokens[lo : hi + 1]):
        lo -= 1
    right = True
    while not (piece() and covers(piece(), m) and not any(o is not m and covers(piece(), o) for o in mates)):
        if (right or lo == 0) and hi + 1 < len(tokens):
            hi += 1
        elif lo > 0:
            lo -= 1
        else:
            return ""
        right = not right
    return piece()


def generate(rel: str, text: str, found: list) -> list[Mutant]:
    isas = isa_of_lines(rel, text)
    mutants = []
    for start, end, replacement, kind in sorted(found):
        a, b = line_span(text, start, end)
        mutated = text[a:start] + replacement + text[end:b]
        line = text.count("\n", 0, start) + 1
        m = Mutant(rel, start, end, replacement, kind, line, before=squeeze(text[a:b]), after=squeeze(mutated),
                   isa=isas[line - 1], before_code=squeeze(blank_comments(text[a:b])),
                   after_code=squeeze(blank_comments(mutated)))
        m.extra["changed"] = (blank_comments(mutated), start - a, start - a + len(replacement))
        mutants.append(m)
    counts: dict = {}
    lines: dict = {}
    for m in mutants:
        k = (m.before, m.after)
        counts[k] = counts.get(k, 0) + 1
        m.nth = counts[k]
        lines.setdefault(m.line, []).append(m)
    for m in mutants:
        m.name = change_name(m, lines[m.line])
    return mutants


def ensure_packages(*lists: str) -> None:
    """Installs the Debian packages of the lists of scripts/deps.sh that are
    missing, as the other scripts do (as root; otherwise it prints the
    apt-get line and the sweep stops). What it installs it says first, on
    stderr: stdout is the list or the sweep's report."""
    names = " ".join(f'"${{{name}[@]}}"' for name in lists)
    done = subprocess.run(["bash", "-c", f". scripts/deps.sh && ensure_packages --stderr {names}"], cwd=ROOT)
    if done.returncode != 0:
        sys.exit(done.returncode)


def work_folder() -> Path:
    """Where the sweep's build trees go: the clone's build/, as every build of
    the project, which configures wherever the clone does; a temporary folder
    may hold a character CMake takes no build tree under (a double quote)."""
    folder = ROOT / "build"
    folder.mkdir(exist_ok=True)
    return folder


def generated_mutants(tree: Path) -> list[Mutant]:
    try:
        import mutants_ast
    except ImportError as e:
        sys.exit(f"mutants: {e}: the sweep needs Debian's python3-clang and /usr/bin/python3")
    print("== reading the sources with clang (about 15 s)", file=sys.stderr, flush=True)
    # Each source is read with its flags in a build of its own.
    build = Path(tempfile.mkdtemp(prefix="mutants-sites.", dir=work_folder()))
    try:
        configured = subprocess.run(["cmake", "--preset", "native", "-B", str(build), "-DCURVETALLY_TESTS=ON",
                                     "-DCURVETALLY_WINDOWS_BUILD="], cwd=tree, capture_output=True, text=True)
        if configured.returncode != 0:
            sys.exit(f"mutants: configuring {build} to read the sources failed:\n{configured.stderr[-2000:]}")
        found: dict = {}
        for rel, start, end, replacement, kind in mutants_ast.sites(tree, build / "compile_commands.json"):
            found.setdefault(rel, []).append((start, end, replacement, kind))
    finally:
        shutil.rmtree(build, ignore_errors=True)
    order = sorted(found, key=lambda rel: (mutants_ast.SOURCE_DIRS.index(rel.split("/")[0]), rel))
    return [m for rel in order for m in generate(rel, (tree / rel).read_text(encoding="utf-8"), found[rel])]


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


# ---------------------------------------------------------------- markers

MARKER_START = re.compile(r"\s*Same with `")
MARKER = re.compile(r"Same with ((?:`[^`]+`(?:, or |, | or ))*`[^`]+`): (\S.*)")


def line_comment(line: str) -> tuple[str, str | None]:
    """The line's code and the text of the // comment ending it, if any."""
    code = blank_comments(line)
    at = next((i for i in range(len(line) - 1) if line.startswith("//", i) and code[i] == " "), -1)
    return (line, None) if at < 0 else (line[:at], line[at + 2 :])


def read_markers(tree: Path) -> tuple[list[Marker], list[str]]:
    import mutants_ast  # read by now, with the generated changes

    markers, problems = [], []
    files = sorted(p for d in mutants_ast.SOURCE_DIRS for p in (tree / d).rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        rel = path.relative_to(tree).as_posix()
        lines = [line_comment(line) for line in path.read_text(encoding="utf-8").splitlines()]
        for i, (code, comment) in enumerate(lines):
            if comment is None or not MARKER_START.match(comment):
                continue
            said, j = [comment.strip()], i + 1
            if not code.strip():
                # Standing above the line: the comment runs on to it.
                while j < len(lines) and not lines[j][0].strip() and lines[j][1] is not None \
                        and not MARKER_START.match(lines[j][1]):
                    said.append(lines[j][1].strip())
                    j += 1
                if j == len(lines) or not lines[j][0].strip():
                    problems.append(f"{rel}:{i + 1}: a marker ends its line or stands just above one")
                    continue
            else:
                j = i
            hit = MARKER.fullmatch(" ".join(said))
            if not hit:
                problems.append(f"{rel}:{i + 1}: a marker reads: Same with `piece`[, `piece` or `piece`]: why")
                continue
            why = hit.group(2).strip()
            cites = re.fullmatch(r"see (\w+)\.?", why)
            markers.append(Marker(rel, j + 1, i + 1, [squeeze(p) for p in re.findall(r"`([^`]+)`", hit.group(1))],
                                  why, cites.group(1) if cites else ""))
    return markers, problems


def apply_markers(mutants: list[Mutant], markers: list[Marker]) -> list[str]:
    """Gives each change its marker; says which markers name no change of
    their line, or more than one, and which cite a reason told nowhere."""
    problems, lines = [], {}
    for m in mutants:
        if m.kind != "listed":  # the hand list's changes must be caught
            lines.setdefault((m.file, m.line), []).append(m)
    for marker in markers:
        for piece in marker.pieces:
            hits = [m for m in lines.get((marker.file, marker.line), []) if covers(piece, m)]
            if len(hits) != 1:
                problems.append(f"{marker.where()}: `{piece}` names {len(hits)} changes of line {marker.line}, not one"
                                + ("; the changes there: " + ", ".join(f"`{m.name}`" for m in
                                                                       lines.get((marker.file, marker.line), []))
                                   if not hits else ""))
            elif hits[0].marker is not None:
                problems.append(f"{marker.where()}: `{piece}` is marked already, at {hits[0].marker.where()}")
            else:
                hits[0].marker = marker
                marker.covers.append(hits[0])
    told = [k for k in markers if not k.cites]
    for marker in markers:
        if marker.cites:
            defines = re.compile(rf"\b{marker.cites}\s*(=[^=]|\{{)")
            tellers = [k for k in told if any(defines.search(m.before_code) for m in k.covers)]
            if len(tellers) != 1:
                problems.append(f"{marker.where()}: cites {marker.cites}, but {len(tellers)} marked lines "
                                f"defining it give a reason, not one")
    return problems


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
        return self.run(["ctest", "--preset", self.preset, "-j", str(self.build_jobs), "-LE", "wine|sources", "--timeout",
                         str(TEST_TIMEOUT), "--stop-on-failure"], "ctest.log")

    def failed_tests(self) -> str:
        log = (self.dir / "ctest.log").read_text(errors="replace")
        names = re.findall(r"Test +#\d+: (\S+) \.+\**(?:\*\*\*)?(?:Failed|Timeout|Exception|Subprocess|Not Run)", log)
        # CTest's closing list of the failed, not the one of the skipped before it.
        failed = log.partition("The following tests FAILED:")[2]
        names += re.findall(r"^\s*\d+ - (\S+) \(", failed, re.M)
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
    parser = argparse.ArgumentParser(prog="scripts/mutants.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=4, metavar="N", help="scratch trees building and testing at once")
    parser.add_argument("--build-jobs", type=int, default=1, metavar="N", help="make and ctest jobs in each tree")
    parser.add_argument("--only", metavar="REGEX", help="only mutants whose file:line or change matches this regex")
    parser.add_argument("--survivors-of", metavar="LOG",
                        help="only the mutants a saved output of this script reports as survived")
    parser.add_argument("--list", action="store_true", help="print the mutants without running them")
    parser.add_argument("--markers", action="store_true",
                        help="print each marker of a change no host or user can observe with the change it names, "
                             "without running them; the exit status is 1 when one names none or several")
    parser.add_argument("--keep", action="store_true", help="keep the scratch trees")
    parser.add_argument("--sanitize", action="store_true",
                        help="try the survivors again under the sanitize preset before they count")
    parser.add_argument("--no-generated", action="store_true", help="only the changes of scripts/mutants.txt")
    args = parser.parse_args()

    if args.markers and args.no_generated:
        parser.error("--markers needs the generated changes, which --no-generated leaves out")
    ensure_packages("NATIVE_PACKAGES", *([] if args.no_generated else ["MUTANTS_PACKAGES"]))
    mutants = [] if args.no_generated else generated_mutants(ROOT)
    mutants += hand_mutants(ROOT)
    # Markers are matched with every change of their line, before any is
    # left out; the hand list's changes are never marked.
    markers, bad_markers = ([], []) if args.no_generated else read_markers(ROOT)
    bad_markers += apply_markers(mutants, markers)
    if args.markers:
        for marker in markers:
            for piece, m in zip(marker.pieces, marker.covers):
                print(f"{m.where()}: `{piece}`: {m.change()}")
            print(f"    {marker.why}")
        for problem in bad_markers:
            print(f"mutants: {problem}", file=sys.stderr)
        marked = sum(len(k.covers) for k in markers)
        print(f"{len(markers)} markers, {marked} changes marked, {len(bad_markers)} problems", file=sys.stderr)
        return 1 if bad_markers else 0
    for problem in bad_markers:
        print(f"mutants: {problem}", file=sys.stderr)
    if args.only:
        only = re.compile(args.only)
        mutants = [m for m in mutants if only.search(f"{m.where()} {m.change()}")]
    if args.survivors_of:
        log = Path(args.survivors_of).read_text(encoding="utf-8")
        wanted = set(re.findall(r"^\[\d+/\d+\] survived(?: \((?:listed|marked) as equivalent\))?: (.*)$", log, re.M))
        mutants = [m for m in mutants if f"{m.where()}: {m.change()}" in wanted]
    if not mutants:
        print("mutants: no change to make: the options leave none", file=sys.stderr)
        return 2
    if args.list:
        for m in mutants:
            print(f"{m.where()}: [{m.kind}] {m.change()}")
        print(f"{len(mutants)} mutants", file=sys.stderr)
        return 0
    features = processor_features()

    began = time.monotonic()
    base = Path(tempfile.mkdtemp(prefix="mutants.", dir=work_folder()))
    print(f"== {len(mutants)} mutants, {args.jobs} scratch trees in {base}", flush=True)
    try:
        files = tree_files()
        originals = {m.file: (ROOT / m.file).read_text(encoding="utf-8") for m in mutants}
        # The baseline: each tree built whole and tested unchanged, a few
        # minutes, so each tree says when it is done.
        print(f"== baseline: each of the {args.jobs} trees built whole and tested unchanged "
              f"(about 2 to 5 min)", flush=True)
        ready = [0]
        ready_lock = threading.Lock()

        def baseline(tree: Scratch) -> bool:
            ok = tree.configure() and tree.build() and tree.test()
            with ready_lock:
                ready[0] += 1
                print(f"   tree {ready[0]} of {args.jobs} {'passed' if ok else 'FAILED'}, "
                      f"{time.monotonic() - began:.0f} s", flush=True)
            return ok

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            trees = list(pool.map(lambda i: Scratch(base, i, files, args.build_jobs), range(args.jobs)))
            for ok in pool.map(baseline, trees):
                if not ok:
                    print(f"mutants: the unchanged tree does not build or pass; see {base}", file=sys.stderr)
                    args.keep = True
                    return 2
        print(f"== baseline built and passed in {time.monotonic() - began:.0f} s; "
              f"now the {len(mutants)} mutants", flush=True)
        swept = time.monotonic()

        work: queue.Queue = queue.Queue()
        for m in mutants:  # in file order, so a tree tends to rebuild what it just built
            work.put(m)
        lock = threading.Lock()
        done = [0]
        said = [time.monotonic()]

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
                        note = " (marked as equivalent)" if m.marker else ""
                        print(f"[{done[0]}/{len(mutants)}] {m.result}{note}: {m.where()}: {m.change()}", flush=True)
                    elif done[0] % 50 == 0 or time.monotonic() - said[0] >= 60:
                        # The rest at the pace so far.
                        spent = time.monotonic() - swept
                        left = spent / done[0] * (len(mutants) - done[0]) / 60
                        print(f"[{done[0]}/{len(mutants)}] {time.monotonic() - began:.0f} s, "
                              f"about {left:.0f} min left", flush=True)
                    else:
                        continue
                    said[0] = time.monotonic()

        threads = [threading.Thread(target=worker, args=(t,)) for t in trees]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # Code this processor cannot run is no better tested under a sanitizer.
        again = [m for m in mutants if m.result == "survived" and not m.marker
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
               if m.result == "survived" and not m.marker and m.isa and m.isa not in features]
    for m in not_run:
        m.result = "not observable here"
    survivors = [m for m in mutants if m.result == "survived" and not m.marker]
    listed = [m for m in mutants if m.result == "survived" and m.marker]
    not_built = [m for m in mutants if m.result == "not built"]
    killed = [m for m in mutants if m.result == "killed"]
    hand_missed = [m for m in mutants if m.kind == "listed" and m.result != "killed"]
    wrong = [m for m in mutants if m.marker and m.result in ("killed", "not built")]
    minutes = (time.monotonic() - began) / 60
    if survivors:
        print("\n== survivors: each calls for a test or, if no host or user can observe it, a marker beside its "
              "line, with why")
        for m in survivors:
            print(f"{m.where()} [{m.kind}]: {m.change()}\n    // Same with `{m.name}`: <why>\n")
    if wrong:
        print("\n== marked as equivalent, yet caught or not built: take the change out of its marker")
        for m in wrong:
            print(f"{m.marker.where()}: `{m.name}`: {m.result}{' by ' + m.detail if m.detail else ''}")
    for problem in bad_markers:
        print(f"mutants: {problem}", file=sys.stderr)
    if not_run:
        needed = ", ".join(sorted({m.isa for m in not_run}))
        print(f"\n== survivors in code for {needed}, which this processor lacks: run the sweep on one that has it")
        for m in not_run:
            print(f"{m.where()}: {m.change()}")
    generated = sum(m.kind != "listed" for m in mutants)
    print(f"\nmutants: {len(mutants)} ({generated} generated, {len(mutants) - generated} from the list), "
          f"{len(killed)} killed, {len(not_built)} not built, "
          f"{len(listed)} marked as equivalent, {len(survivors)} survived, {len(not_run)} not observable on this processor, "
          f"in {minutes:.1f} min")
    return 1 if survivors or any(m.result == "not built" for m in hand_missed) else 0


if __name__ == "__main__":
    sys.exit(main())
