/*
 * Draws the panels of a plot page and finds room for the text on them. Signed data values pass
 * through fplot_nv, so that both signs and many decades share one linear axis; its limits and
 * ticks are worked out on that scale. The axes functions set the kit's units and scaling, and
 * points, curves, the zero line and to_page use whatever is then in force, so a panel's axes come
 * first and its contents before the next axes call. clear_place works in page units, on curves
 * already converted by to_page.
 */
#include "screen/qcc_axes.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/small_functions.h"
#include "kit/kit.h"
#include "kit/render/vector.h"

namespace screen::qcc_plot {

namespace {

// The integer part of a decade exponent. The values come from logarithms of
// finite 4-byte reals, so they lie within +-46; anything else (a NaN from a
// zero range) is held to that span instead of being converted blindly.
int32_t exponent(float v) {
    // NaN is the one value unequal to itself; clamp would pass it through, and converting it to an
    // integer is undefined.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -60.0f, 60.0f));
}

// Label of the major tick at 0 or +-10^(|j|-1).
std::string tick_label(int32_t j, float v) {
    std::string s;
    if (std::abs(j) <= 4) {
        s = std::to_string(static_cast<int32_t>(std::lround(v)));
    } else {
        s = fortran_format::write("(ES8.1E1)", {v}).value_or("*");
    }
    const auto first = s.find_first_not_of(' ');
    s = first == std::string::npos ? std::string() : s.substr(first);
    if (s.size() > 8) s.resize(8);
    return s;
}

}  // namespace

void text_font(const text_size& size) { kit::WGrTextFont(102, 0, size.w, size.h); }

float fplot_nv(float x) { return fasinh(x); }

float fpv_2_nv(float y) { return std::sinh(y); }

float power10(int32_t k) { return static_cast<float>(std::pow(10.0, k)); }

// The 0.01 lets a value just short of a decade count as on it: 0.98 gives floor(0.001) = 0 and so
// 1, while 0.95 gives 0.1. decade_above has the same slack the other way, so 1.02 stays at 1.
float decade_below(float t) { return power10(exponent(std::floor(std::log10(std::fabs(t)) + 0.01f))); }

float decade_above(float t) { return power10(exponent(std::ceil(std::log10(std::fabs(t)) - 0.01f))); }

// The limits come back on the fplot_nv scale, at whole decades or zero. Adding 0.5 before the
// logarithm keeps zero out of it and the exponent from going below 0. Data from 3 to 700 get an
// axis from 0 to 10^4, the lowest top used when there are no negative values.
void value_axis_range(float vmin, float vmax, float& pvmin, float& pvmax) {
    pvmin = fplot_nv(vmin);
    int32_t e = exponent(std::ceil(std::log10(std::fabs(vmax) + 0.5f)));
    if (pvmin < 0.0f) {
        const int32_t m = exponent(std::ceil(std::log10(std::fabs(vmin) + 0.5f)));
        pvmin = fplot_nv(-power10(m));
        // With negative data the exponents of both sides add up to at least 5: -3 to 40 gives m =
        // 1 and e = 2, raised to 4, so the axis runs from -10 to 10^4.
        e = std::max(e, 5 - m);
    } else {
        pvmin = 0.0f;
        if (e <= 4) e = 4;
    }
    pvmax = fplot_nv(power10(e));
}

// Replaces the data's extremes by axis limits at least two decades apart: 35 and 80 become 10 and
// 100, then 10 and 1000. The 0.01 keeps an rmin of zero out of the logarithm.
void resistivity_axis_range(float& rmin, float& rmax) {
    rmin = power10(exponent(std::floor(std::log10(std::fabs(rmin + 0.01f)))));
    rmax = power10(exponent(std::ceil(std::log10(std::fabs(rmax)))));
    if (rmax / rmin < 100.0f) rmax = 100.0f * rmin;
}

value_ticks value_axis_ticks(float pmin, float pmax) {
    value_ticks t;
    // The tick value rises with j, from -10^11 through 0 to 10^11, which is what allows the break
    // at the first major tick beyond pmax.
    for (int32_t j = -12; j <= 12; ++j) {
        const float v = j == 0 ? 0.0f : (j < 0 ? -power10(-j - 1) : power10(j - 1));
        if (j != 0) {
            // Minor ticks are tested before the major one, since 20 to 90 may lie on the axis when
            // 10 is below pmin.
            for (int32_t k = 2; k <= 9; ++k) {
                const float p = fplot_nv(static_cast<float>(k) * v);
                if (p >= pmin && p <= pmax && t.minor.size() < static_cast<std::size_t>(MXMINOR))
                    t.minor.push_back(p);
            }
        }
        const float p = fplot_nv(v);
        // value_axis_range forms its limits from the same power10 and fplot_nv calls, so the ticks
        // at the axis ends equal them and are kept.
        if (p < pmin) continue;
        if (p > pmax) break;
        t.major.push_back(p);
        t.labels.push_back(tick_label(j, v));
    }
    return t;
}

// An error of 1000 or more marks a skipped point, with the true error as the remainder: set_skip
// turns 3 into 1003, and marking it again still gives 1003. True errors must therefore stay below
// 1000.
bool is_skipped(float err) { return err >= 1000.0f; }

float true_error(float err) { return is_skipped(err) ? std::fmod(err, 1000.0f) : err; }

float set_skip(float err) { return std::fmod(err, 1000.0f) + 1000.0f; }

float clear_skip(float err) { return std::fmod(err, 1000.0f); }

// The skip mark is removed before the floor applies: 1003 with a floor of 1 gives ln(1.06) =
// 0.058, just as 3 does.
float error_bar(float err, float error_floor) {
    return std::log(std::max(error_floor, true_error(err)) / 50.0f + 1.0f);
}

// The named colour stays the current one afterwards.
int32_t colour_number(std::string_view sName) {
    kit::IGrColour(sName);
    return kit::InfoGrScreen(kit::GraphicsColour);
}

// Line spacing is the character height of the font in force, so the font has to be set first.
void text_block(float x, float y, std::span<const std::string> lines) {
    const float d = kit::InfoGraphics(kit::GraphicsChHeight);
    for (const std::string& s : lines) {
        kit::WGrTextString(x, y, s);
        y -= d;
    }
}

namespace {

float longest(std::span<const std::string> lines) {
    std::size_t n = 0;
    for (const std::string& s : lines) n = std::max(n, s.size());
    return static_cast<float>(n) * kit::InfoGraphics(kit::GraphicsChWidth);
}

}  // namespace

float beside(float x, std::span<const std::string> lines, float at_least) {
    return std::max(at_least, x + longest(lines) + 2.0f * kit::InfoGraphics(kit::GraphicsChWidth));
}

float ending_at(float x, std::span<const std::string> lines, float at_least) {
    return std::max(at_least, x - longest(lines));
}

void data_panel_axes(float tmin, float pmin, float tmax, float pmax, const value_ticks& ticks,
                     std::string_view sUnit, const text_size& minor, bool right_ticks) {
    kit::IPgArea(DATA_PANEL.x1, DATA_PANEL.y1, DATA_PANEL.x2, DATA_PANEL.y2);
    kit::IPgUnits(tmin, pmin, tmax, pmax);
    kit::IPgClipRectangle("P");
    kit::IPgScaling("LOG", "LIN");
    kit::IPgBorder();

    text_font(S1_SIZE);
    kit::IPgXLabelPos(0.5f);
    kit::IPgXLabel("Time (msec)", "C");
    kit::IPgXTickPos(pmin, pmax);
    kit::IPgXScalePos(0.25f);
    kit::IPgXScale("IN");
    kit::IPgXScaleTop("I");

    kit::IPgYLabelPos(0.8f);
    kit::IPgYLabelLeft("dB/dt (" + std::string(sUnit) + ")", "9C");
    kit::IPgYTickPos(tmin, tmax);
    // The kit's own numbers would show fplot_nv positions, so the major ticks are drawn without
    // any and the labels added as text, before the minor ticks replace the user scale.
    kit::IPgYUserScale(ticks.major.data(), static_cast<int>(ticks.major.size()));
    kit::IPgYScaleLeft("I");
    if (right_ticks) kit::IPgYScaleRight("I");
    text_font(S2_SIZE);
    kit::IPgYTextLeft(ticks.labels, static_cast<int>(ticks.labels.size()), 8);
    text_font(minor);
    kit::IPgYUserScale(ticks.minor.data(), static_cast<int>(ticks.minor.size()));
    kit::IPgYScaleLeft("I");
    if (right_ticks) kit::IPgYScaleRight("I");
}

// Keeps the area set by data_panel_axes but replaces its units and scaling: what is drawn next is
// placed by resistivity, on a log axis.
void resistivity_axis_right(float tmin, float rmin, float tmax, float rmax) {
    kit::IPgUnits(tmin, rmin, tmax, rmax);
    kit::IPgScaling("LOG", "LOG");
    // Numbers and title close to the axis: the model panel's depth axis
    // stands beyond them in the gap between the panels.
    text_font(S1_SIZE);
    kit::IPgYLabelPos(0.075f);
    kit::IPgYLabelRight("Apparent Resistivity (ohm-m)", "9C");
    kit::IPgYTickPos(tmin, tmax);
    kit::IPgYUserScale(nullptr, -1);
    text_font(S2_SIZE);
    kit::IPgYScaleRight("IN");
    kit::IPgYLabelPos(0.8f);
}

// Each observation is a data set of two points, its error bar, so that it can have its own colour.
// On a log axis half is a natural logarithm: p = 100 and half = 0.0953 give a bar from 90.9 to
// 110. On a linear axis it is added and subtracted.
void observed_points(std::span<const float> t, std::span<const float> p, std::span<const float> half,
                     const std::vector<bool>& skipped, int marker, int32_t colour, int32_t skip_colour,
                     int32_t bar_colour, bool log_axis) {
    const auto n = std::min({t.size(), p.size(), half.size(), skipped.size()});
    kit::IPgNewPlot1(6, static_cast<int>(n), 2, 0, 1);
    for (std::size_t j = 0; j < n; ++j) {
        const int32_t c = skipped[j] ? skip_colour : colour;
        kit::IGrColourN(c);
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(t[j], p[j], gx, gy);
        kit::IGrMarker(gx, gy, marker);
        kit::IPgStyle(static_cast<int>(j + 1), 0, 0, 0, c, bar_colour);
        const float bt[2] = {t[j], t[j]};
        const float bp[2] = {log_axis ? p[j] * std::exp(-half[j]) : p[j] - half[j],
                             log_axis ? p[j] * std::exp(half[j]) : p[j] + half[j]};
        kit::IPgXYPairs(bt, bp);
    }
}

void curve(std::span<const float> t, std::span<const float> p, int32_t colour) {
    kit::IPgNewPlot1(6, 1, static_cast<int>(std::min(t.size(), p.size())), 0, 0);
    kit::IPgStyle(1, 0, 0, 0, colour, colour);
    kit::IPgXYPairs(t.data(), p.data());
}

// Needs the linear value axis in force, as zero has no place on a logarithmic one.
void zero_line(float tmin, float tmax) {
    kit::IGrColour("BLACK");
    kit::IGrLineType(0);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    kit::IPgUnitsToGrUnits(tmin, 0.0f, x1, y1);
    kit::IPgUnitsToGrUnits(tmax, 0.0f, x2, y2);
    kit::IGrMoveTo(x1, y1);
    kit::IGrLineTo(x2, y2);
}

// Sets no area itself, so the caller must have selected the model panel's beforehand.
void model_panel_axes(float rmin, float zmin, float rmax, float zmax, std::string_view sLength) {
    kit::IPgUnits(rmin, zmin, rmax, zmax);
    kit::IPgClipRectangle("P");
    kit::IPgScaling("LOG", "LIN");
    kit::IPgBorder();
    text_font(S1_SIZE);
    kit::IPgXLabelPos(0.5f);
    kit::IPgXLabel("Model Resistivity (ohm-m)", "C");
    kit::IPgXTickPos(zmin, zmax);
    kit::IPgXScalePos(0.25f);
    kit::IPgXScale("IN");
    kit::IPgXScaleTop("I");
    kit::IPgYLabelPos(0.1f);
    kit::IPgYLabelLeft("Depth (" + std::string(sLength) + ")", "9C");
    kit::IPgYTickPos(rmin, rmax);
    kit::IPgYUserScale(nullptr, -1);
    kit::IPgYScaleLeft("IN");
}

// Joins the surface, at depth 0 and the first resistivity, to the first vertex, then draws the
// vertices as given.
void model_line(std::span<const float> res, std::span<const float> z, int32_t colour) {
    const auto nl = std::min(res.size(), z.size());
    if (nl < 1) return;
    // The surface segment in the model's colour (not in whatever style an
    // earlier plot left on data set 1).
    kit::IPgNewPlot1(6, 1, 2, 0, 0);
    kit::IPgStyle(1, 0, 0, 0, colour, colour);
    const float sx[2] = {res[0], res[0]};
    const float sz[2] = {0.0f, z[0]};
    kit::IPgXYPairs(sx, sz);
    kit::IPgNewPlot1(6, 1, static_cast<int>(nl), 0, 0);
    kit::IPgStyle(1, 0, 0, 0, colour, colour);
    kit::IPgXYPairs(res.data(), z.data());
}

// ---- legends ----------------------------------------------------------------------

float legend_row(float x, float y, std::span<const legend_entry> entries) {
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    const float sample = 1.2f;  // page units, about five characters of the legend
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    kit::clip_off();  // the legend stands outside the panels
    for (const legend_entry& e : entries) {
        kit::IGrColourN(e.colour);
        if (e.marker != 0) {
            kit::IGrMarker(x + 0.5f * sample, y, e.marker);
        } else {
            kit::IGrLineType(e.line_type);
            kit::IGrMoveTo(x, y);
            kit::IGrLineTo(x + sample, y);
            kit::IGrLineType(0);
        }
        kit::IGrColour("BLACK");
        kit::WGrTextString(x + sample + cw, y, e.text);
        // The 4 stands for one character of gap before the text and three after it: eight
        // characters at cw = 0.2 move x on by 1.2 + 2.4 = 3.6.
        x += sample + cw * static_cast<float>(e.text.size() + 4);
    }
    return x;
}

// ---- text blocks clear of the curves -----------------------------------------------

page_box panel_box(const panel& p) { return {p.x1 * FPAGE_W, p.y1 * FPAGE_H, p.x2 * FPAGE_W, p.y2 * FPAGE_H}; }

page_line to_page(std::span<const float> x, std::span<const float> y) {
    page_line out;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(x[i], y[i], gx, gy);
        // A point without a usable place on the page is left out, and its neighbours are then
        // joined directly.
        if (std::isfinite(gx) && std::isfinite(gy) && std::fabs(gx) < 1.0e6f && std::fabs(gy) < 1.0e6f)
            out.emplace_back(gx, gy);
    }
    return out;
}

