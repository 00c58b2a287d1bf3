// Strided level-1 kernels: stride rules, the deliberate departures from the
// reference BLAS, and the plane rotation's reconstruction value.
#include "numerics/svd_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using fv = std::vector<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reference walk: span index of element k (1-based) of a strided vector.
std::size_t pos(int n, int inc, int k) {
    return inc >= 0 ? static_cast<std::size_t>((k - 1) * inc)
                    : static_cast<std::size_t>((n - k) * -inc);
}

TEST(SvdKernels, NothingHappensForEmptyOrNegativeCounts) {
    for (int n : {0, -3}) {
        fv x{1, 2, 3}, y{4, 5, 6};
        svd_math::sswap(n, x, 1, y, 1);
        svd_math::saxpy(n, 2.0f, x, 1, y, 1);
        svd_math::sscal(n, 2.0f, x, 1);
        svd_math::srot(n, x, 1, y, 1, 0.6f, 0.8f);
        EXPECT_EQ(x, (fv{1, 2, 3}));
        EXPECT_EQ(y, (fv{4, 5, 6}));
        EXPECT_EQ(svd_math::sdot(n, x, 1, y, 1), 0.0f);
        EXPECT_EQ(svd_math::snrm2(n, x, 1), 0.0f);
        EXPECT_EQ(svd_math::samax(n, x, 1), 0.0f);
    }
}

// The two-vector kernels pair element k of x with element k of y, each
// walking by its own increment, negative and zero ones included.
TEST(SvdKernels, TwoVectorKernelsFollowTheStrideRule) {
    struct strides { int n, incx, incy; };
    const strides cases[] = {{3, 1, 1}, {3, 1, -1}, {3, 2, 1}, {2, -2, 3}, {4, 1, 0}, {3, -1, -2}};
    for (const auto& s : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << s.n << " incx=" << s.incx << " incy=" << s.incy);
        fv x0(10), y0(10);
        for (int i = 0; i < 10; ++i) {
            x0[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
            y0[static_cast<std::size_t>(i)] = static_cast<float>(-(i + 1) * 10);
        }
        {
            fv x = x0, y = y0, xr = x0, yr = y0;
            svd_math::sswap(s.n, x, s.incx, y, s.incy);
            for (int k = 1; k <= s.n; ++k) std::swap(xr[pos(s.n, s.incx, k)], yr[pos(s.n, s.incy, k)]);
            EXPECT_EQ(x, xr);
            EXPECT_EQ(y, yr);
        }
        {
            fv y = y0, yr = y0;
            svd_math::saxpy(s.n, 0.5f, x0, s.incx, y, s.incy);
            for (int k = 1; k <= s.n; ++k) yr[pos(s.n, s.incy, k)] += 0.5f * x0[pos(s.n, s.incx, k)];
            EXPECT_EQ(y, yr);
        }
        {
            fv x = x0, y = y0, xr = x0, yr = y0;
            svd_math::srot(s.n, x, s.incx, y, s.incy, 0.6f, 0.8f);
            for (int k = 1; k <= s.n; ++k) {
                float& a = xr[pos(s.n, s.incx, k)];
                float& b = yr[pos(s.n, s.incy, k)];
                const float t = 0.6f * a + 0.8f * b;
                b = 0.6f * b - 0.8f * a;
                a = t;
            }
            EXPECT_EQ(x, xr);
            EXPECT_EQ(y, yr);
        }
        {
            float want = 0;
            for (int k = 1; k <= s.n; ++k) want += x0[pos(s.n, s.incx, k)] * y0[pos(s.n, s.incy, k)];
            EXPECT_EQ(svd_math::sdot(s.n, x0, s.incx, y0, s.incy), want);
        }
    }
}

TEST(SvdKernels, SwapWithOppositeIncrementsReversesThePairing) {
    fv x{1, 2, 3}, y{4, 5, 6};
    svd_math::sswap(3, x, 1, y, -1);
    EXPECT_EQ(x, (fv{6, 5, 4}));
    EXPECT_EQ(y, (fv{3, 2, 1}));
}

