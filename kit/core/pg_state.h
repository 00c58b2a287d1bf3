// State of the presentation graphics and of the hardcopy devices, held in
// the kit's process-wide state (kit/core/state.h). Internal to kit/.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/render/display_list.h"

namespace kit::detail {

// Style of one data set (IPgStyle, IPgMarker); kept per set index across plots.
struct pg_style {
    int marker = 0;               // line and scatter graphs: marker at each point (0 none)
    int a = 0, b = 0, c = 0;      // the three style numbers as given
    render::rgb colour1 = 0;      // line colour; fill colour of a contour band
    render::rgb colour2 = 0;      // marker colour
    bool coloured = false;        // colours given (else the current colour draws)
};

// Presentation graphics: one plot area with its units and axes at a time;
// conversions use the graphics area and units of the current drawable.
struct pg_state {
    render::rect area{0, 0, 1, 1};         // plot area, fractions of the graphics area
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;  // plot units at the left, bottom, right, top
    bool xlog = false, ylog = false;
    // Units given since the plot began; a scaling chosen before them is
    // checked against them when they come.
    bool units_set = false, scaling_pending = false;
    // Positions (plot units of the other axis) of the axis lines the ticks stand on.
    double xtick_bottom = 0, xtick_top = 1;  // y values
    double ytick_left = 0, ytick_right = 1;  // x values
    // Distances of labels and scale numbers from their axis, as fractions of
    // the margin between the plot area and the graphics area on that side.
    double xlabel_pos = 0.7, ylabel_pos = 0.75, xscale_pos = 0.25, yscale_pos = 0.4;
    double yscale_angle = 90;  // angle of the y-scale numbers and texts
    bool y_user = false;       // ticks at user positions (IPgYUserScale)
    std::vector<double> y_user_positions;
    // The current plot.
    int plot_type = 6, sets = 0, values = 0, next_set = 1;
    int grid_nx = 0, grid_ny = 0;
    int granularity = 1;
    std::map<int, pg_style> styles;
};

// Hardcopy device numbers of IGrHardcopySelect.
inline constexpr int hardcopy_hpgl = 1;
inline constexpr int hardcopy_png = 6;
inline constexpr int hardcopy_printer = 10;
inline constexpr int hardcopy_wmf = 11;

struct hardcopy_settings {
    int driver = hardcopy_printer;
    std::map<int, int> options;  // IGrHardcopyOptions as given
    // Paper of the printer from the last set-up, points (A4 landscape).
    double paper_width = 841.8898, paper_height = 595.2756;
    std::string file, title;     // of the open hardcopy
};

}  // namespace kit::detail
