// Quola's Hankel and sine filter routines on transform pairs with closed
// forms (Gradshteyn and Ryzhik 6.611.1, 6.621, 6.631.4; Fourier sine and
// cosine of e^-w), on the sample grids the routines are built for.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "modelling/fht_math.h"
#include "modelling/fht_sin.h"

namespace {

using zfloat = std::complex<float>;
// About 0.798, the factor of the symmetric sine and cosine transforms; the J0 and J1 pairs do
// without it.
const double ROOT_2_OVER_PI = std::sqrt(2.0 / 3.141592653589793);

// Sample positions with the same function in complex and real form. Element 0 is the sample at 0,
// so the vectors hold ny + 1 entries and index k matches the k of the geometric grid.
struct grid {
    std::vector<float> y;
    std::vector<zfloat> zf;
    std::vector<float> f;
};

// Samples F at 0 and at y1 e^(0.2 (k-1)), k = 1..ny.
grid sample(float y1, int ny, const std::function<double(double)>& F) {
    grid g;
    g.y.assign(static_cast<size_t>(ny + 1), 0.0f);
    g.y[1] = y1;
    // 1.2214028 is e^0.2, the spacing the four-byte filters are given in these tests.
    for (size_t k = 2; k <= static_cast<size_t>(ny); ++k) g.y[k] = g.y[k - 1] * 1.2214028f;
    for (float v : g.y) {
        g.f.push_back(static_cast<float>(F(v)));
        // The imaginary part is -2 times the real part, so a routine that mixed the two parts or
        // dropped one would miss the expected values.
        g.zf.emplace_back(static_cast<float>(F(v)), static_cast<float>(-2.0 * F(v)));
    }
    return g;
}

TEST(ModellingFhtMath, TransformPairsOfExpMinusLambda) {
    const int nx = 40, ny = 256;
    const float y1 = std::exp(-8.0f - 0.2f * (nx - 1)) / 0.1f;
    const grid g = sample(y1, ny, [](double l) { return std::exp(-l); });
    // The pairs hold the slope of the samples at the first and last position. For e^-l that is -1
    // at 0 and -e^-y at the end; the complex samples scale it by (1 - 2i), which gives (-1, 2).
    const std::array<zfloat, 2> zyp = {zfloat(-1.0f, 2.0f), zfloat(-std::exp(-g.y.back()), 0.0f)};
    const std::array<float, 2> fyp = {-1.0f, -std::exp(-g.y.back())};
    // The index is the kord passed to the filter: 0 for J0, 1 for J1, 2 for sine and 3 for cosine.
    const std::function<double(double)> exact[4] = {
        [](double x) { return 1 / std::sqrt(1 + x * x); },
        [](double x) { return (1 - 1 / std::sqrt(1 + x * x)) / x; },
        [](double x) { return ROOT_2_OVER_PI * x / (1 + x * x); },
        [](double x) { return ROOT_2_OVER_PI / (1 + x * x); },
    };
    for (int kord = 0; kord < 4; ++kord) {
        std::vector<float> xa(nx), fx(nx);
        std::vector<zfloat> zx(nx);
        int32_t ierr = -1;
        modelling::fht_math::fht_filter_z4(kord, ny, g.y, g.zf, zyp, 0, 0.1f, nx, xa, zx, ierr);
        EXPECT_EQ(ierr, 0);
        modelling::fht_math::fht_filter_r4(kord, ny, g.y, g.f, fyp, 0, 0.1f, nx, xa, fx, ierr);
        EXPECT_NEAR(xa[0], 0.1f, 1e-6f);
        // Outputs step by e^0.1, half the input step, so the 40th lies at 0.1 * e^3.9 = 4.94.
        EXPECT_NEAR(xa[39], 4.94f, 0.005f);
        for (size_t k = 0; k < static_cast<size_t>(nx); ++k) {
            const double want = exact[kord](xa[k]);
            EXPECT_NEAR(fx[k], want, 2e-6) << kord << " " << xa[k];
            EXPECT_NEAR(zx[k].real(), want, 2e-6) << kord << " " << xa[k];
            EXPECT_NEAR(zx[k].imag(), -2 * want, 4e-6) << kord << " " << xa[k];
        }
    }
    // With the power 1 and J0: (1 + x^2)^(-3/2).
    std::vector<float> xa(nx), fx(nx);
    int32_t ierr = 0;
    // The argument after the slopes is now 1 where it was 0, which multiplies the integrand by one
    // more power of the variable while the samples stay the same.
    modelling::fht_math::fht_filter_r4(0, ny, g.y, g.f, fyp, 1, 0.1f, nx, xa, fx, ierr);
    for (size_t k = 0; k < static_cast<size_t>(nx); ++k)
        EXPECT_NEAR(fx[k], std::pow(1 + double(xa[k]) * xa[k], -1.5), 5e-6) << xa[k];
}

TEST(ModellingFhtMath, GaussianPairsAndEdgeCases) {
    // A second family, so the design is not tuned to one pair.
    const double a = 0.3;
    const int nx = 30, ny = 200;
    const float y1 = std::exp(-8.0f - 0.2f * (nx - 1)) / 0.5f;
    // The factor l belongs to the samples here, so the power passed below stays 0. The slope at 0
    // is 1 for this function and 0 for the l * l one, hence the different slope pairs. At x = 0.5
    // the J0 result is e^(-0.25 / 1.2) / 0.6, about 1.353.
    const grid g0 = sample(y1, ny, [&](double l) { return l * std::exp(-a * l * l); });
    const grid g1 = sample(y1, ny, [&](double l) { return l * l * std::exp(-a * l * l); });
    std::vector<float> xa(nx), fx(nx);
    int32_t ierr = 0;
    modelling::fht_math::fht_filter_r4(0, ny, g0.y, g0.f, {1.0f, 0.0f}, 0, 0.5f, nx, xa, fx, ierr);
    for (size_t k = 0; k < static_cast<size_t>(nx); ++k) {
        const double x = xa[k];
        EXPECT_NEAR(fx[k], std::exp(-x * x / (4 * a)) / (2 * a), 2e-5) << x;
    }
    modelling::fht_math::fht_filter_r4(1, ny, g1.y, g1.f, {0.0f, 0.0f}, 0, 0.5f, nx, xa, fx, ierr);
    for (size_t k = 0; k < static_cast<size_t>(nx); ++k) {
        const double x = xa[k];
        EXPECT_NEAR(fx[k], x * std::exp(-x * x / (4 * a)) / (4 * a * a), 4e-5) << x;
    }
    // An unknown code: zero outputs on a 0.2 step from XBEG itself.
    modelling::fht_math::fht_filter_r4(7, ny, g0.y, g0.f, {1.0f, 0.0f}, 0, 0.5f, 3, xa, fx, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(xa[0], 0.5f);
    EXPECT_FLOAT_EQ(xa[2], 0.5f * 1.2214028f * 1.2214028f);
    EXPECT_EQ(fx[1], 0.0f);
    // A second call gives the same outputs; an output grid beyond the table gives 0.
    std::vector<float> xb(nx), fb(nx);
    modelling::fht_math::fht_filter_r4(0, ny, g0.y, g0.f, {1.0f, 0.0f}, 0, 0.5f, nx, xa, fx, ierr);
    modelling::fht_math::fht_filter_r4(0, ny, g0.y, g0.f, {1.0f, 0.0f}, 0, 0.5f, nx, xb, fb, ierr);
    // Exact equality is meant: anything a call left behind for the next one would show up here.
    EXPECT_EQ(fx, fb);
    modelling::fht_math::fht_filter_r4(0, ny, g0.y, g0.f, {1.0f, 0.0f}, 0, 1e20f, 2, xa, fx, ierr);
    EXPECT_EQ(fx[0], 0.0f);
    EXPECT_EQ(fx[1], 0.0f);
}

TEST(ModellingFhtMath, OutputCountsAndGridsBelowTheTable) {
    const int ny = 100;
    const grid g = sample(1e-3f, ny, [](double l) { return std::exp(-l); });
    // -1 marks entries that were not written, since neither a position nor a result expected here
    // is negative.
    std::vector<float> xa(8, -1.0f), fx(8, -1.0f);
    int32_t ierr = 0;
    // No outputs at all; one output; an odd count ends with a full-step output.
    modelling::fht_math::fht_filter_r4(0, ny, g.y, g.f, {-1.0f, 0.0f}, 0, 2.0f, 0, xa, fx, ierr);
    EXPECT_EQ(xa[0], -1.0f);
    modelling::fht_math::fht_filter_r4(0, ny, g.y, g.f, {-1.0f, 0.0f}, 0, 2.0f, 1, xa, fx, ierr);
    EXPECT_NE(xa[0], -1.0f);
    EXPECT_EQ(xa[1], -1.0f);
    // Three outputs lie at 1, e^0.1 and e^0.2 times the first, so the third is one full input step
    // away from it.
    modelling::fht_math::fht_filter_r4(0, ny, g.y, g.f, {-1.0f, 0.0f}, 0, 2.0f, 3, xa, fx, ierr);
    EXPECT_FLOAT_EQ(xa[2], xa[0] * 1.2214028f);
    EXPECT_FLOAT_EQ(xa[1], xa[0] * std::exp(0.1f));
    // Outputs at abscissae so small that the filter starts below its table:
    // the first samples do not count and no tail enters.
    std::vector<float> xs(4), fs(4);
    modelling::fht_math::fht_filter_r4(0, ny, g.y, g.f, {-1.0f, 0.0f}, 0, 1e-30f, 4, xs, fs, ierr);
    for (float v : fs) EXPECT_TRUE(std::isfinite(v));
    // The first output need not fall exactly on the requested start, so a deviation of about a
    // tenth is allowed.
    EXPECT_NEAR(xs[0], 1e-30f, 0.11e-30f);
    // More outputs asked for than the arrays handed in hold: nothing is
    // written, in them or past them.
    std::fill(xa.begin(), xa.end(), -1.0f);
    std::fill(fx.begin(), fx.end(), -1.0f);
    // The spans cover only part of vectors that hold 8, so a write past the span would land in xa
    // or fx and be seen. In the sine call only the span for xa is too short, and that alone must
    // stop the output.
    modelling::fht_math::fht_filter_r4(0, ny, g.y, g.f, {-1.0f, 0.0f}, 0, 2.0f, 6, std::span(xa).first(3),
                                       std::span(fx).first(3), ierr);
    modelling::fht_sin::sin_fhtr4(ny, g.y, g.f, {-1.0f, 0.0f}, 0, 2.0f, 6, std::span(xa).first(5), fx, ierr);
    EXPECT_EQ(xa, std::vector<float>(8, -1.0f));
    EXPECT_EQ(fx, std::vector<float>(8, -1.0f));
}

TEST(ModellingFhtSin, SinePairOfExpMinusOmega) {
    const int nx = 40, ny = 256;
    const float y1 = std::exp(-8.0f) / 0.05f;
    const grid g = sample(y1, ny, [](double w) { return std::exp(-w); });
    std::vector<float> xa(nx), fx(nx);
    int32_t ierr = -1;
    modelling::fht_sin::sin_fhtr4(ny, g.y, g.f, {-1.0f, -std::exp(-g.y.back())}, 0, 0.05f, nx, xa, fx, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(xa[0], 0.0487576f, 1e-6f);
    // Here each output is a full step of 0.2 from the one before: 0.0487576 * e^7.8 is about 119.
    EXPECT_NEAR(xa[39], 119.0f, 0.1f);
    for (size_t k = 0; k < static_cast<size_t>(nx); ++k) {
        const double t = xa[k];
        EXPECT_NEAR(fx[k], ROOT_2_OVER_PI * t / (1 + t * t), 6e-6) << t;
    }
    // Gaussian pair: integral w e^(-a w^2) sin(w t) = t sqrt(pi)/(4 a^1.5) e^(-t^2/4a).
    const double a = 0.5;
    const grid h = sample(y1, ny, [&](double w) { return w * std::exp(-a * w * w); });
    // Only 25 outputs are asked for, reaching t of about 5.9. The elements after them still hold
    // the first pair's results, so the loop must stop at 25.
    modelling::fht_sin::sin_fhtr4(ny, h.y, h.f, {1.0f, 0.0f}, 0, 0.05f, 25, xa, fx, ierr);
    for (size_t k = 0; k < 25; ++k) {
        const double t = xa[k];
        const double want = ROOT_2_OVER_PI * t * std::sqrt(3.141592653589793) / (4 * std::pow(a, 1.5)) *
                            std::exp(-t * t / (4 * a));
        EXPECT_NEAR(fx[k], want, 2e-5) << t;
    }
}

TEST(ModellingFhtSin, EightBytePairOnTheFinerGrid) {
    const int nx = 40, ny = 256;
    std::vector<double> y(ny + 1, 0.0), f(ny + 1);
    y[1] = std::exp(-8.0) / 0.05;
    // The factor is e^0.15, finer than the e^0.2 of the four-byte routine. The outputs follow the
    // same step, so the last is 0.0506433 * e^5.85, about 17.585, and the tolerance can be 1e-8 in
    // place of 6e-6.
    for (size_t k = 2; k <= static_cast<size_t>(ny); ++k) y[k] = y[k - 1] * 1.16183424272828;
    for (size_t k = 0; k <= static_cast<size_t>(ny); ++k) f[k] = std::exp(-y[k]);
    std::vector<double> xa(nx), fx(nx);
    int32_t ierr = -1;
    modelling::fht_sin::sin_fhtr8(ny, y, f, {-1.0, -std::exp(-y.back())}, 0, 0.05, nx, xa, fx, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(xa[0], 0.0506433, 1e-7);
    EXPECT_NEAR(xa[39], 17.5851, 1e-4);
    for (size_t k = 0; k < static_cast<size_t>(nx); ++k)
        EXPECT_NEAR(fx[k], ROOT_2_OVER_PI * xa[k] / (1 + xa[k] * xa[k]), 1e-8) << xa[k];
}

}  // namespace
