// Cubic splines with exact integrals, checked against a spline solved
// independently in double (dense elimination, Simpson on every cubic piece),
// against closed forms, and against one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/cspline.h"

using namespace cspline;

namespace {

// An end slope this large asks for a natural end. It lies above the thresholds of both set-up
// families and of the reference below, and still fits in a float.
const double natural = 1.0E30;
const double nan_d = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Reference spline: the clamped/natural cubic spline system assembled as a
// dense matrix and solved by Gaussian elimination with partial pivoting.
struct reference {
    // m holds the second derivatives at the knots, which together with x and y fix the spline
    // completely.
    std::vector<double> x, y, m;
    double s1 = 0, sn = 0;  // end slopes of the spline

    // Needs at least two points with x strictly ascending, because the end rows and end slopes use
    // the first and last interval and divide by their lengths. A slope above 1e20 in magnitude
    // selects a natural end, and each end is decided separately.
    reference(std::vector<double> xs, std::vector<double> ys, double yp1, double ypn)
        : x(std::move(xs)), y(std::move(ys)) {
        const size_t n = x.size();
        // Column n is the right-hand side, so row swaps and eliminations carry it along. The
        // system is held in long double to keep the reference more exact than the 8-byte results
        // measured against it, where the platform's long double is wider.
        std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1, 0.0L));
        auto h = [&](size_t i) { return (long double)x[i + 1] - x[i]; };
        auto dd = [&](size_t i) { return ((long double)y[i + 1] - y[i]) / h(i); };
        // Natural end: the row reads m[0] = 0, its right-hand side staying at the initial zero.
        if (std::abs(yp1) > 1e20) {
            a[0][0] = 1;
        } else {
            // Clamped end: the first piece must leave x[0] with slope yp1, which gives 2h m[0] + h
            // m[1] = 6 (dd(0) - yp1).
            a[0][0] = 2 * h(0), a[0][1] = h(0), a[0][n] = 6 * (dd(0) - yp1);
        }
        // Each interior row makes the slopes of the two neighbouring pieces equal at knot i.
        for (size_t i = 1; i + 1 < n; ++i) {
            a[i][i - 1] = h(i - 1);
            a[i][i] = 2 * (h(i - 1) + h(i));
            a[i][i + 1] = h(i);
            a[i][n] = 6 * (dd(i) - dd(i - 1));
        }
        if (std::abs(ypn) > 1e20) {
            a[n - 1][n - 1] = 1;
        } else {
            a[n - 1][n - 2] = h(n - 2), a[n - 1][n - 1] = 2 * h(n - 2), a[n - 1][n] = 6 * (ypn - dd(n - 2));
        }
        for (size_t c = 0; c < n; ++c) {
            size_t piv = c;
            for (size_t r = c + 1; r < n; ++r)
                if (std::abs(a[r][c]) > std::abs(a[piv][c])) piv = r;
            std::swap(a[c], a[piv]);
            for (size_t r = c + 1; r < n; ++r) {
                long double f = a[r][c] / a[c][c];
                // k runs up to and including n so that the right-hand side is reduced too. The
                // factor f is taken beforehand because the first pass overwrites a[r][c].
                for (size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
            }
        }
        m.assign(n, 0.0);
        // Back substitution from the last row up. The decrement sits in the condition because c is
        // unsigned and could not drop below zero to end a usual countdown.
        for (size_t c = n; c-- > 0;) {
            long double s = a[c][n];
            for (size_t k = c + 1; k < n; ++k) s -= a[c][k] * m[k];
            m[c] = double(s / a[c][c]);
        }
        double h0 = x[1] - x[0], hn = x[n - 1] - x[n - 2];
        // End slopes follow from the chord slope corrected by the curvature of the end piece. At a
        // clamped end this gives back the slope asked for; at a natural end it is the only source
        // of the slope for the straight continuation.
        s1 = (y[1] - y[0]) / h0 - h0 * (2 * m[0] + m[1]) / 6;
        sn = (y[n - 1] - y[n - 2]) / hn + hn * (2 * m[n - 1] + m[n - 2]) / 6;
    }

    double value(double t) const {
        const size_t n = x.size();
        // The end knots belong to the straight lines, so t = x[0] returns y[0] without rounding,
        // and likewise at the last knot.
        if (t <= x[0]) return y[0] + s1 * (t - x[0]);
        if (t >= x[n - 1]) return y[n - 1] + sn * (t - x[n - 1]);
        size_t j = 0;
        while (t > x[j + 1]) ++j;
        // a and b are the weights of the left and right knot and add up to 1. The cubic terms
        // vanish where either weight is 1, so the curve passes through the samples.
        double h = x[j + 1] - x[j], a = (x[j + 1] - t) / h, b = 1 - a;
        return a * y[j] + b * y[j + 1] + ((a * a * a - a) * m[j] + (b * b * b - b) * m[j + 1]) * h * h / 6;
    }

    // Simpson's rule on every cubic piece and on the straight continuations
    // is exact; the range is cut at every knot.
    double integral(double lo, double hi) const {
        // Swapping the limits changes the sign, and the cuts below rely on lo <= hi.
        if (lo > hi) return -integral(hi, lo);
        // Only knots strictly inside the range become cuts. For knots 0, 1, 2 and the range 0.5 to
        // 1.5 the cuts are 0.5, 1, 1.5, so Simpson's rule is not applied across a knot, where the
        // cubic changes.
        std::vector<double> cuts{lo};
        for (double k : x)
            if (k > lo && k < hi) cuts.push_back(k);
        cuts.push_back(hi);
        double s = 0;
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            double a = cuts[i], b = cuts[i + 1];
            s += (b - a) / 6 * (value(a) + 4 * value(0.5 * (a + b)) + value(b));
        }
        return s;
    }
};

std::vector<float> to_float(const std::vector<double>& v) { return {v.begin(), v.end()}; }

// ---------------------------------------------------------------------------
// A filter-kernel-like table: exp(-e^{2x}) on a grid of step 0.2 in x (the
// natural logarithm of radius), natural ends.

