// Root finders on functions with known roots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tem_physics/ares_math.h"
#include "tests/tem_physics/report_capture.h"

using tem_test::Report;

namespace {

class Roots : public tem_test::ReportTest {
protected:
    tem_physics::reports msgs;  // the messages of the calls
};

// A residual that records where it was called.
struct Traced {
    std::function<float(float)> f, df;
    std::vector<float> calls;
    tem_physics::ares_math::residual_fn fn() {
        return [this](float x, float& fx, float& dfx) {
            calls.push_back(x);
            fx = f(x);
            dfx = df(x);
        };
    }
};

}  // namespace

TEST_F(Roots, DampedNewton) {
    struct Case {
        const char* what;
        std::function<float(float)> f, df;
        float x0, xmin, xmax;
        float want_x;
        int32_t want_ncall;  // 0: not checked
    };
    const Case cases[] = {
        // asinh-scaled misfit of a power law, as in the half-space fit
        {"root inside", [](float x) { return std::asinh(1E3f * std::exp(1.5f * x)) - std::asinh(5.0f); },
         [](float x) { float v = 1E3f * std::exp(1.5f * x); return 1.5f * v / std::sqrt(v * v + 1.0f); },
         0.0f, -13.815511f, 9.2103405f, std::log(5E-3f) / 1.5f, 0},
        // start beyond the upper bound: moved there first
        {"start clamped", [](float x) { return x - 1.0f; }, [](float) { return 1.0f; }, 50.0f, -5.0f, 5.0f, 1.0f, 0},
        // root beyond xmax: pinned on the bound with |f| > 0.01, status 0
        {"root beyond xmax", [](float x) { return x - 20.0f; }, [](float) { return 1.0f; }, 0.0f, -5.0f, 5.0f, 5.0f, 0},
        // zero derivative at the start: a zero step, one call
        {"flat start", [](float x) { return 1.0f + x * x; }, [](float x) { return 2.0f * x; }, 0.0f, -5.0f, 5.0f, 0.0f, 1},
        // start already solved
        {"solved start", [](float x) { return x - 0.995f; }, [](float) { return 1.0f; }, 1.0f, -5.0f, 5.0f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        Traced tr{c.f, c.df, {}};
        float x = c.x0, dfdx = -1;
        int32_t ncall = -1, istat = -1;
        tem_physics::ares_math::roots(x, c.xmin, c.xmax, tr.fn(), dfdx, ncall, istat, msgs);
        EXPECT_EQ(istat, 0) << c.what;
        EXPECT_NEAR(x, c.want_x, 0.01f) << c.what;  // |f| <= 0.01 solves
        EXPECT_EQ(ncall, static_cast<int32_t>(tr.calls.size())) << c.what;
        EXPECT_EQ(tr.calls.front(), std::max(c.xmin, std::min(c.x0, c.xmax))) << c.what;
        if (c.want_ncall) {
            EXPECT_EQ(ncall, c.want_ncall) << c.what;
        }
        EXPECT_EQ(dfdx, c.df(x)) << c.what;
    }
    EXPECT_TRUE(msgs.empty());
}

TEST_F(Roots, EqualResidualIsNotAcceptedAndTheStepShrinks) {
    // |x| + 0.5 from -0.5: the Newton step 1 lands on +0.5 with the same
    // residual, which is refused; the quadratic model halves the step.
    Traced tr{[](float x) { return std::fabs(x) + 0.5f; }, [](float x) { return x < 0.0f ? -1.0f : 1.0f; }, {}};
    float x = -0.5f, dfdx;
    int32_t ncall, istat;
    tem_physics::ares_math::roots(x, -2.0f, 2.0f, tr.fn(), dfdx, ncall, istat, msgs);
    ASSERT_GE(tr.calls.size(), 3u);
    EXPECT_EQ(tr.calls[1], 0.5f);
    EXPECT_EQ(tr.calls[2], 0.0f);
    EXPECT_EQ(istat, 0);
}

TEST_F(Roots, NoSolutionAfterSeventeenSteps) {
    // every step improves but the residual never falls to 0.01
    Traced tr{[](float x) { return 1.0f + std::exp(-x); }, [](float x) { return -std::exp(-x); }, {}};
    float x = 0.0f, dfdx;
    int32_t ncall, istat;
    tem_physics::ares_math::roots(x, -100.0f, 100.0f, tr.fn(), dfdx, ncall, istat, msgs);
    EXPECT_EQ(istat, 2);
    EXPECT_EQ(ncall, 18);
    EXPECT_FLOAT_EQ(x, 17.0f);
    EXPECT_EQ(msgs, (std::vector<Report>{{"WARNING:", "No apparent resistivity solution after 16 iterations",
                                               "while calculating TEM apparent resistivities."}}));
}

TEST_F(Roots, ResidualThatIsNotANumberEnds) {
    Traced tr{[](float) { return std::nanf(""); }, [](float) { return 1.0f; }, {}};
    float x = 0.0f, dfdx;
    int32_t ncall, istat;
    tem_physics::ares_math::roots(x, -10.0f, 10.0f, tr.fn(), dfdx, ncall, istat, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_LT(ncall, 10);
}

TEST_F(Roots, RiddersAndSecant) {
    auto cube = [](float x) { return x * x * x - 2.0f; };
    float xroot;
    int32_t ncall = 0, istat = -1;
    tem_physics::ares_math::root_ridder1(cube, 0.0f, 3.0f, cube(0.0f), cube(3.0f), 1E-6f, xroot, ncall, istat, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_NEAR(xroot, std::cbrt(2.0f), 2E-6f);

    // a zero at one end counts as a bracket
    auto lin = [](float x) { return x - 1.0f; };
    ncall = 0;
    tem_physics::ares_math::root_ridder1(lin, 1.0f, 3.0f, 0.0f, 2.0f, 1E-6f, xroot, ncall, istat, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_NEAR(xroot, 1.0f, 1E-6f);

    // no bracket: one message, status 1, the better end point
    ncall = 0;
    tem_physics::ares_math::root_ridder1(cube, 2.0f, 3.0f, cube(2.0f), cube(3.0f), 1E-6f, xroot, ncall, istat, msgs);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(xroot, 2.0f);
    EXPECT_EQ(ncall, 0);
    EXPECT_EQ(msgs, (std::vector<Report>{{"Root_Ridder.ERROR: Initial x1 & x2 must bracket root"}}));

    auto kepler = [](float x) { return std::cos(x) - x; };
    tem_physics::ares_math::root_secant(kepler, 0.0f, 0.2f, -10.0f, 10.0f, 1E-6f, xroot, ncall, istat, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_NEAR(xroot, 0.7390851f, 2E-6f);

    // start points closer than tol: the one with the smaller residual, two calls
    tem_physics::ares_math::root_secant(kepler, 0.0f, 5E-7f, -10.0f, 10.0f, 1E-6f, xroot, ncall, istat, msgs);
    EXPECT_EQ(ncall, 2);
    EXPECT_EQ(xroot, 5E-7f);

    // leaving the bounds returns the bound, status 0
    tem_physics::ares_math::root_secant(lin, 5.0f, 6.0f, 2.0f, 10.0f, 1E-6f, xroot, ncall, istat, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(xroot, 2.0f);

    // the engine's form limits each secant step to 1: the first one from
    // (5, 6) towards 1 stops at 4
    std::vector<float> at;
    auto traced = [&](float x) { at.push_back(x); return x - 1.0f; };
    tem_physics::ares_math::detail::root_secant(traced, 6.0f, 5.0f, -10.0f, 10.0f, 1E-6f, xroot, ncall, istat, msgs, true);
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[2], 4.0f);
    EXPECT_NEAR(xroot, 1.0f, 1E-5f);

    // no root at all: the secant wanders for 30 steps and gives up
    auto parabola = [](float x) { return x * x + 1.0f; };
    tem_physics::ares_math::root_secant(parabola, 1.0f, 2.0f, -1E30f, 1E30f, 1E-12f, xroot, ncall, istat, msgs);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(msgs.back(), Report{"WARNING: Root_Secant exceeded 30 iterations"});
}
