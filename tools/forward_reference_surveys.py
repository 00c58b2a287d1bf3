#!/usr/bin/python3
"""Window values of survey geometries on layered earths: the exact responses.

Writes tests/data/tem_physics/forward_surveys_reference.txt: the window means
of -dB/dt (T/s per ampere, positive at the loop centre) of

  - a 200 m x 50 m loop with receivers at the centre, inside (40, 10), 60 m
    and 35 m off the long side (0, 85), (0, 60) and 60 m off the short side
    (160, 0);
  - a 400 m square loop with receivers at the centre, 50 m and 1 m inside a
    wire (150, 0), (199, 0) and 100 m and 600 m outside it (300, 0), (800, 0);
  - a 100 m square loop with a receiver at the centre;

over a seven-layer earth, a 1 ohm-m half-space, a thin conductor under a
resistive cover, a resistor over a conductor and a model whose response falls
many decades within the windows (a 0.1 m skin of 64 ohm-m over 9.9 km of
98,700 ohm-m over 0.28 ohm-m, a trial model of the bundled survey line); after
a step turn-off and linear ramps of 5 us and 0.3 ms, in 30 windows 10 % wide
from 2 us to 50 ms, and the many-decade model also in the 20 windows of the
bundled line after its 20 us ramp. The forms are those of
tools/forward_reference_windows.py: exact, halfspace (the top layer alone),
begin and end (the exact response at the instants the window begins and
ends), mean (the vertical response averaged over the loop's area) and circle
(the vertical response at the centre of the circle of the loop's area), the
last two exact and of the top layer's half-space.

How: by the functions of tools/forward_reference_windows.py (fixed Talbot
inversion in extended precision at every wavenumber of a composite
Gauss-Legendre grid, geometry factors by Gauss-Legendre quadrature along the
loop's sides, cubic splines in ln t, ramp and window kernels by quadrature;
no digital filter), with these additions:
  - rectangular loops: the sides' integrals and the area mean of a loop of
    sides lx and ly (the square is the case lx = ly, and is checked to give
    the square's own geometry factors bit for bit);
  - a loop's wavenumber panels shrink with its farthest receiver's largest
    distance to the wire, so that a panel spans no more than 7 radians of the
    Bessel functions' oscillation (0.0069 1/m for the 400 m loop, whose
    receiver 600 m out was 64 % off at 2 us on 0.02 1/m panels; the others
    keep fr's 0.02);
  - the Talbot sums invert R + 1 rather than R (the same response for t > 0):
    the constant part of R no longer cancels in the sums;
  - the wavenumbers are cut where every layer's depth, sheet and diffusion
    factors exp(-2 lambda z - 2 lambda t/(mu0 sigma h) - lambda^2 t/(mu0 sigma))
    have fallen below e^-150 (fr cuts at the diffusion factor of the most
    conductive layer alone): beyond, the Talbot sums hold only their rounding,
    which over the wider range was 1e-4 of the many-decade model's late
    response (a conductor under 9.9 km of resistor, under a skin that decays
    as a sheet);
  - the time grid runs from 1 us to 60 ms.

Checks built in (figures written into the file's header):
  - forward_reference_windows.py's own checks on this wavenumber grid: the
    mpmath table of tools/forward_reference.py, the uniform 100 ohm-m centre
    of the 100 m loop at 1 ms, the circle's closed form, the loop mean;
  - the rectangle's loop mean against the mean of its receivers' factors
    over a Gauss grid of the loop;
  - every half-space step response at every receiver, 2 us to 50 ms, against
    the area integral of the vertical dipole's closed form (Ward and Hohmann
    1988), taken as the boundary integral of the closed form of the circle's
    centre about the receiver; the circles against that closed form;
  - the many-decade model at the 100 m loop's centre against an independent
    computation in mpmath at 40 digits (mpmath's Talbot inversion and
    adaptive quadrature over the wavenumber, tools/forward_reference.py's
    reflection coefficient and geometry);
  - at every receiver of the two large loops, the step responses against a
    finer setting (wavenumber panels half as wide, twice as many panels below
    0.02 1/m, the cut at e^-200 rather than e^-150, 32 Talbot nodes rather
    than 28), computed directly at 25 times from 2 us to 50 ms, against the
    normal setting's splines there; the largest difference of the three
    components' largest at each time.

Run:
  /usr/bin/python3 tools/forward_reference_surveys.py
      regenerates the whole file with all the checks: about 8 minutes with
      the default 4 processes (--jobs N; each process is one model under one
      loop, and takes one core);
  /usr/bin/python3 tools/forward_reference_surveys.py --check [--cases seven:rect,one:square400]
      recomputes the cases named (default: all) and compares them with the
      committed file (or --table): each value to 1e-6 (--tol) of the largest
      of its column, case, ramp and form within a decade of time about it;
      writes nothing (all cases: about 2 minutes with 4 processes);
  /usr/bin/python3 tools/forward_reference_surveys.py --quick
      the same for the 1 ohm-m half-space under the rectangle and the
      many-decade model under the 100 m loop: under a minute on 2 cores.
"""