double kernel(double x) { return std::exp(-std::exp(2 * x)); }
// Its integral from a to b: (E1(e^{2a}) - E1(e^{2b}))/2, E1(z) = -Ei(-z).
double kernel_integral(double a, double b) {
    // With z = e^{2x}, dx is dz/(2z), which brings in the factor 1/2. Writing E1 as -Ei turns the
    // difference round, so the term in b comes first.
    return (std::expint(-std::exp(2 * b)) - std::expint(-std::exp(2 * a))) / 2;
}

// Gives each test the same 41 samples from -6 to 2, the reference spline through them and the
// second derivatives from the four real set-ups. Tests go outside that range on purpose to reach
// the straight continuations.
struct kernel_table : ::testing::Test {
    static constexpr int32_t n = 41;
    static constexpr double x0 = -6.0, h = 0.2;
    std::vector<double> xd, yd;
    std::vector<float> xf, yf;
    std::vector<double> mgd, mdd;  // general and equal-spacing, 8-byte
    std::vector<float> mgf, mdf;   // the same, 4-byte
    // A two-point stand-by, needed because reference has no default constructor; SetUp replaces it
    // with the spline of the table.
    reference ref{{0, 1}, {0, 0}, natural, natural};

    void SetUp() override {
        // Search brackets are remembered between calls, so the tests begin from a reset rather
        // than from what an earlier test left.
        cspline::reset();
        for (int32_t k = 0; k < n; ++k) {
            // Multiplying by k instead of adding h repeatedly keeps rounding from piling up, so
            // the abscissae match the evenly spaced grid that the dx routines derive from x0 and
            // h.
            xd.push_back(x0 + k * h);
            yd.push_back(kernel(xd.back()));
        }
        xf = to_float(xd);
        yf = to_float(yd);
        ref = reference(xd, yd, natural, natural);
        // Filled with -7 so that an entry the set-up fails to write shows up in the comparisons.
        mgd.assign(n, -7), mdd.assign(n, -7), mgf.assign(n, -7), mdf.assign(n, -7);
        int32_t st = -1;
        cspline_set_r8(n, xd, yd, natural, natural, mgd, st);
        ASSERT_EQ(st, 0);
        cspline_set_r4(n, xf, yf, float(natural), float(natural), mgf, st);
        ASSERT_EQ(st, 0);
        // The equal-spacing set-up takes the step but no origin, since second derivatives do not
        // depend on where the grid starts. x0 is passed later, when values or integrals are asked
        // for.
        csplinedx_set_r8(n, h, yd, natural, natural, mdd);
        csplinedx_set_r4(n, float(h), yf, float(natural), float(natural), mdf);
    }

    double xn() const { return xd.back(); }
};

TEST_F(kernel_table, SecondDerivativesMatchDenseSolve) {
    // Tolerances are relative to the largest second derivative. The assertion on scale keeps the
    // comparison from being one among near-zero numbers.
    double scale = 0;
    for (double v : ref.m) scale = std::max(scale, std::abs(v));
    ASSERT_GT(scale, 0.5);
    EXPECT_EQ(mgd.front(), 0.0);
    EXPECT_EQ(mgd.back(), 0.0);
    EXPECT_EQ(mdf.front(), 0.0f);
    EXPECT_EQ(mdf.back(), 0.0f);
    for (int32_t k = 0; k < n; ++k) {
        EXPECT_NEAR(mgd[k], ref.m[k], 1e-13 * scale) << k;
        EXPECT_NEAR(mdd[k], ref.m[k], 1e-13 * scale) << k;
        // The float bound is much looser because second derivatives come from differences of
        // samples divided by h squared, here 0.04, which enlarges the rounding of the samples
        // about 25 times.
        EXPECT_NEAR(mgf[k], ref.m[k], 2e-5 * scale) << k;
        EXPECT_NEAR(mdf[k], ref.m[k], 2e-5 * scale) << k;
    }
}

// Values of the four real families inside the grid, on the knots and along
// both tangent continuations.
TEST_F(kernel_table, ValuesAgreeInsideAndPastBothEnds) {
    const double pts[] = {-9.0, -7.0, -6.1, -6.0, -5.95, -4.3, -2.0, -0.7, 0.0, 0.01,
                          0.55, 1.0,  1.37, 1.99, 2.0,   2.05, 2.5,  4.0,  -3.0, -5.9};
    for (double t : pts) {
        double want = ref.value(t);
        double reach = std::max({0.0, x0 - t, t - xn()});  // distance past an end
        // Past an end a small error in the end slope is multiplied by the distance. At t = -9 the
        // reach is 3, so the bound grows from 1e-6 to 4e-6.
        double tolf = 1e-6 + 1e-6 * reach;
        EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, t, 0), want, 1e-14) << t;
        EXPECT_NEAR(dcsplinedx_get(n, x0, h, yd, mdd, t), want, 1e-14) << t;
        EXPECT_NEAR(fcspline_get(n, xf, yf, mgf, float(t), 0), want, tolf) << t;
        EXPECT_NEAR(fcsplinedx_get(n, float(x0), float(h), yf, mdf, float(t)), want, tolf) << t;
        if (t > x0 && t < xn()) {
            // the spline follows the kernel itself to interpolation accuracy
            EXPECT_NEAR(want, kernel(t), 2e-4) << t;
        }
    }
    // Knots and ends return the samples.
    EXPECT_EQ(dcsplinedx_get(n, x0, h, yd, mdd, x0), yd[0]);
    EXPECT_EQ(dcsplinedx_get(n, x0, h, yd, mdd, xn()), yd[n - 1]);
    EXPECT_EQ(fcspline_get(n, xf, yf, mgf, xf[0], 0), yf[0]);
    EXPECT_EQ(fcspline_get(n, xf, yf, mgf, xf[n - 1], 0), yf[n - 1]);
    // Inner knots are compared with a tolerance, not for equality, as they go through the weighted
    // cubic formula rather than an end line.
    for (int32_t k = 1; k < n - 1; k += 7) EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, xd[k], 0), yd[k], 1e-15);
}

