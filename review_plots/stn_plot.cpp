// The station plan map: stations coloured by elevation, heading arrows, a
// colour bar and the line's statistics, in a window of its own.
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "metadata/enm_data.h"
#include "numerics/survey_geometry.h"
#include "review_plots/cft_data.h"
#include "review_plots/stn_file.h"

namespace review_plots::stn_file {

namespace {

std::size_t u(int32_t i) { return static_cast<std::size_t>(i); }

// Text sizes as fractions of the graphics area (points at 0.03528 units each).
struct text_size {
    float w, h;
};
// The height is worked out first and the width follows as 0.445 of it, both brought back to
// fractions of the area. Ten points on an area of 24 by 18 units give h = 0.3528 / 18 = 0.0196 and
// w = 0.445 * 0.3528 / 24 = 0.0065.
text_size points(float pt, float XCMT, float YCMT) {
    const float h = pt * 0.03528f / YCMT;
    return {0.445f * h * YCMT / XCMT, h};
}

// The colour table turns a percentage into red, green and blue, which are packed with red in the
// lowest byte: 255, 128, 0 becomes 255 + 256 * 128 = 33023. The colour stays current until the
// next colour call, so callers go back to black themselves.
void colour_of(const cft_data::data& colours, float pct) {
    int32_t r = 0, g = 0, b = 0;
    cft_data::cft_get(colours, pct, r, g, b);
    kit::IGrColourN(r + 256 * g + 65536 * b);
}

std::string f(float v, const char* fmt) { return str_util::str_write_r4(v, fmt); }
std::string f8(double v, const char* fmt) { return str_util::str_write_r8(v, fmt); }

}  // namespace

// Coarsens the step until fewer than MCFinc steps cover the range, then widens both ends to
// multiples of it. With 103 to 260, a step of 1 and a limit of 50, the counts are 157, 79 and 31
// for steps 1, 2 and 5, so the range becomes 100 to 260 by 5. NCFinc is the count from before the
// widening.
void stn_cf_increment(int32_t MCFinc, float& fCFmin, float& fCFmax, float& fCFinc, int32_t& NCFinc) {
    NCFinc = 0;
    // The smallest step and the raised maximum keep the step and the span above zero, as the
    // divisions here and in the colour percentages need. A flat range of 100 to 100 with step 1
    // becomes 100 to 101.
    fCFinc = std::max(fCFinc, 0.001f);
    fCFmax = std::max(fCFmax, fCFmin + fCFinc);
    if (MCFinc < 1) return;
    // The three factors multiply to 10, so a step that starts at 1 runs through 2, 5, 10, 20, 50
    // and so on.
    static constexpr std::array<float, 3> factor{2.0f, 2.5f, 2.0f};
    for (int32_t k = 0; k < 1001; ++k) {
        NCFinc = static_cast<int32_t>(std::lround((fCFmax - fCFmin) / fCFinc));
        if (NCFinc < MCFinc) break;
        fCFinc *= factor[u(k % 3)];
    }
    fCFmin = fCFinc * std::floor(fCFmin / fCFinc);
    fCFmax = fCFinc * std::ceil(fCFmax / fCFinc);
}

// Stacks the colour cells upwards from (fXCS0, fYCS0), frames them and labels the right edge.
// Position and size are in graphics units, while the character sizes are fractions of the area.
// fCFmax must lie above fCFmin, which stn_cf_increment ensures.
void stn_plot_map_color_bar(const cft_data::data& colours, std::string_view sCSTitle, float fXCS0, float fYCS0,
                            float fXCSWidth, float fYCSHeight, float fChrXS, float fChrYS, float fCFmin, float fCFmax,
                            float fCFinc, int32_t& iError) {
    iError = 0;
    kit::IGrColourModel(24);
    kit::IGrColour("BLACK");
    log_file::inqwinterror("Stn_Plot_Map_Color_Bar 1995");
    const float span = fCFmax - fCFmin;
    // NCF steps need NCF + 1 cells, because the colours at both ends are shown. A range of 100 to
    // 260 by 5 has 32 steps and 33 cells, coloured from 0 to 100 percent.
    const auto NCF = static_cast<int32_t>(std::lround(span / fCFinc));
    const float cell = fYCSHeight / static_cast<float>(NCF + 1);
    kit::IGrFillPattern(4);
    for (int32_t I = 0; I <= NCF; ++I) {
        colour_of(colours, 100.0f * (fCFinc * static_cast<float>(I)) / span);
        kit::IGrRectangle(fXCS0, fYCS0 + cell * static_cast<float>(I), fXCS0 + fXCSWidth,
                          fYCS0 + cell * static_cast<float>(I + 1));
    }
    // The frame comes after the cells, with the fill pattern changed first, so that it outlines
    // them instead of painting over them.
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(0);
    kit::IGrRectangle(fXCS0, fYCS0, fXCS0 + fXCSWidth, fYCS0 + fYCSHeight);
    log_file::inqwinterror("Stn_Plot_Map_Color_Bar 2017");

    kit::WGrTextFont(102, 0, fChrXS, fChrYS);
    kit::WGrTextOrientation(0, 0.0f);
    float step = fCFinc;
    float first = 0, last = 0;
    int32_t count = 0;
    // The label step doubles until at most ten labels remain. For 100 to 260 by 5 the counts are
    // 33, 17 and 9, which leaves labels at 100, 120 and so on up to 260. Rounding to the nearest
    // multiple can put an end label outside the bar, and the drawing loop skips such a label.
    for (int k = 0; k < 64; ++k) {
        first = step * static_cast<float>(std::lround(fCFmin / step));
        last = step * static_cast<float>(std::lround(fCFmax / step));
        count = static_cast<int32_t>(std::lround((last - first) / step)) + 1;
        if (count <= 10) break;
        step *= 2.0f;
    }
    // Turns the character width from a fraction of the area into graphics units, to leave a gap of
    // one character between bar and label.
    const float chw = fChrXS * (kit::WInfoGrReal(kit::GraphicsUnitMaxX) - kit::WInfoGrReal(kit::GraphicsUnitMinX));
    // A label stands at the height of its own colour: the bar runs from
    // fCFmin to fCFmax, and labels outside that range are left out.
    for (int32_t k = 0; k < count; ++k) {
        const float v = first + step * static_cast<float>(k);
        const float y = fYCS0 + fYCSHeight * (v - fCFmin) / span;
        if (y < fYCS0 || y > fYCS0 + fYCSHeight) continue;
        kit::IGrMarker(fXCS0 + fXCSWidth, y, 1);
        kit::WGrTextString(fXCS0 + fXCSWidth + chw, y, f(v, "(F14.2)"));
    }
    log_file::inqwinterror("Stn_Plot_Map_Color_Bar 2051");
    kit::WGrTextFont(102, 0, 1.2f * fChrXS, 1.2f * fChrYS);
    kit::WGrTextOrientation(1, 0.0f);
    const float chh = fChrYS * (kit::WInfoGrReal(kit::GraphicsUnitMaxY) - kit::WInfoGrReal(kit::GraphicsUnitMinY));
    kit::WGrTextString(fXCS0 + 0.5f * fXCSWidth, fYCS0 + fYCSHeight + chh, sCSTitle);
    log_file::inqwinterror("Stn_Plot_Map_Color_Bar 2063");
}

// Writes the statistics of the matching line into the plot's corner and sends the same texts to
// the log file. A line number that matches nothing draws nothing and leaves iError at 0.
// stn_line_stats must have run before.
void stn_plot_annotation(const data& S, double dLineNumber, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    int32_t L = 0;
    stn_line_match(S, dLineNumber, L);
    if (L == 0) return;
    const LineStat& h = S.hLineStat[u(L - 1)];
    kit::IGrColour("BLACK");
    kit::WGrTextOrientation(0, 0.0f);
    float gx = 0, gy = 0;
    // The corner is known in plot coordinates but text is placed in graphics units, hence the
    // conversion before the inset is added.
    kit::IPgUnitsToGrUnits(kit::WInfoPgReal(5), kit::WInfoPgReal(6), gx, gy);
    const float chw = kit::InfoGraphics(kit::GraphicsChWidth), chh = kit::InfoGraphics(kit::GraphicsChHeight);
    gx += 2.0f * chw;
    gy += 1.2f * chh;
    auto F1 = [](float v) { return f(v, "(F0.1)"); };
    auto D1 = [](double v) { return f8(v, "(F0.1)"); };
    // The texts are drawn upwards, so the first entry ends up lowest. The ranges and the point
    // count come from the whole store, the other figures from the matched line. Origins are added
    // in double because the stored values are offsets. The line type is clamped before it indexes
    // the names, since stn_line_stats sets no type in a store of one point.
    const std::array<std::string, 9> lines{
        "Median station interval " + F1(h.fDSmed) + ", median length/stn scale " + f(h.fdUdSmed, "(F0.2)") + " +/-" +
            f(h.fdUdSdev, "(F0.2)"),
        "Average across-line |deviation| " + F1(h.fVdev) + " => NSR " + F1(h.fVnsr) + " %",
        std::string(enm_data::sLineType[u(std::clamp(h.iLineType, 1, 3) - 1)]) + " line trending " + F1(h.fStnUazm) +
            " deg E of N",
        "Depth range " + F1(S.fSDmin) + " to " + F1(S.fSDmax),
        "Elevation range " + F1(S.fSZmin) + " to " + F1(S.fSZmax),
        "Northing  range " + D1(static_cast<double>(S.fSYmin) + S.iStnY0) + " to " +
            D1(static_cast<double>(S.fSYmax) + S.iStnY0),
        "Easting   range " + D1(static_cast<double>(S.fSXmin) + S.iStnX0) + " to " +
            D1(static_cast<double>(S.fSXmax) + S.iStnX0),
        "Station   range " + D1(static_cast<double>(S.fSSmin) + S.iStnS0) + " to " +
            D1(static_cast<double>(S.fSSmax) + S.iStnS0),
        std::to_string(S.NStn) + " points for line " + f8(dLineNumber, "(F12.2)")};
    for (const std::string& s : lines) {
        const std::string t = str_util::cut(s, 128);
        kit::WGrTextString(gx, gy, t);
        say({{t}, log_file::channel::log_file});
        gy += chh;
    }
}

// Opens a child window, draws the map and waits for the user before it returns. The store must
// already be sorted and have its statistics. An empty store opens no window.
void stn_plot_map(const data& S, const cft_data::data& colours, std::string_view sFileName, double dLineNumber,
                  int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    if (S.NStn < 1) return;
    // The current drawable is remembered before the child window takes over, so that finish can
    // select it again.
    const int32_t oldType = kit::WInfoDrawable(kit::DrawableType), oldId = kit::WInfoDrawable(kit::DrawableID);
    int32_t w = static_cast<int32_t>(std::lround(0.9 * kit::WInfoScreen(kit::ScreenWidth)));
    int32_t h = static_cast<int32_t>(std::lround(0.9 * kit::WInfoScreen(kit::ScreenHeight)));
    // The window takes 90 percent of the screen and is then cut to a height of 0.7 of its width.
    // On a 1920 by 1080 screen, 1728 by 972 is too wide, so the width drops to 1389.
    if (w > static_cast<int32_t>(std::lround(h / 0.7))) w = static_cast<int32_t>(std::lround(h / 0.7));
    else h = static_cast<int32_t>(std::lround(0.7 * w));
    const std::string title = "Station data check, press any key to continue.";
    int32_t child = 0;
    kit::WindowOpenChild2(child, w, h, title);
    kit::WindowOutStatusBar(1, title);
    kit::IGrSelect(kit::drawable_window, child);
    kit::IGrColourModel(24);
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("Stn_Plot_Map 1764");
    // Both ways out after the window is open go through here. The child is closed before the old
    // window is raised and selected, so later drawing does not go to a closed window.
    auto finish = [&] {
        kit::WindowCloseChild(child);
        kit::WindowRaise(oldId);
        kit::IGrSelect(oldType, oldId);
        iError = kit::InfoError(kit::ErrorCode);
        log_file::logtext_reset();
    };
    const int32_t pw = kit::WInfoWindow(kit::WindowWidth), ph = kit::WInfoWindow(kit::WindowHeight);
    log_file::inqwinterror("Stn_Plot_Map 1768");
    if (ph < 10 || pw < 1) return finish();
    // The area measures at least 24 by 18 units and keeps the window's proportions, so a unit is
    // equally long both ways and the heading arrows keep their angle. A window of 1389 by 972
    // pixels gives 25.7 by 18.
    const float XCMT = std::max(18.0f * static_cast<float>(pw) / static_cast<float>(ph), 24.0f);
    const float YCMT = std::max(24.0f * static_cast<float>(ph) / static_cast<float>(pw), 18.0f);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, XCMT, YCMT);
    kit::IGrAreaClear();
    kit::IGrBorder();
    // Margins as fractions of the area: 1.5 units left and below, 1 above and 2 on the right,
    // where the colour bar goes.
    const float ax1 = 1.5f / XCMT, ax2 = (XCMT - 2.0f) / XCMT, ay1 = 1.5f / YCMT, ay2 = (YCMT - 1.0f) / YCMT;
    kit::IPgArea(ax1, ay1, ax2, ay2);
    const double xc = S.iStnX0 + 0.5 * (static_cast<double>(S.fSXmin) + S.fSXmax);
    const double yc = S.iStnY0 + 0.5 * (static_cast<double>(S.fSYmin) + S.fSYmax);
    // The half-widths have a floor, so a single station still gets axes of some length. The part
    // that grows with the coordinate keeps the axis ends apart in a float: at a northing of
    // 5000000 the half-height is at least 100, while neighbouring floats there lie 0.5 apart.
    float xw = std::max(std::max(2.0E-5f * static_cast<float>(xc), 0.1f), 0.5f * (S.fSXmax - S.fSXmin));
    float yw = std::max(std::max(2.0E-5f * static_cast<float>(yc), 0.1f), 0.5f * (S.fSYmax - S.fSYmin));
    const float R = ((ay2 - ay1) * YCMT) / ((ax2 - ax1) * XCMT);
    // The order matters: yw is derived from the xw that has just been widened. The factors keep
    // stations off the border.
    xw = 1.1f * std::max(yw / R, xw);
    yw = 1.1f * std::max(xw * R, yw);
    kit::IPgUnits(static_cast<float>(xc - xw), static_cast<float>(yc - yw), static_cast<float>(xc + xw),
                  static_cast<float>(yc + yw));
    kit::IPgScaling("LINEAR", "LINEAR");
    kit::IPgClipRectangle("P");
    kit::IPgBorder();
    log_file::inqwinterror("Stn_Plot_Map 1821");

