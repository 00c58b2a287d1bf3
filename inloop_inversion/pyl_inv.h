// The layered inversion of the in-loop program: the line driver over the
// station segment and the station inversion in eight passes of the
// single-precision minimiser with the forward model's derivatives as its
// Jacobian, the passes after the first from random starts.
// The residual routine is the problem; what is shown between passes (log
// lines, the model plot, a cancel) is an observer the program installs.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "inloop_inversion/ivx_models.h"
#include "numerics/minpack.h"

namespace inloop_inversion::pyl_inv {

inline constexpr int32_t NPASS = 8;

// Where the station being inverted stands in its line: sounding k of the
// N of the segment (0 of 0 for a station inverted by itself).
struct line_position {
    int32_t k = 0, N = 0;
};
// Called after each pass with the plot list: the start model in entry 1
// and pass p in entry p + 1 (n entries filled). A return of 3 is a close
// request: the station inversion ends with that status.
using pass_observer =
    std::function<int32_t(int32_t n, std::span<const ivx_data::hm1d> entries, line_position at)>;
void set_pass_observer(pass_observer obs);

// The random restarts: one std::mt19937 for the run, default seed 5489;
// r = (draw >> 8) * 2^-24 in [0, 1).
void set_seed(uint32_t seed);
float draw_uniform();

// Inverts the soundings whose station lies in dStnBeg..dStnEnd; stores each
// result in hL1D. Each sounding's log lines begin with "Sounding k of N"; a
// sounding that cannot be loaded or inverted is skipped with a log line.
// The forward runs that marked windows are added to pyl_fwd1d::ms.noise. The soundings are inverted side by side, each in a
// worker process of its own (side_by_side), and come out, with what they
// log and show and the random sequence they use, as one after another
// would. Status 3 after a close request; 1 when a worker ended without its
// result (reported, nothing stored from there on); else 0.
void inv_line_segment_to_l1d(int32_t& status);
// The sounding loaded in the station state, from the layer model loaded
// there. Status 0; 1 when its parameters cannot be set up; 3 from the
// observer.
void inv_stn_to_l1d(int32_t& status);
// Residuals: asinh-scaled data misfits and one damping row per parameter.
void pyl_lmdfwd(int32_t m, int32_t n, std::span<const float> pr, std::span<float> fvec, int32_t& flag);
// Their Jacobian, from the forward model's derivatives at pr (a forward run
// first unless the last residual evaluation was at pr). flag -1 when the
// derivatives could not be had.
void pyl_lmdjac(int32_t m, int32_t n, std::span<const float> pr, minpack::mat_view fjac, int32_t& flag);
void pr_to_hm1d(int32_t m, int32_t n, std::span<const float> pr, ivx_data::hm1d& rec);

// Ridge-regression restarts and the model condensation: kept beside the
// working path, nothing calls them.
void inv_stn_to_l1d0(int32_t& status);
void pylmodeldr(int32_t n, std::span<const float> pr, int32_t m, std::span<float> d);
void pyl_starting_model0(int32_t& status);

}  // namespace inloop_inversion::pyl_inv