TEST(SvdKernels, SaxpyWithZeroMultiplierTouchesNothing) {
    for (float sa : {0.0f, -0.0f}) {
        const fv x{kNaN, kInf, 1};
        fv y{1, 2, 3};
        svd_math::saxpy(3, sa, x, 1, y, 1);
        EXPECT_EQ(y, (fv{1, 2, 3}));
    }
    fv y{1, 2};
    svd_math::saxpy(2, kNaN, fv{1, 1}, 1, y, 1);  // a NaN multiplier is applied
    EXPECT_TRUE(std::isnan(y[0]) && std::isnan(y[1]));
}

// Unlike the reference BLAS, sscal scales for increments of 0 and below.
TEST(SvdKernels, ScaleWalksEveryIncrement) {
    fv x{1, 1, 1, 1, 1, 1, 1};
    svd_math::sscal(3, 2.0f, x, 0);
    EXPECT_EQ(x, (fv{8, 1, 1, 1, 1, 1, 1}));
    fv y{1, 1, 1, 1, 1, 1, 1};
    svd_math::sscal(3, 2.0f, y, -2);
    EXPECT_EQ(y, (fv{2, 1, 2, 1, 2, 1, 1}));
    fv z{1, 2, 3, 4, 5, 6, 7};
    svd_math::sscal(7, -1.0f, z, 1);
    EXPECT_EQ(z, (fv{-1, -2, -3, -4, -5, -6, -7}));
}

TEST(SvdKernels, RotationGeneration) {
    struct rot { float a, b, r, c, s, w; };
    const rot cases[] = {
        {3, 4, 5, 0.6f, 0.8f, 1 / 0.6f},
        {4, 3, 5, 0.8f, 0.6f, 0.6f},
        {3, -4, -5, -0.6f, 0.8f, 1 / -0.6f},
        {0, 2, 2, 0, 1, 1},
        {0, 0, 0, 1, 0, 0},
        {-4, 3, -5, 0.8f, -0.6f, -0.6f},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "(" << t.a << ", " << t.b << ")");
        float a = t.a, b = t.b, c = -9, s = -9;
        svd_math::srotg(a, b, c, s);
        EXPECT_EQ(a, t.r);
        EXPECT_EQ(b, t.w);
        EXPECT_EQ(c, t.c);
        EXPECT_EQ(s, t.s);
    }
    float a = 3, b = 4, c, s;
    svd_math::srotg(a, b, c, s);
    EXPECT_EQ(b, 1.6666666f);
}

// At a near tie, where |a| exceeds |b| by so little that |c| rounds equal to
// s, the reconstruction value is 1/c.
TEST(SvdKernels, RotationNearATieTakesTheReciprocal) {
    const float b0 = 3.9f;
    float a = std::nextafter(b0, 10.0f), b = b0, c, s;
    svd_math::srotg(a, b, c, s);
    ASSERT_EQ(std::fabs(c), s);  // the one-ulp lead is lost in c and s
    EXPECT_EQ(b, 1.0f / c);       // the reference BLAS would give s here
    EXPECT_FLOAT_EQ(b, 1.41421354f);
}

TEST(SvdKernels, NormAndLargestMagnitude) {
    EXPECT_EQ(svd_math::snrm2(2, fv{3, 4}, 1), 5.0f);
    EXPECT_FLOAT_EQ(svd_math::snrm2(2, fv{1e38f, 1e38f}, 1), 1.4142135e38f);  // no overflow
    EXPECT_EQ(svd_math::snrm2(3, fv{0, 0, 0}, 1), 0.0f);
    EXPECT_EQ(svd_math::snrm2(2, fv{3, 9, 4}, 2), 5.0f);
    EXPECT_EQ(svd_math::snrm2(2, fv{3, 9, 4}, -2), 5.0f);
    EXPECT_FLOAT_EQ(svd_math::snrm2(2, fv{3e-30f, 4e-30f}, 1), 5e-30f);
    EXPECT_TRUE(std::isnan(svd_math::samax(3, fv{kNaN, 1, 2}, 1)));
    EXPECT_EQ(svd_math::samax(3, fv{1, kNaN, 2}, 1), 2.0f);
    EXPECT_EQ(svd_math::samax(1, fv{-7, 9}, 5), 7.0f);
    EXPECT_EQ(svd_math::samax(3, fv{-1, 0, -3, 0, 2}, -2), 3.0f);
    EXPECT_EQ(svd_math::sdot(1, fv{1.1f}, 1, fv{3.3f}, 1), 1.1f * 3.3f);
}

}  // namespace