    // Working copies, because stn_cf_increment changes its arguments. Stations and colour bar must
    // use the same adjusted limits, or their colours would not agree.
    float fCFmin = S.fSZmin, fCFmax = S.fSZmax, fCFinc = 1.0f;
    int32_t NCFinc = 0;
    stn_cf_increment(50, fCFmin, fCFmax, fCFinc, NCFinc);

    const text_size t8 = points(8, XCMT, YCMT), t10 = points(10, XCMT, YCMT), t12 = points(12, XCMT, YCMT),
                    t14 = points(14, XCMT, YCMT);
    (void)t8;
    kit::WGrTextFont(102, 0, t14.w, t14.h);
    kit::IPgTitle("Station Location Map, data from " + str_util::cut(sFileName, 96), "C");
    kit::WGrTextFont(102, 0, t12.w, t12.h);
    kit::IPgXLabelPos(0.7f);
    kit::IPgXLabel("Easting", "C");
    kit::WGrTextFont(102, 0, t10.w, t10.h);
    kit::IPgXScalePos(0.25f);
    kit::IPgXScale("TN");
    kit::IPgXScaleTop("T");
    kit::WGrTextFont(102, 0, t12.w, t12.h);
    kit::IPgYLabelPos(0.75f);
    kit::IPgYLabelLeft("Northing", "C");
    kit::WGrTextFont(102, 0, t10.w, t10.h);
    kit::IPgYScaleAngle(0.0f);
    kit::IPgYScalePos(0.5f);
    kit::IPgYScaleLeft("TN");
    kit::IPgYScaleRight("T");
    log_file::inqwinterror("Stn_Plot_Map 1842");

