// The model plot of the layered inversion: the observed transient of the
// sounding with the responses of the start model and of every pass so far,
// and the models themselves, coloured by misfit.
#pragma once

#include <cstdint>
#include <span>

#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_inv.h"

namespace inloop_inversion::m1d_plot {

// Draws entries 1..n in the main window after polling its messages (a close
// request ends the program there). status 0.
void m1d_plot_show(int32_t n, std::span<const ivx_data::hm1d> entries, int32_t& status);

// The observer the program installs: each pass drawn by m1d_plot_show.
pyl_inv::pass_observer pass_plotter();

}  // namespace inloop_inversion::m1d_plot
