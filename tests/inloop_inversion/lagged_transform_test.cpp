// Lagged cosine and sine transforms on their published pairs, the lag cache
// against fresh sums, the zero-kernel rule and the B table's anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"
#include "tests/inloop_inversion/station_fixture.h"

namespace {

namespace fwd = inloop_inversion::pyl_fwd1d;
using inloop_inversion::run_state;

int g_calls = 0;
float expk(run_state&, float p) {
    ++g_calls;
    return std::exp(-p);
}
float zero(run_state&, float) { return 0.0f; }

class Lagged : public ::testing::Test {
protected:
    std::unique_ptr<run_state> run_ = std::make_unique<run_state>();
};

TEST_F(Lagged, CosineAndSinePairsFrom0p01To100) {
    // int e^(-w) cos(w t) dw = 1/(1 + t^2), int e^(-w) sin(w t) dw = t/(1 + t^2),
    // as one lag sequence from t = 100 down (u falls by 0.2 per call).
    double worst_c = 0.0, worst_s = 0.0;
    const double u0 = std::log(100.0);
    for (int k = 0; k <= 46; ++k) {
        const auto u = static_cast<float>(u0 - 0.2 * k);
        const double t = std::exp(static_cast<double>(u));
        int32_t n = 0;
        const double c = fwd::flagft0(*run_, u, expk, 1.0E-10f, n, k == 0) / t;
        const double s = fwd::flagft1(*run_, u, expk, 1.0E-10f, n, k == 0) / t;
        worst_c = std::max(worst_c, std::fabs(c * (1 + t * t) - 1.0));
        worst_s = std::max(worst_s, std::fabs(s * (1 + t * t) / t - 1.0));
    }
    EXPECT_LT(worst_c, 1.0E-4);
    EXPECT_LT(worst_s, 1.0E-4);
}

TEST_F(Lagged, LagCacheGivesTheFreshSumsAndSavesEvaluations) {
    const float u0 = 2.0f;
    std::vector<float> lagged;
    g_calls = 0;
    for (int k = 0; k < 20; ++k) {
        int32_t n = 0;
        lagged.push_back(fwd::flagft0(*run_, u0 - 0.2f * k, expk, 1.0E-10f, n, k == 0));
    }
    const int lagged_calls = g_calls;
    g_calls = 0;
    for (int k = 0; k < 20; ++k) {
        int32_t n = 0;
        // A fresh sequence at each u: b follows u, so the abscissae differ
        // from the lagged ones only by rounding of u - 0.2k.
        const float s = fwd::flagft0(*run_, u0 - 0.2f * k, expk, 1.0E-10f, n, 1);
        EXPECT_NEAR(s, lagged[static_cast<std::size_t>(k)], 1.0E-5f * std::fabs(s) + 1.0E-9f) << k;
    }
    EXPECT_LT(lagged_calls * 3, g_calls);
}

TEST_F(Lagged, ZeroKernelSumsBothTailsFromTheirFarEnds) {
    int32_t n = 0;
    EXPECT_EQ(fwd::flagft0(*run_, 0.0f, zero, 1.0E-10f, n, 1), 0.0f);
    // 22 first-pass terms, then 1 upwards from index 1 and 1 down from 281.
    EXPECT_EQ(n, 24);
    EXPECT_EQ(fwd::flagft1(*run_, 0.0f, zero, 1.0E-10f, n, 1), 0.0f);
    EXPECT_EQ(n, 18 + 2);
}

TEST_F(Lagged, BTableKeepsItsAnchors) {
    const int n = 6;
    std::vector<float> T{1, 2, 3, 4, 5, 6}, V{5, 4, 3, 2, 1, 0.5f}, V2(n, 0.0f), B(n);
    fwd::dbdt2b_splinequad(n, T.data(), V.data(), V2.data(), 7.0f, -3.0f, B.data());
    EXPECT_FLOAT_EQ(B[0], 7.0f);
    EXPECT_FLOAT_EQ(B[5], -3.0f);
    // With consistent anchors the blend is the integral itself.
    const float total = (5 + 4) / 2.f + (4 + 3) / 2.f + (3 + 2) / 2.f + (2 + 1) / 2.f + (1 + 0.5f) / 2.f;
    fwd::dbdt2b_splinequad(n, T.data(), V.data(), V2.data(), total, 0.0f, B.data());
    EXPECT_FLOAT_EQ(B[1], total - 4.5f);
    EXPECT_FLOAT_EQ(B[4], 0.75f);
}

}  // namespace

namespace {

float expk_plain(run_state&, float p) { return std::exp(-p); }

// The step-off table of f(p) = e^(-p) is c/(1 + (t/tau)^2) (the cosine
// transform of e^(-w)); its mean over [t1, t2] is
// c tau (atan(t2/tau) - atan(t1/tau))/(t2 - t1). The means of intervals from
// a tenth of the table's step down to 150 float spacings of t1 (a ramp of
// 0.1 us at 10 ms) come from the table's spline to the same accuracy as its
// values.
TEST(TimeTableMeans, IntervalsDownToAFewHundredFloatSpacings) {
    const auto run = std::make_unique<run_state>();
    inl_test::set_station(run->pyl_data, 10, 1.0E-5f, 1.0E-2f, 25.0f, 0.0f);
    inl_test::set_model(run->pyl_data, {100.0f}, {});
    int32_t ier = 0;
    fwd::pylfwd(*run, ier);
    const float tau = 1.0E-3f, c = 1.0f, T0 = 1.0E-6f, TM = 1.0f;
    (void)fwd::fftlags(*run, 0, 0, expk_plain, 1.0E-10f, tau, c, T0, TM, T0, T0, 1);
    const auto value = [&](double t) { return c / (1.0 + (t / tau) * (t / tau)); };
    for (const double t1 : {3.0E-6, 1.0E-4, 2.0E-3, 1.0E-2, 0.2}) {
        const auto f1 = static_cast<float>(t1);
        const float spacing = std::nextafter(f1, 1.0f) - f1;
        for (const float width : {0.02f * f1, 150.0f * spacing, 1000.0f * spacing, 0.0f}) {
            const float f2 = f1 + width;
            const double t2 = f2, dt = t2 - static_cast<double>(f1);
            const double want =
                dt > 0.0 ? c * tau * (std::atan(t2 / tau) - std::atan(static_cast<double>(f1) / tau)) / dt : value(f1);
            const float got = fwd::fftlags(*run, 0, 0, expk_plain, 1.0E-10f, tau, c, T0, TM, f1, f2, 0);
            EXPECT_NEAR(got / want, 1.0, 1.0E-4) << "t1 " << t1 << " width " << width;
        }
    }
}

}  // namespace
