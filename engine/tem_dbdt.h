// The engine's layered-earth inversion of one sounding: the responses of
// the current model, the starting model of a sounding without one, the
// residual and Jacobian callbacks that the least-squares minimiser drives,
// the apparent resistivities of the observed and the model transients, and
// the equivalent half-space approximation of the Jacobian's data rows for
// soundings that carry vertical components only.
//
// The half-space approximation: each window takes the conductivity of a
// half-space from the layers above a depth that grows with its time; the
// loop becomes a circular loop of equal area and the receiver its distance
// from the centre; a layer's derivative is its share of the half-space's
// sensitivity kernel, integrated over the layer's depth range and averaged
// over the linear turn-off ramp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>

#include "common/limits.h"
#include "engine/tem_data.h"
#include "numerics/minpack.h"

namespace engine {
struct run_state;
}

namespace engine::tem_dbdt {

inline constexpr int32_t MXTW = tem_limits::MXTW;

// Data rows 1..NTW, columns 1..NL of the Jacobian (weights applied) from the
// equivalent half-space of the working model. May widen the working
// half-space thickness to 1.5 times the layer above.
void vzhalf_ajac(run_state& run, minpack::mat_view FAJAC);
// Derivative of a window's vertical response with respect to ln(sigma_j) of
// one layer (thickness h, mid-depth zc) in the half-space sigma, averaged
// over the ramp after time t.
float ffdvdsramp(float ramp, float a, float r0, float sigma, float sigmaj, float h, float zc, float t);
// The half-space kernel at scaled time tau = t/(mu0 sigma) and depth z, for
// loop radius a and receiver offset r0.
float ffdvds(float tau, float z, float a, float r0);
// Its integrand at wavenumber lambda.
float ffdvdskernel(float lambda, float tau, float z, float a, float r0);
// Euler's transformation of an alternating series, one term per call;
// jterm 1 starts a new series; nterm carries the terms kept from call to call.
void eulsum(double& sum, double term, int32_t jterm, std::span<double> wksp, int32_t& nterm);
float fbessj0(float x);
float fbessj1(float x);
double derfcr8(double x);

inline constexpr int32_t MXLAYER = tem_limits::MXLAYER;

// ---- starting model ------------------------------------------------------------

// A uniform half-space of the mean observed apparent resistivity over about
// eight layers per decade of the sounding's time span, thicknesses growing
// geometrically down to the depth the latest window sees.
void starting_model(tem_data::data& td);
// Thicknesses thk1, r thk1, r^2 thk1, ... of nl layers adding up to zmax, and
// their mid-depths. nl is raised to 2 and thk1 may be lowered to zmax/2.
void make_thk(int32_t mxl, int32_t& nl, float& thk1, float zmax, std::span<float> fzdepth, std::span<float> fthk);
// (1 - r^nl)/(1 - r) - zmax/thk1 and its derivative with respect to r.
float fthkfwd(float r, int32_t nl, float thk1, float zmax);
float fthkdfdh(float r, int32_t nl);

// ---- residual and Jacobian callbacks ---------------------------------------------

// In a worker of a run side by side, the forward model's threads take the
// CPUs that the soundings still running leave (at most 8); elsewhere the
// forward model keeps its own setting.
void share_cores(run_state& run);

// The minimiser's residual callback: the residuals of FPR into FDR, its
// model left in the working layers (the forward model's caches and the
// computed rows keep what the Jacobian reuses); the sounding record and the
// working response are the run's, which takes the accepted model's.
// iflag comes back -1 (and FDR all zero) for a parameter that is not a
// number or lies outside [-40, 40], when a layer resistivity had to be
// clamped, when the forward model failed, or when the row or parameter
// count does not fit the working set (reported to the run); otherwise
// unchanged. It neither logs nor draws: that is the iteration observer's.
void quolafwd(run_state& run, int32_t NDR, int32_t NP, std::span<const float> FPR, std::span<float> FDR,
              int32_t& iflag);
// The minimiser's Jacobian callback: data rows from the equivalent
// half-space, fresh analytic derivatives (flags up to 2) or the derivatives
// stored at flag 2 (later flags); constraint rows from the entry lists.
// iflag comes back -1 as from quolafwd, and also when a derivative failed.
void quolajac(run_state& run, int32_t NDR, int32_t NP, std::span<const float> FPR, minpack::mat_view FAJAC,
              int32_t& iflag);
// The two in the minimiser's form, working on the run (held by reference:
// it outlives every fit).
minpack::fcn_t residual_callback(run_state& run);
minpack::jac_t jacobian_callback(run_state& run);
// ---- progress of a fit -----------------------------------------------------------

// One accepted iteration of a sounding's fit as its observer is told it: its
// number (0: the model the fit starts from), the parameter vector and its
// residuals, and the root mean square of the data rows (fdmis), of the
// constraint rows (fmmis) and of all rows (fimis).
struct iteration_report {
    int32_t iteration = 0;
    int32_t NP = 0;
    std::span<const float> FPR;
    int32_t NDR = 0;
    std::span<const float> FDR;
    float fdmis = 0.0f, fmmis = 0.0f, fimis = 0.0f;
};
// What logs and draws the fits' progress, installed by the program in the
// run (none as constructed: nothing is logged or drawn). It is told each
// iteration the minimiser accepts, never a trial step it refuses.
using iteration_observer = std::function<void(const iteration_report&)>;
// Tells the run's observer of iteration `iteration` at FPR, whose residuals
// FDR are those of the last residual evaluation (its model is the working
// one).
void report_iteration(run_state& run, int32_t iteration, int32_t NP, std::span<const float> FPR, int32_t NDR,
                      std::span<const float> FDR);

// The part run.tem_dbdt of the run: the responses of the last forward run
// per kept window, in V/(A m2) for one transmitter turn (the vertical
// component for vertical-only soundings, FVXYZMOD[w-1][c-1] otherwise), and
// the observer of the fits.
struct data {
    std::array<float, MXTW> FVZMOD{};
    std::array<std::array<float, 3>, MXTW> FVXYZMOD{};
    iteration_observer observer;
};

// A window-by-layer block of such a matrix (A(i, j), i = 1..NTW, j = 1..NL)
// against window time and layer depth, for inspection.
void printa(const tem_data::data& td, std::ostream& out, int32_t NL, int32_t NTW, minpack::mat_view A);

// ---- apparent resistivities -------------------------------------------------------

// FAROBS(1..NTW) from FVOBS, FARMOD(1..NTW) from FVMOD of the working set;
// entries beyond NTW become 0. The status is that of the apparent-resistivity
// routine.
[[nodiscard]] int32_t update_arobs(tem_data::data& td);
[[nodiscard]] int32_t update_armod(tem_data::data& td);

}  // namespace engine::tem_dbdt
