/*
 * Shows the |gradient| grid of the section in a review window of its own, with contacts, watershed
 * marks and a colour bar, and runs its menu until the user leaves. grd_plot_review prepares the
 * log10 grid, statistics and picks once, then hands drawing and commands to view_review_loop,
 * which calls grd_plot_show whenever a redraw is due. The view_ functions work on a View alone or
 * with the section's settings, holding the visible range and the page layout; view_set_window must
 * have laid out the page before text is sized, axes drawn or a zoom box converted.
 */
#include "sections/grd_plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <string>

#include "common/common_tables.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"
#include "sections/grd_data.h"
#include "sections/grd_pick.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/scrn_plot.h"
#include "sections/watershed.h"
#include "sections/store.h"

namespace grd_plot {

namespace {

using scrn_plot::kMiddle;

// Registered while the program's static objects are initialised, so the menu exists before
// open_review_window asks for it by number. The command numbers must agree with those tested in
// view_zoom_command and grd_plot_review.
const bool menu30002 = kit::register_menu("pantero", 30002,
                                          {kit::cmd(40008, "Zoom In", "Zoom in with rubber-band box selection."),
                                           kit::cmd(40009, "Zoom All", "Zoom back to default plot window extent."),
                                           kit::cmd(40014, "Update Plot", "Update plot window"),
                                           kit::cmd(40017, "Export Picks", "Export picks to csv file."),
                                           kit::cmd(40007, "Exit Plot", "")});

// Entry j-1 is log10 of j, the place of the minor ticks within a decade: 0.301 for 2, 0.954 for 9.
constexpr std::array<float, 9> FTICKLOG10 = {0.0f, 0.301f, 0.477f, 0.602f, 0.699f, 0.778f, 0.845f, 0.903f, 0.954f};

int32_t nint(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

// Turns a grid value into 0 to 100 across the colour range, for the fill and the bar alike, so
// that both show the same colour for a value. Values beyond the range take the end colours, and
// 0/0 from an empty range becomes 0 before the clamp, which would let NaN through.
float percent(sections::store& S, float v) {
    float p = 100.0f * (v - S.grd_plot.FCFGCLRMIN) / (S.grd_plot.FCFGCLRMAX - S.grd_plot.FCFGCLRMIN);
    if (!(p == p)) p = 0.0f;
    p = std::clamp(p, 0.0f, 100.0f);
    return S.grd_plot.BCBARREV ? 100.0f - p : p;
}

}  // namespace

// A point is 0.03528 cm, so 10 points are 0.353 cm high; the text font wants fractions of the
// page, hence the divisions. The page size must already be set by view_set_window.
void view_text_size(const View& v, float points) {
    const float h = 0.03528f * points;
    kit::WGrTextFont(102, 0, 0.445f * h / v.FVIEWPAGEWIDTH, h / v.FVIEWPAGEHEIGHT);
}

// Text of `points` on the page, but on a window never smaller than the
// dialogs' text (a line of about 13 pixels).
void view_label_size(const View& v, float points) {
    constexpr float kLeastPixels = 13.0f;
    // At 20 pixels per cm, 13 pixels are 0.65 cm or 18.4 points, so a 10 point label grows to
    // that; at 40 they are 9.2 points and 10 stands. FPIXPERCM of 0 means the window's size is
    // unknown, and no least size applies.
    if (v.FPIXPERCM > 0.0f && !kit::hardcopy_open())
        points = std::max(points, kLeastPixels / v.FPIXPERCM / 0.03528f);
    view_text_size(v, points);
}

// Changes the label step by the FDYMULT factors in turn until at most 16 labels span the view,
// giving up after ten tries. A range of 100 with step 5 makes 21 labels and goes on; with step 10
// it makes 11 and stops.
void view_thin_labels(View& v) {
    for (int i = 0; i <= 9; ++i) {
        const int32_t n = nint(static_cast<double>((v.FYVIEWMAX - v.FYVIEWMIN) / v.FYVIEWINC)) + 1;
        if (n <= 16) break;
        v.FYVIEWINC *= FDYMULT[static_cast<std::size_t>(i)];
    }
}

// Lays out the page in cm to fit the window, then sets page and plot coordinates. The page starts
// 24 cm wide with its height from the view's shape; if that is too tall for the window, the height
// is fixed and the width follows, so the shape survives either way.
void view_set_window(sections::store& S, View& v) {
    const int32_t w = kit::WInfoWindow(1), h = kit::WInfoWindow(2);
    // Height over width of the window; one of 10 pixels or less either way, such as a window not
    // yet shown, is taken as 0.8.
    const float a = (w > 10 && h > 10) ? static_cast<float>(h) / static_cast<float>(w) : 0.8f;
    // The section's own exaggeration (1 at equal scales), so that the view
    // of a long line is no flatter than the section it reviews.
    const float exaggeration = S.plt_limits.FXSCALE / S.plt_limits.FYSCALE;
    const float shape = (v.FYVIEWMAX - v.FYVIEWMIN) / (v.FXVIEWMAX - v.FXVIEWMIN) * exaggeration;
    constexpr float kMarginsX = View::FVIEWMARGINLEFT + View::FVIEWMARGINRIGHT;
    constexpr float kMarginsY = View::FVIEWMARGINBOTTOM + View::FVIEWMARGINTOP;
    v.FVIEWPAGEWIDTH = 24.0f;
    v.FVIEWPLTWIDTH = 24.0f - kMarginsX;
    v.FVIEWPLTHEIGHT = v.FVIEWPLTWIDTH * shape;
    v.FVIEWPAGEHEIGHT = kMarginsY + v.FVIEWPLTHEIGHT;
    // The narrower page is used only if it leaves more than 1 cm of plot between the margins;
    // otherwise the tall page stays and is scaled down as a whole.
    if (v.FVIEWPAGEHEIGHT > 24.0f * a && 24.0f * a > kMarginsY + 1.0f && shape > 0.0f) {
        v.FVIEWPAGEHEIGHT = 24.0f * a;
        v.FVIEWPLTHEIGHT = v.FVIEWPAGEHEIGHT - kMarginsY;
        v.FVIEWPLTWIDTH = v.FVIEWPLTHEIGHT / shape;
        v.FVIEWPAGEWIDTH = kMarginsX + v.FVIEWPLTWIDTH;
    }
    const float r = v.FVIEWPAGEHEIGHT / v.FVIEWPAGEWIDTH;
    float across = 0.998f;
    // A page flatter than the window fills its width and is centred in height: with r = 0.4 and a
    // = 0.8, f is 0.499 and the area runs from 0.2505 to 0.7495. The other branch does the same
    // across.
    if (r < a) {
        const float f = 0.998f * r / a;
        kit::IGrArea(0.001f, 0.5f - f / 2.0f, 0.999f, 0.5f + f / 2.0f);
    } else {
        const float f = 0.998f * a / r;
        kit::IGrArea(0.5f - f / 2.0f, 0.001f, 0.5f + f / 2.0f, 0.999f);
        across = f;
    }
    // On a window 1000 pixels wide filled by a 24 cm page this is 0.998·1000/24, about 41.6. The
    // least text size and the spacing of marks depend on it.
    v.FPIXPERCM = w > 10 && h > 10 ? across * static_cast<float>(w) / v.FVIEWPAGEWIDTH : 0.0f;
    kit::IGrUnits(0.0f, 0.0f, v.FVIEWPAGEWIDTH, v.FVIEWPAGEHEIGHT);
    kit::IGrAreaClear();
    // The plot area is given in fractions of the page, so it follows the page's area and units;
    // IPgUnits then ties it to the visible range of the model.
    kit::IPgArea(View::FVIEWMARGINLEFT / v.FVIEWPAGEWIDTH, View::FVIEWMARGINBOTTOM / v.FVIEWPAGEHEIGHT,
                 (View::FVIEWMARGINLEFT + v.FVIEWPLTWIDTH) / v.FVIEWPAGEWIDTH,
                 (View::FVIEWMARGINBOTTOM + v.FVIEWPLTHEIGHT) / v.FVIEWPAGEHEIGHT);
    kit::IPgUnits(v.FXVIEWMIN, v.FYVIEWMIN, v.FXVIEWMAX, v.FYVIEWMAX);
}

// Works in page cm. The box grows about its centre to at least 2 by 1.6 cm, so a mere click still
// zooms to a sensible range, and is then cut to the plot area. The corners must come in ascending
// order, since a negative width would count as the least one.
void view_zoom_box(const View& v, float& x1, float& y1, float& x2, float& y2) {
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float hx = std::max(1.0f, (x2 - x1) / 2.0f), hy = std::max(0.8f, (y2 - y1) / 2.0f);
    x1 = std::max(View::FVIEWMARGINLEFT, cx - hx);
    x2 = std::min(cx + hx, v.FVIEWPAGEWIDTH - View::FVIEWMARGINRIGHT);
    y1 = std::max(View::FVIEWMARGINBOTTOM, cy - hy);
    y2 = std::min(cy + hy, v.FVIEWPAGEHEIGHT - View::FVIEWMARGINTOP);
}

void view_zoom_in(View& v, float x1, float y1, float x2, float y2) {
    const float dx = v.FXVIEWMAX - v.FXVIEWMIN, dy = v.FYVIEWMAX - v.FYVIEWMIN;
    // The old range is kept aside because the minimum is overwritten before the maximum is worked
    // out. With a range of 0 to 1000 on a 20 cm plot, a box from 5 to 10 cm past the left margin
    // becomes 250 to 500.
    const float x0 = v.FXVIEWMIN, y0 = v.FYVIEWMIN;
    v.FXVIEWMIN = x0 + dx * (x1 - View::FVIEWMARGINLEFT) / v.FVIEWPLTWIDTH;
    v.FXVIEWMAX = x0 + dx * (x2 - View::FVIEWMARGINLEFT) / v.FVIEWPLTWIDTH;
    v.FYVIEWMIN = y0 + dy * (y1 - View::FVIEWMARGINBOTTOM) / v.FVIEWPLTHEIGHT;
    v.FYVIEWMAX = y0 + dy * (y2 - View::FVIEWMARGINBOTTOM) / v.FVIEWPLTHEIGHT;
}

void view_axes(sections::store& S, const View& v, float xmin, float xmax, float ymin, float ymax, float yinc) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("Grd_Plot_Axes 602");
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    view_text_size(v, 6.0f);
    float gx = 0, gy = 0;
    // On a window marks stay a few pixels apart and station numbers a line
    // and a half of text, as on the section: a long line's would run
    // together.
    const float apart = v.FPIXPERCM > 0.0f && !kit::hardcopy_open() ? 6.0f / v.FPIXPERCM : 0.0f;
    scrn_plot::mark_model_pixels(S, xmin, xmax, ymin, ymax, apart);
    kit::IPgBorder();
    view_label_size(v, 10.0f);
    kit::WGrTextOrientation(2, -90.0f, 0, kMiddle);
    const float d = kit::InfoGraphics(kit::GraphicsChHeight);
    // At least 1, or the loop over the stations would not advance.
    const int32_t s = std::max(S.plt_limits.IPOSTSTEP, 1);
    scrn_plot::spaced posts{apart}, labels{apart > 0.0f ? 1.5f * d : 0.0f};
    for (int32_t k = 1; k <= mod_data.NPSTN; k += s) {
        const auto c = static_cast<std::size_t>(k - 1);
        if (!(xmin <= mod_data.FXPSTN[c] && mod_data.FXPSTN[c] <= xmax)) continue;
        kit::IPgUnitsToGrUnits(mod_data.FXPSTN[c], ymax, gx, gy);
        if (posts.take(gx)) {
            // The text size is switched within the loop, since marks and labels differ in size and
            // each call holds until the next one.
            view_text_size(v, 8.0f);
            kit::IGrMarker(gx, gy, 1);
        }
        view_label_size(v, 10.0f);
        const auto t = str_util::trim_right(mod_data.SSPSTN[c]);
        // The name is tested first, so labels.take is not asked about a station that has nothing
        // to write.
        if (!t.empty() && labels.take(gx)) kit::WGrTextString(gx, gy + d, t);
    }
    kit::WGrTextOrientation(2, 0.0f, 0, kMiddle);
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    if (yinc > 0.0f) {
        // The first label is the lowest multiple of yinc within the view: with ymin 12 and yinc 10
        // it is 20, so labels stay on round values after a zoom.
        const float y0 = std::trunc(std::ceil(ymin / yinc)) * yinc;
        const float y1 = std::trunc(std::floor(ymax / yinc)) * yinc;
        const int32_t n = nint(static_cast<double>((y1 - y0) / yinc));
        for (int side = 0; side < 2; ++side) {
            kit::WGrTextOrientation(side == 0 ? 2 : 0, 0.0f, 0, kMiddle);
            for (int32_t m = 1; m <= n; ++m) {
                // Each height is computed from y0 afresh, so rounding does not build up along the
                // axis.
                const float y = y0 + static_cast<float>(m - 1) * yinc;
                kit::IPgUnitsToGrUnits(side == 0 ? xmin : xmax, y, gx, gy);
                view_text_size(v, 8.0f);
                kit::IGrMarker(gx, gy, 1);
                view_label_size(v, 10.0f);
                kit::WGrTextString(side == 0 ? gx - cw : gx + cw, gy, str_util::str_write_r4(y, "(F14.2)"));
            }
        }
    }
    // The axes' titles: the stations above their numbers, the elevation
    // beside its numbers on the left.
    view_label_size(v, 10.0f);
    const float top = View::FVIEWMARGINBOTTOM + v.FVIEWPLTHEIGHT;
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    kit::WGrTextString(View::FVIEWMARGINLEFT + 0.5f * v.FVIEWPLTWIDTH, top + 1.1f + 0.6f * ch, "Station");
    kit::WGrTextOrientation(1, 90.0f, 0, kMiddle);
    const int32_t u = std::clamp(S.plt_limits.ILENGTHUNIT, 1, 2);
    kit::WGrTextString(0.6f * ch, View::FVIEWMARGINBOTTOM + 0.5f * v.FVIEWPLTHEIGHT,
                       "Elevation (" + std::string(common_tables::SLENGTHUNIT[static_cast<std::size_t>(u - 1)]) + ")");
    kit::WGrTextOrientation(2, 0.0f, 0, kMiddle);
}

// Needs grd_data's grid and gradient filled beforehand. The view is set to the whole section, the
// log10 grid and its colour range are derived, and the picks are found last; a non-zero status
// from the statistics or the picking passes to the caller, which then opens no window.
void grd_plot_initialize(sections::store& S, int32_t& status) {
    auto& plt_limits = S.plt_limits;
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    status = 0;
    // view_full divides by the label step while thinning, so a step that is not positive is
    // replaced by 1.
    view_full(S.grd_plot.view, plt_limits.FHLEFT, plt_limits.FHRIGHT, plt_limits.FELVMIN, plt_limits.FELVMAX,
              plt_limits.FELVINC > 0.0f ? plt_limits.FELVINC : 1.0f);
    const auto n = static_cast<std::size_t>(std::max(grd_data.NXG, 0)) * static_cast<std::size_t>(std::max(grd_data.NYG, 0));
    try {
        if (S.grd_plot.FCFG.size() != n) S.grd_plot.FCFG.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        log_file::sError[0] = "Grd_Plot.ERROR = 1";
        log_file::sError[1] = "while allocating model-section |gradient| grid arrays.";
        log_file::logerr(2);
        status = 1;
        return;
    }
    // Zero has no logarithm and a tiny gradient would stretch the colour range far down, so both
    // become blank, as does NaN, which fails the comparison.
    for (std::size_t k = 0; k < n; ++k) S.grd_plot.FCFG[k] = grd_data.FDZG[k] > grd_pick::kNoGradient ? std::log10(grd_data.FDZG[k]) : kBlank;
    grd_statistics(grd_data.NXG, grd_data.NYG, S.grd_plot.FCFG, S.grd_plot.FCFGMIN, S.grd_plot.FCFGMAX, S.grd_plot.FCFGMEAN, S.grd_plot.FCFGRMS, S.grd_plot.FCFGMAD, status);
    if (status != 0) return;
    S.grd_plot.SCBARLABEL = "|Gradient|";
    const int32_t u = std::clamp(plt_limits.ILENGTHUNIT, 1, 2);
    // Per unit length of what the grid holds: a resistivity's gradient is
    // that of its log10 (decades per length unit, as the plot's title says),
    // not ohm-m per length; the quantity's unit run into the length's
    // ("ohm-mm") would read as another unit.
    const std::string sUnit(str_util::trim_right(S.cnt_data.SCNTUNIT));
    S.grd_plot.SCBARUNIT = (S.cnt_data.BCNTRES ? "log10(" + sUnit + ")" : sUnit) + "/" +
                           std::string(common_tables::SLENGTHUNIT[static_cast<std::size_t>(u - 1)]);
    S.grd_plot.BCBARLOG = true;
    S.grd_plot.BCBARREV = false;
    // The range is three FCFGRMS either side of the mean, but starts no lower than the data: with
    // mean -3, rms 0.5 and minimum -4 it runs from -4 to -1.5 in steps of 0.125. A few extreme
    // cells thus do not wash out the rest.
    S.grd_plot.FCFGCLRMIN = std::max(S.grd_plot.FCFGMIN, S.grd_plot.FCFGMEAN - 3.0f * S.grd_plot.FCFGRMS);
    S.grd_plot.FCFGCLRMAX = S.grd_plot.FCFGMEAN + 3.0f * S.grd_plot.FCFGRMS;
    S.grd_plot.FCFGINC = 0.25f * S.grd_plot.FCFGRMS;
    // The picking works on the gradient itself, not on its log10, because kNoGradient and the
    // parabolas are in those units.
    grd_pick::grd_pick_list(S, grd_data.XG0, grd_data.YG0, grd_data.DXG, grd_data.DYG, grd_data.NXG, grd_data.NYG, grd_data.FDZG, status);
}

// Sizes the window to a 5:4 shape within the screen. On 1920 by 1080 the height is 918 and the
// width 1147; on an upright 1080 by 1920 the width is held to 1080 and the height drops to 864.
void open_review_window(int32_t& handle, std::string_view title, int menu) {
    kit::WindowSelect(0);
    const int32_t sw = kit::WInfoScreen(kit::ScreenWidth), sh = kit::WInfoScreen(kit::ScreenHeight);
    int32_t h = static_cast<int32_t>(std::floor(0.85f * static_cast<float>(sh)));
    const int32_t w = std::min(sw, static_cast<int32_t>(std::floor(1.25f * static_cast<float>(h))));
    h = std::min(h, static_cast<int32_t>(std::floor(0.8f * static_cast<float>(sw))));
    kit::WindowOpenChild(handle, 7, -1, -1, w, h, title, menu);
}

void grd_plot_childwindow(sections::store& S, int32_t& status) {
    status = 0;
    log_file::inqwinterror("Grd_Plot_ChildWindow 1065");
    // A negative handle means no window is open. Later redraws find it open, and only select and
    // clear it.
    if (S.grd_plot.IWINGRD < 0) {
        open_review_window(S.grd_plot.IWINGRD, "|Gradient| Plot", 30002);
        log_file::inqwinterror("Grd_Plot_ChildWindow 1082");
    }
    kit::WindowSelect(S.grd_plot.IWINGRD);
    log_file::inqwinterror("Grd_Plot_ChildWindow 1087");
    kit::WindowClear();
    log_file::inqwinterror("Grd_Plot_ChildWindow 1089");
}

void grd_set_window(sections::store& S, int32_t& status) {
    status = 0;
    view_set_window(S, S.grd_plot.view);
}

void grd_colorfill(sections::store& S, int32_t& status) {
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    status = 0;
    log_file::inqwinterror("Grd_ColorFill 426");
    // Contouring needs at least two nodes each way; a smaller grid is left unfilled without an
    // error, so the rest of the plot still appears.
    if (grd_data.NXG < 2 || grd_data.NYG < 2) return;
    std::vector<float> FXG(static_cast<std::size_t>(grd_data.NXG)), FYG(static_cast<std::size_t>(grd_data.NYG));
    for (int32_t i = 0; i < grd_data.NXG; ++i) FXG[static_cast<std::size_t>(i)] = grd_data.XG0 + static_cast<float>(i) * grd_data.DXG;
    for (int32_t j = 0; j < grd_data.NYG; ++j) FYG[static_cast<std::size_t>(j)] = grd_data.YG0 + static_cast<float>(j) * grd_data.DYG;
    kit::IGrColourModel(24);
    kit::IPgClipRectangle("P");
    // A uniform gradient has no spread to step through: one level.
    const int32_t nc = scrn_plot::fill_levels(S.grd_plot.FCFGMIN, S.grd_plot.FCFGMAX, S.grd_plot.FCFGINC, S.grd_plot.FZCNT);
    kit::pg_new_contour_plot(nc, grd_data.NXG, grd_data.NYG);
    // Levels span the whole range of the data, while percent maps them into the narrower colour
    // range, so levels beyond that share its end colours.
    scrn_plot::fill_styles(S.cft_data, nc, S.grd_plot.FZCNT, [&](float v) { return percent(S, v); });
    log_file::inqwinterror("Grd_ColorFill 467");
    kit::IPgConFill2Granul(1);
    kit::pg_filled_contours(S.grd_plot.FCFG.data(), grd_data.NXG, grd_data.NYG, S.grd_plot.FZCNT.data(), nc, FXG.data(), FYG.data());
    log_file::inqwinterror("Grd_ColorFill 472");
    kit::IPgClipRectangle("G");
}

void grd_topo_line(sections::store& S, float xmin, float xmax, float ymin, float ymax) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    kit::IGrColour("BLACK");
    kit::IGrLineType(0);
    log_file::inqwinterror("Grd_Topo_Line 504");
    const int32_t n = mod_data.NM;
    if (n < 1) return;
    std::vector<float> X, Y;
    // The model's columns may run either way; the copy is turned so that X ascends, which the walk
    // from xmin to xmax below relies on.
    const bool bRev = mod_data.FHM[0] >= mod_data.FHM[static_cast<std::size_t>(n - 1)];
    for (int32_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::size_t>(bRev ? n - 1 - i : i);
        X.push_back(mod_data.FHM[c]);
        Y.push_back(mod_data.FZM[c]);
    }
    const float zmin = *std::min_element(Y.begin(), Y.end()), zmax = *std::max_element(Y.begin(), Y.end());
    if (zmin > ymax || zmax < ymin) return;
    // Heights that differ by less than 100 roundings count as level, and one line across the view
    // stands for them.
    if (std::fabs(zmax - zmin) < 100.0f * grd_pick::spacing(zmax)) {
        const float m = (zmin + zmax) / 2.0f;
        kit::IPgJoin2(xmin, m, xmax, m);
    }
    namespace pn = sections::pn_intrp;
    auto inside = [&](float y) { return ymin <= y && y <= ymax; };
    // The line starts and ends at the view's edges with interpolated heights. With points at 0,
    // 10, 20, 30 and a view from 5 to 25, the pieces are 5-10, 10-20 and 20-25.
    float x1 = xmin, y1 = pn::p1intrp0(S, n, X, Y, xmin);
    for (int32_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!(X[c] > xmin)) continue;
        if (X[c] >= xmax) break;
        // A piece is drawn only if both ends lie within the elevation range; one that crosses the
        // limit is left out whole, not cut.
        if (inside(y1) && inside(Y[c])) {
            kit::IPgJoin2(x1, y1, X[c], Y[c]);
            log_file::inqwinterror("Grd_Topo_Line 552");
        }
        // Moves on even when the piece was not drawn, so the next one starts at its own neighbour
        // and does not bridge the gap.
        x1 = X[c], y1 = Y[c];
    }
    const float y2 = pn::p1intrp0(S, n, X, Y, xmax);
    if (inside(y1) && inside(y2)) kit::IPgJoin2(x1, y1, xmax, y2);
    log_file::inqwinterror("Grd_Topo_Line 564");
}

