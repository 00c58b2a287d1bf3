/*
 * Evaluates tabulated curves at one abscissa by linear or cubic Hermite interpolation, with one
 * template per method serving both the 4-byte and the 8-byte entry points. The linear and cubic
 * paths first deal with short tables and NaN, then find the interval, through hunt when X lies
 * strictly between the end points, and compute from its nodes. Their last interval sits in
 * file-level variables, one per routine and precision, so two calls of the same routine must not
 * run at the same time, nor reset beside them. The evenly spaced form gets its interval by
 * division and keeps no state.
 */
#include "common/pn_intrp.h"

#include "common/log_file.h"
#include "common/sort_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace common::pn_intrp {
namespace {

using sort_util::detail::limit;

// The last interval of each routine: 1 for the linear, 0 (no guess) for the cubic.
int32_t jlast_p1_r4 = 1, jlast_p1_r8 = 1, jlast_p2_r4 = 0, jlast_p2_r8 = 0;

// Widens a bracket outwards from the guess in doubling steps, then bisects it, so a guess near the
// answer costs few comparisons. With np = 100, guess 10 and answer 37, the upper end tries 11, 13,
// 17, 25 and 41; bisection of 25..41 then ends at 37. A NaN X is never on the low side and ends at
// np.
template <class T>
void hunt(int32_t np, std::span<const T> x, T X, int32_t& jlo) {
    if (np <= 1) {
        jlo = np;
        return;
    }
    np = limit(np, x);
    if (np <= 1) {
        jlo = np;
        return;
    }
    // Equal end values count as descending. The two comparisons treat ties differently: X = 2
    // gives 2 in the table 1, 2, 3 but 1 in the table 3, 2, 1.
    const bool ascending = x[np - 1] > x[0];
    // X on the low side of point j.
    auto low = [&](int32_t j) { return ascending ? X < x[j - 1] : X >= x[j - 1]; };
    int32_t lo, hi;
    // A guess outside 1..np, such as the cubic's initial 0 or one left by a longer table, is
    // dropped and the whole table is bisected.
    if (jlo < 1 || jlo > np) {
        lo = 0;
        hi = np + 1;
    } else {
        int32_t step = 1;
        if (!low(jlo)) {
            lo = jlo;
            for (;;) {
                hi = lo + step;
                if (hi > np) {
                    hi = np + 1;
                    break;
                }
                if (low(hi)) break;
                lo = hi;
                step *= 2;
            }
        } else {
            hi = jlo;
            for (;;) {
                lo = hi - step;
                if (lo < 1) {
                    lo = 0;
                    break;
                }
                if (!low(lo)) break;
                hi = lo;
                step *= 2;
            }
        }
    }
    // Throughout, lo is not on the low side and hi is. The ends 0 and np + 1 stand for points
    // beyond the table; m lies strictly between them, so neither is ever looked up.
    while (hi - lo > 1) {
        const int32_t m = (lo + hi) / 2;
        if (low(m)) {
            hi = m;
        } else {
            lo = m;
        }
    }
    jlo = lo;
}

// No table (reported, 0) or a single point (its value everywhere).
template <class T>
bool small_table(int32_t np, std::span<const T> y, T& fy, std::string_view error,
                 const log_file::report_to& say) {
    if (np < 1) {
        say(log_file::message{{std::string(error)}});
        fy = 0;
        return true;
    }
    if (np == 1) {
        fy = y[0];
        return true;
    }
    return false;
}

// The bound is on the magnitude, so a missing value of -1.0E32 also counts as not given.
template <class T>
bool slope_given(T s) { return std::fabs(s) < T(1.0e6); }  // false for NaN

template <class T>
void linear(int32_t np, std::span<const T> x, std::span<const T> y, const std::array<T, 2>& slope,
            T X, T& fy, int32_t& jlast, std::string_view error, const log_file::report_to& say) {
    np = np < 1 ? np : limit(np, x, y);
    if (small_table(np, y, fy, error, say)) return;
    // Tested before the search: NaN fails both end comparisons and would reach hunt, and a narrow
    // last interval would then return a mean instead of NaN. The remembered interval stays
    // untouched.
    if (std::isnan(X)) {
        fy = X;
        return;
    }
    if (X <= x[0]) {
        jlast = 1;
        if (slope_given(slope[0])) {
            fy = (X - x[0]) * slope[0] + y[0];
            return;
        }
    } else if (X >= x[np - 1]) {
        // Intervals are numbered by their left point from 1, so the last is np - 1. Without a
        // given slope control falls through to the interpolation below, where f above 1 (or below
        // 0 at the other end) extends the end interval.
        jlast = np - 1;
        if (slope_given(slope[1])) {
            fy = (X - x[np - 1]) * slope[1] + y[np - 1];
            return;
        }
    } else {
        hunt(np, x, X, jlast);
    }
    // hunt may return 0 or np, which name no interval; the clamp keeps both J - 1 and J inside the
    // arrays.
    const int32_t J = std::clamp(jlast, 1, np - 1);  // whatever the table's order
    const T H = x[J] - x[J - 1];
    if (std::fabs(H) <= T(1.0e-20)) {
        fy = T(0.5) * (y[J - 1] + y[J]);
        return;
    }
    const T f = (X - x[J - 1]) / H;
    fy = (T(1) - f) * y[J - 1] + f * y[J];
}

// Hermite cubic on [0, 1]: values y0, y1 and tangents m0, m1 scaled by the interval.
template <class T>
T hermite(T t, T y0, T y1, T m0, T m1) {
    const T h00 = (T(2) * t + T(1)) * (T(1) - t) * (T(1) - t);
    const T h01 = t * t * (T(3) - T(2) * t);
    const T h10 = t * (T(1) - t) * (T(1) - t);
    const T h11 = t * t * (t - T(1));
    return h00 * y0 + h01 * y1 + h10 * m0 + h11 * m1;
}

template <class T>
void cubic(int32_t np, std::span<const T> x, std::span<const T> y, const std::array<T, 2>& slope,
           T tension, T X, T& fy, int32_t& jlast, std::string_view error, const log_file::report_to& say) {
    const T narrow = T(1.0e-5);
    np = np < 1 ? np : limit(np, x, y);
    if (small_table(np, y, fy, error, say)) return;
    // Two points make one straight line, inside and outside the table; slope, tension and jlast
    // are not used. A NaN X needs no test here, since it carries through the product.
    if (np == 2) {
        const T S = (x[1] - x[0] > narrow) ? (y[1] - y[0]) / (x[1] - x[0]) : T(0);
        fy = (X - x[0]) * S + y[0];
        return;
    }
    if (std::isnan(X)) {
        fy = X;
        return;
    }
    // 1-based views of the table
    auto xx = [&](int32_t k) { return x[k - 1]; };
    auto yy = [&](int32_t k) { return y[k - 1]; };
    int32_t J;
    if (X <= xx(1)) {
        J = 1;
    } else if (X >= xx(np)) {
        J = np - 1;
    } else {
        hunt(np, x, X, jlast);
        J = std::clamp(jlast, 1, np - 1);
    }
    jlast = J;
    const T H = xx(J + 1) - xx(J);
    // Precedes the end cases, so an X outside the table also gets the mean when the end interval
    // is this narrow.
    if (H <= narrow) {
        fy = T(0.5) * (yy(J) + yy(J + 1));
        return;
    }
    const T chord = (yy(J + 1) - yy(J)) / H;
    T d1;
    if (J == 1) {
        d1 = slope_given(slope[0]) ? slope[0] : chord;
    } else {
        const T h1 = xx(J) - xx(J - 1);
        // Slope at point J of the parabola through J - 1, J and J + 1. For x = 1, 2, 4 and y = 1,
        // 4, 16 (h1 = 1, H = 2) it is -2/3 + 2 + 8/3 = 4, the slope of x squared at 2. A narrow
        // neighbour would blow up the divisions, hence the chord.
        d1 = (h1 <= narrow) ? chord
                            : -H / (h1 * (h1 + H)) * yy(J - 1) + (H - h1) / (h1 * H) * yy(J) +
                                  h1 / (H * (h1 + H)) * yy(J + 1);
    }
    if (J == 1 && X <= xx(1)) {
        fy = d1 * (X - xx(1)) + yy(1);
        return;
    }
    T d2;
    if (J + 1 == np) {
        d2 = slope_given(slope[1]) ? slope[1] : chord;
    } else {
        const T H2 = xx(J + 2) - xx(J + 1);
        d2 = (H2 <= narrow) ? chord
                            : -H2 / (H * (H + H2)) * yy(J) + (H2 - H) / (H * H2) * yy(J + 1) +
                                  H / (H2 * (H + H2)) * yy(J + 2);
    }
    if (J + 1 == np && X >= xx(np)) {
        fy = d2 * (X - xx(np)) + yy(np);
        return;
    }
    const T t = (X - xx(J)) / H;
    const T dy = yy(J + 1) - yy(J);
    // The tangents are per unit of t, which runs from 0 to 1 across the interval, so a slope is
    // multiplied by H while dy already has that scale.
    const T m0 = (T(1) - tension) * d1 * H + tension * dy;
    const T m1 = (T(1) - tension) * d2 * H + tension * dy;
    fy = hermite(t, yy(J), yy(J + 1), m0, m1);
}

// A negative dx works too, as its sign cancels in both quotients: x0 = 10, dx = -2, X = 7 gives q
// = 1.5, I = 2, XI = 8 and t = 0.5.
template <class T>
void cubic_even(int32_t np, T x0, T dx, std::span<const T> y, T tension, T X, T& fy,
                std::string_view error, const log_file::report_to& say) {
    np = np < 1 ? np : limit(np, y);
    if (small_table(np, y, fy, error, say)) return;
    if (dx == T(0)) {
        fy = y[0];
        return;
    }
    T q = (X - x0) / dx;
    if (std::isnan(q)) {
        fy = std::numeric_limits<T>::quiet_NaN();
        return;
    }
    // Beyond one spacing past either end every ordinate used is the end
    // value: the quotient is clamped there before it becomes an integer.
    bool clamped = false;
    // Converting a floating value beyond the int32_t range is undefined, so a huge or infinite
    // quotient must be cut before the cast.
    if (q < T(-1)) {
        q = T(-1);
        clamped = true;
    } else if (q > static_cast<T>(np + 1)) {
        q = static_cast<T>(np + 1);
        clamped = true;
    }
    const auto I = static_cast<int32_t>(std::floor(q)) + 1;
    const T XI = x0 + dx * static_cast<T>(I - 1);
    // Neighbours past either end repeat the end ordinate, so the four-point formula needs no
    // separate end cases.
    auto yc = [&](int32_t k) { return y[std::clamp(k, 1, np) - 1]; };
    const T y0 = yc(I - 1), y1 = yc(I), y2 = yc(I + 1), y3 = yc(I + 2);
    const T D1 = T(0.5) * (y2 - y0);
    const T D2 = T(0.5) * (y3 - y1);
    // X itself was not clamped, so the quotient could still be huge; t = 0 picks y1, which is the
    // end ordinate there.
    const T t = clamped ? T(0) : (X - XI) / dx;
    const T m0 = (T(1) - tension) * D1 + tension * (y2 - y1);
    const T m1 = (T(1) - tension) * D2 + tension * (y2 - y1);
    fy = hermite(t, y1, y2, m0, m1);
}

}  // namespace

