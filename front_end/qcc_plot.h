// The front end's review of the soundings of a control file: the message
// loop of the review window (review_plots/qcc_window.h draws it), which reads
// the control file back when the user discards the edits.
#pragma once

#include <cstdint>
#include <string>

#include "review_plots/qcc_window.h"
#include "front_end/kaspero_read_model.h"
#include "inversion_files/ivx_data.h"

namespace front_end::qcc_plot {

// The review of the soundings of control file sIvxFile: its own message loop
// until the user leaves. Status 1 without soundings; 3 when the user closed
// the program window (nothing written); after Escape or "Cancel Changes" the
// status of the re-read; after leaving with edits the status of the save;
// otherwise 0.
int32_t qcc_review(ivx_data::control_file& cf, kaspero_model::file_marks& marks, const std::string& sIvxFile);

// The trackbar step of the station selector: the smallest power of two that
// divides NTrn into at most 20 steps.
int32_t trackbar_step(int32_t NTrn);

}  // namespace front_end::qcc_plot
