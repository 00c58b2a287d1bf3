// In-loop forward model: kernel table, TE recursion, window averages.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_fwd1d_tables.h"
#include "inloop_inversion/run_state.h"
#include "numerics/cspline.h"
#include "tem_physics/hs_dbdt.h"

namespace inloop_inversion::pyl_fwd1d {

namespace {

// Largest difference of the two transforms' window values, relative to the
// value, for which a window counts as computed.
constexpr float kCheckLimit = 2.0E-3f;

}  // namespace

void recur(run_state& run, float lambda, zfloat& Z1, zfloat& Z0) {
    const auto& p = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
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
zfloat surface_reflection(const run_state& run, float lambda, reflection_step* steps, zfloat* u) {
    const auto& p = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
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

zfloat half_reflection(const run_state& run, float lambda) {
    const zfloat R = surface_reflection(run, lambda, nullptr, nullptr);
    return {0.5f * R.real(), 0.5f * R.imag()};
}

zfloat zf3zh(run_state& run, float lambda) {
    const float l = lambda / run.pyl_fwd1d.fThkMax;
    const zfloat r = half_reflection(run, l);
    return {l * r.real(), l * r.imag()};
}

// R - r0m, r0m the reflection coefficient of a half-space of layer m's
// conductivity, by the recursion of the excess d_j = u^_j - u_m of the
// layers' admittance u^ over that half-space's u_m: with T = tanh(u_j h_j),
// d_j = (d_j+1 (u_j - T u_m) + T (u_j^2 - u_m^2))/(u_j + u^_j+1 T), where
// u_j^2 - u_m^2 and u_j - T u_m = (u_j^2 - u_m^2)/(u_j + u_m) + (1 - T) u_m
// are formed without differences of near equals; then
// R - r0m = -2 lambda d_1/((lambda + u^_1)(lambda + u_m)).
zfloat reflection_excess(run_state& run, float lambda, int32_t m) {
    const auto& p = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    const int32_t N = p.NLayer;
    const float l2 = lambda * lambda;
    auto k2 = [&](int32_t j) { return ms.zK2[static_cast<std::size_t>(j - 1)]; };
    auto wavenumber = [&](int32_t j) {
        const zfloat k = k2(j);
        return zsqrt(zfloat(l2 - k.real(), -k.imag()));
    };
    const zfloat one(1.0f, 0.0f);
    const zfloat um = wavenumber(m);
    zfloat uj = wavenumber(N);
    zfloat d = m == N ? zfloat(0.0f, 0.0f) : zdiv(k2(m) - k2(N), uj + um);
    for (int32_t j = N - 1; j >= 1; --j) {
        const zfloat ub = um + d;  // u^ of the layers below j
        uj = wavenumber(j);
        const zfloat P = layer_phase(p.fThk[static_cast<std::size_t>(j - 1)], uj);
        const zfloat onePlusP = one + P;
        const zfloat T = zdiv(one - P, onePlusP);
        const zfloat oneMinusT = zdiv(P + P, onePlusP);
        const zfloat dk = k2(m) - k2(j);
        const zfloat uMinusTum = (j == m ? zfloat(0.0f, 0.0f) : zdiv(dk, uj + um)) + zmul(oneMinusT, um);
        d = zdiv(zmul(d, uMinusTum) + zmul(T, dk), uj + zmul(ub, T));
    }
    const zfloat u1 = um + d;
    const zfloat l(lambda, 0.0f);
    return zdiv(zfloat(-2.0f * lambda, 0.0f) * d, zmul(l + u1, l + um));
}

zfloat zf3zh_excess(run_state& run, float lambda) {
    const auto& ms = run.pyl_fwd1d;
    const float l = lambda / ms.fThkMax;
    const zfloat d =
        ms.iRefLayer == 0 ? surface_reflection(run, l, nullptr, nullptr) : reflection_excess(run, l, ms.iRefLayer);
    return {0.5f * l * d.real(), 0.5f * l * d.imag()};
}

// The layer whose half-space the kernel-table point x takes in closed form:
// the first layer at least a skin depth thick, when at that frequency its
// half-space is no longer transparent to the loop (radius at least a skin
// depth) and the layers above it are a small part of its wavelength; 0 for
// none. The field is then that half-space's with a small excess, whose
// transform keeps the digits a transform of the whole field loses where the
// earth screens the loop (the field falls to nothing there as a sum of terms
// many times its size).
int32_t reference_layer(const run_state& run, float x) {
    const auto& p = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    float depth = 0.0f;
    for (int32_t j = 1; j <= p.NLayer; ++j) {
        // x_j = a/skin depth of layer j; 2 depth |k_j| with |k_j| = sqrt(2) x_j/a
        // is the phase the layers above it add to its wavelength.
        const float xj = x * std::sqrt(p.fSig[static_cast<std::size_t>(j - 1)] / p.fSig[0]);
        if (2.8284271f * depth * xj > 0.2f * ms.fRadius) return 0;
        const float h = p.fThk[static_cast<std::size_t>(j - 1)];
        if (j == p.NLayer || h * xj >= ms.fRadius) return xj >= 1.0f ? j : 0;
        depth += h;
    }
    return 0;
}

void set_frequency(run_state& run, float x) {
    const auto& st = run.pyl_data;
    auto& ms = run.pyl_fwd1d;
    const float xa = x / ms.fRadius;
    const float f = xa * xa / (std::numbers::pi_v<float> * kMu0 * st.fSig[0]);
    const float w = 2.0f * std::numbers::pi_v<float> * f;
    ms.zIwMu = zfloat(0.0f, -w * kMu0);
    for (int32_t j = 0; j < st.NLayer; ++j) {
        ms.zK2[static_cast<std::size_t>(j)] = zfloat(0.0f, st.fSig[static_cast<std::size_t>(j)] * ms.zIwMu.imag());
    }
}

float fhzloop(run_state& run, float p) {
    auto& ms = run.pyl_fwd1d;
    const float x = std::sqrt(p);
    if (x < ms.fXMin) return 1.0f;
    if (x > ms.fXMax) return 0.0f;
    if (ms.bKernReady) {
        return cspline::fcspline_get(ms.NKern, ms.fXKern, ms.fFKern, ms.fF2Kern, x, 0);
    }
    // F - 1 as the closed form of the reference layer's half-space (when
    // there is one) and the transform of what the layering adds to it; its
    // imaginary part goes to the check of the time transform.
    const auto& st = run.pyl_data;
    const int32_t m = reference_layer(run, x);
    std::complex<double> F1 = 0.0;
    if (m >= 1) F1 = inl_half::dcinl_hs_kernel(x * std::sqrt(st.fSig[static_cast<std::size_t>(m - 1)] / st.fSig[0]));
    if (st.NLayer > 1 || m == 0) {
        set_frequency(run, x);
        ms.iRefLayer = m;
        zfloat H;
        int32_t nf = 0;
        zhanks(run, H, 1, ms.fKrScale, zf3zh_excess, ms.fEps, nf, true);
        F1 += std::complex<double>(H) * static_cast<double>(ms.fKrScale) / static_cast<double>(ms.fHz0);
    }
    ms.fDLast = static_cast<float>(F1.real());
    ms.fILast = static_cast<float>(F1.imag());
    return static_cast<float>(1.0 + F1.real());
}

float fhzloop_dev(run_state& run, float p) {
    const auto& ms = run.pyl_fwd1d;
    const float x = std::sqrt(p);
    if (x < ms.fXMin) return 0.0f;
    // Beyond the table the top layer's skin depth is a small part of its
    // thickness (or of the loop's radius, where the top layer is thin).
    if (x > ms.fXMax) return static_cast<float>(inl_half::dcinl_hs_kernel(x).real());
    return cspline::fcspline_get(ms.NKern, ms.fXKern, ms.fDKern, ms.fD2Kern, x, 0);
}

float fhzloop_check(run_state& run, float p) {
    const auto& ms = run.pyl_fwd1d;
    const float x = std::sqrt(p);
    if (x < ms.fXMin) return 0.0f;
    const double hs =
        ms.fSigCheck > 0.0f ? inl_half::dcinl_hs_kernel(x * std::sqrt(ms.fSigCheck / run.pyl_data.fSig[0])).imag() : 0.0;
    const double F1 = x > ms.fXMax ? inl_half::dcinl_hs_kernel(x).imag()
                                   : cspline::fcspline_get(ms.NKern, ms.fXKern, ms.fIKern, ms.fI2Kern, x, 0);
    return static_cast<float>(F1 - hs);
}

float fpyl_latetime(float area, float sigma, float t) {
    const float q = kMu0 * sigma / (std::numbers::pi_v<float> * t);
    return kMu0 * area / (20.0f * t) * q * std::sqrt(q);
}

void pylfwd(run_state& run, int32_t& ier) {
    auto& st = run.pyl_data;
    auto& ms = run.pyl_fwd1d;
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
        const float F = fhzloop(run, x * x);
        ms.fFKern[static_cast<std::size_t>(n - 1)] = F;
        ms.fDKern[static_cast<std::size_t>(n - 1)] = x < ms.fXMin ? 0.0f : x > ms.fXMax ? -1.0f : ms.fDLast;
        ms.fIKern[static_cast<std::size_t>(n - 1)] = x < ms.fXMin || x > ms.fXMax ? 0.0f : ms.fILast;
        if (x >= ms.fXMax || n == MKERN) break;
        x = x * r;
        ++n;
    }
    ms.NKern = n;
    ms.fXMax = ms.fXKern[static_cast<std::size_t>(n - 1)];
    cspline::cspline_set_r4(n, ms.fXKern, ms.fFKern, 1.0E32f, 1.0E32f, ms.fF2Kern, ier);
    int32_t ierd = 0;
    cspline::cspline_set_r4(n, ms.fXKern, ms.fDKern, 1.0E32f, 1.0E32f, ms.fD2Kern, ierd);
    cspline::cspline_set_r4(n, ms.fXKern, ms.fIKern, 1.0E32f, 1.0E32f, ms.fI2Kern, ierd);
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
    // The check of the window values: the same step-off response by the
    // sine transform of Im F, whose errors are not those of the cosine
    // transform of Re F. Its low-frequency part, linear in omega (its
    // transform vanishes after the turn-off but leaves the filter's rounding
    // at late times), is a half-space's, taken in closed form: the half-space
    // of the same Im F/x^2 at the table's first point.
    const float x0 = ms.fXKern[0];
    const float sc = -2.0f * st.fSig[0] * ms.fIKern[0] / (x0 * x0);
    ms.fSigCheck = std::isfinite(sc) && sc > 0.0f ? sc : 0.0f;
    lagged_dbdt_table(run, 1, fhzloop_check, ms.fEps, ms.fTau, -c, T0, TM, ms.NTCK, ms.fTck.data(), ms.fVck.data());
    if (ms.fSigCheck > 0.0f) {
        for (int32_t j = 0; j < ms.NTCK; ++j) {
            const auto uj = static_cast<std::size_t>(j);
            ms.fVck[uj] = static_cast<float>(ms.fVck[uj] + inl_half::dcinl_vhs_step(a, ms.fTck[uj], ms.fSigCheck));
        }
    }
    set_log_spline(ms.NTCK, ms.fTck.data(), ms.fVck.data(), ms.ck.x.data(), ms.ck.zv.data(), ms.ck.zv2.data(), "fFTLagS");
    const time_table check = select_table(ms.NTCK, ms.fTck.data(), ms.fVck.data(), nullptr, ms.ck, 0);

    int32_t first = 1;
    bool warn = true;
    float prev = 1.0E30f;
    for (int32_t i = 0; i < NTW; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        float SV = 0.0f, SB = 0.0f, SC = 0.0f;
        for (std::size_t k = 0; k < 9; ++k) {
            const float t = st.TWBegin[ui] + st.TWWidth[ui] * hs_dbdt::FWX9[k];
            const float t2 = t + st.fTxRamp;
            const float V = fftlags(run, 0, 0, fhzloop_dev, ms.fEps, ms.fTau, c, T0, TM, t, t2, first);
            const float B = fftlags(run, 1, 0, fhzloop_dev, ms.fEps, ms.fTau, c, T0, TM, t, t2, first);
            SV = SV + hs_dbdt::FWW9[k] * V;
            SB = SB + hs_dbdt::FWW9[k] * B;
            SC = SC + hs_dbdt::FWW9[k] * evaluate_table(check, T0, TM, t, t2, "fFTLagS", "F");
            first = 0;
        }
        // A window whose two transforms disagree beyond the model's accuracy
        // is not computed; so is one that at late time is negative or above
        // the one before it; and so is every window after one of these: the
        // transforms' error stays while the response falls. Its value stays
        // the transform's (no other value holds for the model); files and
        // plots leave it out.
        const float t9 = st.TWBegin[ui] + hs_dbdt::FWX9[8] * st.TWWidth[ui];
        const bool noisy = !warn || !(std::fabs(SC - SV) <= kCheckLimit * std::fabs(SV)) ||
                           (t9 / ms.fTau > 100.0f && (SV < 0.0f || SV > prev));
        st.bVcalcNoisy[ui] = noisy;
        if (noisy && warn) {
            warn = false;
            ++ms.noise.runs;
            ms.noise.soundings.insert(st.kTrn);
        }
        prev = SV;
        st.Vcalc[ui] = SV;
        st.Bcalc[ui] = SB;
    }
}

}  // namespace inloop_inversion::pyl_fwd1d
