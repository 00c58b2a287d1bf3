// The engine's plan view of the working sounding.
#include "engine/qcm_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "screen/qcc_axes.h"
#include "screen/qcm_axes.h"

namespace engine::qcm_plot {

namespace {

// Draws one picture of the sounding held in run.tem_data and keeps it up for a moment.
// map_geometry turns the loop sides and receiver position into an outline and plot limits in
// run.qcm_plot, and plot_map_view draws from those. The sounding must be loaded first, since
// nothing here checks for one. Page units, limits, panel and axes are set before the loop,
// receiver and arrows are placed on them.
std::string station(double d) { return std::string(str_util::trim(str_util::str_write_r8(d, "(F12.2)"))); }

// Takes messages until a key, a mouse button or the plan's own timer.
void wait_for_user() {
    // The timer carries number 1, and the loop below ends only on a timer message with that number
    // in VALUE1; the two must change together.
    kit::WMessageEnable(kit::msg_timer, 1);
    kit::WMessageTimer(IWAIT, 1);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close) stop_program(1);
        if (type == kit::msg_mouse_down || type == kit::msg_key) return;
        if (type == kit::msg_timer && msg.VALUE1 == 1) return;
    }
}

}  // namespace

void map_geometry(run_state& run, float fRatio) {
    const float FRXX = run.tem_data.FRXX;
    const float FRXY = run.tem_data.FRXY;
    // The names bind by reference in the declaration order of data, so assigning them fills
    // run.qcm_plot itself. Reordering the fields of data would silently swap them here.
    auto& [FXTXV, FYTXV, fXMin, fXMax, fYMin, fYMax] = run.qcm_plot;
    // The loop is centred on the origin: sides of 40 and 20 m give a = 20 and b = 10, with corners
    // from (-20, -10) round to the same point.
    const float a = 0.5f * run.tem_data.FTXLX, b = 0.5f * run.tem_data.FTXLY;
    FXTXV = {-a, a, a, -a, -a};
    FYTXV = {-b, -b, b, b, -b};
    // The receiver may lie outside the loop, so it widens the limits: with a = 20 and a receiver
    // at x = 50 they run from -20 to 50.
    fXMin = std::min(*std::min_element(FXTXV.begin(), FXTXV.end()), FRXX);
    fXMax = std::max(*std::max_element(FXTXV.begin(), FXTXV.end()), FRXX);
    fYMin = std::min(*std::min_element(FYTXV.begin(), FYTXV.end()), FRXY);
    fYMax = std::max(*std::max_element(FYTXV.begin(), FYTXV.end()), FRXY);
    ::screen::qcm_plot::fit_limits(fXMin, fXMax, fYMin, fYMax, fRatio);
}

void plot_map_view(run_state& run, int32_t& status) {
    using namespace screen::qcc_plot;
    const tem_data::data& td = run.tem_data;
    const data& m = run.qcm_plot;
    status = 0;
    const int32_t red = colour_number("Red");
    kit::IGrColour("Black");
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, FPAGE_W, FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    log_file::inqwinterror("Plot_Map_View 82");
    text_font(S1_SIZE);
    kit::WGrTextOrientation(1, 0.0f, 0);
    log_file::inqwinterror("Plot_Map_View 87");

    // m refers to run.qcm_plot, so the limits and outline read below are those this call has just
    // written.
    map_geometry(run, ::screen::qcm_plot::window_ratio());
    ::screen::qcm_plot::map_panel(m.fXMin, m.fYMin, m.fXMax, m.fYMax);
    log_file::inqwinterror("Plot_Map_View 135");

    // Title: the survey type, then job, line, loop and station.
    text_font(T_SIZE);
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    // A survey type outside 1..4 takes the nearest valid name instead of indexing past the table.
    const auto itype = static_cast<std::size_t>(std::clamp(run.cf.iSurveyType, 1, 4) - 1);
    std::string second = "Loop " + station(td.DTXSTN) + ", Station " + station(td.DSTN);
    if (!str_util::is_blank(run.cf.LineName))
        second = "Line " + std::string(str_util::trim(run.cf.LineName)) + ", " + second;
    if (!str_util::is_blank(run.cf.JobName)) second = std::string(str_util::trim(run.cf.JobName)) + " " + second;
    const std::vector<std::string> title{
        "Plan View of " + std::string(str_util::trim(ivx_data::STEMTYPE[itype])) + " Survey Configuration", second};
    text_block(2.0f * cw + 2.5f, 17.5f - ch, title);

    // Axes in metres, whatever the control file's unit.
    ::screen::qcm_plot::map_axes(m.fXMin, m.fXMax, m.fYMin, m.fYMax, "Tx X w.r.t. Tx center (m)", "Tx Y w.r.t. Tx center (m)");
    log_file::inqwinterror("Plot_Map_View 174");

    // The loop in red, the receiver as a black dot.
    kit::IPgNewPlot1(6, 1, 5, 0, 1);
    kit::IPgStyle(1, 0, 0, 1, red, red);
    kit::IPgXYPairs(m.FXTXV.data(), m.FYTXV.data());
    log_file::inqwinterror("Plot_Map_View 187");
    kit::IGrColour("BLACK");
    text_font(S2_SIZE);
    float gx = 0.0f, gy = 0.0f;
    // The marker is placed in graphics units, so the receiver's metres are converted through the
    // axes set above.
    kit::IPgUnitsToGrUnits(td.FRXX, td.FRXY, gx, gy);
    kit::IGrMarker(gx, gy, 14);
    log_file::inqwinterror("Plot_Map_View 194");

    // North lies at the loop's bearing counter-clockwise from its x axis,
    // east a right angle clockwise from north.
    text_font(S1_SIZE);
    kit::WGrTextOrientation(1, 0.0f, 0, 2);
    float p = 0.0f, q = 0.0f;
    kit::IPgUnitsToGrUnits(0.0f, 0.0f, p, q);
    // The direction needs radians and the arrow's angle degrees. At a bearing of 0 north points
    // along +x and east along -y; the letters sit at 1.2, just beyond arrows of length 1.
    const float c = std::cos(td.FTXAZIMUTH), s = std::sin(td.FTXAZIMUTH);
    kit::IGrArrow(p + c, q + s, 1.0f, run.cf.TxAzimuth, 2);
    kit::WGrTextString(p + 1.2f * c, q + 1.2f * s, "N");
    kit::IGrArrow(p + s, q - c, 1.0f, run.cf.TxAzimuth - 90.0f, 2);
    kit::WGrTextString(p + 1.2f * s, q - 1.2f * c, "E");
    kit::WGrTextOrientation(0, 0.0f, 0, 2);

    wait_for_user();
    log_file::inqwinterror("Plot_Map_View 238");
}

}  // namespace engine::qcm_plot
