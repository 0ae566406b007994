#!/usr/bin/env python3
"""A second measurement of the command's total, kept apart from the C++ code.

It reads scene files as the simulated host does, collects the curves the
command collects, measures them with the same rounded double operations in
the same order, and prints per scene the total's 64-bit pattern and the text
the command shows:

    python3 tests/reference/curvelength.py SCENE...   # NAME 0xBITS TEXT
    python3 tests/reference/curvelength.py --worked   # checks itself against WORKED below
    python3 tests/reference/curvelength.py --leading SCENE  # K 0xBITS TEXT

The third form prints one line for each leading number K of the scene's
curves, from none to all: the total a host would get with only the first K
curves selected.

Python floats are IEEE doubles and every operation below is one rounded
operation, so the totals are bit for bit those the command must give. A NaN
total prints "nan" in place of its pattern, whose payload the hardware picks.
"""

import math
import re
import struct
import sys

CURVE_TYPE = 0x43555256  # 'CURV', first letter in the most significant byte
SELECTED = 1 << 0
LAST_IS_CONTINUITY = 1 << 2
FIRST_IS_CONTINUITY = 1 << 3
STEPS = 100
STEP_WIDTH = 0.01
NOT_FINITE = "not measured: the total is not a finite number"


class SceneError(Exception):
    pass


# ---------------------------------------------------------------- numbers

# Digits are ASCII digits only: Python's own \d and float() take others too.
_DECIMAL = re.compile(r"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?")
_HEX = re.compile(r"[+-]?0[xX]([0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)([pP][+-]?[0-9]+)?")
_INFINITY = re.compile(r"[+-]?(inf|infinity)", re.IGNORECASE | re.ASCII)
_NAN = re.compile(r"[+-]?nan(\([0-9A-Za-z_]*\))?", re.IGNORECASE | re.ASCII)


def read_double(token):
    """The double C's strtod gives for the whole token, or SceneError.

    Decimal and hexadecimal spellings are both correctly rounded, as strtod
    rounds them; beyond the double range they round to an infinity, and
    below it to a zero, by the sign. "nan" may carry a payload in
    parentheses, which the total never shows.
    """
    if _INFINITY.fullmatch(token):
        return float(token)
    if _NAN.fullmatch(token):
        return math.nan
    if _HEX.fullmatch(token):
        try:
            return float.fromhex(token)
        except OverflowError:
            return -math.inf if token.startswith("-") else math.inf
    if _DECIMAL.fullmatch(token):
        return float(token)
    raise SceneError(f"not a number: {token}")


def read_unsigned(token, hex_allowed):
    if re.fullmatch(r"[0-9]+", token):
        value = int(token, 10)
    elif hex_allowed and re.fullmatch(r"0[xX][0-9a-fA-F]+", token):
        value = int(token, 16)
    else:
        raise SceneError(f"not an unsigned number: {token}")
    if value > 0xFFFFFFFF:
        raise SceneError(f"more than 32 bits: {token}")
    return value


def read_type(token):
    if len(token) != 4 or not all("!" <= c <= "~" for c in token):
        raise SceneError(f"not four printable ASCII characters: {token}")
    code = 0
    for c in token.encode("ascii"):
        code = (code << 8) | c
    return code


# ---------------------------------------------------------------- scenes

def scene_text(data):
    """A scene file's bytes as read_scene takes them: each byte one character
    (the grammar's tokens are bytes; a surface name need not be UTF-8), and
    a UTF-8 byte-order mark at the very start dropped."""
    text = data.decode("latin-1")
    return text[3:] if text.startswith("\xef\xbb\xbf") else text


