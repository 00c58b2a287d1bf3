// The review window of the in-loop program: one sounding at a time with its
// data and models, skip flags set with the mouse, the layer editor and the
// station inversion for the sounding on show, export of the plot; skip-flag
// edits are written back into the control file when the review ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inloop_inversion/m1d_plot.h"

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::qcc_plot {

inline constexpr int IDD_REVIEW = 102;
inline constexpr int IDD_EXPORT = 110;

// What one review leaves to the next (the qcc_plot part of the program's
// run_state).
struct data {
    int32_t NTrnLast = 0;  // soundings at the last review
    int32_t iExport = 1;   // export type of the last export
    bool bFixed = false;   // ranges from the limits dialog
    m1d_plot::ranges fixed;
};

// status 1 without soundings, 3 after a close request the user settled
// (what the review would drop saved or dropped as asked), else the last
// operation's (the control-file writer's when the file was rewritten).
void qcc_review(run_state& run, const std::string& sFile, int32_t& status);
// Mirso's review plots: the sounding k with its models (status 1 when k is
// out of range), the limits dialog (status 1 after Cancel), the hardcopy
// (1 WMF, 2 HP-GL, 3 PNG) and the skip marks set (mode 1) or cleared (0) at
// the point nearest (x, y) within radius or inside a box, page units of the
// picture on show (its ranges rg).
int32_t qcc_plot_initialize(::ivx_data::control_file& cf, int32_t k);
int32_t qcc_plot_show(run_state& run, int32_t k, std::string_view sName);
int32_t qcc_plot_limits(run_state& run);
int32_t qcc_plot_hardcopy(run_state& run, int32_t type, int32_t k, const std::string& sFile, std::string_view sName);
int32_t qcc_skippoint(::ivx_data::control_file& cf, const m1d_plot::ranges& rg, int32_t k, int32_t mode, float x, float y, float radius);
int32_t qcc_skipbox(::ivx_data::control_file& cf, const m1d_plot::ranges& rg, int32_t k, int32_t mode, float x1, float y1, float x2, float y2);
// The control file rewritten with the skip marks, unless its read dropped
// rows (then a warning and status 1).
void write_back(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, int32_t& status);
// status 0 and the chosen type after Continue, 1 after Cancel.
void qcc_plot_export_dialog(int32_t& type, int x, int y, int32_t& status);

}  // namespace inloop_inversion::qcc_plot
