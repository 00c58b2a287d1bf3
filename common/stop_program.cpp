#include "common/stop_program.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "common/file_rewrite.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/side_by_side.h"

namespace {

// The thread main runs on (static objects are built there, before main).
const std::thread::id program_thread = std::this_thread::get_id();

held_work* latest = nullptr;
bool settling = false;

}  // namespace

held_work::held_work(std::function<outcome()> settle) : settle_(std::move(settle)), outer_(latest) { latest = this; }

held_work::~held_work() { latest = outer_; }

held_work::outcome settle_held_work() {
    if (!latest || std::this_thread::get_id() != program_thread) return held_work::outcome::none;
    if (settling) return held_work::outcome::kept;
    settling = true;
    struct done {
        ~done() { settling = false; }
    } guard;
    return latest->settle_();
}

void close_while_busy() {
    // The log file says what became of the command (the window goes with
    // the run, or the command's own line follows); the log file alone, which
    // polls no window in the middle of this one's messages.
    switch (settle_held_work()) {
    case held_work::outcome::kept:
        log_file::logtext_file("Close cancelled: the command goes on.");
        return;
    case held_work::outcome::settled:
        log_file::logtext_file("Closed while a command was at work: it was not finished.");
        stop_program(0);
    case held_work::outcome::none: stop_program(1);
    }
}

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
