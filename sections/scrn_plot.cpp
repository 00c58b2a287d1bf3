#include "sections/scrn_plot.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/common_tables.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/kit.h"
#include "review_plots/cft_data.h"
#include "sections/blanking.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/store.h"

namespace scrn_plot {

namespace {

using common_tables::FLENGTHUNIT;
using common_tables::SLENGTHUNIT;

// The drawn page has fixed margins (scrn_plot.h); the settings' own margin
// fields serve the dialogs and the exports.
constexpr float kCmPerPoint = 0.03528f;
// The least height of a text on a window, and the one the margins'
// smallest texts (10 points) reach there: the dialogs' text, a line of
// about 13 pixels.
constexpr float kLeastPixels = 13.0f;
// On a window: the size of a mark (pixels; the kit draws a mark half the
// height of the text size set), and how far apart a long line's pixel
// marks, station-post marks and contour cells are kept at least (pixels).
constexpr float kMarkPixels = 2.5f, kPixelMarksApart = 16.0f, kPostMarksApart = 8.0f, kContourCellPixels = 8.0f;
constexpr std::array<float, 9> FTICKLOG10 = {0.0f, 0.301f, 0.477f, 0.602f, 0.699f, 0.778f, 0.845f, 0.903f, 0.954f};


int32_t nint(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

float unit_factor(sections::store& S) {
    const int32_t u = std::clamp(S.plt_limits.ILENGTHUNIT, 1, 2);
    return FLENGTHUNIT[static_cast<std::size_t>(u - 1)];
}
std::string_view unit_name(sections::store& S) {
    const int32_t u = std::clamp(S.plt_limits.ILENGTHUNIT, 1, 2);
    return SLENGTHUNIT[static_cast<std::size_t>(u - 1)];
}

// The page as drawn (scrn_plot.h): the settings' page until one is laid out.
float page_w(const sections::store& S) { return S.scrn_plot.fPageW > 0.0f ? S.scrn_plot.fPageW : S.plt_limits.FXPLOT; }
float page_h(const sections::store& S) { return S.scrn_plot.fPageH > 0.0f ? S.scrn_plot.fPageH : S.plt_limits.FYPLOT; }
float section_w(const sections::store& S) { return S.scrn_plot.fPageW > 0.0f ? S.scrn_plot.fSectionW : S.plt_limits.FXSECTION; }
float section_h(const sections::store& S) { return S.scrn_plot.fPageW > 0.0f ? S.scrn_plot.fSectionH : S.plt_limits.FYSECTION; }
float shrink(const sections::store& S) { return S.scrn_plot.fPageW > 0.0f ? S.scrn_plot.fShrink : 1.0f; }

// Draws the settings' page as it is (a hardcopy).
void draw_paper_page(sections::store& S) {
    const auto& L = S.plt_limits;
    S.scrn_plot.fPageW = L.FXPLOT, S.scrn_plot.fPageH = L.FYPLOT;
    S.scrn_plot.fSectionW = L.FXSECTION, S.scrn_plot.fSectionH = L.FYSECTION;
    S.scrn_plot.fShrink = 1.0f;
}

// The character cell w x h (cm) on the current page.
void set_font(sections::store& S, float w, float h) {
    kit::WGrTextFont(102, 0, w / page_w(S), h / page_h(S));
    S.scrn_plot.fTextW = w;
    S.scrn_plot.fTextH = h;
}

// Whether the page is drawn on a window (its texts then kept legible
// however small the page is on the screen), not on a hardcopy.
bool on_window(sections::store& S) { return S.scrn_plot.fPixPerCm > 0.0f && !kit::hardcopy_open(); }

// Character size of p points on the current page; on a window never
// smaller than the dialogs' text (a line of about 13 pixels), however
// large the page is at its paper scale.
float text_height(sections::store& S, float points) {
    if (on_window(S)) points = std::max(points, kLeastPixels / S.scrn_plot.fPixPerCm / kCmPerPoint);
    return points * kCmPerPoint;
}
void text_size(sections::store& S, float points) {
    const float h = text_height(S, points);
    set_font(S, 0.445f * h, h);
}

// The same for a text in a cell `row` cm high: larger on a window, as
// text_size makes it, but its letters kept inside the row.
void cell_text_size(sections::store& S, float points, float row) {
    if (on_window(S))
        points = std::min(std::max(points, kLeastPixels / S.scrn_plot.fPixPerCm / kCmPerPoint), 0.75f * row / kCmPerPoint);
    const float h = points * kCmPerPoint;
    set_font(S, 0.445f * h, h);
}

void text(float x, float y, std::string_view s) {
    const auto t = str_util::trim_right(s);
    if (!t.empty()) kit::WGrTextString(x, y, t);
}

bool blank(std::string_view s) { return str_util::trim(s).empty(); }

// Draws s in the current font, anchored at x as the current alignment says
// (0 left, 1 centre), kept within lo..hi: moved along where it would reach
// past either end, its letters narrowed (down to 0.8 of their width) where
// it is wider than the room, and where even that is too wide its end
// replaced by "...". The frames it sits in (title-block cells, the colour
// bar beside the gloss) would otherwise cut its first and last letters, on
// paper as on a window. A left-aligned text starts at x, which the caller
// chose clear of what lies left of it.
void text_within(sections::store& S, float x, float y, std::string_view s, int align, float lo, float hi) {
    const auto t = str_util::trim_right(s);
    if (t.empty()) return;
    const float w = S.scrn_plot.fTextW, h = S.scrn_plot.fTextH, gap = 0.3f * h;
    const float from = align == 0 ? x : lo + gap, room = hi - gap - from;
    std::string u(align == 0 ? t : str_util::trim(t));
    float k = 1.0f;
    if (plt_text::text_cells(u) * w > room && room > 0.0f) {
        k = std::max(0.8f, room / (plt_text::text_cells(u) * w));
        if (plt_text::text_cells(u) * w * k > room) {
            while (u.size() > 1 && plt_text::text_cells(u + "...") * w * k > room) u.pop_back();
            while (u.size() > 1 && u.back() == ' ') u.pop_back();
            u += "...";
        }
    }
    const float half = 0.5f * plt_text::text_cells(u) * w * k;
    float at = align == 0 ? from : x;
    if (align == 1) at = hi - lo - 2.0f * gap >= 2.0f * half ? std::clamp(x, lo + gap + half, hi - gap - half) : 0.5f * (lo + hi);
    if (k < 1.0f) set_font(S, w * k, h);
    kit::WGrTextString(at, y, u);
    if (k < 1.0f) set_font(S, w, h);
}

// The first round interval (1, 2 or 5 times a power of ten) at or above v.
float round_step(float v) {
    const double p = std::pow(10.0, std::floor(std::log10(static_cast<double>(v))));
    for (const double k : {1.0, 2.0, 5.0, 10.0})
        if (k * p >= static_cast<double>(v) * (1.0 - 1.0e-6)) return static_cast<float>(k * p);
    return static_cast<float>(10.0 * p);
}

float gloss_left(sections::store& S);

// A line of the line title, centred over the section where it can be: a
// title wider than a narrow section is moved along so that it stays on the
// page and clear of the right margin's column (title block, gloss, colour
// bar). On a window, where texts can be larger than their points, it is
// measured by its letters and kept left of where the gloss starts, which a
// wide gloss moves left.
void title_line(sections::store& S, float x, float y, float points, std::string_view s) {
    text_size(S, points);
    const bool window = on_window(S);
    const auto t = str_util::trim(s);
    const float cells = window ? plt_text::text_cells(t) : static_cast<float>(t.size());
    const float half = 0.5f * cells * kit::InfoGraphics(kit::GraphicsChWidth);
    float right = page_w(S) - kMarginRight + 2.3f;
    if (window) right = std::min(right, gloss_left(S) - 0.3f * text_height(S, points));
    const float lo = 0.2f + half, hi = right - half;
    if (lo <= hi) x = std::clamp(x, lo, hi);
    else x = lo;
    text(x, y, s);
}

}  // namespace

int32_t rgb_of_percent(const cft_data::data& colours, float p) {
    int32_t r = 0, g = 0, b = 0;
    cft_data::cft_get(colours, p, r, g, b);
    return r + 256 * g + 65536 * b;
}

namespace {

// Percentage of the colour scale for a value, clamped and turned as set.
float colour_percent(sections::store& S, float v) {
    float p = 100.0f * (v - S.cnt_data.FCLRMIN) / (S.cnt_data.FCLRMAX - S.cnt_data.FCLRMIN);
    if (!(p == p)) p = 0.0f;
    p = std::clamp(p, 0.0f, 100.0f);
    if (S.cnt_data.BCLRREV) p = 100.0f - p;
    return p;
}

void to_gr(float px, float py, float& gx, float& gy) { kit::IPgUnitsToGrUnits(px, py, gx, gy); }

// The gap between v and its neighbour as a 4-byte real.
float spacing(float v) {
    const float a = std::fabs(v);
    if (!(a >= FLT_MIN)) return std::ldexp(1.0f, -126);
    int e = 0;
    std::frexp(a, &e);  // a = m·2^e with 0.5 <= m < 1
    return std::max(std::ldexp(1.0f, e - 1 - 23), std::ldexp(1.0f, -126));
}

void pg_layout(sections::store& S) {
    auto& plt_limits = S.plt_limits;
    const float W = page_w(S), H = page_h(S);
    kit::IPgArea(kMarginLeft / W, kMarginBottom / H, (kMarginLeft + section_w(S)) / W, (kMarginBottom + section_h(S)) / H);
    kit::IPgUnits(plt_limits.FHLEFT, plt_limits.FELVMIN, plt_limits.FHRIGHT, plt_limits.FELVMAX);
}


// How many times smaller than on paper the section is drawn on a window of
// w x h pixels: the least (at least 1) at which the page, in the window's
// shape, shows its margins' 10-point texts at kLeastPixels. The margins
// and all they hold (the title block, the colour bar, the labels) then
// stand as on paper, at their own sizes, where a long line's page shrunk
// whole into the window would squeeze them to a few pixels or, with their
// texts kept legible, have those cover each other and the frames. A
// window too small for that at any shrink shows the paper page.
float window_shrink(const sections::store& S, int32_t w, int32_t h) {
    const auto& L = S.plt_limits;
    const float cm_per_px = 1.0f / (kLeastPixels / (10.0f * kCmPerPoint));
    const float wmax = 0.998f * static_cast<float>(w) * cm_per_px, hmax = 0.998f * static_cast<float>(h) * cm_per_px;
    const float mx = kMarginLeft + kMarginRight, my = kMarginBottom + kMarginTop;
    if (!(wmax > mx) || !(hmax > my) || !(hmax >= L.FYSIZE)) return 1.0f;
    const float g = std::max({1.0f, L.FXSECTION / (wmax - mx), L.FYSECTION / (hmax - my)});
    // A hair over, so that rounding leaves the texts at their sizes.
    return g > 1.0f ? 1.001f * g : 1.0f;
}

}  // namespace

void plt_set_windows(sections::store& S, int32_t& status) {
    status = 0;
    kit::WindowSelect(0);
    log_file::logtext_reset();
    log_file::inqwinterror("Plt_Set_Windows 125");
    plt_page_layout(S);
}

void plt_page_layout(sections::store& S) {
    auto& plt_limits = S.plt_limits;
    const float f = unit_factor(S);
    plt_limits.FXSECTION = f * 100.0f * (plt_limits.FHRIGHT - plt_limits.FHLEFT) / plt_limits.FXSCALE;
    plt_limits.FXPLOT = kMarginLeft + plt_limits.FXSECTION + kMarginRight;
    plt_limits.FYSECTION = f * 100.0f * (plt_limits.FELVMAX - plt_limits.FELVMIN) / plt_limits.FYSCALE;
    plt_limits.FYPLOT = std::max(kMarginBottom + plt_limits.FYSECTION + kMarginTop, plt_limits.FYSIZE);
    // The title block names the scale the page is laid out at, however it
    // came to be that (the limits dialog, an update, the settings).
    plt_text::set_scale_text(S);
    // A hardcopy's page has the shape 0.8 of its surface; on a window the
    // page fills the window in the window's own shape.
    const int32_t w = kit::WInfoWindow(1), h = kit::WInfoWindow(2);
    const bool screen = !kit::hardcopy_open() && w > 10 && h > 10;
    draw_paper_page(S);
    if (screen) {
        auto& d = S.scrn_plot;
        d.fShrink = window_shrink(S, w, h);
        d.fSectionW = plt_limits.FXSECTION / d.fShrink, d.fSectionH = plt_limits.FYSECTION / d.fShrink;
        d.fPageW = kMarginLeft + d.fSectionW + kMarginRight;
        d.fPageH = std::max(kMarginBottom + d.fSectionH + kMarginTop, plt_limits.FYSIZE);
    }
    const float W = page_w(S), H = page_h(S);
    const float r = H / W;
    const float a = screen ? static_cast<float>(h) / static_cast<float>(w) : 0.8f;
    float across = 0.998f;
    if (r >= a) {
        const float s = 0.998f * a / r;
        kit::IGrArea(0.5f - s / 2.0f, 0.001f, 0.5f + s / 2.0f, 0.999f);
        across = s;
    } else {
        const float s = 0.998f * r / a;
        kit::IGrArea(0.001f, 0.5f - s / 2.0f, 0.999f, 0.5f + s / 2.0f);
    }
    S.scrn_plot.fPixPerCm = screen ? across * static_cast<float>(w) / W : 0.0f;
    kit::IGrUnits(0.0f, 0.0f, W, H);
    kit::IGrAreaClear();
    pg_layout(S);
}

void plt_initialize_section(sections::store& S, int32_t& status) {
    kit::IGrColourModel(24);
    plt_set_windows(S, status);
    if (status == 0) grd_data::grd_grid_data(S, status);
}

void plot_trace_contours(int32_t nx, int32_t ny, std::span<const float> XCOL, std::span<const float> YROW,
                         std::span<const float> z, int32_t n, float z0, float dz, int32_t& status) {
    status = 0;
    log_file::inqwinterror("Plot_Trace_Contours 280");
    if (nx < 2 || ny < 2 || n < 1) {
        status = 1;
        return;
    }
    const float tol = 2.0f * spacing(z0 + dz * static_cast<float>(n - 1));
    const float flat = std::max(tol, 1.0e-4f * std::fabs(dz));
    kit::IGrColour("BLACK");
    const float gx1 = kit::InfoGraphics(kit::GraphicsUnitMinX), gy1 = kit::InfoGraphics(kit::GraphicsUnitMinY);
    const float gx2 = kit::InfoGraphics(kit::GraphicsUnitMaxX), gy2 = kit::InfoGraphics(kit::GraphicsUnitMaxY);
    float px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    kit::IPgUnitsFromGrUnits(gx1, gy1, px1, py1);
    kit::IPgUnitsFromGrUnits(gx2, gy2, px2, py2);
    std::vector<float> FXG(static_cast<std::size_t>(nx)), FYG(static_cast<std::size_t>(ny));
    for (std::size_t i = 0; i < FXG.size(); ++i) FXG[i] = gx1 + (gx2 - gx1) / (px2 - px1) * (XCOL[i] - px1);
    for (std::size_t j = 0; j < FYG.size(); ++j) FYG[j] = gy1 + (gy2 - gy1) / (py2 - py1) * (YROW[j] - py1);
    auto Z = [&](int32_t i, int32_t j) {
        return z[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)];
    };
    // The cells inside the page with four set corners, and in each the
    // levels 0..n its values span.
    struct cell {
        float A, B, C, D, xa, xb, ya, yb;
        int32_t k1, k2, s;
    };
    auto visit = [&](auto&& fn) {
        for (int32_t j = 2; j <= ny; ++j) {
            const float ya = FYG[static_cast<std::size_t>(j - 2)], yb = FYG[static_cast<std::size_t>(j - 1)];
            if (!(gy1 <= ya && yb <= gy2)) continue;
            for (int32_t i = 2; i <= nx; ++i) {
                const float xa = FXG[static_cast<std::size_t>(i - 2)], xb = FXG[static_cast<std::size_t>(i - 1)];
                if (!(gx1 <= xa && xb <= gx2)) continue;
                cell c{Z(i - 1, j - 1), Z(i - 1, j), Z(i, j - 1), Z(i, j), xa, xb, ya, yb, 0, 0, 1};
                const float zmin = std::min({c.A, c.B, c.C, c.D}), zmax = std::max({c.A, c.B, c.C, c.D});
                if (!(zmin >= -9.9e29f)) continue;
                // A flat cell has no line of its own (on a level, every edge would
                // cross it at a corner); its neighbours trace its sides. So
                // has one whose corners differ only by the rounding of the
                // gridding's blend: a flat stretch of model lying on a level
                // (100 ohm-m on the level 2) would otherwise be strewn with
                // bits of line wherever that rounding crosses it.
                if (zmax - zmin <= flat) continue;
                // The thinning step of the cell: the smallest power of two (at
                // most 256) not below twice its span in increments.
                const int32_t m = nint(2.0 * static_cast<double>(zmax - zmin) / static_cast<double>(dz));
                for (int d = 0; c.s < m && d < 8; ++d) c.s *= 2;
                const double top = static_cast<double>(n) + 1.0;
                c.k1 = static_cast<int32_t>(std::clamp(std::ceil(static_cast<double>((zmin - z0) / dz)), 0.0, top));
                c.k2 = static_cast<int32_t>(std::clamp(std::floor(static_cast<double>((zmax - z0) / dz)), -1.0, top - 1.0));
                if (c.k1 <= c.k2) fn(c);
            }
        }
    };
    // Where a level's lines crowd in a steep cell, the cell alone would draw
    // only the levels whose index is a multiple of its step. A contour cut
    // there would stop in the middle of the section: a level is drawn
    // whole, through every cell it crosses, when it survives the thinning in
    // any of them, and not at all otherwise.
    std::vector<char> drawn(static_cast<std::size_t>(n) + 1, 0);
    visit([&](const cell& c) {
        const int32_t k = (c.k1 + c.s - 1) / c.s * c.s;  // the cell's multiple of s, if any
        if (k <= c.k2) drawn[static_cast<std::size_t>(k)] = 1;
    });
    std::vector<int32_t> next(static_cast<std::size_t>(n) + 2, n + 1);  // next drawn level at or above k
    for (int32_t k = n; k >= 0; --k)
        next[static_cast<std::size_t>(k)] = drawn[static_cast<std::size_t>(k)] ? k : next[static_cast<std::size_t>(k) + 1];
    visit([&](const cell& c) {
        const float A = c.A, B = c.B, C = c.C, D = c.D, xa = c.xa, xb = c.xb, ya = c.ya, yb = c.yb;
        for (int32_t k = next[static_cast<std::size_t>(c.k1)]; k <= c.k2; k = next[static_cast<std::size_t>(k) + 1]) {
            const float zc = z0 + dz * static_cast<float>(k);
            bool open = false;
            bool bAny = false;
            float lastx = 0.0f, lasty = 0.0f;
            auto crossing = [&](float P, float Q, float& t) {
                float d = P - Q;
                if (d >= 0.0f && d < tol) d = tol;
                else if (d < 0.0f && d > -tol) d = -tol;
                t = (zc - Q) / d;
                return t >= 0.0f && t <= 1.0f;
            };
            auto point = [&](bool bStart, float x, float y) {
                // A corner on the level is crossed by both of its edges:
                // one crossing, or its pair would be a dot and the line's
                // real segment in this cell would be left unpaired.
                if (bAny && x == lastx && y == lasty) return;
                bAny = true;
                lastx = x;
                lasty = y;
                if (bStart || !open) {
                    kit::IGrMoveTo(x, y);
                    open = true;
                } else {
                    kit::IGrLineTo(x, y);
                    open = false;
                }
            };
            float t = 0.0f;
            if (crossing(A, B, t)) point(true, xa, t * ya + (1.0f - t) * yb);
            if (crossing(A, C, t)) point(false, t * xa + (1.0f - t) * xb, ya);
            if (crossing(B, D, t)) point(false, t * xa + (1.0f - t) * xb, yb);
            if (crossing(C, D, t)) point(false, xb, t * ya + (1.0f - t) * yb);
        }
    });
    log_file::inqwinterror("Plot_Trace_Contours 405");
}

int32_t fill_levels(float vmin, float vmax, float& inc, std::array<float, 256>& levels) {
    int32_t n = 2;
    if (inc > 0.0f) {
        auto count = [&] {
            const float span = std::trunc((vmax - vmin) / inc);
            // A range that is no number (no value to contour) gives the two levels.
            if (!std::isfinite(span)) return 2;
            return static_cast<int32_t>(std::clamp(span, -1.0e9f, 1.0e9f)) + 2;
        };
        n = count();
        while (n > 256) {
            inc *= 2.0f;
            n = count();
        }
        n = std::max(n, 2);
    }
    // A non-positive increment gives a single level.
    const float step = inc > 0.0f ? inc : 1.0f;
    levels[1] = static_cast<float>(nint(static_cast<double>(vmin / step))) * step;
    levels[0] = levels[1] - 10.0f * step;
    for (int32_t k = 3; k <= n; ++k) levels[static_cast<std::size_t>(k - 1)] = levels[static_cast<std::size_t>(k - 2)] + step;
    return n;
}

void fill_styles(const cft_data::data& colours, int32_t n, const std::array<float, 256>& levels,
                 const std::function<float(float)>& percent) {
    // The first real level is the multiple of the step nearest the minimum,
    // so it can lie above the lowest data: the band under it takes the
    // colour the colour bar gives the step below it, or those data would be
    // left white. Only blanks and values under the floor stay unfilled.
    const float below = levels[1] - (levels[1] - levels[0]) / 10.0f;
    const int32_t c1 = rgb_of_percent(colours, percent(below));
    kit::IPgStyle(1, 4, 2, 3, c1, c1);
    for (int32_t k = 2; k <= n; ++k) {
        const int32_t c = rgb_of_percent(colours, percent(levels[static_cast<std::size_t>(k - 1)]));
        kit::IPgStyle(k, 4, 2, 3, c, c);
    }
}

void plot_filled_contours(sections::store& S, int32_t& status) {
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    status = 0;
    if (grd_data.NXG < 2 || grd_data.NYG < 2) return;
    std::vector<float> FXG(static_cast<std::size_t>(grd_data.NXG)), FYG(static_cast<std::size_t>(grd_data.NYG));
    for (int32_t i = 0; i < grd_data.NXG; ++i) FXG[static_cast<std::size_t>(i)] = grd_data.XG0 + grd_data.DXG * static_cast<float>(i);
    for (int32_t j = 0; j < grd_data.NYG; ++j) FYG[static_cast<std::size_t>(j)] = grd_data.YG0 + grd_data.DYG * static_cast<float>(j);
    kit::IGrColourModel(24);
    std::array<float, 256> FZCNT{};  // levels of the filled contours
    int32_t n = fill_levels(S.cnt_data.FCNTMIN, S.cnt_data.FCNTMAX, S.cnt_data.FCLRINC, FZCNT);
    const float inc = S.cnt_data.FCLRINC > 0.0f ? S.cnt_data.FCLRINC : 1.0f;
    const float z0 = FZCNT[1];
    kit::pg_new_contour_plot(n, grd_data.NXG, grd_data.NYG);
    fill_styles(S.cft_data, n, FZCNT, [&](float v) { return colour_percent(S, v); });
    log_file::inqwinterror("Plot_Filled_Contours 227");
    kit::IPgConFill2Granul(1);
    kit::pg_filled_contours(grd_data.FZG.data(), grd_data.NXG, grd_data.NYG, FZCNT.data(), n, FXG.data(), FYG.data());
    log_file::inqwinterror("Plot_Filled_Contours 232");
    for (int32_t k = 2; k <= n; ++k) FZCNT[static_cast<std::size_t>(k - 2)] = FZCNT[static_cast<std::size_t>(k - 1)];
    --n;
    if (n < 2) return;
    // On a window a long line's grid cells can be a pixel or less: one
    // level a cell would still be a line every pixel, a black band where
    // the section is steep. The lines are traced over every so many
    // columns and rows there, cells kContourCellPixels across at least, so
    // that they stand a few pixels apart and the colours read between.
    const auto stride = [&](float cell_units, float units, float cm) {
        if (!on_window(S) || !(units > 0.0f)) return 1;
        const double cell_px = std::fabs(static_cast<double>(cell_units) / units * cm) * S.scrn_plot.fPixPerCm;
        return cell_px > 0.0 ? std::max(1, static_cast<int>(std::ceil(kContourCellPixels / cell_px))) : 1;
    };
    const int sx = stride(grd_data.DXG, S.plt_limits.FHRIGHT - S.plt_limits.FHLEFT, section_w(S));
    const int sy = stride(grd_data.DYG, S.plt_limits.FELVMAX - S.plt_limits.FELVMIN, section_h(S));
    if (sx == 1 && sy == 1) {
        plot_trace_contours(grd_data.NXG, grd_data.NYG, FXG, FYG, grd_data.FZG, n, z0, inc, status);
    } else {
        // Every sx-th column and sy-th row, the last ones kept.
        const auto picks = [](int32_t count, int step) {
            std::vector<int32_t> at;
            for (int32_t i = 0; i < count; i += step) at.push_back(i);
            if (at.back() != count - 1) at.push_back(count - 1);
            return at;
        };
        const auto cols = picks(grd_data.NXG, sx), rows = picks(grd_data.NYG, sy);
        std::vector<float> x, y, z;
        for (const int32_t i : cols) x.push_back(FXG[static_cast<std::size_t>(i)]);
        for (const int32_t j : rows) y.push_back(FYG[static_cast<std::size_t>(j)]);
        for (const int32_t j : rows)
            for (const int32_t i : cols)
                z.push_back(grd_data.FZG[static_cast<std::size_t>(j) * static_cast<std::size_t>(grd_data.NXG) + static_cast<std::size_t>(i)]);
        plot_trace_contours(static_cast<int32_t>(cols.size()), static_cast<int32_t>(rows.size()), x, y, z, n, z0, inc, status);
    }
    log_file::inqwinterror("Plot_Filled_Contours 243");
}

void plot_topo_profile(sections::store& S, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    namespace pn = sections::pn_intrp;
    status = 0;
    kit::IGrColour("BLACK");
    kit::IGrLineType(0);
    log_file::inqwinterror("Plot_Topo_Profile 433");
    const int32_t n = mod_data.NM;
    if (n < 1) return;
    std::vector<float> x, y;
    const bool bRev = mod_data.FHM[static_cast<std::size_t>(n - 1)] <= mod_data.FHM[0];
    for (int32_t k = 0; k < n; ++k) {
        const auto c = static_cast<std::size_t>(bRev ? n - 1 - k : k);
        x.push_back(mod_data.FHM[c]);
        y.push_back(mod_data.FZM[c]);
    }
    float gx = 0, gy = 0;
    to_gr(plt_limits.FHLEFT, pn::p1intrp0(S, n, x, y, plt_limits.FHLEFT), gx, gy);
    kit::IGrMoveTo(gx, gy);
    log_file::inqwinterror("Plot_Topo_Profile 454");
    for (int32_t k = 0; k < n; ++k) {
        const auto c = static_cast<std::size_t>(k);
        if (x[c] <= plt_limits.FHLEFT) continue;
        if (x[c] >= plt_limits.FHRIGHT) break;
        to_gr(x[c], y[c], gx, gy);
        kit::IGrLineTo(gx, gy);
    }
    log_file::inqwinterror("Plot_Topo_Profile 462");
    to_gr(plt_limits.FHRIGHT, pn::p1intrp0(S, n, x, y, plt_limits.FHRIGHT), gx, gy);
    kit::IGrLineTo(gx, gy);
    log_file::inqwinterror("Plot_Topo_Profile 469");
}

void plt_post_labels(sections::store& S) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    namespace pn = sections::pn_intrp;
    const std::string fmt = "(F14." + std::to_string(mod_data.ISTNDEC < 0 ? 0 : mod_data.ISTNDEC) + ")";
    for (std::size_t c = 0; c < static_cast<std::size_t>(std::max(mod_data.NPSTN, 0)); ++c) {
        const float east = mod_data.NM > 0 ? pn::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FXM, mod_data.FSPSTN[c]) : 0.0f;
        const float north = mod_data.NM > 0 ? pn::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FYM, mod_data.FSPSTN[c]) : 0.0f;
        switch (plt_limits.IXPOSTTYPE) {
        case 1: mod_data.SSPSTN[c] = str_util::str_write_r8(static_cast<double>(mod_data.FSPSTN[c]) + mod_data.ISTNOFFSET, fmt); break;
        case 2: mod_data.SSPSTN[c] = str_util::str_write_r8(static_cast<double>(east) + mod_data.IXOFFSET, fmt); break;
        case 3: mod_data.SSPSTN[c] = str_util::str_write_r8(static_cast<double>(north) + mod_data.IYOFFSET, fmt); break;
        default: break;
        }
    }
}

