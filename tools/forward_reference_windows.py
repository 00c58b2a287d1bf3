#!/usr/bin/python3
"""Window values of square loops on layered earths: the exact responses.

Writes tests/data/tem_physics/forward_windows_reference.txt: for two layered
earths, two square loops (100 m and 20 m, centred at the origin), five
receivers about each loop, five linear turn-off ramps (none, 0.1 us, 1 us,
20 us and 0.1 ms) and 30 windows (1 us to 10 ms, 1 % wide, at least 1 us),
the window means of -dB/dt (T/s per ampere, positive at the loop centre) in
these forms:

  exact      the response of the layered earth at each receiver (x, y, z);
  halfspace  the response of a uniform earth of the top layer's conductivity;
  begin, end the exact response at the instants the window begins and ends
             (the ramp's mean of the step response there): where their signs
             differ the response changes sign within the window, and its mean
             is a difference of larger parts;
  mean       the mean of the vertical response over the loop's own area (what
             a coincident or single loop measures, per unit area), exact and
             of the top layer's half-space;
  circle     the vertical response at the centre of a circular loop of the
             square's area, exact.

How (independent of the forward models of the suite: no digital filter, no
spline in the wavenumber, 8-byte and better arithmetic only):
  - Each value is a wavenumber integral (mu0/4pi) int S(lambda) h(lambda, t)
    dlambda. S is the geometry factor: at a receiver, the loop area of
    vertical dipoles turned into its boundary for z, the J0 line integrals of
    the sides across the component for x and y, by composite Gauss-Legendre
    quadrature along each side; for the mean over the loop, the angular mean
    of the squared two-dimensional Fourier transform of the square
    (lambda^2 A (2/pi) int_0^(pi/2) sinc^2 sinc^2 dphi); for the circle of
    radius a, 2 pi a lambda J1(lambda a). h is the inverse Laplace transform
    of the reflection coefficient (surface-impedance recursion), by the fixed
    Talbot method at every wavenumber and time of a grid 0.02 apart in ln t,
    in extended (80-bit) precision: in 8-byte reals the Talbot sums lose the
    late horizontal fields inside a loop to a few parts in ten thousand.
  - The step response is interpolated in ln t by a cubic spline and averaged
    over the ramp and the window as one integral against their trapezoid
    kernel (the window's box kernel when there is no ramp), by composite
    Gauss-Legendre quadrature split at its corners.

Checks built in: against tests/data/tem_physics/forward_reference.txt (made
by tools/forward_reference.py with mpmath at 25 digits, another method of
inversion and of wavenumber integration) to 2e-6 of each case's largest
value; the uniform 100 ohm-m step response at the centre of the 100 m loop at
1 ms, 4.98911E-9; the loop mean's geometry factor against the mean of the
receiver geometry factors over a Gauss grid of the 20 m loop; and the circle
over a uniform earth against the closed form of the centre of a circular
loop (Ward and Hohmann 1988).

Run: /usr/bin/python3 tools/forward_reference_windows.py  (a few minutes)
"""

import math
import os
import sys

import numpy as np
from scipy import interpolate, special

MU0 = 4e-7 * math.pi
FREQ = 25.0
RAMPS = [0.0, 1.0e-7, 1.0e-6, 2.0e-5, 1.0e-4]
# 30 windows beginning 1 us to 10 ms after the turn-off, log-spaced, each 1 % of its begin wide but not
# shorter than 1 us
WINDOWS = [(t, t + max(0.01 * t, 1.0e-6)) for t in (1.0e-6 * 10.0 ** (4.0 * i / 29.0) for i in range(30))]
MODELS = {
    "three": ([100.0, 10.0, 1000.0], [20.0, 50.0]),
    "five": ([30.0, 300.0, 5.0, 100.0, 20.0], [10.0, 30.0, 40.0, 100.0]),
}
# per loop side: the centre, a point inside, one near a side on an axis, one outside on an axis, one far out
LOOPS = {
    100.0: [(0.0, 0.0), (30.0, 20.0), (45.0, 0.0), (150.0, 0.0), (300.0, 100.0)],
    20.0: [(0.0, 0.0), (6.0, 4.0), (9.0, 0.0), (40.0, 0.0), (300.0, 0.0)],
}

# Talbot nodes: in extended precision the sums keep their digits up to about 32 nodes; at 28 the late
# horizontal fields inside a loop (a few thousandths of the vertical one) are good to 1e-5
TALBOT_M = 28
LN_T = np.arange(math.log(2.0e-9), math.log(3.0e-2), 0.02)


