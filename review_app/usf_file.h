// Writing the reviewed dB/dt transients of the vertical magnetic component
// as soundings of the Universal Sounding Format (.usf).
#pragma once

#include <cstdint>
#include <string>
#include "review_plots/review_store.h"

namespace review_app::usf_file {

// Writes sFile (created or replaced as a whole). Status 0 written; 1 nothing
// to write, a survey type the format cannot hold, no station file or a
// failed write (an old file then stays as it was). With no station loaded,
// the station file beside sFile is read first and places every transient.
void usf_write(review_plots::review_store& rs, const std::string& sFile, int32_t& iStatus);

}  // namespace review_app::usf_file
