// What every decay-curve and model plot of the inversion programs shares:
// the page and its panels, the text sizes, the signed-arcsine value
// transform, the tidy axis ranges, the value-axis ticks with their labels,
// and the error bars and skip marks of observed windows. The front end's
// review window and the engine's progress plot both draw with these, so the
// two pictures always agree.
//
// The page is the whole drawing surface with graphics units 0..24 across and
// 0..18 up (centimetres on paper); panels are presentation-graphics areas
// given as fractions of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace screen::qcc_plot {

// ---- page, panels, text sizes ------------------------------------------------

inline constexpr float FPAGE_W = 24.0f;
inline constexpr float FPAGE_H = 18.0f;

// A presentation-graphics area in fractions of the graphics area.
struct panel {
    float x1, y1, x2, y2;
};
// The panels end 3 page units below the page's top: the band above them
// holds the header blocks and the legend, where no curve can run through
// them.
// Data panel: page x 1.5..11, y 1.5..15.
inline constexpr panel DATA_PANEL{0.0625f, 0.0833333f, 0.4583333f, 0.8333333f};
// Model panel of the review window: page x 14..22.5 (the engine's reaches 23.5);
// between the two, the data panel's right-hand axis and the model's depth axis.
inline constexpr panel MODEL_PANEL{0.5833333f, 0.0833333f, 0.9375f, 0.8333333f};
// The data panel's edges in page units (the mouse edits test against them).
inline constexpr float FDATA_X1 = 1.5f, FDATA_X2 = 11.0f, FDATA_Y1 = 1.5f, FDATA_Y2 = 15.0f;
// The first line of each header block above the panels, and the line of
// the legend, which stands just above the data panel.
inline constexpr float FHEAD_Y = 17.45f;
inline constexpr float FLEGEND_Y = 15.45f;

// Character cell as fractions of the graphics area (WGrTextFont width, height).
struct text_size {
    float w, h;
};
inline constexpr text_size T_SIZE{0.010472334f, 0.023533335f};   // map title block
inline constexpr text_size S1_SIZE{0.008726945f, 0.019611113f};  // axis labels and numbers, text blocks
inline constexpr text_size S2_SIZE{0.006981555f, 0.015688889f};  // major value-tick labels, legend
inline constexpr text_size S3_SIZE{0.003490778f, 0.007844444f};  // minor value ticks
inline constexpr text_size S4_SIZE{0.005236167f, 0.011766667f};  // markers and error bars
// WGrTextFont(102, 0, size.w, size.h): the plots' sans-serif face.
void text_font(const text_size& size);

// ---- value transform ----------------------------------------------------------

// Plot value of a data value: the inverse hyperbolic sine, odd in its
// argument, linear near zero and logarithmic for large magnitudes; finite
// for every finite argument (a missing value lands far below any axis).
float fplot_nv(float x);
// Data value of a plot value (the hyperbolic sine).
float fpv_2_nv(float y);

// ---- axis ranges --------------------------------------------------------------

// 10 raised to an integer, as a 4-byte real.
float power10(int32_t k);
// The whole decade at or just below t: 10^floor(log10|t| + 0.01).
float decade_below(float t);
// The whole decade at or just above t: 10^ceil(log10|t| - 0.01).
float decade_above(float t);

// Plot range of the value axis for data values from vmin to vmax: from 0, or
// from the negative decade below vmin, up to a positive decade; the axis
// reaches at least 10^4 upwards and, with negative values, spans at least
// five decades between its ends.
void value_axis_range(float vmin, float vmax, float& pvmin, float& pvmax);
// Resistivity axis from the smallest and largest resistivity: whole decades,
// at least two of them.
void resistivity_axis_range(float& rmin, float& rmax);

// ---- value-axis ticks ---------------------------------------------------------

inline constexpr int32_t MXMAJOR = 25;   // labelled ticks at 0 and +-10^k
inline constexpr int32_t MXMINOR = 192;  // unlabelled ticks at +-2..9 x 10^k

struct value_ticks {
    std::vector<float> major;         // plot positions (FPVSCL)
    std::vector<std::string> labels;  // their labels (SVSCL), at most 8 characters
    std::vector<float> minor;         // plot positions (FPVTICK)
};
// The ticks of a value axis from pmin to pmax (plot units, both inclusive):
// labels -1000 .. 1000 as integers, larger magnitudes as 1.0E+4, -1.0E+5, ...
value_ticks value_axis_ticks(float pmin, float pmax);

// ---- skip marks and error bars --------------------------------------------------

// An error of 1000 or more percent marks a skipped window.
bool is_skipped(float err);
// The error in percent without the skip mark.
float true_error(float err);
// The mark set or cleared on an error value.
float set_skip(float err);
float clear_skip(float err);
// Half-length of a window's error bar in plot units: ln(max(floor, e)/50 + 1)
// with e the error without its skip mark.
float error_bar(float err, float error_floor);

// ---- drawing both plots share ----------------------------------------------------
// Each works on the current drawable with the kit's presentation graphics.

