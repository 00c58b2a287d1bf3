#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/stop_program.h"
#include "kit/kit.h"
#include "screen/program_start.h"
#include "tests/common/common_test_support.h"

class StopProgram : public common_test::CommonTest {};

TEST_F(StopProgram, ClosesTheLogAndTheWindowWithTheStatusGiven) {
    common_test::ScratchDir dir;
    for (auto [which, bells] : {std::pair{prg::id::kaspero, 0u}, std::pair{prg::id::mirso, 2u}}) {
        kit::script::reset();
        log_file::reset();
        prg::set(which);
        kit::WindowOpen(7, -1, -1, 640, 480, 0, "run");
        log_file::logtext("a line");
        ASSERT_TRUE(log_file::log_is_open());
        EXPECT_STOPS(stop_program(0), 0);
        EXPECT_FALSE(log_file::log_is_open());
        EXPECT_FALSE(kit::find_window(0) && kit::find_window(0)->open);
        EXPECT_EQ(kit::script::records_of("bell").size(), bells);
    }
    EXPECT_STOPS(stop_program(1), 1);
    // The log file is closed, not deleted.
    EXPECT_EQ(common_test::read_lines(dir.file("mirso.log")),
              (std::vector<std::string>{"mirso v1.00a updated 17/December/2026", "a line"}));
}

// The end travels to main, as the program's status: deep in a computation,
// past every frame between (their objects are taken down on the way), and
// whatever the program was doing after the call is not done.
TEST_F(StopProgram, EndsTheRunAtMainWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct { int32_t status; int expected; } cases[] = {{0, 0}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                bool unwound = false;
                const int status = program_start::run(prg::id::kaspero, [&] {
                    struct guard {
                        bool& b;
                        ~guard() { b = true; }
                    } g{unwound};
                    stop_program(c.status);
                    std::fputs("went on", stderr);
                });
                std::exit(unwound ? status : 99);
            },
            ::testing::ExitedWithCode(c.expected), "^$");
    }
    // A program that returns ends with 0.
    EXPECT_EXIT(std::exit(program_start::run(prg::id::kaspero, [] {})), ::testing::ExitedWithCode(0), "");
}

// A thread of the program's own has no frame that takes the end to main:
// the process ends there, with the status.
TEST_F(StopProgram, EndsTheProcessOffTheProgramsThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::thread t([] { stop_program(2); });
            t.join();
            std::exit(98);
        },
        ::testing::ExitedWithCode(2), "");
}