TEST_F(kernel_table, DerivativesOfGeneralSpline) {
    // The last argument is the order of the derivative. Both points lie past the table, at -7 and
    // 3, so order 1 returns the constant slope of the end line.
    EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, -7.0, 1), ref.s1, 1e-14);
    EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, 3.0, 1), ref.sn, 1e-14);
    // straight continuation: no curvature, also on the end knots
    EXPECT_EQ(dcspline_get(n, xd, yd, mgd, x0, 2), 0.0);
    EXPECT_EQ(dcspline_get(n, xd, yd, mgd, xn(), 2), 0.0);
    // On the straight continuation order 3 gives 0, unlike inside the table, where it falls back
    // to the value.
    EXPECT_EQ(fcspline_get(n, xf, yf, mgf, 3.0f, 3), 0.0f);
    // order 3 inside the table is the value
    EXPECT_EQ(dcspline_get(n, xd, yd, mgd, -1.23, 3), dcspline_get(n, xd, yd, mgd, -1.23, 0));
    // slope by central difference, curvature at a knot
    const double t = -0.45, e = 1e-5;
    // The truncation error of the central difference is of order e squared, 1e-10, which leaves
    // room under the 1e-8 allowed. Both points stay within one interval, from -0.6 to -0.4.
    double fd = (ref.value(t + e) - ref.value(t - e)) / (2 * e);
    EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, t, 1), fd, 1e-8);
    // Curvature is continuous across a knot, so a point 1e-12 to the right must still give the
    // knot's own second derivative.
    EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, xd[20] + 1e-12, 2), ref.m[20], 1e-9);
}

// Limits may stand in either order; a > b expects the integral with its sign changed.
struct limits_case {
    double a, b;
};

// Integrals of the four real families over limits inside the grid, on
// knots, within a few units in the last place of a knot (the short form),
// across either end or both, and entirely beyond either end.
TEST_F(kernel_table, IntegralsAgreeInsideAndPastBothEnds) {
    // Two floats above the knot at -4, about 4.8e-7 away, to reach the short form from a limit
    // that is not quite on the knot.
    const float near_knot = std::nextafter(std::nextafter(xf[10], 1.0f), 1.0f);
    const limits_case cases[] = {
        {-6.0, 2.0},  {2.0, -6.0},   {-4.3, -1.1},  {-1.1, -4.3}, {-3.0, -3.0},        {-5.9, -5.7},
        {-8.0, -1.0}, {-1.0, 3.5},   {-9.0, 4.0},   {-9.0, -7.0}, {-6.5, -6.0},        {2.5, 4.0},
        {2.0, 2.5},   {0.31, 0.33},  {-0.1, 1.9},   {-6.0, -6.0 + 1e-9}, {double(near_knot), -1.0},
        {double(xf[10]), double(xf[30])},
    };
    for (const auto& c : cases) {
        double want = ref.integral(c.a, c.b);
        // Distance by which the farther limit lies outside the grid, 0 if both are inside. For -9
        // to 4 it is max(3, 2) = 3, and the float bound becomes 2e-6 * 14 * 4 = 1.12e-4.
        double reach = std::max({0.0, x0 - std::min(c.a, c.b), std::max(c.a, c.b) - xn()});
        double tolf = 2e-6 * (1 + std::abs(c.b - c.a)) * (1 + reach);
        EXPECT_NEAR(dcspline_quad(n, xd, yd, mgd, c.a, c.b), want, 1e-13) << c.a << " " << c.b;
        EXPECT_NEAR(dcsplinedx_quad(n, x0, h, yd, mdd, c.a, c.b), want, 1e-13) << c.a << " " << c.b;
        EXPECT_NEAR(fcspline_quad(n, xf, yf, mgf, float(c.a), float(c.b)), want, tolf) << c.a << " " << c.b;
        EXPECT_NEAR(fcsplinedx_quad(n, float(x0), float(h), yf, mdf, float(c.a), float(c.b)), want, tolf)
            << c.a << " " << c.b;
    }
}

// Over the grid the spline's exact integral is the kernel's closed form to
// interpolation accuracy.
TEST_F(kernel_table, IntegralOfGridMatchesClosedForm) {
    // These bounds measure how well the spline follows the kernel, not rounding, hence 1e-7 even
    // in double. The partial range further down is given a wider bound than the full grid.
    double exact = kernel_integral(x0, xn());
    EXPECT_NEAR(dcsplinedx_quad(n, x0, h, yd, mdd, x0, xn()), exact, 1e-7);
    EXPECT_NEAR(fcspline_quad(n, xf, yf, mgf, xf[0], xf[n - 1]), exact, 1e-5);
    double part = kernel_integral(-2.0, 0.7);
    EXPECT_NEAR(dcspline_quad(n, xd, yd, mgd, -2.0, 0.7), part, 2e-5);
}

TEST_F(kernel_table, IntegralIsAdditiveAndSumOfPieces) {
    double whole = dcsplinedx_quad(n, x0, h, yd, mdd, -7.5, 3.0);
    // The split at -1.05 falls between the knots -1.2 and -1.0, so one cubic piece is integrated
    // in two parts that must add up to the whole. The outer limits also bring in both straight
    // ends.
    double split = dcsplinedx_quad(n, x0, h, yd, mdd, -7.5, -1.05) + dcsplinedx_quad(n, x0, h, yd, mdd, -1.05, 3.0);
    EXPECT_NEAR(whole, split, 1e-14);
    double pieces = 0;
    // The closed form for one piece is the trapezoid minus h cubed times the sum of its two second
    // derivatives over 24.
    for (int32_t i = 0; i + 1 < n; ++i)
        pieces += h * (yd[i] + yd[i + 1]) / 2 - h * h * h * (mdd[i] + mdd[i + 1]) / 24;
    EXPECT_NEAR(dcsplinedx_quad(n, x0, h, yd, mdd, x0, xn()), pieces, 1e-14);
    EXPECT_NEAR(dcspline_quad(n, xd, yd, mgd, x0, xn()), pieces, 1e-14);
    // beyond the ends: the integrals of the tangent lines
    double t = 1.5;
    // Below the first knot the distance x - x0 is negative, so the slope term is subtracted; above
    // the last knot, in the next check, it is added.
    EXPECT_NEAR(dcsplinedx_quad(n, x0, h, yd, mdd, x0 - t, x0), t * yd[0] - ref.s1 * t * t / 2, 1e-14);
    EXPECT_NEAR(dcsplinedx_quad(n, x0, h, yd, mdd, xn(), xn() + t), t * yd[n - 1] + ref.sn * t * t / 2, 1e-14);
}

