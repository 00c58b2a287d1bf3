// Veltris's close box, run headless with scripted answers: with unsaved
// work it asks as Exit does (Cancel goes on, No ends without writing), also
// when the window is closed while a command runs its own dialog; a script
// that runs dry is not asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/stop_program.h"
#include "kit/headless/script.h"
#include "review_app/review_input.h"
#include "review_app/veltris.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

class VeltrisClose : public review_test::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        file_ = dir.file("current.avg");
        fs::copy_file(data("current.avg"), file_);
        std::ofstream(dir.file("current.mde")) << "\\ Survey information\n$ Line.Azimuth = 30\n";
        original_ = common_test::read_all(file_);
        kit::script::set_arguments({file_});
        kit::script::push_button(1009, 103);  // the survey configuration, as it is
        // The read and every command poll the queue: each step waits until
        // the program does.
        kit::script::idle();
    }

    static std::vector<std::string> questions() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box")) out.push_back(r.text);
        return out;
    }
    std::string file_, original_;
};

TEST_F(VeltrisClose, AfterAnAutoSkipTheCloseBoxAsksAndCancelGoesOn) {
    kit::script::menu(40016);
    kit::script::dialog(101, {}, 1009);
    kit::script::idle();
    kit::script::close();
    kit::script::box(kit::answer_cancel);
    kit::script::idle();
    kit::script::close();
    kit::script::box(kit::answer_no);
    EXPECT_STOPS(review_app::veltris(), 0);
    const std::string q = "Should current.avg data be saved?";
    EXPECT_EQ(questions(), (std::vector<std::string>{q, q}));
    EXPECT_EQ(common_test::read_all(file_), original_);
}

TEST_F(VeltrisClose, ClosedWhileACommandsDialogRunsTheQuestionComesBackToTheMenu) {
    kit::script::menu(40016);  // an Auto Skip: unsaved work
    kit::script::dialog(101, {}, 1009);
    kit::script::idle();
    kit::script::menu(40017);  // Merge Data: its dialog waits
    kit::script::idle();
    kit::script::close();
    kit::script::box(kit::answer_cancel);
    kit::script::idle();
    kit::script::menu(40011);  // the program went on: Exit asks again
    kit::script::box(kit::answer_no);
    EXPECT_STOPS(review_app::veltris(), 0);
    EXPECT_EQ(questions().size(), 2u);
    bool merge_shown = false;
    for (const auto& r : kit::script::records_of("modeless")) merge_shown = merge_shown || r.id == 102;
    EXPECT_TRUE(merge_shown);
    EXPECT_EQ(common_test::read_all(file_), original_);
}

TEST_F(VeltrisClose, NothingChangedOrNobodyThereIsNotAsked) {
    kit::script::close();
    EXPECT_STOPS(review_app::veltris(), 0);
    EXPECT_TRUE(questions().empty());

    // An Auto Skip, then the script runs dry: the run ends (as one that ran
    // out of input) without a question and without writing.
    review_app::reset_all();
    kit::script::reset();
    kit::script::set_arguments({file_});
    kit::script::push_button(1009, 103);
    kit::script::idle();
    kit::script::menu(40016);
    kit::script::dialog(101, {}, 1009);
    EXPECT_STOPS(review_app::veltris(), 2);
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(common_test::read_all(file_), original_);
}

}  // namespace
