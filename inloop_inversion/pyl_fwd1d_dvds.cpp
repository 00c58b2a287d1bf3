// Derivatives of the in-loop forward model's window values with respect to
// the logarithms of the layer thicknesses and conductivities, for the
// layered inversion's Jacobian.
//
// The chain of a forward run is differentiated link by link. At a fixed
// kernel-table point x = a/skin depth of layer 1 the kernel depends on the
// conductivities only through sigma_j/sigma_1 (and on the thicknesses): the
// reflection recursion is differentiated backwards (one backward sweep gives
// every layer's derivative), and the Hankel transform of each derivative is
// summed over the filter points the forward transform used. The time
// transform is linear in the kernel at fixed tau and c, so each derivative
// table goes through the same lagged transform, ramp and window averages.
// What remains is sigma_1's own part through tau and c: the response is
// (c tau) g(t/tau)/t, so d/d ln sigma_1 of it is -(v + t dv/dt) for the
// step response v, and over a ramp from t1 to t2 -(t2 v(t2) - t1 v(t1))/(t2 - t1).
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "inloop_inversion/anderson_filters.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_fwd1d_tables.h"
#include "inloop_inversion/run_state.h"
#include "numerics/cspline.h"
#include "tem_physics/hs_dbdt.h"

namespace inloop_inversion::pyl_fwd1d {

namespace {

constexpr int32_t NL = tem_limits::MXLAYER_INL;
// Parameter p of a kernel derivative: ln sigma_(p+1) for p < NLayer, ln
// h_(p-NLayer+1) beyond.
constexpr int32_t NPAR = 2 * NL;

static_assert(NPAR == std::tuple_size_v<decltype(kernel_derivatives::d)::value_type>);

// dR/d(parameter) of the surface reflection coefficient at wavenumber
// lambda, the frequency of zK2 and the kernel-table point it stands for.
void reflection_derivatives(const run_state& run, float lambda, zfloat& R, std::span<zfloat> d) {
    const auto& p = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    const int32_t N = p.NLayer;
    std::array<reflection_step, NL> steps;
    std::array<zfloat, NL + 1> u;
    R = surface_reflection(run, lambda, steps.data(), u.data());
    // Adjoints of u_j and k2_j = zK2(j) (j = 0 the air), and of h_j.
    std::array<zfloat, NL + 1> gu{}, gk{};
    std::array<zfloat, NL + 1> gh{};
    const zfloat one(1.0f, 0.0f);
    zfloat g = one;  // dR/d(reflection at the top of layer j)
    for (int32_t j = 0; j < N; ++j) {
        const reflection_step& t = steps[static_cast<std::size_t>(j)];
        const zfloat den2 = zmul(t.den, t.den);
        const zfloat grj = zdiv(zmul(g, one - zmul(t.re, t.re)), den2);
        const zfloat gre = zdiv(zmul(g, one - zmul(t.rj, t.rj)), den2);
        const zfloat a = zdiv(grj, zmul(t.s, t.s));
        const auto uj = static_cast<std::size_t>(j);
        gk[uj + 1] += a;
        if (j >= 1) gk[uj] -= a;
        const zfloat gs = zmul(grj, zdiv(zfloat(-2.0f, 0.0f) * t.rj, t.s));
        if (j >= 1) gu[uj] += gs;
        gu[uj + 1] += gs;
        // Below the basement's top, or under a layer too thick for a wave
        // to come back through, nothing reaches the surface.
        if (j + 1 >= N || (t.P.real() == 0.0f && t.P.imag() == 0.0f)) break;
        const zfloat gP = zmul(gre, t.rin);
        const float h = p.fThk[uj];
        gu[uj + 1] += zmul(gP, zfloat(-2.0f * h, 0.0f) * t.P);
        gh[uj + 1] += zmul(gP, zfloat(-2.0f, 0.0f) * zmul(u[uj + 1], t.P));
        g = zmul(gre, t.P);
    }
    // u_j = sqrt(lambda^2 - k2_j): du/dk2 = -1/(2 u).
    for (int32_t j = 1; j <= N; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        gk[uj] += zdiv(gu[uj], zfloat(-2.0f, 0.0f) * u[uj]);
    }
    // At a fixed table point k2_j is proportional to sigma_j/sigma_1.
    zfloat rest(0.0f, 0.0f);
    for (int32_t j = 2; j <= N; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        d[uj - 1] = zmul(gk[uj], ms.zK2[uj - 1]);
        rest += d[uj - 1];
    }
    d[0] = -rest;
    for (int32_t j = 1; j < N; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        d[static_cast<std::size_t>(N - 1 + j)] = zmul(gh[uj], zfloat(p.fThk[uj - 1], 0.0f));
    }
}

// The Hankel kernel of the forward run, its derivatives kept aside.
zfloat zf3zh_dvds(run_state& run, float lambda) {
    auto& kd = run.pyl_fwd1d.kd;
    const float l = lambda / run.pyl_fwd1d.fThkMax;
    const auto n = std::min<int32_t>(kd.n, MSAVE - 1);
    auto& d = kd.d[static_cast<std::size_t>(n)];
    zfloat R;
    reflection_derivatives(run, l, R, d);
    for (auto& v : d) v = zfloat(0.5f * l * v.real(), 0.5f * l * v.imag());
    ++kd.n;
    const zfloat r(0.5f * R.real(), 0.5f * R.imag());
    return {l * r.real(), l * r.imag()};
}

// The derivative table of one parameter (the one under way), as the time
// transform's kernel.
float fhzloop_dvds(run_state& run, float p) {
    const auto& ms = run.pyl_fwd1d;
    const float x = std::sqrt(p);
    if (x < ms.fXMin || x > ms.fXMax) return 0.0f;
    return cspline::fcspline_get(ms.NKern, ms.fXKern, ms.dv_table->y, ms.dv_table->y2, x, 0);
}

// Window values of a step-off dB/dt table T, V (ramp and window averages as
// pylfwd forms them).
float window_value(const run_state& run, const time_table& tab, int32_t i) {
    const auto& st = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    const auto w = static_cast<std::size_t>(i);
    float S = 0.0f;
    for (std::size_t k = 0; k < 9; ++k) {
        const float t = st.TWBegin[w] + st.TWWidth[w] * hs_dbdt::FWX9[k];
        S += hs_dbdt::FWW9[k] * evaluate_table(tab, ms.fT0, ms.fTM, t, t + st.fTxRamp, "PYLdVdS", "dF");
    }
    return S;
}

// sigma_1's own part through tau and c in window i, from the forward run's
// step-off table (its spline is of z = t v over ln t: t v(t) is z, and
// v + t dv/dt is dz/d(ln t)/t).
float tau_part(const run_state& run, int32_t i) {
    const auto& st = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    const auto w = static_cast<std::size_t>(i);
    const auto N = ms.NTCS;
    const auto un = static_cast<std::size_t>(N);
    const std::span<const double> x(ms.cs.x.data(), un), z(ms.cs.zv.data(), un), z2(ms.cs.zv2.data(), un);
    const auto zat = [&](float t, int32_t k) {
        return cspline::dcspline_get(N, x, z, z2, std::clamp(std::log(static_cast<double>(t)), x[0], x[un - 1]), k);
    };
    float S = 0.0f;
    for (std::size_t k = 0; k < 9; ++k) {
        const float t1 = st.TWBegin[w] + st.TWWidth[w] * hs_dbdt::FWX9[k];
        const float t2 = t1 + st.fTxRamp;
        const float spacing = std::nextafter(t1, INFINITY) - t1;
        const double e = t2 - t1 >= 100.0f * spacing ? -(zat(t2, 0) - zat(t1, 0)) / static_cast<double>(t2 - t1)
                                                     : -zat(t1, 1) / static_cast<double>(t1);
        S += hs_dbdt::FWW9[k] * static_cast<float>(e);
    }
    return S;
}

}  // namespace

void pyldvds(run_state& run, dv_table& DTHK, dv_table& DSIG, int32_t& ier) {
    const auto& st = run.pyl_data;
    auto& ms = run.pyl_fwd1d;
    auto& kd = ms.kd;
    const auto& fht_save = ms.fht_save;
    ier = 0;
    const int32_t N = st.NLayer, NTW = st.NTW;
    if (!ms.bKernReady || N < 1 || N > NL || NTW < 1 || NTW > tem_limits::MXTW_INL || ms.NKern < 2) {
        ier = 1;
        return;
    }
    const int32_t npar = 2 * N - 1;
    const auto nk = static_cast<std::size_t>(ms.NKern);

    // Kernel tables of the derivatives, on the forward run's abscissae. The
    // table was built with its range ending at 1000: beyond, and below
    // its start, the kernel is a constant.
    std::vector<kernel_table> tables(static_cast<std::size_t>(npar));
    for (auto& t : tables) t.y.assign(nk, 0.0f), t.y2.assign(nk, 0.0f);
    const auto& W = anderson::W1;
    for (std::size_t n = 0; n < nk; ++n) {
        const float x = ms.fXKern[n];
        if (x < ms.fXMin || x > 1000.0f) continue;
        set_frequency(run, x);
        kd.n = 0;
        zfloat H;
        int32_t nf = 0;
        zhanks(run, H, 1, ms.fKrScale, zf3zh_dvds, ms.fEps, nf, true);
        std::vector<double> sum(static_cast<std::size_t>(npar), 0.0);
        const int32_t ne = std::min(kd.n, fht_save.n);
        for (int32_t e = 0; e < ne; ++e) {
            // The filter point of a saved abscissa: y = dY0 e^(0.2 (i - 130)).
            const double y = fht_save.y[static_cast<std::size_t>(e)];
            const auto i = static_cast<int32_t>(130 + std::lround(std::log(y / ms.dY0) / 0.2));
            if (i < 1 || i > static_cast<int32_t>(W.size())) continue;
            const double w = W[static_cast<std::size_t>(i - 1)];
            for (int32_t q = 0; q < npar; ++q)
                sum[static_cast<std::size_t>(q)] += w * kd.d[static_cast<std::size_t>(e)][static_cast<std::size_t>(q)].real();
        }
        for (int32_t q = 0; q < npar; ++q)
            // F = 1 + fKrScale Re(H)/fHz0 with H the filter sum over fKrScale.
            tables[static_cast<std::size_t>(q)].y[n] =
                static_cast<float>(sum[static_cast<std::size_t>(q)] / static_cast<double>(ms.fHz0));
    }

    // Each derivative table through the time transform and the averages.
    std::array<float, MTCS> T{}, V{};
    std::array<double, MTCS> X{}, Z{}, Z2{};
    for (int32_t q = 0; q < npar; ++q) {
        auto& tab = tables[static_cast<std::size_t>(q)];
        int32_t s = 0;
        cspline::cspline_set_r4(ms.NKern, std::span<const float>(ms.fXKern.data(), nk), tab.y, 1.0E32f, 1.0E32f, tab.y2, s);
        ms.dv_table = &tab;
        int32_t NT = 0;
        lagged_dbdt_table(run, 0, fhzloop_dvds, ms.fEps, ms.fTau, ms.fC, ms.fT0, ms.fTM, NT, T.data(), V.data());
        ms.dv_table = nullptr;
        set_log_spline(NT, T.data(), V.data(), X.data(), Z.data(), Z2.data(), "PYLdVdS");
        const time_table dtab{NT, T.data(), V.data(), X.data(), Z.data(), Z2.data()};
        auto& out = q < N ? DSIG[static_cast<std::size_t>(q)] : DTHK[static_cast<std::size_t>(q - N)];
        for (int32_t i = 0; i < NTW; ++i) {
            const auto w = static_cast<std::size_t>(i);
            out[w] = window_value(run, dtab, i) + (q == 0 ? tau_part(run, i) : 0.0f);
        }
    }
}

}  // namespace inloop_inversion::pyl_fwd1d
