// Apparent resistivity of TEM transients: the resistivity of the homogeneous
// half-space whose response matches each observed time window, found by a
// root search on x = ln(sigma).
//
// The front end's units: window times in ms, ramp in microseconds,
// observations in nV/(A m^2). The engine's twin in SI units is tem_ares.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace ares_math {

// Residual of the root search: f(x) and df/dx at x.
using residual_fn = std::function<void(float x, float& f, float& dfdx)>;
// Plain function of x for the bracketing searches.
using function_fn = std::function<float(float x)>;

// Damped Newton iteration with a backtracking line search, x within
// [xmin, xmax]. istat 0 solved (|f| <= 0.01) or stopped on a small step;
// 2 no solution after 17 steps (reported). dfdx is f'(x) at the returned x,
// ncall the number of calls of fn.
void roots(float& x, float xmin, float xmax, const residual_fn& fn, float& dfdx, int32_t& ncall,
           int32_t& istat);
// Secant iteration within bounds, handing over to root_ridder1 once the root
// is bracketed. istat 0, or 1 after 30 steps or a failed bracket.
void root_secant(const function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat);
// Ridders' method on the bracket [x1, x2] with f1 = fn(x1), f2 = fn(x2);
// ncall is incremented. istat 0, or 1 when the ends do not bracket a root.
void root_ridder1(const function_fn& fn, float x1, float x2, float f1, float f2, float tol,
                  float& xroot, int32_t& ncall, int32_t& istat);
void swapr4(float& a, float& b);

namespace detail {
// The secant search with the step optionally limited to 1 before it is
// applied (the engine's form).
void root_secant(const function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, bool limit_step);
}  // namespace detail

}  // namespace ares_math
