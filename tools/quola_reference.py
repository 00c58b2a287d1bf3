#!/usr/bin/python3
"""Reference responses of Quola's forward engine for a three-layer earth.

Writes tests/data/modelling/quola_reference.txt: window averages of -dB/dt
(T/s per ampere) after a linear turn-off ramp, for a 100 m x 100 m loop
centred at the origin (sides along x and y, current anticlockwise seen from
above) over a three-layer earth, at a receiver at the loop centre on the
surface, one outside the loop on the surface and one above the loop. No
digital filter is used: the wavenumber integrals are adaptive quadrature,
the inverse Laplace transforms Talbot's method in mpmath (the machinery of
tools/forward_reference.py, whose reflection coefficient and loop geometry
this script shares).

  -dB/dt_c(t) = (mu0/4pi) * integral h(lambda, t) S_c(lambda) e^(-lambda z) dlambda

with S_c the loop's geometry factor at the receiver's horizontal position,
z its height (the air above the loop adds only the factor e^(-lambda z)),
and the ramp and window average a second difference of the twice-integrated
step response.

Run: /usr/bin/python3 tools/quola_reference.py  (some minutes on 16 cores)
"""

import functools
import math
import os
import sys

import mpmath as mp
import numpy as np
from scipy import integrate

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import forward_reference as fr  # noqa: E402

MU0 = fr.MU0
RAMP = 2.0e-5
WINDOWS = [(5.0e-5 * 2.0**i, 6.5e-5 * 2.0**i) for i in range(8)]
RES = [50.0, 5.0, 200.0]
THK = [20.0, 40.0]
# name, x, y (loop frame, m), height above the surface (m)
RECEIVERS = [("inloop", 0.0, 0.0, 0.0), ("outside", 150.0, 60.0, 0.0), ("elevated", 30.0, 20.0, 30.0)]


def twice_integrated(lam, t):
    lam = mp.mpf(lam)
    return mp.invertlaplace(lambda p: (fr.reflection(lam, p, RES, THK) + 1) / (p * p), t, method="talbot")


def window_kernel(lam, window):
    tb, te = window
    h2 = [twice_integrated(lam, mp.mpf(t)) for t in (te + RAMP, te, tb + RAMP, tb)]
    return float((h2[0] - h2[1] - h2[2] + h2[3]) / (RAMP * (te - tb)))


def integrand(lam, window):
    k = window_kernel(lam, window)
    out = []
    for _, x, y, z in RECEIVERS:
        out.extend(k * fr.geometry(lam, x, y) * math.exp(-lam * z))
    return np.array(out) * (MU0 / (4 * math.pi))


def lambda_limit(tb):
    sigma_max = max(1.0 / r for r in RES)
    return math.sqrt(80.0 * MU0 * sigma_max / tb)


def window_values(window, workers):
    top = lambda_limit(window[0])
    points = [top * 10.0**-k for k in range(5, 0, -1)]
    f = functools.partial(integrand, window=window)
    val, _ = integrate.quad_vec(f, 0.0, top, epsabs=0.0, epsrel=1e-8, norm="max", points=points,
                                workers=workers, limit=400)
    return val


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "tests", "data", "modelling", "quola_reference.txt")
    fr.LOOP = (100.0, 100.0)
    lines = [
        "# -dB/dt (T/s per A) window averages after a linear turn-off ramp; made by tools/quola_reference.py",
        f"# loop 100 x 100 m centred at the origin, ramp {RAMP} s",
        "model " + " ".join(f"{r:g}" for r in RES) + " | " + " ".join(f"{h:g}" for h in THK),
    ]
    for name, x, y, z in RECEIVERS:
        lines.append(f"receiver {name} {x:g} {y:g} {z:g}")
    lines.append("# window tb te then per receiver: vx vy vz")
    for window in WINDOWS:
        v = window_values(window, os.cpu_count() or 1)
        lines.append(f"window {window[0]:.6e} {window[1]:.6e} " + " ".join(f"{x:.9e}" for x in v))
        print(lines[-1], flush=True)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
