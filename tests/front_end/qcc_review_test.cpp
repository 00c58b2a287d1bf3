// The review window driven by scripted messages on the two-sounding fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "tests/common/unwritable_folder.h"
#include "tests/front_end/review_test_support.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"

namespace {

using namespace screen::qcc_plot;
using namespace review_plots::qcc_window;
using namespace front_end::qcc_plot;

class ReviewWindow : public review_test::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        fortran_format::register_with_kit();
        load();
        std::string d, t;
        qcc_plot_initialize(cf, win, d, t);  // the ranges the review will compute
        // Whatever drains the queue on the way in (the log area's reset)
        // must not take the user's first actions: they come later.
        later();
    }
    // Input that stands for "the user has not acted yet": a pending answer
    // at the head of the queue hides what follows from a non-blocking peek.
    static void later() { kit::script::box(kit::answer_ok); }

    static void button(int id) { kit::script::push_button(id, IDD_REVIEW); }
    static void click(int b, float x, float y) {
        kit::script::mouse_down(b, x, y);
        kit::script::mouse_up(b, x, y);
    }
    static void drag(int b, float x1, float y1, float x2, float y2) {
        kit::script::mouse_down(b, x1, y1);
        kit::script::mouse_move(x2, y2);
        kit::script::mouse_up(b, x2, y2);
    }
    // The two edits: a left click on window 2 of sounding 1 (error 5) and a
    // right drag around its skipped window 3 (error 1005).
    void edit() {
        click(kit::mouse_left, gx(0.3f), gy(100.0f));
        drag(kit::mouse_right, gx(1.0f) - 0.3f, gy(20.0f) - 0.3f, gx(1.0f) + 0.3f, gy(20.0f) + 0.3f);
    }
    std::string file() const { return common_test::read_all(sIvx); }
    std::vector<float> errors(int i) const {
        const auto& r = cf.hTrn[static_cast<std::size_t>(i - 1)];
        return std::vector<float>(r.FNVERR.begin(), r.FNVERR.begin() + r.NTW);
    }
};

TEST_F(ReviewWindow, NextShowsTheSecondSounding) {
    button(1059);
    kit::script::screenshot(dir.file("second.png"));
    button(1059);  // Next on the last sounding keeps it
    button(1068);
    const std::string before = file();
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(win.ISTN, 2);
    EXPECT_EQ(file(), before);  // nothing edited, nothing written
    EXPECT_EQ(kit::script::pending(), 0u);
    // Reopened with the same soundings: at sounding 2; Previous, then "x".
    later();
    kit::script::key('p');
    kit::script::key(kit::key_left);
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(win.ISTN, 1);
}

TEST_F(ReviewWindow, ExitReviewWritesExactlyTheEdits) {
    // The control file as the writer puts it, without edits.
    const std::string sPlain = dir.file("plain.ivx");
    ASSERT_EQ(ivx_data::ivx_write(cf, sPlain, log_file::shown), 0);
    edit();
    button(1068);
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 5, 5, 10}));
    EXPECT_EQ(errors(2), (std::vector<float>{5, 5, 5, 20, 50}));
    // The file differs from the plain one in the two windows' error fields only.
    const auto a = common_test::read_lines(sPlain), b = common_test::read_lines(sIvx);
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::pair<std::string, std::string>> diff;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) diff.emplace_back(a[i], b[i]);
    ASSERT_EQ(diff.size(), 2u);
    EXPECT_NE(diff[0].first.find(",5,0,0,1,"), std::string::npos) << diff[0].first;
    EXPECT_NE(diff[0].second.find(",1005,0,0,1,"), std::string::npos) << diff[0].second;
    EXPECT_NE(diff[1].first.find(",1005,0,0,1,"), std::string::npos) << diff[1].first;
    EXPECT_NE(diff[1].second.find(",5,0,0,1,"), std::string::npos) << diff[1].second;
    // Read back, the file holds the same marks.
    std::string s = sIvx;
    ASSERT_EQ(kaspero_model::read_model(cf, marks, s), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 5, 5, 10}));
}

