// Station plots nothing in the program's working path calls: the sounding in
// the station state against a layered model evaluated through the smooth-model
// kernel (pyl_plot), and the state of a smooth-model inversion (cdi_plot).
// Both: apparent resistivity against diffusion depth on the left, the model's
// resistivity against depth on the right, a title block at the top left.
#pragma once

#include <cstdint>
#include <span>

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::pyl_plot {

// The layered model of the run's station state (pr is not read). status 0.
void pyl_plot_pr(run_state& run, int32_t n, std::span<const float> pr, int32_t& status);

}  // namespace inloop_inversion::pyl_plot

namespace inloop_inversion::cdi_plot {

// The smooth model x(1..n) of the current set-up; status 1 when n differs
// from its layer count (nothing drawn). Waits for a 1 ms timer, a key or a
// mouse press before returning.
void cdi_plot_pr(run_state& run, int32_t n, std::span<const float> x, int32_t& status);

}  // namespace inloop_inversion::cdi_plot
