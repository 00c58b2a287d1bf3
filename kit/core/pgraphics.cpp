/*
 * Places plot units on the drawing surface and turns axes, labels and data sets into items on the
 * current drawable's display list. A value becomes a fraction of its axis, then a point in the
 * plot rectangle, which is itself a fraction of the drawable's area. Settings live in the shared
 * state st().pg, while st().gr supplies colour, text and line settings that drawing code here
 * borrows and puts back. Order matters: starting a plot restarts the data set count, setting units
 * moves the tick lines back to the borders, and scales, labels and data use whatever settings hold
 * when they are called.
 */
#include "kit/core/pgraphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kit/core/draw.h"
#include "kit/core/error.h"
#include "kit/core/graphics.h"
#include "kit/core/pg_draw.h"
#include "kit/core/state.h"
#include "kit/render/numbers.h"

namespace kit::detail {

// The stored area is relative to the drawable's own area. With a drawable spanning 0.5 to 1.0 and
// a plot area of 0.2 to 0.8, the result spans 0.6 to 0.9.
render::rect plot_surface(const drawable& d) {
    const auto& a = d.area;
    const auto& p = st().pg.area;
    const double w = a.x2 - a.x1, h = a.y2 - a.y1;
    return {a.x1 + p.x1 * w, a.y1 + p.y1 * h, a.x1 + p.x2 * w, a.y1 + p.y2 * h};
}

// Tells whether the axis is really drawn logarithmic, not just whether that was asked for. With a
// limit at or below zero it answers false and the axis falls back to linear, which keeps log10 of
// such a limit out of the conversions below.
bool pg_xlog() {
    const auto& p = st().pg;
    return p.xlog && p.x1 > 0 && p.x2 > 0;
}

bool pg_ylog() {
    const auto& p = st().pg;
    return p.ylog && p.y1 > 0 && p.y2 > 0;
}

namespace {

// Position of a value along an axis from lo (0) to hi (1).
double axis_fraction(double v, double lo, double hi, bool log) {
    if (log) {
        // A value that is not positive lies 300 decades beyond the low end.
        const double lv = std::log10(std::max(v, 1e-300));
        // Limits 1 and 1000 put the value 10 at (1 - 0) / (3 - 0), one third of the way along.
        const double l0 = std::log10(lo), l1 = std::log10(hi);
        return (lv - l0) / (l1 - l0);
    }
    // Reversed limits need no special case: from 10 to 0 the value 2 gives -8 / -10 = 0.8. Values
    // beyond the limits give fractions below 0 or above 1, and equal limits would divide by zero,
    // which is why IPgUnits refuses them.
    return (v - lo) / (hi - lo);
}

// Inverse of axis_fraction; both must treat `log` alike or conversions there and back disagree.
// Half way along a logarithmic axis from 1 to 100 is 10.
double axis_value(double f, double lo, double hi, bool log) {
    if (log) {
        const double l0 = std::log10(lo), l1 = std::log10(hi);
        return std::pow(10.0, l0 + f * (l1 - l0));
    }
    return lo + f * (hi - lo);
}

}  // namespace

// Does no clipping, so a point outside the limits lands outside the plot rectangle; callers rely
// on the clip carried by the drawing. Test data with pg_drawable_point first.
render::point pg_to_surface(const drawable& d, double px, double py) {
    const auto& p = st().pg;
    const auto r = plot_surface(d);
    const double fx = axis_fraction(px, p.x1, p.x2, pg_xlog());
    const double fy = axis_fraction(py, p.y1, p.y2, pg_ylog());
    return {r.x1 + fx * (r.x2 - r.x1), r.y1 + fy * (r.y2 - r.y1)};
}

// Uses the effective axis kind, so negative values remain drawable on an axis that was asked to be
// logarithmic but fell back to linear.
bool pg_drawable_point(double px, double py) {
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    if (pg_xlog() && !(px > 0)) return false;
    if (pg_ylog() && !(py > 0)) return false;
    return true;
}

// Lets IGrColourN do the translation by setting the current colour, reading it and putting the old
// one back, so styles get the same colours as direct drawing.
render::rgb colour_number(int32_t colour) {
    auto& g = st().gr;
    const render::rgb keep = g.colour;
    IGrColourN(colour);
    const render::rgb c = g.colour;
    g.colour = keep;
    return c;
}

// Removes spaces anywhere, not just at the ends, so "9 c" becomes "9C". The cast to unsigned char
// is needed because toupper is undefined for negative char values.
std::string option_letters(std::string_view s) {
    std::string u;
    for (char c : s)
        if (c != ' ') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string trimmed(std::string_view s) {
    // The explicit length of 3 makes the null character part of the set; without it the literal
    // would be read as ending after the tab.
    const size_t a = s.find_first_not_of(" \t\0", 0, 3);
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t\0", std::string_view::npos, 3);
    return std::string(s.substr(a, b - a + 1));
}

}  // namespace kit::detail

namespace kit {

namespace {

using detail::add_item;
using detail::current_pen;
using detail::drawable;
using detail::pg_to_surface;
using detail::plot_surface;
using detail::st;

detail::pg_state& pg() { return st().pg; }

using detail::trimmed;
std::string upper(std::string_view s) { return detail::option_letters(s); }

bool finite(std::initializer_list<float> v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// Surface fractions back to graphics units of the drawable.
void surface_to_units(const drawable& d, render::point s, float& gx, float& gy) {
    const auto& a = d.area;
    gx = static_cast<float>(d.ux1 + (s.x - a.x1) / (a.x2 - a.x1) * (d.ux2 - d.ux1));
    gy = static_cast<float>(d.uy1 + (s.y - a.y1) / (a.y2 - a.y1) * (d.uy2 - d.uy1));
}

// Axes, labels and titles are annotation: drawn solid, in the current colour
// and character size, never clipped to the plot area; the text state the
// caller set is restored afterwards.
class annotation {
public:
    // Saves the whole graphics state, not single fields, so text() may overwrite alignment and
    // angle freely. Changes made to st().gr while an annotation lives are lost when it ends.
    annotation() : d(detail::current_drawable()), clip_(d.clip), gr_(st().gr) {
        d.clip.reset();
        st().gr.line_type = 0;
    }
    ~annotation() {
        d.clip = clip_;
        st().gr = gr_;
    }
    // A copy would restore the saved state a second time, undoing whatever was set in between.
    annotation(const annotation&) = delete;
    annotation& operator=(const annotation&) = delete;

    void line(render::point a, render::point b) { add_item(d, render::line_item{a, b, current_pen(d)}); }

    // Text centred (or aligned by `align`) on a surface point, its centre line through it.
    void text(render::point at, std::string_view s, double angle, int align = 1) {
        auto& g = st().gr;
        g.align = align;
        g.valign = 2;
        g.angle = angle;
        float gx = 0, gy = 0;
        // WGrTextString takes graphics units, whereas the callers work in surface fractions.
        surface_to_units(d, at, gx, gy);
        WGrTextString(gx, gy, trimmed(s));
    }

    // Character height as a fraction of the surface height, and the same
    // length as a fraction of the surface width.
    double char_height() const { return st().gr.char_height * (d.area.y2 - d.area.y1); }
    // Corrects for the shape of the surface so that a length looks the same both ways: 0.02 of the
    // height on a surface 800 wide and 400 high is 0.01 of its width. The lower bound of 1 avoids
    // dividing by a zero width.
    double height_as_width(double h) const { return h * d.height / std::max(1, d.width); }

    // Must stay declared before clip_: members are initialised in declaration order, and clip_ is
    // read through this reference.
    drawable& d;

private:
    std::optional<render::rect> clip_;
    detail::graphics_globals gr_;
};

// ---- the kit's own tick positions and numbers ----

struct tick {
    // In plot units. Major ticks are drawn at full length and can carry a number; minor ones are
    // half as long and bare.
    double value;
    bool major;
};

std::string number_text(double v, int decimals) {
    if (std::fabs(v) < 1e-300) v = 0;
    const double a = std::fabs(v);
    // Very large or very small magnitudes would give long strings or lose their digits with fixed
    // decimals, so they go to the general format instead.
    std::string s = a != 0 && (a >= 1e7 || a < 1e-5) ? render::general_text(v, 4)
                                                      : render::fixed_text(v, std::clamp(decimals, 0, 10));
    // Matches text made up of just zeros, signs and points, so "0.00" is shortened to "0" as well
    // as "-0.00".
    if (s.find_first_not_of("-0.") == std::string::npos) s = "0";  // no "-0"
    return s;
}

// Aims at about five major steps. For 0 to 10 the raw step is 2, so the step is 2, the minor step
// 0.5, and 21 ticks result with majors at 0, 2, 4, 6, 8 and 10. Needs lo below hi; `decimals`
// returns the places needed to print the step.
std::vector<tick> linear_ticks(double lo, double hi, int& decimals) {
    std::vector<tick> t;
    decimals = 0;
    const double span = hi - lo;
    // Written as a negated comparison so that a NaN span is caught too.
    if (!(span > 0) || !std::isfinite(span)) return t;
    const double raw = span / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    const int nice = norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10;
    const double step = nice * mag;
    // A step of 2 is cut in four so that minor ticks fall on halves of a unit; steps of 1, 5 and
    // 10 are cut in fifths.
    const int minors = nice == 2 ? 4 : 5;
    const double minor = step / minors;
    // A step of 0.2 needs one decimal and 0.05 needs two. The small subtraction stops rounding in
    // log10 from giving a step of 0.1 a second decimal.
    decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    const double eps = span * 1e-6;  // limits often come as 4-byte reals
    // Ticks are counted as whole multiples of the minor step. A low limit of 0.1 given as a float
    // is slightly above 0.1 when widened, and without eps the tick on the border would be dropped.
    const double first = std::ceil((lo - eps) / minor);
    const double last = std::floor((hi + eps) / minor);
    // Ordinary spans give fewer than forty ticks; this stops a runaway loop if the arithmetic
    // degenerates.
    if (last - first > 10000) return t;
    for (double k = first; k <= last; ++k) {
        const long long n = std::llround(k);
        // Multiplying the index avoids the error that adding up steps would build up, and the
        // whole-number remainder picks majors reliably, also for negative values.
        t.push_back({k * minor, n % minors == 0});
    }
    return t;
}

// Expects ascending limits, both positive, and otherwise returns no ticks.
std::vector<tick> log_ticks(double lo, double hi) {
    std::vector<tick> t;
    if (!(lo > 0) || !(hi > lo)) return t;
    const double l0 = std::log10(lo), l1 = std::log10(hi);
    // The decade range is deliberately generous, to allow for rounding in log10; values outside
    // the limits are filtered out in the loops.
    const int d0 = static_cast<int>(std::floor(l0)) - 1, d1 = static_cast<int>(std::ceil(l1));
    if (d1 - d0 > 400) return t;
    int decades_inside = 0;
    for (int e = d0; e <= d1; ++e) {
        const double v = std::pow(10.0, e);
        // The tolerance is relative, because the limits may differ from an exact decade by float
        // rounding at any magnitude.
        if (v >= lo * (1 - 1e-6) && v <= hi * (1 + 1e-6)) ++decades_inside;
    }
    // A short axis also numbers 2 and 5 times the decades.
    const bool narrow = decades_inside < 2;
    for (int e = d0; e <= d1; ++e)
        for (int k = 1; k <= 9; ++k) {
            const double v = k * std::pow(10.0, e);
            if (v < lo * (1 - 1e-6) || v > hi * (1 + 1e-6)) continue;
            // From 20 to 300 just one decade, 100, lies inside, so the axis is narrow and 20, 50,
            // 100 and 200 are major, with 30, 40, 60 to 90 and 300 minor.
            t.push_back({v, k == 1 || (narrow && (k == 2 || k == 5))});
        }
    return t;
}

// Expects a positive value that is a single digit times a power of ten, as log_ticks produces.
// 0.002 has exponent -3 and prints with three decimals; 2000000 has exponent 6 and prints as
// "2E6".
std::string log_text(double v) {
    // The small addition keeps an exact power of ten from dropping to the decade below when log10
    // rounds down.
    const int e = static_cast<int>(std::floor(std::log10(v) + 1e-9));
    const int lead = static_cast<int>(std::lround(v / std::pow(10.0, e)));
    if (e >= -4 && e <= 5) return number_text(v, std::max(0, -e));
    return std::to_string(lead) + "E" + std::to_string(e);
}

struct scale_option {
    bool ticks = false, inward = false, numbers = false;
};

scale_option parse_scale(std::string_view option) {
    std::string o = upper(option);
    if (o.empty()) o = "TN";
    scale_option s;
    s.inward = o.find('I') != std::string::npos;
    // Asking for inward ticks implies ticks, so "IN" gives ticks and numbers while "N" alone gives
    // numbers without ticks. Letters not known here are ignored.
    s.ticks = s.inward || o.find('T') != std::string::npos;
    s.numbers = o.find('N') != std::string::npos;
    return s;
}

enum class side { bottom, top, left, right };

// Distance from the plot area to the graphics area's edge on one side (surface fractions).
double margin(const drawable& d, side s) {
    const auto r = plot_surface(d);
    const auto& a = d.area;
    switch (s) {
        // Clamped at zero because IPgArea accepts areas reaching beyond the graphics area.
        case side::bottom: return std::max(0.0, r.y1 - a.y1);
        case side::top: return std::max(0.0, a.y2 - r.y2);
        case side::left: return std::max(0.0, r.x1 - a.x1);
        case side::right: return std::max(0.0, a.x2 - r.x2);
    }
    return 0;
}

// Distance of scale numbers from their axis line: the scale position's
// fraction of the margin, but no more than three character heights (a plot
// beside another has the other in its margin), and always well inside the
// axis title, which a panel with a wide margin places close to its axis.
double number_distance(const annotation& an, side s) {
    const auto& p = pg();
    const bool x_axis = s == side::bottom || s == side::top;
    const double m = margin(an.d, s);
    const double cap = 3 * (x_axis ? an.char_height() : an.height_as_width(an.char_height()));
    const double title = (x_axis ? p.xlabel_pos : p.ylabel_pos) * m;
    // With a margin of 0.2, a scale position of 0.5, a label position of 0.7 and characters 0.02
    // high, the candidates are 0.1, 0.06 and 0.084, so the numbers stand 0.06 from the line.
    return std::min({(x_axis ? p.xscale_pos : p.yscale_pos) * m, cap, 0.6 * title});
}

// Shared by the four sides: finds the axis line, collects tick values in plot units, then maps
// each to the surface and draws its tick and number.
void draw_scale(side s, std::string_view option) {
    const auto o = parse_scale(option);
    if (!o.ticks && !o.numbers) return;
    annotation an;
    auto& d = an.d;
    const auto& p = pg();
    const bool x_axis = s == side::bottom || s == side::top;
    // Direction away from the plot: towards smaller coordinates at the bottom and left, larger at
    // the top and right.
    const double out = (s == side::bottom || s == side::left) ? -1 : 1;
    // The axis line the ticks stand on.
    const double line = x_axis ? pg_to_surface(d, p.x1, s == side::bottom ? p.xtick_bottom : p.xtick_top).y
                               : pg_to_surface(d, s == side::left ? p.ytick_left : p.ytick_right, p.y1).x;
    const bool log = x_axis ? detail::pg_xlog() : detail::pg_ylog();
    // The tick finders need ascending limits even when the axis is reversed; pg_to_surface still
    // applies the true direction when placing the ticks.
    const double lo = x_axis ? std::min(p.x1, p.x2) : std::min(p.y1, p.y2);
    const double hi = x_axis ? std::max(p.x1, p.x2) : std::max(p.y1, p.y2);

    std::vector<tick> ticks;
    int decimals = 0;
    const bool user = !x_axis && p.y_user;
    if (user) {
        // User positions outside the limits are skipped, with a small tolerance so that one on the
        // border survives rounding. Those kept are major ticks.
        for (double v : p.y_user_positions)
            if (v >= lo - (hi - lo) * 1e-6 && v <= hi + (hi - lo) * 1e-6) ticks.push_back({v, true});
    } else if (log) {
        ticks = log_ticks(lo, hi);
    } else {
        ticks = linear_ticks(lo, hi, decimals);
    }

    const double len = 0.5 * an.char_height();  // major tick, fraction of the surface height
    // Inward ticks turn round, but the numbers below stay on the outer side because they use
    // `out`.
    const double dir = o.inward ? -out : out;
    const double num_at = line + out * number_distance(an, s);
    for (const auto& t : ticks) {
        const double l = t.major ? len : 0.5 * len;
        if (x_axis) {
            const double x = pg_to_surface(d, t.value, p.y1).x;
            if (o.ticks) an.line({x, line}, {x, line + dir * l});
            if (o.numbers && t.major && !user)
                an.text({x, num_at}, log ? log_text(t.value) : number_text(t.value, decimals), 0);
        } else {
            const double y = pg_to_surface(d, p.x1, t.value).y;
            // Ticks on a y axis run across the surface, so their length is converted to match
            // those on the x axis.
            if (o.ticks) an.line({line, y}, {line + dir * an.height_as_width(l), y});
            if (o.numbers && t.major)
                an.text({num_at, y}, log ? log_text(t.value) : number_text(t.value, user ? 6 : decimals),
                        p.yscale_angle);
        }
    }
}

enum class label_place { title, x, y_left, y_right };

// Places the text from the current plot area, margins and label positions, so set these first.
// Blank text draws nothing.
void draw_label(label_place where, std::string_view text, std::string_view option) {
    const std::string o = upper(option);
    const std::string t = trimmed(text);
    if (t.empty()) return;
    annotation an;
    auto& d = an.d;
    const auto& p = pg();
    const auto r = plot_surface(d);
    int align = 1;
    // "L" wins if both letters are given. The values 0, 1 and 2 stand for left, centre and right.
    if (o.find('L') != std::string::npos) align = 0;
    else if (o.find('R') != std::string::npos) align = 2;
    const bool turned = o.find('9') != std::string::npos;
    switch (where) {
        case label_place::title:
        case label_place::x: {
            const double x = align == 0 ? r.x1 : align == 2 ? r.x2 : 0.5 * (r.x1 + r.x2);
            const double y = where == label_place::title ? r.y2 + 0.5 * margin(d, side::top)
                                                         : r.y1 - p.xlabel_pos * margin(d, side::bottom);
            an.text({x, y}, t, 0, align);
            break;
        }
        case label_place::y_left:
        case label_place::y_right: {
            const bool left = where == label_place::y_left;
            const double x = left ? r.x1 - p.ylabel_pos * margin(d, side::left)
                                  : r.x2 + p.ylabel_pos * margin(d, side::right);
            if (turned) {
                // Turned text reads upwards, so its left end belongs at the bottom of the axis and
                // its right end at the top.
                const double y = align == 0 ? r.y1 : align == 2 ? r.y2 : 0.5 * (r.y1 + r.y2);
                an.text({x, y}, t, 90, align);
            } else {
                // Horizontal y labels are centred at mid-height whatever "L" or "R" says.
                an.text({x, 0.5 * (r.y1 + r.y2)}, t, 0, 1);
            }
            break;
        }
    }
}

// Equal limits are refused because the axis fraction divides by their difference.
bool bad_units(double a, double b) { return !std::isfinite(a) || !std::isfinite(b) || a == b; }

// A logarithmic axis whose limits are not both positive (it is drawn linear).
bool log_axis_unusable(const detail::pg_state& p) {
    return (p.xlog && !(p.x1 > 0 && p.x2 > 0)) || (p.ylog && !(p.y1 > 0 && p.y2 > 0));
}

}  // namespace

void IPgNewPlot1(int type, int sets, int values, int, int) {
    // Bad counts are refused before anything changes, so the previous plot stays in force.
    if (sets < 0 || values < 0) {
        set_error(err_argument);
        return;
    }
    auto& p = pg();
    p.plot_type = type;
    // The old limits themselves stay in place until IPgUnits is called; this flag just records
    // that they belong to an earlier plot. Data set styles also carry over.
    p.units_set = false;
    p.scaling_pending = false;
    p.sets = sets;
    p.values = values;
    p.next_set = 1;
}

void IPgArea(float x1, float y1, float x2, float y2) {
    if (!finite({x1, y1, x2, y2}) || x1 == x2 || y1 == y2) {
        set_error(err_area);
        return;
    }
    // Corners may come in any order and are sorted here. IPgUnits, by contrast, keeps the order
    // given, since reversed limits mean a reversed axis.
    pg().area = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void IPgUnits(float xmin, float ymin, float xmax, float ymax) {
    if (bad_units(xmin, xmax) || bad_units(ymin, ymax)) {
        set_error(err_area);
        return;
    }
    auto& p = pg();
    p.x1 = xmin;
    p.y1 = ymin;
    p.x2 = xmax;
    p.y2 = ymax;
    // Because the tick lines are reset here, IPgAxesXY and the tick position calls must come after
    // this one.
    p.xtick_bottom = ymin;
    p.xtick_top = ymax;
    p.ytick_left = xmin;
    p.ytick_right = xmax;
    p.units_set = true;
    // Completes the check that IPgScaling put off. The limits are kept even when the error is set,
    // and the axis is then drawn linear.
    if (p.scaling_pending && log_axis_unusable(p)) set_error(err_argument);
    p.scaling_pending = false;
}

void IPgScaling(std::string_view x, std::string_view y) {
    auto parse = [](std::string_view s, bool& log) {
        const std::string u = upper(s);
        // The first three letters decide, so "LINEAR" and "log" both work.
        if (u.rfind("LOG", 0) == 0) log = true;
        else if (u.rfind("LIN", 0) == 0) log = false;
        else return false;
        return true;
    };
    auto& p = pg();
    // Both words are parsed into copies first, so an error in the second leaves neither axis
    // changed.
    bool xl = p.xlog, yl = p.ylog;
    if (!parse(x, xl) || !parse(y, yl)) {
        set_error(err_argument);
        return;
    }
    p.xlog = xl;
    p.ylog = yl;
    // Before IPgUnits the limits still belong to the previous plot, and judging them could report
    // an error that the new limits remove. The check waits until they arrive.
    if (!p.units_set) p.scaling_pending = true;
    else if (log_axis_unusable(p)) set_error(err_argument);
}

void IPgClipRectangle(std::string_view option) {
    const std::string o = upper(option);
    auto& d = detail::current_drawable();
    if (o == "P") {
        // The rectangle is computed now; a later IPgArea does not move it, so call this again
        // after changing the plot area.
        d.clip = plot_surface(d);
        d.plot_clip = d.clip;
    } else if (o == "G") {
        d.clip = d.area;
        d.plot_clip.reset();
    } else {
        set_error(err_argument);
    }
}

void IPgBorder() {
    annotation an;
    add_item(an.d, render::rect_item{plot_surface(an.d), render::fill{0, 2, 3}, current_pen(an.d)});
}

void IPgAxesXY(float x, float y) {
    if (!finite({x, y})) return;
    auto& p = pg();
    // Moves just the bottom and left tick lines. Scales drawn afterwards on those sides stand on
    // the new axes, while the top and right ones stay where they were.
    p.xtick_bottom = y;
    p.ytick_left = x;
    annotation an;
    const auto r = plot_surface(an.d);
    const auto c = pg_to_surface(an.d, x, y);
    an.line({r.x1, c.y}, {r.x2, c.y});
    an.line({c.x, r.y1}, {c.x, r.y2});
}

void IPgTitle(std::string_view text, std::string_view option) { draw_label(label_place::title, text, option); }
void IPgXLabel(std::string_view text, std::string_view option) { draw_label(label_place::x, text, option); }
void IPgYLabelLeft(std::string_view text, std::string_view option) { draw_label(label_place::y_left, text, option); }
void IPgYLabelRight(std::string_view text, std::string_view option) {
    draw_label(label_place::y_right, text, option);
}

// This and the setters below ignore a value that is not finite, keep the old setting and report no
// error.
void IPgXLabelPos(float distance) {
    if (std::isfinite(distance)) pg().xlabel_pos = distance;
}
void IPgYLabelPos(float distance) {
    if (std::isfinite(distance)) pg().ylabel_pos = distance;
}
void IPgXScalePos(float distance) {
    if (std::isfinite(distance)) pg().xscale_pos = distance;
}
void IPgYScalePos(float distance) {
    if (std::isfinite(distance)) pg().yscale_pos = distance;
}

void IPgXScale(std::string_view option) { draw_scale(side::bottom, option); }
void IPgXScaleTop(std::string_view option) { draw_scale(side::top, option); }
void IPgYScaleLeft(std::string_view option) { draw_scale(side::left, option); }
void IPgYScaleRight(std::string_view option) { draw_scale(side::right, option); }

void IPgYScaleAngle(float angle) {
    if (std::isfinite(angle)) pg().yscale_angle = angle;
}

void IPgXTickPos(float y1, float y2) {
    if (!finite({y1, y2})) return;
    pg().xtick_bottom = y1;
    pg().xtick_top = y2;
}
void IPgXTickPos1(float y1, float y2) { IPgXTickPos(y1, y2); }

void IPgYTickPos(float x1, float x2) {
    if (!finite({x1, x2})) return;
    pg().ytick_left = x1;
    pg().ytick_right = x2;
}
void IPgYTickPos1(float x1, float x2) { IPgYTickPos(x1, x2); }

void IPgYUserScale(const float* positions, int count) {
    auto& p = pg();
    // A negative count returns to automatic ticks. A count of zero or a null array leaves the user
    // scale on with no positions, so the y scales draw nothing.
    if (count < 0) {
        p.y_user = false;
        p.y_user_positions.clear();
        return;
    }
    p.y_user = true;
    p.y_user_positions.clear();
    for (int i = 0; positions && i < count; ++i)
        if (std::isfinite(positions[i])) p.y_user_positions.push_back(positions[i]);
}

// Does nothing unless IPgYUserScale is active. The texts stand at the same distance as the left
// scale's numbers, so draw that scale with ticks alone to keep the two from overprinting.
void IPgYTextLeft(const std::vector<std::string>& labels, int count, int length) {
    const auto& p = pg();
    if (!p.y_user) return;
    annotation an;
    auto& d = an.d;
    const double x = pg_to_surface(d, p.ytick_left, p.y1).x - number_distance(an, side::left);
    // The shortest of the count, the labels and the positions sets the limit; a negative count
    // becomes zero before the conversion to an unsigned type.
    const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), labels.size(), p.y_user_positions.size()});
    const double lo = std::min(p.y1, p.y2), hi = std::max(p.y1, p.y2);
    for (size_t i = 0; i < n; ++i) {
        const double v = p.y_user_positions[i];
        if (v < lo - (hi - lo) * 1e-6 || v > hi + (hi - lo) * 1e-6) continue;
        std::string_view s = labels[i];
        if (length > 0 && s.size() > static_cast<size_t>(length)) s = s.substr(0, length);
        an.text({x, pg_to_surface(d, p.x1, v).y}, s, p.yscale_angle);
    }
}

void IPgStyle(int set, int a, int b, int c, int32_t colour1, int32_t colour2) {
    if (set < 1) {
        set_error(err_argument);
        return;
    }
    auto& s = pg().styles[set];
    // The same argument is stored twice because graphs read it as a marker and filled contours as
    // a fill pattern; a later IPgMarker changes just the marker.
    s.marker = a;
    s.a = a;
    s.b = b;
    s.c = c;
    // Colour numbers are resolved to actual colours at this moment.
    s.colour1 = detail::colour_number(colour1);
    s.colour2 = colour2 < 0 ? s.colour1 : detail::colour_number(colour2);
    // Without this flag, as after IPgMarker alone, the data set is drawn in the current colour.
    s.coloured = true;
}

void IPgMarker(int set, int marker) {
    if (set < 1) {
        set_error(err_argument);
        return;
    }
    pg().styles[set].marker = marker;
}

void IPgXYPairs(const float* x, const float* y) {
    auto& p = pg();
    // Advanced before the arguments are checked, so an empty or null data set still uses up its
    // number and those after it keep their own styles.
    const int set = p.next_set++;
    const int n = p.values;
    if (n <= 0 || !x || !y) return;
    const auto it = p.styles.find(set);
    const detail::pg_style style = it == p.styles.end() ? detail::pg_style{} : it->second;
    auto& d = detail::current_drawable();
    auto& g = st().gr;

    if (p.plot_type != pg_scatter) {
        render::pen pen = current_pen(d);
        if (style.coloured) pen.colour = style.colour1;
        std::vector<render::point> run;
        // Ends the current stretch of line. Of five points with the third not finite, two lines of
        // two points result. A stretch of one point gives no line, though its marker is still
        // drawn below.
        auto flush = [&] {
            if (run.size() >= 2) add_item(d, render::polyline_item{run, pen});
            run.clear();
        };
        for (int i = 0; i < n; ++i) {
            if (detail::pg_drawable_point(x[i], y[i])) run.push_back(pg_to_surface(d, x[i], y[i]));
            else flush();
        }
        flush();
    }

    int marker = style.marker;
    // A scatter plot has no line, so without a default marker an unstyled set would be invisible.
    if (p.plot_type == pg_scatter && marker == 0) marker = 14;
    if (marker == 0) return;
    const render::rgb keep = g.colour;
    // IGrMarker takes no colour argument, so the style's colour is made current for the loop and
    // put back afterwards.
    if (style.coloured) g.colour = style.colour2;
    for (int i = 0; i < n; ++i) {
        if (!detail::pg_drawable_point(x[i], y[i])) continue;
        float gx = 0, gy = 0;
        surface_to_units(d, pg_to_surface(d, x[i], y[i]), gx, gy);
        IGrMarker(gx, gy, marker);
    }
    g.colour = keep;
}

void IPgJoin2(float x1, float y1, float x2, float y2) {
    if (!detail::pg_drawable_point(x1, y1) || !detail::pg_drawable_point(x2, y2)) return;
    auto& d = detail::current_drawable();
    render::pen pen = current_pen(d);
    render::rect c = plot_surface(d);
    // Narrows any clip already in force to its overlap with the plot area instead of replacing it.
    // The pen is a local copy, so later drawing is not affected.
    if (pen.clip) {
        c = {std::max(c.x1, pen.clip->x1), std::max(c.y1, pen.clip->y1), std::min(c.x2, pen.clip->x2),
             std::min(c.y2, pen.clip->y2)};
        if (c.x2 < c.x1 || c.y2 < c.y1) return;  // nothing of the plot area is visible
    }
    pen.clip = c;
    add_item(d, render::line_item{pg_to_surface(d, x1, y1), pg_to_surface(d, x2, y2), pen});
}

void IPgUnitsToGrUnits(float px, float py, float& gx, float& gy) {
    const auto& d = detail::current_drawable();
    surface_to_units(d, pg_to_surface(d, px, py), gx, gy);
}

// Reverses IPgUnitsToGrUnits: graphics units to surface point, then to a fraction of the plot
// rectangle, then to a plot value. Points outside the plot area are extrapolated, not refused.
void IPgUnitsFromGrUnits(float gx, float gy, float& px, float& py) {
    const auto& d = detail::current_drawable();
    const auto& p = pg();
    const auto s = detail::to_surface(d, gx, gy);
    const auto r = plot_surface(d);
    px = static_cast<float>(detail::axis_value((s.x - r.x1) / (r.x2 - r.x1), p.x1, p.x2, detail::pg_xlog()));
    py = static_cast<float>(detail::axis_value((s.y - r.y1) / (r.y2 - r.y1), p.y1, p.y2, detail::pg_ylog()));
}

float InfoPgReal(int item) {
    const auto& p = pg();
    switch (item) {
        case PgAreaMinX: return static_cast<float>(p.area.x1);
        case PgAreaMinY: return static_cast<float>(p.area.y1);
        case PgAreaMaxX: return static_cast<float>(p.area.x2);
        case PgAreaMaxY: return static_cast<float>(p.area.y2);
        // Limits come back as IPgUnits received them, so on a reversed axis the "Min" item is the
        // larger one.
        case PgUnitMinX: return static_cast<float>(p.x1);
        case PgUnitMinY: return static_cast<float>(p.y1);
        case PgUnitMaxX: return static_cast<float>(p.x2);
        case PgUnitMaxY: return static_cast<float>(p.y2);
        default: set_error(err_argument); return 0;
    }
}

float WInfoPgReal(int item) { return InfoPgReal(item); }

void IPgConFill2Granul(int granularity) {
    if (granularity < 1) {
        set_error(err_argument);
        return;
    }
    // Large requests are cut without an error: 50 is stored as 16. The cap matters because the
    // number of subcells grows with the square.
    pg().granularity = std::min(granularity, 16);
}

void pg_new_contour_plot(int sets, int nx, int ny) {
    if (sets < 0 || nx < 0 || ny < 0) {
        set_error(err_argument);
        return;
    }
    auto& p = pg();
    p.plot_type = 0;
    p.sets = sets;
    // With no values per set, an IPgXYPairs call on a contour plot returns without drawing. The
    // same holds for a cell plot.
    p.values = 0;
    p.grid_nx = nx;
    p.grid_ny = ny;
    p.next_set = 1;
}

void pg_new_cell_plot(int nx, int ny) {
    if (nx < 0 || ny < 0) {
        set_error(err_argument);
        return;
    }
    auto& p = pg();
    p.plot_type = pg_cell_plot;
    p.sets = 1;
    p.values = 0;
    p.grid_nx = nx;
    p.grid_ny = ny;
    p.next_set = 1;
}

}  // namespace kit
