// Plot limits, frame and axes of the programs' plan maps.
#include "screen/qcm_axes.h"

#include <algorithm>

#include "kit/kit.h"
#include "screen/qcc_axes.h"

namespace screen::qcm_plot {

void fit_limits(float& xmin, float& xmax, float& ymin, float& ymax, float fRatio) {
    float dx = std::max(xmax - xmin, 1.0f) * 1.05f;
    float dy = (ymax - ymin) * 1.05f;
    if (dy / dx >= fRatio) {
        dx = dy / fRatio;
    } else {
        dy = dx * fRatio;
    }
    const float xc = 0.5f * (xmin + xmax), yc = 0.5f * (ymin + ymax);
    xmin = xc - 0.5f * dx;
    xmax = xc + 0.5f * dx;
    ymin = yc - 0.5f * dy;
    ymax = yc + 0.5f * dy;
}

namespace {

// The map's frame in fractions of the window: its top leaves the band
// above it to the title block, so no loop or station is drawn through it.
constexpr float kMapX1 = 0.1041667f, kMapY1 = 0.0833333f, kMapX2 = 0.9791667f, kMapY2 = 0.8722222f;

}  // namespace

float window_ratio() {
    const auto w = static_cast<float>(kit::WInfoWindow(kit::WindowWidth));
    const auto h = static_cast<float>(kit::WInfoWindow(kit::WindowHeight));
    return (w > 0.0f && h > 0.0f ? h / w : 0.75f) * (kMapY2 - kMapY1) / (kMapX2 - kMapX1);
}

void map_panel(float xmin, float ymin, float xmax, float ymax) {
    kit::IPgArea(kMapX1, kMapY1, kMapX2, kMapY2);
    kit::IPgUnits(xmin, ymin, xmax, ymax);
    kit::IPgClipRectangle("G");
    kit::IPgScaling("LIN", "LIN");
    kit::IPgBorder();
}

void map_axes(float xmin, float xmax, float ymin, float ymax, std::string_view sXLabel, std::string_view sYLabel) {
    using screen::qcc_plot::text_font;
    text_font(screen::qcc_plot::S1_SIZE);
    kit::IPgXLabelPos(0.7f);
    kit::IPgXLabel(sXLabel, "C");
    text_font(screen::qcc_plot::S2_SIZE);
    kit::IPgXScalePos(0.25f);
    kit::IPgXTickPos(ymin, ymax);
    kit::IPgXScale("IN");
    kit::IPgXScaleTop("I");
    text_font(screen::qcc_plot::S1_SIZE);
    kit::IPgYLabelPos(0.85f);
    kit::IPgYTickPos(xmin, xmax);
    kit::IPgYLabelLeft(sYLabel, "9C");
    text_font(screen::qcc_plot::S2_SIZE);
    kit::IPgYScaleLeft("IN");
    kit::IPgYScaleRight("I");
}

}  // namespace screen::qcm_plot
