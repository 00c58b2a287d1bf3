// What the parts of the in-loop forward model share inside pyl_fwd1d: the
// complex arithmetic of the kernels, the frequency set-up of a kernel-table
// point, the lagged transform's dB/dt table, and what the two time
// transforms (the lagged cosine transform and its sine-transform twin) share
// once their dB/dt table is built: the B table from it and the evaluation
// of either table over an interval.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "inloop_inversion/pyl_fwd1d.h"

namespace inloop_inversion::pyl_fwd1d {

// Complex arithmetic written out: the library's checked forms cost more than
// the recursion itself.
inline zfloat zmul(zfloat a, zfloat b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Smith's division, safe against overflow of the squared modulus.
inline zfloat zdiv(zfloat a, zfloat b) {
    const float c = b.real(), d = b.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        const float r = d / c, inv = 1.0f / (c + d * r);
        return {(a.real() + a.imag() * r) * inv, (a.imag() - a.real() * r) * inv};
    }
    const float r = c / d, inv = 1.0f / (c * r + d);
    return {(a.real() * r + a.imag()) * inv, (a.imag() * r - a.real()) * inv};
}

// Principal square root; the modulus in 8-byte reals, where the squares of
// the largest wavenumbers cannot overflow (the library's form guards with a
// hypotenuse routine that costs more than the rest of the recursion).
inline zfloat zsqrt(zfloat z) {
    const double x = z.real(), y = z.imag();
    const double m = std::sqrt(x * x + y * y);
    if (m == 0.0) return {0.0f, 0.0f};
    const double w = std::sqrt(0.5 * (m + std::fabs(x)));
    if (x >= 0.0) return {static_cast<float>(w), static_cast<float>(y / (2.0 * w))};
    return {static_cast<float>(std::fabs(y) / (2.0 * w)), static_cast<float>(std::copysign(w, y))};
}

// Phase factor e^(-2 u h) of a wave down and up through a layer of
// thickness h; 0 where it underflows.
inline zfloat layer_phase(float h, zfloat u) {
    const zfloat q(-2.0f * h * u.real(), -2.0f * h * u.imag());
    if (q.real() <= -70.0f) return zfloat(0.0f, 0.0f);
    const float er = std::exp(q.real());
    return zfloat(er * std::cos(q.imag()), er * std::sin(q.imag()));
}

// One step of the reflection recursion (the interface below layer j, air
// j = 0): s = u_j + u_j+1, the interface's own coefficient rj, what comes
// back from below re = rin P (rin the reflection at the top of layer j + 1,
// P its phase factor), and the denominator 1 + rj re.
struct reflection_step {
    zfloat s, rj, re, rin, P, den;
};
// The TE reflection coefficient at the surface for the real wavenumber
// lambda, of the run's layers at the frequency of zK2. steps (NLayer
// entries) and u (the vertical wavenumbers u_0 = lambda .. u_NLayer), when
// given, receive what the recursion met, for its derivatives.
zfloat surface_reflection(const run_state& run, float lambda, reflection_step* steps, zfloat* u);

// zIwMu and zK2 of the run's model at the kernel-table point x
// (x = a/skin depth of layer 1).
void set_frequency(run_state& run, float x);

// The step-off dB/dt table of the lagged cosine (ik 0) or sine transform of
// the kernel fun, on T0..TM: N times T and values V (at most MTCS). A table
// too long ends the program with "fFTLagS.ERROR".
void lagged_dbdt_table(run_state& run, int32_t ik, rkernel fun, float tol, float tau, float c, float T0, float TM,
                       int32_t& N, float* T, float* V);

// A table of n values y at times t, with its spline over x = ln t of
// z = t y (log_splines).
struct time_table {
    int32_t n;
    const float* t;
    const float* y;
    const double* x;
    const double* z;
    const double* z2;
};

// The dB/dt (ib 0) or the B table (ib 1) of times T, values V and B, with
// its splines s.
inline time_table select_table(int32_t n, const float* T, const float* V, const float* B, const log_splines& s,
                               int32_t ib) {
    return ib == 0 ? time_table{n, T, V, s.x.data(), s.zv.data(), s.zv2.data()}
                   : time_table{n, T, B, s.x.data(), s.zb.data(), s.zb2.data()};
}

// x, z and the natural spline of a table (T, Y); a failed set-up ends the
// program with "<label>.ERROR".
void set_log_spline(int32_t n, const float* T, const float* Y, double* x, double* z, double* z2, const char* label);

// Value at T1, or the average over T1..T2 when that is at least 100 float
// spacings of T1; outside T0..TM the end value with a three-line warning
// "<label>.WARNING" ... "will use <what>(T0) value.".
float evaluate_table(const time_table& tab, float T0, float TM, float T1, float T2, const char* label,
                     const char* what);
// Splines of the dB/dt table and of the B table integrated from it,
// anchored at half-space values at both ends; a failed spline set-up ends
// the program with "<label>.ERROR".
void build_b_table(const run_state& run, int32_t n, const float* T, const float* V, float* B, log_splines& s,
                   const char* label);
// Lines through the error log and box; fatal ends the program.
void table_report(std::initializer_list<std::string> lines, bool fatal);

}  // namespace inloop_inversion::pyl_fwd1d
