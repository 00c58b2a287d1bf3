// Drawing the section page (layout, colour fill and contour lines,
// annotation, frames) on the screen or a hardcopy, and the services the
// shell calls for the exports to other packages.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "review_plots/cft_data.h"
#include "sections/store_fwd.h"

namespace scrn_plot {

// The page's scale on screen and the plot file's name for the title block:
// the scrn_plot part of Pantero's store (S.scrn_plot).
struct data {
    // Window pixels per page centimetre of the section on screen (0 while a
    // hardcopy is drawn, or before the page is laid out on a window).
    float fPixPerCm = 0;
    // The page as drawn: its width and height and those of its section
    // window (cm). On paper they are the settings' page (plt_limits); on a
    // window the section is drawn fShrink times smaller than on paper, so
    // that the margins' texts are legible at their own sizes beside it.
    float fPageW = 0, fPageH = 0, fSectionW = 0, fSectionH = 0, fShrink = 1;
    // The character cell of the text size set last (cm on the page).
    float fTextW = 0, fTextH = 0;
    std::string SPLTFILE;
};

// The page's texts stand with their vertical middle at the point they are
// drawn at (the kit's vertical anchor 2): labels centred on their ticks and
// posts, the title-block texts inside their cells, the line title inside
// the top margin.
inline constexpr int kMiddle = 2;

// The drawn page: fixed margins about the section window (cm).
inline constexpr float kMarginLeft = 1.5f, kMarginRight = 12.5f, kMarginBottom = 2.0f, kMarginTop = 2.5f;
inline constexpr double kPageMarginsX = kMarginLeft + kMarginRight, kPageMarginsY = kMarginBottom + kMarginTop;
// What image viewers open: a side of at most kPngMaxSide pixels and at most
// kPngMaxPixels in all (many stop at a signed 16-bit side; a quarter of a
// gigapixel is a gigabyte once a viewer unpacks it).
inline constexpr double kPngMaxSide = 32767.0, kPngMaxPixels = 268435456.0;
// A page is drawn when its picture holds at least ten pixels a centimetre
// within those caps (a long line's page is saved at the resolution that
// fits, down to that); a larger page is refused.
inline constexpr double kPagePixelsPerCm = 10.0;
inline constexpr double kPageMaxSide = kPngMaxSide / kPagePixelsPerCm;
inline constexpr double kPageMaxArea = kPngMaxPixels / (kPagePixelsPerCm * kPagePixelsPerCm);
inline bool page_fits(double width_cm, double height_cm) {
    return width_cm <= kPageMaxSide && height_cm <= kPageMaxSide && width_cm * height_cm <= kPageMaxArea;
}

void plt_initialize_section(sections::store& S, int32_t& status);
void plt_model_section(sections::store& S, int32_t& status);
void plt_set_windows(sections::store& S, int32_t& status);
// The page sizes and the graphics and plot areas of the current window, as
// plt_set_windows lays them out, without clearing the log area (a review
// window redraws the section with it while its own messages wait).
void plt_page_layout(sections::store& S);
// kind 1 printer, 2 metafile, 3 PNG.
void plt_initialize_hardcopy(sections::store& S, int32_t kind, std::string_view sPath, std::string_view sName, int32_t& status);

// The drawing steps of plt_model_section, in its order.
void plot_filled_contours(sections::store& S, int32_t& status);
// Paints the section window white where the section has no model: above
// the ground and below the models' foot, along the outline the Surfer
// blanking file holds (sections/blanking.h).
void plot_blanking(sections::store& S, int32_t& status);
// Traces levels z0 + k·dz, k = 1..n, over the grid (column positions XCOL,
// row elevations YROW in plot units), thinned in steep cells.
void plot_trace_contours(int32_t nx, int32_t ny, std::span<const float> XCOL, std::span<const float> YROW,
                         std::span<const float> z, int32_t n, float z0, float dz, int32_t& status);
void plot_topo_profile(sections::store& S, int32_t& status);
void plot_model_section_axes(sections::store& S, int32_t& status);
void plot_scale_bar(sections::store& S, int32_t& status);
void plot_title_block(sections::store& S, int32_t& status);
void plot_color_bar(sections::store& S, int32_t& status);

// Marks and labels kept apart on a window: one closer than `apart` to the
// last one taken is left out (with apart 0 every one is taken).
struct spaced {
    float apart = 0.0f;
    float last = 0.0f;
    bool any = false;
    bool take(float x) {
        if (apart > 0.0f && any && std::fabs(x - last) < apart) return false;
        last = x;
        any = true;
        return true;
    }
};

// Marks the model's pixels in plot units xmin..xmax by ymin..ymax, in the
// current graphics units: on a window at most one every `apart` across and
// down (a long line's marks, a pixel apart, would black out the section),
// every one with apart 0 (a hardcopy has them all).
void mark_model_pixels(sections::store& S, float xmin, float xmax, float ymin, float ymax, float apart);

// The labels of the station posts (SSPSTN) for post types 1-3: the station,
// easting or northing, with the station decimals; type 4 keeps the station
// names. The section's axes draw them; the exports' station tables write
// them, also when nothing was drawn first.
void plt_post_labels(sections::store& S);

// Filled-contour levels over vmin..vmax: a floor level ten steps below the
// first (the multiple of inc nearest vmin), then one per step; inc doubles
// in place while more than 256 would result. Returns the count (at least 2).
int32_t fill_levels(float vmin, float vmax, float& inc, std::array<float, 256>& levels);
// Set k the colour (from the table given) of level k's percentage of the colour scale; set 1 (the
// band under the first real level) that of the level one step below it.
void fill_styles(const cft_data::data& colours, int32_t n, const std::array<float, 256>& levels,
                 const std::function<float(float)>& percent);
// RGB colour number (red in the low byte) of a percentage of the colour table given.
int32_t rgb_of_percent(const cft_data::data& colours, float p);
}  // namespace scrn_plot

namespace srf_plot {
void srf_export(sections::store& S, std::string_view SMODFILE, int32_t& status);
}  // namespace srf_plot

namespace gs_plot {
void gs_export(sections::store& S, std::string_view SMODFILE, int32_t& status);
}  // namespace gs_plot

namespace segy_file {
void segy_write(sections::store& S, std::string_view SSEGYFILE, int32_t& status);
}  // namespace segy_file
