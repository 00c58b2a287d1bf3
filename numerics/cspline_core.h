// Shared arithmetic of the cubic splines: one implementation of each step
// (set-up, bracket search, evaluation, exact integral) for 4-byte, 8-byte and
// complex 4-byte tables. Internal to numerics/; callers use cspline.h or
// spl_intrp.h.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "common/real_util.h"
#include "numerics/cspline.h"

namespace cspline::core {

using real_util::spacing;

// Constants of each precision. The short-offset factor decides when the
// antiderivative polynomial is replaced by offset times value near a knot.
template <class T> struct prec;
template <> struct prec<float> {
    static constexpr float natural_general = 9.9E19f;
    static constexpr float natural_dx = 1.0E20f;
    static constexpr float short_k = 10.0f;
};
template <> struct prec<double> {
    static constexpr double natural_general = 9.9E19;
    static constexpr double natural_dx = 1.0E20;
    static constexpr double short_k = 100.0;
};

// Every array handed in must hold the count it comes with.
template <class T>
void need(std::span<T> a, int32_t n) {
    assert(n <= 0 || a.size() >= static_cast<size_t>(n));
    (void)a;
    (void)n;
}

// One work vector per precision, reused between calls so that a set-up in a
// forward model's inner loop does not allocate.
template <class T>
T* work(int32_t n) {
    thread_local std::vector<T> buf;
    if (buf.size() < static_cast<size_t>(n)) buf.resize(static_cast<size_t>(n));
    return buf.data();
}

// ---------------------------------------------------------------------------
// General abscissae

// Position (2..nx) of the first pair of abscissae closer than 100 spacings of
// the later one, or 0. A difference that is not a number passes.
template <class T>
int32_t first_bad_pair(int32_t nx, const T* xa) {
    for (int32_t i = 2; i <= nx; ++i) {
        T d = xa[i - 1] - xa[i - 2];
        if (d < T(100) * spacing(xa[i - 1])) return i;
    }
    return 0;
}

// The tridiagonal solve of the general-abscissa spline; nx >= 2 and the
// abscissae already checked.
template <class T>
void solve_general(int32_t nx, const T* xa, const T* ya, T yp1, T ypn, T* ypp) {
    T* u = work<T>(nx);
    const T thr = prec<T>::natural_general;
    if (std::abs(yp1) > thr) {
        ypp[0] = T(0);
        u[0] = T(0);
    } else {
        T h1 = xa[1] - xa[0];
        ypp[0] = T(-0.5);
        u[0] = (T(3) / h1) * ((ya[1] - ya[0]) / h1 - yp1);
    }
    for (int32_t i = 1; i < nx - 1; ++i) {
        T sig = (xa[i] - xa[i - 1]) / (xa[i + 1] - xa[i - 1]);
        T p = sig * ypp[i - 1] + T(2);
        ypp[i] = (sig - T(1)) / p;
        u[i] = (T(6) * ((ya[i + 1] - ya[i]) / (xa[i + 1] - xa[i]) - (ya[i] - ya[i - 1]) / (xa[i] - xa[i - 1])) /
                    (xa[i + 1] - xa[i - 1]) -
                sig * u[i - 1]) /
               p;
    }
    T qn, un;
    if (std::abs(ypn) > thr) {
        qn = T(0);
        un = T(0);
    } else {
        T hn = xa[nx - 1] - xa[nx - 2];
        qn = T(0.5);
        un = (T(3) / hn) * (ypn - (ya[nx - 1] - ya[nx - 2]) / hn);
    }
    ypp[nx - 1] = (un - qn * u[nx - 2]) / (qn * ypp[nx - 2] + T(1));
    for (int32_t k = nx - 2; k >= 0; --k) ypp[k] = ypp[k] * ypp[k + 1] + u[k];
}

// Hunt-then-bisect search over a table monotone in either direction; j is the
// 1-based starting guess in and the lower bracket index (0..n) out.
template <class T>
void hunt_bracket(int32_t n, const T* tab, T x, int32_t& j) {
    if (n < 2) {
        j = n;
        return;
    }
    const bool ascending = tab[n - 1] > tab[0];
    auto at = [&](int32_t k) { return tab[k - 1]; };
    int32_t upper;
    if (j < 1 || j > n) {
        j = 0;
        upper = n + 1;
    } else {
        int32_t step = 1;
        if ((x >= at(j)) == ascending) {
            for (;;) {
                upper = j + step;
                if (upper > n) {
                    upper = n + 1;
                    break;
                }
                if ((x >= at(upper)) != ascending) break;
                j = upper;
                step += step;
            }
        } else {
            upper = j;
            for (;;) {
                j = upper - step;
                if (j < 1) {
                    j = 0;
                    break;
                }
                if ((x >= at(j)) == ascending) break;
                upper = j;
                step += step;
            }
        }
    }
    while (upper - j > 1) {
        int32_t m = (upper + j) / 2;
        if ((x >= at(m)) == ascending)
            j = m;
        else
            upper = m;
    }
}

// The evaluation's search from a remembered pair; x strictly inside an
// ascending table. A pair that still brackets x is kept; otherwise the hunt
// starts from its lower index. The result is clamped to a real interval, so a
// table holding NaNs cannot send an index out of the table.
template <class T>
void find_interval(int32_t nx, const T* xa, T x, bracket_pair& br) {
    int32_t klo = br.lo, khi = br.hi;
    if (klo >= 1 && klo <= nx && khi <= nx && khi - klo == 1 && xa[klo - 1] <= x && x <= xa[khi - 1]) return;
    hunt_bracket(nx, xa, x, klo);
    if (klo < 1) klo = 1;
    if (klo > nx - 1) klo = nx - 1;
    br = {klo, klo + 1};
}

// Slopes of the spline at the first and the last abscissa.
template <class T, class V>
V first_slope(const T* xa, const V* ya, const V* ypp) {
    T h = xa[1] - xa[0];
    return (ya[1] - ya[0]) / h - (T(2) * ypp[0] + ypp[1]) * h / T(6);
}
template <class T, class V>
V last_slope(int32_t nx, const T* xa, const V* ya, const V* ypp) {
    T h = xa[nx - 1] - xa[nx - 2];
    return (ya[nx - 1] - ya[nx - 2]) / h + (T(2) * ypp[nx - 1] + ypp[nx - 2]) * h / T(6);
}

// Value of the piece between klo and klo+1 (1-based) with the weights a and b.
template <class T, class V>
V piece_value(const V* ya, const V* ypp, int32_t klo, T a, T b, T hh) {
    return a * ya[klo - 1] + b * ya[klo] + ((a * a * a - a) * ypp[klo - 1] + (b * b * b - b) * ypp[klo]) * (hh * hh) / T(6);
}

template <class T, class V>
V general_get(int32_t nx, const T* xa, const V* ya, const V* ypp, T x, int32_t order, bracket_pair& br) {
    if (nx < 1) return V(0);
    if (nx == 1) return order == 0 ? ya[0] : V(0);
    if (x <= xa[0]) {
        br = {1, 2};
        V s1 = first_slope(xa, ya, ypp);
        if (order == 0) return ya[0] + s1 * (x - xa[0]);
        return order == 1 ? s1 : V(0);
    }
    if (x >= xa[nx - 1]) {
        br = {nx - 1, nx};
        V sn = last_slope(nx, xa, ya, ypp);
        if (order == 0) return ya[nx - 1] + sn * (x - xa[nx - 1]);
        return order == 1 ? sn : V(0);
    }
    // A NaN abscissa fails both tests above; it takes the first interval and
    // comes out as NaN without touching the remembered bracket.
    bracket_pair b = br;
    if (std::isnan(x))
        b = {1, 2};
    else {
        find_interval(nx, xa, x, br);
        b = br;
    }
    const int32_t klo = b.lo, khi = b.hi;
    T hh = xa[khi - 1] - xa[klo - 1];
    T wa = (xa[khi - 1] - x) / hh;
    T wb = (x - xa[klo - 1]) / hh;
    if (order == 1)
        return (ya[khi - 1] - ya[klo - 1]) / hh +
               ((T(3) * wb * wb - T(1)) * ypp[khi - 1] - (T(3) * wa * wa - T(1)) * ypp[klo - 1]) * hh / T(6);
    if (order == 2) return wa * ypp[klo - 1] + wb * ypp[khi - 1];
    return piece_value(ya, ypp, klo, wa, wb, hh);
}

// The quartic antiderivative of a spline piece of width h from its left
// knot: d (y0 + d (c1 + d (c2 + d c3))) at offset d.
template <class V>
struct quartic {
    V c1, c2, c3;
};
template <class T, class V>
quartic<V> quartic_of(V y0, V y1, V m0, V m1, T h) {
    return {(y1 - y0) / (T(2) * h) - h * (m1 + T(2) * m0) / T(12), m0 / T(6), (m1 - m0) / (T(24) * h)};
}
template <class T, class V>
V quartic_at(const quartic<V>& c, V y0, T d) {
    return d * (y0 + d * (c.c1 + d * (c.c2 + d * c.c3)));
}

// Near the knot the quartic loses its digits to cancellation: there offset
// times the value at t (the layout's own formula) stands for it.
template <class T>
bool near_knot(T d, T t) {
    return !(std::abs(d) > prec<T>::short_k * spacing(t));
}

// Exact integral of the spline piece i (1-based, width h) from its left knot
// xi to t; value_at(t) is the piece's value.
template <class T, class V, class F>
V piece_integral(const V* ya, const V* ypp, int32_t i, T xi, T h, T t, F&& value_at) {
    T d = t - xi;
    if (!near_knot(d, t)) return quartic_at(quartic_of(ya[i - 1], ya[i], ypp[i - 1], ypp[i], h), ya[i - 1], d);
    return d * value_at(t);
}

// Integral of the straight continuation y0 + s*(t - x0) from x0 to t = x0 + d.
template <class T, class V>
V line_at(V y0, V s, T d) {
    return d * (y0 + d * s * T(0.5));
}
template <class T, class V>
V line_integral(V y0, V s, T x0, T t) {
    return line_at(y0, s, t - x0);
}

template <class T, class V>
V general_quad(int32_t nx, const T* xa, const V* ya, const V* ypp, T x1, T x2, bracket_pair& start) {
    if (nx < 2) return V(0);
    if (std::isnan(x1) || std::isnan(x2)) return ya[0] * (x1 + x2);
    T xlo = x1 < x2 ? x1 : x2;
    T xhi = x1 < x2 ? x2 : x1;
    if (xlo == xhi) return V(0);
    hunt_bracket(nx, xa, xlo, start.lo);
    hunt_bracket(nx, xa, xhi, start.hi);
    int32_t ilo = start.lo, ihi = start.hi;
    V sum;
    if (ihi <= 0) {
        V s1 = first_slope(xa, ya, ypp);
        sum = line_integral(ya[0], s1, xa[0], xhi) - line_integral(ya[0], s1, xa[0], xlo);
    } else if (ilo >= nx) {
        V sn = last_slope(nx, xa, ya, ypp);
        sum = line_integral(ya[nx - 1], sn, xa[nx - 1], xhi) - line_integral(ya[nx - 1], sn, xa[nx - 1], xlo);
    } else {
        sum = V(0);
        if (ilo < 1) {
            sum = -line_integral(ya[0], first_slope(xa, ya, ypp), xa[0], xlo);
            xlo = xa[0];
            ilo = 1;
        }
        if (ihi >= nx) {
            sum = sum + line_integral(ya[nx - 1], last_slope(nx, xa, ya, ypp), xa[nx - 1], xhi);
            xhi = xa[nx - 1];
            ihi = nx - 1;
        }
        for (int32_t i = ilo; i <= ihi; ++i) {
            T xi = xa[i - 1], xi1 = xa[i], h = xi1 - xi;
            T lo = xlo > xi ? xlo : xi;
            T hi = xhi < xi1 ? xhi : xi1;
            auto value_at = [&](T t) {
                T a = (xi1 - t) / h;
                return piece_value(ya, ypp, i, a, T(1) - a, h);
            };
            V fu = piece_integral(ya, ypp, i, xi, h, hi, value_at);
            V fl = piece_integral(ya, ypp, i, xi, h, lo, value_at);
            sum = sum + fu - fl;
        }
    }
    return x1 > x2 ? -sum : sum;
}

// ---------------------------------------------------------------------------
// Equally spaced abscissae

// The elimination's pivots p(i) and multipliers m(i) = -0.5/p(i) on an
// equal grid depend on nothing but the first row: the same for every
// spline, so they are formed once (for a natural first end, m(0) = 0, and
// for a given slope, m(0) = -0.5) and extended as longer grids come.
template <class T>
struct dx_pivots {
    std::vector<T> p, m;
};
template <class T>
const dx_pivots<T>& pivots(bool natural_start, int32_t n) {
    thread_local dx_pivots<T> piv[2];
    dx_pivots<T>& t = piv[natural_start ? 1 : 0];
    if (t.m.empty()) {
        t.m.push_back(natural_start ? T(0) : T(-0.5));
        t.p.push_back(T(0));  // unused
    }
    while (t.m.size() < static_cast<size_t>(n)) {
        const T p = T(0.5) * t.m.back() + T(2);
        t.p.push_back(p);
        t.m.push_back(T(-0.5) / p);
    }
    return t;
}

// The tridiagonal solve for equal steps; signed_test makes an end natural
// only for a slope above the threshold instead of a magnitude above it.
template <class T>
void solve_dx(int32_t n, T h, const T* y, T yp1, T ypn, T* m, bool signed_test) {
    if (n <= 0) return;
    if (n == 1) {
        m[0] = T(0);
        return;
    }
    T* u = work<T>(n);
    const T thr = prec<T>::natural_dx;
    auto natural = [&](T s) { return signed_test ? s > thr : std::abs(s) > thr; };
    const bool natural_start = natural(yp1);
    const dx_pivots<T>& piv = pivots<T>(natural_start, n);
    // Each slope (y[i+1] - y[i])/h serves two rows.
    T slope = (y[1] - y[0]) / h;
    if (natural_start) {
        m[0] = T(0);
        u[0] = T(0);
    } else {
        m[0] = T(-0.5);
        u[0] = (T(3) / h) * (slope - yp1);
    }
    for (int32_t i = 1; i < n - 1; ++i) {
        const T p = piv.p[i];
        m[i] = piv.m[i];
        const T next = (y[i + 1] - y[i]) / h;
        u[i] = (T(6) * (next - slope) / (T(2) * h) - T(0.5) * u[i - 1]) / p;
        slope = next;
    }
    T qn, un;
    if (natural(ypn)) {
        qn = T(0);
        un = T(0);
    } else {
        qn = T(0.5);
        un = (T(3) / h) * (ypn - (y[n - 1] - y[n - 2]) / h);
    }
    m[n - 1] = (un - qn * u[n - 2]) / (qn * m[n - 2] + T(1));
    for (int32_t k = n - 2; k >= 0; --k) m[k] = m[k] * m[k + 1] + u[k];
}

// Last abscissa of an equal grid, as the integrator and the evaluation form it.
template <class T>
T last_node(int32_t n, T x0, T h) {
    return T(n - 1) * h + x0;
}

// 1-based interval of x, floor((x - x0)/h) + 1 limited to lo..hi. The real
// quotient is clamped before it is converted, so a far or NaN x cannot
// overflow the integer.
template <class T>
int32_t interval_of(T x, T x0, T h, int32_t lo, int32_t hi) {
    T q = std::floor((x - x0) / h);
    if (!(q >= T(lo - 1))) return lo;  // NaN too
    if (q >= T(hi - 1)) return hi;
    return static_cast<int32_t>(q) + 1;
}

// Value of piece j at x from the distance to its right knot in steps: the
// weights of the piece's ordinates and second derivatives at x.
template <class T>
dx_weights<T> dx_weights_at(int32_t j, T x0, T h, T x) {
    T a = (x0 + h * T(j) - x) / h;
    T b = T(1) - a;
    return {a, b, a * a * a - a, b * b * b - b};
}
template <class T, class V>
V dx_weighted(const V* y, const V* m, int32_t j, const dx_weights<T>& w, T hh6) {
    return w.a * y[j - 1] + w.b * y[j] + (w.a3 * m[j - 1] + w.b3 * m[j]) * hh6;
}
template <class T, class V>
V dx_piece(const V* y, const V* m, int32_t j, T x0, T h, T x) {
    return dx_weighted(y, m, j, dx_weights_at(j, x0, h, x), h * h / T(6));
}

template <class T, class V>
V dx_first_slope(const V* y, const V* m, T h) {
    return (y[1] - y[0]) / h - h * (T(2) * m[0] + m[1]) / T(6);
}
template <class T, class V>
V dx_last_slope(int32_t n, const V* y, const V* m, T h) {
    return (y[n - 1] - y[n - 2]) / h + h * (T(2) * m[n - 1] + m[n - 2]) / T(6);
}

template <class T>
bool dx_usable(int32_t n, T h) {
    return n >= 2 && h > T(0);
}

template <class T, class V>
V dx_get(int32_t n, T x0, T h, const V* y, const V* m, T x) {
    if (!dx_usable(n, h)) return V(0);
    T xn = last_node(n, x0, h);
    if (x <= x0) return y[0] + dx_first_slope(y, m, h) * (x - x0);
    if (x >= xn) return y[n - 1] + dx_last_slope(n, y, m, h) * (x - xn);
    return dx_piece(y, m, interval_of(x, x0, h, 1, n - 1), x0, h, x);
}

// Exact integral on an equal grid, in two steps: what the grid and the
// limits decide (plan_dx_quad), then the arithmetic on the ordinates
// (apply_dx_quad). Which part of the line the limits cover is decided by
// comparing reals, not converted interval numbers, so a limit far beyond
// the grid or a NaN never reaches an integer conversion.
template <class T>
typename dx_quad_plan<T>::end dx_end_at(int32_t i, T x0, T h, T xi, T t) {
    typename dx_quad_plan<T>::end e{};
    e.d = t - xi;
    e.near = near_knot(e.d, t);
    if (e.near) e.w = dx_weights_at(i, x0, h, t);
    return e;
}

template <class T>
void plan_dx_quad(int32_t n, T x0, T h, T xa, T xb, dx_quad_plan<T>& p) {
    using part = typename dx_quad_plan<T>::part;
    p.n = n;
    p.h = h;
    p.hh6 = h * h / T(6);
    p.lead = p.trail = p.flip = false;
    p.pieces.clear();
    p.kind = part::none;
    if (!dx_usable(n, h)) return;
    if (std::isnan(xa) || std::isnan(xb)) {
        p.kind = part::nan;
        p.nan_sum = xa + xb;
        return;
    }
    T a = xa < xb ? xa : xb;
    T b = xa < xb ? xb : xa;
    if (a == b) return;
    p.flip = xa > xb;
    T xn = last_node(n, x0, h);
    if (b <= x0 || a >= xn) {
        const T knot = b <= x0 ? x0 : xn;
        p.kind = b <= x0 ? part::below : part::above;
        p.d_hi = b - knot;
        p.d_lo = a - knot;
        return;
    }
    p.kind = part::inside;
    int32_t ja = interval_of(a, x0, h, 1, n - 1);
    int32_t jb = interval_of(b, x0, h, 1, n);
    if (a < x0) {
        p.lead = true;
        p.d_lo = a - x0;
        ja = 1;
        a = x0;
    }
    if (jb >= n) {
        p.trail = true;
        p.d_hi = b - xn;
        jb = n - 1;
        b = xn;
    }
    for (int32_t i = ja; i <= jb; ++i) {
        T xi = x0 + T(i - 1) * h;
        T lo = (i == 1 || a > xi) ? a : xi;
        T hi = b < xi + h ? b : xi + h;
        p.pieces.push_back({i, dx_end_at(i, x0, h, xi, hi), dx_end_at(i, x0, h, xi, lo)});
    }
}

template <class T, class V>
V apply_dx_quad(const dx_quad_plan<T>& p, const V* y, const V* m) {
    using part = typename dx_quad_plan<T>::part;
    const int32_t n = p.n;
    V q;
    switch (p.kind) {
        case part::none:
            return V(0);
        case part::nan:
            return y[0] * p.nan_sum;
        case part::below: {
            V s1 = dx_first_slope(y, m, p.h);
            q = line_at(y[0], s1, p.d_hi) - line_at(y[0], s1, p.d_lo);
            break;
        }
        case part::above: {
            V sn = dx_last_slope(n, y, m, p.h);
            q = line_at(y[n - 1], sn, p.d_hi) - line_at(y[n - 1], sn, p.d_lo);
            break;
        }
        default: {
            q = V(0);
            if (p.lead) q = -line_at(y[0], dx_first_slope(y, m, p.h), p.d_lo);
            if (p.trail) q = q + line_at(y[n - 1], dx_last_slope(n, y, m, p.h), p.d_hi);
            for (const auto& pc : p.pieces) {
                const int32_t i = pc.i;
                quartic<V> c{};
                if (!pc.hi.near || !pc.lo.near) c = quartic_of(y[i - 1], y[i], m[i - 1], m[i], p.h);
                auto integral = [&](const typename dx_quad_plan<T>::end& e) {
                    return e.near ? e.d * dx_weighted(y, m, i, e.w, p.hh6) : quartic_at(c, y[i - 1], e.d);
                };
                V gu = integral(pc.hi);
                V gl = integral(pc.lo);
                q = q + gu - gl;
            }
        }
    }
    return p.flip ? -q : q;
}

template <class T, class V>
V dx_quad(int32_t n, T x0, T h, const V* y, const V* m, T xa, T xb) {
    thread_local dx_quad_plan<T> plan;
    plan_dx_quad(n, x0, h, xa, xb, plan);
    return apply_dx_quad(plan, y, m);
}

}  // namespace cspline::core
