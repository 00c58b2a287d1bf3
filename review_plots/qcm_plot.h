// The front end's plan of the survey: one transmitter loop as a red outline
// and the receiver stations as black dots on east and north axes, titled
// "Plan View of Survey Configuration". The engine has a plan view of its own
// (engine::qcm_plot).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qcm_plot {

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
bool map_geometry(float fRatio);

// Plot limits around the points from (xmin, ymin) to (xmax, ymax): spans
// widened by 5 % (the x span to at least 1 first) and then to the map
// frame's height-to-width ratio fRatio, about the same centre. The engine's plan of
// a single sounding (engine::qcm_plot) takes its limits the same way.
void fit_limits(float& xmin, float& xmax, float& ymin, float& ymax, float fRatio);

// The map frame's height over its width in the main window (from a
// client area of 4 by 3 when the window has no size).
float window_ratio();
// The map's plot area: presentation-graphics area, units xmin..xmax across
// and ymin..ymax up, clipped to the graphics area, linear scales, border.
void map_panel(float xmin, float ymin, float xmax, float ymax);

// The map's axes around the current plot area (limits xmin..xmax across,
// ymin..ymax up): the x label below, the y label on the left, numbers on
// the bottom and left axes, ticks all round.
void map_axes(float xmin, float xmax, float ymin, float ymax, std::string_view sXLabel, std::string_view sYLabel);

// Draws the plan of control file sPath (only its file name is shown).
// Status 0, or 1 when no sounding is held (nothing drawn).
int32_t plot_map_view(const std::string& sPath);

}  // namespace qcm_plot
