// Drawing the section page (layout, colour fill and contour lines,
// annotation, frames) on the screen or a hardcopy, and the services the
// shell calls for the review window and the exports to other packages.
// Until the exports are in the build, sections/scrn_plot_pending.cpp
// answers for them with a message, so that no export is ever reported as made.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace scrn_plot {
void plt_initialize_section(int32_t& status);
void plt_model_section(int32_t& status);
void plt_set_windows(int32_t& status);
// kind 1 printer, 2 metafile, 3 PNG.
void plt_initialize_hardcopy(int32_t kind, std::string_view sPath, std::string_view sName, int32_t& status);

// The drawing steps of plt_model_section, in its order.
void plot_filled_contours(int32_t& status);
// Traces levels z0 + k·dz, k = 1..n, over the grid (column positions XCOL,
// row elevations YROW in plot units), thinned in steep cells.
void plot_trace_contours(int32_t nx, int32_t ny, std::span<const float> XCOL, std::span<const float> YROW,
                         std::span<const float> z, int32_t n, float z0, float dz, int32_t& status);
void plot_topo_profile(int32_t& status);
void plot_model_section_axes(int32_t& status);
void plot_scale_bar(int32_t& status);
void plot_title_block(int32_t& status);
void plot_color_bar(int32_t& status);
}  // namespace scrn_plot

namespace grd_plot {
void grd_plot_review(std::string_view SMODFILE, int32_t& status);
}  // namespace grd_plot

namespace srf_plot {
void srf_export(std::string_view SMODFILE, int32_t& status);
}  // namespace srf_plot

namespace gs_plot {
void gs_export(std::string_view SMODFILE, int32_t& status);
}  // namespace gs_plot

namespace segy_file {
void segy_write(std::string_view SSEGYFILE, int32_t& status);
}  // namespace segy_file
