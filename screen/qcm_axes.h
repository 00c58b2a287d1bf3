// What every plan map of the programs shares: plot limits fitted to the
// map's frame, the frame in the main window, and its axes. The front end's
// plan of a survey (review_plots' qcm_plot), the engine's plan of one
// sounding, Quola's and the review program's maps all draw with these.
#pragma once

#include <string_view>

namespace screen::qcm_plot {

// Plot limits around the points from (xmin, ymin) to (xmax, ymax): spans
// widened by 5 % (the x span to at least 1 first) and then to the map
// frame's height-to-width ratio fRatio, about the same centre.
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

}  // namespace screen::qcm_plot
