// What every program does first: its profile, the process set up the same
// way in all of them, and the one way every program ends when the machine
// runs out of memory or threads.
#pragma once

#include <functional>

#include "common/prg.h"

namespace program_start {

// The first call of every main. Sets the profile, and lets file writes fail
// cleanly instead of ending the process: a file-size limit gives the write
// an error (the rewrite helper then removes its temporary file and the
// program reports it) rather than the signal that would kill the run
// half-way. The kit's own output files (pictures, plot files) are written
// through the rewrite helper like every other result.
void begin(prg::id which);

// The whole of a main: begin(which), then the program (choosing its front
// end and running). When memory runs out (std::bad_alloc, or a size no
// container can hold) or the system refuses a thread or another resource
// (std::system_error), anywhere in the program or in a thread of it, the run
// ends at once with a message on standard error and in the program's error
// file and status 1: a result not yet written is never put in place, so
// the user's files stay as they were. Returns the program's status: the one
// stop_program ended it with, 0 when the program returned.
int run(prg::id which, const std::function<void()>& program);

}  // namespace program_start
