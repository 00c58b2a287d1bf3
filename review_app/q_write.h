// Writing the store in the block layout of the Q raw-data file, for the
// legacy contour-plotting program: "$ TREVA:" keyword lines, then plot
// blocks of dB/dt, of B and of apparent resistivity.
#pragma once

#include <cstdint>
#include <string>
#include "review_plots/review_store.h"

namespace review_app::q_file {

// Writes sQFile (created or replaced as a whole). Status 0 written; 1 no
// transients or the file could not be written (an old file stays as it was).
void q_write(review_plots::review_store& rs, const std::string& sQFile, int32_t& istatus);

}  // namespace review_app::q_file