void grd_plot_axes(sections::store& S, float xmin, float xmax, float ymin, float ymax, float yinc, int32_t& status) {
    status = 0;
    view_axes(S, S.grd_plot.view, xmin, xmax, ymin, ymax, yinc);
}

void grd_plot_picks(sections::store& S, float xmin, float xmax, float ymin, float ymax, int32_t& status) {
    status = 0;
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("Grd_Plot_Picks 747");
    for (int32_t i = 0; i < S.grd_pick.NPICK; ++i) {
        const auto& r = S.grd_pick.HPICK[static_cast<std::size_t>(i)];
        // Written as a negated test so that a pick with a NaN position is passed over as well.
        if (!(xmin <= r.FXPICK && r.FXPICK <= xmax && ymin <= r.FYPICK && r.FYPICK <= ymax)) continue;
        // The stroke reaches one cell to each side along the contact, so an upright contact, (0,
        // 1), is drawn two DYG high, and it scales with the view.
        const float a = S.grd_data.DXG * r.FDZDX, b = S.grd_data.DYG * r.FDZDY;
        kit::IPgJoin2(r.FXPICK - a, r.FYPICK - b, r.FXPICK + a, r.FYPICK + b);
    }
}

void grd_plot_watershed(sections::store& S, float xmin, float xmax, float ymin, float ymax, int32_t& status) {
    status = 0;
    if (S.watershed.NWSHED <= 0) return;
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("Grd_Plot_Watershed 795");
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    view_text_size(S.grd_plot.view, 4.0f);
    for (int32_t i = 0; i < S.watershed.NWSHED; ++i) {
        const float x = S.watershed.FXWSHED[static_cast<std::size_t>(i)], y = S.watershed.FYWSHED[static_cast<std::size_t>(i)];
        if (!(xmin <= x && x <= xmax && ymin <= y && y <= ymax)) continue;
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(x, y, gx, gy);
        kit::IGrMarker(gx, gy, 14);
    }
}

