// The review window of the in-loop program: one sounding at a time with its
// data and models, skip flags set with the mouse, the layer editor and the
// station inversion for the sounding on show, export of the plot; skip-flag
// edits are written back into the control file when the review ends.
#pragma once

#include <cstdint>
#include <string>

namespace inloop_inversion::qcc_plot {

inline constexpr int IDD_REVIEW = 102;
inline constexpr int IDD_EXPORT = 110;

// status 1 without soundings, 3 after a close request, else the last
// operation's (the control-file writer's when the file was rewritten).
void qcc_review(const std::string& sFile, int32_t& status);
// status 0 and the chosen type after Continue, 1 after Cancel.
void qcc_plot_export_dialog(int32_t& type, int x, int y, int32_t& status);

}  // namespace inloop_inversion::qcc_plot