    // Half an arrow's length in graphics units, half the height of 12 point text, about 0.21.
    const float arm = 0.5f * t12.h * YCMT;
    kit::WGrTextFont(102, 0, t12.w, t12.h);
    for (int32_t i = 0; i < S.NStn; ++i) {
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(static_cast<float>(S.iStnX0 + static_cast<double>(S.fStnX[u(i)])),
                               static_cast<float>(S.iStnY0 + static_cast<double>(S.fStnY[u(i)])), gx, gy);
        if (gx < 0 || gx > XCMT || gy < 0 || gy > YCMT) continue;
        // A heading at or below -360.1 counts as absent, and the station then gets its marker
        // without an arrow.
        if (S.fStnH[u(i)] > -360.1f) {
            kit::IGrColour("BLACK");
            // Headings run clockwise from north, so the sine goes to x and the cosine to y. A
            // heading of 90 gives dx = arm and dy = 0, an arrow pointing right.
            const float a = survey_geometry::radians(S.fStnH[u(i)], survey_geometry::DEG_TO_RAD_SHORT), dx = arm * std::sin(a), dy = arm * std::cos(a);
            kit::IGrArrowJoin(gx - dx, gy - dy, gx + dx, gy + dy);
        }
        colour_of(colours, 100.0f * (S.fStnZ[u(i)] - fCFmin) / (fCFmax - fCFmin));
        kit::IGrMarker(gx, gy, 14);
    }
    log_file::inqwinterror("Stn_Plot_Map 1872");
    kit::IGrColour("BLACK");
    int32_t ierr = 0;
    // The bar stands in the right margin, a quarter unit from the plot, with the plot's own bottom
    // and height.
    stn_plot_map_color_bar(colours, "Elevation", (XCMT - 2.0f) + 0.25f, 1.5f, 0.5f, (ay2 - ay1) * YCMT, t10.w, t10.h,
                           fCFmin, fCFmax, fCFinc, ierr);
    // The colour bar leaves its larger title font set, and the annotation spaces its lines by the
    // current character size, so the font is set again first.
    kit::WGrTextFont(102, 0, t10.w, t10.h);
    stn_plot_annotation(S, dLineNumber, ierr, say);
    log_file::inqwinterror("Stn_Plot_Map 1897");