TEST_F(ReviewWindow, LeavingWithoutSaving) {
    struct Case {
        const char* what;
        void (*leave)();
        int32_t status;
        bool reread;  // the edits are gone from memory too
    };
    const std::vector<Case> cases = {
        {"Cancel Changes", [] { kit::script::push_button(1084, IDD_REVIEW); }, 0, true},
        // Escape, the dialog's close box and the program's ask first; No
        // leaves the file as it was, the first two discarding the edits, the
        // other ending the program.
        {"Escape, No",
         [] {
             kit::script::key(kit::key_escape);
             kit::script::box(kit::answer_no);
         },
         0, true},
        {"closing the dialog, No",
         [] {
             kit::script::close(IDD_REVIEW);
             kit::script::box(kit::answer_no);
         },
         0, true},
        {"closing the program window, No",
         [] {
             kit::script::close(0);
             kit::script::box(kit::answer_no);
         },
         3, false},
    };
    const std::string before = file();
    for (const Case& c : cases) {
        load();
        later();
        edit();
        c.leave();
        EXPECT_EQ(qcc_review(cf, marks, win, sIvx), c.status) << c.what;
        EXPECT_EQ(file(), before) << c.what;
        const std::vector<float> kept{5, 5, 1005, 5, 10}, edited{5, 1005, 5, 5, 10};
        EXPECT_EQ(errors(1), c.reread ? kept : edited) << c.what;
    }
}

TEST_F(ReviewWindow, AClickOutsideThePanelStillCountsAsAChange) {
    click(kit::mouse_left, 20.0f, 5.0f);  // in the model panel
    kit::script::key('X');
    const std::string before = file();
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 5, 10}));
    EXPECT_NE(file(), before);  // rewritten in the writer's layout
    std::string s = sIvx;
    ASSERT_EQ(kaspero_model::read_model(cf, marks, s), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 5, 10}));
}

TEST_F(ReviewWindow, TrackbarSideButtonsAndOtherInput) {
    kit::script::set(IDD_REVIEW, {{1057, "2"}});
    kit::script::field_changed(1057, IDD_REVIEW);
    kit::script::key('n');                              // already the last: stays
    kit::script::mouse_down(kit::mouse_back, 5, 5);     // side button: previous
    kit::script::mouse_down(kit::mouse_forward, 5, 5, 1);  // not in the plot window: ignored
    kit::script::mouse_down(kit::mouse_middle, 5, 5);   // another button: redraw only
    kit::script::key('q');
    button(1068);
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(win.ISTN, 1);
    const auto modeless = kit::script::records_of("modeless");
    ASSERT_FALSE(modeless.empty());
    bool count = false;
    for (const auto& [id, text] : modeless.front().values)
        if (id == 1069) count = text == "2";
    EXPECT_TRUE(count);
}

TEST_F(ReviewWindow, SmallDragsAreClicks) {
    // Lower left corner just above and right of window 2's point (error 5).
    const float x = gx(0.3f) + 0.05f, y = gy(100.0f) + 0.05f;
    drag(kit::mouse_left, x, y, x + 0.1f, y + 0.5f);  // 0.05 square units: a click there
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(errors(1)[1], 1005);
    later();
    // 0.2 square units: a box, which holds no point; as a click it would clear window 2.
    drag(kit::mouse_right, x, y, x + 0.2f, y + 1.0f);
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 1005, 5, 10}));
}

TEST_F(ReviewWindow, HardcopyFromTheReview) {
    button(1074);
    later();  // the hardcopy clears the log area, which drains what is waiting
    button(1059);
    button(1075);
    later();
    button(1068);
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("two0001.wmf")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("two0002.hpg")));
    EXPECT_FALSE(kit::hardcopy_open());
}

TEST_F(ReviewWindow, ReopeningAndASingleSounding) {
    win.ISTN = 2;
    win.NTRNLAST = 2;
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(win.ISTN, 2);  // the same soundings: where the last review was
    // One sounding: the trackbar still spans 1..2, and its end shows sounding 1.
    cf.NTrn = 1;
    later();
    kit::script::set(IDD_REVIEW, {{1057, "2"}});
    kit::script::field_changed(1057, IDD_REVIEW);
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(win.ISTN, 1);
    EXPECT_EQ(win.NTRNLAST, 1);
}

