/*
 * Turns drawing calls given in user units into items on the display list of the current drawable;
 * a call draws nothing itself but reports the change to the front end. A primitive checks its
 * numbers, maps its points to surface fractions with to_surface, takes the colour, line and clip
 * settings through current_pen and hands the item to add_item. Area, units, pen position and clip
 * belong to the drawable, while colour, fill, font and line settings are shared in st().gr. Both
 * are read when a primitive is called, so they must be set beforehand and later changes leave
 * earlier items alone. Bitmaps work the other way round: the list is rasterised to pixels, which
 * can then go back as an image item.
 */
#include "kit/core/graphics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "kit/core/draw.h"
#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/messages.h"
#include "kit/core/state.h"
#include "kit/render/angle.h"
#include "kit/render/numbers.h"
#include "kit/render/raster.h"

namespace kit::detail {

render::point to_surface(const drawable& d, double x, double y) {
    const auto& a = d.area;
    return {a.x1 + (x - d.ux1) / (d.ux2 - d.ux1) * (a.x2 - a.x1),
            a.y1 + (y - d.uy1) / (d.uy2 - d.uy1) * (a.y2 - a.y1)};
}

// Gathers the shared line settings and the drawable's own clip into one value, so each item
// carries the state that held when it was drawn.
render::pen current_pen(const drawable& d) {
    const auto& g = st().gr;
    render::pen p;
    p.colour = g.colour;
    p.line_type = g.line_type;
    p.line_width = g.line_width;
    p.exclusive_or = g.exclusive_or;
    p.clip = d.clip;
    return p;
}

// The item goes to d, but the front end is told about the current window even when d is a bitmap
// or a dialog field.
void add_item(drawable& d, render::item it) {
    d.list.add(std::move(it));
    current_front_end().window_changed(st().current_window);
}

}  // namespace kit::detail

