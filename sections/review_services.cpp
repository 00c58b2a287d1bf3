/*
 * Turns a percentage into a colour by linear mixing between table rows, and runs a message loop in
 * which the user drags a zoom box. The two functions are independent and keep no state between
 * calls.
 */
#include "sections/review_services.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/kit.h"

namespace sections {

// The built-in five-point table (blue, cyan, green, yellow, red), linear
// between its points, until the shared colour-fill table is linked.
void cft_get(float p, int32_t& red, int32_t& green, int32_t& blue) {
    static constexpr std::array<std::array<float, 4>, 5> kTable = {{{0.0f, 0.0f, 0.0f, 255.0f},
                                                                    {25.0f, 0.0f, 255.0f, 255.0f},
                                                                    {50.0f, 0.0f, 255.0f, 0.0f},
                                                                    {75.0f, 255.0f, 255.0f, 0.0f},
                                                                    {100.0f, 255.0f, 0.0f, 0.0f}}};
    // NaN would pass through the clamp and reach lround, so it takes the colour of 0.
    if (!(p == p)) p = 0.0f;
    p = std::clamp(p, 0.0f, 100.0f);
    // Starts at 1 so that row k-1 exists, and stops at the last row. For p = 60, k ends at 3: t =
    // (60 - 50) / 25 = 0.4, giving red 102, green 255, blue 0.
    std::size_t k = 1;
    while (k + 1 < kTable.size() && p > kTable[k][0]) ++k;
    const auto& a = kTable[k - 1];
    const auto& b = kTable[k];
    const float t = (p - a[0]) / (b[0] - a[0]);
    auto mix = [&](std::size_t c) { return static_cast<int32_t>(std::lround(a[c] + t * (b[c] - a[c]))); };
    red = mix(1);
    green = mix(2);
    blue = mix(3);
}

void zoom_mouse_box(int32_t cursor, float& x1, float& y1, float& x2, float& y2, int32_t& status) {
    // Stays 1 unless a drag is completed; the corners may already be overwritten by then, so
    // callers must check it first.
    status = 1;
    kit::WCursorShape(cursor);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close || (type == kit::msg_key && msg.VALUE1 == kit::key_escape)) break;
        if (type != kit::msg_mouse_down) continue;
        x1 = msg.GX;
        y1 = msg.GY;
        kit::IGrColour("RED");
        int32_t ended = 0;
        kit::WGrInput(3, x1, y1, x2, y2, ended);
        if (ended != kit::msg_mouse_up) break;
        const float ux1 = kit::InfoGraphics(kit::GraphicsUnitMinX), uy1 = kit::InfoGraphics(kit::GraphicsUnitMinY);
        const float ux2 = kit::InfoGraphics(kit::GraphicsUnitMaxX), uy2 = kit::InfoGraphics(kit::GraphicsUnitMaxY);
        // The limits are sorted because clamp needs low before high, and the units may run either
        // way.
        auto hold = [](float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); };
        // Worked out in new variables, since both the minimum and the maximum need the original
        // corners.
        const float ax = hold(std::min(x1, x2), ux1, ux2), bx = hold(std::max(x1, x2), ux1, ux2);
        const float ay = hold(std::min(y1, y2), uy1, uy2), by = hold(std::max(y1, y2), uy1, uy2);
        x1 = ax, x2 = bx, y1 = ay, y2 = by;
        int32_t px1 = 0, py1 = 0, px2 = 0, py2 = 0;
        kit::IGrUnitsToPixels(x1, y1, px1, py1);
        kit::IGrUnitsToPixels(x2, y2, px2, py2);
        // Measured in pixels, so the test doesn't depend on the plot's units: sides of 2 pixels
        // pass, 1 fails.
        status = (std::abs(px2 - px1) > 1 && std::abs(py2 - py1) > 1) ? 0 : 1;
        break;
    }
    // Each way out of the loop is a break, so colour, plot mode and cursor are set here after a
    // cancel too.
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    kit::WCursorShape(0);
}

}  // namespace sections
