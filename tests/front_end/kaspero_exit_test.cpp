// Kaspero's Exit and close box after an Auto Skip whose control file could
// not be written: the filtered records are held, and the program asks
// before they are dropped (Cancel goes on, No ends); with everything
// written it ends at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/unwritable_folder.h"
#include "common/stop_program.h"
#include "front_end/kaspero.h"
#include "kit/headless/script.h"
#include "review_test_support.h"

namespace {

namespace fs = std::filesystem;

class KasperoExit : public review_test::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        kit::script::set_arguments({sIvx});
        kit::script::idle();
        kit::script::menu(40007);            // Auto Skip
        kit::script::dialog(104, {}, 1090);  // as it is
    }
    static std::vector<std::string> questions() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box"))
            if (r.title != "ERROR") out.push_back(r.text);
        return out;
    }
};

TEST_F(KasperoExit, AFailedWriteIsAskedAboutAtTheCloseBoxAndAtExit) {
    const fs::path folder = fs::path(sIvx).parent_path();
    if (!common_test::lock_folder(folder, true)) GTEST_SKIP() << "no folder that refuses writes here";
    kit::script::box(kit::answer_ok);  // the write's error box
    kit::script::idle();
    kit::script::close();
    kit::script::box(kit::answer_cancel);
    kit::script::idle();
    kit::script::menu(40005);  // Exit
    kit::script::box(kit::answer_no);
    const std::string before = common_test::read_all(sIvx);
    // No leaves the control file unwritten: the run says so in its status.
    EXPECT_STOPS(front_end::kaspero(), 1);
    common_test::lock_folder(folder, false);
    EXPECT_EQ(questions(), (std::vector<std::string>{"Should two.ivx be saved?", "Should two.ivx be saved?"}));
    EXPECT_EQ(common_test::read_all(sIvx), before);
}

TEST_F(KasperoExit, WrittenEditsEndTheProgramAtOnce) {
    kit::script::idle();
    kit::script::menu(40005);
    EXPECT_STOPS(front_end::kaspero(), 0);
    EXPECT_TRUE(questions().empty());
}

}  // namespace