namespace kit {

namespace {

using detail::add_item;
using detail::current_pen;
using detail::st;
using detail::to_surface;
using render::rgb;

struct named_colour {
    const char* name;
    rgb value;
};

// The first sixteen also form the palette of colour numbers outside model 24.
constexpr std::array<named_colour, 24> colour_names{{
    {"BLACK", render::rgb_of(0, 0, 0)},
    {"WHITE", render::rgb_of(255, 255, 255)},
    {"RED", render::rgb_of(255, 0, 0)},
    {"GREEN", render::rgb_of(0, 255, 0)},
    {"BLUE", render::rgb_of(0, 0, 255)},
    {"CYAN", render::rgb_of(0, 255, 255)},
    {"MAGENTA", render::rgb_of(255, 0, 255)},
    {"YELLOW", render::rgb_of(255, 255, 0)},
    {"GREY", render::rgb_of(128, 128, 128)},
    {"LIGHTGREY", render::rgb_of(192, 192, 192)},
    {"DARKGREY", render::rgb_of(64, 64, 64)},
    {"DARKRED", render::rgb_of(128, 0, 0)},
    {"DARKGREEN", render::rgb_of(0, 128, 0)},
    {"DARKBLUE", render::rgb_of(0, 0, 128)},
    {"ORANGE", render::rgb_of(255, 165, 0)},
    {"BROWN", render::rgb_of(165, 42, 42)},
    {"PURPLE", render::rgb_of(128, 0, 128)},
    {"PINK", render::rgb_of(255, 192, 203)},
    {"GRAY", render::rgb_of(128, 128, 128)},
    {"LIGHTGRAY", render::rgb_of(192, 192, 192)},
    {"DARKGRAY", render::rgb_of(64, 64, 64)},
    {"DARKCYAN", render::rgb_of(0, 128, 128)},
    {"DARKMAGENTA", render::rgb_of(128, 0, 128)},
    {"DARKYELLOW", render::rgb_of(128, 128, 0)},
}};
// Entries from this index on can be reached by name only. Inserting or reordering among the first
// sixteen changes what IGrColourN and InfoGrScreen mean by a number.
constexpr int palette_size = 16;

// With reversed units the first corner may lie right of or above the second, so each axis is
// ordered on its own.
render::rect sorted(render::point a, render::point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Guards the drawing calls against NaN and infinities, which would otherwise pass through
// to_surface into the display list.
bool finite(std::initializer_list<float> v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// Arrow geometry in pixel space of the drawable, back in surface fractions.
void arrow(detail::drawable& d, render::point tail, render::point head, int type) {
    // Angles and lengths are worked out in pixels because fractions are stretched on a drawable
    // that is not square, which would skew the head.
    const double w = d.width, h = d.height;
    const double hx = head.x * w, hy = head.y * h, tx = tail.x * w, ty = tail.y * h;
    const double len = std::hypot(hx - tx, hy - ty);
    auto pen = current_pen(d);
    add_item(d, render::line_item{tail, head, pen});
    // The shaft is already on the list here, so type 0 or below gives a plain line. A zero length
    // has no direction and would divide by zero below.
    if (type <= 0 || len <= 0) return;
    // Unit vector from the head back towards the tail; the two barbs are this vector turned either
    // way.
    const double ux = (tx - hx) / len, uy = (ty - hy) / len;
    // The head takes a quarter of the shaft but at least 3 pixels: a shaft of 100 pixels gets 25,
    // one of 8 gets 3.
    const double hl = std::max(3.0, 0.25 * len), spread = 0.4;  // head length, half angle (radians)
    // Rotates the backward vector by s times the half angle, steps hl pixels from the tip and
    // divides by the size to return to fractions.
    auto side = [&](double s) {
        const double c = std::cos(s * spread), sn = std::sin(s * spread);
        return render::point{(hx + hl * (ux * c - uy * sn)) / w, (hy + hl * (ux * sn + uy * c)) / h};
    };
    render::point l = side(1), r = side(-1);
    // Type 1 leaves the head open as two strokes; higher types close it as a polygon with a fill
    // of its own, whatever IGrFillPattern has set.
    if (type == 1) {
        add_item(d, render::polyline_item{{l, head, r}, pen});
    } else {
        add_item(d, render::polygon_item{{l, head, r}, render::fill{4, 2, 3}, pen});
    }
}

// Drops blanks as well as folding case, so "dark red" matches DARKRED and padded option letters
// compare equal. The cast to unsigned char is needed because toupper is undefined for negative
// values other than EOF.
std::string upper(std::string_view s) {
    std::string u;
    for (char c : s)
        if (c != ' ') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

void IGrInit(std::string_view) {
    // The target is set back to the current window before current_drawable() is asked for, since
    // the area, units and clip reset below belong to the drawable it returns. The display list and
    // the pen position are not touched.
    auto& s = st();
    s.gr = detail::graphics_globals{};
    s.drawable_type = drawable_window;
    s.drawable_id = s.current_window;
    auto& d = detail::current_drawable();
    d.area = {0, 0, 1, 1};
    d.ux1 = d.uy1 = 0;
    d.ux2 = d.uy2 = 1;
    d.clip.reset();
}

// Each case checks its handle before changing anything, so a failed selection reports err_window
// and keeps the old target. Selecting a window also makes it the current window; the other two
// types leave that as it was.
void IGrSelect(int type, int id) {
    auto& s = st();
    switch (type) {
        case drawable_window:
            if (!detail::window(id)) break;
            s.current_window = id;
            s.drawable_type = type;
            s.drawable_id = id;
            return;
        case drawable_bitmap:
            if (!s.bitmaps.count(id)) break;
            s.drawable_type = type;
            s.drawable_id = id;
            return;
        case drawable_dialog_field:
            // Field drawables are keyed by dialog and control together, so a current dialog is
            // required and its id is stored beside the control's.
            if (!s.current || !s.field_drawables.count({s.current->id, id})) break;
            s.drawable_type = type;
            s.drawable_id = id;
            s.drawable_dialog = s.current->id;
            return;
        default:
            break;
    }
    set_error(err_window);
}

int32_t WInfoDrawable(int item) {
    auto& s = st();
    if (item == DrawableType) return s.drawable_type;
    if (item == DrawableID) return s.drawable_id;
    return 0;
}

void IGrArea(float x1, float y1, float x2, float y2) {
    if (!finite({x1, y1, x2, y2}) || x1 == x2 || y1 == y2) {
        set_error(err_area);
        return;
    }
    auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    auto& d = detail::current_drawable();
    d.area = {clamp01(std::min(x1, x2)), clamp01(std::min(y1, y2)), clamp01(std::max(x1, x2)),
              clamp01(std::max(y1, y2))};
    d.clip.reset();  // a clip set for the previous area does not outlive it
}

// Limits are stored unsorted, so a reversed pair makes the axis run backwards. The pen position is
// kept in units, so after this call the same cx and cy mean another place on the surface.
void IGrUnits(float x1, float y1, float x2, float y2) {
    if (!finite({x1, y1, x2, y2}) || x1 == x2 || y1 == y2) {
        set_error(err_area);
        return;
    }
    auto& d = detail::current_drawable();
    d.ux1 = x1;
    d.uy1 = y1;
    d.ux2 = x2;
    d.uy2 = y2;
}

// Clearing is an item in the drawing order like any other, painted with the list's background
// colour.
void IGrAreaClear() {
    auto& d = detail::current_drawable();
    add_item(d, render::clear_item{d.area, d.list.background});
}

void IGrBorder() {
    auto& d = detail::current_drawable();
    // The area is already in surface fractions, so it needs no conversion.
    add_item(d, render::rect_item{d.area, render::fill{0, 2, 3}, current_pen(d)});
}

// Pixel rows count down from the top while fractions count up, hence 1 - p.y: at a height of 400,
// a fraction of 0.75 is row 100. The result is limited before the cast, because converting a
// double beyond the range of int32_t is undefined.
void IGrUnitsToPixels(float gx, float gy, int32_t& px, int32_t& py) {
    auto& d = detail::current_drawable();
    auto p = to_surface(d, gx, gy);
    double x = std::round(p.x * d.width), y = std::round((1 - p.y) * d.height);
    px = static_cast<int32_t>(std::clamp(x, -1e9, 1e9));
    py = static_cast<int32_t>(std::clamp(y, -1e9, 1e9));
}

// Works on the named window, not on the current drawable. An unknown window reports err_window and
// leaves gx and gy unchanged.
void pixels_to_units(int window, int32_t px, int32_t py, float& gx, float& gy) {
    auto* w = detail::window(window);
    if (!w) {
        set_error(err_window);
        return;
    }
    const auto& d = w->draw;
    const auto& a = d.area;
    // Half a pixel is added to take the middle of the pixel: px = 49 in a width of 100 gives
    // 0.495.
    double fx = (px + 0.5) / d.width, fy = 1 - (py + 0.5) / d.height;
    gx = static_cast<float>(d.ux1 + (fx - a.x1) / (a.x2 - a.x1) * (d.ux2 - d.ux1));
    gy = static_cast<float>(d.uy1 + (fy - a.y1) / (a.y2 - a.y1) * (d.uy2 - d.uy1));
}

// Character sizes are kept as fractions of the area and scaled here by the unit range: a height of
// 0.02 over units 0 to 50 reads as 1. The absolute value keeps sizes positive when the limits are
// reversed. An unknown item gives 0 without an error.
float WInfoGrReal(int item) {
    const auto& d = detail::current_drawable();
    const auto& g = st().gr;
    switch (item) {
        case GraphicsChWidth: return static_cast<float>(g.char_width * std::fabs(d.ux2 - d.ux1));
        case GraphicsChHeight: return static_cast<float>(g.char_height * std::fabs(d.uy2 - d.uy1));
        case GraphicsAreaMinX: return static_cast<float>(d.area.x1);
        case GraphicsAreaMinY: return static_cast<float>(d.area.y1);
        case GraphicsAreaMaxX: return static_cast<float>(d.area.x2);
        case GraphicsAreaMaxY: return static_cast<float>(d.area.y2);
        case GraphicsUnitMinX: return static_cast<float>(d.ux1);
        case GraphicsUnitMinY: return static_cast<float>(d.uy1);
        case GraphicsUnitMaxX: return static_cast<float>(d.ux2);
        case GraphicsUnitMaxY: return static_cast<float>(d.uy2);
        default: return 0;
    }
}

float InfoGraphics(int item) { return WInfoGrReal(item); }

// Reverses IGrColourN: outside model 24 a colour found in the palette comes back as its index, so
// RED gives 2; otherwise the packed value is returned.
int32_t InfoGrScreen(int item) {
    const auto& g = st().gr;
    if (item != GraphicsColour) return 0;
    if (g.colour_model != 24)
        for (int i = 0; i < palette_size; ++i)
            if (colour_names[i].value == g.colour) return i;
    return static_cast<int32_t>(g.colour);
}

// Only decides how numbers are read and reported from now on; the current colour keeps its value.
void IGrColourModel(int model) { st().gr.colour_model = model; }

// Sets no error itself, leaving that to the caller, and writes out only on a match.
bool colour_by_name(std::string_view name, rgb& out) {
    std::string u = upper(name);
    for (const auto& c : colour_names)
        if (u == c.name) {
            out = c.value;
            return true;
        }
    return false;
}

void IGrColour(std::string_view name) {
    rgb c = 0;
    if (!colour_by_name(name, c)) {
        set_error(err_colour);
        return;
    }
    st().gr.colour = c;
}

// Outside model 24, numbers 0 to 15 pick from the palette and larger ones are still taken as
// packed values. A number outside 0 to 0xFFFFFF is refused and the colour stays.
void IGrColourN(int32_t colour) {
    auto& g = st().gr;
    if (colour < 0 || colour > 0xFFFFFF) {
        set_error(err_argument);
        return;
    }
    if (g.colour_model != 24 && colour < palette_size) g.colour = colour_names[colour].value;
    else g.colour = static_cast<rgb>(colour);
}

int32_t hls_to_rgb(int hue, int lightness, int saturation) {
    // Hue is limited, not wrapped, so 360 counts as 359.
    const int h = std::clamp(hue, 0, 359);
    const double L = std::clamp(lightness, 0, 100), S = std::clamp(saturation, 0, 100);
    // Without saturation the hue has no effect and the result is a grey; lightness 50 gives 127 in
    // each channel, as the fraction is cut off.
    if (S == 0) {
        int v = static_cast<int>(255 * L / 100);
        return rgb_pack(v, v, v);
    }
    const double l = L / 100, s = S / 100;
    // m2 and m1 are the highest and lowest channel levels. Lightness 50 with saturation 100 gives
    // m2 = 1 and m1 = 0.
    const double m2 = L < 50 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    // Level of one channel at angle a: rising from 0 to 60, high up to 180, falling to 240, then
    // low. The double remainder brings negative angles such as h - 120 into 0 to 359.
    auto value = [&](int a) {
        a = ((a % 360) + 360) % 360;
        if (a < 60) return m1 + (m2 - m1) * a / 60;
        if (a < 180) return m2;
        if (a < 240) return m1 + (m2 - m1) * (240 - a) / 60;
        return m1;
    };
    auto comp = [](double v) { return std::clamp(static_cast<int>(255 * v), 0, 255); };
    // The channels read the same curve a third of a turn apart. At hue 120, red reads 120 and gets
    // m2, green reads 0 and blue reads 240, both m1, which is pure red at full saturation and
    // lightness 50.
    return rgb_pack(comp(value(h)), comp(value(h - 120)), comp(value(h + 120)));
}

// Channels beyond 0 to 255 are limited, so 300 packs as 255 and cannot spill into its neighbour.
int32_t rgb_pack(int red, int green, int blue) {
    return static_cast<int32_t>(render::rgb_of(std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                                               std::clamp(blue, 0, 255)));
}

// Each ink is the complement of one channel: red 0, green 255, blue 255 splits into cyan 255,
// magenta 0, yellow 0.
void cmy_split(int32_t colour, int& cyan, int& magenta, int& yellow) {
    auto c = static_cast<rgb>(colour);
    cyan = 255 - render::red_of(c);
    magenta = 255 - render::green_of(c);
    yellow = 255 - render::blue_of(c);
}

void IGrLineType(int type) {
    if (type < 0 || type > 4) {
        set_error(err_argument);
        return;
    }
    st().gr.line_type = type;
}

void IGrLineWidth(float width) {
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    if (!(width > 0) || !std::isfinite(width)) {
        set_error(err_argument);
        return;
    }
    st().gr.line_width = width;
}

void IGrFillPattern(int style, int density, int angle) {
    auto& f = st().gr.fill;
    if (style < 0 || style > 4) {
        set_error(err_argument);
        return;
    }
    // Only a bad style is an error. Density and angle outside 1 to 4, including the default of -1,
    // silently keep their current values.
    f.pattern = style;
    if (density >= 1 && density <= 4) f.density = density;
    if (angle >= 1 && angle <= 4) f.angle = angle;
}

// An unknown mode reports an error and leaves the mode as it was.
void IGrPlotMode1(std::string_view mode) {
    std::string m = upper(mode);
    if (m == "N") st().gr.exclusive_or = false;
    else if (m == "E") st().gr.exclusive_or = true;
    else set_error(err_argument);
}

// The position is stored in units and converted only when IGrLineTo draws.
void IGrMoveTo(float x, float y) {
    auto& d = detail::current_drawable();
    d.cx = x;
    d.cy = y;
}

// Draws from the pen position and then moves the pen to the new point, so repeated calls form a
// connected line.
void IGrLineTo(float x, float y) {
    auto& d = detail::current_drawable();
    if (finite({x, y})) add_item(d, render::line_item{to_surface(d, d.cx, d.cy), to_surface(d, x, y), current_pen(d)});
    d.cx = x;
    d.cy = y;
}

void IGrJoin(float x1, float y1, float x2, float y2) {
    IGrMoveTo(x1, y1);
    IGrLineTo(x2, y2);
}

// Points that are not finite are skipped and their neighbours joined directly, so a gap in the
// data does not break the line. Fewer than two remaining points draw nothing. The pen position is
// neither used nor moved.
void IGrPolyLine(const float* x, const float* y, int n) {
    auto& d = detail::current_drawable();
    render::polyline_item p;
    for (int i = 0; i < n; ++i)
        if (finite({x[i], y[i]})) p.points.push_back(to_surface(d, x[i], y[i]));
    if (p.points.size() < 2) return;
    p.p = current_pen(d);
    add_item(d, std::move(p));
}

// Filters points as IGrPolyLine does, but needs three to enclose an area, and takes the current
// fill besides the pen.
void IGrPolygon(const float* x, const float* y, int n) {
    auto& d = detail::current_drawable();
    render::polygon_item p;
    for (int i = 0; i < n; ++i)
        if (finite({x[i], y[i]})) p.points.push_back(to_surface(d, x[i], y[i]));
    if (p.points.size() < 3) return;
    p.f = st().gr.fill;
    p.p = current_pen(d);
    add_item(d, std::move(p));
}

void IGrRectangle(float x1, float y1, float x2, float y2) {
    if (!finite({x1, y1, x2, y2})) return;
    auto& d = detail::current_drawable();
    add_item(d, render::rect_item{sorted(to_surface(d, x1, y1), to_surface(d, x2, y2)), st().gr.fill, current_pen(d)});
}

void IGrMarker(float x, float y, int type) {
    if (!finite({x, y})) return;
    auto& d = detail::current_drawable();
    render::marker_item m;
    m.at = to_surface(d, x, y);
    m.type = type;
    // Half the character height, turned from a fraction of the area into one of the surface: 0.04
    // in an area of height 0.5 gives 0.01.
    m.size = 0.5 * st().gr.char_height * (d.area.y2 - d.area.y1);
    m.p = current_pen(d);
    add_item(d, m);
}

// (x, y) is the tip; the tail is found by going back from it against the angle.
void IGrArrow(float x, float y, float length, float angle, int type) {
    if (!finite({x, y, length, angle})) return;
    auto& d = detail::current_drawable();
    // The length is in units of the x axis; the shaft keeps its angle on the device.
    auto head = to_surface(d, x, y);
    double a = render::radians(angle);
    // Length 2 in units 0 to 10 across the full width of 500 pixels gives 100 pixels. The same
    // pixel length serves both axes below, and the absolute value keeps reversed units or a
    // negative length from turning the arrow round.
    double len_px = std::fabs(length / (d.ux2 - d.ux1) * (d.area.x2 - d.area.x1)) * d.width;
    render::point tail{head.x - len_px * std::cos(a) / d.width, head.y - len_px * std::sin(a) / d.height};
    arrow(d, tail, head, type);
}

void IGrArrowJoin(float x1, float y1, float x2, float y2, int type) {
    if (!finite({x1, y1, x2, y2})) return;
    auto& d = detail::current_drawable();
    arrow(d, to_surface(d, x1, y1), to_surface(d, x2, y2), type);
}

// substr accepts position 0 even on an empty text, so an empty ch is allowed.
void IGrCharOut(float x, float y, std::string_view ch) { WGrTextString(x, y, ch.substr(0, 1)); }

// The corners are converted at once, so later changes of units do not move the clip; IGrArea drops
// it.
void clip_to_units(float x1, float y1, float x2, float y2) {
    auto& d = detail::current_drawable();
    d.clip = sorted(to_surface(d, x1, y1), to_surface(d, x2, y2));
}

void clip_to_area() {
    auto& d = detail::current_drawable();
    d.clip = d.area;
}

void clip_off() { detail::current_drawable().clip.reset(); }

// Both sizes are checked before any field is set, so a refused call leaves the previous font
// whole.
void WGrTextFont(int family, int type, float width, float height, std::string_view face, int) {
    auto& g = st().gr;
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        set_error(err_argument);
        return;
    }
    g.font_family = family;
    g.font_type = type;
    g.font_face = std::string(face);
    g.char_width = width;
    g.char_height = height;
}

// Out-of-range alignments are limited instead of refused, so 5 acts as 2, and an angle that is not
// finite becomes 0.
void WGrTextOrientation(int align, float angle, int, int vertical) {
    auto& g = st().gr;
    g.align = std::clamp(align, 0, 2);
    g.angle = std::isfinite(angle) ? angle : 0;
    g.valign = std::clamp(vertical, 0, 2);
}

// Trailing blanks and null characters are cut first, so padding from a fixed-length buffer does
// not count as text. Cell sizes are scaled from area fractions to surface fractions.
void WGrTextString(float x, float y, std::string_view text) {
    if (!finite({x, y})) return;
    auto& d = detail::current_drawable();
    const auto& g = st().gr;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    render::text_item t;
    t.at = to_surface(d, x, y);
    t.text = std::string(text);
    t.face = g.font_face;
    t.family = g.font_family;
    t.style = g.font_type;
    t.cell_width = g.char_width * (d.area.x2 - d.area.x1);
    t.cell_height = g.char_height * (d.area.y2 - d.area.y1);
    t.align = g.align;
    t.valign = g.valign;
    t.angle = g.angle;
    t.p = current_pen(d);
    // The corners are compared exactly, so only a clip identical to plot_clip is lifted and other
    // clips still apply to text. Just this item's copy is reset; the drawable's clip stays for
    // later drawing.
    if (t.p.clip && d.plot_clip && t.p.clip->x1 == d.plot_clip->x1 && t.p.clip->y1 == d.plot_clip->y1 &&
        t.p.clip->x2 == d.plot_clip->x2 && t.p.clip->y2 == d.plot_clip->y2)
        t.p.clip.reset();  // annotation around a plot stays visible under its plot-area clip
    add_item(d, std::move(t));
}

// The text keeps its length and only the surrounding blanks move; a text of blanks alone is left
// as it is. For "C", two letters in a length of 7 get (7 - 2) / 2 = 2 blanks before and 3 after.
// Any other option than "C" or "R" moves the text left.
void IJustifyString(std::string& text, std::string_view how) {
    const size_t len = text.size();
    size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return;
    size_t b = text.find_last_not_of(' ');
    std::string core = text.substr(a, b - a + 1);
    std::string h = upper(how);
    size_t left = 0;
    if (h == "C") left = (len - core.size()) / 2;
    else if (h == "R") left = len - core.size();
    text = std::string(left, ' ') + core;
    text.resize(len, ' ');
}

void WCursorShape(int shape) {
    // Kept in the state because WCursorXYG reports the shape with each move.
    st().gr.cursor = shape;
    current_front_end().cursor(shape);
    current_front_end().note("cursor", "", shape);
}

void WCursorXYG(float x, float y) {
    auto& s = st();
    // Only a window has a place for the front end to move the cursor to; the note is made for any
    // target.
    if (s.drawable_type == drawable_window)
        current_front_end().cursor_to(s.current_window, to_surface(detail::current_drawable(), x, y));
    current_front_end().note("cursor", "move to " + render::fixed_text(x, 6) + " " + render::fixed_text(y, 6),
                             s.gr.cursor);
}

// Runs its own message loop until something other than a mouse move arrives. A wrong mode returns
// the start point with ended_by 0, before any message setting is changed.
void WGrInput(int mode, float x, float y, float& x2, float& y2, int32_t& ended_by) {
    x2 = x;
    y2 = y;
    if (mode != 3) {
        set_error(err_argument);
        ended_by = 0;
        return;
    }
    // The loop needs move messages, so they are switched on for its duration and the caller's
    // setting is put back at the end.
    const bool moves = message_enabled(msg_mouse_move);
    WMessageEnable(msg_mouse_move, 1);
    // An interactive front end shows the band over the window's picture.
    auto& s = st();
    const int win = s.drawable_type == drawable_window ? s.current_window : -1;
    const auto& d = detail::current_drawable();
    const auto pen = current_pen(d);
    // Reads x2 and y2 by reference, so each call shows the latest end point. The corners are left
    // unsorted, start point first.
    auto band = [&] {
        if (win < 0) return;
        auto a = to_surface(d, x, y), b = to_surface(d, x2, y2);
        current_front_end().rubber_band(win, render::rect{a.x, a.y, b.x, b.y}, pen, s.gr.fill);
    };
    band();
    for (;;) {
        int32_t type = 0;
        message msg;
        WMessage(type, msg);
        if (type == msg_mouse_move) {
            x2 = msg.GX;
            y2 = msg.GY;
            band();
            continue;
        }
        ended_by = type;
        // A button release carries the final position; with any other ending message the last
        // mouse move stands.
        if (type == msg_mouse_up) {
            x2 = msg.GX;
            y2 = msg.GY;
        }
        break;
    }
    // An empty rectangle tells the front end that there is no band any more.
    if (win >= 0) current_front_end().rubber_band(win, std::nullopt, pen, s.gr.fill);
    WMessageEnable(msg_mouse_move, moves ? 1 : 0);
}

void WBitmapCreate(int width, int height, int32_t& handle) {
    auto& s = st();
    if (width < 1 || height < 1) {
        set_error(err_argument);
        handle = 0;
        return;
    }
    // Handles count upwards and are not handed out again after bitmap_destroy. The drawable inside
    // gets the same size so that IGrSelect can make the bitmap a target.
    handle = s.next_bitmap++;
    auto& b = s.bitmaps[handle];
    b.width = width;
    b.height = height;
    b.draw.width = width;
    b.draw.height = height;
}

// The handle names the destination; the source is the current drawable, which is rasterised whole
// before a block of the bitmap's size is copied from the top left corner of the graphics area.
void WBitmapGet(int32_t handle, int) {
    auto& s = st();
    auto it = s.bitmaps.find(handle);
    if (it == s.bitmaps.end()) {
        set_error(err_bitmap);
        return;
    }
    auto& d = detail::current_drawable();
    auto img = render::rasterise(d.list, d.width, d.height);
    const int x0 = static_cast<int>(std::floor(d.area.x1 * d.width));
    // The top of the area is y2 counted from below, so it is flipped: y2 = 0.75 at a height of 200
    // gives row 50.
    const int y0 = static_cast<int>(std::floor((1 - d.area.y2) * d.height));
    auto& b = it->second;
    // Filling with the background first covers the parts of the block that fall outside the
    // picture. The cast makes the product size_t, so large sizes do not overflow int.
    b.pixels.assign(static_cast<size_t>(b.width) * b.height, d.list.background);
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) {
            int x = x0 + c, y = y0 + r;
            if (x >= 0 && y >= 0 && x < img.width && y < img.height)
                b.pixels[static_cast<size_t>(r) * b.width + c] = img.at(x, y);
        }
    b.filled = true;
}

// Needs a bitmap that WBitmapGet has filled; one that was only created gives err_bitmap.
void WBitmapPut(int32_t handle, int) {
    auto& s = st();
    auto it = s.bitmaps.find(handle);
    if (it == s.bitmaps.end() || !it->second.filled) {
        set_error(err_bitmap);
        return;
    }
    auto& d = detail::current_drawable();
    const auto& b = it->second;
    render::image_item im;
    // Rounds the corner down to a whole pixel just as WBitmapGet does, so with the same area and
    // size the image lands on the pixels it came from. For example, 0.2512 of 400 pixels is
    // 100.48, which becomes 100 / 400 = 0.25.
    const double x1 = std::floor(d.area.x1 * d.width) / d.width;
    const double y2 = 1 - std::floor((1 - d.area.y2) * d.height) / d.height;
    // The image hangs down from its top edge at one bitmap pixel per drawable pixel; it is not
    // scaled to the area.
    im.r = {x1, y2 - static_cast<double>(b.height) / d.height, x1 + static_cast<double>(b.width) / d.width, y2};
    im.width = b.width;
    im.height = b.height;
    im.pixels = b.pixels;
    add_item(d, std::move(im));
}

void bitmap_destroy(int32_t handle) {
    auto& s = st();
    if (!s.bitmaps.erase(handle)) set_error(err_bitmap);
    // If the bitmap was the drawing target, the current window takes over, as the target would
    // otherwise name an erased entry.
    if (s.drawable_type == drawable_bitmap && s.drawable_id == handle) {
        s.drawable_type = drawable_window;
        s.drawable_id = s.current_window;
    }
}

// An unknown handle gives the main window's list, so there is always something to refer to. The
// reference is to the live list, which grows with further drawing.
const render::display_list& window_display_list(int window) {
    auto* w = detail::window(window);
    return w ? w->draw.list : detail::main_window().draw.list;
}

}  // namespace kit
