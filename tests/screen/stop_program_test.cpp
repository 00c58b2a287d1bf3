#include <gtest/gtest.h>

#include "common/stop_program.h"
#include "kit/kit.h"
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

TEST_F(StopProgram, EndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            stop_program_hook::install({});
            stop_program(0);
        },
        ::testing::ExitedWithCode(0), "");
}
