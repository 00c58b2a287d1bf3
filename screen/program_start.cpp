#include "screen/program_start.h"

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/file_rewrite.h"
#include "common/log_file.h"
#include "common/side_by_side.h"
#include "common/stop_program.h"
#include "kit/render/file_out.h"
#include "screen/kit_screen.h"

namespace program_start {

namespace {

// Whether begin() has set the profile: before it (the program's static
// tables being built) there is no log to write to.
bool begun = false;

// What ran out, in the user's words; empty for an exception that is not
// about resources (those keep their ordinary ending).
std::string what_ran_out(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return "the computer's memory ran out";
    } catch (const std::length_error&) {
        return "the computer's memory ran out (a table larger than any the memory can hold)";
    } catch (const std::system_error& s) {
        return "the system refused a thread or another resource the run needed (" + s.code().message() + ")";
    } catch (...) {
    }
    return {};
}

// Says why the run ends and ends it, touching no window: the window system
// may be what ran out. Standard error first, as it needs no memory of ours.
[[noreturn]] void end_for_want_of(const std::string& why) {
    const char* name = begun ? prg::current().sPrgName.c_str() : program_invocation_short_name;
    std::fprintf(stderr, "%s: %s.\n%s: the run ends here; files it had not finished are left as they were.\n",
                 name, why.c_str(), name);
    std::fflush(stderr);
    // A worker of a side-by-side run shares the program's open files: the
    // program reports the failed item itself.
    if (begun && !side_by_side::recording()) {
        try {
            log_file::sError[0] = "ERROR: " + why + ".";
            log_file::sError[1] = "The run ends here; files it had not finished are left as they were.";
            log_file::logtext_file(log_file::sError[0]);
            log_file::logtext_file(log_file::sError[1]);
            log_file::logerr_file(2);
        } catch (...) {
        }
        try {
            log_file::log_close();
        } catch (...) {
        }
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

// An exception that leaves a thread of the program, or a Qt event handler,
// ends the process through here instead of abort().
[[noreturn]] void on_terminate() {
    if (const std::exception_ptr e = std::current_exception()) {
        if (const std::string why = what_ran_out(e); !why.empty()) end_for_want_of(why);
        // An end of the run that met a frame it cannot pass still ends the
        // process with its status (the log and window are closed by then).
        try {
            std::rethrow_exception(e);
        } catch (const run_ended& r) {
            std::exit(r.status);
        } catch (...) {
        }
    }
    std::abort();
}

// The handler is in place before any other static object of the program is
// built (the tables some build at start may not fit either).
struct early_handler {
    early_handler() { std::set_terminate(on_terminate); }
};
[[maybe_unused]] __attribute__((init_priority(101))) const early_handler early;

}  // namespace

void begin(prg::id which) {
    prg::set(which);
    begun = true;
    kit_screen::install();
    std::signal(SIGXFSZ, SIG_IGN);
    std::set_terminate(on_terminate);
    kit::render::set_file_writer(
        [](const std::string& path, const std::function<bool(const kit::render::byte_sink&)>& produce) {
            std::string sWhy;
            const auto made = [&](const file_rewrite::piece_sink& put) {
                return produce([&](const void* data, std::size_t size) {
                    return put(std::string_view(static_cast<const char*>(data), size));
                });
            };
            return file_rewrite::rewrite_file_made(path, made, sWhy) == 0;
        });
}

int run(prg::id which, const std::function<void()>& program) {
    begin(which);
    try {
        return run_to_end(program);
    } catch (...) {
        const std::string why = what_ran_out(std::current_exception());
        if (why.empty()) throw;
        end_for_want_of(why);
    }
}

}  // namespace program_start
