// Writing the transient store as an averaged TEM data file (.avg, current
// layout): kept comments, the program line, the survey block of "$" records,
// other programs' kept records, then per transient its "$" block, the label
// line and one data line per window.
#pragma once

#include <cstdint>
#include <string>

#include "review_plots/tmd_data.h"

namespace review_app::avg_file {

// Writes the store as sAvgFile (created or replaced as a whole). Status 0
// written; 1 no transients (nothing written) or the file could not be
// written (the old file stays as it was). Recomputes the image depth of
// every window with an apparent resistivity.
void avg_write(const std::string& sAvgFile, int32_t& istatus);

// The survey block (a blank line, then "$ key = value" lines) appended to
// sOut; sets the survey's time unit to milliseconds. Status always 0.
void avg_write_tem_line_md(std::string& sOut, int32_t& istatus);
// One transient's "$" block appended to sOut. Status 1 (nothing appended)
// when the survey's receiver-station increment is zero.
void avg_write_tem_trns_md(const tmd_data::Trn& hTrns, std::string& sOut, int32_t& istatus);

// Axis (1..3) and field type (1 E, 2 H, 3 none) of the first component
// name found in a record text.
void srecord_to_jcmp(const std::string& sRecord, int32_t& jAxis, int32_t& jType);

}  // namespace review_app::avg_file

namespace review_app::avg_file {

// Writes the store in the legacy fixed-column layout (base + "o.avg").
// Status 0 written; 1 no transients or the file could not be written.
// Recomputes the image depth like avg_write.
void avg_write0(const std::string& sFile, int32_t& iStatus);
// A window time (ms) as the legacy layout writes it.
std::string avg_write_twc0(float fTWC);

}  // namespace review_app::avg_file
