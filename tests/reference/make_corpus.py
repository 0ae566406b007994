#!/usr/bin/env python3
"""Writes the scene corpus and its manifest of expected totals.

    python3 tests/reference/make_corpus.py            # rewrites tests/corpus/
    python3 tests/reference/make_corpus.py --check    # fails when tests/corpus/ differs

The corpus is a fixed list of scenes, each built so that a changed weight,
tangent, segment range, summation, chord order, batch, selection or type
rule alters at least one 64-bit total. The manifest has one line a scene:
the scene's path relative to the manifest, the total's 64-bit pattern
("nan" for a NaN) and the text the command shows. Every expectation comes
from curvelength.py, which shares nothing with the C++ code.
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import curvelength  # noqa: E402

CORPUS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")
HEADER = "# Expected totals, written by: python3 tests/reference/make_corpus.py (do not edit by hand)\n"


class SceneText:
    """Builds scene text: points are numbered in order of use; coordinates
    are written in their shortest decimal form, or in hexadecimal."""

    def __init__(self, comment, hex_numbers=False):
        self.lines = [f"# {line}" for line in comment.split("\n")]
        self.body = []
        self.next_point = 1
        self.next_polygon = 1
        self.hex_numbers = hex_numbers

    def number(self, value):
        if isinstance(value, str):
            return value  # a spelling of its own, such as inf or nan
        return float.hex(value) if self.hex_numbers else repr(float(value))

    def point(self, position):
        pid = self.next_point
        self.next_point += 1
        self.lines.append("point %d %s" % (pid, " ".join(self.number(c) for c in position)))
        return pid

    def layer(self, number, selected):
        self.body.append("layer %d %s" % (number, "selected" if selected else "unselected"))

    def polygon(self, points, flags=1, kind="CURV", surface="Default", ids=None):
        if ids is None:
            ids = [self.point(p) for p in points]
        qid = self.next_polygon
        self.next_polygon += 1
        flag_text = "0x%x" % flags if flags > 15 else str(flags)
        self.body.append(" ".join(["polygon", str(qid), kind, flag_text, surface] + [str(i) for i in ids]))
        return ids

    def text(self):
        return "\n".join(self.lines + [""] + self.body) + "\n"


def shaped(rng, n, scale=1.0, offset=(0.0, 0.0, 0.0)):
    """n asymmetric points: a wandering path, rounded to six digits."""
    points = []
    x, y, z = offset
    for _ in range(n):
        x += float("%.6g" % (rng.uniform(0.2, 1.5) * scale))
        y += float("%.6g" % (rng.uniform(-1.0, 1.0) * scale))
        z += float("%.6g" % (rng.uniform(-0.7, 0.9) * scale))
        points.append((x, y, z))
    return points


def corpus():
    """(name, scene text) for every corpus scene."""
    rng = random.Random(20261218)
    scenes = []

    def add(name, scene):
        scenes.append((name, scene if isinstance(scene, str) else scene.text()))

    # Every continuity flag value, alone and with other bits, on asymmetric curves.
    for flags in (1, 5, 9, 13, 0x3, 0x17, 0x8B, 0xFFFFFFFF, 0x80000005, 0x1F9):
        for n in (3, 5):
            s = SceneText(f"flags {flags:#x} on asymmetric curves of {n} and {n + 3} points")
            s.polygon(shaped(rng, n), flags)
            s.polygon(shaped(rng, n + 3, 2.5, (1.0, -3.0, 2.0)), flags)
            add(f"flags-{flags:x}-{n}", s)

    # Curves of 2 to 12 points, each flags value in turn.
    for n in range(2, 13):
        flags = (1, 5, 9, 13)[(n - 2) % 4]
        s = SceneText(f"one curve of {n} points, flags {flags}")
        s.polygon(shaped(rng, n, 1.7, (-2.0, 0.5, 0.25)), flags)
        add(f"points-{n:02d}", s)

    # Several curves of different lengths, added in queue order.
    for k in range(3):
        s = SceneText("several curves of different lengths and flags in one scene")
        for c in range(5 + k):
            s.polygon(shaped(rng, 2 + (3 * c + k) % 9, 0.3 + c * 1.1, (c * 3.0, -c, 0.5 * c)), (1, 5, 9, 13)[(c + k) % 4])
        add(f"several-{k}", s)

    # Magnitudes from 1e-3 to 3e9: the six printed decimals show the last bits.
    for scale in (1e-3, 0.037, 1.0, 45.0, 1e3, 6.5e4, 1e6, 2.2e7, 1e8, 7e8, 3e9):
        s = SceneText(f"coordinates of magnitude {scale:g}, several curves")
        for c in range(3):
            s.polygon(shaped(rng, 4 + c, scale, (scale * 5 * c, scale, -scale)), (1, 9, 5)[c])
        add(f"magnitude-{scale:g}", s)

    # Tiny coordinates: the squares fall into the subnormal range and lose bits.
    s = SceneText("coordinates near 1e-155: squares in the subnormal range", hex_numbers=True)
    s.polygon(shaped(rng, 5, 3e-155), 1)
    s.polygon(shaped(rng, 4, 1e-160), 9)
    add("tiny", s)

    # Chords near 1e154 (segments of some 1e156): the squares of some chords
    # overflow, of others not, and the overflowing ones are measured scaled.
    for k, scale in enumerate((1.3e156, 2.9e156, 1e200)):
        s = SceneText(f"segments of about {scale:g}: some chords' squares overflow and are measured scaled",
                      hex_numbers=k == 1)
        s.polygon(shaped(rng, 5, scale), 1)
        s.polygon(shaped(rng, 3, scale * 0.6), 5)
        s.polygon(shaped(rng, 4, 1.0), 9)
        add(f"chords-near-1e154-{k}", s)

    # Lines of some 1e156 a little off the x axis: the squares of y and z are
    # each a fraction of an ulp of x's, so adding them in another order rounds
    # every chord the same other way. Three points in a line with flags 5
    # measure one segment whose chords speed up through the overflow bound.
    for k, (length, far, slope) in enumerate(((2e156, 0, 1.0943e-08), (3e156, 0, 7.2954e-09), (1e156, 3, 1.1e-08),
                                                (1.1e156, 3, 1e-08), (1.3e156, 3, 1.1e-08), (1.3e156, 4, 1e-08))):
        s = SceneText("a line of some 1e156 close to the x axis: the order of the squares shows in the total",
                      hex_numbers=k % 2 == 1)
        d = (length, length * slope, length * slope * 1.01)
        s.polygon([(0.0, 0.0, 0.0), d] + ([tuple(c * far for c in d)] if far else []), 5 if far else 1)
        add(f"line-near-1e156-{k}", s)

    # Near 1e308: a tangent's difference overflows though its halves would
    # not, so the total is not finite; and a curve that stays finite.
    s = SceneText("an interior tangent whose difference overflows: the total is not finite")
    s.polygon([(-1.2e308, 0.0, 1.0), (0.0, 3e307, 0.0), (1.25e308, 1e307, -2e306)], 1)
    add("near-1e308-tangent", s)
    s = SceneText("flags 12 measure only the middle segment, but its first tangent's difference overflows")
    s.polygon([(-1e308, 0.0, 0.0), (7e307, 1e306, 0.0), (8e307, 3e306, 1e305), (9e307, 0.0, 2e306)], 13)
    add("near-1e308-continuity", s)
    s = SceneText("coordinates near 1e308 whose differences, tangents and total stay finite")
    s.polygon([(1e308, -1.2e308, 3e307), (1.2e308, -1.1e308, 5e307), (1.35e308, -0.9e308, 2e307), (1.4e308, -0.8e308, 0.0)], 1)
    s.polygon([(-1.7e308, 0.0, 0.0), (-1.3e308, 1e306, 1e305)], 1)
    add("near-1e308-finite", s)
    s = SceneText("a difference of two points beyond the double range: the total is not finite")
    s.polygon([(-1.5e308, 0.0, 0.0), (1.5e308, 0.0, 0.0)], 1)
    add("near-1e308-infinite", s)

    # Positions that are not finite.
    s = SceneText("a point at infinity: not measured")
    s.polygon([(0.0, 0.0, 0.0), ("inf", 1.0, 2.0), (3.0, 4.0, 5.0)], 1)
    add("infinite-point", s)
    s = SceneText("a point that is not a number: not measured")
    s.polygon([(0.0, 0.0, 0.0), (1.0, "nan", 2.0)], 1)
    s.polygon(shaped(rng, 3), 1)
    add("nan-point", s)

    # Repeated and coincident points.
    s = SceneText("a repeated point inside a curve, at its start and at its end; one point used twice")
    p = shaped(rng, 4, 2.0)
    s.polygon([p[0], p[1], p[1], p[2], p[3]], 1)
    s.polygon([p[2], p[2], p[0], p[3]], 1)
    s.polygon([p[3], p[1], p[0], p[0]], 5)
    first = s.polygon([(0.5, -0.25, 4.0), (2.0, 1.0, 3.0)], 9)
    s.polygon([], 1, ids=[first[0], first[1], first[0], first[1], first[0]])
    add("repeated-points", s)
    s = SceneText("points that all coincide, away from the origin: rounding noise only")
    s.polygon([(1.0, 2.0, 3.0)] * 3, 1)
    s.polygon([(-7.25, 1e5, 0.1)] * 5, 1)
    s.polygon([(3e9, -1e-3, 12.5)] * 4, 13)
    add("coincident", s)

    # Curves that add nothing.
    s = SceneText("curves of no and one point, and curves whose flags leave no segment")
    s.polygon([], 1)
    s.polygon([(1.0, 2.0, 3.0)], 1)
    s.polygon([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)], 9)
    s.polygon([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)], 5)
    s.polygon([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)], 13)
    s.polygon([(0.0, 1.5, 0.0), (1.0, -1.0, 7.0)], 1)
    add("no-segment", s)
    add("empty", SceneText("no polygon at all"))

    # Only selected curves of selected layers count, whatever else is there.
    s = SceneText("curves among unselected curves, other types and other layers")
    s.layer(1, True)
    s.polygon(shaped(rng, 4, 1.3), 1)
    for flags in (0, 2, 4, 8, 12, 0x10, 0xFFFFFFFE):
        s.polygon(shaped(rng, 3, 0.9, (flags % 7, 1.0, 0.0)), flags)
    for kind in ("FACE", "PTCH", "VRUC", "curv", "CURW", "BCUR", "MBAL"):
        s.polygon(shaped(rng, 3, 1.1, (2.0, len(kind), 0.0)), 1, kind)
    s.layer(2, False)
    s.polygon(shaped(rng, 5, 1.7), 1)
    s.polygon(shaped(rng, 3, 2.0), 13)
    s.layer(3, True)
    s.polygon(shaped(rng, 6, 0.4), 9)
    s.polygon(shaped(rng, 3, 0.8), 0)
    s.layer(2, False)
    s.polygon(shaped(rng, 2, 3.0), 1)
    s.layer(1, True)
    s.polygon(shaped(rng, 3, 5.0), 5)
    add("mixed-polygons", s)
    s = SceneText("a face and an unselected curve that share the curve's points")
    ids = s.polygon(shaped(rng, 5, 1.0), 1)
    s.polygon([], 1, "FACE", ids=ids)
    s.polygon([], 0, "CURV", ids=list(reversed(ids)))
    add("shared-points", s)

    # Enough curves that the queue grows, twice, between them.
    for count in (16, 33):
        s = SceneText(f"{count} curves of different lengths: the queue grows")
        for c in range(count):
            s.polygon(shaped(rng, 2 + c % 4, 0.5 + 0.1 * c, (c, 0.0, 0.0)), (1, 5, 9, 1)[c % 4])
        add(f"queue-{count}", s)

    # The five points of curvelength.FIVE (examples/five-points.scene), with every flags value.
    for flags in (1, 5, 9, 13):
        s = SceneText(f"five points, flags {flags}")
        s.polygon(curvelength.FIVE, flags)
        add(f"five-points-{flags}", s)

    # Past the batch boundary: the command measures segments, of one curve or
    # of consecutive ones, in batches of 256, and must carry a curve's sum
    # across a batch's end.
    for n, flags in ((300, 1), (520, 13)):
        s = SceneText(f"one curve of {n} points, flags {flags}: the curve runs on through batch ends")
        s.polygon(walk(rng, n, 0.8), flags)
        add(f"long-curve-{n}", s)
    # A curve of 255, 256 or 257 segments (by its flags), then one of 3 and
    # one of 1: the curves after it straddle the batch end, start the next
    # batch, or follow a curve that ran one segment past the end.
    for segments, flags, n in ((255, 1, 256), (256, 5, 258), (257, 9, 259)):
        s = SceneText(f"a curve of {segments} segments ({n} points, flags {flags}), then curves of 3 and 1")
        s.polygon(walk(rng, n, 0.6), flags)
        s.polygon(walk(rng, 4, 1.3, (5.0, -2.0, 1.0)), 1)
        s.polygon(walk(rng, 2, 2.1, (-3.0, 4.0, 0.0)), 1)
        add(f"batch-straddle-{segments}", s)
    # Curves whose segments end exactly at a batch end and one past it, with
    # every continuity flag, curves that add nothing between them, and the
    # last segment at a batch end: (points, flags) in turn, with the running
    # count of segments.
    s = SceneText("curves ending exactly at and one past batch ends (every 256 segments), with continuity flags")
    for n, flags in ((256, 1),   # 255
                     (2, 1),     # 256: exactly at the end
                     (2, 5),     # no segment, at the boundary
                     (259, 13),  # 512: exactly at the end
                     (4, 13),    # 513: one past it
                     (256, 9),   # 767
                     (4, 5),     # 769: across the end
                     (1, 1),     # no segment
                     (257, 5)):  # 1024: the last segment ends the batch
        s.polygon(walk(rng, n, 0.7, (0.0, float(n % 7), 0.0)), flags)
    add("batch-ends", s)
    # More than a thousand curves of 2 to 5 points over a shared pool of
    # points: the queue grows seven times, and curves fall across batch ends
    # wherever they come.
    s = SceneText("1200 curves of 2 to 5 points, over 500 shared points")
    pool = [s.point(p) for p in walk(rng, 500, 0.9)]
    for c in range(1200):
        n = rng.randint(2, 5)
        first = rng.randrange(len(pool) - n)
        s.polygon([], (1, 5, 9, 13, 1, 0x17)[c % 6], ids=pool[first:first + n])
    add("thousand-curves", s)

    # Scenes drawn at random: curves of mixed sizes, flags, magnitudes and
    # spellings, with other polygons among them.
    for seed in range(1, 21):
        add(f"random-{seed:02d}", random_scene(seed))
    return scenes


def walk(rng, n, scale, offset=(0.0, 0.0, 0.0)):
    """n asymmetric points with coordinates of three decimals, which keep a
    large scene's lines short."""
    points = []
    x, y, z = offset
    for _ in range(n):
        x = round(x + rng.uniform(0.2, 1.5) * scale, 3)
        y = round(y + rng.uniform(-1.0, 1.0) * scale, 3)
        z = round(z + rng.uniform(-0.7, 0.9) * scale, 3)
        points.append((x, y, z))
    return points


