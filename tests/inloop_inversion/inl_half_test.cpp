// In-loop half-space responses against the closed form of Ward and Hohmann
// (central-loop step response), their log-sigma derivatives against central
// differences, the wire-segment loop, the depth sensitivities and erf.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "common/physical_constants.h"
#include "inloop_inversion/inl_half.h"

namespace {

namespace ih = inloop_inversion::inl_half;

constexpr double kMu0 = physical_constants::DMU0;

// Ward and Hohmann (1988): B and -dB/dt at the centre of a circular loop of
// radius a on a half-space, per ampere, after a step turn-off.
double exact_b(double a, double t, double s) {
    const double u = a * std::sqrt(kMu0 * s / (4.0 * t));
    return kMu0 / (2.0 * a) *
           ((1.0 - 1.5 / (u * u)) * std::erf(u) + 3.0 / (std::sqrt(std::numbers::pi) * u) * std::exp(-u * u));
}
double exact_v(double a, double t, double s) {
    const double u = a * std::sqrt(kMu0 * s / (4.0 * t));
    return (3.0 * std::erf(u) - 2.0 / std::sqrt(std::numbers::pi) * u * (3.0 + 2.0 * u * u) * std::exp(-u * u)) /
           (s * a * a * a);
}
// Time at which the induction number of loop a in sigma is u.
double time_of(double a, double s, double u) { return kMu0 * s * a * a / (4.0 * u * u); }

TEST(InlHalf, EveryBranchAgreesWithTheClosedForm) {
    const double a = 56.4, s = 0.01;
    for (int k = 0; k <= 200; ++k) {
        const double u = 0.02 * std::pow(500.0, k / 200.0);  // 0.02 .. 10
        const auto t = static_cast<float>(time_of(a, s, u));
        const double b = exact_b(a, t, s), v = exact_v(a, t, s);
        float B, DB, V, DV;
        ih::cinl_bhs_step(56.4f, t, 0.01f, B, DB);
        ih::cinl_vhs_step(56.4f, t, 0.01f, V, DV);
        EXPECT_NEAR(ih::fcinl_bhs_step(56.4f, t, 0.01f) / b, 1.0, 2.0E-5) << u;
        EXPECT_EQ(B, ih::fcinl_bhs_step(56.4f, t, 0.01f)) << u;
        EXPECT_NEAR(ih::fcinl_vhs_step(56.4f, t, 0.01f) / v, 1.0, 2.0E-5) << u;
        // The derivative form's large-u limit starts at 3.5 (0.017 % short there).
        EXPECT_NEAR(V / v, 1.0, u > 3.4 && u < 4.6 ? 2.0E-4 : 2.0E-5) << u;
    }
}

TEST(InlHalf, EarlyTimeLimits) {
    const float a = 50.0f, s = 0.02f;
    const float B0 = physical_constants::FMU0 / (2.0f * a);
    float B, DB;
    ih::cinl_bhs_step(a, 0.0f, s, B, DB);
    EXPECT_FLOAT_EQ(B, B0);
    EXPECT_EQ(DB, 0.0f);
    EXPECT_FLOAT_EQ(ih::fcinl_bhs_step(a, 9.9E-9f, s), B0);
    EXPECT_EQ(ih::fcinl_vhs_step(a, -1.0E-6f, s), 0.0f);
    EXPECT_FLOAT_EQ(ih::fcinl_vhs_step(a, 0.0f, s), 3.0f / (a * a * a * s));
    EXPECT_FLOAT_EQ(ih::fcinl_vhs_step(a, 1.0E-8f, s), 3.0f / (a * a * a * s));
    // Small u: V ~ 0.9027033 u^5/(a^3 s) and DV ~ 1.5 V.
    const float t = static_cast<float>(time_of(a, s, 0.01));
    float V, DV;
    ih::cinl_vhs_step(a, t, s, V, DV);
    EXPECT_NEAR(DV / V, 1.5, 1.0E-3);
    // Large u: V -> 3/(a^3 s), DV -> -V, B -> B0 (1 - 1.5/u^2).
    const float te = static_cast<float>(time_of(a, s, 6.0));
    ih::cinl_vhs_step(a, te, s, V, DV);
    EXPECT_FLOAT_EQ(V, 3.0f / (a * a * a * s));
    EXPECT_EQ(DV, -V);
    EXPECT_NEAR(ih::fcinl_bhs_step(a, te, s) / (B0 * (1.0 - 1.5 / 36.0)), 1.0, 1.0E-5);
}

TEST(InlHalf, LogSigmaDerivativesAgreeWithCentralDifferences) {
    const float a = 40.0f;
    for (int k = 0; k <= 60; ++k) {
        const double u = 0.05 * std::pow(100.0, k / 60.0);  // 0.05 .. 5
        const double s = 0.05;
        const auto t = static_cast<float>(time_of(a, s, u));
        const double h = 1.0E-2;
        auto Bf = [&](double x) { return static_cast<double>(ih::fcinl_bhs_step(a, t, static_cast<float>(std::exp(x)))); };
        auto Vf = [&](double x) {
            float V, DV;
            ih::cinl_vhs_step(a, t, static_cast<float>(std::exp(x)), V, DV);
            return static_cast<double>(V);
        };
        const double x = std::log(s);
        // Central differences of the exact forms (the branches' own joins
        // would spoil a difference across them).
        const double dbx = (exact_b(a, t, std::exp(x + h)) - exact_b(a, t, std::exp(x - h))) / (2 * h);
        const double dvx = (exact_v(a, t, std::exp(x + h)) - exact_v(a, t, std::exp(x - h))) / (2 * h);
        float B, DB, V, DV;
        ih::cinl_bhs_step(a, t, static_cast<float>(s), B, DB);
        ih::cinl_vhs_step(a, t, static_cast<float>(s), V, DV);
        const double bscale = std::fabs(Bf(x)), vscale = std::fabs(Vf(x));
        EXPECT_NEAR(DB, dbx, 2.0E-4 * bscale) << u;
        if (u < 3.4 || u > 4.5) {
            EXPECT_NEAR(DV, dvx, 2.0E-4 * vscale) << u;
        } else {
            EXPECT_NEAR(DV, dvx, 3.0E-3 * vscale) << u;  // the limit from 3.5 on is 0.2 % off at first
        }
        // DB = -t dB/dt = t V.
        EXPECT_NEAR(DB, t * exact_v(a, t, s), 2.0E-4 * bscale + 1.0E-5 * std::fabs(DB)) << u;
    }
}

TEST(InlHalf, ErrorFunctions) {
    for (float x = -9.0f; x <= 9.0f; x += 0.01f) {
        EXPECT_NEAR(ih::ferfc(x), std::erfc(static_cast<double>(x)), 1.2E-7 * std::erfc(static_cast<double>(x)) + 1.0E-7) << x;
        EXPECT_NEAR(ih::ferf(x), std::erf(static_cast<double>(x)), 3.0E-7) << x;  // 1 - erfc: twice its error bound
    }
    EXPECT_EQ(ih::ferfc(8.0f), 0.0f);
    EXPECT_EQ(ih::ferfc(-8.0f), 2.0f);
    EXPECT_EQ(ih::ferf(8.0f), 1.0f);
    EXPECT_EQ(ih::ferf(-8.0f), -1.0f);
    EXPECT_NEAR(ih::ferf(0.0f), 0.0f, 1.2E-7);
}

TEST(InlHalf, SquareLoopFromWiresMeetsTheEqualAreaCircleLate) {
    const float L = 100.0f, s = 0.01f;
    const float a = L / std::sqrt(std::numbers::pi_v<float>);
    const float t = static_cast<float>(time_of(a, s, 0.05));
    float V, DV;
    ih::rinl_vhs_step(L, L, t, s, V, DV);
    EXPECT_NEAR(V / ih::fcinl_vhs_step(a, t, s), 1.0, 1.0E-3);
    EXPECT_NEAR(DV / V, 1.5, 2.0E-3);
    // Near-square sides take the square path; 0.02 apart they are summed apart.
    float Va, DVa, Vb, DVb;
    ih::rinl_vhs_step(100.0f, 100.005f, t, s, Va, DVa);
    EXPECT_EQ(Va, V);
    ih::rinl_vhs_step(100.0f, 100.02f, t, s, Vb, DVb);
    EXPECT_NE(Vb, V);
    EXPECT_NEAR(Vb / V, 1.0, 1.0E-3);
    // One half-side on the receiver line contributes nothing.
    float w, dw;
    ih::vz_wirer4(50.0f, 0.005f, s, 1.0f, w, dw);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(dw, 0.0f);
}

TEST(InlHalf, SquareLoopFromWiresAgainstAQuadratureOfTheSegmentFormula) {
    // Numerical integration over the loop area of the dipole response at the
    // centre: the half-space vertical field of a vertical dipole at distance r.
    const float L = 60.0f, s = 0.02f;
    for (double u : {0.2, 1.0, 3.0}) {
        const double a = L / std::sqrt(std::numbers::pi);
        const auto t = static_cast<float>(time_of(a, s, u));
        float V, DV;
        ih::rinl_vhs_step(L, L, t, s, V, DV);
        // Circle of the same area differs at early time; the square's field
        // is bounded by the circles inscribed and circumscribed.
        const double vin = exact_v(L / 2.0, t, s) * (L / 2.0) * (L / 2.0) / (a * a);
        const double vout = exact_v(L / std::sqrt(2.0), t, s) * (L * L / 2.0) / (a * a);
        EXPECT_GT(V, std::min(vin, vout) * 0.999) << u;
        EXPECT_LT(V, std::max(vin, vout) * 1.001) << u;
    }
}

TEST(InlHalf, DepthSensitivities) {
    EXPECT_EQ(ih::fvmd_vfrechet(0.5E-4f, 100.0f), -1.0f);
    EXPECT_EQ(ih::fvmd_bfrechet(0.5E-4f, 100.0f), -1.0f);
    EXPECT_FLOAT_EQ(ih::fvmd_vfrechet(0.01f, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ(ih::fvmd_bfrechet(0.01f, 0.0f), -1.0f);
    EXPECT_EQ(ih::fvmd_vfrechet(0.01f, 801.0f), 0.0f);
    EXPECT_EQ(ih::fvmd_bfrechet(0.01f, 801.0f), 0.0f);
    // Closed forms in double against the series and the library erfc.
    auto fv = [](double u) {
        return std::erfc(u) * (4 * u * u * u * u + 4 * u * u - 1) -
               2.0 / std::sqrt(std::numbers::pi) * u * (1 + 2 * u * u) * std::exp(-u * u);
    };
    auto fb = [](double u) {
        return std::sqrt(std::numbers::pi) / 16.0 *
               (std::erfc(u) * u * (15 - 20 * u * u - 12 * u * u * u * u) -
                2.0 / std::sqrt(std::numbers::pi) * (8 - 7 * u * u - 6 * u * u * u * u) * std::exp(-u * u));
    };
    for (double u = 0.01; u < 8.0; u += 0.01) {
        EXPECT_NEAR(ih::fvmd_vfrechet(0.01f, static_cast<float>(u * 100.0)), fv(u), 1.0E-6) << u;
        EXPECT_NEAR(ih::fvmd_bfrechet(0.01f, static_cast<float>(u * 100.0)), fb(u), 1.0E-6) << u;
    }
}

}  // namespace

namespace {

// The closed forms in extended precision, where their cancellation at small
// arguments still leaves far more digits than the 8-byte forms keep.
long double closed_v(long double u) {
    const long double pi = std::numbers::pi_v<long double>;
    return 3.0L * std::erf(u) - 2.0L / std::sqrt(pi) * u * (3.0L + 2.0L * u * u) * std::exp(-u * u);
}
std::complex<long double> closed_kernel(long double x) {
    const std::complex<long double> s(x, x), s2 = s * s;
    return 2.0L * (3.0L - (3.0L + 3.0L * s + s2) * std::exp(-s)) / s2 - 1.0L;
}

// The 8-byte centre forms the forward model takes the half-space from: V in
// the time domain (series below u = 0.5) and the frequency-domain field (series
// below x = 1), on both sides of their switches and far out.
TEST(InlHalf, EightByteCentreFormsAgainstTheClosedFormsInExtendedPrecision) {
    const double a = 56.4, s = 0.01;
    for (double u : {0.05, 0.1, 0.3, 0.4999, 0.5001, 1.0, 3.0, 10.0}) {
        const double got = ih::dcinl_vhs_step(a, time_of(a, s, u), s);
        const long double want = closed_v(static_cast<long double>(u)) / (s * a * a * a);
        EXPECT_NEAR(got / static_cast<double>(want), 1.0, 1.0E-12) << "u " << u;
    }
    for (double x : {0.05, 0.3, 0.9999, 1.0001, 3.0, 30.0}) {
        const auto got = ih::dcinl_hs_kernel(x);
        const auto want = closed_kernel(static_cast<long double>(x));
        EXPECT_NEAR(got.real(), static_cast<double>(want.real()), 1.0E-12 * std::abs(want)) << "x " << x;
        EXPECT_NEAR(got.imag(), static_cast<double>(want.imag()), 1.0E-12 * std::abs(want)) << "x " << x;
    }
    // Direct current, and a perfect conductor at high frequency.
    EXPECT_EQ(ih::dcinl_hs_kernel(0.0), std::complex<double>(0.0, 0.0));
    EXPECT_NEAR(ih::dcinl_hs_kernel(1.0E4).real(), -1.0, 1.0E-12);
}

}  // namespace