void grd_zoom_in(sections::store& S, float x1, float y1, float x2, float y2, int32_t& status) {
    status = 0;
    view_zoom_in(S.grd_plot.view, x1, y1, x2, y2);
}

// Sets the visible range and the range that Zoom All returns to. Thinning comes last because it
// needs both the limits and the step; zooming later leaves the step as set here.
void view_full(View& v, float x0, float x1, float y0, float y1, float yinc) {
    v.FXVIEWMIN = v.FXFULLMIN = x0;
    v.FXVIEWMAX = v.FXFULLMAX = x1;
    v.FYVIEWMIN = v.FYFULLMIN = y0;
    v.FYVIEWMAX = v.FYFULLMAX = y1;
    v.FYVIEWINC = yinc;
    view_thin_labels(v);
}

// Returns true for either zoom command, even if the view did not change, so the caller knows it is
// dealt with. Zoom In counts only from the window boxWin, since the box is read in that window's
// page units; a non-zero ist leaves the view alone.
bool view_zoom_command(View& v, const kit::message& msg, int32_t boxWin, bool bMine) {
    if (msg.VALUE1 == 40008) {
        if (msg.WIN == boxWin && boxWin >= 0) {
            kit::WindowSelect(msg.WIN);
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            int32_t ist = 0;
            igr_util::igr_zoommousebox(2002, x1, y1, x2, y2, ist);
            if (ist == 0) {
                view_zoom_box(v, x1, y1, x2, y2);
                view_zoom_in(v, x1, y1, x2, y2);
            }
        }
        return true;
    }
    if (msg.VALUE1 == 40009) {
        if (bMine) view_zoom_all(v);
        return true;
    }
    return false;
}