def read_scene(text):
    """The polygons the host's scan hands over, in file order: for each,
    (type code, flags, [(x, y, z), ...]). Polygons of unselected layers are
    not scanned and do not appear. Lines end with LF, CRLF or CR; tokens are
    split by spaces and tabs alone."""
    points = {}
    layer_states = {}
    layer_selected = True  # before any layer line: layer 1, selected
    scanned = []
    polygon_ids = set()
    for number, line in enumerate(re.split(r"\r\n|\r|\n", text), 1):
        tokens = [t for t in re.split(r"[ \t]", line.split("#", 1)[0]) if t]
        if not tokens:
            continue
        try:
            what = tokens[0]
            if what == "point":
                if len(tokens) != 5:
                    raise SceneError("point needs ID X Y Z")
                pid = read_unsigned(tokens[1], hex_allowed=False)
                if pid in points:
                    raise SceneError(f"point {pid} declared twice")
                points[pid] = tuple(read_double(t) for t in tokens[2:5])
            elif what == "layer":
                if len(tokens) != 3 or tokens[2] not in ("selected", "unselected"):
                    raise SceneError("layer needs NUMBER selected|unselected")
                if not re.fullmatch(r"-?[0-9]+", tokens[1]) or not -(2**63) <= int(tokens[1]) < 2**63:
                    raise SceneError(f"not a 64-bit layer number: {tokens[1]}")
                layer = int(tokens[1])
                layer_selected = tokens[2] == "selected"
                if layer_states.setdefault(layer, layer_selected) != layer_selected:
                    raise SceneError(f"layer {layer} entered with another state")
            elif what == "polygon":
                if len(tokens) < 5:
                    raise SceneError("polygon needs ID TYPE FLAGS SURFACE")
                qid = read_unsigned(tokens[1], hex_allowed=False)
                if qid in polygon_ids:
                    raise SceneError(f"polygon {qid} declared twice")
                polygon_ids.add(qid)
                if not layer_states:
                    layer_states[1] = True
                code = read_type(tokens[2])
                flags = read_unsigned(tokens[3], hex_allowed=True)
                ids = [read_unsigned(t, hex_allowed=False) for t in tokens[5:]]
                for pid in ids:
                    if pid not in points:
                        raise SceneError(f"point {pid} not declared")
                if layer_selected:
                    scanned.append((code, flags, [points[pid] for pid in ids]))
            else:
                raise SceneError(f"unknown statement: {what}")
        except SceneError as e:
            raise SceneError(f"line {number}: {e}") from None
    return scanned


def collect(scanned):
    """The curves the command keeps: type exactly 'CURV' and bit 0 set, in
    scan order, each as (flags, positions)."""
    return [(flags, pts) for code, flags, pts in scanned if code == CURVE_TYPE and flags & SELECTED]


# ---------------------------------------------------------------- measurement

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(v, s):
    return (v[0] * s, v[1] * s, v[2] * s)


def _root_of_squares(dx, dy, dz):
    s = dz * dz
    s = s + dy * dy
    s = s + dx * dx
    return math.sqrt(s)


def distance(a, b):
    dx = a[0] - b[0]
    dy = a[1] - b[1]
    dz = a[2] - b[2]
    d = _root_of_squares(dx, dy, dz)
    if d == math.inf and all(math.isfinite(c) for c in (dx, dy, dz)):
        # The squares overflowed though the differences are finite: the same
        # sum on the differences times 2^-600 (exact for differences this
        # large), its root times 2^600.
        down = 2.0 ** -600
        d = _root_of_squares(dx * down, dy * down, dz * down) * 2.0 ** 600
    return d


def weights(t):
    t2 = t * t
    t3 = t2 * t
    h4 = t3 - t2
    h2 = t3 - h4 * 3.0
    h1 = 1.0 - h2
    h3 = (h4 - t2) + t
    return h1, h2, h3, h4


_WEIGHTS = [weights(step * STEP_WIDTH) for step in range(STEPS + 1)]  # entry 0 unused


def start_tangent(p, n, j):
    if j != 0 and j < n - 1:
        return scale(sub(p[j + 1], p[j - 1]), 0.5)
    return sub(p[j + 1], p[j])


def end_tangent(p, n, j):
    if j < n - 2:
        return scale(sub(p[j + 2], p[j]), 0.5)
    return sub(p[j + 1], p[j])


def sample(p0, p1, t0, t1, h):
    h1, h2, h3, h4 = h
    return add(add(add(scale(p0, h1), scale(p1, h2)), scale(t0, h3)), scale(t1, h4))


def segment_length(p, n, j):
    t0 = start_tangent(p, n, j)
    t1 = end_tangent(p, n, j)
    p0, p1 = p[j], p[j + 1]
    previous = sample(p0, p1, t0, t1, (1.0, 0.0, 0.0, 0.0))
    length = 0.0
    for step in range(1, STEPS + 1):
        current = sample(p0, p1, t0, t1, _WEIGHTS[step])
        length = distance(previous, current) + length
        previous = current
    return length


def curve_length(flags, p):
    n = len(p)
    if n < 2:
        return 0.0
    length = 0.0
    end = n - (1 if flags & LAST_IS_CONTINUITY else 0) - 1
    j = 1 if flags & FIRST_IS_CONTINUITY else 0
    while j < end:
        length = segment_length(p, n, j) + length
        j += 1
    return length


