#!/usr/bin/python3
"""Window values of a square loop on a layered earth, exact and as designed.

Writes tests/data/tem_physics/forward_windows_reference.txt: for two layered
earths, five receivers, three linear turn-off ramps and 30 windows (1 us to 10 ms, 1 % wide, at
least 1 us), the
window means of the response (-dB/dt, T/s per ampere, positive at the loop
centre) in two forms:

  exact   the response of the layered earth;
  design  the half-space response of the top layer (exact) plus the layered
          correction as the engine's forward model is designed to form it:
          the correction kernel (reflection coefficient of the layered earth
          minus that of the top half-space) carries the height factor
          e^(-0.1 lambda) and its frequency samples the Gaussian low-pass
          exp(-(omega/omega_c)^2), omega_c = 8 pi / ramp.

It also writes the height factor's share alone (form "height": the design
without the low-pass), the half-space part alone (form "halfspace"), and the
design response at the instants the window begins and ends (forms "begin" and
"end", the ramp's mean of the step response at that instant): where their
signs differ the response changes sign within the window, and its mean is a
difference of larger parts.

How (independent of the engine: no digital filter, no spline, 8-byte and
better arithmetic only):
  - Each component is a wavenumber integral (mu0/4pi) int S_c(lambda)
    h(lambda, t) dlambda. S_c is the loop's geometry factor (the loop area of
    vertical dipoles turned into its boundary for z, the J0 line integrals of
    the sides across the component for x and y), by composite Gauss-Legendre
    quadrature along each side; h is the inverse Laplace transform of the
    reflection coefficient (surface-impedance recursion), by the fixed
    Talbot method at every wavenumber and time of a grid 0.02 apart in ln t.
  - The step response is interpolated in ln t by a cubic spline and averaged
    over the ramp and the window as one integral against their trapezoid
    kernel, by composite Gauss-Legendre quadrature split at its corners.
  - The low-pass is a multiplication of the sine transform's samples by a
    Gaussian: in time, the odd continuation of the correction's step
    response convolved with a Gaussian of variance 2/omega_c^2. Averaged over
    ramp and window, that is the correction's step response integrated
    against the trapezoid kernel convolved with the Gaussian (closed form in
    erf), folded at t = 0.

Checks built in: against tests/data/tem_physics/forward_reference.txt (made
by tools/forward_reference.py with mpmath at 25 digits, another method of
inversion and of wavenumber integration) to 2e-6 of each case's largest
value, and the uniform 100 ohm-m step response at the centre at 1 ms,
4.98911E-9.

Run: /usr/bin/python3 tools/forward_reference_windows.py  (about a minute)
"""

import math
import os
import sys

import numpy as np
from scipy import interpolate, special

MU0 = 4e-7 * math.pi
LOOP = 100.0
FREQ = 25.0
RAMPS = [1.0e-6, 1.0e-5, 1.0e-4]
# 30 windows beginning 1 us to 10 ms after the turn-off, log-spaced, each 1 % of its begin wide but not
# shorter than the 1 us over which the forward model averages any shorter window
WINDOWS = [(t, t + max(0.01 * t, 1.0e-6)) for t in (1.0e-6 * 10.0 ** (4.0 * i / 29.0) for i in range(30))]
MODELS = {
    "three": ([100.0, 10.0, 1000.0], [20.0, 50.0]),
    "five": ([30.0, 300.0, 5.0, 100.0, 20.0], [10.0, 30.0, 40.0, 100.0]),
}
RECEIVERS = [(0.0, 0.0), (30.0, 20.0), (45.0, 0.0), (150.0, 0.0), (300.0, 100.0)]

TALBOT_M = 22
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


def geometry(lam, x, y):
    """S_x, S_y, S_z at wavenumbers lam for a receiver at (x, y)."""
    h = LOOP / 2
    lam_max = lam.max()
    out = np.zeros((3, lam.size))
    # z: sides as (distance receiver -> side along the outward normal, receiver's along-coordinate)
    for d, along in ((h - x, y), (h + x, y), (h - y, x), (h + y, x)):
        if d == 0.0:
            continue
        s, w = side_nodes(along, -h, h, d, lam_max)
        rho = np.hypot(s - along, d)
        for c in range(0, lam.size, 512):
            lc = lam[c:c + 512, None]
            out[2, c:c + 512] += d * (special.j1(lc * rho) / rho * w).sum(axis=1)
    for comp, (p, along) in ((0, (x, y)), (1, (y, x))):
        for sign, off in ((1.0, p - h), (-1.0, p + h)):
            s, w = side_nodes(along, -h, h, off if off != 0 else 1e-3, lam_max)
            rho = np.hypot(s - along, off)
            for c in range(0, lam.size, 512):
                lc = lam[c:c + 512, None]
                out[comp, c:c + 512] += sign * (special.j0(lc * rho) * w).sum(axis=1)
    return lam * out


