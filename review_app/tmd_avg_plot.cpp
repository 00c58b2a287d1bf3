// The repeat-group plot: every member's decay and the group average on a
// log time axis and an asinh dB/dt axis, with error bars and member numbers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/limits.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_app/tmd_avg.h"
#include "review_plots/igr_util.h"
#include "review_plots/review_store.h"

namespace review_app::tmd_avg {

namespace {

constexpr int32_t MYTick = tem_limits::VELTRIS_MYTICK;
// Divisor handed to every asinh scaling in this file. The curves and the tick positions have to
// share it, or the labels would no longer match the points.
constexpr float fYDscl = 0.1f;
constexpr float fXCML = 3.0f, fXCMU = 23.0f, fYCML = 3.5f, fYCMU = 18.5f;
constexpr float fCS12X = 0.01255968f, fCS12Y = 0.028224f, fCS10X = 0.0104664f, fCS10Y = 0.02352f,
                fCS8X = 0.00837312f, fCS8Y = 0.018816f;

using curve = plot_curve;
// Indexed by iRxCmp - 1, so component 6 is "Hz".
const std::array<const char*, 8> kCmp{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off"};

float fa(float v) { return igr_util::fasinh10(v, fYDscl); }

// Appends one window to a curve and widens the axis limits around it. The curve's five vectors
// stay parallel, so index p means the same point in each. The error e is the full height of the
// bar, and its ends are scaled after the halves are added: for m = 100 and e = 10 they lie at
// fa(95) and fa(105), not at equal distances from fa(100). Only the centre value widens the y
// range, so a long bar can pass the axis limits.
void add_point(repeat_plot& plot, curve& c, float t, float m, float e, int32_t skip) {
    auto& [pg, NRepeatPlot, fXPgMin, fXPgMax, fYPgMin, fYPgMax, NYTick, fYTick, sYTick, sTitle] = plot;
    c.x.push_back(t);
    c.y.push_back(fa(m));
    c.lo.push_back(fa(m - 0.5f * e));
    c.hi.push_back(fa(m + 0.5f * e));
    c.skip.push_back(skip);
    fXPgMin = std::min(fXPgMin, t);
    fXPgMax = std::max(fXPgMax, t);
    fYPgMin = std::min(fYPgMin, c.y.back());
    fYPgMax = std::max(fYPgMax, c.y.back());
}

void gr(float px, float py, float& gx, float& gy) { kit::IPgUnitsToGrUnits(px, py, gx, gy); }

}  // namespace

// Computes the group average, turns it and the members into curves, fixes the axis ranges, title
// and ticks, then draws through tmd_avg_plot_update. Slot 0 of pg holds the average and slot j the
// group's member j, so the loops over members start at 1. The later redraw relies on everything
// stored in plot here.
void tmd_avg_plot_setup(review_plots::review_store& rs, repeat_plot& plot, const TrnRpt& hTrnRptK,
                        tmd_data::Trn& hTrnAvg, int32_t& istatus) {
    auto& [pg, NRepeatPlot, fXPgMin, fXPgMax, fYPgMin, fYPgMax, NYTick, fYTick, sYTick, sTitle] = plot;
    auto& tmd = rs.tmd_data;
    istatus = 0;
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrAreaClear();
    for (auto& c : pg) c = curve{};
    NRepeatPlot = std::min(hTrnRptK.NRepeat, MRepeat);
    if (NRepeatPlot < 1) {
        istatus = 1;
        return;
    }
    tmd_avg_htrnrptk(rs, hTrnRptK, hTrnAvg, istatus);
    if (istatus == 1) return;
    if (hTrnAvg.NTW < 1) {
        // A zero count makes a later tmd_avg_plot_update return status 1 instead of drawing a
        // half-filled plot.
        NRepeatPlot = 0;
        istatus = 1;
        return;
    }
    // The x limits start reversed so that the first point replaces both. The y limits start at 0
    // and fa(1000) and can only widen, so weak decays are still shown on a range reaching 1000
    // uV/A.
    fXPgMin = 1.0E12f;
    fXPgMax = 1.0E-12f;
    fYPgMin = 0.0f;
    fYPgMax = fa(1000.0f);
    // Times need to be well above zero for the log axis, and missing values are left out. Point
    // numbers in a curve can therefore differ from window numbers.
    for (int32_t w = 0; w < std::min(hTrnAvg.NTW, tmd_data::MXTW); ++w)
        if (hTrnAvg.fTWCen[w] > 0.001f && hTrnAvg.fuVmag[w] > missing_value::FSET_ABOVE)
            add_point(plot, pg[0], hTrnAvg.fTWCen[w], hTrnAvg.fuVmag[w], hTrnAvg.fuVerr[w], 0);
    for (int32_t j = 1; j <= NRepeatPlot; ++j) {
        // iTrn holds transient numbers counted from 1. A number outside the store abandons the
        // whole plot.
        const int32_t i = hTrnRptK.iTrn[static_cast<std::size_t>(j - 1)];
        if (i < 1 || i > tmd.NTrn) {
            NRepeatPlot = 0;
            istatus = 1;
            return;
        }
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        for (int32_t w = 0; w < std::min(t.NTW, tmd_data::MXTW); ++w)
            if (t.fTWCen[w] > 0.001f && t.fuVmag[w] > missing_value::FSET_ABOVE)
                add_point(plot, pg[static_cast<std::size_t>(j)], t.fTWCen[w], t.fuVmag[w], t.fuVerr[w], t.bSkip[w] ? 1 : 0);
    }
    // Widens the time axis to whole decades: times from 0.03 to 7 give 0.01 to 10. The second term
    // keeps at least one decade when all times sit on a single power of ten, where floor and ceil
    // would give the same limit.
    fXPgMin = std::pow(10.0f, std::floor(std::log10(fXPgMin)));
    fXPgMax = std::max(std::pow(10.0f, std::ceil(std::log10(fXPgMax))), 10.0f * fXPgMin);
    // The title describes the group by its last plotted member. The loop above has already checked
    // that member's transient number.
    const tmd_data::Trn& last =
        tmd.hTrn[static_cast<std::size_t>(hTrnRptK.iTrn[static_cast<std::size_t>(NRepeatPlot - 1)] - 1)];
    const std::string cmp = last.iRxCmp >= 1 && last.iRxCmp <= 8 ? kCmp[static_cast<std::size_t>(last.iRxCmp - 1)] : "";
    // The seven items use up three text and number pairs and the fourth A; the component name is
    // appended afterwards. If the formatting fails, the title is the component name alone.
    sTitle = fortran_format::write("(4(A,F0.1),A)", {"TxFreq=", last.fTxFreq, ", TxStn=", last.dTxStn, ", RxStn=",
                                                    last.dRxStn, ", RxCmp="})
                 .value_or("") +
             cmp;
    // The labels' font and plot area of the update below.
    igr_util::asinh10_ticks(fYPgMin, fYPgMax, fYDscl, MYTick, NYTick, fYTick, sYTick,
                            igr_util::asinh10_label_gap(fCS8Y, 0.95f - 0.1f, fYPgMin, fYPgMax));
    // Drawing is separate so that the plot can be redrawn without averaging again.
    tmd_avg_plot_update(rs, plot, hTrnRptK, istatus);
}

// Draws a plot that tmd_avg_plot_setup has filled, without changing it. hTrnRptK must describe the
// same group in the same order, since member j is paired with curve j. Member skips are read from
// it at each call, while the skip flags of single windows are those copied into the curves at
// setup.
void tmd_avg_plot_update(review_plots::review_store& rs, const repeat_plot& plot, const TrnRpt& hTrnRptK,
                         int32_t& istatus) {
    [[maybe_unused]] const auto& [pg, NRepeatPlot, fXPgMin, fXPgMax, fYPgMin, fYPgMax, NYTick, fYTick, sYTick, sTitle] = plot;
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (NRepeatPlot < 1) {
        istatus = 1;
        return;
    }
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(fXCML, fYCML, fXCMU, fYCMU);
    kit::IGrAreaClear();
    kit::IGrColour("BLACK");
    kit::WGrTextFont(102, 0, fCS10X, fCS10Y);
    kit::WGrTextOrientation(0, 0.0f, 0);
    log_file::inqwinterror("TMD_Avg_Plot_Update 785");
    kit::IPgNewPlot1(6, NRepeatPlot, tmd_data::MXTW, 0, 1);
    // The y axis is linear because the curve values already went through fa; times are passed
    // unscaled.
    kit::IPgScaling("LOG", "LIN");
    kit::IPgArea(0.1f, 0.1f, 0.98f, 0.95f);
    kit::IPgUnits(fXPgMin, fYPgMin, fXPgMax, fYPgMax);
    kit::IPgAxesXY(fXPgMin, fYPgMin);
    kit::IPgBorder();
    log_file::inqwinterror("TMD_Avg_Plot_Update 791");
    kit::WGrTextFont(102, 0, fCS12X, fCS12Y);
    kit::IPgTitle(str_util::trim(sTitle), "C");
    kit::WGrTextFont(102, 0, fCS10X, fCS10Y);
    kit::IPgXLabel("Window Time (msec)", "C");
    kit::WGrTextFont(102, 0, fCS8X, fCS8Y);
    kit::IPgXTickPos(fYPgMin, fYPgMax);
    kit::IPgXScale("TN");
    log_file::inqwinterror("TMD_Avg_Plot_Update 804");
    kit::WGrTextFont(102, 0, fCS10X, fCS10Y);
    kit::IPgYLabelLeft("dB/dt (uV/A)", "C9");
    kit::WGrTextFont(102, 0, fCS8X, fCS8Y);
    // Tick positions are in scaled units while their texts carry the dB/dt values, so both come
    // from setup. Only the first NYTick entries are used.
    kit::IPgYUserScale(fYTick.data(), NYTick);
    kit::IPgYTextLeft(std::vector<std::string>(sYTick.begin(), sYTick.begin() + NYTick), NYTick, 8);
    kit::IPgYTickPos(fXPgMin, fXPgMax);
    kit::IPgYScaleLeft("T");
    log_file::inqwinterror("TMD_Avg_Plot_Update 811");
    float gx = 0, gy = 0, gx2 = 0, gy2 = 0;
    // Marks zero dB/dt only when it lies inside the range; with a lower limit of 0 the x axis is
    // already there.
    if (fYPgMin < 0.0f && fYPgMax > 0.0f) {
        gr(fXPgMin, 0.0f, gx, gy);
        gr(fXPgMax, 0.0f, gx2, gy2);
        kit::IGrJoin(gx, gy, gx2, gy2);
    }
    kit::WGrTextFont(102, 0, fCS10X, fCS10Y);
    kit::WGrTextOrientation(1, 0.0f, 0);
    log_file::inqwinterror("TMD_Avg_Plot_Update 820");

    // Gives the point halfway between two neighbours as seen on the plot. On the log time axis
    // that is the geometric mean: 0.1 and 10 msec meet at 1, not at 5.05.
    auto mid = [](const curve& c, std::size_t a, std::size_t b, float& x, float& y) {
        x = std::sqrt(c.x[a] * c.x[b]);
        y = 0.5f * (c.y[a] + c.y[b]);
    };
    for (int32_t j = 1; j <= NRepeatPlot; ++j) {
        const int32_t i = hTrnRptK.iTrn[static_cast<std::size_t>(j - 1)];
        if (i < 1 || i > tmd.NTrn) continue;
        const curve& c = pg[static_cast<std::size_t>(j)];
        const bool member_skip = hTrnRptK.bSkipTrn[static_cast<std::size_t>(j - 1)];
        const std::size_t n = c.x.size();
        // Each point draws its own two half segments, from the midpoint before it to the midpoint
        // after it. A line between a kept and a skipped window thus changes colour and line type
        // halfway.
        for (std::size_t p = 0; p < n; ++p) {
            // An end point is its own neighbour, which gives its outer half segment no length.
            const std::size_t p0 = p > 0 ? p - 1 : 0, p1 = std::min(p + 1, n - 1);
            float lx, ly, rx, ry, px, py;
            mid(c, p0, p, lx, ly);
            mid(c, p, p1, rx, ry);
            const bool skipped = member_skip || c.skip[p] != 0;
            kit::IGrColour(skipped ? "MAGENTA" : "BLACK");
            kit::IGrLineType(skipped ? 1 : 0);
            float glx, gly, gpx, gpy, grx, gry;
            gr(lx, ly, glx, gly);
            gr(c.x[p], c.y[p], gpx, gpy);
            gr(rx, ry, grx, gry);
            px = gpx;
            py = gpy;
            // The left half is drawn only if it runs forward in x; otherwise, as at the first
            // point, the pen just moves to the point.
            if (gpx > glx) {
                kit::IGrMoveTo(glx, gly);
                kit::IGrLineTo(px, py);
            } else {
                kit::IGrMoveTo(px, py);
            }
            if (grx > gpx) kit::IGrLineTo(grx, gry);
        }
        kit::IGrLineType(0);
        kit::WGrTextOrientation(1, 0.0f, 0, 2);
        // The number drawn is the member's place in the group, not its transient number.
        const std::string label = std::to_string(j);
        for (std::size_t p = 0; p < n; ++p) {
            float ax, ay, bx, by;
            // The limit applies to the scaled value. Below it only the error bar is dropped; the
            // member number is still drawn.
            if (c.y[p] > -30.0f) {
                kit::IGrColour(member_skip || c.skip[p] != 0 ? "MAGENTA" : "BLACK");
                gr(c.x[p], c.lo[p], ax, ay);
                gr(c.x[p], c.hi[p], bx, by);
                kit::IGrJoin(ax, ay, bx, by);
            }
            gr(c.x[p], c.y[p], ax, ay);
            kit::WGrTextString(ax, ay, label);
        }
    }
    // The average comes last so that it lies on top of the members.
    kit::IGrColour("GREEN");
    kit::IGrLineType(0);
    const curve& c = pg[0];
    const std::size_t n = c.x.size();
    for (std::size_t p = 0; p < n; ++p) {
        if (c.x[p] < fXPgMin) continue;
        std::size_t p0 = p > 0 ? p - 1 : 0, p1 = std::min(p + 1, n - 1);
        // A neighbour left of the axis is replaced by the point itself, so no half segment starts
        // outside the plot.
        if (c.x[p0] < fXPgMin) p0 = p;
        if (c.x[p1] < fXPgMin) p1 = p;
        float lx, ly, rx, ry, ax, ay, bx, by, cx, cy;
        mid(c, p0, p, lx, ly);
        mid(c, p, p1, rx, ry);
        gr(lx, ly, ax, ay);
        gr(c.x[p], c.y[p], bx, by);
        gr(rx, ry, cx, cy);
        kit::IGrMoveTo(ax, ay);
        kit::IGrLineTo(bx, by);
        kit::IGrLineTo(cx, cy);
        gr(c.x[p], c.lo[p], ax, ay);
        gr(c.x[p], c.hi[p], bx, by);
        kit::IGrJoin(ax, ay, bx, by);
    }
    kit::IGrColour("BLACK");
    kit::WGrTextFont(102, 0, fCS10X, fCS10Y);
    kit::WGrTextOrientation(0, 0.0f, 0);
    log_file::inqwinterror("TMD_Avg_Plot_Update 912");
}

}  // namespace review_app::tmd_avg