// Draws once, then handles messages until one ends the review. It returns with draw's status if
// drawing fails, with the command's own when that returns true, with 4 when closing the main
// window was agreed, and with 3 for any other close. Without a closing function the main window's
// close also gives 3.
void view_review_loop(const std::function<void(int32_t&)>& draw,
                      const std::function<bool(const kit::message&, bool&, int32_t&)>& command, int32_t& status,
                      const std::function<bool()>& closing) {
    bool redraw = true;
    for (;;) {
        if (redraw) {
            redraw = false;
            draw(status);
            if (status != 0) return;
        }
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_expose || type == kit::msg_resize) {
            // Only the flag is set here; the drawing itself happens at the top of the loop, the
            // one place where its status is checked.
            redraw = true;
        } else if (type == kit::msg_menu) {
            if (command(msg, redraw, status)) return;
        } else if (type == kit::msg_close) {
            if (closing && msg.WIN == 0) {
                // A refusal goes back to waiting for messages, and the review carries on.
                if (!closing()) continue;
                status = 4;
                return;
            }
            status = 3;
            return;
        }
    }
}

void view_zoom_all(View& v) {
    v.FXVIEWMIN = v.FXFULLMIN;
    v.FXVIEWMAX = v.FXFULLMAX;
    v.FYVIEWMIN = v.FYFULLMIN;
    v.FYVIEWMAX = v.FYFULLMAX;
}