// Remembered brackets are hints: any call history gives the same results.
TEST_F(kernel_table, ResultsIndependentOfCallHistory) {
    std::vector<double> pts;
    // The points run from -6.5 to about 2.17, so the sweep crosses the whole table and both
    // continuations.
    for (int k = 0; k < 60; ++k) pts.push_back(-6.5 + 0.147 * k);
    std::vector<double> forward, lims;
    for (double t : pts) forward.push_back(dcspline_get(n, xd, yd, mgd, t, 0));
    for (double t : pts) lims.push_back(dcspline_quad(n, xd, yd, mgd, -1.0, t));
    // Going through the points backwards leaves a different remembered bracket before each call
    // than the forward sweep did.
    for (size_t k = pts.size(); k-- > 0;) {
        EXPECT_NEAR(dcspline_get(n, xd, yd, mgd, pts[k], 0), forward[k], 1e-15);
        EXPECT_NEAR(dcspline_quad(n, xd, yd, mgd, -1.0, pts[k]), lims[k], 1e-15);
    }
    // a bracket left over from a longer table
    dcspline_get_bracket = {35, 36};
    dcspline_quad_start = {39, 40};
    std::vector<double> xs{0, 1, 2}, ys{0, 1, 4}, ms(3);
    int32_t st;
    cspline_set_r8(3, xs, ys, natural, natural, ms, st);
    reference small(xs, ys, natural, natural);
    // The planted indices 35 to 40 lie far past this three-point table, so a bracket must be
    // checked against the current N before it is used to read an entry.
    EXPECT_NEAR(dcspline_get(3, xs, ys, ms, 0.5, 0), small.value(0.5), 1e-15);
    EXPECT_NEAR(dcspline_quad(3, xs, ys, ms, 0.5, 1.5), small.integral(0.5, 1.5), 1e-15);
}

// ---------------------------------------------------------------------------
// A cubic with its exact end slopes is reproduced by every family.

double cubic(double x) { return ((0.5 * x - 1.0) * x + 2.0) * x - 1.0; }
double cubic_slope(double x) { return (1.5 * x - 2.0) * x + 2.0; }
// The curvature is -5 at x = -1 and 7 at x = 3, so natural ends would not reproduce this cubic;
// the exact end slopes are needed.
double cubic_curv(double x) { return 3.0 * x - 2.0; }
double cubic_integral(double a, double b) {
    // F leaves out the integration constant, which cancels in the difference.
    auto F = [](double x) { return (((0.125 * x - 1.0 / 3.0) * x + 1.0) * x - 1.0) * x; };
    return F(b) - F(a);
}

// With given end slopes the interpolating cubic spline is unique, and the cubic itself meets its
// conditions. The second derivatives must therefore equal cubic_curv at the knots, and whatever
// difference remains is rounding.
TEST(CsplineCubic, ReproducedWithExactEndSlopes) {
    // Uneven steps from 0.35 to 0.7 make a formula that mixes up neighbouring intervals fail.
    const std::vector<double> xg{-1.0, -0.6, 0.1, 0.45, 1.0, 1.7, 2.4, 3.0};
    std::vector<double> yg;
    for (double x : xg) yg.push_back(cubic(x));
    const int32_t ng = int32_t(xg.size());
    std::vector<double> mg(ng);
    int32_t st;
    cspline_set_r8(ng, xg, yg, cubic_slope(xg.front()), cubic_slope(xg.back()), mg, st);
    ASSERT_EQ(st, 0);
    std::vector<float> xgf = to_float(xg), ygf = to_float(yg), mgf(ng);
    cspline_set_r4(ng, xgf, ygf, float(cubic_slope(xg.front())), float(cubic_slope(xg.back())), mgf, st);
    ASSERT_EQ(st, 0);

    // Nine points at step 0.5 cover the same range, -1 to 3, so both families can be checked at
    // the same t.
    const int32_t ne = 9;
    const double x0 = -1.0, h = 0.5;
    std::vector<double> ye, me(ne);
    for (int32_t k = 0; k < ne; ++k) ye.push_back(cubic(x0 + k * h));
    csplinedx_set_r8(ne, h, ye, cubic_slope(x0), cubic_slope(3.0), me);
    std::vector<float> yef = to_float(ye), mef(ne);
    csplinedx_set_r4(ne, float(h), yef, float(cubic_slope(x0)), float(cubic_slope(3.0)), mef);

    for (int32_t k = 0; k < ng; ++k) {
        EXPECT_NEAR(mg[k], cubic_curv(xg[k]), 1e-12) << k;
        EXPECT_NEAR(mgf[k], cubic_curv(xg[k]), 1e-4) << k;
    }
    for (int32_t k = 0; k < ne; ++k) {
        EXPECT_NEAR(me[k], cubic_curv(x0 + k * h), 1e-12) << k;
        EXPECT_NEAR(mef[k], cubic_curv(x0 + k * h), 1e-4) << k;
    }
    // A step of 0.08125 keeps the points after the first mostly away from the knots; the last one
    // is 2.98125, still inside the table.
    for (double t = -1.0; t <= 3.0; t += 0.0625 * 1.3) {
        double tolf = 1e-6 * (1 + std::abs(cubic(t)));  // a few units in the last place
        EXPECT_NEAR(dcspline_get(ng, xg, yg, mg, t, 0), cubic(t), 1e-14) << t;
        EXPECT_NEAR(dcspline_get(ng, xg, yg, mg, t, 1), cubic_slope(t), 1e-13) << t;
        EXPECT_NEAR(dcsplinedx_get(ne, x0, h, ye, me, t), cubic(t), 1e-14) << t;
        // The expected value is taken at float(t), the argument the routine really receives, so
        // that rounding t does not count as a spline error.
        EXPECT_NEAR(fcspline_get(ng, xgf, ygf, mgf, float(t), 0), cubic(float(t)), tolf) << t;
        EXPECT_NEAR(fcsplinedx_get(ne, float(x0), float(h), yef, mef, float(t)), cubic(float(t)), tolf) << t;
    }
    // The limits stay within -1 to 3, because beyond the ends the spline continues as a straight
    // line and leaves the cubic. The last pair is reversed.
    const limits_case inside[] = {{-1.0, 3.0}, {-0.3, 2.2}, {2.9, 0.1}};
    for (const auto& c : inside) {
        double want = cubic_integral(c.a, c.b);
        EXPECT_NEAR(dcspline_quad(ng, xg, yg, mg, c.a, c.b), want, 1e-13);
        EXPECT_NEAR(dcsplinedx_quad(ne, x0, h, ye, me, c.a, c.b), want, 1e-13);
        EXPECT_NEAR(fcspline_quad(ng, xgf, ygf, mgf, float(c.a), float(c.b)), want, 4e-6);
        EXPECT_NEAR(fcsplinedx_quad(ne, float(x0), float(h), yef, mef, float(c.a), float(c.b)), want, 4e-6);
    }
    // the straight continuation has no curvature, even on the end knot
    EXPECT_EQ(dcspline_get(ng, xg, yg, mg, xg[0], 2), 0.0);
    // Just inside the knot the curvature is -5 again. Curvature changes by 3 per unit of x, so the
    // offset of 1e-9 costs only 3e-9 of the 1e-8 allowed.
    EXPECT_NEAR(dcspline_get(ng, xg, yg, mg, xg[0] + 1e-9, 2), cubic_curv(xg[0]), 1e-8);
    EXPECT_EQ(fcspline_get(ng, xgf, ygf, mgf, xgf[ng - 1], 2), 0.0f);
    // clamped end: the slope asked for
    EXPECT_NEAR(dcspline_get(ng, xg, yg, mg, -5.0, 1), cubic_slope(-1.0), 1e-13);
    // The last knot itself already returns the slope of the end line, here 13.5 - 6 + 2 = 9.5.
    EXPECT_NEAR(dcspline_get(ng, xg, yg, mg, 3.0, 1), cubic_slope(3.0), 1e-13);
}