def gauss(n):
    x, w = np.polynomial.legendre.leggauss(n)
    return 0.5 * (x + 1.0), 0.5 * w


def panels(edges, n):
    """Composite Gauss-Legendre nodes and weights over consecutive edges."""
    x, w = gauss(n)
    edges = np.asarray(edges, dtype=float)
    a, b = edges[:-1, None], edges[1:, None]
    return (a + (b - a) * x).ravel(), ((b - a) * w).ravel()


def lambda_grid():
    lo = np.geomspace(1.0e-6, 0.02, 40)
    hi = np.arange(0.02, 7.0 + 1e-12, 0.02)
    return panels(np.concatenate([lo, hi[1:]]), 10)


def side_nodes(along, a, b, d, lam_max):
    """Nodes along a side from a to b, dense near the receiver's foot."""
    step = min(2.0, math.pi / lam_max)  # half a period of the Bessel functions at the largest wavenumber
    edges = {a, b}
    if a < along < b:
        edges.add(along)
    for c in sorted(edges.copy()):
        for k in range(1, 40):
            for e in (c - abs(d) * 0.3 * 1.5**k / 10, c + abs(d) * 0.3 * 1.5**k / 10):
                if a < e < b:
                    edges.add(e)
    edges = sorted(edges)
    fine = []
    for lo, hi in zip(edges[:-1], edges[1:]):
        n = max(1, int(math.ceil((hi - lo) / step)))
        fine.extend(np.linspace(lo, hi, n + 1)[:-1])
    fine.append(edges[-1])
    return panels(fine, 8)


def chunked(lam, f):
    """f(lam_chunk[:, None]) summed over its last axis, 512 wavenumbers at a time."""
    out = np.zeros(lam.size)
    for c in range(0, lam.size, 512):
        out[c:c + 512] = f(lam[c:c + 512, None])
    return out


def geometry(lam, side, x, y):
    """S_x, S_y, S_z at wavenumbers lam for a receiver at (x, y) of a square loop."""
    h = side / 2
    lam_max = lam.max()
    out = np.zeros((3, lam.size))
    # z: sides as (distance receiver -> side along the outward normal, receiver's along-coordinate)
    for d, along in ((h - x, y), (h + x, y), (h - y, x), (h + y, x)):
        if d == 0.0:
            continue
        s, w = side_nodes(along, -h, h, d, lam_max)
        rho = np.hypot(s - along, d)
        out[2] += d * chunked(lam, lambda lc: (special.j1(lc * rho) / rho * w).sum(axis=1))
    for comp, (p, along) in ((0, (x, y)), (1, (y, x))):
        for sign, off in ((1.0, p - h), (-1.0, p + h)):
            s, w = side_nodes(along, -h, h, off if off != 0 else 1e-3, lam_max)
            rho = np.hypot(s - along, off)
            out[comp] += sign * chunked(lam, lambda lc: (special.j0(lc * rho) * w).sum(axis=1))
    return lam * out


def loop_mean_geometry(lam, side):
    """S_z averaged over the loop's area: lambda^2 A (2/pi) int_0^(pi/2) sinc^2(lambda side cos/2) sinc^2(...)."""
    # panels short enough for the sinc's oscillation at the largest wavenumber
    n = int(math.ceil(0.5 * math.pi / min(0.02, 1.0 / (lam.max() * side))))
    phi, w = panels(np.linspace(0.0, 0.5 * math.pi, n + 1), 8)
    c, s = np.cos(phi), np.sin(phi)
    sinc = lambda v: np.sinc(v / math.pi)  # numpy's sinc is sin(pi v)/(pi v)
    ang = chunked(lam, lambda lc: (sinc(0.5 * lc * side * c) ** 2 * sinc(0.5 * lc * side * s) ** 2 * w).sum(axis=1))
    return lam * lam * side * side * (2.0 / math.pi) * ang


def circle_geometry(lam, side):
    """S_z at the centre of the circle of the square's area."""
    a = side / math.sqrt(math.pi)
    return 2.0 * math.pi * a * lam * special.j1(lam * a)


def talbot_nodes(t):
    """Fixed Talbot (Abate and Valko 2004): nodes p and weights for time t, in extended precision."""
    M = TALBOT_M
    L = np.longdouble
    theta = np.arange(1, M, dtype=L) * L(math.pi) / M
    cot = 1 / np.tan(theta)
    r = L(2 * M) / (5 * L(t))
    p = np.concatenate([[r], r * theta * (cot + 1j)]).astype(np.clongdouble)
    sig = theta + (theta * cot - 1) * cot
    w = np.concatenate([[L(0.5)], 1 + 1j * sig]).astype(np.clongdouble)
    return p, w * np.exp(p * L(t)) * r / M