void mark_model_pixels(sections::store& S, float xmin, float xmax, float ymin, float ymax, float apart) {
    const auto& mod_data = S.mod_data;
    spaced columns{apart};
    for (int32_t i = 0; i < mod_data.NPM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!(xmin <= mod_data.FHPM[c] && mod_data.FHPM[c] <= xmax)) continue;
        float gx = 0, gy = 0;
        bool bFirst = true;
        spaced rows{apart};
        for (int32_t p = mod_data.IJBEG[c]; p <= mod_data.IJEND[c] && p >= 1; ++p) {
            const float z = mod_data.FZPM[static_cast<std::size_t>(p - 1)];
            if (!(ymin <= z && z <= ymax)) continue;
            to_gr(mod_data.FHPM[c], z, gx, gy);
            // A column is marked where its first mark keeps clear of the
            // last column marked.
            if (bFirst && !columns.take(gx)) break;
            bFirst = false;
            if (rows.take(gy)) kit::IGrMarker(gx, gy, 1);
        }
    }
}

void plot_model_section_axes(sections::store& S, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    namespace pn = sections::pn_intrp;
    status = 0;
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("Plot_Model_Section_Axes 507");
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    // On a window the marks are of a size the eye finds (a mark's size
    // follows the text size set, which there would be that of legible
    // text) and, where a long line drawn small packs them, thinned to every
    // so many columns and pixels: marks a few pixels apart would hide the
    // section's colours under a black lattice.
    const bool window = on_window(S);
    const float px = window ? 1.0f / S.scrn_plot.fPixPerCm : 0.0f;
    const auto mark_size = [&](float points) {
        if (window) set_font(S, 0.445f * kMarkPixels * 2.0f * px, kMarkPixels * 2.0f * px);
        else text_size(S, points);
    };
    mark_size(6.0f);
    float gx = 0, gy = 0;
    mark_model_pixels(S, plt_limits.FHLEFT, plt_limits.FHRIGHT, plt_limits.FELVMIN, plt_limits.FELVMAX, kPixelMarksApart * px);
    // Station posts, labels reading downward above the top edge. On a
    // window the posts are marked a few marks apart at least, and labelled
    // where marked and a line and a half of text clear of the last label,
    // so that none covers another and each labelled post has its mark.
    text_size(S, 10.0f);
    kit::WGrTextOrientation(2, -90.0f, 0, kMiddle);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    const float clear = 1.5f * ch;
    const int32_t step = std::max(plt_limits.IPOSTSTEP, 1);
    plt_post_labels(S);
    spaced posts{kPostMarksApart * px}, labels{clear};
    for (int32_t k = 1; k <= mod_data.NPSTN; k += step) {
        const auto c = static_cast<std::size_t>(k - 1);
        if (!(plt_limits.FHLEFT <= mod_data.FXPSTN[c] && mod_data.FXPSTN[c] <= plt_limits.FHRIGHT)) continue;
        to_gr(mod_data.FXPSTN[c], plt_limits.FELVMAX, gx, gy);
        const bool marked = posts.take(gx);
        if (marked) {
            mark_size(8.0f);
            kit::IGrMarker(gx, gy, 1);
            text_size(S, 10.0f);
        }
        if ((marked || !window) && labels.take(gx)) text(gx, gy + ch, mod_data.SSPSTN[c]);
    }
    // Elevation ticks, labelled at each: no more than 64 (the interval is
    // doubled in the settings until then), and no closer than a line and a
    // half of text, so that the labels read in order. That spacing depends
    // on the page or window drawn on: the ticks drawn then step up to the
    // next round interval, and the setting stays as it was.
    plt_limits.FELVINC = std::max(0.001f, plt_limits.FELVINC);
    float first = 0, last = 0;
    int32_t n = 0;
    const auto ticks = [&](float inc) {
        first = std::ceil(plt_limits.FELVMIN / inc) * inc;
        last = std::floor(plt_limits.FELVMAX / inc) * inc;
        n = nint(static_cast<double>((last - first) / inc));
    };
    for (;;) {
        ticks(plt_limits.FELVINC);
        if (n <= 64) break;
        plt_limits.FELVINC *= 2.0f;
    }
    float inc = plt_limits.FELVINC;
    text_size(S, 10.0f);
    {
        float y0 = 0, y1 = 0;
        to_gr(plt_limits.FHLEFT, 0.0f, gx, y0);
        to_gr(plt_limits.FHLEFT, inc, gx, y1);
        const float pitch = std::fabs(y1 - y0);
        if (pitch > 0.0f && pitch < clear) {
            inc = round_step(inc * clear / pitch);
            ticks(inc);
        }
    }
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    for (int side = 0; side < 2; ++side) {
        kit::WGrTextOrientation(side == 0 ? 2 : 0, 0.0f, 0, kMiddle);
        for (int32_t m = 1; m <= n; ++m) {
            const float v = first + static_cast<float>(m - 1) * inc;
            to_gr(side == 0 ? plt_limits.FHLEFT : plt_limits.FHRIGHT, v, gx, gy);
            mark_size(8.0f);
            kit::IGrMarker(gx, gy, 1);
            text_size(S, 10.0f);
            text(side == 0 ? gx - cw : gx + cw, gy, str_util::str_write_r4(v, "(F14.2)"));
        }
    }
    // Elevation title.
    text_size(S, 12.0f);
    kit::WGrTextOrientation(1, -90.0f, 0, kMiddle);
    to_gr(plt_limits.FHRIGHT, (plt_limits.FELVMIN + plt_limits.FELVMAX) / 2.0f, gx, gy);
    text(gx + 1.5f, gy, "Elevation (" + std::string(str_util::trim(unit_name(S))) + ")");
    // Line title.
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    to_gr((plt_limits.FHLEFT + plt_limits.FHRIGHT) / 2.0f, plt_limits.FELVMAX, gx, gy);
    const auto& T = S.plt_text.SLNTITLE;
    const bool b1 = !blank(T[0]) && !plt_text::is_unset(T[0]), b2 = !blank(T[1]) && !plt_text::is_unset(T[1]);
    // On a window, where the lines can be larger than their points, their
    // room below the page's top edge and between them grows with them.
    float y1 = gy + 2.3f, y2 = gy + 1.8f;
    if (on_window(S)) {
        const float h14 = text_height(S, 14.0f), k = std::max(1.0f, h14 / (14.0f * kCmPerPoint));
        const float top = page_h(S) - 0.55f * h14;
        if (b1 && b2) {
            y1 = std::min(y1, top);
            y2 = std::min(y2, y1 - 0.5f * k);
        } else {
            y2 = std::min(y2, top);
        }
    }
    if (b1 && b2) {
        title_line(S, gx, y1, 14.0f, T[0]);
        title_line(S, gx, y2, 12.0f, T[1]);
    } else if (b1 || b2) {
        title_line(S, gx, y2, 14.0f, b1 ? T[0] : T[1]);
    }
    // Bearings.
    text_size(S, 10.0f);
    const float cw10 = kit::InfoGraphics(kit::GraphicsChWidth), ch10 = kit::InfoGraphics(kit::GraphicsChHeight);
    if (!blank(S.plt_text.SBRGLEFT) && !plt_text::is_unset(S.plt_text.SBRGLEFT)) {
        kit::WGrTextOrientation(2, 0.0f, 0, kMiddle);
        to_gr(plt_limits.FHLEFT, plt_limits.FELVMAX, gx, gy);
        text(gx - 0.5f * cw10, gy + ch10, S.plt_text.SBRGLEFT);
    }
    if (!blank(S.plt_text.SBRGRIGHT) && !plt_text::is_unset(S.plt_text.SBRGRIGHT)) {
        kit::WGrTextOrientation(0, 0.0f, 0, kMiddle);
        to_gr(plt_limits.FHRIGHT, plt_limits.FELVMAX, gx, gy);
        text(gx + 0.5f * cw10, gy + ch10, S.plt_text.SBRGRIGHT);
    }
    kit::WGrTextOrientation(2, 0.0f, 0, kMiddle);
}

