// TE reflection recursion of a layered earth, the correction to the top
// layer's half-space, and their derivatives with respect to ln sigma of
// every layer; closed forms of the half-space coefficient in time.
//
// A layer whose two-way decay Re(2 h u) exceeds 72 hides everything below
// it. The recursion therefore walks down first, stops at the first such
// layer and climbs back from there with a zero reflection below it: the same
// values as a climb from the bottom, without the square roots and
// exponentials of the hidden layers.
#include <cmath>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace {

using core::div;
using core::mul;
using core::psqrt;
using core::zdouble;

constexpr double kCut = 72.0;

// The reflection coefficient below the top of layer 1 (Gamma_1 of the
// recursion) and the top layer's vertical wavenumber.
struct top_reflection {
    zdouble gamma;
    zdouble u1;
};

inline top_reflection climb(double k, int32_t N, const zdouble* zg2, const double* thk) {
    const double k2 = k * k;
    std::array<zdouble, MLAYER> u, a;
    int32_t last = N - 1;  // 0-based index of the deepest layer that matters
    bool cut = false;
    for (int32_t j = 0; j < N; ++j) {
        u[j] = psqrt(zdouble(zg2[j].real() + k2, zg2[j].imag()));
        if (j == N - 1) break;
        a[j] = (2.0 * thk[j]) * u[j];
        if (a[j].real() > kCut) {
            last = j;
            cut = true;
            break;
        }
    }
    zdouble R = 0.0;
    for (int32_t j = cut ? last - 1 : N - 2; j >= 0; --j) {
        const zdouble r = div(u[j] - u[j + 1], u[j] + u[j + 1]);
        R = div(mul(std::exp(-a[j]), r + R), 1.0 + mul(r, R));
    }
    return {R, u[0]};
}

// Value and derivatives of the recursion: `full` gives the coefficient R of
// the layered earth, otherwise its correction R - r0 to the top half-space.
void recursion_dvds(bool full, double k, int32_t N, const zdouble* zg2, const double* thk, zdouble& value,
                    zdouble* d) {
    const double k2 = k * k;
    std::array<zdouble, MLAYER> ZU, ZDUDS, Z2UH, ZGM, ZDG;
    int32_t cut = -1;
    for (int32_t j = 0; j < N; ++j) {
        ZU[j] = psqrt(zdouble(zg2[j].real() + k2, zg2[j].imag()));
        ZDUDS[j] = div(0.5 * zg2[j], ZU[j]);
        if (j == N - 1) break;
        Z2UH[j] = (2.0 * thk[j]) * ZU[j];
        if (Z2UH[j].real() > kCut) {
            cut = j;
            break;
        }
    }
    const int32_t last = cut >= 0 ? cut : N - 1;
    ZGM[last] = 0.0;
    ZDG[last] = 0.0;
    if (cut >= 0) ZGM[cut + 1] = 0.0;  // stands for the hidden layers in the sweep; multiplied by ZDG = 0
    for (int32_t j = last - 1; j >= 0; --j) {
        const zdouble E = std::exp(-Z2UH[j]);
        const zdouble s = ZU[j] + ZU[j + 1];
        const zdouble r = div(ZU[j] - ZU[j + 1], s);
        const zdouble q = div(mul(4.0 * ZU[j], ZU[j + 1]), mul(s, s));
        const zdouble D = 1.0 + mul(r, ZGM[j + 1]);
        ZGM[j] = div(mul(E, r + ZGM[j + 1]), D);
        ZDG[j] = div(mul(E, q), mul(D, D));
    }
    const zdouble kp = k + ZU[0];
    const zdouble r0 = div(k - ZU[0], kp);
    const zdouble q0 = div((4.0 * k) * ZU[0], mul(kp, kp));
    const zdouble D0 = 1.0 + mul(r0, ZGM[0]);
    value = full ? div(r0 + ZGM[0], D0) : div(mul(q0, ZGM[0]), D0);
    // P = dF/dGamma_j on entry to layer j; T P = dR/du_j.
    zdouble P = div(q0, mul(D0, D0));
    const int32_t sweep_end = cut >= 0 ? cut : N - 2;
    for (int32_t j = 0; j <= sweep_end; ++j) {
        const zdouble T = div(0.5 * ((mul(ZGM[j], ZGM[j]) - 1.0) + mul(ZDG[j], 1.0 - mul(ZGM[j + 1], ZGM[j + 1]))),
                              ZU[j]) -
                          (thk[j] * 2.0) * ZGM[j];
        d[j] = mul(ZDUDS[j], mul(P, T));
        P = mul(ZDG[j], P);
    }
    if (cut >= 0) {
        for (int32_t j = cut + 1; j < N; ++j) d[j] = 0.0;
    } else {
        d[N - 1] = -div(mul(0.25 * zg2[N - 1], P), mul(ZU[N - 1], ZU[N - 1]));
    }
    // F = R - r0: remove d r0 / d ln sigma_1 from the top layer's entry.
    if (!full) d[0] += div(k * zg2[0], mul(ZU[0], mul(kp, kp)));
}

}  // namespace