def reflection(lam, p, res, thk):
    """R and r0 of the layered earth at wavenumbers lam (column) and p (row)."""
    u = [np.sqrt(lam * lam + p * (np.longdouble(MU0) / np.longdouble(rr))) for rr in res]
    uh = u[-1]
    for n in range(len(res) - 2, -1, -1):
        th = np.tanh(u[n] * np.longdouble(thk[n]))
        uh = u[n] * (uh + u[n] * th) / (u[n] + uh * th)
    return (lam - uh) / (lam + uh), (lam - u[0]) / (lam + u[0])


def step_responses(model, geo, lam, wl):
    """Step responses of every geometry factor (rows of geo) on the ln t grid: exact and half-space."""
    res, thk = model
    t = np.exp(LN_T)
    smax = max(1.0 / r for r in res)
    out = np.zeros((2, geo.shape[0], t.size))
    for i, ti in enumerate(t):
        keep = lam * lam * ti / (MU0 * smax) < 150.0
        lk = lam[keep].astype(np.longdouble)[:, None]
        p, w = talbot_nodes(ti)
        R, r0 = reflection(lk, p[None, :], res, thk)
        g = (geo[:, keep] * wl[keep] * (MU0 / (4 * math.pi))).astype(np.longdouble)
        out[0, :, i] = g @ (R * w).real.sum(axis=1)
        out[1, :, i] = g @ (r0 * w).real.sum(axis=1)
    return out


def kernel_edges(points, lo, hi):
    pts = sorted({p for p in points if lo <= p <= hi} | {lo, hi})
    edges = [pts[0]]
    for a, b in zip(pts[:-1], pts[1:]):
        n = min(max(1, int(math.ceil(math.log(b / a) / 0.05))), 4000)
        edges.extend(np.geomspace(a, b, n + 1)[1:])
    return np.array(edges)


def trapezoid(s, a, b, r):
    """Density of t + tau for t uniform on [a, b] and tau uniform on [0, r]."""
    f = lambda c: np.maximum(s - c, 0.0)
    return (f(a) - f(b) - f(a + r) + f(b + r)) / (r * (b - a))


def window_means(spl, a, b, r):
    """Mean of the step response over ramp r and window [a, b]."""
    if r == 0.0:
        s, w = panels(kernel_edges([a, b], a, b), 8)
        return spl(np.log(s)) @ w / (b - a)
    s, w = panels(kernel_edges([a, b, a + r, b + r], a, b + r), 8)
    return spl(np.log(s)) @ (w * trapezoid(s, a, b, r))


def splines(resp):
    return interpolate.CubicSpline(LN_T, resp, axis=-1)


