/*
 * Answers points on an equally spaced cubic spline, leaving the spline arithmetic to the shared
 * core. The y2a that splineequaldx fills goes to fsplineintrpequaldx with the same n, dx and ya. A
 * point outside the grid fills the caller's warning, and the run-wide counters decide where that
 * message goes until reset() clears them.
 */
#include "numerics/spl_intrp.h"

#include <cmath>
#include <string>
#include <utility>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "numerics/cspline_core.h"

namespace spl_intrp {

int32_t nwarn_below = 0;
int32_t nwarn_above = 0;

void reset() { nwarn_below = nwarn_above = 0; }

namespace {

void warn(bool below, float x, float x0, float xn, log_file::message& warning) {
    // A value that cannot be formatted becomes twelve asterisks, the width of the G12.4 field.
    auto field = [](float v) { return fortran_format::write("(G12.4)", {v}).value_or(std::string(12, '*')); };
    log_file::message m{{"WARNING: X=" + field(x) + (below ? " too small" : " too large") + " in fSplineIntrpEqualDX.",
                         "Valid range is" + field(x0) + "<= X <=" + field(xn),
                         below ? "Y set equal to YA(1)" : "Y set equal to YA(N)"}};
    int32_t& count = below ? nwarn_below : nwarn_above;
    ++count;
    // The user sees the first of each kind; the later ones are filed.
    if (count > 1) m.to = log_file::channel::error_file;
    warning = std::move(m);
}

}  // namespace

void splineequaldx(int32_t n, float dx, std::span<const float> ya, float yp1, float ypn, std::span<float> y2a) {
    cspline::core::need(ya, n), cspline::core::need(y2a, n);
    cspline::core::solve_dx(n, dx, ya.data(), yp1, ypn, y2a.data(), true);
}

float fsplineintrpequaldx(int32_t n, float x0, float dx, std::span<const float> ya, std::span<const float> y2a,
                          float x, log_file::message& warning) {
    using namespace cspline::core;
    need(ya, n), need(y2a, n);
    // Tested before the end node or a sample is used; a refused grid gives 0 and leaves warning as
    // it was.
    if (!dx_usable(n, dx)) return 0.0f;
    const float xn = last_node(n, x0, dx);
    if (x < x0) {
        warn(true, x, x0, xn, warning);
        return ya[0];
    }
    if (x > xn) {
        warn(false, x, x0, xn, warning);
        return ya[n - 1];
    }
    // x is in [x0, xN] (or NaN, which comes out of the first piece as NaN)
    return dx_piece(ya.data(), y2a.data(), interval_of(x, x0, dx, 1, n - 1), x0, dx, x);
}

}  // namespace spl_intrp
