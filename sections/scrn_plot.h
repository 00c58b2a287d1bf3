// The services the shell calls for gridding, drawing, hardcopy and the
// exports to other packages. The gridding and drawing module takes them
// over; until it is in the build, sections/scrn_plot_pending.cpp answers
// for them: gridding accepts the loaded section as it stands, drawing and
// hardcopy report that nothing can be drawn, and the exports to other
// packages fail with a message, so that no export is ever reported as made.
#pragma once

#include <cstdint>
#include <string_view>

namespace scrn_plot {
void plt_initialize_section(int32_t& status);
void plt_model_section(int32_t& status);
void plt_set_windows(int32_t& status);
// kind 1 printer, 2 metafile, 3 PNG.
void plt_initialize_hardcopy(int32_t kind, std::string_view sPath, std::string_view sName, int32_t& status);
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