namespace {

// Whether v is 1, 2 or 5 times a power of ten.
bool round_length(double v) {
    if (!(v > 0.0) || !std::isfinite(v)) return false;
    const double m = v / std::pow(10.0, std::floor(std::log10(v) + 1.0e-9));
    for (const double k : {1.0, 2.0, 5.0, 10.0})
        if (std::fabs(m - k) < 1.0e-4 * k) return true;
    return false;
}

}  // namespace

void plot_scale_bar(sections::store& S, int32_t& status) {
    auto& plt_limits = S.plt_limits;
    status = 0;
    kit::IGrColour("BLACK");
    log_file::inqwinterror("Plot_Scale_Bar 808");
    text_size(S, 10.0f);
    // One station interval on the page as drawn.
    const float s = 100.0f * unit_factor(S) * plt_limits.FHINC / (plt_limits.FXSCALE * shrink(S));
    if (!(s > 0.0f)) return;
    // Station intervals filling about 3 cm, at least 2, where they make a
    // round length ("200 m") in segments that are not specks (a pixel or
    // two on a window); else a round length near 3 cm in round segments:
    // 1 in five, 2 in four, 5 in five. A scale bar of "2175 m" is read by
    // no one.
    int32_t n = std::max(2, std::min(nint(3.0 / static_cast<double>(s)), 1000));
    float seg = s, length = static_cast<float>(n) * plt_limits.FHINC;
    const float least = on_window(S) ? 4.0f / S.scrn_plot.fPixPerCm : 0.05f;
    if (!round_length(static_cast<double>(length)) || s < least) {
        const double per_unit = static_cast<double>(s) / static_cast<double>(plt_limits.FHINC);  // page cm per length unit
        const double want = 3.0 / per_unit, p = std::pow(10.0, std::floor(std::log10(want)));
        double best = p;
        for (const double k : {1.0, 2.0, 5.0, 10.0})
            if (std::fabs(std::log(k * p / want)) < std::fabs(std::log(best / want))) best = k * p;
        const double lead = best / std::pow(10.0, std::floor(std::log10(best) + 1.0e-9));
        n = std::fabs(lead - 2.0) < 1.0e-6 ? 4 : 5;
        length = static_cast<float>(best);
        seg = static_cast<float>(best * per_unit / n);
    }
    const float L = static_cast<float>(n) * seg;
    const float xc = kMarginLeft + section_w(S) / 2.0f;
    kit::IGrLineType(0);
    for (int32_t k = 1; k <= n; ++k) {
        kit::IGrFillPattern(k % 2 == 1 ? 4 : 0, 2, 3);
        const float x1 = xc - L / 2.0f + static_cast<float>(k - 1) * seg;
        kit::IGrRectangle(x1, 1.1f, x1 + seg, 1.3f);
    }
    kit::IGrFillPattern(0, 2, 3);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    // Under the bar: on a window, where the label can be taller than its
    // points, it keeps clear of the bar.
    const float y = on_window(S) ? std::min(0.8f, 1.1f - 0.6f * S.scrn_plot.fTextH) : 0.8f;
    text(xc, y, str_util::str_write_r4(length, "(F14.2)") + " " + std::string(str_util::trim(unit_name(S))));
}

