/*
 * Checks interpolation in tables of points against values worked out by hand and known curves.
 * hunt_bracket finds the interval of a value from a guess; p1intrp joins the points by straight
 * lines, p2intrp by a cubic whose tension runs from 0 (fully curved) to 1 (straight), and
 * p2intrp0_dx does the same on equal spacing, given a first abscissa and a step. The pair in
 * braces holds the slopes at both ends. An index may be kept between calls, so old state must not
 * change a result. Messages go out through the function passed last.
 */
#include "common/pn_intrp.h"

#include "common_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace common::pn_intrp;
using F = std::vector<float>;
using D = std::vector<double>;
constexpr double kNone = 1.0e32;  // no end slope given

class PnIntrp : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        common::pn_intrp::reset();
    }
    void TearDown() override {
        common::pn_intrp::reset();
        CommonTest::TearDown();
    }
};

TEST_F(PnIntrp, BracketSearch) {
    const F up = {1, 2, 3, 4};
    const F down = {4, 3, 2, 1};
    for (int32_t guess : {-5, 0, 1, 2, 4, 99}) {
        // Ascending, j is the number of points not above x: 1.0 gives 1. Descending, as below, it
        // is the number strictly above x: 4.0 gives 0 and 2.0 gives 2. Guesses such as -5 and 99
        // lie outside the table and must not matter.
        for (auto [x, want] : {std::pair{0.5f, 0}, {1.0f, 1}, {2.5f, 2}, {4.0f, 4}, {9.0f, 4}}) {
            int32_t j = guess;
            hunt_bracket_r4(4, up, x, j);
            EXPECT_EQ(j, want) << x << " from " << guess;
        }
        for (auto [x, want] : {std::pair{5.0f, 0}, {4.0f, 0}, {3.5f, 1}, {0.5f, 4}, {2.0f, 2}}) {
            int32_t j = guess;
            hunt_bracket_r4(4, down, x, j);
            EXPECT_EQ(j, want) << x << " from " << guess << " (descending)";
        }
    }
    int32_t j = 3;
    // A single point follows the descending rule: 5 lies above 0, so j is 1.
    hunt_bracket_r8(1, D{5}, 0.0, j);
    EXPECT_EQ(j, 1);
    j = 3;
    hunt_bracket_r8(0, D{}, 0.0, j);
    EXPECT_EQ(j, 0);
    // equal points: the last of them
    j = 1;
    hunt_bracket_r8(4, D{0, 1, 1, 2}, 1.0, j);
    EXPECT_EQ(j, 3);
    // against upper_bound on a long table, the guess carried along
    D x(1000);
    for (int i = 0; i < 1000; ++i) x[i] = std::sqrt(static_cast<double>(i));
    std::mt19937 rng(8);
    j = 0;
    for (int t = 0; t < 300; ++t) {
        // The points run from 0 to about 31.6, so values from -1 to 33 fall off both ends too.
        const double v = std::uniform_real_distribution<double>(-1, 33)(rng);
        hunt_bracket_r8(1000, x, v, j);
        EXPECT_EQ(j, std::upper_bound(x.begin(), x.end(), v) - x.begin()) << v;
    }
}

