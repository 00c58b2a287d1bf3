// Apparent resistivity of each window of the run's station: the
// half-space (equal-area circular loop) whose response, averaged over the
// window and the linear turn-off ramp and with the earlier cycles of the
// periodic waveform, equals the observed value; found window by window by a
// bounded scalar search on x = ln(sigma). Also the search itself with its
// backtracking rules, and variants of the window response nothing in the
// program calls.
//
// Module state (the pyl_ares part of the program's run_state): the window
// being solved and the observed, calculated and error values in the asinh
// scale of the last evaluation, and the memories of the backtracking rules.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "common/limits.h"

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::pyl_ares {

inline constexpr int32_t MTW = tem_limits::MXTW_INL;

struct module_state {
    int32_t iTW = 0;  // window being solved (1-based)
    std::array<float, MTW> fYObs{}, fYCalc{}, fYErr{};
    // p2_backtrack: the fraction it was last given and its phi.
    float fAlpha2 = 0.0f, fPhi2 = 0.0f;
    // p3_backtrack: the interval of uncertainty.
    float stx = 0.0f, fx = 0.0f, dx = 0.0f, sty = 0.0f, fy = 0.0f, dy = 0.0f;
    bool brackt = false;
};

// Residual callback of the search: r and d = dr/dx at x.
using fwd_t = std::function<void(float x, float& r, float& d)>;

// Solves every window of the station (dB/dt, or B for ares_b); status 0.
void ares_dbdt(run_state& run, int32_t& status);
void ares_b(run_state& run, int32_t& status);

// Window responses for window iTW at x = ln(sigma): residual in asinh scale
// over the relative error, and its derivative.
void fwdvramp(run_state& run, float x, float& r, float& d);
void fwdbramp(run_state& run, float x, float& r, float& d);
void fwdvramp1(run_state& run, float x, float& r, float& d);
float ffwdvramp(run_state& run, float x);
float ffwdvstep(run_state& run, float x);
float ffwdvramp0(run_state& run, float x);

// Sign-symmetric inverse hyperbolic sine.
float fasinh(float x);

// B transient (T per A) from a dB/dt transient (t s, V T/(s A), err %),
// anchored at the latest usable window by a late-time half-space. status 1
// when no tail or fewer than 2 spline points; the spline set-up's status.
void dbdt_to_b(float area, float a, float ramp, int32_t N, std::span<const float> t, std::span<const float> V,
               std::span<const float> err, std::span<float> B, int32_t& status);

// Damped 1-D Gauss-Newton search for r(x) = 0 within [xmin, xmax]; status 0.
// The backtracking rules keep their memories in ms.
void inv_scalar(module_state& ms, const fwd_t& fwd, float xmin, float xmax, float& x, int32_t& status);
// Next fraction of a rejected step: quadratic (j = 1), then cubic.
void p2_backtrack(module_state& ms, int32_t j, float phi0, float s0, float alpha1, float phi1, float& alpha);
// Safeguarded step inside the interval of uncertainty.
void p3_backtrack(module_state& ms, int32_t j, float phi0, float s0, float phi, float s, float& alpha);
// One step of the More-Thuente line search (cstep); info 0..4.
void p3_btstep(float& stx, float& fx, float& dx, float& sty, float& fy, float& dy, float& stp, float& fp,
               float& dp, bool& brackt, float stpmin, float stpmax, int32_t& info);

// Gauss-Legendre rule of n points (1, 3, 5, 9 or 16) mapped to [0, 1],
// weights summing to 1.
struct glq_rule {
    int32_t n;
    const float* x;
    const float* w;
};
glq_rule gauss_legendre01(int32_t n);

}  // namespace inloop_inversion::pyl_ares
