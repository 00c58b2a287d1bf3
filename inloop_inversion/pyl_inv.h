// The layered inversion of the in-loop program: the line driver over the
// station segment and the station inversion in eight passes of the
// single-precision minimiser with the forward model's derivatives as its
// Jacobian, the passes after the first from random starts.
// The residual routine is the problem; what is shown between passes (log
// lines, the model plot, a cancel) is an observer the program installs.
// The driver's state (random sequence, observer, the passes' work) is the
// pyl_inv part of the program's run_state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_data.h"
#include "numerics/minpack.h"

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::pyl_inv {

inline constexpr int32_t NPASS = 8;
inline constexpr int32_t MPAR = pyl_data::MPAR;
inline constexpr int32_t MRES = pyl_data::MPAR + pyl_data::MTW;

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

// What a pass may spend, in forward runs: the residual evaluations and, as
// a difference Jacobian would cost, NP for each Jacobian.
struct pass_budget {
    int32_t limit = 0, used = 0;
};

// Working data of the station inversion.
struct work {
    pyl_data::par_array fLogErr{}, fLo{}, fHi{};
    std::array<float, MRES> fvec{}, fvecPlot{};
    std::array<std::array<float, MPAR>, NPASS> pass{};
    std::array<float, NPASS> rms{};
    std::array<ivx_data::hm1d, NPASS + 1> plot;
};

struct data {
    // The random restarts: one sequence for the run, default seed 5489.
    std::mt19937 rng;
    pass_observer observer;
    line_position position;  // of the station being inverted
    // The parameters of the last residual evaluation, whose forward run the
    // Jacobian's derivatives reuse.
    std::array<float, MPAR> last_pr{};
    int32_t last_n = -1;
    pass_budget budget;
    work w;
};

void set_pass_observer(run_state& run, pass_observer obs);

// r = (draw >> 8) * 2^-24 in [0, 1) from the run's sequence.
void set_seed(run_state& run, uint32_t seed);
float draw_uniform(run_state& run);

// Inverts the soundings whose station lies in dStnBeg..dStnEnd; stores each
// result in hL1D. Each sounding's log lines begin with "Sounding k of N"; a
// sounding that cannot be loaded or inverted is skipped with a log line.
// The forward runs that marked windows are added to the run's noise tally
// (run.pyl_fwd1d.noise). The soundings are inverted side by side, each in a
// worker process of its own (side_by_side), and come out, with what they
// log and show and the random sequence they use, as one after another
// would; the window stays painted meanwhile. Status 3 after a close
// request; 1 when a worker ended without its result (reported, nothing
// stored from there on); else 0.
void inv_line_segment_to_l1d(run_state& run, int32_t& status);
// The sounding loaded in the station state, from the layer model loaded
// there. Status 0; 1 when its parameters cannot be set up; 3 from the
// observer.
void inv_stn_to_l1d(run_state& run, int32_t& status);
// Residuals: asinh-scaled data misfits and one damping row per parameter.
void pyl_lmdfwd(run_state& run, int32_t m, int32_t n, std::span<const float> pr, std::span<float> fvec, int32_t& flag);
// Their Jacobian, from the forward model's derivatives at pr (a forward run
// first unless the last residual evaluation was at pr). flag -1 when the
// derivatives could not be had.
void pyl_lmdjac(run_state& run, int32_t m, int32_t n, std::span<const float> pr, minpack::mat_view fjac, int32_t& flag);
void pr_to_hm1d(run_state& run, int32_t m, int32_t n, std::span<const float> pr, ivx_data::hm1d& rec);

// Ridge-regression restarts and the model condensation: kept beside the
// working path, nothing calls them.
void inv_stn_to_l1d0(run_state& run, int32_t& status);
void pylmodeldr(run_state& run, int32_t n, std::span<const float> pr, int32_t m, std::span<float> d);
void pyl_starting_model0(pyl_data::station& st, int32_t& status);

}  // namespace inloop_inversion::pyl_inv
