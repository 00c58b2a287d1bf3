#!/usr/bin/python3
"""Reference responses of a rectangular loop on a layered earth.

Writes tests/data/tem_physics/forward_reference.txt: the window values of
-dB/dt (T/s per ampere) after a linear turn-off ramp, for a three-layer model
and a uniform half-space, at the loop centre and at three receivers about
the loop. Nothing here uses digital filters: every integral is taken by
adaptive quadrature, so the table checks the engine's filter path.

  - Each component is a wavenumber integral of the TE reflection coefficient
    R(lambda, p) times a geometry factor of the loop:
        B_c = (mu0 I / 4 pi) * integral R(lambda) S_c(lambda) dlambda,
    S_z = lambda * sum over sides of d_side * integral J1(lambda rho)/rho ds
    (the loop area of vertical dipoles turned into its boundary), and
    S_x = lambda * (integral of J0 along the side x = +Lx/2 minus along
    x = -Lx/2), S_y likewise.
  - R comes from the surface-impedance recursion of the layered earth, with
    u_n = sqrt(lambda^2 + p mu0 sigma_n), p the Laplace variable.
  - For t > 0, -dB/dt of a step turn-off is (mu0/4 pi) * integral S_c h dlambda
    with h(lambda, t) the inverse Laplace transform of R; the ramp and window
    averages are second differences of the twice-integrated h, the inverse
    transform of (R + 1)/p^2, taken by Talbot's method in mpmath.
  - The lambda integral runs to where the window's diffusion factor
    exp(-lambda^2 t mu0 / sigma_max) has dropped below e^-80.

It also writes the time derivative of the step turn-off response of the
half-space TE coefficient (k - u)/(k + u), u^2 = k^2 + p mu sigma, at single
wavenumbers: minus its inverse Laplace transform, times the 1.25 that the
closed forms of the forward model carry.

Check built in: a uniform 100 ohm-m half-space, step turn-off, centre of a
100 m square loop at 1 ms gives 4.98911E-9 (a 2-D quadrature of the dipole
formula of Ward and Hohmann over the loop area).

Run: /usr/bin/python3 tools/forward_reference.py  (a few minutes on 16 cores)
"""

import functools
import math
import os
import sys

import mpmath as mp
import numpy as np
from scipy import integrate, special

MU0 = 4e-7 * math.pi
mp.mp.dps = 25

LOOP = (100.0, 100.0)
RAMP = 1.0e-5
FREQ = 25.0
WINDOWS = [(2.0e-5 * 2.0**i, 2.6e-5 * 2.0**i) for i in range(8)]
MODELS = {
    "layered": ([100.0, 10.0, 100.0], [30.0, 40.0]),
    "uniform": ([100.0], []),
}
# name, receiver x, y in the loop frame
RECEIVERS = [("centre", 0.0, 0.0), ("inside", 30.0, 20.0), ("outside", 120.0, 60.0), ("online", 150.0, 0.0)]


def reflection(lam, p, res, thk):
    """TE reflection coefficient seen from the air (mpmath)."""
    u = [mp.sqrt(lam * lam + p * MU0 / r) for r in res]
    uhat = u[-1]
    for n in range(len(res) - 2, -1, -1):
        t = mp.tanh(u[n] * thk[n])
        uhat = u[n] * (uhat + u[n] * t) / (u[n] + uhat * t)
    return (lam - uhat) / (lam + uhat)


def twice_integrated(lam, t, res, thk):
    """Inverse Laplace transform of (R + 1)/p^2 at t."""
    lam = mp.mpf(lam)
    return mp.invertlaplace(lambda p: (reflection(lam, p, res, thk) + 1) / (p * p), t, method="talbot")


def window_kernel(lam, model, window):
    res, thk = MODELS[model]
    tb, te = window
    h2 = [twice_integrated(lam, mp.mpf(t), res, thk) for t in (te + RAMP, te, tb + RAMP, tb)]
    return float((h2[0] - h2[1] - h2[2] + h2[3]) / (RAMP * (te - tb)))


def side_integral(fun, a, b):
    v, _ = integrate.quad(fun, a, b, limit=800, epsabs=0.0, epsrel=1e-11)
    return v