namespace {

// Where the gloss and the colour bar of the page's right column stand: the
// gloss from (W - 9, y0) up in lines 0.4 cm apart, the bar beside it from
// y1, as the page's layout gives them, wherever the gloss keeps clear of
// the bar and its titles. A gloss that would reach them (a line of map
// coordinates in the millions) starts further left, clear of the elevation
// axis's title; where even that is not room enough the bar goes above the
// gloss, if the column holds it below the line's name; otherwise the gloss
// lines are fitted to the room beside the bar. On a window, where texts
// can be larger than their points, the lines are also spaced by their
// height.
struct right_column {
    float fGlossX, fGlossY0, fGlossPitch, fGlossHi, fBarY1;
};

right_column right_column_layout(sections::store& S) {
    const float W = page_w(S), H = page_h(S);
    right_column r{W - 9.0f, H > 19.0f ? H / 2.0f - 2.5f : 7.0f, 0.4f, W, H > 19.0f ? H / 2.0f - 2.8f : 6.7f};
    const int32_t n = std::min<int32_t>(S.plt_text.NTBGLOSS, static_cast<int32_t>(S.plt_text.STBGLOSS.size()));
    const float widest = plt_text::widest_gloss(S.plt_text);
    const float h12 = text_height(S, 12.0f), w12 = 0.445f * h12, h14 = text_height(S, 14.0f);
    const float below_name = H - 2.2f - 0.6f * h14;
    if (on_window(S)) {
        // Lines a line apart, the top one below the line's name.
        r.fGlossPitch = std::max(0.4f, 1.2f * h12);
        if (n > 1) r.fGlossPitch = std::min(r.fGlossPitch, std::max(0.4f, (below_name - 0.6f * h12 - r.fGlossY0) / static_cast<float>(n - 1)));
    }
    if (widest <= 0.0f) return r;
    const auto& cd = S.cnt_data;
    const float title_half = 0.5f * w12 * std::max(plt_text::text_cells(str_util::trim(cd.SCNTVAR)), plt_text::text_cells(str_util::trim(cd.SCNTUNIT)));
    const float beside = std::min(W - 2.5f, W - 2.0f - title_half) - 0.3f * h12;
    const float need = widest * w12;
    const float leftmost = kMarginLeft + section_w(S) + 1.5f + 0.9f * h12;
    r.fGlossHi = beside;
    if (r.fGlossX + need <= beside) return r;
    if (beside - need >= leftmost) {
        r.fGlossX = beside - need;
        return r;
    }
    const float top = r.fGlossY0 + static_cast<float>(std::max(n - 1, 0)) * r.fGlossPitch + 0.6f * h12;
    const float bar = top + 0.9f * h12;
    if (bar + 4.0f + 2.6f * h12 <= below_name) {
        r.fBarY1 = bar;
        r.fGlossHi = W;
        r.fGlossX = std::max(leftmost, std::min(W - 9.0f, W - 0.3f * h12 - need));
        return r;
    }
    r.fGlossX = std::max(leftmost, std::min(W - 9.0f, beside - need));
    return r;
}

// Where the gloss's lines start.
float gloss_left(sections::store& S) { return right_column_layout(S).fGlossX; }

}  // namespace

