// The front end's plan of the survey: one transmitter loop as a red outline
// and the receiver stations as black dots on east and north axes, titled
// "Plan View of Survey Configuration", with the limits, frame and axes every
// plan map takes (screen/qcm_axes.h). The engine has a plan view of its own
// (engine::qcm_plot).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "inversion_files/ivx_data.h"
#include "screen/qcm_axes.h"

namespace review_plots::qcm_plot {

// ---- module state, recomputed by every call -------------------------------------

// The qcm_plot part of the review store (review_plots/review_store.h).
struct data {
    std::string sFileName;                                         // the control file's name, at most 64 characters
    std::array<float, 5> FXTXV{};                                  // loop corners, east (the first again at the end)
    std::array<float, 5> FYTXV{};                                  // loop corners, north
    float fXMin = 0.0f, fXMax = 0.0f, fYMin = 0.0f, fYMax = 0.0f;  // plot limits
};
// The state above back to its values at program start.
void reset();

// The loop outline and the plot limits for a window whose client height is
// fRatio times its width. Receivers of a fixed-loop survey count only when
// they were recorded with the namelist's transmitter station. Nothing is
// drawn. False when no sounding is held.
bool map_geometry(const ivx_data::control_file& cf, float fRatio);

// Draws the plan of control file sPath (only its file name is shown).
// Status 0, or 1 when no sounding is held (nothing drawn).
int32_t plot_map_view(const ivx_data::control_file& cf, const std::string& sPath);

}  // namespace review_plots::qcm_plot
