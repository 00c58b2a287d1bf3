// The optional survey information file (.mde) beside a data file: its "$"
// metadata records are applied at priority 1, then the station numbering
// and receiver areas get their defaults and go to the control settings and
// the front end's survey settings.
#pragma once

#include <cstdint>
#include <string>

namespace mde_file {

// Reads SMDEFILE (chosen in the selector when it does not exist; left
// without OK, no file is read and the defaults still follow). ierr is
// always 0.
void mde_read(std::string& SMDEFILE, int32_t& ierr);

}  // namespace mde_file