void plot_title_block(sections::store& S, int32_t& status) {
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    status = 0;
    const float W = page_w(S), H = page_h(S);
    kit::IGrColour("BLACK");
    log_file::inqwinterror("Plot_Title_Block 671");
    auto shown = [](const std::string& s) { return !blank(s) && !is_unset(s); };
    const right_column rc = right_column_layout(S);
    text_size(S, 14.0f);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    if (shown(plt_text.SJOBNAME)) text_within(S, W - 5.0f, H - 1.5f, plt_text.SJOBNAME, 1, W - 10.0f, W);
    if (shown(plt_text.SLINENAME))
        text_within(S, W - 5.0f, H - 2.2f, "Line " + std::string(str_util::trim(plt_text.SLINENAME)), 1, W - 10.0f, W);
    text_size(S, 12.0f);
    kit::WGrTextOrientation(0, 0.0f, 0, kMiddle);
    float y = rc.fGlossY0;
    for (int32_t k = std::min<int32_t>(plt_text.NTBGLOSS, 20); k >= 1; --k) {
        const auto& g = plt_text.STBGLOSS[static_cast<std::size_t>(k - 1)];
        if (shown(g)) text_within(S, rc.fGlossX, y, g, 0, rc.fGlossX, rc.fGlossHi);
        y += rc.fGlossPitch;
    }
    text_size(S, 14.0f);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    for (int k = 1; k <= 5; ++k) {
        const auto& t = plt_text.STBTITLE[static_cast<std::size_t>(k - 1)];
        if (shown(t)) text_within(S, W - 5.0f, 4.9f - 0.6f * static_cast<float>(k - 1), t, 1, W - 10.0f, W);
    }
    kit::IGrFillPattern(0, 2, 3);
    kit::IGrLineType(0);
    kit::IGrRectangle(W - 10.0f, 0.0f, W, 5.5f);
    kit::IGrRectangle(W - 10.0f, 0.5f, W, 1.0f);
    kit::IGrRectangle(W - 10.0f, 1.0f, W, 1.5f);
    kit::IGrRectangle(W - 8.0f, 0.5f, W - 6.0f, 1.5f);
    kit::IGrRectangle(W - 4.0f, 0.0f, W - 2.0f, 1.5f);
    cell_text_size(S, 10.0f, 0.5f);
    for (int k = 1; k <= 5; ++k) {
        const float x = W - 9.0f + 2.0f * static_cast<float>(k - 1);
        const auto c = static_cast<std::size_t>(k - 1);
        if (shown(plt_text.STBLABEL[c])) text_within(S, x, 1.3f, plt_text.STBLABEL[c], 1, x - 1.0f, x + 1.0f);
        if (shown(plt_text.STBTEXT[c])) text_within(S, x, 0.8f, plt_text.STBTEXT[c], 1, x - 1.0f, x + 1.0f);
    }
    // The bottom row's cells are 6, 2 and 2 cm wide.
    if (shown(plt_text.STBTEXT[5])) text_within(S, W - 8.5f, 0.3f, plt_text.STBTEXT[5], 1, W - 10.0f, W - 4.0f);
    if (shown(plt_text.STBTEXT[6])) text_within(S, W - 3.0f, 0.3f, plt_text.STBTEXT[6], 1, W - 4.0f, W - 2.0f);
    if (shown(plt_text.STBTEXT[7])) text_within(S, W - 1.0f, 0.3f, plt_text.STBTEXT[7], 1, W - 2.0f, W);
}