import argparse
import math
import os
import sys
import time
import warnings
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from scipy import integrate, special

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import forward_reference_windows as fr  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "tests", "data", "tem_physics", "forward_surveys_reference.txt")
MU0 = fr.MU0
FREQ = 5.0
RAMPS = [0.0, 5.0e-6, 3.0e-4]
MODELS = {
    "seven": ([50.0, 300.0, 10.0, 100.0, 3.0, 30.0, 500.0], [10.0, 20.0, 15.0, 40.0, 10.0, 100.0]),
    "one": ([1.0], []),
    "thin": ([300.0, 0.5, 300.0], [100.0, 5.0]),
    "resistive": ([1000.0, 10.0], [50.0]),
    "decades": ([64.0, 98700.0, 0.28], [0.1, 9900.0]),
}
# name: sides along x and y, receivers
LOOPS = {
    "rect": (200.0, 50.0, [(0.0, 0.0), (40.0, 10.0), (0.0, 85.0), (0.0, 60.0), (160.0, 0.0)]),
    "square400": (400.0, 400.0, [(0.0, 0.0), (150.0, 0.0), (199.0, 0.0), (300.0, 0.0), (800.0, 0.0)]),
    "square100": (100.0, 100.0, [(0.0, 0.0)]),
}
# the windows of the bundled survey line (examples/line10_inloop.ivx): centres and widths in ms
LINE10_MS = [(1.0e-2, 2.5e-3), (1.4217e-2, 3.5541e-3), (2.0211e-2, 5.0528e-3), (2.8733e-2, 7.1833e-3),
             (4.0849e-2, 1.0212e-2), (5.8073e-2, 1.4518e-2), (8.2559e-2, 2.0640e-2), (0.1174, 2.9343e-2),
             (0.1669, 4.1715e-2), (0.2372, 5.9305e-2), (0.3372, 8.4311e-2), (0.4794, 0.1199), (0.6816, 0.1704),
             (0.969, 0.2423), (1.378, 0.3444), (1.958, 0.4896), (2.784, 0.6961), (3.958, 0.9896), (5.627, 1.407),
             (8.0, 2.0)]
WINDOWS = {
    # 30 windows 10 % wide, log-spaced, the first beginning at 2 us and the last ending at 50 ms
    "standard": [(t, 1.1 * t) for t in np.geomspace(2.0e-6, 0.05 / 1.1, 30)],
    "line10": [((c - 0.5 * w) * 1e-3, (c + 0.5 * w) * 1e-3) for c, w in LINE10_MS],
}
CASES = [(m, l, "standard", RAMPS) for l in ("rect", "square400") for m in ("seven", "one", "thin", "resistive")]
CASES += [("decades", "square100", "standard", RAMPS), ("decades", "square100", "line10", [2.0e-5])]