def talbot_nodes(t):
    """Fixed Talbot (Abate and Valko 2004): nodes p and weights for times t."""
    M = TALBOT_M
    theta = np.arange(1, M) * math.pi / M
    cot = 1.0 / np.tan(theta)
    r = 2.0 * M / (5.0 * t)[:, None]
    p = np.concatenate([r, r * theta * (cot + 1j)], axis=1)
    sig = theta + (theta * cot - 1.0) * cot
    w = np.concatenate([0.5 * np.ones((t.size, 1)), (1.0 + 1j * sig) * np.ones((t.size, 1))], axis=1)
    w = w * np.exp(p * t[:, None]) * r / M
    return p, w


def reflection(lam, p, res, thk):
    """R and r0 of the layered earth at wavenumbers lam (column) and p (row)."""
    u = [np.sqrt(lam * lam + p * (MU0 / rr)) for rr in res]
    uh = u[-1]
    for n in range(len(res) - 2, -1, -1):
        th = np.tanh(u[n] * thk[n])
        uh = u[n] * (uh + u[n] * th) / (u[n] + uh * th)
    return (lam - uh) / (lam + uh), (lam - u[0]) / (lam + u[0])


def step_responses(model, geo, lam, wl):
    """Step responses on the ln t grid: exact, half-space, correction with height factor."""
    res, thk = MODELS[model]
    t = np.exp(LN_T)
    smax = max(1.0 / r for r in res)
    out = np.zeros((3,) + geo.shape[:2] + (t.size,))
    for i, ti in enumerate(t):
        keep = lam * lam * ti / (MU0 * smax) < 150.0
        lk = lam[keep][:, None]
        p, w = talbot_nodes(np.array([ti]))
        R, r0 = reflection(lk, p, res, thk)
        h_tot = (R * w).real.sum(axis=1)
        h_hs = (r0 * w).real.sum(axis=1)
        h_cor = ((R - r0) * w).real.sum(axis=1) * np.exp(-0.1 * lk[:, 0])
        g = geo[:, :, keep] * wl[keep] * (MU0 / (4 * math.pi))
        out[0, :, :, i] = g @ h_tot
        out[1, :, :, i] = g @ h_hs
        out[2, :, :, i] = g @ h_cor
    return out


def kernel_edges(points, lo, hi, width):
    pts = sorted({p for p in points if lo <= p <= hi} | {lo, hi})
    edges = [pts[0]]
    for a, b in zip(pts[:-1], pts[1:]):
        n = max(1, int(math.ceil(math.log(b / a) / 0.05)) if a > 0 else 1)
        if 0 < width and b - a < 20 * width:
            n = max(n, int(math.ceil((b - a) / width)))
        n = min(n, 4000)
        edges.extend(np.geomspace(a, b, n + 1)[1:] if a > 0 else np.linspace(a, b, n + 1)[1:])
    return np.array(edges)


def trapezoid(s, a, b, r):
    """Density of t + tau for t uniform on [a, b] and tau uniform on [0, r]."""
    f = lambda c: np.maximum(s - c, 0.0)
    return (f(a) - f(b) - f(a + r) + f(b + r)) / (r * (b - a))


def trapezoid_gauss(s, a, b, r, sd):
    """The trapezoid density convolved with a Gaussian of standard deviation sd."""
    def g(c):
        z = (s - c) / sd
        return (s - c) * special.ndtr(z) + sd * np.exp(-0.5 * z * z) / math.sqrt(2 * math.pi)
    return (g(a) - g(b) - g(a + r) + g(b + r)) / (r * (b - a))


def window_means(spl, a, b, r, sd=None):
    """Mean of the step response over ramp r and window [a, b]; with sd, low-passed."""
    if sd is None:
        s, w = panels(kernel_edges([a, b, a + r, b + r], a, b + r, 0.0), 8)
        return spl(np.log(s)) @ (w * trapezoid(s, a, b, r))
    lo = max(math.exp(LN_T[0]), a - 9 * sd)
    hi = b + r + 9 * sd
    pts = [a, b, a + r, b + r]
    pts += [p + k * sd for p in pts for k in (-6, -3, -1, 1, 3, 6)]
    s, w = panels(kernel_edges(pts, lo, hi, sd), 8)
    k = trapezoid_gauss(s, a, b, r, sd) - trapezoid_gauss(-s, a, b, r, sd)
    return spl(np.log(s)) @ (w * k)


