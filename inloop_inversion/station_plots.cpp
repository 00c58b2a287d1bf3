/*
 * Draws one page comparing a sounding's apparent resistivities with those of a model, beside the
 * model itself. Both entry routines drain pending messages, clear the page and run the forward
 * kernel before they read the arrays kept in the run, then derive depths and axis limits from
 * them. The panel routine sets the units in which the next curve or staircase is drawn, so each
 * drawing call must follow its own panel. The layered plot returns with the picture up, while the
 * smooth-model plot first checks the layer count and at the end waits for an event.
 */
#include "inloop_inversion/station_plots.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "inloop_inversion/cdi_smth.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/run_state.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "screen/qcc_axes.h"

namespace inloop_inversion {

namespace {

namespace shared = ::ivx_data;
namespace qa = screen::qcc_plot;

// Whole decades around a..b, the upper at least ten times the lower.
void decades(float a, float b, float& lo, float& hi) {
    // The 0.01 lets a value just past a decade keep that decade as its limit: 9.9 to 101 gives 10
    // to 100, not 1 to 1000. Equal values of 100 give 100 to 1000. Neither argument may be zero.
    lo = std::pow(10.0f, std::floor(std::log10(std::fabs(a)) + 0.01f));
    hi = std::max(std::pow(10.0f, std::ceil(std::log10(std::fabs(b)) - 0.01f)), 10.0f * lo);
}

void page() {
    kit::WindowClear();
    kit::IGrColourModel(24);
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    // From here graphics coordinates are page units, which the title block's positions assume.
    kit::IGrUnits(0.0f, 0.0f, qa::FPAGE_W, qa::FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    kit::IGrColour("BLACK");
    qa::text_font(qa::S1_SIZE);
}

// Two or three lines at the left, depending on whether the job name is blank, and the caption at
// the right. The station is written with two decimals, so 1250 shows as 1250.00.
void title_block(::ivx_data::control_file& cf, const pyl_data::station& st, const std::string& sResidual, const std::string& sCaption) {
    std::vector<std::string> lines;
    if (!str_util::is_blank(cf.JobName)) lines.emplace_back(str_util::trim(cf.JobName));
    const std::string stn(str_util::trim(str_util::str_write_r8(st.dStation, "(F12.2)")));
    lines.push_back(str_util::is_blank(cf.LineName)
                        ? "Station " + stn
                        : "Line " + std::string(str_util::trim(cf.LineName)) + ", Station " + stn);
    lines.push_back(sResidual);
    // Above the panels, where no model runs through them.
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    qa::text_block(qa::FDATA_X1, qa::FHEAD_Y, lines);
    const std::string caption[] = {sCaption};
    qa::text_block(qa::ending_at(qa::FPAGE_W - 0.3f, caption, qa::beside(qa::FDATA_X1, lines, 13.5f)), qa::FHEAD_Y,
                   caption);
}

// A panel of resistivity (log, across) against depth (down from 0).
void panel(float x1, float x2, float rmin, float rmax, float zmax, const char* sTitle) {
    kit::IPgArea(x1, qa::DATA_PANEL.y1, x2, qa::DATA_PANEL.y2);
    // zmax is given as the lower edge, which makes depth grow downwards. rmin must be above zero
    // for the logarithmic axis.
    kit::IPgUnits(rmin, zmax, rmax, 0.0f);
    kit::IPgClipRectangle("P");
    kit::IPgScaling("LOG", "LIN");
    kit::IPgBorder();
    qa::text_font(qa::S1_SIZE);
    kit::IPgXLabelPos(0.5f);
    kit::IPgXLabel(sTitle, "C");
    kit::IPgXTickPos(zmax, 0.0f);
    kit::IPgXScalePos(0.25f);
    kit::IPgXScale("IN");
    kit::IPgXScaleTop("I");
    // The depth title about a centimetre left of the axis, beyond its numbers,
    // whatever the margin to the page's edge.
    kit::IPgYLabelPos(std::min(0.8f, 1.1f / (x1 * qa::FPAGE_W)));
    kit::IPgYLabelLeft("Depth (m)", "9C");
    kit::IPgYTickPos(rmin, rmax);
    kit::IPgYUserScale(nullptr, -1);
    kit::IPgYScaleLeft("IN");
    kit::IPgYScaleRight("I");
}

// One vertical per layer, joined by a horizontal at each boundary, ending at zmax. With res 100,
// 10, 50, bottoms 20, 60, 1E30 and zmax 50 it runs at 100 down to 20, then at 10 down to 50, and
// the third layer is not reached.
void staircase(int32_t n, const float* res, const float* bottom, float zmax) {
    kit::IGrColour("BLACK");
    float top = 0.0f, prev = n > 0 ? res[0] : 1.0f;
    for (int32_t j = 0; j < n; ++j) {
        const float b = std::min(bottom[j], zmax);
        if (j > 0) kit::IPgJoin2(prev, top, res[j], top);
        kit::IPgJoin2(res[j], top, res[j], b);
        if (b >= zmax) break;
        top = b;
        prev = res[j];
    }
}

void curve_and_markers(int32_t n, const float* calc, const float* obs, const float* z) {
    const int32_t black = qa::colour_number("BLACK");
    // A line needs two points; a single window still gets its marker.
    if (n > 1) qa::curve(std::span(calc, static_cast<std::size_t>(n)), std::span(z, static_cast<std::size_t>(n)), black);
    kit::IGrColour("BLACK");
    for (int32_t i = 0; i < n; ++i) {
        float gx = 0, gy = 0;
        // Markers are placed in graphics units, so the panel's values are converted first.
        kit::IPgUnitsToGrUnits(obs[i], z[i], gx, gy);
        kit::IGrMarker(gx, gy, 1);
    }
}

}  // namespace

namespace pyl_plot {

void pyl_plot_pr(run_state& run, int32_t n, std::span<const float> pr, int32_t& status) {
    const auto& st = run.pyl_data;
    status = 0;
    m1d_plot::drain_messages();
    page();
    float objective = 0.0f;
    // Run before the station arrays are read; st is a reference, so the loops below see what the
    // call leaves there.
    cdi_smth::cdi_fwd1dfs(run, n, pr, objective);
    const int32_t NTW = st.NTW, NL = std::max(st.NLayer, 1);
    std::vector<float> d(static_cast<std::size_t>(NTW)), res(static_cast<std::size_t>(NL)), bottom(static_cast<std::size_t>(NL));
    float amin = 1.0E30f, amax = 0.0f, zmax = 10.0f;
    for (int32_t k = 0; k < NTW; ++k) {
        const auto q = static_cast<std::size_t>(k);
        // Depth follows the root of time and fARes: TWCenter 0.001 and fARes 100 give 28 *
        // sqrt(100) = 280. Both curves are drawn at these depths.
        d[q] = 28.0f * std::sqrt(1000.0f * st.TWCenter[q] * st.fARes[q]);
        zmax = std::max(zmax, d[q]);
        for (float v : {st.fARes[q], st.fAResCalc[q]}) {
            // Zero and negative values have no place on a log axis and would spoil its limits.
            if (v > 0.0f) amin = std::min(amin, v), amax = std::max(amax, v);
        }
    }
    float rmin = 1.0E30f, rmax = 0.0f, z = 0.0f;
    for (int32_t j = 0; j < NL; ++j) {
        const auto q = static_cast<std::size_t>(j);
        res[q] = 1.0f / st.fSig[q];
        z += st.fThk[q];
        // The last layer has no bottom, so a huge depth stands in and the staircase cuts it at
        // zmax. Thicknesses 5 and 15 above it give bottoms 5, 20 and 1E30.
        bottom[q] = j < NL - 1 ? z : 1.0E30f;
        rmin = std::min(rmin, res[q]);
        rmax = std::max(rmax, res[q]);
    }
    // Still crossed only when no positive value was found.
    if (amin > amax) amin = 1.0f, amax = 1000.0f;
    float alo = 0, ahi = 0, rlo = 0, rhi = 0;
    decades(amin, amax, alo, ahi);
    decades(rmin, rmax, rlo, rhi);
    // Twice the objective averaged over n + NTW terms: an objective of 8 with n = 4 and NTW = 12
    // gives 1.
    const float fRes = std::sqrt(2.0f * objective / static_cast<float>(std::max(1, n + NTW)));
    title_block(run.cf, run.pyl_data, "Inv Residual " + std::string(str_util::trim(str_util::str_write_r4(fRes, "(F10.3)"))), "Smooth-Model Curve");
    panel(0.0625f, 0.4791667f, alo, ahi, zmax, "Apparent resistivity (ohm-m)");
    curve_and_markers(NTW, st.fAResCalc.data(), st.fARes.data(), d.data());
    panel(0.5625f, 0.9375f, rlo, rhi, zmax, "Model Resistivity (ohm-m)");
    staircase(NL, res.data(), bottom.data(), zmax);
    log_file::inqwinterror("PYL_Plot_PR");
}

}  // namespace pyl_plot

namespace cdi_plot {

// status is written only when the layer counts differ, so the caller sets it beforehand.
void cdi_plot_pr(run_state& run, int32_t n, std::span<const float> x, int32_t& status) {
    m1d_plot::drain_messages();
    auto& cs = run.cdi_smth;
    if (n != cs.NL) {
        status = 1;
        return;
    }
    page();
    float objective = 0.0f;
    cdi_smth::cdi_fwdfs(cs, n, x, objective);
    const int32_t NTW = cs.NTW, NL = cs.NL;
    std::vector<float> obs(static_cast<std::size_t>(NTW)), calc(static_cast<std::size_t>(NTW)), res(static_cast<std::size_t>(NL));
    float amin = 1.0E30f, amax = 0.0f, rmin = 1.0E30f, rmax = 0.0f;
    for (int32_t i = 0; i < NTW; ++i) {
        const auto q = static_cast<std::size_t>(i);
        // The state holds conductivities; the reciprocals need them to be nonzero.
        obs[q] = 1.0f / cs.fSigAObs[q];
        calc[q] = 1.0f / cs.fSigACalc[q];
        amin = std::min({amin, obs[q], calc[q]});
        amax = std::max({amax, obs[q], calc[q]});
    }
    for (int32_t j = 0; j < NL; ++j) {
        res[static_cast<std::size_t>(j)] = 1.0f / cs.fSigLayer[static_cast<std::size_t>(j)];
        rmin = std::min(rmin, res[static_cast<std::size_t>(j)]);
        rmax = std::max(rmax, res[static_cast<std::size_t>(j)]);
    }
    float alo = 0, ahi = 0, rlo = 0, rhi = 0;
    decades(amin, amax, alo, ahi);
    decades(rmin, rmax, rlo, rhi);
    // The last window's depth sets the panel's bottom, 10 at the least and also when there are no
    // windows.
    const float zmax = std::max(10.0f, NTW > 0 ? cs.fZDiff[static_cast<std::size_t>(NTW - 1)] : 0.0f);
    const float fRes = std::sqrt(2.0f * objective / static_cast<float>(std::max(1, NL + NTW)));
    title_block(run.cf, run.pyl_data, "Inv Residual " + std::string(str_util::trim(str_util::str_write_r4(fRes, "(F10.3)"))), "Smooth-Model Curve");
    panel(0.0625f, 0.4791667f, alo, ahi, zmax, "Apparent resistivity (ohm-m)");
    curve_and_markers(NTW, calc.data(), obs.data(), cs.fZDiff.data());
    panel(0.5625f, 0.9791667f, rlo, rhi, zmax, "Model Resistivity (ohm-m)");
    staircase(NL, res.data(), cs.fZLayer.data(), zmax);
    // The picture stays up for a moment only: a 1 ms timer, a key or a click.
    kit::WMessageEnable(kit::msg_timer, 1);
    kit::WMessageTimer(1, 1);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_key || type == kit::msg_mouse_down || (type == kit::msg_timer && msg.VALUE1 == 1)) break;
        // A close request ends the program from here; other messages are passed over and the wait
        // goes on.
        if (type == kit::msg_close) stop_program(1);
    }
    log_file::inqwinterror("CDI_Plot_PR");
}

}  // namespace cdi_plot

}  // namespace inloop_inversion
