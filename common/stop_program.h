// The one way a program ends: closes the log file and the main window, then
// ends the run with the given status (0 a normal end, 1 a fatal one: Cancel
// in an "ERROR" box, too many kit errors, a close request during a
// computation, no input file, a read the program cannot continue from). A
// run that leaves a result file unwritten (file_rewrite::unwritten) ends
// with 1 where it would have ended with 0, and names the files on standard
// error.
//
// The run ends at the program's top level, not where it is asked for:
// stop_program throws run_ended, which passes every frame between (nothing
// catches it but run_to_end) and becomes the status main returns. Off the
// program's thread, where nothing would carry it there, stop_program ends
// the process itself with the status.
#pragma once

#include <cstdint>
#include <functional>

// What stop_program throws, once the log and the window are closed: the
// status the process ends with. Not a std::exception, so that handlers of
// those let it pass.
struct run_ended {
    int32_t status;
};

[[noreturn]] void stop_program(int32_t status = 0);

// Runs a program's body: the status stop_program ended it with, 0 when the
// body returned.
int32_t run_to_end(const std::function<void()>& body);
