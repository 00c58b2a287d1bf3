// Gauss–Legendre rules against Abramowitz and Stegun Table 25.4, exactness
// and the nesting, degrees of exactness and mapping of the Gauss–Patterson
// rules (Patterson 1968).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modelling/quad_glq.h"
#include "modelling/quad_gpt.h"

namespace {

// Legendre polynomial P_k(x) in double.
double legendre(int k, double x) {
    // p0 and p1 hold P_(j-2) and P_(j-1) as the recurrence climbs. For k = 1 the loop does not run
    // and x itself is returned. With k = 2 and x = 0.5 one pass gives (3 * 0.5 * 0.5 - 1) / 2 =
    // -0.125.
    double p0 = 1, p1 = x;
    if (k == 0) return 1;
    for (int j = 2; j <= k; ++j) {
        const double p2 = ((2 * j - 1) * x * p1 - (j - 1) * p0) / j;
        p0 = p1;
        p1 = p2;
    }
    return p1;
}

// Largest |sum w P_k(x) - exact| over k <= degree.
double exactness_error(std::span<const float> x, std::span<const float> w, int degree) {
    double worst = 0;
    for (int k = 0; k <= degree; ++k) {
        double s = 0;
        for (size_t i = 0; i < x.size(); ++i) s += static_cast<double>(w[i]) * legendre(k, x[i]);
        // Over [-1, 1] the integral of P_0 is 2 and that of every higher P_k is 0. Because P_0 to
        // P_degree span all polynomials of that degree, a small worst error here covers them all.
        worst = std::max(worst, std::fabs(s - (k == 0 ? 2.0 : 0.0)));
    }
    return worst;
}

// For k >= 1 the exact integral is zero, so the size of the sum is already the rule's error; k = 0
// would return about 2 instead.
double residual(std::span<const float> x, std::span<const float> w, int k) {
    double s = 0;
    for (size_t i = 0; i < x.size(); ++i) s += static_cast<double>(w[i]) * legendre(k, x[i]);
    return std::fabs(s);
}

TEST(QuadGlq, AbramowitzStegunTable254) {
    struct row {
        int n;
        size_t i;
        double x, w;
    };
    // Positive nodes and their weights, A&S Table 25.4 (to the digits shown).
    const row rows[] = {
        {2, 1, 0.577350269189626, 1.0},
        {3, 2, 0.774596669241483, 0.555555555555556},
        {3, 1, 0.0, 0.888888888888889},
        {4, 3, 0.861136311594053, 0.347854845137454},
        {4, 2, 0.339981043584856, 0.652145154862546},
        {5, 4, 0.906179845938664, 0.236926885056189},
        {5, 2, 0.0, 0.568888888888889},
        {6, 5, 0.932469514203152, 0.171324492379170},
        {8, 7, 0.960289856497536, 0.101228536290376},
        {9, 8, 0.968160239507626, 0.081274388361574},
        {9, 4, 0.0, 0.330239355001260},
        {10, 9, 0.973906528517172, 0.066671344308688},
        {12, 11, 0.981560634246719, 0.047175336386512},
        {15, 14, 0.987992518020485, 0.030753241996117},
        {15, 7, 0.0, 0.202578241925561},
    };
    quad_glq::state q;
    for (const row& r : rows) {
        q.glq_set_wgt(r.n);
        // A wrong size stops the test here, before r.i is used as an index.
        ASSERT_EQ(q.NGLQ, r.n);
        EXPECT_NEAR(q.FGLX[r.i], r.x, 1e-7) << r.n;
        EXPECT_NEAR(q.FGLW[r.i], r.w, 1e-7) << r.n;
        // Nodes ascend, so n - 1 - i is the mirror of i: for n = 5, index 4 pairs with 0. The
        // middle node pairs with itself, which forces it to be zero.
        EXPECT_EQ(q.FGLX[static_cast<size_t>(r.n) - 1 - r.i], -q.FGLX[r.i]);
    }
    // The rows quoted in the notes: 9-point nodes and the middle weight.
    q.glq_set_wgt(9);
    EXPECT_NEAR(q.FGLX[0], -0.9681602, 1e-7);
    EXPECT_NEAR(q.FGLW[4], 0.3302394, 1e-7);
}

TEST(QuadGlq, ExactToDegree2nMinus1AndSelection) {
    quad_glq::state q;
    for (int n = 1; n <= 15; ++n) {
        q.glq_set_wgt(n);
        EXPECT_LT(exactness_error(q.FGLX, q.FGLW, 2 * n - 1), 3e-7) << n;
        // The first even degree beyond the exact range must fail: for n = 1 the node 0 with weight
        // 2 gives |2 * P_2(0)| = 1.
        EXPECT_GT(residual(q.FGLX, q.FGLW, 2 * n), 1e-3) << n;
    }
    // Counts outside 1 to 15 select the 15-point rule; the call with 14 afterwards shows that this
    // choice does not stick.
    for (int n : {15, 0, -3, 100}) {
        q.glq_set_wgt(n);
        EXPECT_EQ(q.NGLQ, 15) << n;
    }
    q.glq_set_wgt(14);
    EXPECT_EQ(q.NGLQ, 14);
}

TEST(QuadGlq, NinePointRuleOnUnitInterval) {
    // These are the 9-point values moved to [0, 1]: node (1 + t) / 2 and half the weight, so
    // -0.9681602 becomes 0.0159199 and the weights sum to 1 instead of 2.
    const double x[9] = {0.0159199, 0.0819844, 0.1933143, 0.3378733, 0.5, 0.6621267, 0.8066857, 0.9180156, 0.9840801};
    const double w[9] = {0.0406372, 0.0903241, 0.1303053, 0.1561735, 0.16511968, 0.1561735, 0.1303053, 0.0903241, 0.0406372};
    double sum = 0;
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(quad_glq::FG9X[i], x[i], 1e-7) << i;
        EXPECT_NEAR(quad_glq::FG9W[i], w[i], 1e-7) << i;
        sum += quad_glq::FG9W[i];
    }
    EXPECT_NEAR(sum, 1.0, 2e-7);
}