// Selects a named colour and returns its number (for IPgStyle).
int32_t colour_number(std::string_view sName);

// Lines of text from (x, y) downwards, left-aligned, each one character
// height (at the current size) below the one before.
void text_block(float x, float y, std::span<const std::string> lines);

// Where a text block beside the block of `lines` written from x starts:
// two characters (at the current size) after its longest line, but not
// left of at_least.
float beside(float x, std::span<const std::string> lines, float at_least);
// Where a block of `lines` starts that ends at x (left-aligned lines, the
// longest one ending there), but not left of at_least.
float ending_at(float x, std::span<const std::string> lines, float at_least);

// The data panel: area and units (time logarithmic from tmin to tmax, plot
// values from pmin to pmax), clipped to the panel, border, the time axis
// and the value axis with the major ticks, their labels and the minor ticks
// (drawn in size minor), repeated on the right unless the right-hand axis
// is another quantity's. The labels' unit text goes into "dB/dt (...)".
void data_panel_axes(float tmin, float pmin, float tmax, float pmax, const value_ticks& ticks,
                     std::string_view sUnit, const text_size& minor, bool right_ticks = true);

// The data panel's right-hand axis for apparent resistivity: units (time
// as before, resistivity logarithmic from rmin to rmax), its numbered
// ticks on the right and its title "Apparent Resistivity (ohm-m)".
void resistivity_axis_right(float tmin, float rmin, float tmax, float rmax);

// One observed point per window with its vertical error bar: a marker at
// (t, p) in the colour of the window (skip_colour when skipped), and the
// bar from p - half to p + half (on a logarithmic axis from p / e^half to
// p e^half, the same length as on the value axis) as data set j of a new
// plot whose bars take bar_colour as second colour. Markers and bars are
// drawn in the current text size.
void observed_points(std::span<const float> t, std::span<const float> p, std::span<const float> half,
                     const std::vector<bool>& skipped, int marker, int32_t colour, int32_t skip_colour,
                     int32_t bar_colour, bool log_axis = false);

// A curve through (t, p) in one colour: a new plot with one data set.
void curve(std::span<const float> t, std::span<const float> p, int32_t colour);

// The black line at value 0 across the panel (for axes that go below zero).
void zero_line(float tmin, float tmax);

// The model panel's axes, its area already set: units (resistivity
// logarithmic from rmin to rmax across, depth from zmin to zmax up), clipped
// to the panel, border, the resistivity axis below with its numbers and
// ticks above, and the depth axis on the left with the kit's own numbers
// ("Depth (<sLength>)").
void model_panel_axes(float rmin, float zmin, float rmax, float zmax, std::string_view sLength);

// The layered model in one colour: the segment from the surface down to the
// first layer's middle, then the line through the layer middles (res, z).
void model_line(std::span<const float> res, std::span<const float> z, int32_t colour);

// ---- legends ----------------------------------------------------------------------

// What a legend entry shows: a short line in the entry's colour and line
// type (0 solid, 1 dashed, 2 dotted), or, with a marker type, that marker.
struct legend_entry {
    std::string text;
    int32_t colour = 0;
    int line_type = 0;
    int marker = 0;
};
// Entries side by side from (x, y) in graphics units, each its sample and
// its text in the current text size and colour black, unclipped; returns
// the x where a next entry would start.
float legend_row(float x, float y, std::span<const legend_entry> entries);

// ---- text blocks clear of the curves ----------------------------------------------
// A panel's texts stand where the drawing puts them unless a curve of the
// panel runs through them there; then they go to another corner of the
// panel that the curves leave free.

// A rectangle on the page, page units.
struct page_box {
    float x1, y1, x2, y2;
};
using page_line = std::vector<std::pair<float, float>>;  // points in page units

// A panel as a page rectangle.
page_box panel_box(const panel& p);
// The line through (x, y) in the current presentation-graphics units, in
// page units (points that are not finite or do not convert are left out).
page_line to_page(std::span<const float> x, std::span<const float> y);
// Whether any of the lines runs through the box.
bool crossed(const page_box& b, std::span<const page_line> lines);

// A block of `lines` text lines of at most `chars` characters in size s,
// as text_block writes it from (x, y) downwards (or, `upwards`, each line
// above the one before): its box, brought back inside `inside` as the kit
// brings back a text that would cross a frame.
page_box block_box(float x, float y, int lines, int chars, const text_size& s, const page_box& inside,
                   bool upwards = false);
// Where such a block goes in panel `inside`: (x, y) as given, unless a line
// crosses it there or it meets a box already `taken` by other texts; then
// the first other corner of the panel (the other side at the same height,
// the same side at the other height, then the opposite corner) that is
// free. Where no corner is free it stays.
std::pair<float, float> clear_place(float x, float y, int lines, int chars, const text_size& s,
                                    const page_box& inside, std::span<const page_line> curves,
                                    bool upwards = false, std::span<const page_box> taken = {});

}  // namespace screen::qcc_plot
