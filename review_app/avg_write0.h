// Writing the store in the legacy averaged-data layout (base + "o.avg"): a
// short header of survey values and one line of twelve fields per window.
#pragma once

#include <cstdint>
#include <string>

namespace review_app::avg_file {

// Writes sFile (created or replaced as a whole). Status 0 written; 1 no
// transients or the file could not be written (an old file stays as it
// was). Recomputes the image depth of every window with an apparent
// resistivity.
void avg_write0(const std::string& sFile, int32_t& iStatus);
// A window time (ms) as the legacy layout writes it.
std::string avg_write_twc0(float fTWC);

}  // namespace review_app::avg_file