void grd_zoom_all(sections::store& S, int32_t& status) {
    status = 0;
    view_zoom_all(S.grd_plot.view);
}

void grd_plot_show(sections::store& S, int32_t& status) {
    kit::IGrColourModel(24);
    grd_plot_childwindow(S, status);
    if (status != 0) return;
    grd_set_window(S, status);
    if (status != 0) return;
    // The fill goes first and the lines, marks and labels after it, since later drawing covers
    // earlier.
    grd_colorfill(S, status);
    if (status != 0) return;
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(0);
    kit::IGrRectangle(0.0f, 0.0f, S.grd_plot.view.FVIEWPAGEWIDTH, S.grd_plot.view.FVIEWPAGEHEIGHT);
    const float a = S.grd_plot.view.FXVIEWMIN, b = S.grd_plot.view.FXVIEWMAX, c = S.grd_plot.view.FYVIEWMIN, d = S.grd_plot.view.FYVIEWMAX;
    grd_topo_line(S, a, b, c, d);
    grd_plot_axes(S, a, b, c, d, S.grd_plot.view.FYVIEWINC, status);
    grd_plot_picks(S, a, b, c, d, status);
    grd_plot_watershed(S, a, b, c, d, status);
    grd_color_bar(S, status);
    // The plot's title above the station numbers.
    kit::IGrColour("BLACK");
    view_label_size(S.grd_plot.view, 12.0f);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    const std::string sVar(str_util::trim(S.cnt_data.SCNTVAR));
    kit::WGrTextString(View::FVIEWMARGINLEFT + 0.5f * S.grd_plot.view.FVIEWPLTWIDTH,
                       S.grd_plot.view.FVIEWPAGEHEIGHT - 0.5f * kit::InfoGraphics(kit::GraphicsChHeight) - 0.1f,
                       S.cnt_data.BCNTRES ? "|Gradient| of log10(" + sVar + ")" : "|Gradient| of " + sVar);
}

