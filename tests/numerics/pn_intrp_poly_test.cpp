// Polynomial coefficients, Horner evaluation and Lagrange interpolation,
// against a Vandermonde solve in double.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/pn_intrp.h"

using namespace common::pn_intrp;

namespace {

// Coefficients of the interpolating polynomial by Gaussian elimination of
// the Vandermonde system in long double.
std::vector<double> vandermonde(const std::vector<float>& x, const std::vector<float>& y) {
    const size_t n = x.size();
    // One row per point, with an extra last column for the right-hand side y.
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1));
    for (size_t i = 0; i < n; ++i) {
        long double p = 1;
        // Column k holds x to the power k: x = 2 gives 1, 2, 4. Starting p at 1 makes column 0
        // equal 1 for x = 0 too.
        for (size_t k = 0; k < n; ++k, p *= x[i]) a[i][k] = p;
        a[i][n] = y[i];
    }
    for (size_t c = 0; c < n; ++c) {
        size_t piv = c;
        // Taking the largest remaining entry as pivot limits rounding error. The abscissas must be
        // distinct, as two equal ones make the system singular and the division by the pivot
        // meaningless.
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        // Rows above the pivot are cleared as well as those below, which leaves a diagonal matrix
        // and needs no back substitution.
        for (size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            long double f = a[r][c] / a[c][c];
            for (size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = double(a[i][n] / a[i][i]);
    return out;
}

struct poly_case {
    std::vector<float> x, y;
};

TEST(PnPolycoef, MatchesVandermonde) {
    const poly_case cases[] = {
        {{0, 1, 2}, {0, 1, 4}},                        // 0, 0, 1
        {{1, 2, 3}, {2, 3, 4}},                        // 1, 1, 0
        {{2, 0, 1}, {4, 0, 1}},                        // order of the points is free
        {{0, 0.0125f, 0.025f}, {0, 3.1e-3f, 5.9e-3f}}, // the forward model's short-range quadratic
        {{-1.5f, -0.5f, 0.25f, 1.0f, 2.0f}, {3, -1, 0.5f, 2, -4}},
        {{7.5f}, {-2.25f}},
    };
    for (const auto& c : cases) {
        const int32_t n = int32_t(c.x.size());
        // The 99 fill makes a coefficient that was never written stand out in the comparison.
        std::vector<float> fcp(n, 99.0f);
        pn_polycoef(n, c.x, c.y, fcp);
        auto want = vandermonde(c.x, c.y);
        double scale = 0;
        // The tolerance grows with the largest coefficient. The short-range quadratic has
        // coefficients of about 0, 0.26 and -0.96, so each may be off by about 3.9e-6.
        for (double v : want) scale = std::max(scale, std::abs(v));
        for (int32_t k = 0; k < n; ++k) EXPECT_NEAR(fcp[k], want[k], 2e-6 * (1 + scale)) << n << " " << k;
        for (int32_t i = 0; i < n; ++i) {
            // The interpolating polynomial must return y at its own nodes, whether evaluated from
            // the coefficients or directly by Lagrange's formula.
            EXPECT_NEAR(fpn_polyvalue(n, fcp, c.x[i]), c.y[i], 4e-6 * (1 + std::abs(c.y[i]))) << i;
            float v = 0;
            pn_lagrange(n, c.x, c.y, 0, c.x[i], v);
            EXPECT_NEAR(v, c.y[i], 1e-6 * (1 + std::abs(c.y[i]))) << i;
        }
    }
    std::vector<float> keep{5, 5};
    // With no points the coefficient array must be left as it was.
    pn_polycoef(0, std::vector<float>{1}, std::vector<float>{1}, keep);
    EXPECT_EQ(keep, (std::vector<float>{5, 5}));
}

TEST(PnPolyvalue, Horner) {
    // Coefficients run from the constant term upwards: 1 - 2*2 + 0.5*4 = -1 at x = 2. A smaller
    // count uses only the leading entries, and a count of zero gives 0.
    const std::vector<float> c{1.0f, -2.0f, 0.5f};
    EXPECT_EQ(fpn_polyvalue(3, c, 2.0f), 1.0f - 4.0f + 2.0f);
    EXPECT_EQ(fpn_polyvalue(1, c, 2.0f), 1.0f);
    EXPECT_EQ(fpn_polyvalue(0, c, 2.0f), 0.0f);
}

TEST(PnLagrange, ValuesAndSlopes) {
    // Three samples of t squared fix the quadratic exactly, so the value must be t*t and the slope
    // 2t, also at -1 and 4, outside the nodes.
    const std::vector<float> x{0, 1, 2}, y{0, 1, 4};
    for (float t : {-1.0f, 0.3f, 1.5f, 4.0f}) {
        float v = 0, d = 0;
        pn_lagrange(3, x, y, 0, t, v);
        pn_lagrange(3, x, y, 1, t, d);
        EXPECT_NEAR(v, t * t, 1e-5f * (1 + t * t)) << t;
        EXPECT_NEAR(d, 2 * t, 1e-5f * (1 + std::abs(t))) << t;
    }
    float r = 9;
    // Order -1 must yield the slope as well: (7 - 2) / (3 - 1) = 2.5, the same at any abscissa
    // because two points define a straight line.
    pn_lagrange(2, std::vector<float>{1, 3}, std::vector<float>{2, 7}, -1, 100.0f, r);
    EXPECT_FLOAT_EQ(r, 2.5f);
    pn_lagrange(1, std::vector<float>{1}, std::vector<float>{6}, 0, 3.0f, r);
    EXPECT_EQ(r, 6.0f);
    // A single point defines a constant, so its slope is 0.
    pn_lagrange(1, std::vector<float>{1}, std::vector<float>{6}, 1, 3.0f, r);
    EXPECT_EQ(r, 0.0f);
    pn_lagrange(0, x, y, 0, 3.0f, r);
    EXPECT_EQ(r, 0.0f);
}

}  // namespace
