// The front end's plan of the survey: one transmitter loop as a red outline
// and the receiver stations as black dots on east and north axes, titled
// "Plan View of Survey Configuration". The engine has a plan view of its own
// (engine::qcm_plot).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qcm_plot {

// ---- module state, recomputed by every call -------------------------------------

extern std::string sFileName;         // the control file's name, at most 64 characters
extern std::array<float, 5> FXTXV;    // loop corners, east (the first again at the end)
extern std::array<float, 5> FYTXV;    // loop corners, north
extern float fXMin, fXMax, fYMin, fYMax;  // plot limits

// The loop outline and the plot limits for a window whose client height is
// fRatio times its width. Receivers of a fixed-loop survey count only when
// they were recorded with the namelist's transmitter station. Nothing is
// drawn. False when no sounding is held.
bool map_geometry(float fRatio);

// Draws the plan of control file sPath (only its file name is shown).
// Status 0, or 1 when no sounding is held (nothing drawn).
int32_t plot_map_view(const std::string& sPath);

}  // namespace qcm_plot
