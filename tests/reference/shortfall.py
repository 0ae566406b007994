#!/usr/bin/env python3
"""How far the command's total falls short of the smooth curve's length.

The command measures each Hermite segment as the sum of 100 straight chords
between its samples, which is a little shorter than the segment itself. This
takes the chord sums from curvelength.py (the command's own arithmetic, bit
for bit) and sets them against the arc length of the same segments, the
integral of |dP/dt| over t from 0 to 1, found by adaptive Gauss-Legendre
quadrature and checked by adaptive Simpson quadrature:

    python3 tests/reference/shortfall.py                               # the table
    python3 tests/reference/shortfall.py --guide packaging/README.txt  # the guide quotes it right

It prints, for each case, the chords' total, the arc length, and the
relative shortfall (arc - chords) / arc, and fails when the two quadratures
disagree by more than 1e-12 of the arc or chords a hundred times finer do
not close in on them. The user's guide
(packaging/README.txt, "How exact the total is") quotes the shortfall of a
segment that turns through a right angle and of a gentle arc; --guide checks
that it gives them as this rounds them.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import curvelength as ref  # noqa: E402

# The quadratures stop where two estimates agree to this fraction of the arc:
# far below the shortfall, which is around 1e-6 to 1e-4.
TOLERANCE = 1e-14
# The check on the velocity: chords 100 times as fine as the command's.
FINE_STEPS = 10000


def velocity(p0, p1, t0, t1, t):
    """dP/dt of the cubic Hermite segment, from the derivatives of its basis:
    2t^3 - 3t^2 + 1, t^3 - 2t^2 + t, -2t^3 + 3t^2 and t^3 - t^2."""
    d1 = 6.0 * t * t - 6.0 * t
    d3 = 3.0 * t * t - 4.0 * t + 1.0
    d2 = -d1
    d4 = 3.0 * t * t - 2.0 * t
    return tuple(d1 * a + d3 * c + d2 * b + d4 * d for a, b, c, d in zip(p0, p1, t0, t1))


def speed(segment, t):
    return math.hypot(*velocity(*segment, t))


def _legendre_nodes(n):
    """Nodes and weights of n-point Gauss-Legendre on [-1, 1], by Newton's method."""
    nodes = []
    for i in range(1, n + 1):
        x = math.cos(math.pi * (i - 0.25) / (n + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, n + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            dp = n * (x * p1 - p0) / (x * x - 1.0)
            step = p1 / dp
            x -= step
            if abs(step) < 1e-16:
                break
        nodes.append((x, 2.0 / ((1.0 - x * x) * dp * dp)))
    return nodes


_GAUSS = _legendre_nodes(10)


def _gauss(f, a, b):
    half, middle = 0.5 * (b - a), 0.5 * (a + b)
    return half * math.fsum(w * f(middle + half * x) for x, w in _GAUSS)


def gauss_length(f, tolerance):
    """Adaptive Gauss-Legendre: halve an interval until its halves agree with it."""
    whole = _gauss(f, 0.0, 1.0)
    parts = []
    stack = [(0.0, 1.0, whole)]
    while stack:
        a, b, estimate = stack.pop()
        m = 0.5 * (a + b)
        left, right = _gauss(f, a, m), _gauss(f, m, b)
        if abs(left + right - estimate) <= tolerance * whole or b - a < 1e-9:
            parts.append(left + right)
        else:
            stack += [(a, m, left), (m, b, right)]
    return math.fsum(parts)


def simpson_length(f, tolerance):
    """Adaptive Simpson with Richardson's correction: an independent check."""
    fa, fm, fb = f(0.0), f(0.5), f(1.0)
    whole = (fa + 4.0 * fm + fb) / 6.0
    parts = []
    stack = [(0.0, 1.0, fa, fm, fb, whole)]
    while stack:
        a, b, fa, fm, fb, estimate = stack.pop()
        m = 0.5 * (a + b)
        lm, rm = 0.5 * (a + m), 0.5 * (m + b)
        flm, frm = f(lm), f(rm)
        left = (m - a) * (fa + 4.0 * flm + fm) / 6.0
        right = (b - m) * (fm + 4.0 * frm + fb) / 6.0
        if abs(left + right - estimate) <= 15.0 * tolerance * whole * (b - a) or b - a < 1e-9:
            parts.append(left + right + (left + right - estimate) / 15.0)
        else:
            stack += [(a, m, fa, flm, fm, left), (m, b, fm, frm, fb, right)]
    return math.fsum(parts)


def segments(points):
    """Each measured segment of a curve with flags 0: (P0, P1, T0, T1), with
    the command's tangents."""
    n = len(points)
    return [(points[j], points[j + 1], ref.start_tangent(points, n, j), ref.end_tangent(points, n, j))
            for j in range(n - 1)]


def circle(degrees, count):
    """`count` points on the unit circle, `degrees` apart."""
    return [(math.cos(math.radians(degrees * k)), math.sin(math.radians(degrees * k)), 0.0) for k in range(count)]


def middle_segment(degrees):
    """Four points on a circle `degrees` apart: the segment between the middle
    two, whose tangents turn through `degrees`."""
    points = circle(degrees, 4)
    return points, [1]


# (what, points, the segments counted, or None for all)
CASES = [
    ("segment turning through 5 degrees", *middle_segment(5.0)),
    ("segment turning through 10 degrees", *middle_segment(10.0)),
    ("segment turning through 30 degrees", *middle_segment(30.0)),
    ("segment turning through 45 degrees", *middle_segment(45.0)),
    ("segment turning through 90 degrees", *middle_segment(90.0)),
    ("segment turning through 120 degrees", *middle_segment(120.0)),
    ("circle of 36 points, 10 degrees apart", circle(10.0, 37), None),
    ("circle of 8 points, 45 degrees apart", circle(45.0, 9), None),
    ("examples/five-points.scene", ref.FIVE, None),
    ("segment that doubles back (a repeated point)",
     [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0)], [1]),
    ("right-angle corner (0,0,0) (1,0,0) (1,1,0)", [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)], None),
    ("straight line of 4 points", [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0), (3.0, 0.0, 0.0)], None),
]


