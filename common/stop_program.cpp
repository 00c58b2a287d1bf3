#include "common/stop_program.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/file_rewrite.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/side_by_side.h"

namespace {

// The thread main runs on (static objects are built there, before main).
const std::thread::id program_thread = std::this_thread::get_id();

}  // namespace

void stop_program(int32_t status) {
    // A worker leaves the window and the log to the program, which stops in its turn.
    if (side_by_side::recording()) side_by_side::stop_item(status);
    // A result the run could not write makes it a failed run, whatever way
    // it ends; standard error names what is missing (a headless run has no
    // other place to say it once the boxes are gone).
    const auto unwritten = file_rewrite::unwritten();
    if (!unwritten.empty()) {
        if (status == 0) status = 1;
        if (log_file::log_is_open()) log_file::logtext_file(" ");
        for (const auto& u : unwritten) {
            if (log_file::log_is_open()) log_file::logtext_file("Not written: " + u.sPath);
            std::fprintf(stderr, "%s: not written: %s (%s)\n", prg::current().sPrgName.c_str(), u.sPath.c_str(),
                         u.sReason.c_str());
        }
    }
    file_rewrite::forget_unwritten();
    log_file::log_close();
    // Mirso rings twice. A headless run that ended early for want of input
    // says so in its status.
    status = log_file::current_screen().close(status, prg::is(prg::id::mirso));
    // A thread of the program's own (a painting or computing helper) has no
    // frame that would take the end to main: the process ends here.
    if (std::this_thread::get_id() != program_thread) std::exit(status);
    throw run_ended{status};
}

int32_t run_to_end(const std::function<void()>& body) {
    try {
        body();
    } catch (const run_ended& e) {
        return e.status;
    }
    return 0;
}