LN_T = np.arange(math.log(1.0e-6), math.log(6.0e-2), 0.02)
# the settings: wavenumber panel width (at most), panels below 0.02 1/m, top of the grid, diffusion cut,
# Talbot nodes
NORMAL = dict(step=0.02, low=40, top=7.0, cut=150.0, talbot=28)
FINER = dict(step=0.01, low=80, top=7.0, cut=200.0, talbot=32)
CHECK_TIMES = np.geomspace(2.0e-6, 5.0e-2, 25)


def lambda_grid(step, low, top):
    """fr.lambda_grid with a panel width, a number of panels below 0.02 and a top of one's own."""
    lo = np.geomspace(1.0e-6, 0.02, low)
    hi = np.arange(0.02, top + 1e-12, step)
    return fr.panels(np.concatenate([lo, hi[1:]]), 10)


def geometry(lam, lx, ly, x, y):
    """S_x, S_y, S_z at wavenumbers lam for a receiver at (x, y) of an lx by ly loop (fr.geometry's sums)."""
    hx, hy = lx / 2, ly / 2
    lam_max = lam.max()
    out = np.zeros((3, lam.size))
    for d, along, h in ((hx - x, y, hy), (hx + x, y, hy), (hy - y, x, hx), (hy + y, x, hx)):
        if d == 0.0:
            continue
        s, w = fr.side_nodes(along, -h, h, d, lam_max)
        rho = np.hypot(s - along, d)
        out[2] += d * fr.chunked(lam, lambda lc: (special.j1(lc * rho) / rho * w).sum(axis=1))
    for comp, (p, along, hp, ha) in ((0, (x, y, hx, hy)), (1, (y, x, hy, hx))):
        for sign, off in ((1.0, p - hp), (-1.0, p + hp)):
            s, w = fr.side_nodes(along, -ha, ha, off if off != 0 else 1e-3, lam_max)
            rho = np.hypot(s - along, off)
            out[comp] += sign * fr.chunked(lam, lambda lc: (special.j0(lc * rho) * w).sum(axis=1))
    return lam * out


def mean_geometry(lam, lx, ly):
    """S_z averaged over the loop's area: lambda^2 A (2/pi) int_0^(pi/2) sinc^2(lambda lx cos/2) sinc^2(lambda ly sin/2)."""
    n = int(math.ceil(0.5 * math.pi / min(0.02, 1.0 / (lam.max() * max(lx, ly)))))
    phi, w = fr.panels(np.linspace(0.0, 0.5 * math.pi, n + 1), 8)
    c, s = np.cos(phi), np.sin(phi)
    sinc = lambda v: np.sinc(v / math.pi)  # numpy's sinc is sin(pi v)/(pi v)
    ang = fr.chunked(lam, lambda lc: (sinc(0.5 * lc * lx * c) ** 2 * sinc(0.5 * lc * ly * s) ** 2 * w).sum(axis=1))
    return lam * lam * lx * ly * (2.0 / math.pi) * ang


def reach(lx, ly, x, y):
    """The largest distance from (x, y) to the loop's wire."""
    return max(math.hypot(x - cx, y - cy) for cx in (-lx / 2, lx / 2) for cy in (-ly / 2, ly / 2))


def loop_grid(name, setting):
    """The loop's wavenumber grid: panels spanning at most 7 radians (3.5 in the finer setting) of the
    oscillation of the Bessel functions at its farthest receiver and of the sinc of its longer side."""
    lx, ly, recv = LOOPS[name]
    rho = max([max(lx, ly)] + [reach(lx, ly, x, y) for x, y in recv])
    width = min(setting["step"], setting["step"] / NORMAL["step"] * 7.0 / rho)
    return lambda_grid(width, setting["low"], setting["top"])