namespace core {

zdouble te_correction(double k, int32_t N, const zdouble* zg2, const double* thk) {
    const top_reflection t = climb(k, N, zg2, thk);
    const zdouble kp = k + t.u1;
    const zdouble r0 = div(k - t.u1, kp);
    const zdouble q0 = div((4.0 * k) * t.u1, mul(kp, kp));
    return div(mul(q0, t.gamma), 1.0 + mul(r0, t.gamma));
}

void te_correction_dvds(double k, int32_t N, const zdouble* zg2, const double* thk, zdouble& value, zdouble* d) {
    if (N < 2) {
        value = 0.0;
        for (int32_t j = 0; j < N; ++j) d[j] = 0.0;
        return;
    }
    recursion_dvds(false, k, N, zg2, thk, value, d);
}

}  // namespace core

std::complex<float> ztekernel(double k, int32_t N, std::span<const std::complex<double>> ZG2,
                              std::span<const double> DTHK) {
    const zdouble z = core::te_correction(k, N, ZG2.data(), DTHK.data());
    return {static_cast<float>(z.real()), static_cast<float>(z.imag())};
}

void tekernel_dvds(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                   std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS) {
    core::te_correction_dvds(k, N, ZG2.data(), DTHK.data(), Z, ZDFMDS.data());
}

void tekernel_dvds1(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                    std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS) {
    tekernel_dvds(k, N, ZG2, DTHK, Z, ZDFMDS);
}

void tekernel_dvdshs(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                     std::complex<double>& R, std::span<std::complex<double>> ZDFMDS) {
    if (k < 1.0E-32 && ZG2[0].imag() < 1.0E-32) {
        R = zdouble(-1.0, -0.0);
        for (int32_t j = 0; j < N; ++j) ZDFMDS[j] = 0.0;
        return;
    }
    recursion_dvds(true, k, N, ZG2.data(), DTHK.data(), R, ZDFMDS.data());
}

namespace {

constexpr double kSqrtPi = 1.77245385090552;

// x = k^2 t / (mu sigma), with 1.25663706144E-6 a b standing for mu sigma.
double diffusion_x(double t, double k, double a, double b) { return k * k * t / (1.25663706144E-6 * a * b); }

}  // namespace

double dfte_kr_t(double t, double k, double a, double b) {
    if (!(t > 0.0) || !(a * b > 0.0)) return 0.0;
    const double x = diffusion_x(t, k, a, b);
    const double s = std::sqrt(x);
    double v;
    if (x > 0.025) {
        v = (2.0 / t) * (x * std::erfc(s) - (s / kSqrtPi) * std::exp(-x));
    } else {
        v = -(2.0 * s / (t * kSqrtPi)) *
            (1.0 - s * (kSqrtPi -
                        s * (1.0 - x * (1.0 / 6.0 -
                                        x * (1.0 / 30.0 - x * (1.0 / 168.0 - x * (1.0 / 1080.0 - x / 7920.0)))))));
    }
    return 1.25 * v;
}

double dfte_dlnsig1_kr_t(double t, double k, double a, double b) {
    if (!(t > 0.0) || !(a * b > 0.0)) return 0.0;
    const double x = diffusion_x(t, k, a, b);
    const double s = std::sqrt(x);
    double v;
    if (x > 0.03) {
        v = -(2.0 / t) * (x * std::erfc(s) - 0.5 * (s / kSqrtPi) * std::exp(-x));
    } else {
        v = (s / (t * kSqrtPi)) *
            (1.0 - s * (3.54490770181104 -
                        s * (3.0 - x * (5.0 / 6.0 -
                                        x * (7.0 / 30.0 -
                                             x * (3.0 / 56.0 - x * (11.0 / 1080.0 - x * 13.0 / 7920.0)))))));
    }
    return 1.25 * v;
}

}  // namespace tem_dvds