// ---------------------------------------------------------------------------
// The complex splines are one real spline per part.

TEST(CsplineComplex, EqualsTwoRealSplines) {
    const int32_t n = 12;
    std::vector<float> x, re, im;
    std::vector<zfloat> z;
    for (int32_t k = 0; k < n; ++k) {
        // The small addition cycles through 0, 0.01 and 0.02, which makes the steps uneven while
        // the smallest is still 0.28, so the order holds.
        float t = -1.0f + 0.3f * float(k) + 0.01f * float(k % 3);
        x.push_back(t);
        re.push_back(std::cos(1.3f * t));
        im.push_back(std::exp(-t * t) - 0.2f * t);
        z.emplace_back(re.back(), im.back());
    }
    // natural real part, clamped imaginary part at the first end
    const zfloat p1(1.0E30f, 0.25f), pn(-0.5f, 1.0E30f);
    // At the last end the roles are swapped: the real part is clamped and the imaginary part
    // natural. A set-up that let one part decide for both would fail at either end.
    std::vector<zfloat> zpp(n);
    std::vector<float> mre(n), mim(n);
    int32_t st = -1, st2 = -1;
    log_file::message why;
    cspline_set_z4(n, x, z, p1, pn, zpp, st, why);
    ASSERT_EQ(st, 0);
    cspline_set_r4(n, x, re, p1.real(), pn.real(), mre, st2);
    cspline_set_r4(n, x, im, p1.imag(), pn.imag(), mim, st2);
    // A natural end forces the second derivative to 0 and a clamped one here does not, which shows
    // that the two parts were treated differently.
    EXPECT_EQ(mre[0], 0.0f);
    EXPECT_NE(mim[0], 0.0f);
    // The bound is absolute for small values and relative for large ones, a few float roundings in
    // either case. The complex result need not match the real one bit for bit.
    auto same = [](zfloat got, float r, float i, const char* what, float t) {
        EXPECT_NEAR(got.real(), r, 4e-7f * (1 + std::abs(r))) << what << " " << t;
        EXPECT_NEAR(got.imag(), i, 4e-7f * (1 + std::abs(i))) << what << " " << t;
    };
    for (int32_t k = 0; k < n; ++k) same(zpp[k], mre[k], mim[k], "second derivative", x[k]);

    const float pts[] = {-3.0f, -1.0f, -0.77f, 0.4f, x[5], 1.9f, x[n - 1], 4.0f};
    for (float t : pts)
        for (int32_t order : {0, 1, 2, 3})
            same(zcspline_get(n, x, z, zpp, t, order), fcspline_get(n, x, re, mre, t, order),
                 fcspline_get(n, x, im, mim, t, order), "get", t);
    for (float a : pts)
        for (float b : {-2.0f, 0.55f, 3.3f})
            same(zcspline_quad(n, x, z, zpp, a, b), fcspline_quad(n, x, re, mre, a, b),
                 fcspline_quad(n, x, im, mim, a, b), "quad", a);

    // The same samples are now read as lying at -1 + 0.3k, ignoring the small shifts in x. That
    // does no harm, since the complex routines are only compared with real ones given identical
    // data.
    const float x0 = -1.0f, h = 0.3f;
    std::vector<zfloat> zdx(n);
    std::vector<float> dre(n), dim(n);
    csplinedx_set_z4(n, h, z, p1, pn, zdx);
    csplinedx_set_r4(n, h, re, p1.real(), pn.real(), dre);
    csplinedx_set_r4(n, h, im, p1.imag(), pn.imag(), dim);
    for (int32_t k = 0; k < n; ++k) same(zdx[k], dre[k], dim[k], "dx second derivative", float(k));
    for (float t : pts) {
        same(zcsplinedx_get(n, x0, h, z, zdx, t), fcsplinedx_get(n, x0, h, re, dre, t),
             fcsplinedx_get(n, x0, h, im, dim, t), "dx get", t);
        same(zcsplinedx_quad(n, x0, h, z, zdx, t, 0.1f), fcsplinedx_quad(n, x0, h, re, dre, t, 0.1f),
             fcsplinedx_quad(n, x0, h, im, dim, t, 0.1f), "dx quad", t);
    }
    // zero imaginary parts stay zero
    std::vector<zfloat> zr(n), zrpp(n);
    for (int32_t k = 0; k < n; ++k) zr[k] = zfloat(re[k], 0.0f);
    cspline_set_z4(n, x, zr, zfloat(1.0E30f, 1.0E30f), zfloat(1.0E30f, 1.0E30f), zrpp, st, why);
    // Exact zero is expected: no rounding from the real part may leak into the imaginary one.
    EXPECT_EQ(zcspline_quad(n, x, zr, zrpp, -2.0f, 3.0f).imag(), 0.0f);
    EXPECT_EQ(zcspline_get(n, x, zr, zrpp, 0.3f, 1).imag(), 0.0f);
}

