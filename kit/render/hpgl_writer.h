// HP-GL/2 writer of our own: one command per line, coordinates in plotter
// units (1016 to the inch) from the lower left corner of the plot.
#pragma once

#include <string>

#include "kit/render/display_list.h"

namespace kit::render {

// Plotter units per inch.
inline constexpr double hpgl_units_per_inch = 1016;

// The display list drawn on a plot of width x height device units
// (units_per_inch of them to the inch). The text starts with IN, BP (the
// title as picture name), PS (the plot size), NP and one PC per colour used
// (pens 1, 2, ... in order of first use), WU0 and PW (pen widths in mm);
// lines are PU to the first point and PD through the rest, fills PM0/PM2 and
// FP with FT 1 (solid), 3 (hatch) or 4 (cross-hatch), texts SI (character
// width and cap height in cm), DI, LO and LB ending with ETX.
std::string encode_hpgl(const display_list& list, double width, double height, double units_per_inch,
                        const std::string& title);

}  // namespace kit::render
