// A whole program run in the test process on the headless kit, so that
// what it left in its window (the title, the log area) can be looked at
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/stop_program.h"
#include "kit/kit.h"

namespace program_files {

// Runs entry (the program's entry function, its state reset first by the
// caller) in folder cwd with the arguments and the script, which must be
// used up; the exit status it ended with (-1 when it returned instead).
inline int run_in_process(const std::function<void()>& entry, const std::filesystem::path& cwd,
                          const std::vector<std::string>& args, const std::string& script) {
    kit::script::reset();
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    kit::script::set_arguments(args);
    EXPECT_TRUE(kit::script::load_text(script).empty());
    int status = -1;
    try {
        entry();
    } catch (const run_ended& e) {
        status = e.status;
    }
    std::filesystem::current_path(here);
    EXPECT_EQ(kit::script::pending(), 0u);
    return status;
}

}  // namespace program_files