void grd_color_bar(sections::store& S, int32_t& status) {
    status = 0;
    const float W = S.grd_plot.view.FVIEWPAGEWIDTH;
    kit::IGrColourModel(24);
    kit::IGrColour("BLACK");
    log_file::inqwinterror("Grd_Color_Bar 848");
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    // In the right margin, beside the elevation numbers, as tall as the plot allows.
    const float x1 = W - 2.4f, x2 = W - 1.8f, y1 = View::FVIEWMARGINBOTTOM;
    const float bar = std::clamp(S.grd_plot.view.FVIEWPLTHEIGHT - 1.0f, 1.0f, 5.0f), y2 = y1 + bar;
    // Every quantity below divides by this step, so a zero or NaN step means no bar.
    if (!(S.grd_plot.FCFGINC > 0.0f)) return;
    float zlo = 0, zhi = 0;
    int32_t n = 0;
    for (;;) {
        // The ends are widened to whole multiples of the step. From -4 to -1.5 in steps of 0.125
        // there are 21 levels and 20 boxes.
        zlo = std::trunc(std::floor(S.grd_plot.FCFGCLRMIN / S.grd_plot.FCFGINC)) * S.grd_plot.FCFGINC;
        zhi = std::max(zlo + S.grd_plot.FCFGINC, std::trunc(std::ceil(S.grd_plot.FCFGCLRMAX / S.grd_plot.FCFGINC)) * S.grd_plot.FCFGINC);
        n = nint(static_cast<double>((zhi - zlo) / S.grd_plot.FCFGINC)) + 1;
        if (n < 257) break;
        // Doubling keeps the levels within 256. The new step stays in the store, so the next
        // colour fill uses it too.
        S.grd_plot.FCFGINC *= 2.0f;
    }
    for (int32_t k = 1; k <= n; ++k) S.grd_plot.FZCNTBAR[static_cast<std::size_t>(k - 1)] = zlo + static_cast<float>(k - 1) * S.grd_plot.FCFGINC;
    kit::IGrFillPattern(4);
    const float e = bar / static_cast<float>(n - 1);
    for (int32_t k = 1; k <= n - 1; ++k) {
        kit::IGrColourN(scrn_plot::rgb_of_percent(S.cft_data, percent(S, S.grd_plot.FZCNTBAR[static_cast<std::size_t>(k - 1)])));
        kit::IGrRectangle(x1, y1 + static_cast<float>(k - 1) * e, x2, y1 + static_cast<float>(k) * e);
    }
    log_file::inqwinterror("Grd_Color_Bar 899");
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(0);
    kit::IGrRectangle(x1, y1, x2, y2);
    view_label_size(S.grd_plot.view, 10.0f);
    kit::WGrTextOrientation(0, 0.0f, 0, kMiddle);
    const float d = kit::InfoGraphics(kit::GraphicsChWidth);
    float u = 1.0f, vlo = 0, vhi = 0;
    int32_t nl = 0;
    if (S.grd_plot.BCBARLOG) {
        // Starts a decade below the bar so that minor ticks of a decade begun beneath it are
        // found: with zlo = -3.4 the decade -4 supplies the ticks between -3.4 and -3. Marks
        // outside the bar are dropped when drawn.
        vlo = static_cast<float>(std::clamp(nint(zlo) - 1, -9, 9));
        vhi = static_cast<float>(std::clamp(nint(zhi) + 1, -9, 9));
        nl = nint(static_cast<double>(vhi - vlo)) + 1;
    } else {
        // The step doubles until fewer than nine labels remain, and starts at no less than 0.001,
        // as the labels show two decimals.
        u = std::max(0.001f, S.grd_plot.FCFGINC);
        for (;;) {
            vlo = static_cast<float>(nint(static_cast<double>(zlo / u))) * u;
            vhi = static_cast<float>(nint(static_cast<double>(zhi / u))) * u;
            nl = nint(static_cast<double>((vhi - vlo) / u)) + 1;
            if (nl < 9) break;
            u *= 2.0f;
        }
    }
    auto ypos = [&](float v) { return y1 + bar * (v - zlo) / (zhi - zlo); };
    // On a short bar every second (third, ...) label, a line apart at least.
    const float line = 1.2f * kit::InfoGraphics(kit::GraphicsChHeight);
    const float apart = std::fabs(ypos(vlo + u) - ypos(vlo));
    const int32_t every = apart > 0.0f ? std::clamp(static_cast<int32_t>(std::ceil(line / apart)), 1, 20) : 1;
    for (int32_t m = 1; m <= nl; ++m) {
        const float v = vlo + static_cast<float>(m - 1) * u;
        const float y = ypos(v);
        if (y1 <= y && y <= y2 && (m - 1) % every == 0) {
            kit::IGrMarker(x2, y, 1);
            std::string label;
            if (S.grd_plot.BCBARLOG) {
                // Labels show the value itself, not its logarithm: v = 2 reads 100, while values
                // below 1 or above 10000 take the exponent form.
                label = (v >= 0.0f && v <= 4.0f) ? std::to_string(nint(std::pow(10.0, v)))
                                                 : str_util::str_write_r8(std::pow(10.0, v), "(ES7.1E1)");
            } else {
                label = str_util::str_write_r4(v, "(F14.2)");
            }
            // Set again on each turn because the minor ticks below leave the smaller size behind.
            view_label_size(S.grd_plot.view, 10.0f);
            kit::WGrTextString(x2 + d, y, str_util::trim(label));
        }
        if (S.grd_plot.BCBARLOG) {
            view_text_size(S.grd_plot.view, 8.0f);
            for (int j = 2; j <= 9; ++j) {
                // For v = -3 and j = 5 the tick stands at -2.301, the place of 0.005. The ticks
                // are drawn even where the decade's own label is off the bar or skipped.
                const float yt = ypos(v + FTICKLOG10[static_cast<std::size_t>(j - 1)]);
                if (y1 <= yt && yt <= y2) kit::IGrMarker(x2, yt, 1);
            }
        }
    }
    log_file::inqwinterror("Grd_Color_Bar 960");
    view_label_size(S.grd_plot.view, 12.0f);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    kit::WGrTextString((x1 + x2) / 2.0f, y2 + ch, str_util::trim_right(S.grd_plot.SCBARUNIT));
    kit::WGrTextString((x1 + x2) / 2.0f, y2 + 2.0f * ch, S.grd_plot.SCBARLABEL);
    log_file::inqwinterror("Grd_Color_Bar 973");
}

