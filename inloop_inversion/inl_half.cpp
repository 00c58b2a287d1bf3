/*
 * Reduces the half-space response to functions of one number, u = a sqrt(mu0 sigma/(4t)), and
 * picks a formula by its size: a series or rational fit where the closed form would cancel, the
 * closed form beyond that and, in the 4-byte routines, the limit at large u. Both B entry points
 * go through bhs, so value and derivative share their range tests. V alone for a circle, the
 * rectangular loop, the wire segment and the V sensitivity are handed on to hs_dbdt and cdi_math.
 */
#include "common/physical_constants.h"
#include "inloop_inversion/inl_half.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "tem_physics/cdi_math.h"
#include "tem_physics/hs_dbdt.h"

namespace inloop_inversion::inl_half {

namespace {

constexpr float kMu0 = physical_constants::FMU0;
constexpr float kMu0Half = 0.5f * physical_constants::FMU0;
constexpr float kInvSqrtPi = 0.5641896f;
constexpr float kTwoOverSqrtPi = 1.1283792f;
constexpr float kThreeOverSqrtPi = 1.6925688f;

inline float pow5(float u) { return u * u * u * u * u; }

// B and, when wanted, DB: the same range tests for both.
void bhs(float a, float t, float sigma, float& B, float* DB) {
    const float B0 = kMu0Half / a;
    // Also catches zero and negative t ahead of the division and square root below. B0 does not
    // depend on sigma, hence DB = 0.
    if (t < 1.0E-8f) {
        B = B0;
        if (DB) *DB = 0.0f;
        return;
    }
    // B depends on sigma and t only through sigma/t, so sigma dB/dsigma equals -t dB/dt = t V. DB
    // below is therefore ta times the bracket that gives V in cinl_vhs_step.
    const float u = a * std::sqrt(kMu0 * sigma / (4.0f * t));
    const float u2 = u * u;
    const float ta = t / (a * a * a * sigma);
    // Late times: B goes as u^3, so DB must tend to 1.5 B. With ta = B0/(2 u^2), 0.9027033 u^5 ta
    // is 0.45135 B0 u^3, and B is 0.5641896 * 0.5333333 = 0.30090 B0 u^3.
    if (u < 0.2f) {
        B = (B0 * kInvSqrtPi) * (u * u2) * (0.5333333f - u2 * (0.22857143f - 0.06349206f * u2));
        if (DB) *DB = pow5(u) * ta * (0.9027033f - 0.2937367f * u2) / (1.0f + 0.3888889f * u2);
    } else if (u < 0.9f) {
        const float N = 1.0f - u2 * (0.69373715f - u2 * (0.2411055f - u2 * (0.025811013f - 0.002152996f * u2)));
        const float D = 1.0f - u2 * (0.2651657f - u2 * (0.008415426f + u2 * (0.03461547f + 0.0049196277f * u2)));
        B = (B0 * kInvSqrtPi) * 0.5333333f * (u * u2) * N / D;
        if (DB) {
            const float P = 0.90270334f +
                            u2 * (-0.23934847f + u2 * (0.03821383f + u2 * (-0.0033335248f + 0.0001375697f * u2)));
            const float Q = 1.0f + u2 * (0.4491394f + u2 * (0.08536874f + u2 * (0.008281476f + 0.00035427077f * u2)));
            *DB = pow5(u) * ta * P / Q;
        }
    } else if (u > 4.5f) {
        // From here erf(u) rounds to 1 and e^(-u^2) is below 2E-9, so one term of the closed form
        // is left.
        B = B0 * (1.0f - 1.5f / u2);
        if (DB) *DB = 3.0f * ta;
    } else {
        const float erfu = ferf(u);
        const float eu = std::exp(-u2);
        B = B0 * ((1.0f - 1.5f / u2) * erfu + (kThreeOverSqrtPi / u) * eu);
        if (DB) *DB = ta * (3.0f * erfu - kTwoOverSqrtPi * u * (3.0f + 2.0f * u2) * eu);
    }
}

}  // namespace

// The fit is evaluated at |x|; negative x follows from erfc(-x) = 2 - erfc(x).
float ferfc(float x) {
    const float c = hs_dbdt::detail::erfc_fit(std::fabs(x));
    return x < 0.0f ? 2.0f - c : c;
}

// Near x = 0 this subtracts two numbers close to 1 and loses relative accuracy; the callers in
// this file use it only from u = 0.9 up.
float ferf(float x) { return 1.0f - ferfc(x); }

float fcinl_bhs_step(float a, float t, float sigma) {
    float B;
    bhs(a, t, sigma, B, nullptr);
    return B;
}

void cinl_bhs_step(float a, float t, float sigma, float& B, float& DB) { bhs(a, t, sigma, B, &DB); }

float fcinl_vhs_step(float a, float t, float sigma) { return hs_dbdt::fvz_inl_hs_step(a, t, sigma); }

void cinl_vhs_step(float a, float t, float sigma, float& V, float& DV) {
    const float a3s = a * a * a * sigma;
    const float u = a * std::sqrt(physical_constants::FMU0_FD * sigma / (4.0f * t));
    // The early limit varies as 1/sigma, so its logarithmic derivative is -V.
    if (u > 3.5f) {
        V = 3.0f / a3s;
        DV = -V;
        return;
    }
    const float u2 = u * u;
    const float c = pow5(u) / a3s;
    if (u < 0.25f) {
        // V goes as sigma^1.5 at small u, so DV must tend to 1.5 V: 2.4 * 0.5641896 = 1.35406
        // against 0.9027033.
        V = c * (0.9027033f - 0.2937367f * u2) / (1.0f + 0.3888889f * u2);
        DV = (c * kInvSqrtPi) * (2.4f - u2 * (2.857143f - u2 * (1.555556f - 0.5454545f * u2)));
    } else if (u < 1.1f) {
        V = c * std::exp(-u2) * (0.9027033f - u2 * (0.0606859f - u2 * (0.00876574f + 0.000150889f * u2))) /
            (1.0f - u2 * (0.3529411f - u2 * (0.04705882f - 0.002413273f * u2)));
        DV = (c * kInvSqrtPi) * (2.4f - u2 * (1.816628f - u2 * (0.4929654f - u2 * (0.0687161f - 0.004416055f * u2)))) /
             (1.0f + u2 * (0.4335476f + u2 * (0.07338222f + 0.004997716f * u2)));
    } else {
        const float erfu = ferf(u);
        const float eu = std::exp(-u2);
        V = (3.0f * erfu - kTwoOverSqrtPi * u * (3.0f + 2.0f * u2) * eu) / a3s;
        // DV is -V, from the factor 1/sigma, plus 4/sqrt(pi) u^5 e^(-u^2)/a3s, from the change of
        // u with sigma. It is positive at small u and negative at large u.
        DV = (kTwoOverSqrtPi * u * (3.0f + 2.0f * u2 + 2.0f * u2 * u2) * eu - 3.0f * erfu) / a3s;
    }
}

double dcinl_vhs_step(double a, double t, double sigma) {
    const double mu0 = physical_constants::DMU0;
    const double u = a * std::sqrt(mu0 * sigma / (4.0 * t));
    const double u2 = u * u;
    double G;
    if (u < 0.5) {
        // 3 erf(u) - (2/sqrt pi) u (3 + 2u^2) e^-u^2 is (2/sqrt pi) times the
        // sum over m >= 2 of (-1)^m 4m(m-1)/(m! (2m+1)) u^(2m+1), whose terms
        // the closed form would cancel here. term: (-1)^m u^(2m+1)/m!.
        double term = u * u2 * u2 / 2.0;
        G = 0.0;
        for (int m = 2; m < 24; ++m) {
            // For m = 2 this adds (u^5/2) * 8/5 = 0.8 u^5, which 2/sqrt(pi) turns into 0.9027 u^5,
            // the leading term of the 4-byte fits.
            G += term * 4.0 * m * (m - 1) / (2.0 * m + 1.0);
            term *= -u2 / (m + 1);
        }
        G *= 2.0 / std::sqrt(std::numbers::pi);
    } else {
        G = 3.0 * std::erf(u) - 2.0 / std::sqrt(std::numbers::pi) * u * (3.0 + 2.0 * u2) * std::exp(-u2);
    }
    return G / (a * a * a * sigma);
}

std::complex<double> dcinl_hs_kernel(double x) {
    // Hz/Hz0 = 2 (3 - (3 + 3s + s^2) e^-s)/s^2 with s = (1 + i) x.
    const std::complex<double> s(x, x);
    if (x < 1.0) {
        // -2 times the sum over n >= 4 of (-1)^n (n-1)(n-3)/n! s^(n-2): the
        // closed form would lose the leading terms to cancellation here.
        std::complex<double> pw = s * s;  // s^(n-2)
        double fact = 24.0;               // n!
        std::complex<double> sum = 0.0;
        // The factor n - 3 removes the n = 3 term, so the sum starts at s^2. The first term gives
        // -s^2/4 = -i x^2/2, about -0.005i at x = 0.1.
        for (int n = 4; n < 40; ++n) {
            sum += (n % 2 == 0 ? 1.0 : -1.0) * (n - 1.0) * (n - 3.0) / fact * pw;
            pw *= s;
            fact *= n + 1.0;
        }
        return -2.0 * sum;
    }
    const std::complex<double> s2 = s * s;
    return 2.0 * (3.0 - (3.0 + 3.0 * s + s2) * std::exp(-s)) / s2 - 1.0;
}

void rinl_vhs_step(float Lx, float Ly, float t, float sigma, float& V, float& DV) {
    hs_dbdt::inl_hs_step(Lx, Ly, t, sigma, V, DV);
}

void vz_wirer4(float x, float y, float sigma, float c, float& V, float& DV) {
    hs_dbdt::vz_wirer4(x, y, sigma, c, V, DV);
}

float fvmd_vfrechet(float theta, float d) {
    // The test is on theta alone, so the depth plays no part: theta = 5E-5 gives -1 at d = 1 and
    // at d = 1000 alike.
    if (theta < 1.0E-4f) return -1.0f;
    return cdi_math::fvmd_vfrechet(theta * d);
}

float fvmd_bfrechet(float theta, float d) {
    if (theta < 1.0E-4f) return -1.0f;
    // k is sqrt(pi)/16, which makes the closed form start at -1: k * 2/sqrt(pi) * 8 = 1 at u = 0.
    constexpr float k = 0.11077837f;
    const float u = theta * d;
    const float u2 = u * u;
    // Writes erfc as 1 - erf and merges the erf and exponential parts into a series, in which the
    // u^2 terms cancel exactly.
    if (u < 0.75f) {
        return k * u * (15.0f - 20.0f * u2 - 12.0f * u2 * u2) - 1.0f +
               u2 * u2 * (2.5f + u2 * (1.0f / 3.0f - u2 * (0.017857144f - u2 * (0.0015873016f - 0.00015031266f * u2))));
    }
    if (u > 8.0f) return 0.0f;
    return k * (ferfc(u) * u * (15.0f - 20.0f * u2 - 12.0f * u2 * u2) -
                kTwoOverSqrtPi * (8.0f - 7.0f * u2 - 6.0f * u2 * u2) * std::exp(-u2));
}

}  // namespace inloop_inversion::inl_half
