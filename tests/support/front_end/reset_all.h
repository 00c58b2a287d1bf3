// The front end's whole state back to program start, for the tests: one
// call instead of one per module.
#pragma once

namespace front_end {

// The sounding records and control settings, the line list and survey
// settings of the builder, the metadata records, the remembered dialog
// answers, the data-file readers' kept files and auto skip. The log is left
// as it is; the review window's state (review_plots::qcc_window::data) each
// test builds anew.
void reset_all();

}  // namespace front_end
