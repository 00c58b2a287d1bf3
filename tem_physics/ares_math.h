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

#include "common/limits.h"
#include "tem_physics/kernel_report.h"

namespace tem_physics::ares_math {

// Residual of the root search: f(x) and df/dx at x.
using residual_fn = std::function<void(float x, float& f, float& dfdx)>;
// Plain function of x for the bracketing searches.
using function_fn = std::function<float(float x)>;

// Damped Newton iteration with a backtracking line search, x within
// [xmin, xmax]. istat 0 solved (|f| <= 0.01) or stopped on a small step;
// 2 no solution after 17 steps (a message). dfdx is f'(x) at the returned x,
// ncall the number of calls of fn. The root finders add their messages to
// `messages`.
void roots(float& x, float xmin, float xmax, const residual_fn& fn, float& dfdx, int32_t& ncall,
           int32_t& istat, tem_physics::reports& messages);
// Secant iteration within bounds, handing over to root_ridder1 once the root
// is bracketed. istat 0, or 1 after 30 steps or a failed bracket.
void root_secant(const function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages);
// Ridders' method on the bracket [x1, x2] with f1 = fn(x1), f2 = fn(x2);
// ncall is incremented. istat 0, or 1 when the ends do not bracket a root.
void root_ridder1(const function_fn& fn, float x1, float x2, float f1, float f2, float tol,
                  float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages);
void swapr4(float& a, float& b);

// ---- apparent resistivity of one transient ------------------------------------

inline constexpr int32_t MXTW = tem_limits::MXTW;  // windows of a transient

// Work state of one transient, filled by ares_dbdt before any window is
// solved and read by the residuals. Window times in seconds from the
// middle of the ramp; sides, offsets and radius in metres.
struct work_state {
    int32_t iTemArray = 0;  // 1 Fixed-Loop, 2 Moving-Loop, 3 In-Loop, 4 Coincident-Loop
    float Lx = 0.0f, Ly = 0.0f;
    float A = 0.0f;    // loop area
    float R = 0.0f;    // radius of the circle of equal area
    float tau = 0.0f;  // ramp, s
    float f = 0.0f;    // base frequency, Hz
    float x = 0.0f, y = 0.0f;  // receiver in the loop's axes
    int32_t ITW = 0;   // window being solved (1-based)
    std::array<float, MXTW> FTWC{}, FTWB{}, FTWE{};
    std::array<std::array<int32_t, 3>, MXTW> ITWCMP{};
    float vobs = 0.0f;  // asinh of the observation in nV/(A m^2)
};

// Apparent resistivity (ohm-m) of every window of one transient: windows in
// ms (centre from the end of the ramp, width), ramp in microseconds,
// observations in nV/(A m^2), component flags per window (arrays 1 and 2).
// FAROBS gets 0 where no half-space matches. Returns 0, 1 input rejected,
// 2 a root search of the last window solved did not converge (its first
// failure); `messages` gets the messages for the caller to report. The
// arrays hold at least NTW entries. `work`: the caller's work state, which
// holds the transient and the last window solved after the call; null, one
// of the call's own.
[[nodiscard]] int32_t ares_dbdt(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
                                float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                                std::span<const std::array<int32_t, 3>> ITWCMP, std::span<const float> FNVOBS,
                                std::span<float> FAROBS, tem_physics::reports& messages,
                                work_state* work = nullptr);
// Checks the inputs in turn; the first out of range gives a message
// ("ARes_dBdt.ERROR") and istat 1.
void ares_check_input(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
                      float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                      int32_t& istat, tem_physics::reports& messages);
// Residuals in x = ln(sigma) for the window w.ITW: the step response at
// the window centre, and the response averaged over the window and the ramp
// with the earlier switchings of the waveform.
void fwdstep(const work_state& w, float x, float& f, float& dfdx);
void fwdramp(const work_state& w, float x, float& f, float& dfdx);

namespace detail {
// The secant search with the step optionally limited to 1 before it is
// applied (the engine's form).
void root_secant(const function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages, bool limit_step);
}  // namespace detail

}  // namespace tem_physics::ares_math
