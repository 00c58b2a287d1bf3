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
#include "inloop_inversion/pyl_inv.h"
#include "tem_physics/hs_dbdt.h"
#include "tests/inloop_inversion/station_fixture.h"
#include "tests/tem_physics/report_capture.h"

namespace {

namespace fwd = inloop_inversion::pyl_fwd1d;
namespace pd = inloop_inversion::pyl_data;

class PylDerivatives : public tem_test::ReportTest {
protected:
    inl_test::fresh_run r;
};

std::vector<float> run(inl_test::fresh_run& r) {
    int32_t ier = 0;
    fwd::pylfwd(*r, ier);
    EXPECT_EQ(ier, 0);
    return {r.st().Vcalc.begin(), r.st().Vcalc.begin() + r.st().NTW};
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
        r.renew();
        inl_test::set_station(r.st(), 20, 2.0E-5f, 5.0E-3f, 25.0f, c.ramp);
        const auto N = static_cast<int32_t>(c.res.size());
        const auto model = [&](int32_t which, float step) {
            r.st().NLayer = N;
            for (int32_t j = 0; j < N; ++j) r.st().fSig[j] = 1.0f / c.res[static_cast<std::size_t>(j)];
            for (int32_t j = 0; j + 1 < N; ++j) r.st().fThk[j] = c.thk[static_cast<std::size_t>(j)];
            // which: 0..N-1 a conductivity, N.. a thickness
            if (which >= 0 && which < N) r.st().fSig[which] *= std::exp(step);
            if (which >= N) r.st().fThk[which - N] *= std::exp(step);
        };
        model(-1, 0.0f);
        const std::vector<float> v = run(r);
        for (float x : v) ASSERT_GT(x, 0.0f);
        fwd::dv_table dthk{}, dsig{};
        int32_t ier = 9;
        fwd::pyldvds(*r, dthk, dsig, ier);
        ASSERT_EQ(ier, 0);
        for (int32_t q = 0; q < 2 * N - 1; ++q) {
            SCOPED_TRACE(q < N ? "conductivity of layer " + std::to_string(q + 1)
                               : "thickness of layer " + std::to_string(q - N + 1));
            model(q, h);
            const std::vector<float> up = run(r);
            model(q, -h);
            const std::vector<float> down = run(r);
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
    r.renew();
    const float ramp = 1.0E-5f;
    inl_test::set_station(r.st(), 12, 1.0E-5f, 1.0E-2f, 25.0f, ramp);
    inl_test::set_model(r.st(), {50.0f}, {});
    const std::vector<float> v = run(r);
    fwd::dv_table dthk{}, dsig{};
    int32_t ier = 9;
    fwd::pyldvds(*r, dthk, dsig, ier);
    ASSERT_EQ(ier, 0);
    const double a = std::sqrt(10000.0 / std::numbers::pi), s = 1.0 / 50.0;
    const auto averaged = [&](int32_t i, double sigma) {
        double sum = 0.0;
        for (std::size_t k = 0; k < 9; ++k) {
            const double t = r.st().TWBegin[i] + r.st().TWWidth[i] * hs_dbdt::FWX9[k];
            constexpr int n = 200;
            double r = 0.0;
            for (int m = 0; m <= n; ++m) r += (m == 0 || m == n ? 1 : m % 2 ? 4 : 2) * inl_test::exact_v(a, t + ramp * m / n, sigma);
            sum += hs_dbdt::FWW9[k] * r / (3.0 * n);
        }
        return sum;
    };
    for (int32_t i = 0; i < r.st().NTW; ++i) {
        constexpr double e = 1.0E-4;
        const double exact = (averaged(i, s * (1 + e)) - averaged(i, s * (1 - e))) / (2 * e) / averaged(i, s);
        EXPECT_NEAR(dsig[0][static_cast<std::size_t>(i)] / v[static_cast<std::size_t>(i)], exact, 0.01 + 0.01 * std::abs(exact))
            << "window " << i + 1;
    }
    EXPECT_NEAR(dsig[0][11] / v[11], 1.5, 0.02);
}

TEST_F(PylDerivatives, InversionJacobianAgreesWithCentralDifferencesOfTheResiduals) {
    // The rows the minimiser sees (asinh-scaled data over their errors,
    // then one damping row per parameter) against central differences of
    // the residual routine; a parameter held at its bound has no column.
    namespace pi = inloop_inversion::pyl_inv;
    r.renew();
    inl_test::set_station(r.st(), 16, 2.0E-5f, 5.0E-3f, 25.0f, 1.0E-5f);
    inl_test::set_model(r.st(), {100.0f, 10.0f, 100.0f}, {80.0f, 120.0f});
    run(r);
    for (int32_t i = 0; i < r.st().NTW; ++i) {
        r.st().Vobs[i] = 1.1f * r.st().Vcalc[i];
        r.st().fVerr[i] = 3.0f;
    }
    inl_test::set_model(r.st(), {60.0f, 20.0f, 200.0f}, {60.0f, 150.0f});
    for (int32_t j = 0; j < 3; ++j) r.st().fSigErr0[j] = r.st().fThkErr0[j] = std::log(2.0f);
    int32_t NP = 0, ND = 0, ist = 0;
    pd::par_array err{}, lo{}, hi{};
    pd::pyl_initialize_p0(r.st(), NP, err, lo, hi, ist);
    ASSERT_EQ(ist, 0);
    ASSERT_EQ(NP, 5);
    pd::pyl_initialize_dobs(r.st(), ND);
    const int32_t m = NP + ND;
    std::vector<float> pr{0.3f, -0.2f, 0.1f, 0.25f, -0.15f};
    pr[4] = 2.3f - r.st().fPar0[4] + 0.5f;  // the basement's conductivity beyond its bound
    std::vector<float> J(static_cast<std::size_t>(m * NP)), f(static_cast<std::size_t>(m));
    int32_t flag = 0;
    pi::pyl_lmdjac(*r, m, NP, pr, minpack::mat_view(J, m, NP), flag);
    ASSERT_EQ(flag, 0);
    constexpr float h = 0.01f;
    for (int32_t k = 0; k < NP; ++k) {
        SCOPED_TRACE("parameter " + std::to_string(k + 1));
        std::vector<float> up = pr, down = pr;
        up[static_cast<std::size_t>(k)] += h;
        down[static_cast<std::size_t>(k)] -= h;
        std::vector<float> fu(f.size()), fd(f.size());
        pi::pyl_lmdfwd(*r, m, NP, up, fu, flag);
        pi::pyl_lmdfwd(*r, m, NP, down, fd, flag);
        for (int32_t i = 0; i < m; ++i) {
            const double diff = (static_cast<double>(fu[i]) - fd[i]) / (2.0 * h);
            const double an = J[static_cast<std::size_t>(k * m + i)];
            if (k == 4 && i < ND) {
                EXPECT_EQ(an, 0.0) << "row " << i + 1;
                continue;
            }
            // A data row is a relative change over its error (ln 1.03): the
            // same 1 % of the value as above, then 2 % of the derivative.
            const double floor = i < ND ? 0.01 / r.st().Derr[static_cast<std::size_t>(i)] : 1.0E-3;
            EXPECT_NEAR(an, diff, floor + 0.02 * std::abs(diff)) << "row " << i + 1;
        }
    }
}

}  // namespace
