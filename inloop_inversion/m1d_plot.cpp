/*
 * Draws the state of a layered inversion as two panels, transients in one and resistivity against
 * depth in the other, with header texts and a legend. The observer from pass_plotter calls
 * m1d_plot_show, which has m1d_plot_initialize work out the axis ranges from the entries and then
 * hands them to draw through plot.rg. The ranges must therefore be filled before draw is called.
 * Window messages are taken between passes, and a close request either ends the program or is
 * passed back as a status, depending on who takes it. The remaining functions turn a misfit into a
 * colour by interpolating in a small table.
 */
#include "inloop_inversion/m1d_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "screen/qcc_axes.h"

namespace inloop_inversion::m1d_plot {

namespace shared = ::ivx_data;

namespace {

// Corner points of the colour scale, read column by column: green at 0 percent, cyan at 25, blue
// at 50, yellow at 75 and red at 100.
constexpr std::array<float, 5> kPct{0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
constexpr std::array<float, 5> kRed{0.0f, 0.0f, 0.0f, 255.0f, 255.0f};
constexpr std::array<float, 5> kGreen{255.0f, 255.0f, 0.0f, 255.0f, 0.0f};
constexpr std::array<float, 5> kBlue{0.0f, 255.0f, 255.0f, 0.0f, 0.0f};
// Character width and height as page fractions; the legend code multiplies h by the page height to
// get its line step.
constexpr screen::qcc_plot::text_size kHeader{0.0078498f, 0.02352f};
constexpr screen::qcc_plot::text_size kLegend{0.0065415f, 0.0196f};
constexpr screen::qcc_plot::text_size kSmall{0.0052332f, 0.01568f};

std::string trimmed(std::string_view s) { return std::string(str_util::trim(s)); }

int32_t misfit_colour(const ranges& rg, float misfit) {
    // With the range 1 to 40 a misfit of 1 gives 0 percent, 20.5 gives 50 and 40 gives 100; a
    // misfit still at 1.0E32 ends up red through the limits in icft_color.
    return icft_color(100.0f * (misfit - rg.misfit_lo) / (rg.misfit_hi - rg.misfit_lo));
}

}  // namespace

// Polls until the queue is empty and so does not wait. It returns at the first close request,
// which leaves later messages in the queue.
bool take_messages() {
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessagePeek(type, msg);
        if (type == kit::msg_none) return false;
        if (type == kit::msg_close) return true;
    }
}

void drain_messages() {
    if (take_messages()) stop_program(1);
}

// Keeps lo at a point that xi has reached (or 0) and hi at one it has not (or n + 1), and narrows
// the pair until they are neighbours. The table may ascend or descend; the comparison turns round
// with it. For x = 0, 25, 50, 75, 100 and xi = 60 the result is 3.
void hunt_bracket(int32_t n, std::span<const float> x, float xi, int32_t& j) {
    if (n <= 1) {
        j = n;
        return;
    }
    const auto X = [&](int32_t i) { return x[static_cast<std::size_t>(i - 1)]; };
    const bool asc = X(n) > X(1);
    const auto at_or_beyond = [&](int32_t i) { return asc ? xi >= X(i) : xi < X(i); };
    int32_t lo = 0, hi = 0;
    // A start outside the table carries no hint, so the whole range goes straight to the
    // bisection.
    if (j < 1 || j > n) {
        lo = 0;
        hi = n + 1;
    } else {
        lo = j;
        int32_t step = 1;
        // Hunts upwards with doubling steps: from j = 1 it tests 2, 4, 8 and so on, which is quick
        // when the guess is near.
        if (at_or_beyond(lo)) {
            for (;;) {
                hi = lo + step;
                if (hi > n) {
                    hi = n + 1;
                    break;
                }
                if (!at_or_beyond(hi)) break;
                lo = hi;
                step *= 2;
            }
        } else {
            // The same hunt downwards: from j = 8 it tests 7, 5 and 1, and stops at 0 when it
            // leaves the table.
            hi = lo;
            for (;;) {
                lo = hi - step;
                if (lo <= 0) {
                    lo = 0;
                    break;
                }
                if (at_or_beyond(lo)) break;
                hi = lo;
                step *= 2;
            }
        }
    }
    // The two ends 0 and n + 1 are never looked up in x, as m lies strictly between lo and hi.
    while (hi - lo >= 2) {
        const int32_t m = (lo + hi) / 2;
        if (at_or_beyond(m)) lo = m;
        else hi = m;
    }
    j = lo;
}

float p1intrp(int32_t n, std::span<const float> x, std::span<const float> y, std::span<const float> s, float xi) {
    if (n < 1) {
        log_file::sError[0] = "P1Intrp_R4.ERROR: NP<1, no tabulated values to interpolate.";
        log_file::logerr(1);
        return 0.0f;
    }
    const auto X = [&](int32_t i) { return x[static_cast<std::size_t>(i - 1)]; };
    const auto Y = [&](int32_t i) { return y[static_cast<std::size_t>(i - 1)]; };
    // A single point gives a constant; the end slopes are not used.
    if (n == 1) return Y(1);
    int32_t j = 0;
    if (xi <= X(1)) {
        // A slope of 0 holds the end value for everything below the table; the branch for the
        // upper end does the same with s[1].
        if (std::fabs(s[0]) < 1.0E6f) return Y(1) + s[0] * (xi - X(1));
        j = 1;
    } else if (xi >= X(n)) {
        if (std::fabs(s[1]) < 1.0E6f) return Y(n) + s[1] * (xi - X(n));
        j = n - 1;
    } else {
        // Any start finds the same interval.
        int32_t jHunt = 0;
        hunt_bracket(n, x, xi, jHunt);
        // Keeps j + 1 inside the table. A NaN xi ends the hunt at 0, is given interval 1 here and
        // comes out as NaN.
        j = std::clamp(jHunt, 1, n - 1);
    }
    const float d = X(j + 1) - X(j);
    // Two points at the same abscissa form a step; their mean is returned because the division
    // below would fail.
    if (std::fabs(d) < 1.0E-20f) return (Y(j) + Y(j + 1)) / 2.0f;
    const float u = (xi - X(j)) / d;
    return (1.0f - u) * Y(j) + u * Y(j + 1);
}

// Interpolates each colour part on its own. For p = 60, which lies 0.4 of the way from blue to
// yellow, the result is red 102, green 102, blue 153. The zero end slopes hold the colour at green
// below 0 and at red above 100.
void cft_get(float p, int32_t& red, int32_t& green, int32_t& blue) {
    const std::array<float, 2> s{0.0f, 0.0f};
    red = static_cast<int32_t>(std::lround(p1intrp(5, kPct, kRed, s, p)));
    green = static_cast<int32_t>(std::lround(p1intrp(5, kPct, kGreen, s, p)));
    blue = static_cast<int32_t>(std::lround(p1intrp(5, kPct, kBlue, s, p)));
}

int32_t icft_color(float p) {
    // A value that is not finite must not reach the rounding to an integer. Minus infinity becomes
    // 0 percent; NaN and plus infinity become 100 and so show as the worst misfit.
    if (!std::isfinite(p)) p = p < 0.0f ? 0.0f : 100.0f;
    int32_t r = 0, g = 0, b = 0;
    cft_get(std::clamp(p, -1.0E6f, 1.0E6f), r, g, b);
    return r + 256 * g + 65536 * b;
}

void m1d_plot_initialize(::ivx_data::control_file& cf, ivx_data::models& md, data& plot, int32_t n, std::span<const ivx_data::hm1d> entries, int32_t& istat) {
    auto& rg = plot.rg;
    istat = 0;
    // Minimum and maximum start crossed over, so that a range no value has touched can be
    // recognised below by minimum > maximum.
    float tmin = 1.0E30f, tmax = -1.0E30f, dmin = 1.0E30f, dmax = -1.0E30f;
    // The depth axis reaches at least the geometric mean of the two transmitter lengths: 100 by 25
    // gives 50.
    rg.zmax = std::sqrt(cf.XTxLength * cf.YTxLength);
    rg.resmin = 1.0E32f;
    rg.resmax = 0.0f;
    // The misfit scale is fixed, not fitted to the entries, so a colour means the same misfit from
    // one pass to the next.
    rg.misfit_lo = 1.0f;
    rg.misfit_hi = 40.0f;
    for (int32_t m = 0; m < n; ++m) {
        const auto& e = entries[static_cast<std::size_t>(m)];
        if (e.iTrn < 1 || e.iTrn > cf.NTrn) continue;
        const auto& r = cf.hTrn[static_cast<std::size_t>(e.iTrn - 1)];
        const int32_t nw = std::min(r.NTW, shared::MXTW);
        if (nw >= 1) {
            // Takes the first and last window as the extremes, which relies on window times in
            // ascending order.
            tmin = std::min(tmin, r.FTWC[0]);
            tmax = std::max(tmax, r.FTWC[static_cast<std::size_t>(nw - 1)]);
        }
        for (int32_t i = 0; i < nw; ++i) {
            const float v = r.FNVOBS[static_cast<std::size_t>(i)];
            if (!shared::is_set(v)) continue;
            dmin = std::min(dmin, v);
            dmax = std::max(dmax, v);
        }
        for (int32_t i = 0; i < e.NTW; ++i) {
            const float v = e.fCalc[static_cast<std::size_t>(i)];
            if (!shared::is_set(v)) continue;
            dmin = std::min(dmin, v);
            dmax = std::max(dmax, v);
        }
        if (e.NLayer >= 1) {
            float S = 0.0f;
            for (int32_t j = 0; j < e.NLayer; ++j) {
                rg.resmin = std::min(rg.resmin, e.fRes[static_cast<std::size_t>(j)]);
                rg.resmax = std::max(rg.resmax, e.fRes[static_cast<std::size_t>(j)]);
                // The thickness of the bottom layer is left out of the depth sum.
                if (j < e.NLayer - 1) S += e.fThk[static_cast<std::size_t>(j)];
            }
            const float dd = static_cast<std::size_t>(e.iTrn) <= md.fDiffDepth.size()
                                 ? md.fDiffDepth[static_cast<std::size_t>(e.iTrn - 1)]
                                 : 1.0E32f;
            // The diffusion depth limits the panel once it is known: layers summing to 200 ask for
            // 220, but a diffusion depth of 150 gives 150. At 1.0E32 it has no effect.
            rg.zmax = std::max(rg.zmax, std::min(dd, 1.1f * S));
        }
    }
    // No entry has a layer: use 1 to 1000 ohm-m so that the logarithms below have valid input.
    if (rg.resmin > 1.0E30f) {
        rg.resmin = 1.0f;
        rg.resmax = 1000.0f;
    }
    if (tmin > tmax) {
        tmin = 0.01f;
        tmax = 100.0f;
    }
    if (dmin > dmax) dmin = dmax = 1.0f;
    // Rounds outwards to whole decades, but lets an end that misses a decade by up to 0.01 in the
    // logarithm stay on it: a tmin of 0.05 gives 0.01, while 0.098 gives 0.1.
    rg.tmin = std::pow(10.0f, std::floor(std::log10(std::fabs(tmin)) + 0.01f));
    rg.tmax = std::pow(10.0f, std::ceil(std::log10(std::fabs(tmax)) - 0.01f));
    // At least four decades of time, whatever the data cover.
    rg.tmax = std::max(rg.tmax, 10000.0f * rg.tmin);
    rg.ymin = screen::qcc_plot::fplot_nv(dmin);
    rg.ymax = screen::qcc_plot::fplot_nv(dmax);
    // Exponent of the decade that encloses a value; the 0.5 keeps zero away from the logarithm. A
    // value of 250 gives 3 and 0 gives 0.
    const auto up = [](float v) { return static_cast<int32_t>(std::ceil(std::log10(std::fabs(v) + 0.5f))); };
    if (rg.ymin >= 0.0f) {
        rg.ymin = 0.0f;
        // Data without negative values start at zero, and the top is at least 10^4: a largest
        // value of 250 still gives 10^4.
        rg.ymax = screen::qcc_plot::fplot_nv(std::pow(10.0f, static_cast<float>(std::max(up(dmax), 4))));
    } else {
        const int32_t a = up(dmin);
        rg.ymin = screen::qcc_plot::fplot_nv(-std::pow(10.0f, static_cast<float>(a)));
        // The exponents of the two ends add up to at least 5. With data from -30 to 250 the lower
        // end is -10^2 and the upper one 10^3.
        rg.ymax = screen::qcc_plot::fplot_nv(std::pow(10.0f, static_cast<float>(std::max(up(dmax), 5 - a))));
    }
    // The added 0.01 keeps the logarithm finite for a resistivity of 0 and holds a value such as
    // 10 on its own decade.
    rg.resmin = std::pow(10.0f, std::floor(std::log10(std::fabs(rg.resmin + 0.01f))));
    rg.resmax = std::pow(10.0f, std::ceil(std::log10(std::fabs(rg.resmax))));
    // At least two decades: a range of 10 to 100 is widened to 10 to 1000.
    if (rg.resmax / rg.resmin < 100.0f) rg.resmax = 100.0f * rg.resmin;
}

void m1d_plot_show(::ivx_data::control_file& cf, ivx_data::models& md, data& plot, int32_t n, std::span<const ivx_data::hm1d> entries, int32_t& istat,
                   std::string_view sProgress) {
    // Pending messages first: the only thing that keeps the window alive
    // during an inversion; a close request ends the run here.
    drain_messages();
    log_file::inqwinterror("M1D_Plot_Show");
    istat = 0;
    if (n < 1) {
        istat = 1;
        return;
    }
    m1d_plot_initialize(cf, md, plot, n, entries, istat);
    if (istat != 0) return;
    std::vector<std::string> legend;
    for (int32_t m = 0; m < n; ++m) {
        const std::string sRes = trimmed(str_util::str_write_r4(entries[static_cast<std::size_t>(m)].fMisfit, "(F10.2)"));
        // Entry 0 is labelled as the background model, so the number of a later entry is also its
        // restart number.
        legend.push_back(m == 0 ? "Background model residual " + sRes
                                : "Inversion restart " + str_util::str_write_i4(m) + " residual " + sRes);
    }
    // The empty style list makes draw colour the entries by misfit and dash the first.
    draw(cf, plot, n, entries, legend, "Layered-Model TEM Inversion", {}, sProgress);
}

// Needs plot.rg filled and at least n legend texts, which are indexed without a check. The data
// panel comes first, then the model panel, then the page texts; each stage sets its own area and
// units, so their order matters.
void draw(::ivx_data::control_file& cf, const data& plot, int32_t n, std::span<const ivx_data::hm1d> entries, std::span<const std::string> legend,
          std::string_view sTitle, std::span<const entry_style> styles, std::string_view sProgress) {
    if (n < 1) return;
    const auto& rg = plot.rg;
    // A style list may be shorter than n; entries beyond its end fall back to the misfit colour.
    const auto style = [&](int32_t m) {
        const auto q = static_cast<std::size_t>(m);
        return q < styles.size() ? styles[q]
                                 : entry_style{misfit_colour(rg, entries[q].fMisfit), m == 0 ? 1 : 0};
    };
    kit::WindowClear();
    const auto ticks = screen::qcc_plot::value_axis_ticks(rg.ymin, rg.ymax);
    kit::IGrColourModel(24);
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, screen::qcc_plot::FPAGE_W, screen::qcc_plot::FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    kit::IGrColour("BLACK");
    const int32_t red = screen::qcc_plot::colour_number("RED");
    const int32_t black = screen::qcc_plot::colour_number("BLACK");

    screen::qcc_plot::text_font(kHeader);
    const auto iunit = static_cast<std::size_t>(std::clamp(cf.iTemUnit, 1, 3) - 1);
    kit::IPgArea(screen::qcc_plot::DATA_PANEL.x1, screen::qcc_plot::DATA_PANEL.y1, screen::qcc_plot::DATA_PANEL.x2, screen::qcc_plot::DATA_PANEL.y2);
    screen::qcc_plot::data_panel_axes(rg.tmin, rg.ymin, rg.tmax, rg.ymax, ticks, str_util::cut(trimmed(shared::STEMUNIT[iunit]), 9),
                              screen::qcc_plot::S3_SIZE);
    // Sounding whose observed points were drawn last. Successive entries of one sounding draw them
    // once, and the header further down names this sounding.
    int32_t iShown = 0;
    for (int32_t m = 0; m < n; ++m) {
        const auto& e = entries[static_cast<std::size_t>(m)];
        if (e.NTW < 2 || e.iTrn < 1 || e.iTrn > cf.NTrn) continue;
        std::vector<float> t, p;
        for (int32_t i = 0; i < e.NTW; ++i) {
            // Missing values are left out, so the curve joins the neighbours on both sides of a
            // gap.
            if (!shared::is_set(e.fCalc[static_cast<std::size_t>(i)])) continue;
            t.push_back(e.fTime[static_cast<std::size_t>(i)]);
            p.push_back(screen::qcc_plot::fplot_nv(e.fCalc[static_cast<std::size_t>(i)]));
        }
        kit::IGrLineType(style(m).line_type);
        if (t.size() >= 2) screen::qcc_plot::curve(t, p, style(m).colour);
        // Back to solid before the observed points are drawn; otherwise they would take over the
        // line type of the entry.
        kit::IGrLineType(0);
        if (e.iTrn != iShown) {
            iShown = e.iTrn;
            const auto& r = cf.hTrn[static_cast<std::size_t>(e.iTrn - 1)];
            const auto nw = static_cast<std::size_t>(std::min(r.NTW, shared::MXTW));
            std::vector<float> tc(nw), pv(nw), half(nw);
            std::vector<bool> skip(nw);
            for (std::size_t i = 0; i < nw; ++i) {
                tc[i] = r.FTWC[i];
                pv[i] = screen::qcc_plot::fplot_nv(r.FNVOBS[i]);
                skip[i] = screen::qcc_plot::is_skipped(r.FNVERR[i]);
                half[i] = screen::qcc_plot::error_bar(r.FNVERR[i], cf.ErrorFloor);
            }
            screen::qcc_plot::text_font(kSmall);
            screen::qcc_plot::observed_points(tc, pv, half, skip, 1, black, red, black);
            kit::IGrColour("BLACK");
        }
    }
    // A zero line makes sense only where the axis holds both signs.
    if (rg.ymin < 0.0f && rg.ymax > 0.0f) screen::qcc_plot::zero_line(rg.tmin, rg.tmax);

    kit::IPgArea(screen::qcc_plot::MODEL_PANEL.x1, screen::qcc_plot::MODEL_PANEL.y1, screen::qcc_plot::MODEL_PANEL.x2, screen::qcc_plot::MODEL_PANEL.y2);
    const auto ilen = static_cast<std::size_t>(std::clamp(cf.iLengthUnit, 1, 2) - 1);
    screen::qcc_plot::text_font(kHeader);
    // The largest depth is passed as the lower end and 0 as the upper, so depth grows downwards.
    screen::qcc_plot::model_panel_axes(rg.resmin, rg.zmax, rg.resmax, 0.0f, trimmed(shared::SLENGTHUNIT[ilen]));
    float best = n > 0 ? entries[0].fMisfit : 0.0f;
    // There is no check of the sounding index here, so the models of entries the data panel
    // skipped are drawn as well.
    for (int32_t m = 0; m < n; ++m) {
        const auto& e = entries[static_cast<std::size_t>(m)];
        best = std::min(best, e.fMisfit);
        kit::IGrLineType(style(m).line_type);
        kit::IGrColourN(style(m).colour);
        float top = 0.0f, prev = e.NLayer > 0 ? e.fRes[0] : 1.0f;
        for (int32_t j = 0; j < e.NLayer; ++j) {
            const float res = e.fRes[static_cast<std::size_t>(j)];
            // Cut just past the panel so that the test below ends the loop. With thicknesses 10
            // and 20 and zmax 25, the lines run from 0 to 10 and from 10 to 25.001.
            const float bottom = std::min(top + e.fThk[static_cast<std::size_t>(j)], rg.zmax + 0.001f);
            // The horizontal step from the previous layer's resistivity; the first layer has none.
            if (j > 0) kit::IPgJoin2(prev, top, res, top);
            kit::IPgJoin2(res, top, res, bottom);
            if (bottom >= rg.zmax) break;
            top = bottom;
            prev = res;
        }
    }
    kit::IGrLineType(0);
    kit::IGrColour("BLACK");
    // Clipping and panel units must go before the page texts, which lie outside the panels and are
    // placed in page units.
    kit::clip_off();
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, screen::qcc_plot::FPAGE_W, screen::qcc_plot::FPAGE_H);
    screen::qcc_plot::text_font(kHeader);
    // When no entry had a response to draw, the header uses the first entry's sounding, forced
    // into the valid range.
    const int32_t it = iShown > 0 ? iShown : std::clamp(entries[0].iTrn, 1, std::max(cf.NTrn, 1));
    std::vector<std::string> left;
    if (cf.NTrn >= 1) {
        const auto& r = cf.hTrn[static_cast<std::size_t>(it - 1)];
        const std::string stn = trimmed(str_util::str_write_r8(r.DSRX, "(F11.2)"));
        if (!str_util::is_blank(cf.JobName)) left.push_back(trimmed(cf.JobName));
        left.push_back(str_util::is_blank(cf.LineName) ? "Station " + stn
                                                            : "Line " + trimmed(cf.LineName) + ", Station " + stn);
        left.push_back("Tx " + trimmed(str_util::str_write_r8(r.DTXSTN, "(F11.2)")) + ",  Rx " +
                       trimmed(str_util::str_write_r8(r.DRXSTN, "(F11.2)")));
    }
    // The blocks, the title and the legend in the band above the panels.
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    screen::qcc_plot::text_block(screen::qcc_plot::FDATA_X1, screen::qcc_plot::FHEAD_Y, left);
    const auto itype = static_cast<std::size_t>(std::clamp(cf.iSurveyType, 1, 4) - 1);
    const std::vector<std::string> mid{trimmed(shared::STEMTYPE[itype]) + " TEM Data",
                                       "dzWeight:" + fortran_format::write("(F7.2)", {cf.dzWeight}).value_or("*"),
                                       "Best Residual:" + fortran_format::write("(F7.2)", {best}).value_or("*")};
    screen::qcc_plot::text_block(screen::qcc_plot::beside(screen::qcc_plot::FDATA_X1, left, 6.5f), screen::qcc_plot::FHEAD_Y, mid);
    std::vector<std::string> title{std::string(sTitle)};
    if (!sProgress.empty()) title.emplace_back(sProgress);
    screen::qcc_plot::text_block(
        screen::qcc_plot::ending_at(screen::qcc_plot::FPAGE_W - 0.3f, title, screen::qcc_plot::MODEL_PANEL.x1 * screen::qcc_plot::FPAGE_W),
        screen::qcc_plot::FHEAD_Y, title);
    // Three entries a row, each in a column of its own, the last row just
    // above the panels.
    screen::qcc_plot::text_font(kLegend);
    const float step = kLegend.h * screen::qcc_plot::FPAGE_H;
    // Rounded up: 7 entries need 3 rows. Entry 0 then sits two steps above the lowest row, and
    // entry 6 alone in the lowest.
    const int32_t rows = (n + 2) / 3;
    for (int32_t m = 0; m < n; ++m) {
        const screen::qcc_plot::legend_entry one[] = {
            {legend[static_cast<std::size_t>(m)], style(m).colour, style(m).line_type, 0}};
        screen::qcc_plot::legend_row(screen::qcc_plot::FDATA_X1 + 7.5f * static_cast<float>(m % 3),
                             screen::qcc_plot::FLEGEND_Y - 0.05f + static_cast<float>(rows - 1 - m / 3) * step, one);
    }
    kit::IGrColour("BLACK");
    const auto& p = prg::current();
    const std::vector<std::string> foot{"Kelto", str_util::str_upcase(p.sPrgName) + " v" + p.sVersn};
    screen::qcc_plot::text_block(0.1f, 0.6f + kLegend.h * screen::qcc_plot::FPAGE_H, foot);
    // Leaves the data panel and its axis units current when the drawing is done, not the page
    // units of the texts.
    kit::IPgArea(screen::qcc_plot::DATA_PANEL.x1, screen::qcc_plot::DATA_PANEL.y1, screen::qcc_plot::DATA_PANEL.x2, screen::qcc_plot::DATA_PANEL.y2);
    kit::IPgUnits(rg.tmin, rg.ymin, rg.tmax, rg.ymax);
    log_file::inqwinterror("M1D_Plot_Show 2");
}

// The observer holds references, so cf, md and plot must outlive it.
pyl_inv::pass_observer pass_plotter(::ivx_data::control_file& cf, ivx_data::models& md, data& plot) {
    return [&cf, &md, &plot](int32_t n, std::span<const ivx_data::hm1d> entries, pyl_inv::line_position at) {
        // A close request ends the inversion, whose caller decides what
        // becomes of the work done so far.
        if (take_messages()) return 3;
        // The status is not passed on: a pass without entries draws nothing and the inversion
        // continues.
        int32_t status = 0;
        m1d_plot_show(cf, md, plot, n, entries, status,
                      at.N > 0 ? "Sounding " + std::to_string(at.k) + " of " + std::to_string(at.N) : std::string());
        return 0;
    };
}

}  // namespace inloop_inversion::m1d_plot