TEST_F(ReviewWindow, EditPlotLimitsFromTheReview) {
    button(1081);
    kit::script::dialog(IDD_LIMITS, {{1063, "1"}, {1062, "5"}}, 1090);
    button(1068);
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_FLOAT_EQ(win.FTMIN, 1.0f);
    EXPECT_FLOAT_EQ(win.FTMAX, 10.0f);
}

TEST_F(ReviewWindow, NoSoundings) {
    cf.NTrn = 0;
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 1);
    EXPECT_TRUE(kit::script::records_of("modeless").empty());
}

TEST_F(ReviewWindow, ASaveThatFailsLeavesTheControlFileAsItWas) {
    // The control file in a folder the program may not write to.
    std::filesystem::create_directory(dir.file("ro"));
    for (const char* name : {"two.ivx", "two.m1d"})
        std::filesystem::copy_file(dir.file(name), dir.file(std::string("ro/") + name));
    sIvx = dir.file("ro/two.ivx");
    load();
    later();
    const std::string before = common_test::read_all(sIvx);
    click(kit::mouse_left, gx(0.3f), gy(100.0f));  // window 2 of sounding 1
    kit::script::push_button(1068, IDD_REVIEW);    // "E&xit Review"
    const int r = common_test::with_unwritable_folder(dir.file("ro"), [&] {
        log_file::sErrFile = "/dev/null";  // the child may not write the scratch folder
        if (qcc_review(cf, marks, win, sIvx) != 2) return 1;                        // the writer's status
        return log_file::sError[0] == "IVX_Write.ERROR" ? 0 : 2;  // and its report
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(common_test::read_all(sIvx), before);
    EXPECT_EQ(std::vector<std::string>{}, [&] {
        std::vector<std::string> v;  // no temporary file left beside it
        for (const auto& e : std::filesystem::directory_iterator(dir.file("ro")))
            if (e.path().filename() != "two.ivx" && e.path().filename() != "two.m1d")
                v.push_back(e.path().filename().string());
        return v;
    }());
}

TEST_F(ReviewWindow, AClickAfterAHardcopyHitsThePointOnTheScreen) {
    for (int id : {1074, 1075}) {  // WMF, HP-GL
        kit::script::push_button(id, IDD_REVIEW);
        later();  // the hardcopy clears the log area, which drains what is waiting
    }
    kit::script::push_button(1067, IDD_REVIEW);  // printer, set-up cancelled
    kit::script::box(kit::answer_cancel);
    click(kit::mouse_left, gx(0.3f), gy(100.0f));
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 1005, 5, 10}));
}

TEST_F(ReviewWindow, ARightDragPulledBackwardsOffThePageClearsWhatItCovers) {
    // From just above and right of window 3 (1 ms, 20, skipped) down and left
    // past the page's corner: its point is the only one in the box.
    const float x = gx(1.0f) + 0.3f, y = gy(20.0f) + 0.3f;
    kit::script::mouse_down(kit::mouse_right, x, y);
    kit::script::mouse_move(-3.0f, -2.0f);
    kit::script::mouse_up(kit::mouse_right, -3.0f, -2.0f);
    kit::script::key('x');
    EXPECT_EQ(qcc_review(cf, marks, win, sIvx), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 5, 5, 10}));
    EXPECT_EQ(errors(2), (std::vector<float>{5, 5, 5, 20, 50}));
}

TEST(ReviewTrackbar, StepKeepsAtMostTwentySteps) {
    for (const auto& [n, step] : std::vector<std::pair<int32_t, int32_t>>{
             {1, 1}, {20, 1}, {21, 2}, {41, 2}, {42, 4}, {100, 8}, {4096, 256}})
        EXPECT_EQ(trackbar_step(n), step) << n;
}

}  // namespace