def factor_rows(item):
    """Geometry factors of one receiver (x, y, z) or of the loop mean and the circle, on the loop's grid."""
    name, setting, k = item
    lx, ly, recv = LOOPS[name]
    lam, _ = loop_grid(name, setting)
    if k is None:
        return np.stack([mean_geometry(lam, lx, ly), fr.circle_geometry(lam, math.sqrt(lx * ly))])
    return geometry(lam, lx, ly, *recv[k])


def loop_factors(pool, names, setting):
    """Per loop: its wavenumber grid and weights and the rows of receivers' x, y, z, the mean and the circle."""
    items = [(n, setting, k) for n in names for k in list(range(len(LOOPS[n][2]))) + [None]]
    rows = list(pool.map(factor_rows, items))
    out = {}
    for n in names:
        out[n] = loop_grid(n, setting) + (np.concatenate([r for (m, _, _), r in zip(items, rows) if m == n]),)
    return out


def wavenumber_cut(model, t, cut):
    """The wavenumber beyond which every layer's depth and diffusion factors, exp(-2 lambda z - lambda^2 t/(mu0
    sigma)), have fallen below e^-cut.

    A conductor that lies deep under resistors counts by its depth, not by its conductivity alone: past this
    wavenumber the Talbot sums hold nothing but their rounding, which, summed over a range of wavenumbers far
    wider than the response's, was a part in ten thousand of a response fallen eight decades.
    """
    res, thk = model
    top = 0.0
    for z, r, h in zip(np.concatenate([[0.0], np.cumsum(thk)]), res, list(thk) + [math.inf]):
        a = t * r / MU0
        # a layer thin against its skin depth decays as a sheet of its conductance: exp(-2 lambda t/(mu0 sigma h))
        b = z + t * r / (MU0 * h)
        top = max(top, (math.sqrt(b * b + a * cut) - b) / a)
    return top


def step_responses(model, lam, wl, geo, ln_t, cut, talbot):
    """Step responses (exact, half-space of the top layer) of the rows of geo at the times exp(ln_t)."""
    res, thk = model
    out = np.zeros((2, geo.shape[0], ln_t.size))
    saved, fr.TALBOT_M = fr.TALBOT_M, talbot
    try:
        for i, ti in enumerate(np.exp(ln_t)):
            # the layered earth's cut and its top layer's as a half-space
            tops = wavenumber_cut(model, ti, cut), wavenumber_cut(([res[0]], []), ti, cut)
            keep = lam < max(tops)
            lk = lam[keep]
            p, w = fr.talbot_nodes(ti)
            R, r0 = fr.reflection(lk.astype(np.longdouble)[:, None], p[None, :], res, thk)
            g = (geo[:, keep] * wl[keep] * (MU0 / (4 * math.pi))).astype(np.longdouble)
            out[0, :, i] = g @ np.where(lk < tops[0], ((R + 1) * w).real.sum(axis=1), 0.0)
            out[1, :, i] = g @ np.where(lk < tops[1], ((r0 + 1) * w).real.sum(axis=1), 0.0)
    finally:
        fr.TALBOT_M = saved
    return out


def circle_centre(t, a, sig):
    """-dBz/dt (T/s per A) at the centre of a circular loop of radius a on a uniform earth (Ward and Hohmann)."""
    x = np.sqrt(MU0 * sig / (4 * t)) * a
    big = 3 * special.erf(x) - 2 / math.sqrt(math.pi) * x * (3 + 2 * x * x) * np.exp(-x * x)
    # small x: the series (2/sqrt pi) sum_n>=2 (-1)^n 4 n (n - 1) x^(2n+1) / (n! (2n+1)), free of the cancellation
    xs = np.minimum(x, 1.0)
    small = np.zeros_like(xs)
    term = xs**5 / 2.0  # x^(2n+1)/n! at n = 2
    for n in range(2, 40):
        small += (-1) ** n * 4 * n * (n - 1) / (2 * n + 1) * term
        term = term * xs * xs / (n + 1)
    small *= 2 / math.sqrt(math.pi)
    return np.where(x < 1.0, small, big) / (sig * a**3)