def random_scene(seed):
    """A scene drawn from `seed`: a few curves of mixed sizes, flags,
    magnitudes and spellings, with other polygons among them."""
    rng = random.Random(seed)
    s = SceneText(f"random scene, seed {seed}", hex_numbers=rng.random() < 0.3)
    exponent = rng.uniform(154.0, 158.0) if rng.random() < 0.15 else rng.uniform(-3.0, 9.5)
    scale = 10.0 ** exponent
    for c in range(rng.randint(1, 6)):
        n = rng.randint(0, 12)
        points = shaped(rng, n, scale * rng.uniform(0.1, 1.0), tuple(rng.uniform(-1, 1) * scale for _ in range(3)))
        if n > 2 and rng.random() < 0.2:
            k = rng.randrange(n - 1)
            points[k + 1] = points[k]
        flags = rng.choice((1, 5, 9, 13)) | (rng.getrandbits(32) & ~0xD if rng.random() < 0.2 else 0)
        if rng.random() < 0.1:
            flags &= ~1
        kind = "CURV" if rng.random() < 0.85 else rng.choice(("FACE", "PTCH", "VRUC"))
        if rng.random() < 0.1:
            s.layer(rng.randint(2, 4), False)
            s.polygon(points, flags, kind)
            s.layer(1, True)
        else:
            s.polygon(points, flags, kind)
    return s.text()