TEST_F(PnIntrp, Linear) {
    const D x = {0, 1, 2};
    const D y = {0, 10, 40};
    struct Case {
        double X, s1, s2, expected;
    };
    // The intervals have slopes 10 and 30. At 3 the last one gives 40 + 30 = 70, or 40 + 2 = 42
    // with an end slope of 2. Inside the table given slopes have no effect, so 1.5 gives 10 + 15 =
    // 25.
    const Case cases[] = {
        {0.5, kNone, kNone, 5},  {3, kNone, kNone, 70},  // end interval extended
        {3, kNone, 2, 42},       {-1, 0, kNone, 0},      {-1, kNone, kNone, -10},
        {0, 5, 5, 0},            {2, 5, 5, 40},          {1.5, 0, 0, 25},
        {3, kNone, NAN, 70},     {3, kNone, 1.0e6, 70},  // NaN and 1.0E6 are no slopes
    };
    for (const auto& c : cases) {
        double fy = -1;
        p1intrp_r8(3, x, y, {c.s1, c.s2}, c.X, fy, log_file::shown);
        EXPECT_DOUBLE_EQ(fy, c.expected) << c.X;
    }
    double fy = 0;
    p1intrp_r8(4, D{0, 1, 1, 2}, D{0, 10, 20, 30}, {kNone, kNone}, 1.0, fy, log_file::shown);
    EXPECT_EQ(fy, 20);
    // The first interval has no width to divide by, so its mean (0 + 10) / 2 serves there and
    // below it.
    for (double X : {0.0, -3.0}) {
        p1intrp_r8(3, D{0, 0, 1}, D{0, 10, 20}, {kNone, kNone}, X, fy, log_file::shown);
        EXPECT_EQ(fy, 5);  // mean of the zero-width first interval
    }
    float f = 0;
    p1intrp_r4(1, F{2}, F{7}, {0, 0}, 100.0f, f, log_file::shown);
    EXPECT_EQ(f, 7);
    p1intrp_r4(3, F{0, 1, 2}, F{0, 10, 40}, {1.0e32f, 1.0e32f}, 0.25f, f, log_file::shown);
    EXPECT_EQ(f, 2.5f);
    // a NaN abscissa gives NaN, on any table, without reading past its end
    p1intrp_r8(3, x, y, {kNone, kNone}, NAN, fy, log_file::shown);
    EXPECT_TRUE(std::isnan(fy));
    p1intrp_r8(3, D{2, 1, 0}, y, {kNone, kNone}, 0.5, fy, log_file::shown);  // descending: still inside
    EXPECT_TRUE(std::isfinite(fy));
}

TEST_F(PnIntrp, StaleIndexDoesNotChangeResults) {
    const D a = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const D ya = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81};
    const D b = {0, 10, 20};
    const D yb = {1, 2, 3};
    double r1, r2, fresh;
    // 8.5 lies in the ninth interval of a; an index kept from there is past the end of the
    // three-point table used next.
    p1intrp_r8(10, a, ya, {kNone, kNone}, 8.5, r1, log_file::shown);
    p1intrp_r8(3, b, yb, {kNone, kNone}, 15, r2, log_file::shown);
    p2intrp_r8(10, a, ya, {kNone, kNone}, 0.0, 8.5, r1, log_file::shown);
    p2intrp_r8(3, b, yb, {kNone, kNone}, 0.0, 15, r2, log_file::shown);
    common::pn_intrp::reset();
    p2intrp_r8(3, b, yb, {kNone, kNone}, 0.0, 15, fresh, log_file::shown);
    EXPECT_EQ(r2, fresh);
    p1intrp_r8(3, b, yb, {kNone, kNone}, 15, fresh, log_file::shown);
    EXPECT_EQ(fresh, 2.5);
}

TEST_F(PnIntrp, CubicTensionOneIsLinearAndZeroIsExactOnQuadratics) {
    std::mt19937 rng(6);
    D x(12), y(12), q(12);
    double acc = 0;
    for (int i = 0; i < 12; ++i) {
        // Steps of 0.2 to 1.2 make the spacing uneven, yet stay well clear of the narrow intervals
        // that are treated apart.
        acc += 0.2 + std::uniform_real_distribution<double>(0, 1)(rng);
        x[i] = acc;
        y[i] = std::sin(acc);
        q[i] = 3 * acc * acc - 2 * acc + 0.5;
    }
    for (int t = 0; t < 400; ++t) {
        const double X = std::uniform_real_distribution<double>(x[0], x[11])(rng);
        double lin, cub;
        p1intrp_r8(12, x, y, {kNone, kNone}, X, lin, log_file::shown);
        p2intrp_r8(12, x, y, {kNone, kNone}, 1.0, X, cub, log_file::shown);
        EXPECT_NEAR(cub, lin, 1e-12) << X;
        // intervals with a neighbouring point on both sides
        if (X >= x[1] && X <= x[10]) {
            p2intrp_r8(12, x, q, {kNone, kNone}, 0.0, X, cub, log_file::shown);
            EXPECT_NEAR(cub, 3 * X * X - 2 * X + 0.5, 1e-9) << X;
        }
    }
    // with the true end slopes the end intervals are exact too
    const double s1 = 6 * x[0] - 2, s2 = 6 * x[11] - 2;
    for (double X : {x[0] + 0.1, x[11] - 0.1}) {
        double cub;
        p2intrp_r8(12, x, q, {s1, s2}, 0.0, X, cub, log_file::shown);
        EXPECT_NEAR(cub, 3 * X * X - 2 * X + 0.5, 1e-9) << X;
    }
}

