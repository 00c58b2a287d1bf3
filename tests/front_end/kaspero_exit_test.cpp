// Kaspero's Exit and close box after an Auto Skip whose control file could
// not be written: the filtered records are held, and the program asks
// before they are dropped (Cancel goes on, No ends); with everything
// written it ends at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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


// Skip edits made in the review and an edited survey configuration, on a
// control file that may not be replaced: the records hold edits no file
// holds, and Open asks about them as Exit does.
class KasperoUnsavedEdits : public review_test::ReviewTest {
protected:
    static std::vector<std::string> questions() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box"))
            if (r.title != "ERROR") out.push_back(r.text + " " + std::to_string(r.answer));
        return out;
    }
};

TEST_F(KasperoUnsavedEdits, OpenAsksBeforeTheyAreDropped) {
    load();
    std::string sDate, sTime;
    review_plots::qcc_window::qcc_plot_initialize(cf, win, sDate, sTime);  // where the review puts its points
    const struct {
        const char* what;
        std::function<void()> edit;
        const char* question;  // asked as the edits' kind is asked about
    } cases[] = {
        {"review",
         [this] {
             kit::script::menu(40004);
             kit::script::idle();  // the review's drain on the way in takes nothing
             kit::script::mouse_down(kit::mouse_left, gx(0.3f), gy(100.0f));
             kit::script::mouse_up(kit::mouse_left, gx(0.3f), gy(100.0f));
             kit::script::push_button(1068, review_plots::qcc_window::IDD_REVIEW);
         },
         "Save skip-flag edits to two.ivx?"},
        {"survey configuration",
         [] {
             kit::script::menu(40006);
             kit::script::dialog(108, {{1071, "Another job"}}, 1090);
         },
         "Should two.ivx be saved?"},
    };
    const std::string before = common_test::read_all(sIvx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::script::reset();
        kit::script::set_arguments({sIvx});
        fs::permissions(sIvx, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        kit::script::idle();
        c.edit();
        kit::script::box(kit::answer_ok);  // the write's error box
        kit::script::idle();
        kit::script::menu(40002);  // Open
        kit::script::box(kit::answer_cancel);
        kit::script::idle();
        kit::script::menu(40005);
        kit::script::box(kit::answer_no);
        // No leaves the control file unwritten: the run says so in its status.
        EXPECT_STOPS(front_end::kaspero(), 1);
        fs::permissions(sIvx, fs::perms::owner_all);
        int nRefused = 0;
        for (const auto& r : kit::script::records_of("box")) nRefused += r.text.find("IVX_Write.ERROR") == 0;
        EXPECT_EQ(nRefused, 1);  // the edit's write, and no other
        EXPECT_EQ(questions(), (std::vector<std::string>{c.question + std::string(" 0"), c.question + std::string(" 2")}));
        EXPECT_EQ(common_test::read_all(sIvx), before);
    }
}
}  // namespace