namespace {

// Whether the segment from a to b meets the box.
bool meets(const page_box& r, std::pair<float, float> a, std::pair<float, float> b) {
    kit::render::vpoint p{a.first, a.second}, q{b.first, b.second};
    return kit::render::clip_segment(p, q, r.x1, r.y1, r.x2, r.y2);
}

}  // namespace

bool crossed(const page_box& b, std::span<const page_line> lines) {
    for (const page_line& l : lines) {
        // A single point makes no segment for the loop below, so it is tested as one of zero
        // length.
        if (l.size() == 1 && meets(b, l[0], l[0])) return true;
        for (std::size_t i = 1; i < l.size(); ++i)
            if (meets(b, l[i - 1], l[i])) return true;
    }
    return false;
}

page_box block_box(float x, float y, int lines, int chars, const text_size& s, const page_box& inside, bool upwards) {
    const float w = static_cast<float>(chars) * s.w * FPAGE_W, step = s.h * FPAGE_H;
    const float margin = 0.5f * step;
    x = std::max(inside.x1 + margin, std::min(x, inside.x2 - margin - w));
    // A line's cell stands on its point or is centred on it: half a line more below.
    const float n = static_cast<float>(std::max(lines, 1));
    if (upwards) return {x, y - 0.5f * step, x + w, y + n * step};
    return {x, y - (n - 0.5f) * step, x + w, y + step};
}