def total_length(curves):
    total = 0.0
    for flags, p in curves:
        total = curve_length(flags, p) + total
    return total


# ---------------------------------------------------------------- report

def report(total):
    if not math.isfinite(total):
        return NOT_FINITE
    return "%.6f m" % total


def bits(total):
    if math.isnan(total):
        return "nan"
    return "0x%016x" % struct.unpack("<Q", struct.pack("<d", total))[0]


def measure_text(text):
    """(bits, report text) for scene text."""
    total = total_length(collect(read_scene(text)))
    return bits(total), report(total)


# ---------------------------------------------------------------- worked totals
# Small curves whose totals are known (also in tests/inprocess/MeasureTest.cpp).

def _one(points, flags=1):
    return [(flags, points)]


FIVE = [(0.0, 0.0, 0.0), (1.0, 2.0, 0.5), (3.0, 1.0, -1.0), (4.0, 4.0, 2.0), (6.0, 0.0, 1.0)]

# (what, curves, the total's shortest decimal form or None, report text)
WORKED = [
    ("no curve", [], "0.0", "0.000000 m"),
    ("no point", _one([]), "0.0", "0.000000 m"),
    ("one point", _one([(1.0, 2.0, 3.0)]), "0.0", "0.000000 m"),
    ("unit line", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)]), "1.0", "1.000000 m"),
    ("3-4-5", _one([(0.0, 0.0, 0.0), (3.0, 4.0, 0.0)]), "4.999999999999997", "5.000000 m"),
    ("two points, bit 3", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)], 9), "0.0", "0.000000 m"),
    ("two points, bit 2", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)], 5), "0.0", "0.000000 m"),
    ("two points, both", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)], 13), "0.0", "0.000000 m"),
    ("three points, flags 12", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)], 13), "0.0", "0.000000 m"),
    ("four on a line", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0), (3.0, 0.0, 0.0)]), "3.0", "3.000000 m"),
    ("four on a line, flags 12", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0), (3.0, 0.0, 0.0)], 13),
     "1.0", "1.000000 m"),
    ("corner", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)]), "2.042942347334022", "2.042942 m"),
    ("five points", _one(FIVE), "14.313726724165722", "14.313727 m"),
    ("five points, flags 12", _one(FIVE, 13), "7.295351564213107", "7.295352 m"),
    ("coincident at 0", _one([(0.0, 0.0, 0.0)] * 3), "0.0", "0.000000 m"),
    ("coincident at (1, 2, 3)", _one([(1.0, 2.0, 3.0)] * 3), "8.881784197001252e-15", "0.000000 m"),
    ("repeated point", _one([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0)]), None,
     "2.192444 m"),
]


def check_worked():
    failures = 0
    for what, curves, shortest, text in WORKED:
        total = total_length(curves)
        got = (repr(total) if shortest is not None else None, report(total))
        if got != (shortest, text):
            print(f"worked total '{what}': got {got}, expected {(shortest, text)}")
            failures += 1
    # Several curves: their sum, added in queue order.
    both = _one(FIVE) + _one(FIVE, 13)
    if total_length(both) != 7.295351564213107 + 14.313726724165722:
        print("worked total 'several curves': not the sum in queue order")
        failures += 1
    checks = len(WORKED) + 1
    print(f"worked totals: {checks - failures} passed, {failures} failed")
    return failures == 0


def print_leading(path):
    with open(path, "rb") as f:
        curves = collect(read_scene(scene_text(f.read())))
    for k in range(len(curves) + 1):
        total = total_length(curves[:k])
        print(k, bits(total), report(total))


def main(argv):
    if argv[1:] == ["--worked"]:
        return 0 if check_worked() else 1
    if len(argv) == 3 and argv[1] == "--leading":
        try:
            print_leading(argv[2])
        except SceneError as e:
            print(f"{argv[2]}: {e}", file=sys.stderr)
            return 2
        return 0
    if len(argv) < 2 or argv[1].startswith("-"):
        print(__doc__.strip().split("\n\n")[2], file=sys.stderr)
        return 2
    for path in argv[1:]:
        with open(path, "rb") as f:
            text = scene_text(f.read())
        try:
            b, r = measure_text(text)
        except SceneError as e:
            print(f"{path}: {e}", file=sys.stderr)
            return 2
        print(path.rsplit("/", 1)[-1], b, r)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