def dipole_area_integral(t, sig, lx, ly, x, y):
    """The vertical half-space response at (x, y): the area integral of the vertical dipole's closed form.

    The dipole field depends on the distance alone, so over a wedge about the receiver it integrates to the
    closed form of a circle's centre; the wedges make the boundary integral (1/2 pi) sum d int C(rho)/rho^2 ds.
    """
    hx, hy = lx / 2, ly / 2
    total = 0.0
    for d, along, h in ((hx - x, y, hy), (hx + x, y, hy), (hy - y, x, hx), (hy + y, x, hx)):
        if d == 0.0:
            continue
        s, w = fr.side_nodes(along, -h, h, d, 2.0)
        rho = np.hypot(s - along, d)
        total += d * (circle_centre(t, rho, sig) / rho**2) @ w
    return total / (2 * math.pi)


def closed_form_checks(model_name, loop_name, hs_spline):
    """Worst relative differences of the half-space responses (receivers, circle) from their closed forms."""
    lx, ly, recv = LOOPS[loop_name]
    sig = 1.0 / MODELS[model_name][0][0]
    worst_recv = worst_circle = 0.0
    for t in CHECK_TIMES[::2]:
        got = hs_spline(math.log(t))
        for k, (x, y) in enumerate(recv):
            want = dipole_area_integral(t, sig, lx, ly, x, y)
            worst_recv = max(worst_recv, abs(got[3 * k + 2] / want - 1))
        want = circle_centre(t, math.sqrt(lx * ly / math.pi), sig)
        worst_circle = max(worst_circle, abs(got[3 * len(recv) + 1] / want - 1))
    return worst_recv, worst_circle


def run_case(job):
    """Rows of one model under one loop, for its window sets; with its checks."""
    model_name, loop_name, window_sets, normal, finer = job
    start = time.time()
    model = MODELS[model_name]
    recv = LOOPS[loop_name][2]
    nr = 3 * len(recv)
    fr.LN_T = LN_T
    tot, hs = (fr.splines(r) for r in step_responses(model, *normal, LN_T, NORMAL["cut"], NORMAL["talbot"]))
    lines = []
    for wname, ramps in window_sets:
        for ramp in ramps:
            for a, b in WINDOWS[wname]:
                exact = fr.window_means(tot, a, b, ramp)
                half = fr.window_means(hs, a, b, ramp)
                edges = [fr.window_means(tot, c, c * (1.0 + 1.0e-4), ramp) for c in (a, b)]
                rows = (("exact", exact[:nr]), ("halfspace", half[:nr]), ("begin", edges[0][:nr]),
                        ("end", edges[1][:nr]), ("mean", [exact[nr], half[nr]]),
                        ("circle", [exact[nr + 1], half[nr + 1]]))
                for form, v in rows:
                    lines.append(f"value {model_name} {loop_name} {ramp:.1e} {a:.6e} {b:.6e} {form} " +
                                 " ".join(f"{x:.9e}" for x in v))
    checks = {"closed": closed_form_checks(model_name, loop_name, hs)}
    if finer is not None:
        ln_c = np.log(CHECK_TIMES)
        lam, wl, geo = finer
        fine = step_responses(model, lam, wl, geo, ln_c, FINER["cut"], FINER["talbot"])[0]
        normal = tot(ln_c)
        per = []
        for k in range(len(recv)):
            d = np.abs(fine[3 * k:3 * k + 3] - normal[3 * k:3 * k + 3]).max(axis=0)
            rel = d / np.abs(fine[3 * k:3 * k + 3]).max(axis=0)
            per.append((float(rel.max()), float(CHECK_TIMES[rel.argmax()])))
        checks["finer"] = per
    return model_name, loop_name, lines, checks, time.time() - start


