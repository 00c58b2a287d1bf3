// What every program does first: its profile, and the process set up the
// same way in all of them.
#pragma once

#include "common/prg.h"

namespace program_start {

// The first call of every main. Sets the profile, and lets file writes fail
// cleanly instead of ending the process: a file-size limit gives the write
// an error (the rewrite helper then removes its temporary file and the
// program reports it) rather than the signal that would kill the run
// half-way. The kit's own output files (pictures, plot files) are written
// through the rewrite helper like every other result.
void begin(prg::id which);

}  // namespace program_start
