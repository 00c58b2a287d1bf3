// TE reflection recursion of a layered earth, the correction to the top
// layer's half-space, and their derivatives with respect to ln sigma of
// every layer; closed forms of the half-space coefficient in time.
//
// A layer whose two-way decay Re(2 h u) exceeds 72 hides everything below
// it. The recursion therefore walks down first, stops at the first such
// layer and climbs back from there with a zero reflection below it: the same
// values as a climb from the bottom, without the square roots and
// exponentials of the hidden layers.
#include <algorithm>
#include <cmath>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace {

using core::div;
using core::kLanes;
using core::mul;
using core::psqrt;
using core::zdouble;

constexpr double kCut = 72.0;

// Terms of one frequency's recursion that do not depend on the reflection
// from below: vertical wavenumbers, layer factors e^(-2hu), interface
// coefficients. Formed ahead of the climb, they leave the climb itself a
// chain of dependent divisions only, and the chains of several frequencies
// can then run side by side instead of each waiting on its own divider.
struct layer_terms {
    std::array<zdouble, MLAYER> u, E, r;
    int32_t last;  // 0-based deepest layer that matters
    bool cut;      // a layer above the bottom hides the ones below it
};

void form_terms(double k2, int32_t N, const zdouble* zg2, const double* thk, layer_terms& t) {
    t.last = N - 1;
    t.cut = false;
    for (int32_t j = 0; j < N; ++j) {
        t.u[j] = psqrt(zdouble(zg2[j].real() + k2, zg2[j].imag()));
        if (j == N - 1) break;
        const zdouble a = (2.0 * thk[j]) * t.u[j];
        if (a.real() > kCut) {
            t.last = j;
            t.cut = true;
            break;
        }
        t.E[j] = core::cexp(-a);
    }
    for (int32_t j = 0; j < t.last; ++j) t.r[j] = div(t.u[j] - t.u[j + 1], t.u[j] + t.u[j + 1]);
}

// The correction R - r0 of n <= kLanes frequencies, frequency l's ZG2 at
// zg2 + l * MLAYER.
void climb(double k, int32_t N, int32_t n, const zdouble* zg2, const double* thk, zdouble* value) {
    const double k2 = k * k;
    static std::array<layer_terms, kLanes> t;  // kept between calls: constructing it would clear it
    std::array<zdouble, kLanes> R;
    int32_t steps = 0;
    for (int32_t l = 0; l < n; ++l) {
        form_terms(k2, N, zg2 + l * MLAYER, thk, t[l]);
        R[l] = 0.0;
        steps = std::max(steps, t[l].last);
    }
    // Layer last - 1 - s of every frequency at step s.
    for (int32_t s = 0; s < steps; ++s) {
        for (int32_t l = 0; l < n; ++l) {
            const int32_t j = t[l].last - 1 - s;
            if (j < 0) continue;
            const zdouble r = t[l].r[j];
            R[l] = div(mul(t[l].E[j], r + R[l]), 1.0 + mul(r, R[l]));
        }
    }
    for (int32_t l = 0; l < n; ++l) {
        const zdouble u1 = t[l].u[0];
        const zdouble kp = k + u1;
        const zdouble r0 = div(k - u1, kp);
        const zdouble q0 = div((4.0 * k) * u1, mul(kp, kp));
        value[l] = div(mul(q0, R[l]), 1.0 + mul(r0, R[l]));
    }
}

// The same terms with what the derivatives need besides.
struct dvds_terms {
    std::array<zdouble, MLAYER> ZU, ZDUDS, Z2UH, E, r, q, ZGM, ZDG;
    int32_t cut;  // -1, or the 0-based layer that hides the ones below it
    int32_t last;
};

void form_dvds_terms(double k2, int32_t N, const zdouble* zg2, const double* thk, dvds_terms& t) {
    t.cut = -1;
    for (int32_t j = 0; j < N; ++j) {
        t.ZU[j] = psqrt(zdouble(zg2[j].real() + k2, zg2[j].imag()));
        t.ZDUDS[j] = div(0.5 * zg2[j], t.ZU[j]);
        if (j == N - 1) break;
        t.Z2UH[j] = (2.0 * thk[j]) * t.ZU[j];
        if (t.Z2UH[j].real() > kCut) {
            t.cut = j;
            break;
        }
    }
    t.last = t.cut >= 0 ? t.cut : N - 1;
    for (int32_t j = 0; j < t.last; ++j) {
        t.E[j] = core::cexp(-t.Z2UH[j]);
        const zdouble s = t.ZU[j] + t.ZU[j + 1];
        t.r[j] = div(t.ZU[j] - t.ZU[j + 1], s);
        t.q[j] = div(mul(4.0 * t.ZU[j], t.ZU[j + 1]), mul(s, s));
    }
    t.ZGM[t.last] = 0.0;
    t.ZDG[t.last] = 0.0;
    if (t.cut >= 0) t.ZGM[t.cut + 1] = 0.0;  // stands for the hidden layers in the sweep; multiplied by ZDG = 0
}