void plot_color_bar(sections::store& S, int32_t& status) {
    auto& cnt_data = S.cnt_data;
    status = 0;
    const float W = page_w(S);
    kit::IGrColourModel(24);
    kit::IGrColour("BLACK");
    log_file::inqwinterror("Plot_Color_Bar 882");
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    const float x1 = W - 2.5f, x2 = W - 1.5f;
    const float y1 = right_column_layout(S).fBarY1, y2 = y1 + 4.0f;
    if (!(cnt_data.FCLRINC > 0.0f)) return;
    float c0 = 0, c1 = 0;
    int32_t n = 0;
    for (;;) {
        const float i = cnt_data.FCLRINC;
        c0 = std::floor(S.cnt_data.FCLRMIN / i) * i;
        c1 = std::max(c0 + i, std::ceil(S.cnt_data.FCLRMAX / i) * i);
        n = nint(static_cast<double>((c1 - c0) / i)) + 1;
        if (n <= 256) break;
        cnt_data.FCLRINC *= 2.0f;
    }
    std::array<float, 256> FZCNTBAR{};  // levels of the colour bar
    for (int32_t k = 1; k <= n; ++k) FZCNTBAR[static_cast<std::size_t>(k - 1)] = c0 + static_cast<float>(k - 1) * cnt_data.FCLRINC;
    kit::IGrFillPattern(4, 2, 3);
    const float dy = (y2 - y1) / static_cast<float>(n - 1);
    for (int32_t k = 1; k <= n - 1; ++k) {
        kit::IGrColourN(rgb_of_percent(S.cft_data, colour_percent(S, FZCNTBAR[static_cast<std::size_t>(k - 1)])));
        kit::IGrRectangle(x1, y1 + static_cast<float>(k - 1) * dy, x2, y1 + static_cast<float>(k) * dy);
    }
    log_file::inqwinterror("Plot_Color_Bar 936");
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(0, 2, 3);
    kit::IGrRectangle(x1, y1, x2, y2);
    text_size(S, 12.0f);
    kit::WGrTextOrientation(0, 0.0f, 0, kMiddle);
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    auto ypos = [&](float v) { return y1 + (y2 - y1) * (v - c0) / (c1 - c0); };
    if (S.cnt_data.BCNTRES) {
        const int32_t lo = std::clamp(nint(c0) - 1, -9, 9), hi = std::clamp(nint(c1) + 1, -9, 9);
        for (int32_t v = lo; v <= hi; ++v) {
            const float y = ypos(static_cast<float>(v));
            if (y1 <= y && y <= y2) {
                kit::IGrMarker(x2, y, 1);
                text_size(S, 12.0f);
                std::string label;
                if (v >= 0 && v <= 4) {
                    label = std::to_string(nint(std::pow(10.0, v)));
                } else {
                    label = std::string(str_util::trim(
                        fortran_format::write("(ES7.1E1)", {std::pow(10.0, v)}).value_or("*")));
                }
                text(x2 + cw, y, label);
            }
            text_size(S, 8.0f);
            for (int t = 2; t <= 9; ++t) {
                const float yt = ypos(static_cast<float>(v) + FTICKLOG10[static_cast<std::size_t>(t - 1)]);
                if (y1 <= yt && yt <= y2) kit::IGrMarker(x2, yt, 1);
            }
        }
    } else {
        float d = std::max(0.001f, cnt_data.FCLRINC);
        float lo = 0, hi = 0;
        int32_t count = 0;
        for (;;) {
            lo = static_cast<float>(nint(static_cast<double>(c0 / d))) * d;
            hi = static_cast<float>(nint(static_cast<double>(c1 / d))) * d;
            count = nint(static_cast<double>((hi - lo) / d)) + 1;
            if (count <= 8) break;
            d *= 2.0f;
        }
        for (int32_t m = 1; m <= count; ++m) {
            const float v = lo + static_cast<float>(m - 1) * d;
            const float y = ypos(v);
            if (!(y1 <= y && y <= y2)) continue;
            kit::IGrMarker(x2, y, 1);
            text(x2 + cw, y, str_util::str_write_r4(v, "(F14.2)"));
        }
    }
    log_file::inqwinterror("Plot_Color_Bar 997");
    text_size(S, 12.0f);
    kit::WGrTextOrientation(1, 0.0f, 0, kMiddle);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    text((x1 + x2) / 2.0f, y2 + ch, str_util::trim(S.cnt_data.SCNTUNIT));
    text((x1 + x2) / 2.0f, y2 + 2.0f * ch, str_util::trim(S.cnt_data.SCNTVAR));
    log_file::inqwinterror("Plot_Color_Bar 1010");
}