TEST_F(PnIntrp, CubicCases) {
    const D x = {0, 1, 2, 3};
    const D y = {0, 1, 2, 3};
    double fy;
    // At the middle the straight value 0.5 loses an eighth of the difference between the slopes 1
    // and 0, which leaves 0.375.
    p2intrp_r8(4, x, y, {0, kNone}, 0.0, 0.5, fy, log_file::shown);
    EXPECT_DOUBLE_EQ(fy, 0.375);  // the given slope is the tangent at the first point
    p2intrp_r8(4, x, y, {kNone, kNone}, 0.0, 0.5, fy, log_file::shown);
    EXPECT_DOUBLE_EQ(fy, 0.5);
    p2intrp_r8(4, x, y, {0, kNone}, 1.0, 0.5, fy, log_file::shown);
    EXPECT_DOUBLE_EQ(fy, 0.5);
    // below the table: straight on with the chord of the first interval
    p2intrp_r8(4, x, D{0, 2, 3, 3}, {kNone, kNone}, 0.3, -1.0, fy, log_file::shown);
    EXPECT_DOUBLE_EQ(fy, -2.0);
    p2intrp_r8(4, x, y, {kNone, 0.5}, 0.0, 5.0, fy, log_file::shown);
    EXPECT_DOUBLE_EQ(fy, 4.0);
    // np = 2: a straight line, slopes and tension ignored
    for (double X : {-1.0, 0.5, 3.0}) {
        p2intrp_r8(2, D{0, 2}, D{1, 5}, {0, 0}, 0.7, X, fy, log_file::shown);
        EXPECT_DOUBLE_EQ(fy, 1 + 2 * X);
        // With just two points a width of 1.0E-6 gives the first value, whereas the three-point
        // table below gives the mean of its narrow interval.
        p2intrp_r8(2, D{0, 1.0e-6}, D{1, 5}, {0, 0}, 0.7, X, fy, log_file::shown);
        EXPECT_EQ(fy, 1);
    }
    // a narrow end interval gives its mean, also beyond it
    p2intrp_r8(3, D{0, 1, 1 + 1.0e-6}, D{0, 4, 6}, {kNone, kNone}, 0.0, 9.0, fy, log_file::shown);
    EXPECT_EQ(fy, 5);
    float f;
    p2intrp_r4(1, F{1}, F{9}, {0, 0}, 0.0f, 4.0f, f, log_file::shown);
    EXPECT_EQ(f, 9);
    p2intrp_r4(4, F{0, 1, 2, 3}, F{0, 1, 2, 3}, {1.0e32f, 1.0e32f}, 0.0f, NAN, f, log_file::shown);
    EXPECT_TRUE(std::isnan(f));
}