void hunt_bracket_r4(int32_t np, std::span<const float> fxp, float fx, int32_t& jlo) {
    hunt(np, fxp, fx, jlo);
}
void hunt_bracket_r8(int32_t np, std::span<const double> dxp, double dx, int32_t& jlo) {
    hunt(np, dxp, dx, jlo);
}

void p1intrp_r4(int32_t np, std::span<const float> fxp, std::span<const float> fyp,
                const std::array<float, 2>& fSlope, float fx, float& fy, const log_file::report_to& say) {
    linear(np, fxp, fyp, fSlope, fx, fy, jlast_p1_r4,
           "P1Intrp_R4.ERROR: NP<1, no tabulated values to interpolate.", say);
}
void p1intrp_r8(int32_t np, std::span<const double> dxp, std::span<const double> dyp,
                const std::array<double, 2>& dSlope, double dx, double& dy,
                const log_file::report_to& say) {
    linear(np, dxp, dyp, dSlope, dx, dy, jlast_p1_r8,
           "P1Intrp_R8.ERROR: NP<1, no tabulated values to interpolate.", say);
}

void p2intrp_r4(int32_t np, std::span<const float> fxp, std::span<const float> fyp,
                const std::array<float, 2>& fSlope, float ftension, float fx, float& fy,
                const log_file::report_to& say) {
    cubic(np, fxp, fyp, fSlope, ftension, fx, fy, jlast_p2_r4, "P2Intrp_R4.ERROR: NP < 1", say);
}
void p2intrp_r8(int32_t np, std::span<const double> dxp, std::span<const double> dyp,
                const std::array<double, 2>& dSlope, double dtension, double dx, double& dy,
                const log_file::report_to& say) {
    cubic(np, dxp, dyp, dSlope, dtension, dx, dy, jlast_p2_r8, "P2Intrp_R8.ERROR: NP < 1", say);
}

void p2intrp0_dx_r4(int32_t np, float fx0, float fdx, std::span<const float> fyp,
                    float ftension, float fx, float& fy, const log_file::report_to& say) {
    cubic_even(np, fx0, fdx, fyp, ftension, fx, fy, "P2Intrp0_DX_R4.ERROR: NP < 1", say);
}
void p2intrp0_dx_r8(int32_t np, double dx0, double ddx, std::span<const double> dyp,
                    double dtension, double dx, double& dy, const log_file::report_to& say) {
    cubic_even(np, dx0, ddx, dyp, dtension, dx, dy, "P2Intrp0_DX_R8.ERROR: NP < 1", say);
}

// An empty table passed with this still yields 0, only without a message.
const log_file::report_to table_never_empty = [](const log_file::message&) {};

void reset() {
    jlast_p1_r4 = jlast_p1_r8 = 1;
    jlast_p2_r4 = jlast_p2_r8 = 0;
}

}  // namespace common::pn_intrp