// Value and derivatives of the recursion for n <= kLanes frequencies
// (frequency l's ZG2 at zg2 + l * MLAYER, its derivatives at d + l * MLAYER):
// `full` gives the coefficient R of the layered earth, otherwise its
// correction R - r0 to the top half-space.
void recursion_dvds(bool full, double k, int32_t N, int32_t n, const zdouble* zg2, const double* thk,
                    zdouble* value, zdouble* d) {
    const double k2 = k * k;
    static std::array<dvds_terms, kLanes> t;  // kept between calls: constructing it would clear it
    int32_t steps = 0;
    for (int32_t l = 0; l < n; ++l) {
        form_dvds_terms(k2, N, zg2 + l * MLAYER, thk, t[l]);
        steps = std::max(steps, t[l].last);
    }
    for (int32_t s = 0; s < steps; ++s) {
        for (int32_t l = 0; l < n; ++l) {
            dvds_terms& tl = t[l];
            const int32_t j = tl.last - 1 - s;
            if (j < 0) continue;
            const zdouble D = 1.0 + mul(tl.r[j], tl.ZGM[j + 1]);
            tl.ZGM[j] = div(mul(tl.E[j], tl.r[j] + tl.ZGM[j + 1]), D);
            tl.ZDG[j] = div(mul(tl.E[j], tl.q[j]), mul(D, D));
        }
    }
    for (int32_t l = 0; l < n; ++l) {
        const dvds_terms& tl = t[l];
        const zdouble* ZU = tl.ZU.data();
        const zdouble* ZGM = tl.ZGM.data();
        const zdouble* ZDG = tl.ZDG.data();
        const zdouble* zg = zg2 + l * MLAYER;
        zdouble* dl = d + l * MLAYER;
        const zdouble kp = k + ZU[0];
        const zdouble r0 = div(k - ZU[0], kp);
        const zdouble q0 = div((4.0 * k) * ZU[0], mul(kp, kp));
        const zdouble D0 = 1.0 + mul(r0, ZGM[0]);
        value[l] = full ? div(r0 + ZGM[0], D0) : div(mul(q0, ZGM[0]), D0);
        // P = dF/dGamma_j on entry to layer j; T P = dR/du_j.
        zdouble P = div(q0, mul(D0, D0));
        const int32_t sweep_end = tl.cut >= 0 ? tl.cut : N - 2;
        for (int32_t j = 0; j <= sweep_end; ++j) {
            const zdouble T =
                div(0.5 * ((mul(ZGM[j], ZGM[j]) - 1.0) + mul(ZDG[j], 1.0 - mul(ZGM[j + 1], ZGM[j + 1]))), ZU[j]) -
                (thk[j] * 2.0) * ZGM[j];
            dl[j] = mul(tl.ZDUDS[j], mul(P, T));
            P = mul(ZDG[j], P);
        }
        if (tl.cut >= 0) {
            for (int32_t j = tl.cut + 1; j < N; ++j) dl[j] = 0.0;
        } else {
            dl[N - 1] = -div(mul(0.25 * zg[N - 1], P), mul(ZU[N - 1], ZU[N - 1]));
        }
        // F = R - r0: remove d r0 / d ln sigma_1 from the top layer's entry.
        if (!full) dl[0] += div(k * zg[0], mul(ZU[0], mul(kp, kp)));
    }
}

}  // namespace

namespace core {

void te_corrections(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value) {
    for (int32_t f = 0; f < count; f += kLanes)
        climb(k, N, std::min(kLanes, count - f), zg2 + f * MLAYER, thk, value + f);
}

zdouble te_correction(double k, int32_t N, const zdouble* zg2, const double* thk) {
    zdouble z;
    climb(k, N, 1, zg2, thk, &z);
    return z;
}

void te_corrections_dvds(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                         zdouble* d) {
    if (N < 2) {
        for (int32_t f = 0; f < count; ++f) {
            value[f] = 0.0;
            for (int32_t j = 0; j < N; ++j) d[f * MLAYER + j] = 0.0;
        }
        return;
    }
    for (int32_t f = 0; f < count; f += kLanes)
        recursion_dvds(false, k, N, std::min(kLanes, count - f), zg2 + f * MLAYER, thk, value + f, d + f * MLAYER);
}

}  // namespace core

std::complex<float> ztekernel(double k, int32_t N, std::span<const std::complex<double>> ZG2,
                              std::span<const double> DTHK) {
    const zdouble z = core::te_correction(k, N, ZG2.data(), DTHK.data());
    return {static_cast<float>(z.real()), static_cast<float>(z.imag())};
}

void tekernel_dvds(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                   std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS) {
    core::te_corrections_dvds(k, N, 1, ZG2.data(), DTHK.data(), &Z, ZDFMDS.data());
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
    recursion_dvds(true, k, N, 1, ZG2.data(), DTHK.data(), &R, ZDFMDS.data());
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