TEST(CsplineComplex, SmallTables) {
    std::vector<float> x{2.0f};
    std::vector<zfloat> z{{1.5f, -2.0f}}, zpp{{9.0f, 9.0f}};
    int32_t st = -1;
    log_file::message why;
    cspline_set_z4(1, x, z, {}, {}, zpp, st, why);
    // One point is a valid table for the set-up, which writes a zero second derivative over the
    // 9s.
    EXPECT_EQ(st, 0);
    EXPECT_EQ(zpp[0], zfloat(0.0f, 0.0f));
    // A single general abscissa acts as a constant: the sample is returned on both sides of it,
    // with no curvature.
    for (float t : {-1.0f, 2.0f, 5.0f}) {
        EXPECT_EQ(zcspline_get(1, x, z, zpp, t, 0), z[0]);
        EXPECT_EQ(zcspline_get(1, x, z, zpp, t, 2), zfloat(0.0f, 0.0f));
    }
    EXPECT_EQ(zcspline_get(0, x, z, zpp, 1.0f, 0), zfloat(0.0f, 0.0f));
    // The equal-spacing routine differs here: with one point it returns 0, not the sample.
    EXPECT_EQ(zcsplinedx_get(1, 0.0f, 1.0f, z, zpp, 0.5f), zfloat(0.0f, 0.0f));
    EXPECT_EQ(zcspline_quad(1, x, z, zpp, 0.0f, 1.0f), zfloat(0.0f, 0.0f));
    zpp[0] = {7.0f, 7.0f};
    // A count of 0 leaves the output untouched, so the 7s must survive; a count of 1 then clears
    // them.
    csplinedx_set_z4(0, 1.0f, z, {}, {}, zpp);
    EXPECT_EQ(zpp[0], zfloat(7.0f, 7.0f));
    csplinedx_set_z4(1, 1.0f, z, {}, {}, zpp);
    EXPECT_EQ(zpp[0], zfloat(0.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// Set-up input and thresholds.

TEST(CsplineSetUp, CountsAndOrder) {
    // m starts at 7 so that a refused set-up can be shown to have written nothing. The repeated
    // abscissa stands in the middle, after pairs that are in order.
    std::vector<double> x{0, 1, 2, 2, 4}, y{1, 2, 3, 4, 5}, m(5, 7.0);
    int32_t st = -1;
    cspline_set_r8(0, x, y, 0, 0, m, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(m, std::vector<double>(5, 7.0));
    cspline_set_r8(5, x, y, 0, 0, m, st);  // XA(3) = XA(4)
    EXPECT_EQ(st, 1);
    EXPECT_EQ(m, std::vector<double>(5, 7.0));
    // With N = 1 only the first point is looked at, so the repeat further on does not matter and
    // m[1] keeps its 7.
    cspline_set_r8(1, x, y, 0, 0, m, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(m[0], 0.0);
    EXPECT_EQ(m[1], 7.0);
    EXPECT_EQ(dcspline_get(1, x, y, m, 5.0, 0), 1.0);
    EXPECT_EQ(dcspline_get(1, x, y, m, 5.0, 1), 0.0);
    // The integral over a one-point table is 0, although its value is 1 everywhere.
    EXPECT_EQ(dcspline_quad(1, x, y, m, 0.0, 5.0), 0.0);

    // 100 spacings of the later abscissa pass, 99 do not
    const float u = std::ldexp(1.0f, -23);
    struct order_case {
        float x2;
        int32_t status;
    } cases[] = {{1.0f + 100 * u, 0}, {1.0f + 99 * u, 1}, {1.0f, 1}, {0.5f, 1}};
    for (const auto& c : cases) {
        std::vector<float> xf{1.0f, c.x2}, yf{0.0f, 1.0f}, mf{3.0f, 3.0f};
        int32_t s = -1;
        cspline_set_r4(2, xf, yf, 0.0f, 0.0f, mf, s);
        EXPECT_EQ(s, c.status) << c.x2;
        // The preset 3 must survive exactly when the status is 1. On success the end value is 6
        // divided by the squared step, far from 3.
        EXPECT_EQ(mf[0] == 3.0f, c.status == 1) << c.x2;
    }
}

TEST(CsplineSetUp, NaturalEndThresholds) {
    std::vector<double> x{0, 1, 2, 3}, y{0, 1, 0, 1}, m(4);
    int32_t st;
    struct end_case {
        double slope;
        bool natural;
    };
    // general abscissae: natural above 9.9E19 in magnitude
    for (auto c : {end_case{9.9E19, false}, end_case{-9.9E19, false}, end_case{1.0E20, true},
                   end_case{-1.0E30, true}, end_case{nan_d, false}}) {
        // The comparison is strict, so 9.9E19 itself is still a slope. NaN does not compare above
        // the threshold either, counts as a slope too, and m[0] then does not come out 0.
        cspline_set_r8(4, x, y, c.slope, 0.0, m, st);
        EXPECT_EQ(m[0] == 0.0, c.natural) << c.slope;
        std::vector<float> xf = to_float(x), yf = to_float(y), mf(4);
        cspline_set_r4(4, xf, yf, float(c.slope), 0.0f, mf, st);
        EXPECT_EQ(mf[0] == 0.0f, c.natural) << c.slope;
    }
    // equal spacing: natural above 1.0E20 in magnitude, each end on its own
    for (auto c : {end_case{1.0E20, false}, end_case{1.0E30, true}, end_case{-1.0E30, true}}) {
        // A slope of 1.0E20 is still a slope here, though the general set-up takes it as natural.
        // The last end stays natural throughout, so m[3] must be 0 whatever the first end does.
        csplinedx_set_r8(4, 1.0, y, c.slope, 1.0E32, m);
        EXPECT_EQ(m[0] == 0.0, c.natural) << c.slope;
        EXPECT_EQ(m[3], 0.0);
        std::vector<float> yf = to_float(y), mf(4);
        csplinedx_set_r4(4, 1.0f, yf, float(c.slope), 1.0E32f, mf);
        EXPECT_EQ(mf[0] == 0.0f, c.natural) << c.slope;
    }
    // N = 0 writes nothing, N = 1 only M_1
    std::vector<double> keep{5, 5};
    csplinedx_set_r8(0, 1.0, y, 0, 0, keep);
    EXPECT_EQ(keep, (std::vector<double>{5, 5}));
    csplinedx_set_r8(1, 1.0, y, 0, 0, keep);
    EXPECT_EQ(keep, (std::vector<double>{0, 5}));
}

TEST(CsplineSetUp, StraightLineWithNaturalEnds) {
    // two points: the line through them, unchanged beyond both ends
    std::vector<double> x{1.0, 3.0}, y{2.0, 6.0}, m(2, 9.0);
    int32_t st;
    // Two natural ends leave no interior equation, so both second derivatives are exactly 0 and
    // the spline is the line y = 2t.
    cspline_set_r8(2, x, y, natural, 1.0E32, m, st);
    EXPECT_EQ(m, (std::vector<double>{0.0, 0.0}));
    for (double t : {-4.0, 1.0, 2.2, 3.0, 8.0}) EXPECT_DOUBLE_EQ(dcspline_get(2, x, y, m, t, 0), 2.0 * t);
    // The integral of 2t from -1 to 5 is 25 - 1 = 24, with one unit of range below the table and
    // two above it.
    EXPECT_DOUBLE_EQ(dcspline_quad(2, x, y, m, -1.0, 5.0), 24.0);

    std::vector<float> yl{1.0f, 1.5f, 2.0f, 2.5f, 3.0f}, ml(5, 9.0f);
    csplinedx_set_r4(5, 0.5f, yl, 1.0E30f, 1.0E30f, ml);
    // Samples and step are exact in binary, so the differences of equal slopes vanish and the
    // zeros can be compared for equality.
    for (float v : ml) EXPECT_EQ(v, 0.0f);
    for (float t : {-2.0f, 0.3f, 1.75f, 5.0f}) EXPECT_FLOAT_EQ(fcsplinedx_get(5, 0.0f, 0.5f, yl, ml, t), 1.0f + t);
    // Integral of 1 + t from -2 to 5: the constant gives 7 and the t term (25 - 4) / 2 = 10.5.
    EXPECT_FLOAT_EQ(fcsplinedx_quad(5, 0.0f, 0.5f, yl, ml, -2.0f, 5.0f), 7.0f + 10.5f);
}

// ---------------------------------------------------------------------------
// Limits far outside the grid and NaNs never reach an integer conversion.

TEST(CsplineDx, FarLimitsAndNaN) {
    // samples of x^2 on 0..4: the two tangent lines differ
    std::vector<double> y{0, 1, 4, 9, 16}, m(5);
    csplinedx_set_r8(5, 1.0, y, natural, natural, m);
    // The natural ends give slopes s1 = 4/7 and sn = 52/7 here, not the 0 and 8 of the parabola,
    // so the expected lines must use the reference's slopes.
    reference ref({0, 1, 2, 3, 4}, y, natural, natural);
    auto right_line = [&](double a, double b) {  // integral of y_N + s_N (t - x_N)
        auto F = [&](double t) { return (t - 4) * (16 + 0.5 * ref.sn * (t - 4)); };
        return F(b) - F(a);
    };
    auto left_line = [&](double a, double b) {
        auto F = [&](double t) { return t * (0 + 0.5 * ref.s1 * t); };
        return F(b) - F(a);
    };
    const double far = 1.0E20;  // (far - X0)/DX lies far beyond 2^31
    // The result is about 3.7e40, so the tolerance has to be relative.
    EXPECT_NEAR(dcsplinedx_quad(5, 0.0, 1.0, y, m, 5.0, far), right_line(5.0, far), 1e-12 * right_line(5.0, far));
    EXPECT_NEAR(dcsplinedx_quad(5, 0.0, 1.0, y, m, -far, -5.0), left_line(-far, -5.0),
                1e-12 * std::abs(left_line(-far, -5.0)));
    // The two far tails have opposite signs, about -(2/7)e12 and (26/7)e12. As the slopes differ
    // they do not cancel, and a fault in either line shows in the sum.
    double across = ref.integral(-1.0e6, 1.0e6);
    EXPECT_NEAR(dcsplinedx_quad(5, 0.0, 1.0, y, m, -1.0e6, 1.0e6), across, 1e-12 * std::abs(across));

    std::vector<float> yf = to_float(y), mf(5);
    csplinedx_set_r4(5, 1.0f, yf, 1.0E30f, 1.0E30f, mf);
    // Still beyond 2^31 in steps, but small enough for the result: about 3.7e20 fits in a float,
    // while the 3.7e40 of the 8-byte case would overflow.
    const float farf = 1.0E10f;
    double want = right_line(5.0, farf);
    EXPECT_NEAR(fcsplinedx_quad(5, 0.0f, 1.0f, yf, mf, 5.0f, farf), want, 1e-5 * want);
    EXPECT_NEAR(fcsplinedx_get(5, 0.0f, 1.0f, yf, mf, farf), ref.value(farf), 1e-5 * ref.value(farf));

    const float nf = std::numeric_limits<float>::quiet_NaN();
    // NaN is tried as the first and as the second limit, since either can be the one that an
    // ordering or clamping step drops.
    EXPECT_TRUE(std::isnan(fcsplinedx_quad(5, 0.0f, 1.0f, yf, mf, nf, 2.0f)));
    EXPECT_TRUE(std::isnan(fcsplinedx_quad(5, 0.0f, 1.0f, yf, mf, 2.0f, nf)));
    EXPECT_TRUE(std::isnan(dcsplinedx_quad(5, 0.0, 1.0, y, m, 1.0, nan_d)));
    EXPECT_TRUE(std::isnan(fcsplinedx_get(5, 0.0f, 1.0f, yf, mf, nf)));
    EXPECT_TRUE(std::isnan(dcsplinedx_get(5, 0.0, 1.0, y, m, nan_d)));
    std::vector<double> xg{0, 1, 2, 3, 4}, mg(5);
    int32_t st;
    cspline_set_r8(5, xg, y, natural, natural, mg, st);
    EXPECT_TRUE(std::isnan(dcspline_get(5, xg, y, mg, nan_d, 0)));
    EXPECT_TRUE(std::isnan(dcspline_quad(5, xg, y, mg, nan_d, 1.0)));
    EXPECT_TRUE(std::isnan(zcsplinedx_quad(5, 0.0f, 1.0f, std::vector<zfloat>(5, {1, 1}),
                                           std::vector<zfloat>(5), nf, 1.0f)
                               .imag()));

    // a table too short or a step that is not positive gives 0
    for (double step : {0.0, -1.0, nan_d}) {
        // NaN belongs with the steps that are not positive: it fails a test for step > 0, but
        // would slip past one for step <= 0.
        EXPECT_EQ(dcsplinedx_get(5, 0.0, step, y, m, 0.5), 0.0) << step;
        EXPECT_EQ(dcsplinedx_quad(5, 0.0, step, y, m, 0.5, 1.5), 0.0) << step;
    }
    // Equal spacing needs two points, so N = 1 gives 0 even though the step is valid.
    EXPECT_EQ(dcsplinedx_get(1, 0.0, 1.0, y, m, 0.5), 0.0);
    EXPECT_EQ(fcsplinedx_quad(1, 0.0f, 1.0f, yf, mf, 0.5f, 1.5f), 0.0f);
}

TEST(CsplineDx, NearKnotShortForm) {
    // limits within a few units in the last place of a knot take the short
    // form d*S; it agrees with the polynomial form to rounding
    std::vector<float> y{0.3f, 1.1f, 0.7f, 2.0f, 1.4f}, m(5);
    csplinedx_set_r4(5, 0.25f, y, 1.0E30f, 0.5f, m);
    // The float literals are widened to double, so the reference interpolates exactly the samples
    // the 4-byte routine sees, not their decimal values.
    std::vector<double> yd{0.3f, 1.1f, 0.7f, 2.0f, 1.4f};
    reference ref({1.0, 1.25, 1.5, 1.75, 2.0}, yd, natural, 0.5);
    float knot = 1.5f;
    // Distances run from exactly on the knot to 50 floats away, about 6e-6 at 1.5, so results are
    // compared on the knot, close to it and further off.
    for (int ulps : {0, 1, 5, 9, 11, 50}) {
        float up = knot, dn = knot;
        for (int k = 0; k < ulps; ++k) up = std::nextafter(up, 2.0f), dn = std::nextafter(dn, 0.0f);
        // Moving the upper limit up and the lower limit down makes each integral reach a sliver
        // past the knot into the next piece, once from either side.
        EXPECT_NEAR(fcsplinedx_quad(5, 1.0f, 0.25f, y, m, 1.1f, up), ref.integral(1.1, up), 2e-7) << ulps;
        EXPECT_NEAR(fcsplinedx_quad(5, 1.0f, 0.25f, y, m, dn, 1.9f), ref.integral(dn, 1.9), 2e-7) << ulps;
    }
    EXPECT_EQ(fcsplinedx_quad(5, 1.0f, 0.25f, y, m, 1.3f, 1.3f), 0.0f);
}

// ---------------------------------------------------------------------------

TEST(HuntBracket, AscendingAndDescending) {
    const std::vector<float> up{1, 2, 4, 8, 16, 32};
    const std::vector<float> down{32, 16, 8, 4, 2, 1};
    // The result is a position counted from 1. In an ascending table it is the number of entries
    // not above x, in a descending one the number of entries above x: x = 4 gives 3 in both.
    struct hunt_case {
        float x;
        int32_t start, up, down;
    } cases[] = {
        {0.5f, 3, 0, 6}, {1.0f, 0, 1, 5}, {3.0f, 6, 2, 4}, {4.0f, 1, 3, 3},
        {31.0f, 2, 5, 1}, {32.0f, 4, 6, 0}, {99.0f, 7, 6, 0}, {5.0f, -3, 3, 3},
    };
    for (const auto& c : cases) {
        // j carries the guess in and the answer out. Starts such as -3, 0, 6 and 7 are no usable
        // interval of a six-entry table, yet must lead to the same answer.
        int32_t j = c.start;
        hunt_bracket_r4(6, up, c.x, j);
        EXPECT_EQ(j, c.up) << c.x;
        j = c.start;
        hunt_bracket_r8(6, std::vector<double>(down.begin(), down.end()), c.x, j);
        EXPECT_EQ(j, c.down) << c.x;
    }
    int32_t j = 0;
    hunt_bracket_r4(1, up, -100.0f, j);
    // A table of one entry gives 1 even for x far below it, where a longer ascending table would
    // give 0.
    EXPECT_EQ(j, 1);
}

}  // namespace