def splines(resp):
    return interpolate.CubicSpline(LN_T, resp, axis=-1)


def self_checks(lam, wl):
    # mpmath reference of tools/forward_reference.py
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ref = os.path.join(root, "tests", "data", "tem_physics", "forward_reference.txt")
    rows = [l.split() for l in open(ref) if l.startswith("window ")]
    models = {"layered": ([100.0, 10.0, 100.0], [30.0, 40.0]), "uniform": ([100.0], [])}
    recv = [(0.0, 0.0), (30.0, 20.0), (120.0, 60.0), (150.0, 0.0)]
    geo = np.array([geometry(lam, x, y) for x, y in recv])
    worst = 0.0
    for m, (name, mod) in enumerate(models.items()):
        MODELS[name] = mod
        spl = splines(step_responses(name, geo, lam, wl)[0])
        want = np.array([[float(v) for v in row[3:]] for row in rows])[:, m * 12:(m + 1) * 12]
        got = np.array([window_means(spl, float(row[1]), float(row[2]), 1.0e-5).ravel() for row in rows])
        scale = np.abs(want).max(axis=0)
        worst = max(worst, (np.abs(got - want) / np.where(scale > 0, scale, 1)).max())
        del MODELS[name]
    if worst > 2e-6:
        sys.exit(f"check against the mpmath table failed: {worst:.2e}")
    MODELS["uniform"] = ([100.0], [])
    geo = np.array([geometry(lam, 0.0, 0.0)])
    spl = splines(step_responses("uniform", geo, lam, wl)[0])
    del MODELS["uniform"]
    v = float(spl(math.log(1e-3))[0, 2])
    if abs(v - 4.98911e-9) > 2e-5 * 4.98911e-9:
        sys.exit(f"centre check failed: {v:.6e}")
    return worst, v


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "tests", "data", "tem_physics", "forward_windows_reference.txt")
    lam, wl = lambda_grid()
    worst, centre = self_checks(lam, wl)
    print(f"checks: mpmath table within {worst:.1e} of each case's largest, centre {centre:.6e}", flush=True)
    geo = np.array([geometry(lam, x, y) for x, y in RECEIVERS])
    lines = [
        "# Window means of -dB/dt (T/s per A) of a 100 m square loop centred at the origin on layered earths,",
        "# after a linear turn-off ramp; made by tools/forward_reference_windows.py.",
        f"# self-checks: mpmath table within {worst:.1e}; uniform 100 ohm-m centre step response at 1 ms {centre:.6e}",
        "# exact: the layered earth; design: top half-space exact plus the correction with the height factor",
        "# e^(-0.1 lambda) and the low-pass exp(-(omega/omega_c)^2), omega_c = 8 pi/ramp; height: the design without",
        "# the low-pass; halfspace: top layer alone; begin, end: the design at the instants the window begins and ends",
        f"loop {LOOP:g} {LOOP:g}",
        f"frequency {FREQ:g}",
    ]
    for name, (res, thk) in MODELS.items():
        lines.append("model " + name + " " + " ".join(f"{r:g}" for r in res) + " | " + " ".join(f"{h:g}" for h in thk))
    lines.append("receivers " + " ".join(f"{x:g},{y:g}" for x, y in RECEIVERS))
    lines.append("# value model ramp window_begin window_end form then per receiver: vx vy vz")
    for name in MODELS:
        tot, hs, cor = (splines(r) for r in step_responses(name, geo, lam, wl))
        for ramp in RAMPS:
            sd = math.sqrt(2.0) * ramp / (8.0 * math.pi)
            for a, b in WINDOWS:
                exact = window_means(tot, a, b, ramp)
                half = window_means(hs, a, b, ramp)
                height = half + window_means(cor, a, b, ramp)
                design = half + window_means(cor, a, b, ramp, sd)
                edges = [window_means(hs, c, c * (1.0 + 1.0e-4), ramp) +
                         window_means(cor, c, c * (1.0 + 1.0e-4), ramp, sd) for c in (a, b)]
                for form, v in (("exact", exact), ("design", design), ("height", height), ("halfspace", half),
                                ("begin", edges[0]), ("end", edges[1])):
                    lines.append(f"value {name} {ramp:.1e} {a:.6e} {b:.6e} {form} " +
                                 " ".join(f"{x:.9e}" for x in v.ravel()))
        print(name, "done", flush=True)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