def fine_chords(segment, steps):
    """The segment's length in `steps` chords, from its positions rather than
    its velocity: a check on velocity(), since the chords close in on the
    arc as the square of the step."""
    p0, p1, t0, t1 = segment
    samples = [ref.sample(p0, p1, t0, t1, ref.weights(k / steps)) for k in range(steps + 1)]
    return math.fsum(math.dist(a, b) for a, b in zip(samples, samples[1:]))


def measure(points, chosen, check=True):
    """(chords, arc, the two quadratures' relative disagreement, 0 without
    the check) over the chosen segments, in the command's order."""
    n = len(points)
    chosen = range(n - 1) if chosen is None else chosen
    chords = 0.0
    for j in chosen:
        chords = ref.segment_length(points, n, j) + chords
    gauss, simpson = [], []
    for j in chosen:
        segment = segments(points)[j]
        f = lambda t, s=segment: speed(s, t)  # noqa: E731
        gauss.append(gauss_length(f, TOLERANCE))
        if check:
            simpson.append(simpson_length(f, TOLERANCE))
            fine = fine_chords(segment, FINE_STEPS)
            # 100 times the steps leave about a ten-thousandth of the shortfall
            # (a few ten-thousandths where the segment stops and turns back).
            shortfall = (gauss[-1] - ref.segment_length(points, n, j)) / gauss[-1]
            if not -1e-12 <= (gauss[-1] - fine) / gauss[-1] <= 1e-3 * abs(shortfall) + 1e-12:
                simpson[-1] = math.inf  # reported as a disagreement
    arc = math.fsum(gauss)
    return chords, arc, abs(arc - math.fsum(simpson)) / arc if check else 0.0


def scattered(draws, seed=16):
    """The largest shortfall of the middle segment of four points drawn at
    random in a cube, over `draws` seeded draws."""
    rng = random.Random(seed)
    worst = 0.0
    for _ in range(draws):
        points = [tuple(rng.uniform(-1.0, 1.0) for _ in range(3)) for _ in range(4)]
        chords, arc, _ = measure(points, [1], check=False)
        worst = max(worst, (arc - chords) / arc)
    return worst


# The two figures the guide quotes: the cases, and how it spells them.
RIGHT_ANGLE = "segment turning through 90 degrees"
GENTLE = "circle of 36 points, 10 degrees apart"


def percent(fraction):
    """A fraction as a percentage with one significant digit: 0.001%."""
    digits = max(0, -math.floor(math.log10(fraction * 100.0)))
    return f"{fraction * 100.0:.{digits}f}%"


def one_in(fraction):
    """"1 part in N" with N to one significant digit: 90,000 or 8 million."""
    n = 1.0 / fraction
    rounded = round(n, -int(math.floor(math.log10(n))))
    return f"1 part in {int(rounded) // 1000000} million" if rounded >= 1e6 else f"1 part in {int(rounded):,}"


def main(argv):
    guide = argv[2] if len(argv) == 3 and argv[1] == "--guide" else None
    if len(argv) > 1 and guide is None:
        print(__doc__.strip().split("\n\n")[2], file=sys.stderr)
        return 2
    worst = 0.0
    shortfall = {}
    print(f"{'case':46} {'chords':>20} {'arc':>20} {'shortfall':>10}")
    for what, points, chosen in CASES:
        chords, arc, disagreement = measure(points, chosen)
        worst = max(worst, disagreement)
        shortfall[what] = (arc - chords) / arc
        print(f"{what:46} {chords:20.15f} {arc:20.15f} {shortfall[what]:10.2e}")
    print(f"{'middle segment of 4 random points, 300 draws':46} {'largest':>20} {'':>20} {scattered(300):10.2e}")
    if worst > 1e-12:
        print("the arc lengths are not to be trusted: the quadratures disagree or finer chords do not close in")
        return 1
    print(f"the two quadratures agree to {worst:.1e} of the arc at the most, and finer chords close in on them")
    if guide is not None:
        with open(guide, encoding="utf-8") as f:
            text = " ".join(f.read().split())
        for what in (RIGHT_ANGLE, GENTLE):
            for spelled in (percent(shortfall[what]), one_in(shortfall[what])):
                if spelled not in text:
                    print(f"{guide}: does not give the {what} as {spelled}")
                    return 1
        print(f"{guide} gives both figures as computed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