TEST(QuadGpt, DegreesOfExactnessAndTellingWeights) {
    quad_gpt::state q;
    const int points[9] = {1, 3, 7, 15, 31, 63, 127, 255, 511};
    // From 3 points on, the degree is (3n + 1) / 2, for example 7 points give 11; the single
    // midpoint reaches only 1.
    const int degree[9] = {1, 5, 11, 23, 47, 95, 191, 383, 767};
    for (size_t l = 0; l < 9; ++l) {
        q.gpt_set_wgt(points[l]);
        ASSERT_EQ(q.NGPT, points[l]);
        EXPECT_LT(exactness_error(q.FGPX, q.FGPW, degree[l]), 5e-7) << points[l];
        // One degree more is no longer integrated (odd degrees vanish by symmetry).
        EXPECT_GT(residual(q.FGPX, q.FGPW, degree[l] + 1), 1e-8) << points[l];
        for (float w : q.FGPW) EXPECT_GT(w, 0.0f);
    }
    q.gpt_set_wgt(7);
    const std::vector<float> x7(q.FGPX.begin(), q.FGPX.end());
    const std::vector<float> w7(q.FGPW.begin(), q.FGPW.end());
    // The first three entries are the 3-point rule's nodes, followed by the four added ones, so
    // equal weights sit beside their mirrored nodes and not at mirrored indexes.
    const float want_x[7] = {0.0f, -0.7745967f, 0.7745967f, -0.9604912f, -0.4342437f, 0.4342437f, 0.9604912f};
    const float want_w[7] = {0.4509165f, 0.2684881f, 0.2684881f, 0.1046562f, 0.4013974f, 0.4013974f, 0.1046562f};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(x7[i], want_x[i], 1e-7) << i;
        EXPECT_NEAR(w7[i], want_w[i], 1e-7) << i;
    }
    q.gpt_set_wgt(15);
    EXPECT_NEAR(q.FGPW[0], 0.2255105, 1e-7);
    EXPECT_NEAR(q.FGPX[7], -0.9938320, 1e-7);
    EXPECT_NEAR(q.FGPW[7], 0.0170017, 1e-7);
    EXPECT_NEAR(q.FGPX[14], 0.9938320, 1e-7);
}

