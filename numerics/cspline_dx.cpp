// Cubic splines on equally spaced abscissae, 4-byte and 8-byte.
#include "numerics/cspline.h"
#include "numerics/cspline_core.h"

namespace cspline {

using core::need;

// The final false makes an end natural when its slope exceeds 1E20 in magnitude, with either sign.
// A single point gets second derivative 0. fypp must not overlap fya, whose ordinates are still
// being read while fypp is filled.
void csplinedx_set_r4(int32_t n, float fdx, std::span<const float> fya, float fyp1, float fypn,
                      std::span<float> fypp) {
    need(fya, n), need(fypp, n);
    core::solve_dx(n, fdx, fya.data(), fyp1, fypn, fypp.data(), false);
}

void csplinedx_set_r8(int32_t n, double ddx, std::span<const double> dya, double dyp1, double dypn,
                      std::span<double> dypp) {
    need(dya, n), need(dypp, n);
    core::solve_dx(n, ddx, dya.data(), dyp1, dypn, dypp.data(), false);
}

// Fewer than two points or a step not above zero give 0; beyond either end the spline goes on as a
// straight line. With n = 5, fx0 = 0, fdx = 0.5 and fx = 1.2, floor(2.4) + 1 picks piece 3, whose
// left weight is (1.5 - 1.2)/0.5 = 0.6.
float fcsplinedx_get(int32_t n, float fx0, float fdx, std::span<const float> fya, std::span<const float> fypp,
                     float fx) {
    need(fya, n), need(fypp, n);
    return core::dx_get(n, fx0, fdx, fya.data(), fypp.data(), fx);
}

double dcsplinedx_get(int32_t n, double dx0, double ddx, std::span<const double> dya, std::span<const double> dypp,
                      double dx) {
    need(dya, n), need(dypp, n);
    return core::dx_get(n, dx0, ddx, dya.data(), dypp.data(), dx);
}

float fcsplinedx_quad(int32_t n, float fx0, float fdx, std::span<const float> fya, std::span<const float> fypp,
                      float fa, float fb) {
    need(fya, n), need(fypp, n);
    return core::dx_quad(n, fx0, fdx, fya.data(), fypp.data(), fa, fb);
}

double dcsplinedx_quad(int32_t n, double dx0, double ddx, std::span<const double> dya,
                       std::span<const double> dypp, double da, double db) {
    need(dya, n), need(dypp, n);
    return core::dx_quad(n, dx0, ddx, dya.data(), dypp.data(), da, db);
}

// The plan holds nothing of the ordinates, so one plan serves any number of splines on the same
// grid and limits.
void csplinedx_quad_plan_r4(int32_t n, float fx0, float fdx, float fa, float fb, dx_quad_plan<float>& plan) {
    core::plan_dx_quad(n, fx0, fdx, fa, fb, plan);
}

void csplinedx_quad_plan_r8(int32_t n, double dx0, double ddx, double da, double db, dx_quad_plan<double>& plan) {
    core::plan_dx_quad(n, dx0, ddx, da, db, plan);
}

// The arrays must belong to the grid the plan was made for; only their length is checked, against
// plan.n.
float fcsplinedx_quad_apply(const dx_quad_plan<float>& plan, std::span<const float> fya,
                            std::span<const float> fypp) {
    need(fya, plan.n), need(fypp, plan.n);
    return core::apply_dx_quad(plan, fya.data(), fypp.data());
}

double dcsplinedx_quad_apply(const dx_quad_plan<double>& plan, std::span<const double> dya,
                             std::span<const double> dypp) {
    need(dya, plan.n), need(dypp, plan.n);
    return core::apply_dx_quad(plan, dya.data(), dypp.data());
}

}  // namespace cspline
