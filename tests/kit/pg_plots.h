// Two pictures drawn through the kit's presentation graphics, shared by the
// screen and hardcopy tests: a log-log decay plot and a filled-contour section.
#pragma once

#include <cmath>
#include <vector>

#include "kit/kit.h"

namespace pg_plots {

// Decay plot on a 24 x 18 page: plot area 0.125..0.875 both ways, time
// 0.01..100 and value 0.001..1000, both logarithmic. The calculated curve
// 10 t^-1.5 (blue) enters through the top and leaves through the right side;
// observed dots (red) at t = 0.03, 0.3, 3, 30 lie a factor 2 above it with
// error bars from a factor 1.5 below to 1.5 above (the first, at 3849, lies
// above the plot area and is clipped away).
inline constexpr float obs_times[4] = {0.03f, 0.3f, 3.0f, 30.0f};
inline double calculated(double t) { return 10 * std::pow(t, -1.5); }

inline void draw_decay_plot(bool set_page = true) {
    if (set_page) {
        kit::IGrArea(0, 0, 1, 1);
        kit::IGrUnits(0, 0, 24, 18);
    }
    kit::IGrAreaClear();
    kit::IGrColour("BLUE");
    const int blue = kit::InfoGrScreen(kit::GraphicsColour);
    kit::IGrColour("RED");
    const int red = kit::InfoGrScreen(kit::GraphicsColour);
    kit::IGrColour("BLACK");
    kit::WGrTextFont(102, 0, 0.0125f, 0.025f);
    kit::WGrTextOrientation(1, 0, 0);
    kit::IPgArea(0.125f, 0.125f, 0.875f, 0.875f);
    kit::IPgUnits(0.01f, 0.001f, 100.0f, 1000.0f);
    kit::IPgScaling("LOG", "LOG");
    kit::IPgClipRectangle("P");
    kit::IPgBorder();
    kit::IPgTitle("Decay", "C");
    kit::IPgXLabelPos(0.7f);
    kit::IPgXLabel("Time (msec)", "C");
    kit::IPgXScalePos(0.3f);
    kit::IPgXScale("IN");
    kit::IPgXScaleTop("I");
    kit::IPgYLabelPos(0.8f);
    kit::IPgYLabelLeft("dB/dt", "9C");
    kit::IPgYScalePos(0.4f);
    kit::IPgYScaleLeft("IN");
    kit::IPgYScaleRight("I");

    std::vector<float> t, v;
    for (int i = 0; i <= 48; ++i) {
        t.push_back(static_cast<float>(std::pow(10.0, -2 + i / 8.0)));
        v.push_back(static_cast<float>(calculated(t.back())));
    }
    kit::IPgNewPlot1(kit::pg_line_graph, 1, static_cast<int>(t.size()), 0, 1);
    kit::IPgStyle(1, 0, 0, 0, blue, blue);
    kit::IPgXYPairs(t.data(), v.data());

    float ot[4], ov[4];
    for (int j = 0; j < 4; ++j) {
        ot[j] = obs_times[j];
        ov[j] = static_cast<float>(2 * calculated(ot[j]));
    }
    kit::IPgNewPlot1(kit::pg_scatter, 1, 4, 0, 1);
    kit::IPgStyle(1, 14, 3, 0, red, red);
    kit::IPgXYPairs(ot, ov);
    kit::IPgNewPlot1(kit::pg_line_graph, 4, 2, 0, 1);
    for (int j = 0; j < 4; ++j) {
        const float bx[2] = {ot[j], ot[j]}, by[2] = {ov[j] / 1.5f, ov[j] * 1.5f};
        kit::IPgStyle(j + 1, 0, 0, 0, red, red);
        kit::IPgXYPairs(bx, by);
    }
    kit::IGrColour("BLACK");
}

// Contour section on a 30 x 20 page: plot area 0.1..0.9 both ways, plot
// units 0..10 both ways, grid nodes at the whole numbers, z = x - 1 + y/20
// with node (8, 8) blank. Levels -10 (floor), 0, 2, 4, 6, 8: below 0 is not
// filled, then red, green, blue, yellow, cyan; black contour lines at 0..8.
inline constexpr int section_colours[5] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00};  // rgb_pack order

inline void section_layout() {
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 30, 20);
    kit::IPgArea(0.1f, 0.1f, 0.9f, 0.9f);
    kit::IPgUnits(0, 0, 10, 10);
    kit::IPgScaling("LIN", "LIN");
}

inline void draw_contour_section() {
    kit::IGrAreaClear();
    kit::IGrColourModel(24);
    std::vector<float> x(11), y(11), z(121);
    for (int i = 0; i < 11; ++i) x[i] = y[i] = static_cast<float>(i);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i) z[j * 11 + i] = static_cast<float>(i - 1 + j / 20.0);
    z[8 * 11 + 8] = -1.0e32f;
    const float levels[6] = {-10, 0, 2, 4, 6, 8};
    kit::IPgClipRectangle("P");
    kit::pg_new_contour_plot(6, 11, 11);
    kit::IPgStyle(1, 0, 1, 3, 0);
    for (int k = 0; k < 5; ++k) kit::IPgStyle(k + 2, 4, 2, 3, section_colours[k], section_colours[k]);
    kit::IPgConFill2Granul(1);
    kit::pg_filled_contours(z.data(), 11, 11, levels, 6, x.data(), y.data());
    kit::IGrColour("BLACK");
    kit::pg_contour_lines(z.data(), 11, 11, levels + 1, 5, x.data(), y.data());
    kit::IPgClipRectangle("G");
    kit::IPgBorder();
}

}  // namespace pg_plots