def square_checks(_):
    """forward_reference_windows.py's own checks on this grid; the rectangle's factors of a square are its own."""
    lam, wl = lambda_grid(NORMAL["step"], NORMAL["low"], NORMAL["top"])
    if not np.array_equal(lam, fr.lambda_grid()[0]):
        sys.exit("the normal wavenumber grid is not forward_reference_windows.py's")
    for x, y in ((0.0, 0.0), (30.0, 20.0), (45.0, 0.0), (150.0, 0.0)):
        if not np.array_equal(geometry(lam, 100.0, 100.0, x, y), fr.geometry(lam, 100.0, x, y)):
            sys.exit(f"the rectangle's geometry factors of the 100 m square at ({x:g}, {y:g}) are not the square's")
    if not np.array_equal(mean_geometry(lam, 20.0, 20.0), fr.loop_mean_geometry(lam, 20.0)):
        sys.exit("the rectangle's loop mean of the 20 m square is not the square's")
    fr.LN_T = LN_T
    return fr.self_checks(lam, wl)


def rect_mean_check(_):
    """The rectangle's loop mean against the mean of its receivers' factors over a Gauss grid of a quadrant."""
    lx, ly, _ = LOOPS["rect"]
    lam, _ = lambda_grid(NORMAL["step"], NORMAL["low"], NORMAL["top"])
    small = lam[lam < 10.0 / lx]  # up to ten radians of the sinc over the long side
    x, w = fr.gauss(24)
    mean = np.zeros(small.size)
    for xi, wi in zip(0.5 * lx * x, w):
        for yi, wj in zip(0.5 * ly * x, w):
            mean += wi * wj * geometry(small, lx, ly, xi, yi)[2]
    got = mean_geometry(small, lx, ly)
    return float(np.abs(got - mean).max() / np.abs(mean).max())


def mpmath_check(t):
    """The many-decade model's step response at the 100 m loop's centre at t, in mpmath at 40 digits."""
    import mpmath as mp

    import forward_reference as ref

    mp.mp.dps = 40
    res, thk = MODELS["decades"]
    if LOOPS["square100"][:2] != ref.LOOP:
        sys.exit("the 100 m loop is not forward_reference.py's")

    def kernel(lam):
        if lam == 0.0:
            return 0.0
        lm = mp.mpf(lam)
        h = mp.invertlaplace(lambda p: ref.reflection(lm, p, res, thk) + 1, mp.mpf(t), method="talbot")
        return float(h) * ref.geometry(lam, 0.0, 0.0)[2] * MU0 / (4 * math.pi)

    top = math.sqrt(80.0 * MU0 * max(1.0 / r for r in res) / t)  # the diffusion factor at e^-80
    # panels geometric below 0.1 1/m, then 0.1 wide (about a period of the Bessel functions)
    edges = [0.0] + sorted(set(np.geomspace(top * 1e-7, min(top, 0.1), 12)) | set(np.arange(0.2, top, 0.1)) | {top})
    panels = list(zip(edges[:-1], edges[1:]))
    # where the response has fallen many decades, a relative tolerance alone chases the transform's rounding
    # in panels that hold nothing: an absolute one from a first Gauss-Legendre estimate
    x, w = fr.gauss(10)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", integrate.IntegrationWarning)  # the sides' integrals, at 1e-11
        rough = sum((b - a) * sum(wi * kernel(a + (b - a) * xi) for xi, wi in zip(x, w)) for a, b in panels)
        total = sum(integrate.quad(kernel, a, b, limit=50, epsabs=1e-10 * abs(rough) / len(panels), epsrel=1e-9)[0]
                    for a, b in panels)
    return t, total


