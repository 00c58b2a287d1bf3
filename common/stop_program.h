// The one way a program ends: closes the log file and the main window, then
// ends the run with the given status (0 a normal end, 1 a fatal one: Cancel
// in an "ERROR" box, too many kit errors, a close request during a
// computation with nothing held to ask about, no input file, a read the
// program cannot continue from; Cancel and a close only once the work the
// program holds is settled, held_work below). A run that leaves a result
// file unwritten (file_rewrite::unwritten) ends with 1 where it would have
// ended with 0, and names the files on standard error.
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

// The work a program holds that no file has yet, settled before its run ends
// outside the program's own exit path: Cancel in an "ERROR" box, a close
// request while a command computes or waits for a key. Nothing below the
// program knows what that work is, so the program says how to settle it for
// as long as this object lives (a review's own, made while it runs, stands
// in for the program's until it is taken down). `settle` asks as the
// program's close box does (Yes saves, No drops, Cancel goes back) and says
// what came of it.
class held_work {
public:
    enum class outcome : std::uint8_t {
        none,     // nothing was held, nothing asked: the run ends as it always has
        settled,  // saved or dropped as the user answered: the run may end
        kept,     // Cancel, or a save that failed: the program goes on
    };
    explicit held_work(std::function<outcome()> settle);
    ~held_work();
    held_work(const held_work&) = delete;
    held_work& operator=(const held_work&) = delete;

    // What a settle that asked comes to: settled when the run may end.
    static outcome asked(bool bMayEnd) { return bMayEnd ? outcome::settled : outcome::kept; }

private:
    friend outcome settle_held_work();
    std::function<outcome()> settle_;
    held_work* outer_;
};

// Settles the work of the latest held_work before the run ends outside the
// program's exit path: none where no held_work lives, or off the program's
// thread (nobody is asked there). While a settle runs (its question, its
// save) a second request to end is turned down (kept): the one being
// answered decides.
held_work::outcome settle_held_work();

// A close request while a command computes or waits: ends the run once the
// work held is settled, with 0 when the user's answer confirmed the close
// (the command it cut short was given up by the user's choice) and 1 when
// nothing was held to ask about (the command was not done). Returns when the
// user went back to the work: the close is dropped and the program goes on.
void close_while_busy();

// Runs a program's body: the status stop_program ended it with, 0 when the
// body returned.
int32_t run_to_end(const std::function<void()>& body);