def self_checks(lam, wl):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    # the mpmath table of tools/forward_reference.py: a 100 m loop, a 10 us ramp
    ref = os.path.join(root, "tests", "data", "tem_physics", "forward_reference.txt")
    rows = [l.split() for l in open(ref) if l.startswith("window ")]
    models = [([100.0, 10.0, 100.0], [30.0, 40.0]), ([100.0], [])]
    recv = [(0.0, 0.0), (30.0, 20.0), (120.0, 60.0), (150.0, 0.0)]
    geo = np.concatenate([geometry(lam, 100.0, x, y) for x, y in recv])
    worst = 0.0
    for m, mod in enumerate(models):
        spl = splines(step_responses(mod, geo, lam, wl)[0])
        want = np.array([[float(v) for v in row[3:]] for row in rows])[:, m * 12:(m + 1) * 12]
        got = np.array([window_means(spl, float(row[1]), float(row[2]), 1.0e-5) for row in rows])
        scale = np.abs(want).max(axis=0)
        worst = max(worst, (np.abs(got - want) / np.where(scale > 0, scale, 1)).max())
    if worst > 2e-6:
        sys.exit(f"check against the mpmath table failed: {worst:.2e}")
    uniform = ([100.0], [])
    geo = np.stack([geometry(lam, 100.0, 0.0, 0.0)[2], circle_geometry(lam, 100.0)])
    spl = splines(step_responses(uniform, geo, lam, wl)[0])
    centre = float(spl(math.log(1e-3))[0])
    if abs(centre - 4.98911e-9) > 2e-5 * 4.98911e-9:
        sys.exit(f"centre check failed: {centre:.6e}")
    # the circle over the uniform earth: (1/(sigma a^3)) [3 erf(x) - (2/sqrt pi) x (3 + 2 x^2) e^(-x^2)],
    # x = theta a = sqrt(mu0 sigma/(4 t)) a
    a, sig = 100.0 / math.sqrt(math.pi), 0.01
    circle = 0.0
    for t in (1e-5, 1e-4, 1e-3):
        x = math.sqrt(MU0 * sig / (4 * t)) * a
        want = (3 * math.erf(x) - 2 / math.sqrt(math.pi) * x * (3 + 2 * x * x) * math.exp(-x * x)) / (sig * a**3)
        circle = max(circle, abs(float(spl(math.log(t))[1]) / want - 1))
    if circle > 2e-5:
        sys.exit(f"circle check failed: {circle:.2e}")
    # the loop mean against the mean of the receivers' factors over a Gauss grid of a quadrant of the 20 m loop
    small = lam[lam < 0.5]
    x, w = gauss(24)
    mean = np.zeros(small.size)
    for xi, wi in zip(10.0 * x, w):
        for yi, wj in zip(10.0 * x, w):
            mean += wi * wj * geometry(small, 20.0, xi, yi)[2]
    got = loop_mean_geometry(small, 20.0)
    grid = float(np.abs(got - mean).max() / np.abs(mean).max())
    if grid > 1e-6:
        sys.exit(f"loop mean check failed: {grid:.2e}")
    return worst, centre, circle, grid


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "tests", "data", "tem_physics", "forward_windows_reference.txt")
    lam, wl = lambda_grid()
    worst, centre, circle, grid = self_checks(lam, wl)
    print(f"checks: mpmath table {worst:.1e}, centre {centre:.6e}, circle {circle:.1e}, loop mean {grid:.1e}",
          flush=True)
    lines = [
        "# Window means of -dB/dt (T/s per A) of square loops centred at the origin on layered earths, after a",
        "# linear turn-off ramp (or none); made by tools/forward_reference_windows.py.",
        f"# self-checks: mpmath table within {worst:.1e}; uniform 100 ohm-m centre step response at 1 ms {centre:.6e};",
        f"# circle against its closed form {circle:.1e}; loop mean against a receiver grid {grid:.1e}",
        "# exact: the layered earth; halfspace: the top layer alone; begin, end: the exact response at the instants",
        "# the window begins and ends; mean: the vertical response averaged over the loop's area, exact and",
        "# halfspace; circle: the vertical response at the centre of the circle of the loop's area, exact",
        f"frequency {FREQ:g}",
        "ramps " + " ".join(f"{r:.1e}" for r in RAMPS),
    ]
    for name, (res, thk) in MODELS.items():
        lines.append("model " + name + " " + " ".join(f"{r:g}" for r in res) + " | " + " ".join(f"{h:g}" for h in thk))
    for side, recv in LOOPS.items():
        lines.append(f"loop {side:g} receivers " + " ".join(f"{x:g},{y:g}" for x, y in recv))
    lines.append("# value model loop ramp window_begin window_end form, then per receiver vx vy vz (exact, halfspace,")
    lines.append("# begin, end), the exact and halfspace means (mean) or the exact value (circle)")
    for side, recv in LOOPS.items():
        geo = np.concatenate([geometry(lam, side, x, y) for x, y in recv] +
                             [loop_mean_geometry(lam, side)[None, :], circle_geometry(lam, side)[None, :]])
        nr = 3 * len(recv)
        for name, model in MODELS.items():
            tot, hs = (splines(r) for r in step_responses(model, geo, lam, wl))
            for ramp in RAMPS:
                for a, b in WINDOWS:
                    exact = window_means(tot, a, b, ramp)
                    half = window_means(hs, a, b, ramp)
                    edges = [window_means(tot, c, c * (1.0 + 1.0e-4), ramp) for c in (a, b)]
                    rows = (("exact", exact[:nr]), ("halfspace", half[:nr]), ("begin", edges[0][:nr]),
                            ("end", edges[1][:nr]), ("mean", [exact[nr], half[nr]]), ("circle", [exact[nr + 1]]))
                    for form, v in rows:
                        lines.append(f"value {name} {side:g} {ramp:.1e} {a:.6e} {b:.6e} {form} " +
                                     " ".join(f"{x:.9e}" for x in v))
            print(f"loop {side:g} {name} done", flush=True)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
