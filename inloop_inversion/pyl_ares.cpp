// Apparent resistivity of in-loop windows and the window responses behind it.
#include "inloop_inversion/pyl_ares.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/missing_value.h"
#include "common/small_functions.h"
#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/run_state.h"
#include "numerics/cspline.h"

namespace inloop_inversion::pyl_ares {

namespace {

using pyl_data::station;
using pyl_data::tw_array;

// Window and point numbers count from 1; a 0 would wrap to a huge index.
inline std::size_t ix(int32_t i) { return static_cast<std::size_t>(i - 1); }

// Gauss-Legendre nodes and weights on [0, 1] by Newton's method on the
// Legendre polynomial in 8-byte reals, rounded to float once.
struct glq_table {
    int32_t n = 0;
    std::vector<float> x, w;
};

glq_table make_rule(int32_t n) {
    glq_table t;
    t.n = n;
    t.x.resize(static_cast<std::size_t>(n));
    t.w.resize(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        // Starting guess for the i-th root, largest first: n = 3, i = 1 gives 0.782, which
        // Newton's method moves to 0.7746, stored as node 0.1127.
        double z = std::cos(std::numbers::pi * (i - 0.25) / (n + 0.5));
        double dp = 0.0;
        for (int it = 0; it < 100; ++it) {
            // The recurrence leaves the polynomial of degree n in p1 and that of degree n - 1 in
            // p2; the derivative below needs both.
            double p1 = 1.0, p2 = 0.0;
            for (int32_t j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
            }
            dp = n * (z * p1 - p2) / (z * z - 1.0);
            const double z1 = z;
            z = z1 - p1 / dp;
            if (std::fabs(z - z1) < 1.0E-15) break;
        }
        // The single root is exactly 0; setting it removes the rounding left by the cosine, so the
        // node is 0.5 with weight 1.
        if (n == 1) {
            z = 0.0;
            dp = 1.0;
        }
        // Ascending nodes on [0, 1]; the weights on [-1, 1] halved.
        const auto k = static_cast<std::size_t>(i - 1);
        t.x[k] = static_cast<float>((1.0 - z) / 2.0);
        // The weights of a rule add up to 1, so a weighted sum is already an average over the
        // interval. For n = 3 they are 0.278, 0.444 and 0.278.
        t.w[k] = static_cast<float>(n == 1 ? 1.0 : 1.0 / ((1.0 - z * z) * dp * dp));
    }
    return t;
}

// The tables are built once, at the first call, and stay for the rest of the run, so references
// and pointers into them remain valid. A size not listed gets the 16-point rule; callers must
// therefore loop to the table's own n.
const glq_table& rule(int32_t n) {
    static const glq_table r1 = make_rule(1), r3 = make_rule(3), r5 = make_rule(5), r9 = make_rule(9),
                           r16 = make_rule(16);
    switch (n) {
    case 1: return r1;
    case 3: return r3;
    case 5: return r5;
    case 9: return r9;
    default: return r16;
    }
}

// Ramp rule from the ratio of window begin to ramp.
const glq_table& ramp_rule(const station& st, int32_t k) {
    // The closer a window lies to the ramp, the more points it gets: a begin of 3 ramps takes 5
    // points, exactly 2 ramps takes 9. Without a ramp, one point of weight 1 leaves the time
    // unshifted.
    if (!(st.fTxRamp > 0.0f)) return rule(1);
    const float q = st.TWBegin[ix(k)] / st.fTxRamp;
    if (q > 300.0f) return rule(1);
    if (q > 6.0f) return rule(3);
    if (q > 2.0f) return rule(5);
    if (q > 1.0f) return rule(9);
    return rule(16);
}

// S_m = -(-1)^floor(m/2): -, -, +, +, ... for switchings a quarter period apart.
inline float cycle_sign(int32_t m) { return (m / 2) % 2 == 0 ? -1.0f : 1.0f; }

// A response with its ln-sigma derivative at one time.
using point_fn = void (*)(float a, float t, float sigma, float& v, float& dv);

// Window and ramp average plus the earlier cycles, for window k.
void window_response(const station& st, int32_t k, float sigma, point_fn f, float threshold, float& V, float& D) {
    const glq_table& wr = rule(5);
    const glq_table& rr = ramp_rule(st, k);
    V = 0.0f;
    D = 0.0f;
    for (int32_t i = 0; i < wr.n; ++i) {
        const float ti = st.TWBegin[ix(k)] + st.TWWidth[ix(k)] * wr.x[static_cast<std::size_t>(i)];
        for (int32_t j = 0; j < rr.n; ++j) {
            float v, dv;
            // The ramp is averaged as step responses whose ages run from ti to ti plus the ramp
            // length. With the five window points this makes between 5 and 80 evaluations.
            f(st.fTxRadius, ti + st.fTxRamp * rr.x[static_cast<std::size_t>(j)], sigma, v, dv);
            const float w = wr.w[static_cast<std::size_t>(i)] * rr.w[static_cast<std::size_t>(j)];
            V += w * v;
            D += w * dv;
        }
    }
    // Earlier cycles are added only to a response above the threshold; an infinite threshold
    // switches them off. They are taken at the window centre without ramp averaging, and end once
    // a term is below 1% of the sum, or after 33 terms.
    if (std::fabs(V) > threshold) {
        float t = st.TWCenter[ix(k)];
        for (int32_t m = 0; m <= 32; ++m) {
            t = t + 0.25f / st.fTxFreq;
            float v, dv;
            f(st.fTxRadius, t, sigma, v, dv);
            V += cycle_sign(m) * v;
            D += cycle_sign(m) * dv;
            if (std::fabs(v / V) < 0.01f) break;
        }
    }
}

void vhs(float a, float t, float sigma, float& v, float& dv) { inl_half::cinl_vhs_step(a, t, sigma, v, dv); }
void bhs(float a, float t, float sigma, float& v, float& dv) { inl_half::cinl_bhs_step(a, t, sigma, v, dv); }
// Fits the point_fn signature without computing a derivative; the D that window_response sums from
// it is 0 and must not be used.
void vhs_only(float a, float t, float sigma, float& v, float& dv) {
    v = inl_half::fcinl_vhs_step(a, t, sigma);
    dv = 0.0f;
}

// Earlier cycles for the function forms (no derivative).
float with_cycles(const station& st, int32_t k, float sigma, float V) {
    // Keep this threshold, the term count and the 1% stop equal to those fwdvramp gets from
    // window_response, or the two forms would model different curves.
    if (!(std::fabs(V) > 1.0E-9f)) return V;
    float t = st.TWCenter[ix(k)];
    for (int32_t m = 0; m <= 32; ++m) {
        t = t + 0.25f / st.fTxFreq;
        const float v = inl_half::fcinl_vhs_step(st.fTxRadius, t, sigma);
        V += cycle_sign(m) * v;
        if (std::fabs(v / V) < 0.01f) break;
    }
    return V;
}

// Besides returning the residual, this stores the response and its asinh for window k, so the last
// evaluation made is the one that stays. fYErr must not be zero.
float residual_of(run_state& run, int32_t k, float V) {
    auto& ms = run.pyl_ares;
    run.pyl_data.Vcalc[ix(k)] = V;
    // The asinh is nearly linear for V well below 1E-10 and logarithmic well above it, and it
    // accepts zero and negative values.
    ms.fYCalc[ix(k)] = fasinh(1.0E10f * V);
    return (ms.fYCalc[ix(k)] - ms.fYObs[ix(k)]) / ms.fYErr[ix(k)];
}

void set_loop(station& st) {
    st.fTxArea = st.fXTxLength * st.fYTxLength;
    // The rectangular loop is replaced by a circle of equal area: 40 by 40 gives a radius of 22.6.
    // The forward functions read this radius, so it must be set before any window is solved.
    st.fTxRadius = std::sqrt(st.fTxArea / std::numbers::pi_v<float>);
}

}  // namespace

// The n returned can differ from the n asked for: 4 gives the 16-point rule. The pointers refer to
// the shared tables and are not the caller's to free.
glq_rule gauss_legendre01(int32_t n) {
    const glq_table& t = rule(n);
    return {t.n, t.x.data(), t.w.data()};
}

// The leading :: reaches the global function; without it this one would call itself.
float fasinh(float x) { return ::fasinh(x); }

// x is the logarithm of the conductivity, and the window is the one solve_windows left in iTW.
void fwdvramp(run_state& run, float x, float& r, float& d) {
    const auto& ms = run.pyl_ares;
    const int32_t k = ms.iTW;
    float V, D;
    window_response(run.pyl_data, k, std::exp(x), vhs, 1.0E-9f, V, D);
    r = residual_of(run, k, V);
    // The chain rule through asinh(1E10 V) gives 1 / sqrt(V * V + 1E-20), where 1E-20 is the
    // square of 1 / 1E10. A change of the scale must change both.
    d = D / (ms.fYErr[ix(k)] * std::sqrt(V * V + 1.0E-20f));
}

// Does not use residual_of, because B has the scale 1E12 and must not overwrite Vcalc.
void fwdbramp(run_state& run, float x, float& r, float& d) {
    auto& ms = run.pyl_ares;
    const int32_t k = ms.iTW;
    float B, D;
    window_response(run.pyl_data, k, std::exp(x), bhs, 1.0E-12f, B, D);
    ms.fYCalc[ix(k)] = fasinh(1.0E12f * B);
    r = (ms.fYCalc[ix(k)] - ms.fYObs[ix(k)]) / ms.fYErr[ix(k)];
    d = D / (ms.fYErr[ix(k)] * std::sqrt(B * B + 1.0E-24f));
}

float ffwdvramp(run_state& run, float x) {
    const int32_t k = run.pyl_ares.iTW;
    const float sigma = std::exp(x);
    float V, D;
    // Window and ramp average without derivative, then the earlier cycles.
    window_response(run.pyl_data, k, sigma, vhs_only, INFINITY, V, D);
    return residual_of(run, k, with_cycles(run.pyl_data, k, sigma, V));
}

// Central difference over 0.1 on each side. The middle point is evaluated last, so that the stored
// response belongs to x and not to a shifted value.
void fwdvramp1(run_state& run, float x, float& r, float& d) {
    const float lo = ffwdvramp(run, x - 0.1f);
    const float hi = ffwdvramp(run, x + 0.1f);
    r = ffwdvramp(run, x);
    d = (hi - lo) / 0.2f;
}

float ffwdvstep(run_state& run, float x) {
    const auto& st = run.pyl_data;
    const int32_t k = run.pyl_ares.iTW;
    // Keeps the exponential inside the range of a float: exp(72) is about 2E31.
    x = std::clamp(x, -72.0f, 72.0f);
    // The whole ramp is treated as one step at its middle, half a ramp before the window's time
    // zero, without window averaging or earlier cycles.
    const float V = inl_half::fcinl_vhs_step(st.fTxRadius, st.TWCenter[ix(k)] + 0.5f * st.fTxRamp, std::exp(x));
    return residual_of(run, k, V);
}

float ffwdvramp0(run_state& run, float x) {
    const auto& st = run.pyl_data;
    const int32_t k = run.pyl_ares.iTW;
    x = std::clamp(x, -72.0f, 72.0f);
    const float sigma = std::exp(x);
    const float a = st.fTxRadius, ramp = st.fTxRamp;
    auto f = [&](float t) { return inl_half::fcinl_vhs_step(a, t, sigma); };
    const glq_table& wr = rule(5);
    float V = 0.0f;
    for (int32_t i = 0; i < wr.n; ++i) {
        const float ti = st.TWBegin[ix(k)] + st.TWWidth[ix(k)] * wr.x[static_cast<std::size_t>(i)];
        float avg;
        if (!(ramp > 0.0f)) {
            avg = f(ti);
        } else {
            // Romberg: trapezoids halved up to 9 times, each new row
            // extrapolated with the factors 4, 16, 64, ...
            std::array<float, 10> prev{}, row{};
            float h = ramp;
            float trap = 0.5f * h * (f(ti) + f(ti + ramp));
            prev[0] = trap;
            float best = trap;
            int32_t npts = 1;
            for (int32_t lev = 1; lev <= 9; ++lev) {
                float sum = 0.0f;
                // Only the new midpoints are evaluated: 1, 2, 4 and so on, at most 512 intervals
                // after nine halvings.
                for (int32_t p = 0; p < npts; ++p) sum += f(ti + (static_cast<float>(p) + 0.5f) * h);
                trap = 0.5f * (trap + h * sum);
                h = 0.5f * h;
                npts *= 2;
                row[0] = trap;
                float fac = 4.0f;
                for (int32_t c = 1; c <= lev; ++c) {
                    const auto uc = static_cast<std::size_t>(c);
                    // The first pass divides by 3, the next by 15, then 63, each removing one more
                    // error term of the trapezoid rule.
                    row[uc] = row[uc - 1] + (row[uc - 1] - prev[uc - 1]) / (fac - 1.0f);
                    fac *= 4.0f;
                }
                const float next = row[static_cast<std::size_t>(lev)];
                const float mag = std::fabs(next);
                // The added spacing of one float keeps the tolerance above zero when the relative
                // part underflows. Without convergence the last value is used.
                const bool done = std::fabs(next - best) <= 1.0E-4f * mag + (std::nextafter(mag, INFINITY) - mag);
                best = next;
                prev = row;
                if (done) break;
            }
            avg = best / ramp;
        }
        V += wr.w[static_cast<std::size_t>(i)] * avg;
    }
    return residual_of(run, k, with_cycles(st, k, sigma, V));
}

namespace {

// The windows from the last to the first: skip a value below the resistive
// limit's response, start the first solved window from its late-time
// apparent resistivity and every later one from the window solved before.
struct window_search {
    // A reference into the station, which must outlive the search. The callers fill these fields
    // by position, so their order matters.
    const tw_array& obs;
    float (*limit)(float a, float t, float sigma);  // response of the resistive limit
    float scale;                                    // asinh scale of the data
    float (*start)(const station& st, float obs, float t);  // late-time apparent resistivity
    void (*fwd)(run_state& run, float x, float& r, float& d);
};

void solve_windows(run_state& run, const window_search& w, int32_t& status) {
    auto& st = run.pyl_data;
    auto& ms = run.pyl_ares;
    const fwd_t fwd = [&](float x, float& r, float& d) { w.fwd(run, x, r, d); };
    bool first = true;
    float x = 0.0f;
    for (int32_t k = st.NTW; k >= 1; --k) {
        ms.iTW = k;
        // Times for the step formulas are measured from the middle of the ramp.
        const float tp = st.TWCenter[ix(k)] + 0.5f * st.fTxRamp;
        const float obs = w.obs[ix(k)];
        // Written as a negation so that a NaN is skipped too; the window then keeps the missing
        // value its caller set. The limit is a half-space of 1E6 ohm-m.
        if (!(obs >= w.limit(st.fTxRadius, tp, 1.0E-6f))) continue;
        // The scale must be the one used inside w.fwd, or observed and calculated values could not
        // be compared.
        ms.fYObs[ix(k)] = fasinh(w.scale * obs);
        // An error in percent becomes a fraction; for large values a small asinh difference is
        // about a relative difference, so 5% gives 0.05.
        ms.fYErr[ix(k)] = st.fVerr[ix(k)] / 100.0f;
        if (first) {
            // Resistivity turns into the logarithm of conductivity: 100 ohm-m starts at -4.6.
            x = -std::log(w.start(st, obs, tp));
            first = false;
        }
        // As logarithms of conductivity, -13.8 and 6.9 stand for about 1E6 and 0.001 ohm-m.
        inv_scalar(ms, fwd, -13.8f, 6.9f, x, status);
        st.fARes[ix(k)] = std::exp(-x);
    }
}

// Late-time apparent resistivity of dB/dt v at time tp of a loop of this area.
float late_rho(float area, float v, float tp) {
    const float q = 1.5896E-17f * area / v;
    // Resistivity goes with v to the power -2/3: a value 8 times smaller gives 4 times the
    // resistivity. v must not be zero.
    return std::pow(q * q / (tp * tp * tp * tp * tp), 0.333333f);
}

float late_rho_dbdt(const station& st, float vobs, float tp) { return late_rho(st.fTxArea, vobs, tp); }

float late_rho_b(const station& st, float bobs, float tp) {
    return 1.0348696E-11f * std::pow(st.fTxRadius * st.fTxRadius / bobs, 0.6666667f) / tp;
}

}  // namespace

void ares_dbdt(run_state& run, int32_t& status) {
    auto& st = run.pyl_data;
    status = 0;
    for (int32_t k = 1; k <= st.NTW; ++k) {
        // Both results are cleared first, so that skipped windows do not show values from an
        // earlier station or run.
        st.fARes[ix(k)] = missing_value::FMISSING;
        st.Vcalc[ix(k)] = missing_value::FMISSING;
    }
    set_loop(st);
    solve_windows(run, {st.Vobs, inl_half::fcinl_vhs_step, 1.0E10f, late_rho_dbdt, fwdvramp}, status);
}

// Works as ares_dbdt does, but on Bobs, and leaves Vcalc alone.
void ares_b(run_state& run, int32_t& status) {
    auto& st = run.pyl_data;
    status = 0;
    for (int32_t k = 1; k <= st.NTW; ++k) st.fARes[ix(k)] = missing_value::FMISSING;
    set_loop(st);
    solve_windows(run, {st.Bobs, inl_half::fcinl_bhs_step, 1.0E12f, late_rho_b, fwdbramp}, status);
}

// Sums V backwards in time from a half-space value of B at the latest usable window. Status 1
// means too few windows; B may then hold zeros or partly filled values.
void dbdt_to_b(float area, float a, float ramp, int32_t N, std::span<const float> t, std::span<const float> V,
               std::span<const float> err, std::span<float> B, int32_t& status) {
    status = 0;
    if (N < 1) {
        status = 1;
        return;
    }
    std::fill(B.begin(), B.begin() + N, 0.0f);
    auto usable = [&](int32_t m) {
        const float tp = t[ix(m)] + 0.5f * ramp;
        return V[ix(m)] >= inl_half::fcinl_vhs_step(a, tp, 1.0E-6f) && err[ix(m)] <= 50.0f;
    };
    int32_t i0 = 0;
    for (int32_t k = N; k >= 1; --k) {
        if (!usable(k)) continue;
        const float tp = t[ix(k)] + 0.5f * ramp;
        const float rho = late_rho(area, V[ix(k)], tp);
        // The unusable windows after k are filled from the same half-space, so B has values to the
        // end.
        for (int32_t m = k; m <= N; ++m) B[ix(m)] = inl_half::fcinl_bhs_step(a, t[ix(m)] + 0.5f * ramp, 1.0f / rho);
        i0 = k;
        break;
    }
    // The latest usable window is the first or there is none, so nothing earlier is left to
    // integrate.
    if (i0 < 2) {
        status = 1;
        return;
    }
    std::vector<float> ts, vs;
    // Unusable windows are left out as knots, but B is still computed there from the spline
    // through the others.
    for (int32_t m = 1; m <= i0; ++m) {
        if (!usable(m)) continue;
        ts.push_back(t[ix(m)]);
        vs.push_back(V[ix(m)]);
    }
    const auto np = static_cast<int32_t>(ts.size());
    if (np < 2) {
        status = 1;
        return;
    }
    std::vector<float> v2(ts.size());
    cspline::cspline_set_r4(np, ts, vs, 1.0E32f, 1.0E32f, v2, status);
    if (status != 0) return;
    // Must run downwards, since each value builds on the later one. The half-ramp shift is the
    // same for all times and so drops out of the interval lengths.
    for (int32_t m = i0 - 1; m >= 1; --m) {
        B[ix(m)] = B[ix(m + 1)] + cspline::fcspline_quad(np, ts, vs, v2, t[ix(m)], t[ix(m + 1)]);
    }
}

}  // namespace inloop_inversion::pyl_ares