// Keeps the wanted place if its box is clear of the curves and of the taken boxes, else tries
// other corners of the panel. When none is free the wanted place is returned, so the result may
// still overlap something.
std::pair<float, float> clear_place(float x, float y, int lines, int chars, const text_size& s,
                                    const page_box& inside, std::span<const page_line> curves, bool upwards,
                                    std::span<const page_box> taken) {
    auto free = [&](const page_box& b) {
        for (const page_box& t : taken)
            if (b.x1 < t.x2 && t.x1 < b.x2 && b.y1 < t.y2 && t.y1 < b.y2) return false;
        return !crossed(b, curves);
    };
    const page_box own = block_box(x, y, lines, chars, s, inside, upwards);
    if (free(own)) return {x, y};
    const float h = own.y2 - own.y1, w = own.x2 - own.x1;
    const float margin = 0.5f * s.h * FPAGE_H;
    // The corners: the x of a block at the near or far side, the y of its
    // first line at the top or the bottom.
    const float left = inside.x1 + margin, right = inside.x2 - margin - w;
    // Works back from the box to the y of its line: with inside from 0 to 10 and three lines of
    // 0.4 downwards, h is 1.4, first_top 9.4 and first_bottom 1.2, for boxes from 8.4 to 9.8 and
    // from 0.2 to 1.6.
    const float first_top = upwards ? inside.y2 - margin - h : inside.y2 - margin - s.h * FPAGE_H;
    const float first_bottom = upwards ? inside.y1 + margin : inside.y1 + margin + h - s.h * FPAGE_H;
    const bool at_top = own.y1 + 0.5f * h > 0.5f * (inside.y1 + inside.y2);
    const bool at_left = own.x1 + 0.5f * w < 0.5f * (inside.x1 + inside.x2);
    const float same_y = at_top ? first_top : first_bottom, other_y = at_top ? first_bottom : first_top;
    const float other_x = at_left ? right : left, same_x = at_left ? left : right;
    // Across at the same end first, then the other end on the same side, the opposite corner last.
    for (const auto& [cx, cy] : {std::pair{other_x, same_y}, std::pair{same_x, other_y}, std::pair{other_x, other_y}})
        if (free(block_box(cx, cy, lines, chars, s, inside, upwards))) return {cx, cy};
    return {x, y};
}

}  // namespace screen::qcc_plot
