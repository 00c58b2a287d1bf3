// Shared set-up of the section tests: the Pantero profile, its data model
// cleared and a fixed clock, on the common program fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../program_fixture.h"
#include "common/clock_util.h"
#include "kit/kit.h"
#include "sections/mde_file.h"
#include "sections/plt_data.h"
#include "sections/reset_all.h"
#include "sections/store.h"

namespace section_test {

namespace fs = std::filesystem;

class SectionTest : public program_test::ProgramTest {
protected:
    // The program's state, as the program builds it: each test its own.
    sections::store S;
    void SetUp() override {
        enter(prg::id::pantero, "sections_test");
        EXPECT_EQ(sections::reset_all(S), 0);
        clock_util::set_fixed({2026, 12, 17, 12, 0, 0});
    }
    void TearDown() override {
        clock_util::clear_fixed();
        leave();
    }
    // A menu command as selected in window win.
    static void menu_in(int command, int win) {
        kit::message m;
        m.VALUE1 = command;
        m.WIN = win;
        kit::script::message(kit::msg_menu, m);
    }
    static std::string data(const std::string& name) {
        return (fs::path(TEM_TEST_DATA_DIR) / "sections" / name).string();
    }
};

}  // namespace section_test
