// In-loop forward model: kernel table, TE recursion, window averages.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/log_file.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_fwd1d_tables.h"
#include "numerics/cspline.h"
#include "tem_physics/hs_dbdt.h"

namespace inloop_inversion::pyl_fwd1d {

module_state ms;

void module_state::reset() {
    *this = module_state{};
    fht_save = fht_save_store{};
    cache_cos = lag_cache{};
    cache_sin = lag_cache{};
}


void recur(float lambda, zfloat& Z1, zfloat& Z0) {
    const auto& p = pyl_data::st;
    const int32_t N = p.NLayer;
    const float l2 = lambda * lambda;
    Z0 = zdiv(ms.zIwMu, zfloat(lambda, 0.0f));
    const zfloat kN = ms.zK2[static_cast<std::size_t>(N - 1)];
    zfloat Z = zdiv(ms.zIwMu, zsqrt(zfloat(l2 - kN.real(), -kN.imag())));
    for (int32_t j = N - 1; j >= 1; --j) {
        const zfloat k = ms.zK2[static_cast<std::size_t>(j - 1)];
        const zfloat u = zsqrt(zfloat(l2 - k.real(), -k.imag()));
        const zfloat Zj = zdiv(ms.zIwMu, u);
        const float h = p.fThk[static_cast<std::size_t>(j - 1)];
        const zfloat q(-2.0f * h * u.real(), -2.0f * h * u.imag());
        zfloat T(1.0f, 0.0f);
        if (std::fabs(q.real()) < 70.0f) {
            const float er = std::exp(q.real());
            const zfloat e(er * std::cos(q.imag()), er * std::sin(q.imag()));
            T = zdiv(zfloat(1.0f - e.real(), -e.imag()), zfloat(1.0f + e.real(), e.imag()));
        }
        const zfloat TZ = zmul(T, Zj);
        const zfloat TZh = zmul(T, Z);
        Z = zmul(Zj, zdiv(Z + TZ, Zj + TZh));
    }
    Z1 = Z;
}

// Z1/(Z1 + Z0) - 1/2 is half the TE reflection coefficient of the surface,
// (lambda - u^)/(lambda + u^) with u^ = i omega mu0/Z1. At low frequency Z1
// and Z0 agree in all but their last digits, so the coefficient is formed
// by the equivalent recursion on reflection coefficients, whose interface
// terms (k_j+1^2 - k_j^2)/(u_j + u_j+1)^2 need no difference of near
// equals. Same quantity as recur's impedances give.
zfloat surface_reflection(float lambda, reflection_step* steps, zfloat* u) {
    const auto& p = pyl_data::st;
    const int32_t N = p.NLayer;
    const float l2 = lambda * lambda;
    auto wavenumber = [&](int32_t j) {
        const zfloat k = ms.zK2[static_cast<std::size_t>(j - 1)];
        return zsqrt(zfloat(l2 - k.real(), -k.imag()));
    };
    // Interface between media of squared wavenumbers ka (above), kb (below):
    // (ua - ub)/(ua + ub) = (kb2 - ka2)/(ua + ub)^2, with the sign of k2 = -zK2.
    auto interface = [](zfloat ka2, zfloat kb2, zfloat ua, zfloat ub) {
        const zfloat s = ua + ub;
        return zdiv(kb2 - ka2, zmul(s, s));
    };
    // r: reflection at the top of layer j + 1, seen from layer j; the
    // basement reflects nothing from below.
    zfloat ub = wavenumber(N);
    zfloat kb2 = ms.zK2[static_cast<std::size_t>(N - 1)];
    zfloat r(0.0f, 0.0f);
    if (u) u[N] = ub;
    for (int32_t j = N - 1; j >= 0; --j) {
        const zfloat ua = j >= 1 ? wavenumber(j) : zfloat(lambda, 0.0f);
        const zfloat ka2 = j >= 1 ? ms.zK2[static_cast<std::size_t>(j - 1)] : zfloat(0.0f, 0.0f);
        const zfloat rj = interface(ka2, kb2, ua, ub);
        const zfloat P = j + 1 < N ? layer_phase(p.fThk[static_cast<std::size_t>(j)], ub) : zfloat(0.0f, 0.0f);
        const zfloat re = j + 1 < N ? zmul(r, P) : zfloat(0.0f, 0.0f);
        const zfloat den = zfloat(1.0f, 0.0f) + zmul(rj, re);
        if (steps) steps[j] = {ua + ub, rj, re, r, P, den};
        if (u) u[j] = ua;
        r = zdiv(rj + re, den);
        ub = ua;
        kb2 = ka2;
    }
    return r;
}

zfloat half_reflection(float lambda) {
    const zfloat R = surface_reflection(lambda, nullptr, nullptr);
    return {0.5f * R.real(), 0.5f * R.imag()};
}

zfloat zf3zh(float lambda) {
    const float l = lambda / ms.fThkMax;
    const zfloat r = half_reflection(l);
    return {l * r.real(), l * r.imag()};
}

void set_frequency(float x) {
    const auto& st = pyl_data::st;
    const float xa = x / ms.fRadius;
    const float f = xa * xa / (std::numbers::pi_v<float> * kMu0 * st.fSig[0]);
    const float w = 2.0f * std::numbers::pi_v<float> * f;
    ms.zIwMu = zfloat(0.0f, -w * kMu0);
    for (int32_t j = 0; j < st.NLayer; ++j) {
        ms.zK2[static_cast<std::size_t>(j)] = zfloat(0.0f, st.fSig[static_cast<std::size_t>(j)] * ms.zIwMu.imag());
    }
}

float fhzloop(float p) {
    const float x = std::sqrt(p);
    if (x < ms.fXMin) return 1.0f;
    if (x > ms.fXMax) return 0.0f;
    if (ms.bKernReady) {
        return cspline::fcspline_get(ms.NKern, ms.fXKern, ms.fFKern, ms.fF2Kern, x, 0);
    }
    set_frequency(x);
    zfloat H;
    int32_t nf = 0;
    zhanks(H, 1, ms.fKrScale, zf3zh, ms.fEps, nf, true);
    ms.fDLast = ms.fKrScale * H.real() / ms.fHz0;
    return 1.0f + ms.fDLast;
}

float fhzloop_dev(float p) {
    const float x = std::sqrt(p);
    if (x < ms.fXMin) return 0.0f;
    if (x > ms.fXMax) return -1.0f;
    return cspline::fcspline_get(ms.NKern, ms.fXKern, ms.fDKern, ms.fD2Kern, x, 0);
}

float fpyl_latetime(float area, float sigma, float t) {
    const float q = kMu0 * sigma / (std::numbers::pi_v<float> * t);
    return kMu0 * area / (20.0f * t) * q * std::sqrt(q);
}

void pylfwd(int32_t& ier) {
    auto& st = pyl_data::st;
    ier = 0;
    ++st.NFwdCall;
    // Sizes outside the arrays, or a loop, layer or time the formulas cannot
    // take, leave the calculated values untouched (status 1) rather than
    // reading past the station's records.
    bool usable = st.NLayer >= 1 && st.NLayer <= pyl_data::MLAYER && st.NTW >= 1 && st.NTW <= pyl_data::MTW &&
                  st.fTxArea > 0.0f && st.fTxFreq > 0.0f && st.fTxRamp >= 0.0f && st.TWBegin[0] > 0.0f;
    for (int32_t j = 0; usable && j < st.NLayer; ++j) {
        usable = st.fSig[static_cast<std::size_t>(j)] > 0.0f &&
                 (j == st.NLayer - 1 || st.fThk[static_cast<std::size_t>(j)] > 0.0f);
    }
    if (!usable) {
        ier = 1;
        return;
    }
    ms.fEps = 1.0E-10f;
    const int32_t N = st.NLayer;
    if (N < 2) {
        ms.fWLow = 0.01f;
        ms.fWHigh = 10000.0f;
    } else {
        float D = 0.0f, S = 0.0f;
        for (int32_t j = 0; j < N - 1; ++j) {
            D += st.fThk[static_cast<std::size_t>(j)];
            S += st.fSig[static_cast<std::size_t>(j)] * st.fThk[static_cast<std::size_t>(j)];
        }
        const float sbar = S / D;
        ms.fWLow = 1.0E-4f / (sbar * D * D);
        // Where the top layer is some 40 skin depths thick (omega mu0 sigma1
        // h1^2 = 3000): without mu0 the limit would sit where the top layer
        // is a small fraction of a skin depth.
        ms.fWHigh = 3000.0f / (kMu0 * st.fSig[0] * st.fThk[0] * st.fThk[0]);
    }
    ms.fXMin = 1.0E-4f;
    ms.fXMax = 1000.0f;
    const float a = std::sqrt(st.fTxArea / std::numbers::pi_v<float>);
    ms.fRadius = a;
    ms.fTau = (kMu0 / 2.0f) * a * a * st.fSig[0];
    // The basement has no thickness: the loop radius stands in for it in the
    // scale of the transform, and the layer record is left as it was.
    float tmax = a;
    for (int32_t j = 0; j < N - 1; ++j) tmax = std::max(tmax, st.fThk[static_cast<std::size_t>(j)]);
    ms.fThkMax = tmax;
    ms.fKrScale = a / tmax;
    ms.fHz0 = 0.5f / a;

    // Kernel table in x = a/skin depth, 20 points per decade.
    ms.bKernReady = false;
    const float r = std::pow(10.0f, 1.0f / 20.0f);
    float x = 1.0E-4f;
    int32_t n = 1;
    for (;;) {
        ms.fXKern[static_cast<std::size_t>(n - 1)] = x;
        const float F = fhzloop(x * x);
        ms.fFKern[static_cast<std::size_t>(n - 1)] = F;
        ms.fDKern[static_cast<std::size_t>(n - 1)] = x < ms.fXMin ? 0.0f : x > ms.fXMax ? -1.0f : ms.fDLast;
        if (x >= ms.fXMax || n == MKERN) break;
        x = x * r;
        ++n;
    }
    ms.NKern = n;
    ms.fXMax = ms.fXKern[static_cast<std::size_t>(n - 1)];
    cspline::cspline_set_r4(n, ms.fXKern, ms.fFKern, 1.0E32f, 1.0E32f, ms.fF2Kern, ier);
    int32_t ierd = 0;
    cspline::cspline_set_r4(n, ms.fXKern, ms.fDKern, 1.0E32f, 1.0E32f, ms.fD2Kern, ierd);
    ms.bKernReady = true;

    // Window and ramp averages of the step-off response.
    const int32_t NTW = st.NTW;
    const float c = 2.0f / (st.fSig[0] * a * st.fTxArea);
    const float T0 = st.TWBegin[0] / 2.0f;
    const auto last = static_cast<std::size_t>(NTW - 1);
    const float TM = st.TWBegin[last] + st.TWWidth[last] + st.fTxRamp + 2.0f / st.fTxFreq;
    ms.fC = c;
    ms.fT0 = T0;
    ms.fTM = TM;
    int32_t first = 1;
    bool warn = true;
    float prev = 1.0E30f;
    for (int32_t i = 0; i < NTW; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        float SV = 0.0f, SB = 0.0f;
        for (std::size_t k = 0; k < 9; ++k) {
            const float t = st.TWBegin[ui] + st.TWWidth[ui] * hs_dbdt::FWX9[k];
            const float t2 = t + st.fTxRamp;
            const float V = fftlags(0, 0, fhzloop_dev, ms.fEps, ms.fTau, c, T0, TM, t, t2, first);
            const float B = fftlags(1, 0, fhzloop_dev, ms.fEps, ms.fTau, c, T0, TM, t, t2, first);
            SV = SV + hs_dbdt::FWW9[k] * V;
            SB = SB + hs_dbdt::FWW9[k] * B;
            first = 0;
        }
        const float t9 = st.TWBegin[ui] + hs_dbdt::FWX9[8] * st.TWWidth[ui];
        ms.bLate[ui] = t9 / ms.fTau > 100.0f && (SV < 0.0f || SV > prev);
        if (ms.bLate[ui]) {
            const float tc = std::sqrt(st.TWBegin[ui] * (st.TWBegin[ui] + st.TWWidth[ui]));
            SV = fpyl_latetime(st.fTxArea, st.fSig[static_cast<std::size_t>(N - 1)], tc);
            if (warn) {
                warn = false;
                log_file::sError[0] = "PYLFWD.WARNING: Noise detected in late time transient calculation.";
                log_file::logerr_file(1);
            }
        }
        prev = SV;
        st.Vcalc[ui] = SV;
        st.Bcalc[ui] = SB;
    }
}

}  // namespace inloop_inversion::pyl_fwd1d