def geometry(lam, x, y):
    """S_x, S_y, S_z of the loop at wavenumber lam for a receiver at (x, y)."""
    hx, hy = LOOP[0] / 2, LOOP[1] / 2
    if lam == 0.0:
        return np.zeros(3)

    def j1_over(d, along):
        def f(s):
            rho = math.hypot(s - along, d)
            return special.j1(lam * rho) / rho if rho > 0 else lam / 2
        return f

    # sides as (signed distance receiver -> side along the outward normal,
    # along-coordinate of the receiver, side ends)
    sz = 0.0
    for d, along, a, b in ((hx - x, y, -hy, hy), (hx + x, y, -hy, hy), (hy - y, x, -hx, hx), (hy + y, x, -hx, hx)):
        if d != 0.0:
            sz += d * side_integral(j1_over(d, along), a, b)

    def j0_line(d, along, a, b):
        return side_integral(lambda s: special.j0(lam * math.hypot(s - along, d)), a, b)

    sx = j0_line(x - hx, y, -hy, hy) - j0_line(x + hx, y, -hy, hy)
    sy = j0_line(y - hy, x, -hx, hx) - j0_line(y + hy, x, -hx, hx)
    return lam * np.array([sx, sy, sz])


def integrand(lam, window):
    out = []
    for model in MODELS:
        k = window_kernel(lam, model, window)
        for _, x, y in RECEIVERS:
            out.extend(k * geometry(lam, x, y))
    return np.array(out) * (MU0 / (4 * math.pi))


def lambda_limit(tb):
    sigma_max = max(1.0 / r for res, _ in MODELS.values() for r in res)
    return math.sqrt(80.0 * MU0 * sigma_max / tb)


def window_values(window, workers):
    top = lambda_limit(window[0])
    points = [top * 10.0**-k for k in range(5, 0, -1)]
    f = functools.partial(integrand, window=window)
    val, err = integrate.quad_vec(f, 0.0, top, epsabs=0.0, epsrel=1e-9, norm="max", points=points,
                                  workers=workers, limit=400)
    return val


def step_at(lam, t):
    res, thk = [100.0], []
    lam = mp.mpf(lam)
    h = mp.invertlaplace(lambda p: reflection(lam, p, res, thk) + 1, mp.mpf(t), method="talbot")
    return float(h) * geometry(float(lam), 0.0, 0.0)[2] * MU0 / (4 * math.pi)


def self_check():
    t = 1e-3
    val, _ = integrate.quad(step_at, 0.0, lambda_limit(t) * 0.5, args=(t,), limit=400, epsrel=1e-10)
    want = 4.98911e-9
    if abs(val - want) > 2e-5 * want:
        sys.exit(f"self-check failed: {val:.6e} against {want:.6e}")
    return val


def te_halfspace(t, k, mu_sigma):
    """1.25 times minus the inverse Laplace transform of (k - u)/(k + u) at t > 0."""
    k = mp.mpf(k)
    h = mp.invertlaplace(lambda p: (k - mp.sqrt(k * k + p * mu_sigma)) / (k + mp.sqrt(k * k + p * mu_sigma)) + 1,
                         mp.mpf(t), method="talbot")
    return -1.25 * float(h)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "tests", "data", "tem_physics", "forward_reference.txt")
    check = self_check()
    lines = [
        "# -dB/dt (T/s per A) window averages after a linear turn-off ramp; made by tools/forward_reference.py",
        f"# loop {LOOP[0]} x {LOOP[1]} m, ramp {RAMP} s, base frequency {FREQ} Hz",
        f"# self-check: uniform 100 ohm-m, centre, step turn-off at 1 ms: {check:.6e}",
    ]
    for name, (res, thk) in MODELS.items():
        lines.append("model " + name + " " + " ".join(f"{r:g}" for r in res) + " | " + " ".join(f"{h:g}" for h in thk))
    for name, x, y in RECEIVERS:
        lines.append(f"receiver {name} {x:g} {y:g}")
    t, a, b = 1.0e-4, 0.01, 1.0
    mu_sigma = mp.mpf("1.25663706144e-6") * a * b
    lines.append("# halfspace_te t k a b value: 1.25 d/dt of the step turn-off response of (k - u)/(k + u)")
    for x in (0.001, 0.01, 0.025, 0.1, 0.5, 1.0, 2.4, 5.0):
        k = float(mp.sqrt(x * mu_sigma / t))
        lines.append(f"halfspace_te {t:.6e} {k:.17e} {a:g} {b:g} {te_halfspace(t, k, mu_sigma):.12e}")
    lines.append("# window tb te then per model and receiver: vx vy vz")
    for window in WINDOWS:
        v = window_values(window, os.cpu_count() or 1)
        lines.append(f"window {window[0]:.6e} {window[1]:.6e} " + " ".join(f"{x:.9e}" for x in v))
        print(lines[-1], flush=True)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
