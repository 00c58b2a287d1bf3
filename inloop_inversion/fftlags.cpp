// Lagged-convolution Fourier transforms (Anderson 1975) and the step-off
// time tables of the in-loop forward model built from them.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/stop_program.h"
#include "inloop_inversion/anderson_filters.h"
#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_fwd1d_tables.h"
#include "inloop_inversion/run_state.h"
#include "numerics/cspline.h"

namespace inloop_inversion::pyl_fwd1d {

namespace {

// What tells the two lagged filters apart.
struct lag_filter {
    // Weights are numbered from 1 here, as are first0 and first1, so weight k is w[k - 1].
    const float* w;
    int32_t n;       // weights
    double s;        // abscissa offset
    int32_t first0;  // first pass first0..first1
    int32_t first1;
};

const lag_filter kCos{anderson::WCOS.data(), 281, anderson::SCOS, 149, 170};
const lag_filter kSin{anderson::WSIN.data(), 266, anderson::SSIN, 191, 208};

// One filter sum of a series. A nonzero first starts the series at u; later calls ignore u and
// advance the lag by one, which gives the sum for a u smaller by 0.2. They must therefore follow
// in that order and with the same fun, since kernel values cached by earlier calls are reused.
// nterms returns the number of terms summed.
float lagged_sum(run_state& run, const lag_filter& f, lag_cache& c, float u, rkernel fun, float tol, int32_t& nterms,
                 int32_t first) {
    if (first != 0) {
        c.L = -1;
        c.b = -static_cast<double>(u) - f.s;
        // Raising the generation outdates every cached value at once, without clearing the array.
        ++c.generation;
        if (c.generation == 0) {  // wrapped: clear the stamps once
            c.stamp.fill(0);
            c.generation = 1;
        }
    }
    ++c.L;
    float sum = 0.0f;
    float cmax = 0.0f;
    nterms = 0;
    // The central weights come first and set the cut-off; then the lower side runs down and the
    // upper side up until a term falls to it. If the centre is all zero there is nothing to derive
    // a cut-off from, so the outer parts are summed from the filter's ends inwards, each until a
    // zero term.
    enum class state { first, lower, upper, zero_up, zero_down } st = state::first;
    int32_t k = f.first0;
    for (;;) {
        // Index of the abscissa within the build: lag L shifts every filter
        // point by one step of 0.2 in ln, so the kernel values are shared.
        const int32_t m = c.L + k;
        float v;
        const auto mi = static_cast<std::size_t>(m);
        // An index past the end of the cache is neither looked up nor stored; its kernel value is
        // computed afresh.
        if (mi < c.value.size() && c.stamp[mi] == c.generation) {
            v = c.value[mi];
        } else {
            v = fun(run, static_cast<float>(std::exp(c.b + 0.2 * m)));
            if (mi < c.value.size()) {
                c.value[mi] = v;
                c.stamp[mi] = c.generation;
            }
        }
        const float term = f.w[k - 1] * v;
        // The term that meets a stopping test below is already part of the sum.
        sum = sum + term;
        ++nterms;
        switch (st) {
        case state::first:
            cmax = std::fmax(cmax, std::fabs(term));
            ++k;
            if (k > f.first1) {
                if (cmax == 0.0f) {
                    st = state::zero_up;
                    k = 1;
                } else {
                    // cmax turns from the largest central term into the cut-off: a largest term of
                    // 2 with tol 1E-6 ends each side at the first term of size 2E-6 or less.
                    cmax = tol * cmax;
                    st = state::lower;
                    k = f.first0 - 1;
                }
            }
            break;
        case state::lower:
            if (std::fabs(term) <= cmax || k - 1 < 1) {
                st = state::upper;
                k = f.first1 + 1;
            } else {
                --k;
            }
            break;
        case state::upper:
            if (std::fabs(term) <= cmax || k + 1 > f.n) return sum;
            ++k;
            break;
        case state::zero_up:
            // The inward sums end before the central range, whose terms are already counted: for
            // the cosine filter k runs from 1 to at most 148, then from 281 down to at least 171.
            if (term == 0.0f || k + 1 > f.first0 - 1) {
                st = state::zero_down;
                k = f.n;
            } else {
                ++k;
            }
            break;
        case state::zero_down:
            if (term == 0.0f || k - 1 < f.first1 + 1) return sum;
            --k;
            break;
        }
    }
}

}  // namespace

// Each line takes one entry of sError, so the list must fit that array. Callers have no fallback
// of their own after a fatal report.
void table_report(std::initializer_list<std::string> lines, bool fatal) {
    int32_t n = 0;
    for (const auto& l : lines) log_file::sError[static_cast<std::size_t>(n++)] = l;
    log_file::logerr(n);
    if (fatal) stop_program(1);
}

namespace {

std::string es14_5(float x) { return fortran_format::write("(ES14.5)", {x}).value_or("*"); }
void report(std::initializer_list<std::string> lines, bool fatal) { table_report(lines, fatal); }

}  // namespace

// The mean of the tabled quantity over T1..T2, or its value at T1 when the interval is too short
// to integrate. Only an interval wholly before T0 or after TM takes the table's end value with a
// warning.
float evaluate_table(const time_table& tab, float T0, float TM, float T1, float T2, const char* label,
                     const char* what) {
    const int32_t N = tab.n;
    if (T2 < T0) {
        report({std::string(label) + ".WARNING", "T2=" + es14_5(T2) + " < T0=" + es14_5(T0),
                "will use " + std::string(what) + "(T0) value."},
               false);
        return tab.y[0];
    }
    if (T1 > TM) {
        report({std::string(label) + ".WARNING", "T1=" + es14_5(T1) + " > TM=" + es14_5(TM),
                "will use " + std::string(what) + "(TM) value."},
               false);
        return tab.y[static_cast<std::size_t>(N - 1)];
    }
    const auto un = static_cast<std::size_t>(N);
    const std::span<const double> x(tab.x, un), z(tab.z, un), z2(tab.z2, un);
    const float dt = T2 - T1;
    // The distance to the next float above T1: about 1.2E-10 at T1 = 1E-3, so there an interval
    // below about 1.2E-8 is treated as a point.
    const float spacing = std::nextafter(T1, INFINITY) - T1;
    // The interval's ends in ln t to 8-byte precision: a ramp may be a few
    // float spacings of t long.
    const double x1 = std::log(static_cast<double>(T1));
    if (dt >= 100.0f * spacing) {
        const double x2 = x1 + std::log1p(static_cast<double>(dt) / static_cast<double>(T1));
        // The spline holds t times y over ln t, and its integral over ln t equals that of y over
        // t; dividing by dt gives the mean.
        return static_cast<float>(cspline::dcspline_quad(N, x, z, z2, x1, x2) / static_cast<double>(dt));
    }
    // Dividing by T1 turns t times y back into y. This branch also takes T1 = T2, where the mean
    // would divide by zero.
    return static_cast<float>(cspline::dcspline_get(N, x, z, z2, x1, 0) / static_cast<double>(T1));
}

void set_log_spline(int32_t n, const float* T, const float* Y, double* x, double* z, double* z2, const char* label) {
    for (int32_t j = 0; j < n; ++j) {
        x[j] = std::log(static_cast<double>(T[j]));
        z[j] = static_cast<double>(T[j]) * static_cast<double>(Y[j]);
    }
    int32_t istat = 0;
    const auto un = static_cast<std::size_t>(n);
    cspline::cspline_set_r8(n, std::span<const double>(x, un), std::span<const double>(z, un), 1.0E32, 1.0E32,
                            std::span<double>(z2, un), istat);
    if (istat != 0) report({std::string(label) + ".ERROR", "CSpline_Set returned iError = " + std::to_string(istat)}, true);
}

// Fills B by integrating V and leaves splines of both in s. Bd holds MTCS values, so n must not
// exceed that.
void build_b_table(const run_state& run, int32_t n, const float* T, const float* V, float* B, log_splines& s,
                   const char* label) {
    set_log_spline(n, T, V, s.x.data(), s.zv.data(), s.zv2.data(), label);
    const auto& p = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    // The integration is tied to a known B at both ends: the earliest time uses the first layer's
    // fSig, the latest the last layer's.
    const double B1 = inl_half::fcinl_bhs_step(ms.fRadius, T[0], p.fSig[0]);
    const double Bn = inl_half::fcinl_bhs_step(ms.fRadius, T[n - 1], p.fSig[static_cast<std::size_t>(p.NLayer - 1)]);
    std::array<double, MTCS> Bd{};
    dbdt2b_splinequad(n, s.x.data(), s.zv.data(), s.zv2.data(), B1, Bn, Bd.data());
    for (int32_t j = 0; j < n; ++j) B[j] = static_cast<float>(Bd[static_cast<std::size_t>(j)]);
    set_log_spline(n, T, B, s.x.data(), s.zb.data(), s.zb2.data(), label);
}

// The cosine and sine filters keep separate caches, so a series of one does not disturb a series
// of the other.
float flagft0(run_state& run, float u, rkernel fun, float tol, int32_t& nterms, int32_t first) {
    return lagged_sum(run, kCos, run.pyl_fwd1d.cache_cos, u, fun, tol, nterms, first);
}

float flagft1(run_state& run, float u, rkernel fun, float tol, int32_t& nterms, int32_t first) {
    return lagged_sum(run, kSin, run.pyl_fwd1d.cache_sin, u, fun, tol, nterms, first);
}

namespace {

// Integrates V = -dB/dT from both ends and blends the two results. Fewer than two points leave B
// untouched, which also keeps n - 1 from being zero in the weight.
template <class R>
void b_from_dbdt(int32_t n, const R* T, const R* V, const R* V2, R B1, R Bn, R* B) {
    if (n < 2) return;
    const auto un = static_cast<std::size_t>(n);
    std::vector<R> I(un), Bup(un), Bdn(un);
    for (int32_t i = 0; i + 1 < n; ++i) {
        const R h = T[i + 1] - T[i];
        // The exact integral of a cubic spline over one interval: the trapezoid less a curvature
        // term. With h = 0.2, V of 2 and 4 and zero V2 it is 0.6.
        I[static_cast<std::size_t>(i)] = h * (V[i] + V[i + 1]) / R(2) - h * h * h * (V2[i] + V2[i + 1]) / R(24);
    }
    Bup[un - 1] = Bn;
    for (int32_t i = n - 2; i >= 0; --i) Bup[static_cast<std::size_t>(i)] = Bup[static_cast<std::size_t>(i) + 1] + I[static_cast<std::size_t>(i)];
    Bdn[0] = B1;
    for (int32_t j = 1; j < n; ++j) Bdn[static_cast<std::size_t>(j)] = Bdn[static_cast<std::size_t>(j) - 1] - I[static_cast<std::size_t>(j) - 1];
    for (int32_t j = 0; j < n; ++j) {
        // The weight falls from 1 at the first point to 0 at the last, so B meets B1 and Bn
        // exactly and each sum counts most near its own starting end. With n = 5, w is 0.5 at j =
        // 2.
        const R w = (R(1) + std::cos(std::numbers::pi_v<R> * static_cast<R>(j) / static_cast<R>(n - 1))) / R(2);
        B[j] = (R(1) - w) * Bup[static_cast<std::size_t>(j)] + w * Bdn[static_cast<std::size_t>(j)];
    }
}

}  // namespace

void dbdt2b_splinequad(int32_t n, const float* T, const float* V, const float* V2, float B1, float Bn, float* B) {
    b_from_dbdt(n, T, V, V2, B1, Bn, B);
}

void dbdt2b_splinequad(int32_t n, const double* T, const double* V, const double* V2, double B1, double Bn, double* B) {
    b_from_dbdt(n, T, V, V2, B1, Bn, B);
}

// Fills T, ascending by a factor e^0.2 from T0, and V, with N points. ik 0 takes the cosine
// filter, any other value the sine filter.
void lagged_dbdt_table(run_state& run, int32_t ik, rkernel fun, float tol, float tau, float c, float T0, float TM,
                       int32_t& N, float* T, float* V) {
    // Checked before any conversion: a non-finite ratio takes the size error.
    const double d = std::trunc(std::trunc(5.0 * std::log(static_cast<double>(TM) / static_cast<double>(T0))) + 5.0);
    if (!(d <= MTCS) || !(d >= 2.0)) {
        const std::string n = std::isfinite(d) ? std::to_string(static_cast<long long>(d)) : std::string("*");
        report({"fFTLagS.ERROR", "NTCS=" + n + " > " + std::to_string(MTCS)}, true);
    }
    N = static_cast<int32_t>(d);
    const float L0 = 0.2f * static_cast<float>(N) + std::log(T0 / tau);
    // The lags step the kernel's abscissae by exactly 0.2 in ln from the
    // first u: the times are those steps, not the float u of each call.
    const double u1 = static_cast<double>(L0 - 0.2f);
    for (int32_t k = 1; k <= N; ++k) {
        // The lag series runs from the latest time to the earliest, so the arrays are filled from
        // the back.
        const int32_t j = N + 1 - k;
        const float u = L0 - 0.2f * static_cast<float>(k);
        const double e = std::exp(u1 - 0.2 * (k - 1));
        int32_t nt = 0;
        const float S =
            ik == 0 ? flagft0(run, u, fun, tol, nt, k == 1 ? 1 : 0) : flagft1(run, u, fun, tol, nt, k == 1 ? 1 : 0);
        T[j - 1] = static_cast<float>(static_cast<double>(tau) * e);
        // e is the time divided by tau; the filter's sum has to be divided by it to give the
        // transform.
        V[j - 1] = static_cast<float>(static_cast<double>(c) * static_cast<double>(S) / e);
    }
}

// A nonzero first rebuilds the tables in the run state; other calls only read them, ignoring fun,
// tol, tau and c. Such calls should pass the T0 and TM of the build, since the range checks use
// the arguments. ib selects the table to evaluate.
float fftlags(run_state& run, int32_t ib, int32_t ik, rkernel fun, float tol, float tau, float c, float T0, float TM,
              float T1, float T2, int32_t first) {
    auto& ms = run.pyl_fwd1d;
    if (first != 0) {
        lagged_dbdt_table(run, ik, fun, tol, tau, c, T0, TM, ms.NTCS, ms.fTcs.data(), ms.fVcs.data());
        build_b_table(run, ms.NTCS, ms.fTcs.data(), ms.fVcs.data(), ms.fBcs.data(), ms.cs, "fFTLagS");
    }
    const time_table tab = select_table(ms.NTCS, ms.fTcs.data(), ms.fVcs.data(), ms.fBcs.data(), ms.cs, ib);
    return evaluate_table(tab, T0, TM, T1, T2, "fFTLagS", "F");
}

}  // namespace inloop_inversion::pyl_fwd1d