TEST_F(PnIntrp, EquallySpaced) {
    const D y = {0, 1, 2, 3};
    double fy;
    for (double T : {0.0, 0.5, 1.0}) {
        p2intrp0_dx_r8(4, 0.0, 1.0, y, T, 1.5, fy, log_file::shown);
        EXPECT_DOUBLE_EQ(fy, 1.5);
    }
    // Unlike p2intrp, this one does not go on in a straight line beyond the ends; it holds the end
    // value.
    p2intrp0_dx_r8(4, 0.0, 1.0, y, 0.0, 10.0, fy, log_file::shown);
    EXPECT_EQ(fy, 3);
    p2intrp0_dx_r8(4, 0.0, 1.0, y, 0.0, -3.0, fy, log_file::shown);
    EXPECT_EQ(fy, 0);
    // A distance of 1.0E300 steps fits no int32_t, so the far side has to be settled before an
    // index is made of it.
    p2intrp0_dx_r8(4, 0.0, 1.0, y, 0.0, 1.0e300, fy, log_file::shown);  // far beyond: the end value
    EXPECT_EQ(fy, 3);
    p2intrp0_dx_r8(4, 0.0, 1.0, y, 0.0, -1.0e300, fy, log_file::shown);
    EXPECT_EQ(fy, 0);
    p2intrp0_dx_r8(4, 5.0, 0.0, D{7, 8, 9, 10}, 0.0, 6.0, fy, log_file::shown);  // zero spacing
    EXPECT_EQ(fy, 7);
    p2intrp0_dx_r8(4, 0.0, 1.0, y, 0.0, NAN, fy, log_file::shown);
    EXPECT_TRUE(std::isnan(fy));
    // tension 0 is the Catmull-Rom spline
    const D c = {1, 4, 2, 5, 3};
    const double t = 0.3;
    // (12.6 - 10) / 2 = 1.3 puts the value at t = 0.3 between the second and third points, 4 and
    // 2, with 1 and 5 as their outer neighbours; the formula below gives 3.61.
    p2intrp0_dx_r8(5, 10.0, 2.0, c, 0.0, 10.0 + 2.0 * (1 + t), fy, log_file::shown);
    const double p0 = 1, p1 = 4, p2 = 2, p3 = 5;
    const double cr = 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                             (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
    EXPECT_NEAR(fy, cr, 1e-12);
    float f;
    p2intrp0_dx_r4(1, 0.0f, 1.0f, F{6}, 0.0f, 3.0f, f, log_file::shown);
    EXPECT_EQ(f, 6);
}

TEST_F(PnIntrp, EmptyTablesAreReported) {
    common_test::ScratchDir dir;
    // The messages are looked for in the error file, so its name must point into dir before the
    // first call.
    EXPECT_EQ(log_file::log_initialize("temtest"), 0);
    float f = 5;
    double d = 5;
    p1intrp_r4(0, F{}, F{}, {0, 0}, 1.0f, f, log_file::shown);
    EXPECT_EQ(f, 0);
    // A negative count is treated as an empty table: the result is 0 and the message is the one
    // for no points.
    p1intrp_r8(-1, D{}, D{}, {0, 0}, 1.0, d, log_file::shown);
    EXPECT_EQ(d, 0);
    p2intrp_r4(0, F{}, F{}, {0, 0}, 0.0f, 1.0f, f, log_file::shown);
    p2intrp_r8(0, D{}, D{}, {0, 0}, 0.0, 1.0, d, log_file::shown);
    p2intrp0_dx_r4(0, 0.0f, 1.0f, F{}, 0.0f, 1.0f, f, log_file::shown);
    p2intrp0_dx_r8(0, 0.0, 1.0, D{}, 0.0, 1.0, d, log_file::shown);
    EXPECT_EQ(d, 0);
    const auto lines = common_test::read_lines(dir.file("temtest.err"));
    // The leading blank is the one the error file puts before each text. Whole lines are compared,
    // and each must stand there exactly once.
    const std::vector<std::string> messages = {
        " P1Intrp_R4.ERROR: NP<1, no tabulated values to interpolate.",
        " P1Intrp_R8.ERROR: NP<1, no tabulated values to interpolate.",
        " P2Intrp_R4.ERROR: NP < 1",
        " P2Intrp_R8.ERROR: NP < 1",
        " P2Intrp0_DX_R4.ERROR: NP < 1",
        " P2Intrp0_DX_R8.ERROR: NP < 1"};
    for (const auto& m : messages)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), m), 1) << m;
}

}  // namespace