def header(checks):
    worst, centre, circle, grid = checks["square"]
    decades = checks["mpmath"]
    lines = [
        "# Window means of -dB/dt (T/s per A) of loops centred at the origin on layered earths, after a linear",
        "# turn-off ramp (or none); made by tools/forward_reference_surveys.py. A single turn-off: the base",
        "# frequency adds no earlier half-cycles.",
        "# exact: the layered earth; halfspace: the top layer alone; begin, end: the exact response at the instants",
        "# the window begins and ends; mean: the vertical response averaged over the loop's area, exact and",
        "# halfspace; circle: the vertical response at the centre of the circle of the loop's area, exact and",
        "# halfspace",
        f"# the square loops' checks: mpmath table {worst:.1e}, 100 m centre at 1 ms {centre:.6e}, circle {circle:.1e},"
        f" loop mean {grid:.1e}",
        f"# the rectangle's loop mean against a receiver grid: {checks['rect_mean']:.1e}",
        "# half-space step responses against the area integral of the dipole's closed forms "
        f"{checks['closed'][0]:.1e} (every receiver, 2 us to 50 ms); circles against their closed form "
        f"{checks['closed'][1]:.1e}",
        "# the many-decade model at the 100 m loop's centre against mpmath (40 digits) "
        f"{max(d for _, _, d in decades):.1e}: " + ", ".join(f"{v:.4e} at {t:g} s" for t, v, _ in decades),
    ]
    for loop_name, k, (d, t, model_name) in checks["finer"]:
        x, y = LOOPS[loop_name][2][k]
        lines.append(f"# finer setting, {loop_name} ({x:g}, {y:g}): {d:.1e} (largest: {model_name} at {t:.2e} s)")
    return lines


def body():
    lines = [f"frequency {FREQ:g}"]
    for name, (res, thk) in MODELS.items():
        lines.append("model " + name + " " + " ".join(f"{r:g}" for r in res) + " | " + " ".join(f"{h:g}" for h in thk))
    for name, (lx, ly, recv) in LOOPS.items():
        lines.append(f"loop {name} {lx:g} {ly:g} receivers " + " ".join(f"{x:g},{y:g}" for x, y in recv))
    for name, windows in WINDOWS.items():
        lines.append(f"windows {name} {len(windows)}")
    for m, l, w, ramps in CASES:
        lines.append(f"case {m} {l} {w} ramps " + " ".join(f"{r:.1e}" for r in ramps))
    lines.append("# value model loop ramp window_begin window_end form, then per receiver vx vy vz (exact, halfspace,")
    lines.append("# begin, end), the exact and halfspace values (mean, circle)")
    return lines


def cases_by_job(pairs):
    """One job per model and loop, with all the window sets its cases ask for, in the order of CASES."""
    out = {}
    for m, l, w, ramps in CASES:
        if pairs is None or (m, l) in pairs:
            out.setdefault((m, l), []).append((w, ramps))
    return out