void plot_blanking(sections::store& S, int32_t& status) {
    status = 0;
    namespace bl = sections::blanking;
    const bl::outline o = bl::section_outline(S);
    // Within the section window only: the polygons reach a hair above it.
    kit::clip_to_units(kMarginLeft, kMarginBottom, kMarginLeft + section_w(S), kMarginBottom + section_h(S));
    kit::IGrColour("WHITE");
    kit::IGrFillPattern(4, 2, 3);
    for (const auto& polygon : {bl::above_ground(o), bl::below_foot(S, o)}) {
        if (polygon.size() < 4) continue;
        std::vector<float> gx, gy;
        for (const auto& v : polygon) {
            float x = 0, y = 0;
            to_gr(v.x, v.y, x, y);
            gx.push_back(x);
            gy.push_back(y);
        }
        kit::IGrPolygon(gx.data(), gy.data(), static_cast<int>(gx.size()));
    }
    kit::IGrFillPattern(0, 2, 3);
    kit::clip_off();
    kit::IGrColour("BLACK");
    log_file::inqwinterror("Plot_Blanking 1");
}

void plt_model_section(sections::store& S, int32_t& status) {
    status = 0;
    plot_filled_contours(S, status);
    if (status != 0) return;
    plot_blanking(S, status);
    if (status != 0) return;
    if (S.mod_data.BTOPOGRAPHY && S.cnt_data.BDRAWTOPO) plot_topo_profile(S, status);
    if (status != 0) return;
    plot_model_section_axes(S, status);
    if (status != 0) return;
    plot_scale_bar(S, status);
    if (status != 0) return;
    plot_title_block(S, status);
    if (status != 0) return;
    plot_color_bar(S, status);
    if (status != 0) return;
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(0, 2, 3);
    kit::IGrLineType(0);
    kit::IGrRectangle(kMarginLeft, kMarginBottom, kMarginLeft + section_w(S), kMarginBottom + section_h(S));
    kit::IGrRectangle(0.0f, 0.0f, page_w(S), page_h(S));
}

