// pn_intrp: table interpolation. Each routine takes a table of np points,
// abscissae ascending (the bracket search also takes descending ones), and
// returns the value at one abscissa through its last argument.
//
// End slopes: element 0 below the first point, element 1 above the last; a
// slope of magnitude 1.0E6 or more, or NaN, means "not given" (the end
// interval is used instead). A NaN abscissa gives NaN. np < 1 gives 0 and
// its message goes to say, the caller's report (log_file::shown in a program).
//
// The linear and cubic routines each remember the interval of their last
// call as the starting guess of the next search; results never depend on it.
#pragma once

#include "common/log_file.h"

#include <array>
#include <cstdint>
#include <span>

namespace common::pn_intrp {

// Bracket index jlo (in: starting guess): for an ascending table the largest
// j with x(j) <= x, 0 below the table, np at or above its last point; for a
// descending table the largest j with x(j) > x. np <= 1 gives np.
void hunt_bracket_r4(int32_t np, std::span<const float> fxp, float fx, int32_t& jlo);
void hunt_bracket_r8(int32_t np, std::span<const double> dxp, double dx, int32_t& jlo);

// Linear interpolation; outside the table the given end slope, else the end
// interval extended. An interval of width 1.0E-20 or less gives the mean of
// its two values.
void p1intrp_r4(int32_t np, std::span<const float> fxp, std::span<const float> fyp,
                const std::array<float, 2>& fSlope, float fx, float& fy, const log_file::report_to& say);
void p1intrp_r8(int32_t np, std::span<const double> dxp, std::span<const double> dyp,
                const std::array<double, 2>& dSlope, double dx, double& dy,
                const log_file::report_to& say);

// Cubic Hermite interpolation whose node tangents blend three-point slopes
// (tension 0, exact on quadratics) with the interval's chord (tension 1,
// linear interpolation). A given end slope is also the tangent at the end
// point. Outside the table: straight on with the end tangent. An interval
// of width 1.0E-5 or less gives the mean of its two values.
void p2intrp_r4(int32_t np, std::span<const float> fxp, std::span<const float> fyp,
                const std::array<float, 2>& fSlope, float ftension, float fx, float& fy,
                const log_file::report_to& say);
void p2intrp_r8(int32_t np, std::span<const double> dxp, std::span<const double> dyp,
                const std::array<double, 2>& dSlope, double dtension, double dx, double& dy,
                const log_file::report_to& say);

// The same on ordinates at x0 + (i - 1) * dx, central-difference tangents
// (tension 0 is a Catmull-Rom spline); the end values hold from one spacing
// beyond the table on. A zero spacing gives the first ordinate.
void p2intrp0_dx_r4(int32_t np, float fx0, float fdx, std::span<const float> fyp,
                    float ftension, float fx, float& fy, const log_file::report_to& say);
void p2intrp0_dx_r8(int32_t np, double dx0, double ddx, std::span<const double> dyp,
                    double dtension, double dx, double& dy, const log_file::report_to& say);

// The say of a caller that never hands over an empty table (it checks np
// first): there is then nothing to report, and it reports nothing.
extern const log_file::report_to table_never_empty;

// Forgets the remembered intervals (tests; a run starts with none).
void reset();

// ---------------------------------------------------------------------------
// Polynomial coefficients and Lagrange interpolation (pn_intrp_poly.cpp)

// fcp(1..n): coefficients, constant term first, of the polynomial through
// the n points (fxp, fyp) with distinct abscissae; n < 1 writes nothing.
void pn_polycoef(int32_t n, std::span<const float> fxp, std::span<const float> fyp, std::span<float> fcp);
void pn_polycoef_r8(int32_t n, std::span<const double> dxp, std::span<const double> dyp, std::span<double> dcp);
// fcp(1) + fcp(2)*x + ... + fcp(n)*x^(n-1); 0 for n <= 0.
float fpn_polyvalue(int32_t n, std::span<const float> fcp, float x);
// The interpolating polynomial through (fxp, ffp) at x in Lagrange form: its
// value for ideriv 0, its first derivative otherwise; 0 for n <= 0.
void pn_lagrange(int32_t n, std::span<const float> fxp, std::span<const float> ffp, int32_t ideriv, float x,
                 float& result);

}  // namespace common::pn_intrp