def compare(lines, tol, table):
    """Worst differences of the rows from the table, per model and loop; False where beyond tol."""
    committed = {}
    for line in open(table):
        f = line.split()
        if f and f[0] == "value":
            committed[tuple(f[1:7])] = np.array([float(v) for v in f[7:]])
    groups = {}
    for line in lines:
        f = line.split()
        key = tuple(f[1:7])
        if key not in committed:
            print(f"not in the table: {' '.join(key)}")
            return False
        groups.setdefault((f[1], f[2], f[3], f[6]), []).append((key, np.array([float(v) for v in f[7:]])))
    worst = {}
    for (m, l, _, _), rows in groups.items():
        got = np.array([v for _, v in rows])
        want = np.array([committed[k] for k, _ in rows])
        # each value against the column's largest within a decade of time about it: a response that has
        # fallen many decades is held to its own size, one that changes sign to its size about the change
        begin = np.log(np.array([float(k[3]) for k, _ in rows]))
        near = np.abs(begin[:, None] - begin[None, :]) <= math.log(10.0)
        scale = np.array([np.abs(want[n]).max(axis=0) for n in near])
        d = np.abs(got - want) / np.where(scale > 0, scale, 1.0)
        worst[(m, l)] = max(worst.get((m, l), 0.0), float(d.max()))
    ok = True
    for (m, l), d in worst.items():
        verdict = "agrees" if d <= tol else "DIFFERS"
        ok = ok and d <= tol
        print(f"{m} under {l}: {verdict} with the table, largest difference {d:.1e} of the column's largest within"
              " a decade of time")
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed table; write nothing")
    ap.add_argument("--quick", action="store_true", help="--check on one:rect and decades:square100")
    ap.add_argument("--cases", help="model:loop pairs, comma-separated (default: all)")
    ap.add_argument("--jobs", type=int, default=4, help="processes (default 4)")
    ap.add_argument("--tol", type=float, default=1e-6, help="--check's tolerance (default 1e-6)")
    ap.add_argument("--output", default=TABLE, help="where to write the table (default: the committed one)")
    ap.add_argument("--table", default=TABLE, help="the table --check compares with (default: the committed one)")
    args = ap.parse_args()
    if args.quick:
        args.check, args.cases = True, args.cases or "one:rect,decades:square100"
    pairs = None
    if args.cases:
        pairs = {tuple(c.split(":")) for c in args.cases.split(",")}
        known = {(m, l) for m, l, _, _ in CASES}
        if not pairs <= known:
            sys.exit("unknown cases: " + ", ".join(f"{m}:{l}" for m, l in sorted(pairs - known)) +
                     "; known: " + ", ".join(f"{m}:{l}" for m, l in sorted(known)))
    full = not args.check
    if args.check and not os.path.isfile(args.table):
        sys.exit(f"no table to compare with: {args.table}")
    if full and pairs is not None:
        sys.exit("--cases needs --check: the table is written whole")
    by_job = cases_by_job(pairs)
    loops = sorted({l for _, l in by_job})
    big = [l for l in loops if l != "square100"]
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        normal = loop_factors(pool, loops, NORMAL)
        finer = loop_factors(pool, big, FINER) if full else {}
        jobs = [(m, l, sets, normal[l], finer.get(l)) for (m, l), sets in by_job.items()]
        cases = pool.map(run_case, jobs)
        extra = {}
        if full:
            extra["square"] = pool.submit(square_checks, None)
            extra["rect_mean"] = pool.submit(rect_mean_check, None)
            extra["mpmath"] = [pool.submit(mpmath_check, t) for t in (1.0e-5, 0.002784, 0.045)]
        results = {}
        for m, l, lines, checks, secs in cases:
            results[(m, l)] = (lines, checks)
            print(f"{m} under {l}: {secs:.0f} s; half-space against the closed forms {checks['closed'][0]:.1e},"
                  f" circle {checks['closed'][1]:.1e}", flush=True)
        lines = [line for key in by_job for line in results[key][0]]
        if not full:
            sys.exit(0 if compare(lines, args.tol, args.table) else 1)
        checks = {k: v.result() for k, v in extra.items() if k != "mpmath"}
        mp_values = [f.result() for f in extra["mpmath"]]
    checks["closed"] = tuple(max(c["closed"][i] for _, c in results.values()) for i in range(2))
    fr.LN_T = LN_T
    tot = fr.splines(step_responses(MODELS["decades"], *normal["square100"], LN_T, NORMAL["cut"],
                                    NORMAL["talbot"])[0])
    checks["mpmath"] = [(t, want, abs(float(tot(math.log(t))[2]) / want - 1)) for t, want in mp_values]
    checks["finer"] = []
    for loop_name in big:
        for k in range(len(LOOPS[loop_name][2])):
            worst = max((results[(m, loop_name)][1]["finer"][k] + (m,) for m in ("seven", "one", "thin", "resistive")),
                        key=lambda v: v[0])
            checks["finer"].append((loop_name, k, worst))
    with open(args.output, "w") as f:
        f.write("\n".join(header(checks) + body() + lines) + "\n")
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
