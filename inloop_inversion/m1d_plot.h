// The model plot of the layered inversion: the observed transient of the
// sounding with the responses of the start model and of every pass so far,
// and the models themselves, coloured by misfit from green (good) to red.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_inv.h"

namespace inloop_inversion::m1d_plot {

struct ranges {
    float tmin = 0.0f, tmax = 0.0f;      // ms
    float ymin = 0.0f, ymax = 0.0f;      // plot units of the data axis
    float zmax = 0.0f;                   // file length units
    float resmin = 0.0f, resmax = 0.0f;  // ohm-m
    float misfit_lo = 1.0f, misfit_hi = 40.0f;
};
// The m1d_plot part of the program's run_state: the ranges of the picture
// on show.
struct data {
    ranges rg;
};

// Draws entries 1..n in the main window after taking its pending messages
// (a close request ends the program there). istat 1 when n < 1. The
// progress ("Sounding 2 of 5"), when given, goes under the title.
void m1d_plot_show(::ivx_data::control_file& cf, ivx_data::models& md, data& plot, int32_t n, std::span<const ivx_data::hm1d> entries, int32_t& istat,
                   std::string_view sProgress = {});
// How an entry's curves are drawn: a colour (red + 256 green + 65536 blue)
// and a line type (0 solid, 1 dashed, 2 dotted).
struct entry_style {
    int32_t colour = 0;
    int line_type = 0;
};
// The picture of entries 1..n with the ranges in plot.rg, a legend entry (a
// sample of its line and its text) per entry and the title, above the
// panels, the progress text (if any) under the title. Without styles each
// entry takes the colour of its misfit, the first one dashed.
void draw(::ivx_data::control_file& cf, const data& plot, int32_t n, std::span<const ivx_data::hm1d> entries, std::span<const std::string> legend,
          std::string_view sTitle, std::span<const entry_style> styles = {}, std::string_view sProgress = {});
void m1d_plot_initialize(::ivx_data::control_file& cf, ivx_data::models& md, data& plot, int32_t n, std::span<const ivx_data::hm1d> entries, int32_t& istat);
// Colour of a percentage of the misfit range: red + 256 green + 65536 blue.
int32_t icft_color(float p);
void cft_get(float p, int32_t& red, int32_t& green, int32_t& blue);
// Linear interpolation in a table of ascending abscissae with end slopes
// s[0] (below) and s[1] (above); a slope of magnitude 1.0E6 or more extends
// the end interval.
float p1intrp(int32_t n, std::span<const float> x, std::span<const float> y, std::span<const float> s, float xi);
// Hunt-and-bisect: j (start guess in, 0..n out) with x(j) <= xi < x(j+1).
void hunt_bracket(int32_t n, std::span<const float> x, float xi, int32_t& j);
// Takes every waiting message: true when one of them was a close request.
bool take_messages();
// Takes every waiting message; a close request ends the program.
void drain_messages();

// The observer the program installs: each pass drawn by m1d_plot_show with
// the sounding's place in the line; a close request waiting returns 3.
pyl_inv::pass_observer pass_plotter(::ivx_data::control_file& cf, ivx_data::models& md, data& plot);

}  // namespace inloop_inversion::m1d_plot
