"""The mutation sweep's sites read from clang's syntax tree: each source of
module/, context/, curves/ and measure/ is parsed with its flags from the
build's compile_commands.json, so a header is reached through the sources
that include it, and code a source compiles only for its instruction set
through that source. Operators, brackets and semicolons come from clang's
tokens of the file, which cindex 14 does not attach to the nodes.

Static assertions are passed over: a change there fails the build or leaves
the program as it was.

sites() gives (file, start, end, replacement, kind), character offsets.
Needs Debian's python3-clang, which finds its own libclang: run with
/usr/bin/python3.
"""

from __future__ import annotations

import bisect
import json
import re
import shlex
from pathlib import Path

import clang.cindex as ci

SOURCE_DIRS = ("module", "context", "curves", "measure")
# Only compile-time pins of the host's record layouts: a change there fails
# the build, or alters the figure of the other target, checked by its build.
SKIPPED_FILES = {"module/HostLayout.h"}
COMPARISON_NEIGHBOURS = {
    "<": ("<=", ">"), "<=": ("<", ">="), ">": (">=", "<"), ">=": (">", "<="), "==": ("!=",), "!=": ("==",),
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
PLAIN_RETURNS = {"0", "{}", "false", "nullptr", "0.0", "0u"}
K = ci.CursorKind
STATEMENT_PARENTS = {K.COMPOUND_STMT, K.IF_STMT, K.FOR_STMT, K.WHILE_STMT, K.DO_STMT, K.CXX_FOR_RANGE_STMT}
INTEGER = re.compile(r"(0[xX][0-9A-Fa-f]+|[1-9]\d*|0)([uUlLzZ]*)")


class File:
    """One source's bytes and clang's tokens of it, found by offset."""

    def __init__(self, rel: str, path: Path, tu):
        self.rel, self.data = rel, path.read_bytes()
        f = tu.get_file(str(path))
        self.name = f.name
        whole = ci.SourceRange.from_locations(ci.SourceLocation.from_offset(tu, f, 0),
                                              ci.SourceLocation.from_offset(tu, f, len(self.data)))
        self.tokens = [(t.extent.start.offset, t.extent.end.offset, t.spelling) for t in tu.get_tokens(extent=whole)]
        self.starts = [t[0] for t in self.tokens]

    def at(self, offset: int) -> int:
        """The index of the first token starting at or after offset."""
        return bisect.bisect_left(self.starts, offset)

    def spelling(self, k: int) -> str:
        return self.tokens[k][2] if k < len(self.tokens) else ""

    def closing(self, k: int) -> int:
        """The index of the bracket closing the one at k."""
        depth = 0
        for j in range(k, len(self.tokens)):
            depth += {"(": 1, ")": -1}.get(self.tokens[j][2], 0)
            if depth == 0:
                return j
        return len(self.tokens)

    def holds(self, c) -> bool:
        a, b = c.extent.start.file, c.extent.end.file
        return a is not None and b is not None and a.name == b.name == self.name

    def char(self, offset: int) -> int:
        return len(self.data[:offset].decode("utf-8"))


class Finder:
    def __init__(self, root: Path):
        self.root, self.files, self.sites = root.resolve(), {}, set()

    def file_of(self, c, tu) -> File | None:
        a, b = c.extent.start.file, c.extent.end.file
        if a is None or b is None or a.name != b.name:
            return None
        if a.name not in self.files:
            path = Path(a.name).resolve()
            rel = path.relative_to(self.root).as_posix() if path.is_relative_to(self.root) else ""
            ours = rel.split("/")[0] in SOURCE_DIRS and rel not in SKIPPED_FILES
            self.files[a.name] = File(rel, path, tu) if ours else None
        return self.files[a.name]

    def add(self, f: File, a: int, b: int, replacement: str, kind: str) -> None:
        self.sites.add((f.rel, f.char(a), f.char(b), replacement, kind))

    def negate(self, f: File, a: int, b: int, kind: str) -> None:
        self.add(f, a, b, "!(" + f.data[a:b].decode() + ")", f"negated {kind}")

    def integer(self, f: File, at: int, spelling: str) -> None:
        hit = INTEGER.fullmatch(spelling)
        if not hit:
            return  # digit separators, octal
        digits, suffix = hit.groups()
        value = int(digits, 0)
        spelled = (lambda v: f"0x{v:X}") if digits[:2] in ("0x", "0X") else str
        for v in dict.fromkeys((value + 1, value - 1, 0)):
            if v >= 0 and v != value:
                self.add(f, at, at + len(spelling), spelled(v) + suffix, "constant")

    def walk(self, c, parent, tu) -> None:
        # A static assertion's change fails the build or leaves the program
        # as it was: none is worth a build.
        if c.kind == K.STATIC_ASSERT:
            return
        f = self.file_of(c, tu)
        if f is not None:
            self.visit(f, c, parent, f.at(c.extent.start.offset), c.extent.start.offset, c.extent.end.offset)
        for child in c.get_children():
            self.walk(child, c, tu)

    def visit(self, f: File, c, parent, k: int, start: int, end: int) -> None:
        kind, children = c.kind, list(c.get_children())
        # A token starting where the node starts and ending where it ends is
        # the node as written, not the expansion of a macro.
        whole = k < len(f.tokens) and f.tokens[k][:2] == (start, end)
        # An overloaded operator's children are its operands and, at the
        # operator between them, the operator function (a name still to look
        # up in a template).
        j = f.at(children[0].extent.end.offset) if children else 0
        if kind == K.BINARY_OPERATOR and len(children) == 2 or kind == K.CALL_EXPR and len(children) == 3 \
                and children[1].extent.start.offset == f.tokens[j][0]:
            a, b, op = f.tokens[j]
            if b <= children[-1].extent.start.offset:
                for other in COMPARISON_NEIGHBOURS.get(op, ()):
                    self.add(f, a, b, other, "comparison")
                if op in LOGICAL:
                    self.add(f, a, b, LOGICAL[op], "logical")
        elif kind == K.INTEGER_LITERAL and whole:
            self.integer(f, start, f.spelling(k))
        elif kind == K.FLOATING_LITERAL and whole:
            # The exponent is an integer of its own: a scale off by a power of the base.
            hit = re.search(r"[pP][+-]?(\d+)" if f.spelling(k)[:2] in ("0x", "0X") else r"[eE][+-]?(\d+)", f.spelling(k))
            if hit:
                self.integer(f, start + hit.start(1), hit.group(1))
        elif kind == K.ALIGNED_ATTR and f.spelling(k + 1) == "(" and f.spelling(k + 3) == ")":
            self.integer(f, f.tokens[k + 2][0], f.spelling(k + 2))  # its argument is no node
        elif kind == K.CXX_BOOL_LITERAL_EXPR and whole and f.spelling(k) in ("true", "false"):
            self.add(f, start, end, "false" if f.spelling(k) == "true" else "true", "constant")
        elif kind in (K.IF_STMT, K.WHILE_STMT) and f.spelling(k) in ("if", "while"):
            name, k = f.spelling(k), k + 1 + (f.spelling(k + 1) == "constexpr")
            self.negate(f, f.tokens[k][1], f.tokens[f.closing(k)][0], name)
        elif kind == K.FOR_STMT and f.spelling(k + 1) == "(":
            close, depth, semis = f.closing(k + 1), 0, []
            for j in range(k + 2, close):
                depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(f.spelling(j), 0)
                if f.spelling(j) == ";" and depth == 0:
                    semis.append(j)
            if len(semis) == 2 and semis[1] > semis[0] + 1:
                self.negate(f, f.tokens[semis[0] + 1][0], f.tokens[semis[1]][0], "for")
        elif kind == K.CONDITIONAL_OPERATOR and f.holds(children[0]):
            self.negate(f, children[0].extent.start.offset, children[0].extent.end.offset, "ternary")
        elif kind == K.RETURN_STMT and children and f.holds(children[0]):
            a, b = children[0].extent.start.offset, children[0].extent.end.offset
            if f.data[a:b].decode().strip() not in PLAIN_RETURNS:
                self.add(f, a, b, "{}", "return {}")
        elif kind == K.CXX_NEW_EXPR and f.spelling(k) == "new":
            # The allocation's form swapped: a failed throwing new throws
            # std::bad_alloc where the nothrow one returns null.
            if [f.spelling(k + i) for i in range(1, 6)] == ["(", "std", "::", "nothrow", ")"]:
                self.add(f, start, f.tokens[k + 6][0], "new ", "allocation form")
            elif f.spelling(k + 1) != "(":
                self.add(f, start, f.tokens[k + 1][0], "new (std::nothrow) ", "allocation form")
        elif kind == K.CXX_STATIC_CAST_EXPR and f.spelling(k + 1) == "<":
            j = next(j for j in range(k + 2, len(f.tokens)) if f.spelling(j) == ">")
            a, b = f.tokens[k + 2][0], f.tokens[j - 1][1]
            for narrower in NARROWER.get(f.data[a:b].decode(), ()):
                self.add(f, a, b, narrower, "narrowed cast")
        if parent is not None and parent.kind in STATEMENT_PARENTS and self.is_call(c):
            j = f.at(end)
            if f.spelling(j) == ";" and re.match(r"[A-Za-z_]", f.spelling(k)) and f.data[end - 1 : end] == b")":
                self.add(f, start, f.tokens[j][1], "{}", "call removed")

    @staticmethod
    def is_call(c) -> bool:
        """A call, or cleanups around one starting where it starts; an
        overloaded operator other than () is no call statement."""
        while c.kind == K.UNEXPOSED_EXPR:
            inner = list(c.get_children())
            if len(inner) != 1 or inner[0].extent.start.offset != c.extent.start.offset:
                return False
            c = inner[0]
        return c.kind == K.CALL_EXPR and (not c.spelling.startswith("operator") or c.spelling == "operator()")


def compile_args(entry: dict) -> list[str]:
    argv = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, drop = [], False
    for a in argv[1:]:
        if not drop and a != "-o" and a != "-c" and Path(entry["directory"], a).resolve() != Path(entry["file"]):
            out.append(a)
        drop = a == "-o"
    # The flags are GCC's: one that this clang does not take (-fno-tree-ter
    # on clang 19) is a warning, which -Werror would make an error.
    return out + ["-Wno-error"]


def sites(root: Path, compile_commands: Path) -> set[tuple[str, int, int, str, str]]:
    finder = Finder(root)
    for entry in json.loads(compile_commands.read_text()):
        if Path(entry["file"]).resolve().relative_to(finder.root).parts[0] in SOURCE_DIRS:
            tu = ci.Index.create().parse(entry["file"], compile_args(entry))
            errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
            if errors:
                raise SystemExit(f"mutants: {entry['file']}: {errors[0]}")
            for c in tu.cursor.get_children():
                if finder.file_of(c, tu):  # the standard headers' declarations aside
                    finder.walk(c, None, tu)
    return finder.sites