namespace {

// A long line's page at 150 dpi can be a hundred metres wide: the picture is
// saved at the resolution that fits, and the log says so.
void png_cap(int32_t& width, int32_t& height, int32_t& dpi) {
    const double w = width, h = height;
    const double k = std::min({1.0, kPngMaxSide / w, kPngMaxSide / h, std::sqrt(kPngMaxPixels / (w * h))});
    if (k >= 1.0) return;
    const int32_t fit = std::max(1, static_cast<int32_t>(std::floor(dpi * k)));
    log_file::logtext_file("A page of " + std::to_string(width) + " by " + std::to_string(height) + " pixels at " +
                           std::to_string(dpi) + " dpi is more than image viewers open.");
    width = std::max(1, static_cast<int32_t>(std::floor(w * fit / dpi)));
    height = std::max(1, static_cast<int32_t>(std::floor(h * fit / dpi)));
    dpi = fit;
    log_file::logtext_file("Saving it at " + std::to_string(dpi) + " dpi, " + std::to_string(width) + " by " +
                           std::to_string(height) + " pixels; a smaller horizontal scale draws the section sharper.");
}

}  // namespace

void plt_initialize_hardcopy(sections::store& S, int32_t kind, std::string_view sPath, std::string_view sName, int32_t& status) {
    auto& plt_limits = S.plt_limits;
    status = 0;
    const std::string path(str_util::trim_right(sPath));
    const auto iname = static_cast<std::size_t>(std::max(file_util::index_fname(path), 1) - 1);
    S.scrn_plot.SPLTFILE = str_util::cut(iname < path.size() ? path.substr(iname) : std::string(), 64);
    log_file::logtext_reset();
    log_file::logtext_file(" ");
    kit::IGrInit("HP");
    draw_paper_page(S);
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, plt_limits.FXPLOT, plt_limits.FYPLOT);
    pg_layout(S);
    auto f62 = [](float v) { return fortran_format::write("(F6.2)", {static_cast<double>(v)}).value_or("******"); };
    int32_t width = 0, height = 0, xoff = 0, yoff = 0;
    switch (kind) {
    case 1: {
        kit::IGrHardcopySelect(1, 10);
        kit::IGrHardcopyOptions(5, 1);
        kit::WHardcopyOptions(2);
        if (kit::WInfoDialog(4) != 1) {
            status = 1;
            return;
        }
        log_file::logtext_file("Writing " + f62(plt_limits.FYPLOT) + " by" + f62(plt_limits.FXPLOT) + " cm plot to printer.");
        float pw = static_cast<float>(kit::printer_page(91)) * 2.54f / 72.0f;
        float ph = static_cast<float>(kit::printer_page(92)) * 2.54f / 72.0f;
        log_file::logtext_file("Using " + f62(ph) + " by" + f62(pw) + " cm paper =" + f62(ph / 2.54f) + " by" +
                               f62(pw / 2.54f) + " inches.");
        pw -= 2.54f;
        ph -= 2.54f;
        float k = 1.0f;
        if (plt_limits.FXPLOT > pw || plt_limits.FYPLOT > ph) {
            k = std::min(pw / plt_limits.FXPLOT, ph / plt_limits.FYPLOT);
            log_file::logtext_file("Scaling plot by" + f62(100.0f * k) + "% to fit on paper (with 1.27 cm margins).");
        }
        width = nint(static_cast<double>(k * plt_limits.FXPLOT * 28.34646f));
        height = nint(static_cast<double>(k * plt_limits.FYPLOT * 28.34646f));
        if (plt_limits.FYPLOT / plt_limits.FXPLOT >= ph / pw) {
            xoff = nint(static_cast<double>(((pw - k * plt_limits.FXPLOT) * 0.5f + 1.27f) * 28.34646f));
            yoff = 28;
        } else {
            xoff = 28;
            yoff = nint(static_cast<double>(((ph - k * plt_limits.FYPLOT) * 0.5f + 1.27f) * 28.34646f));
        }
        log_file::logtext_file("This may take awhile.");
        break;
    }
    case 2:
    case 3: {
        std::string padded = S.scrn_plot.SPLTFILE;
        padded.resize(64, ' ');
        log_file::logtext_file("Saving " + f62(plt_limits.FYPLOT) + " by" + f62(plt_limits.FXPLOT) + " cm plot in file " + padded);
        const bool bWmf = kind == 2;
        kit::IGrHardcopySelect(1, bWmf ? 11 : 6);
        kit::IGrHardcopyOptions(5, 1);
        if (!bWmf) {
            kit::IGrHardcopyOptions(23, 24);
            kit::IGrHardcopyOptions(26, 3);
        }
        int32_t dpi = bWmf ? 72 : 150;
        double per_cm = dpi / 2.54;
        width = nint(static_cast<double>(plt_limits.FXPLOT) * per_cm);
        height = nint(static_cast<double>(plt_limits.FYPLOT) * per_cm);
        if (!bWmf) png_cap(width, height, dpi);
        kit::IGrHardcopyOptions(kit::HardcopyResolution, dpi);
        break;
    }
    default:
        status = 1;
        log_file::sError[0] = "ERROR: Selected plot hardcopy driver not implemented.";
        log_file::logerr(1);
        return;
    }
    log_file::inqwinterror("Plt_Initialize_Hardcopy 1145");
    kit::IGrHardcopyOptions(1, width);
    kit::IGrHardcopyOptions(2, height);
    kit::IGrHardcopyOptions(3, xoff);
    kit::IGrHardcopyOptions(4, yoff);
    kit::IGrHardcopyOptions(6, 0);
    kit::IGrHardcopyOptions(9, 8);
    log_file::inqwinterror("Plt_Initialize_Hardcopy 1154");
    kit::IGrHardcopy(sPath, sName);
    log_file::inqwinterror("Plt_Initialize_Hardcopy 1158");
}

}  // namespace scrn_plot