def manifest_line(path, text):
    b, r = curvelength.measure_text(text)
    return f"{path} {b} {r}\n"


def write(directory, scenes):
    """Writes the scenes under directory/scenes and directory/manifest.txt."""
    os.makedirs(os.path.join(directory, "scenes"), exist_ok=True)
    lines = [HEADER]
    for name, text in scenes:
        path = f"scenes/{name}.scene"
        with open(os.path.join(directory, path), "w", encoding="utf-8") as f:
            f.write(text)
        lines.append(manifest_line(path, text))
    with open(os.path.join(directory, "manifest.txt"), "w", encoding="utf-8") as f:
        f.writelines(lines)


def check(directory, scenes):
    """True when directory holds exactly these scenes and their totals."""
    ok = True
    expected = {f"scenes/{name}.scene": text for name, text in scenes}
    present = {f"scenes/{f}" for f in os.listdir(os.path.join(directory, "scenes"))}
    for path in sorted(present - expected.keys()):
        print(f"{path}: not a corpus scene")
        ok = False
    lines = [HEADER]
    for path, text in expected.items():
        try:
            with open(os.path.join(directory, path), encoding="utf-8") as f:
                if f.read() != text:
                    print(f"{path}: differs from the scene the generator writes")
                    ok = False
        except FileNotFoundError:
            print(f"{path}: missing")
            ok = False
        lines.append(manifest_line(path, text))
    with open(os.path.join(directory, "manifest.txt"), encoding="utf-8") as f:
        committed = f.readlines()
    for want, got in zip(lines, committed):
        if want != got:
            print(f"manifest: expected {want.strip()!r}, found {got.strip()!r}")
            ok = False
    if len(lines) != len(committed):
        print(f"manifest: {len(committed)} lines, expected {len(lines)}")
        ok = False
    print(f"corpus: {len(scenes)} scenes {'reproduced' if ok else 'differ'}")
    return ok


def main(argv):
    if argv[1:] == []:
        write(CORPUS_DIR, corpus())
        return 0
    if argv[1:] == ["--check"]:
        return 0 if check(CORPUS_DIR, corpus()) else 1
    print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
