// The one way a program ends: closes the log file and the main window, then
// ends the process with the given status (0 a normal end, 1 a fatal one:
// Cancel in an "ERROR" box, too many kit errors, a close request during a
// computation, no input file, a read the program cannot continue from). A
// run that leaves a result file unwritten (file_rewrite::unwritten) ends
// with 1 where it would have ended with 0, and names the files on standard
// error.
#pragma once

#include <cstdint>
#include <functional>

[[noreturn]] void stop_program(int32_t status = 0);

namespace stop_program_hook {

// Thrown by the test hook instead of ending the process.
struct stopped {
    int32_t status;
};

// When set, stop_program closes the log and the window as usual and then
// calls the hook instead of ending the process; the hook must not return
// (tests install throw_stopped). Empty restores the normal end.
void install(std::function<void(int32_t)> hook);
[[noreturn]] void throw_stopped(int32_t status);

}  // namespace stop_program_hook