TEST(QuadGpt, NestedOrderAndSelection) {
    quad_gpt::state q;
    // Each rule lists the previous one's nodes in its order, then new ones ascending.
    std::vector<float> prev;
    for (int n : {1, 3, 7, 15, 31, 63, 127, 255, 511}) {
        q.gpt_set_wgt(n);
        const std::span<const float> x = q.FGPX;
        for (size_t i = 0; i < prev.size(); ++i) ASSERT_EQ(x[i], prev[i]) << n;
        // Starting one past the old nodes compares new nodes only with each other. At n = 7 the
        // step from 0.7746 down to -0.9605 is thus skipped.
        for (size_t i = prev.size() + 1; i < x.size(); ++i) ASSERT_LT(x[i - 1], x[i]) << n;
        prev.assign(x.begin(), x.end());
    }
    // Each pair is the count asked for and the count selected: sizes in between round up to the
    // next rule, and zero or negative counts take the largest.
    const int ask[][2] = {{1, 1}, {2, 3}, {4, 7}, {255, 255}, {256, 511}, {0, 511}, {-1, 511}, {16, 31}};
    for (const auto& a : ask) {
        q.gpt_set_wgt(a[0]);
        EXPECT_EQ(q.NGPT, a[1]) << a[0];
        EXPECT_EQ(q.NGPTI, a[1]) << a[0];
    }
}

TEST(QuadGpt, MappedRulesOnHalfLine) {
    // A caller's state selects nothing until it is asked to.
    quad_gpt::state q;
    EXPECT_EQ(q.NGPT, 0);
    EXPECT_TRUE(q.FGPIX.empty());
    q.gpt_set_wgt(1);
    EXPECT_EQ(q.FGPX[0], 0.0f);
    EXPECT_EQ(q.FGPW[0], 2.0f);
    // The half-line rule matches y = (1 + x) / (1 - x) with weight 2w / (1 - x)^2, so x = 0 and w
    // = 2 give 1 and 4.
    EXPECT_EQ(q.FGPIX[0], 1.0f);
    EXPECT_EQ(q.FGPIW[0], 4.0f);
    q.gpt_set_wgt(3);
    const float x3[3] = {1.0f, 0.1270166f, 7.872984f}, w3[3] = {1.777778f, 0.352824f, 21.8694f};
    for (size_t i = 0; i < 3; ++i) {
        // The tolerance scales with the value because the mapped numbers run from about 0.13 to
        // 21.9.
        EXPECT_NEAR(q.FGPIX[i], x3[i], 2e-6 * x3[i]) << i;
        EXPECT_NEAR(q.FGPIW[i], w3[i], 2e-6 * w3[i]) << i;
    }
    q.gpt_set_wgt(511);
    float largest = 0;
    for (float v : q.FGPIX) largest = std::max(largest, v);
    // This is 2^23 - 1, the map's value at x = 1 - 2^-22; a node rounded to 1 would divide by
    // zero.
    EXPECT_EQ(largest, 8388607.0f);
    // Convergence on two integrals over [0, inf).
    for (int n : {31, 63, 127}) {
        q.gpt_set_wgt(n);
        double e = 0, p = 0;
        for (size_t i = 0; i < q.FGPIX.size(); ++i) {
            const double y = q.FGPIX[i], w = q.FGPIW[i];
            e += w * std::exp(-y);
            // Both integrals equal 1. Under the map this integrand times the weight factor is the
            // constant 1/2, so the sum is half the total weight and gets a tighter tolerance than
            // the exponential.
            p += w / ((1 + y) * (1 + y));
        }
        EXPECT_NEAR(e, 1.0, 1e-3) << n;
        EXPECT_NEAR(p, 1.0, 1e-5) << n;
    }
}

}  // namespace
