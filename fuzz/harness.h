// What the harnesses of fuzz/ share: each input starts from a fresh program
// state (headless kit without a script, no log file, stop_program throwing
// instead of ending the process), and nothing a run records is kept, so that
// a long fuzzing session does not grow.
#pragma once

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/headless/script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz_harness {

inline void fresh_state(prg::id program = prg::id::test) {
    prg::set(program);
    kit::script::reset();
    log_file::reset();
    stop_program_hook::install(stop_program_hook::throw_stopped);
}

// Runs f; a reader that ends the program (stop_program) is a normal outcome.
template <class F>
void run(F&& f) {
    try {
        f();
    } catch (const stop_program_hook::stopped&) {
    }
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits off the first line of the input (without its line end).
inline std::string_view first_line(std::string_view& rest) {
    const auto nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    return line;
}

}  // namespace fuzz_harness
