// What the harnesses of fuzz/ share: each input starts from a fresh program
// state (headless kit without a script, no log file, stop_program throwing
// instead of ending the process), and nothing a run records is kept, so that
// a long fuzzing session does not grow.
#pragma once

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/headless/script.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz_harness {

inline void fresh_state(prg::id program = prg::id::test) {
    prg::set(program);
    kit::script::reset();
    log_file::reset();
}

// Runs f; a reader that ends the program (stop_program) is a normal outcome.
template <class F>
void run(F&& f) {
    try {
        f();
    } catch (const run_ended&) {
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

// A temporary file of this process for readers that take a path: each input
// is written over it, and it goes when the process ends. Keep one as a
// function-local static of the harness.
class input_file {
public:
    explicit input_file(std::string_view name)
        : path_((std::filesystem::temp_directory_path() /
                 ("fuzz_" + std::to_string(::getpid()) + "_" + std::string(name)))
                    .string()) {}
    ~input_file() { std::remove(path_.c_str()); }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    const std::string& write(const uint8_t* data, size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace fuzz_harness
