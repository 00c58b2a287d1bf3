// Lagged-convolution Fourier transforms (Anderson 1975) and the step-off
// time tables of the in-loop forward model built from them.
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
#include "numerics/cspline.h"

namespace inloop_inversion::pyl_fwd1d {

lag_cache cache_cos, cache_sin;

namespace {

// What tells the two lagged filters apart.
struct lag_filter {
    const float* w;
    int32_t n;       // weights
    double s;        // abscissa offset
    int32_t first0;  // first pass first0..first1
    int32_t first1;
};

const lag_filter kCos{anderson::WCOS.data(), 281, anderson::SCOS, 149, 170};
const lag_filter kSin{anderson::WSIN.data(), 266, anderson::SSIN, 191, 208};

float lagged_sum(const lag_filter& f, lag_cache& c, float u, rkernel fun, float tol, int32_t& nterms,
                 int32_t first) {
    if (first != 0) {
        c.L = -1;
        c.b = -static_cast<double>(u) - f.s;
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
    enum class state { first, lower, upper, zero_up, zero_down } st = state::first;
    int32_t k = f.first0;
    for (;;) {
        // Index of the abscissa within the build: lag L shifts every filter
        // point by one step of 0.2 in ln, so the kernel values are shared.
        const int32_t m = c.L + k;
        float v;
        const auto mi = static_cast<std::size_t>(m);
        if (mi < c.value.size() && c.stamp[mi] == c.generation) {
            v = c.value[mi];
        } else {
            v = fun(static_cast<float>(std::exp(c.b + 0.2 * m)));
            if (mi < c.value.size()) {
                c.value[mi] = v;
                c.stamp[mi] = c.generation;
            }
        }
        const float term = f.w[k - 1] * v;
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

float evaluate_table(const time_table& tab, float T0, float TM, float T1, float T2, const char* label,
                     const char* what) {
    const int32_t N = tab.n;
    const std::span<const float> T(tab.t, static_cast<std::size_t>(N)), Y(tab.y, static_cast<std::size_t>(N)),
        Y2(tab.y2, static_cast<std::size_t>(N));
    if (T2 < T0) {
        report({std::string(label) + ".WARNING", "T2=" + es14_5(T2) + " < T0=" + es14_5(T0),
                "will use " + std::string(what) + "(T0) value."},
               false);
        return Y[0];
    }
    if (T1 > TM) {
        report({std::string(label) + ".WARNING", "T1=" + es14_5(T1) + " > TM=" + es14_5(TM),
                "will use " + std::string(what) + "(TM) value."},
               false);
        return Y[static_cast<std::size_t>(N - 1)];
    }
    const float dt = T2 - T1;
    const float spacing = std::nextafter(T1, INFINITY) - T1;
    if (dt >= 100.0f * spacing) return cspline::fcspline_quad(N, T, Y, Y2, T1, T2) / dt;
    return cspline::fcspline_get(N, T, Y, Y2, T1, 0);
}

void build_b_table(int32_t n, const float* T, const float* V, float* V2, float* B, float* B2, const char* label) {
    int32_t istat = 0;
    const auto un = static_cast<std::size_t>(n);
    cspline::cspline_set_r4(n, std::span<const float>(T, un), std::span<const float>(V, un), 1.0E32f, 1.0E32f,
                            std::span<float>(V2, un), istat);
    if (istat != 0) report({std::string(label) + ".ERROR", "CSpline_Set returned iError = " + std::to_string(istat)}, true);
    const auto& p = pyl_data::st;
    const float B1 = inl_half::fcinl_bhs_step(ms.fRadius, T[0], p.fSig[0]);
    const float Bn = inl_half::fcinl_bhs_step(ms.fRadius, T[n - 1], p.fSig[static_cast<std::size_t>(p.NLayer - 1)]);
    dbdt2b_splinequad(n, T, V, V2, B1, Bn, B);
    cspline::cspline_set_r4(n, std::span<const float>(T, un), std::span<const float>(B, un), 1.0E32f, 1.0E32f,
                            std::span<float>(B2, un), istat);
    if (istat != 0) report({std::string(label) + ".ERROR", "CSpline_Set returned iError = " + std::to_string(istat)}, true);
}

float flagft0(float u, rkernel fun, float tol, int32_t& nterms, int32_t first) {
    return lagged_sum(kCos, cache_cos, u, fun, tol, nterms, first);
}

float flagft1(float u, rkernel fun, float tol, int32_t& nterms, int32_t first) {
    return lagged_sum(kSin, cache_sin, u, fun, tol, nterms, first);
}

void dbdt2b_splinequad(int32_t n, const float* T, const float* V, const float* V2, float B1, float Bn, float* B) {
    if (n < 2) return;
    const auto un = static_cast<std::size_t>(n);
    std::vector<float> I(un), Bup(un), Bdn(un);
    for (int32_t i = 0; i + 1 < n; ++i) {
        const float h = T[i + 1] - T[i];
        I[static_cast<std::size_t>(i)] = h * (V[i] + V[i + 1]) / 2.0f - h * h * h * (V2[i] + V2[i + 1]) / 24.0f;
    }
    Bup[un - 1] = Bn;
    for (int32_t i = n - 2; i >= 0; --i) Bup[static_cast<std::size_t>(i)] = Bup[static_cast<std::size_t>(i) + 1] + I[static_cast<std::size_t>(i)];
    Bdn[0] = B1;
    for (int32_t j = 1; j < n; ++j) Bdn[static_cast<std::size_t>(j)] = Bdn[static_cast<std::size_t>(j) - 1] - I[static_cast<std::size_t>(j) - 1];
    for (int32_t j = 0; j < n; ++j) {
        const float w = (1.0f + std::cos(std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(n - 1))) / 2.0f;
        B[j] = (1.0f - w) * Bup[static_cast<std::size_t>(j)] + w * Bdn[static_cast<std::size_t>(j)];
    }
}

void lagged_dbdt_table(int32_t ik, rkernel fun, float tol, float tau, float c, float T0, float TM, int32_t& N,
                       float* T, float* V) {
    // Checked before any conversion: a non-finite ratio takes the size error.
    const double d = std::trunc(std::trunc(5.0 * std::log(static_cast<double>(TM) / static_cast<double>(T0))) + 5.0);
    if (!(d <= MTCS) || !(d >= 2.0)) {
        const std::string n = std::isfinite(d) ? std::to_string(static_cast<long long>(d)) : std::string("*");
        report({"fFTLagS.ERROR", "NTCS=" + n + " > " + std::to_string(MTCS)}, true);
    }
    N = static_cast<int32_t>(d);
    const float L0 = 0.2f * static_cast<float>(N) + std::log(T0 / tau);
    for (int32_t k = 1; k <= N; ++k) {
        const int32_t j = N + 1 - k;
        const float u = L0 - 0.2f * static_cast<float>(k);
        const float e = std::exp(u);
        int32_t nt = 0;
        const float S = ik == 0 ? flagft0(u, fun, tol, nt, k == 1 ? 1 : 0) : flagft1(u, fun, tol, nt, k == 1 ? 1 : 0);
        T[j - 1] = tau * e;
        V[j - 1] = c * S / e;
    }
}

float fftlags(int32_t ib, int32_t ik, rkernel fun, float tol, float tau, float c, float T0, float TM, float T1,
              float T2, int32_t first) {
    if (first != 0) {
        lagged_dbdt_table(ik, fun, tol, tau, c, T0, TM, ms.NTCS, ms.fTcs.data(), ms.fVcs.data());
        build_b_table(ms.NTCS, ms.fTcs.data(), ms.fVcs.data(), ms.fV2cs.data(), ms.fBcs.data(), ms.fB2cs.data(),
                      "fFTLagS");
    }
    const time_table tab{ms.NTCS, ms.fTcs.data(), ib == 0 ? ms.fVcs.data() : ms.fBcs.data(),
                         ib == 0 ? ms.fV2cs.data() : ms.fB2cs.data()};
    return evaluate_table(tab, T0, TM, T1, T2, "fFTLagS", "F");
}

}  // namespace inloop_inversion::pyl_fwd1d
