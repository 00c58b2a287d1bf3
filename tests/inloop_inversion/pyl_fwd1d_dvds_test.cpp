// The in-loop forward model's derivatives against central differences of
// the forward model itself, for every layer's thickness and conductivity,
// and the half-space's against that of its closed-form response.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "tem_physics/hs_dbdt.h"
#include "tests/inloop_inversion/station_fixture.h"
#include "tests/tem_physics/report_capture.h"

namespace {

namespace fwd = inloop_inversion::pyl_fwd1d;
namespace pd = inloop_inversion::pyl_data;

class PylDerivatives : public tem_test::ReportTest {};

std::vector<float> run() {
    int32_t ier = 0;
    fwd::pylfwd(ier);
    EXPECT_EQ(ier, 0);
    return {pd::st.Vcalc.begin(), pd::st.Vcalc.begin() + pd::st.NTW};
}

TEST_F(PylDerivatives, EveryLayerAgreesWithCentralDifferences) {
    struct Case {
        const char* name;
        std::vector<float> res, thk;
        float ramp;
    };
    const std::vector<Case> cases{
        {"conductor under a resistor", {100.0f, 10.0f, 100.0f}, {80.0f, 120.0f}, 2.0E-5f},
        {"resistor between conductors", {20.0f, 300.0f, 5.0f}, {15.0f, 60.0f}, 1.0E-5f},
        {"four layers, no ramp", {100.0f, 10.0f, 100.0f, 30.0f}, {80.0f, 120.0f, 200.0f}, 0.0f},
    };
    constexpr float h = 0.01f;  // step in ln
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fwd::ms.reset();
        pd::st.reset();
        inl_test::set_station(pd::st, 20, 2.0E-5f, 5.0E-3f, 25.0f, c.ramp);
        const auto N = static_cast<int32_t>(c.res.size());
        const auto model = [&](int32_t which, float step) {
            pd::st.NLayer = N;
            for (int32_t j = 0; j < N; ++j) pd::st.fSig[j] = 1.0f / c.res[static_cast<std::size_t>(j)];
            for (int32_t j = 0; j + 1 < N; ++j) pd::st.fThk[j] = c.thk[static_cast<std::size_t>(j)];
            // which: 0..N-1 a conductivity, N.. a thickness
            if (which >= 0 && which < N) pd::st.fSig[which] *= std::exp(step);
            if (which >= N) pd::st.fThk[which - N] *= std::exp(step);
        };
        model(-1, 0.0f);
        const std::vector<float> v = run();
        for (float x : v) ASSERT_GT(x, 0.0f);
        fwd::dv_table dthk{}, dsig{};
        int32_t ier = 9;
        fwd::pyldvds(dthk, dsig, ier);
        ASSERT_EQ(ier, 0);
        for (int32_t q = 0; q < 2 * N - 1; ++q) {
            SCOPED_TRACE(q < N ? "conductivity of layer " + std::to_string(q + 1)
                               : "thickness of layer " + std::to_string(q - N + 1));
            model(q, h);
            const std::vector<float> up = run();
            model(q, -h);
            const std::vector<float> down = run();
            const auto& d = q < N ? dsig[static_cast<std::size_t>(q)] : dthk[static_cast<std::size_t>(q - N)];
            // Relative to each window's value: what the inversion's rows see.
            for (std::size_t i = 0; i < v.size(); ++i) {
                const double fd = (static_cast<double>(up[i]) - down[i]) / (2.0 * h) / v[i];
                const double an = d[i] / v[i];
                EXPECT_NEAR(an, fd, 0.01 + 0.02 * std::abs(fd)) << "window " << i + 1;
            }
        }
    }
}

TEST_F(PylDerivatives, HalfSpaceFollowsTheClosedForm) {
    // sigma dV/dsigma of a half-space against that of its closed-form
    // response, averaged the same way over the ramp and the window (nine
    // Gauss-Legendre points, each ramp average by a fine Simpson rule): 1.5 V
    // at late time, where V goes as sigma^1.5.
    fwd::ms.reset();
    pd::st.reset();
    const float ramp = 1.0E-5f;
    inl_test::set_station(pd::st, 12, 1.0E-5f, 1.0E-2f, 25.0f, ramp);
    inl_test::set_model(pd::st, {50.0f}, {});
    const std::vector<float> v = run();
    fwd::dv_table dthk{}, dsig{};
    int32_t ier = 9;
    fwd::pyldvds(dthk, dsig, ier);
    ASSERT_EQ(ier, 0);
    const double a = std::sqrt(10000.0 / std::numbers::pi), s = 1.0 / 50.0;
    const auto averaged = [&](int32_t i, double sigma) {
        double sum = 0.0;
        for (std::size_t k = 0; k < 9; ++k) {
            const double t = pd::st.TWBegin[i] + pd::st.TWWidth[i] * hs_dbdt::FWX9[k];
            constexpr int n = 200;
            double r = 0.0;
            for (int m = 0; m <= n; ++m) r += (m == 0 || m == n ? 1 : m % 2 ? 4 : 2) * inl_test::exact_v(a, t + ramp * m / n, sigma);
            sum += hs_dbdt::FWW9[k] * r / (3.0 * n);
        }
        return sum;
    };
    for (int32_t i = 0; i < pd::st.NTW; ++i) {
        constexpr double e = 1.0E-4;
        const double exact = (averaged(i, s * (1 + e)) - averaged(i, s * (1 - e))) / (2 * e) / averaged(i, s);
        EXPECT_NEAR(dsig[0][static_cast<std::size_t>(i)] / v[static_cast<std::size_t>(i)], exact, 0.01 + 0.01 * std::abs(exact))
            << "window " << i + 1;
    }
    EXPECT_NEAR(dsig[0][11] / v[11], 1.5, 0.02);
}

}  // namespace