// Prepares the data, opens the window and stays in view_review_loop until the user leaves; status
// then tells how, 0 standing for Exit Plot. SMODFILE serves only to name the contacts file.
void grd_plot_review(sections::store& S, std::string_view SMODFILE, int32_t& status,
                     const std::function<bool()>& closing) {
    (void)menu30002;
    status = 0;
    S.grd_plot.IWINPREV = kit::WInfoWindow(4);
    log_file::inqwinterror("Grd_Plot_Review 91");
    grd_plot_initialize(S, status);
    if (status != 0) return;
    grd_plot_childwindow(S, status);
    if (status != 0) return;
    view_review_loop(
        [&](int32_t& st) {
            // The section beside the review, laid out for its window as it is now.
            int32_t ist = 0;
            // The section is drawn into the main window first; grd_plot_show then selects the
            // review window, which is where a zoom box is read.
            kit::WindowSelect(0);
            scrn_plot::plt_page_layout(S);
            scrn_plot::plt_model_section(S, ist);
            grd_plot_show(S, st);
        },
        [&](const kit::message& msg, bool& redraw, int32_t& st) {
            const bool mine = msg.WIN == S.grd_plot.IWINGRD;
            if (view_zoom_command(S.grd_plot.view, msg, S.grd_plot.IWINGRD, mine)) {
                redraw = true;
                return false;
            }
            switch (msg.VALUE1) {
            case 40007:
                // Exit Plot counts only from this window; from another one it is ignored.
                if (!mine) return false;
                st = 0;
                return true;
            case 40014: redraw = true; return false;
            case 40017: {
                redraw = true;
                kit::WindowSelect(S.grd_plot.IWINGRD);
                log_file::logtext_reset();
                int32_t ist = 0;
                // The export's status stays in a local variable, so a failed write is reported but
                // does not end the review.
                grd_pick::pick_list_csv(S, grd_pick::contacts_file(SMODFILE), ist);
                return false;
            }
            default: return false;
            }
        },
        status, closing);
    log_file::inqwinterror("Grd_Plot_Review 169");
    if (S.grd_plot.IWINGRD >= 0) kit::WindowCloseChild(S.grd_plot.IWINGRD);
    // Marks the window as closed, so that the next review opens a new one and does not select a
    // handle that is gone.
    S.grd_plot.IWINGRD = -1;
    kit::WindowSelect(S.grd_plot.IWINPREV);
    log_file::inqwinterror("Grd_Plot_Review 173");
}

}  // namespace grd_plot