    kit::WGrTextFont(102, 0, t12.w, t12.h);
    kit::WGrTextOrientation(2, 0.0f);
    const float chw = t12.w * XCMT, chh = t12.h * YCMT;
    kit::WGrTextString(XCMT - 3.0f * chw, 1.2f * chh, "Press any key to continue.");
    log_file::inqwinterror("Stn_Plot_Map 1901");
    kit::WMessageEnable(kit::msg_timer, 1);
    // The second argument is the timer's number, which the loop compares with VALUE1, so another
    // timer's message does not end the wait.
    kit::WMessageTimer(30000, 1);
    // The map's own close box ends the wait as a key does; a close of
    // another window (the main window's) ends it too, and is then the
    // program's to answer (asking about its unsaved work) once the map is
    // gone and the command has finished.
    std::optional<kit::message> close_of_another;
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close && msg.WIN != child) close_of_another = msg;
        if (type == kit::msg_key || type == kit::msg_mouse_down || (type == kit::msg_timer && msg.VALUE1 == 1) ||
            type == kit::msg_close)
            break;
    }
    log_file::inqwinterror("Stn_Plot_Map 1942");
    finish();
    if (close_of_another) kit::post_message(kit::msg_close, *close_of_another);
}

}  // namespace review_plots::stn_file
