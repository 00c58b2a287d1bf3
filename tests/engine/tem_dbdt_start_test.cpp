// The starting model: layer count from the time span, geometric thicknesses
// down to the deepest depth estimate, the mean apparent resistivity.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "tests/engine/engine_test_support.h"

namespace {

using engine_test::EngineTest;
namespace hs = engine::tem_dbdt;

// Depth seen by a window of apparent resistivity rho at time t (s).
float depth_of(float rho, float t) { return 855.0f * std::sqrt(rho * t); }

// The growth ratio r > 1 of (1 - r^n)/(1 - r) = total, by bisection in double.
double ratio_by_bisection(int n, double total) {
    double lo = 1.0 + 1e-12, hi = 10.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double s = (1.0 - std::pow(mid, n)) / (1.0 - mid);
        (s < total ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

class StartingModel : public EngineTest {
protected:
    // A sounding of n windows from t1 to t2 seconds (logarithmic steps) over a
    // half-space of rho ohm-m, loop side in metres.
    void sounding(int32_t n, float t1, float t2, float rho, float side = 100.0f) {
        td.NTW = n;
        for (int32_t i = 0; i < n; ++i) {
            td.FTWC[i] = t1 * std::pow(t2 / t1, n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
            td.FAROBS[i] = rho;
        }
        td.FTXLX = td.FTXLY = side;
    }
};

TEST(MakeThk, ThicknessesAddUpToTheTotalWithTheRatioOfTheDepthEquation) {
    struct Case {
        int32_t nl;
        float thk1, zmax;
    };
    for (const Case c : {Case{8, 5.0f, 300.0f}, Case{24, 10.0f, 2000.0f}, Case{2, 20.0f, 100.0f}, Case{48, 10.0f, 5000.0f}}) {
        int32_t nl = c.nl;
        float thk1 = c.thk1;
        std::vector<float> z(48), h(48);
        hs::make_thk(48, nl, thk1, c.zmax, z, h);
        ASSERT_EQ(nl, c.nl);
        EXPECT_EQ(thk1, c.thk1);
        // The search stops once the depth equation is met within 0.01 (in
        // units of thk1): the sum to within 0.01 thk1 (plus the rounding of
        // 4-byte sums), the ratio to within 0.01 over the equation's slope.
        const double total = std::accumulate(h.begin(), h.begin() + nl, 0.0);
        EXPECT_NEAR(total, c.zmax, 0.01 * c.thk1 + 1e-6 * nl * c.zmax) << "nl " << c.nl;
        const double r = ratio_by_bisection(nl, c.zmax / c.thk1);
        const double slope = (1 - nl * std::pow(r, nl - 1) + (nl - 1) * std::pow(r, nl)) / ((1 - r) * (1 - r));
        EXPECT_NEAR(h[1] / h[0], r, 0.011 / slope + 1e-6) << "nl " << c.nl;
        // Mid-depths lie half a thickness below the layer's top.
        float top = 0.0f;
        for (int32_t j = 0; j < nl; ++j) {
            EXPECT_NEAR(z[j], top + 0.5f * h[j], 1e-3f * (top + h[j]));
            top += h[j];
        }
    }
}

TEST(MakeThk, AtLeastTwoLayersAndATotalOfTwoFirstLayers) {
    int32_t nl = 1;
    float thk1 = 30.0f;
    std::vector<float> z(48), h(48);
    hs::make_thk(48, nl, thk1, 40.0f, z, h);
    EXPECT_EQ(nl, 2);
    EXPECT_EQ(thk1, 20.0f);  // zmax below twice the first layer: half of zmax
    EXPECT_FLOAT_EQ(h[0], 20.0f);
    EXPECT_NEAR(h[1], 20.2f, 1e-4f);  // the ratio cannot go below 1.01
}

TEST(MakeThk, DepthEquationAndItsDerivative) {
    // 1 + 2 + 4 = 7 thicknesses of 10 for a total of 70: the root at r = 2.
    EXPECT_FLOAT_EQ(hs::fthkfwd(2.0f, 3, 10.0f, 70.0f), 0.0f);
    for (float r : {1.05f, 1.3f, 2.0f}) {
        const float dr = 1e-3f;
        const float fd = (hs::fthkfwd(r + dr, 6, 1.0f, 50.0f) - hs::fthkfwd(r - dr, 6, 1.0f, 50.0f)) / (2 * dr);
        EXPECT_NEAR(hs::fthkdfdh(r, 6), fd, 1e-2f * std::abs(fd));
    }
}

TEST_F(StartingModel, EightLayersPerDecadeOfTime) {
    struct Case {
        float span;
        int32_t nl;
    };
    // 3.47436 ln(span) = 8 log10(span), rounded, kept within 2..48.
    for (const Case c : {Case{10.0f, 8}, Case{1000.0f, 24}, Case{2.0f, 2}, Case{1.5f, 2}, Case{8.7e5f, 48},
                         Case{1e7f, 48}, Case{std::sqrt(10.0f), 4}}) {
        sounding(12, 1e-5f, 1e-5f * c.span, 50.0f);
        hs::starting_model(td);
        EXPECT_EQ(td.NL, c.nl) << "span " << c.span;
    }
}

TEST_F(StartingModel, FirstLayerFromTheShallowestDepthAndTheLoopSize) {
    struct Case {
        float zfirst, side, thk1;
    };
    // A quarter of the loop side, at most the shallowest depth, at least 1 m.
    for (const Case c : {Case{60.0f, 100.0f, 25.0f}, Case{0.5f, 100.0f, 1.0f}, Case{10.0f, 100.0f, 10.0f},
                         Case{60.0f, 400.0f, 60.0f}}) {
        sounding(10, 1e-4f, 1e-2f, 50.0f, c.side);
        // Window 1 sees zfirst: its apparent resistivity follows from the depth rule.
        td.FAROBS[0] = std::pow(c.zfirst / 855.0f, 2.0f) / td.FTWC[0];
        hs::starting_model(td);
        EXPECT_NEAR(td.FTHK[0], c.thk1, 1e-4f * c.thk1) << c.zfirst << " " << c.side;
        EXPECT_NEAR(td.FZDEPTH[0], 0.5f * c.thk1, 1e-4f * c.thk1);
    }
}

TEST_F(StartingModel, UniformMeanResistivityDownToTheDeepestDepth) {
    sounding(16, 1e-4f, 1e-2f, 1.0f);
    const float rhos[] = {10.0f, 1000.0f};
    for (int32_t i = 0; i < td.NTW; ++i) td.FAROBS[i] = rhos[i % 2];  // geometric mean 100
    // Unusable windows take part in neither the mean nor the depths.
    td.FAROBS[4] = 0.0f;
    td.FAROBS[5] = 5.0e-7f;
    td.FAROBS[td.NTW - 2] = -1.0e32f;
    td.FAROBS[td.NTW - 1] = 0.0f;
    hs::starting_model(td);

    ASSERT_EQ(td.NL, 16);
    float total = 0.0f;
    for (int32_t j = 0; j < td.NL; ++j) {
        EXPECT_NEAR(td.FRES[j], 100.0f, 1e-3f);
        EXPECT_EQ(td.FRES0[j], td.FRES[j]);
        EXPECT_EQ(td.FRERR0[j], 500.0f);
        EXPECT_EQ(td.FRERR[j], 500.0f);
        EXPECT_EQ(td.FRSNS[j], 0.0f);
        total += td.FTHK[j];
    }
    // The deepest usable estimate: 1000 ohm-m at the latest window still used.
    EXPECT_NEAR(total, depth_of(1000.0f, td.FTWC[td.NTW - 3]), 0.01f * td.FTHK[0]);
}

TEST_F(StartingModel, WithoutUsableWindowsA100OhmHalfSpaceSetsTheDepths) {
    sounding(10, 1e-5f, 1e-3f, 0.0f, 20.0f);
    hs::starting_model(td);
    ASSERT_EQ(td.NL, 16);
    float total = 0.0f;
    for (int32_t j = 0; j < td.NL; ++j) {
        EXPECT_EQ(td.FRES[j], 100.0f);
        EXPECT_TRUE(std::isfinite(td.FTHK[j]) && td.FTHK[j] > 0.0f);
        total += td.FTHK[j];
    }
    EXPECT_FLOAT_EQ(td.FTHK[0], 5.0f);  // a quarter of the loop, above the depth at 1e-5 s
    EXPECT_NEAR(total, depth_of(100.0f, 1e-3f), 0.01f * td.FTHK[0]);
}

TEST_F(StartingModel, TopAndTwoDeepestLayersAreHeldTwiceAsSmooth) {
    struct Case {
        float span;
        std::vector<float> dzw;
    };
    for (const Case& c : {Case{2.37f, {2, 2, 2}}, Case{3.16f, {2, 1, 2, 2}}, Case{2.0f, {2, 2}},
                          Case{5.0f, {2, 1, 1, 1, 2, 2}}}) {
        sounding(8, 1e-4f, 1e-4f * c.span, 30.0f);
        hs::starting_model(td);
        ASSERT_EQ(td.NL, static_cast<int32_t>(c.dzw.size())) << c.span;
        for (int32_t j = 0; j < td.NL; ++j) EXPECT_EQ(td.FDZW[j], c.dzw[j]) << "layer " << j + 1;
    }
}

}  // namespace
