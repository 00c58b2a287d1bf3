/*
 * Checks the nested quadrature tables on their own, then the one- and two-dimensional integrators
 * through the value, error estimate and evaluation count they hand back. The tables are flat runs
 * of blocks, so a block is found by adding up the NCCW sizes before it. The count shows at which
 * level an integration stopped, and the integrands are picked to stop at the first test, at a
 * middle level or only after the last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/ccw_quad.h"

using namespace ccw_quad;

namespace {

// Examples of the rule tables that are written out in full elsewhere: the
// level-2 block, the Simpson level, the starting level and the 33-point end
// weight (1/2046 rounded to seven decimals).
TEST(CcwTables, KnownEntries) {
    EXPECT_EQ(NCCW, (std::array<int32_t, 7>{3, 3, 5, 9, 17, 33, 65}));
    const float u2[] = {0.0f, 1.0f, 0.5f, 0.1464466f, 0.8535534f};
    const float w2[] = {0.0333333f, 0.0333333f, 0.4f, 0.2666667f, 0.2666667f};
    // Blocks 0 and 1 hold three entries each, so level 2 starts at index 6. Its first three nodes
    // are the old ones; the two new ones follow.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(FCCU[6 + j], u2[j]) << j;
        EXPECT_EQ(FCCW[6 + j], w2[j]) << j;
    }
    EXPECT_EQ(FCCW[0], 0.25f);
    EXPECT_EQ(FCCW[2], 0.75f);
    EXPECT_EQ(FCCW[3], 0.1666667f);
    EXPECT_EQ(FCCW[5], 0.6666667f);
    EXPECT_EQ(FCCW[37], 0.0004888f);
    EXPECT_EQ(FCCW[38], 0.0004888f);
}

// Every block repeats the nodes of the block before it, and its rule
// integrates x^2 (nodes and weights rounded to seven decimals).
TEST(CcwTables, NestedBlocks) {
    // Starts past block 0, whose weights add up to 1.25 and so form no true rule.
    int start = 3;
    for (int level = 1; level <= 6; ++level) {
        int prev = start - NCCW[level - 1];
        double moment = 0.0;
        for (int j = 0; j < NCCW[level]; ++j) {
            if (level >= 2 && j < NCCW[level - 1]) {
                EXPECT_EQ(FCCU[start + j], FCCU[prev + j]) << level << " " << j;
            }
            moment += double(FCCW[start + j]) * FCCU[start + j] * FCCU[start + j];
        }
        // The allowance grows with the number of rounded terms, from 9e-7 for three points to
        // 1.95e-5 for 65.
        EXPECT_NEAR(moment, 1.0 / 3.0, 3e-7 * NCCW[level]) << level;
        start += NCCW[level];
    }
    EXPECT_EQ(start, 135);
}

// rel is a relative tolerance, except where exact is 0 and it is taken as absolute. converged
// tells whether the error must end at or below 1.0E-5.
struct case_1d {
    const char* name;
    float (*f)(float);
    float a, b;
    double exact;  // NaN: no closed form to compare with
    double rel;
    int32_t count;
    bool converged;
};

float zero_at_nodes(float x) { return x * (x - 0.5f) * (x - 1.0f); }
float constant(float) { return 2.5f; }
float square(float x) { return x * x; }
float exp20(float x) { return std::exp(20.0f * x); }
float sine(float x) { return std::sin(2.0f * std::numbers::pi_v<float> * x); }

TEST(FnxQuad, EvaluationCountsAndValues) {
    const double e20 = (std::exp(20.0) - 1.0) / 20.0;
    const case_1d cases[] = {
        {"equal limits", square, 0.7f, 0.7f, 0.0, 0.0, 3, true},
        {"zero at a, b and middle", zero_at_nodes, 0.0f, 1.0f, 0.0, 0.0, 3, true},
        {"constant", constant, 1.0f, 3.0f, 5.0, 2e-7, 5, true},
        {"x squared", square, 0.0f, 1.0f, 1.0 / 3.0, 2e-7, 5, true},
        {"exp(20x)", exp20, 0.0f, 1.0f, e20, 2e-6, 33, true},
        {"exp(20x) reversed", exp20, 1.0f, 0.0f, -e20, 2e-6, 33, true},
        {"sin(2 pi x)", sine, 0.0f, 1.0f, 0.0, 1e-6, 65, false},
    };
    for (const auto& c : cases) {
        // Counted in the integrand itself, so a node evaluated again at a later level would push
        // calls above count.
        int calls = 0;
        float value = -1, error = -1;
        int32_t count = -1;
        fnx_quad(
            [&](float x) {
                ++calls;
                return c.f(x);
            },
            c.a, c.b, value, error, count);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(calls, c.count) << c.name;
        double tol = c.exact == 0.0 ? c.rel : std::abs(c.exact) * c.rel;
        EXPECT_NEAR(value, c.exact, tol) << c.name;
        EXPECT_EQ(error <= 1.0E-5f, c.converged) << c.name << " error " << error;
    }
}

TEST(FnxQuad, StartingEstimateOfConstant) {
    // The first test compares Simpson with the 1.25-weighted start: error
    // 0.1 * 0.25 / 1 = 0.025 fails, so level 2 is reached.
    float value, error;
    int32_t count;
    fnx_quad([](float) { return 1.0f; }, 0.0f, 1.0f, value, error, count);
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(value, 1.0f, 1e-6f);
    EXPECT_LE(error, 1.0E-5f);
}

TEST(FnxQuad, NaNRunsAllLevels) {
    float value, error;
    int32_t count;
    // The node at 1 gives NaN, and a comparison with NaN is false, so no level can pass the error
    // test.
    fnx_quad([](float x) { return x > 0.9f ? std::numeric_limits<float>::quiet_NaN() : x; }, 0.0f, 1.0f, value,
             error, count);
    EXPECT_EQ(count, 65);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(std::isnan(error));
}

TEST(FnxyQuad, CountsAndValues) {
    float value, error;
    int32_t count;
    fnxy_quad([](float, float) { return 3.0f; }, 0.0f, 2.0f, 1.0f, 4.0f, value, error, count);
    // A constant passes at level 2 in both directions: 5 * 5 = 25 points.
    EXPECT_EQ(count, 25);
    EXPECT_NEAR(value, 18.0f, 18.0f * 5e-7f);

    int calls = 0;
    fnxy_quad(
        [&](float x, float y) {
            ++calls;
            return x * y;
        },
        0.0f, 1.0f, 0.0f, 1.0f, value, error, count);
    // The other four rows take five points each: 3 + 4 * 5 = 23.
    EXPECT_EQ(count, 23);  // the inner integral at y = 0 stops after three
    EXPECT_EQ(calls, 23);
    EXPECT_NEAR(value, 0.25f, 1e-6f);
    EXPECT_LE(error, 1.0E-4f);
}

TEST(FnxyQuad, InnerAlone) {
    float value, error;
    int32_t count;
    // With y held at 2 the integral over x is 2 * 27 / 3 = 18.
    fnxy_quadx([](float x, float y) { return x * x * y; }, 0.0f, 3.0f, 2.0f, value, error, count);
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(value, 18.0f, 18.0f * 5e-7f);
}

}  // namespace
