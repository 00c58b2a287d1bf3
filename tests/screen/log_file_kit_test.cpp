// The log area, the "ERROR" box, kit errors and message polling, end to end
// on the headless kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/log_file.h"
#include "common/stop_program.h"
#include "tests/common/common_test_support.h"
#include "kit/render/raster.h"

using common_test::read_all;
using common_test::read_lines;

namespace {

std::vector<kit::render::text_item> texts_of_main_window() {
    std::vector<kit::render::text_item> out;
    for (const auto& it : kit::window_display_list(0).items)
        if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(*t);
    return out;
}

class LogArea : public common_test::CommonTest {
protected:
    void open_kaspero(int width, int height) {
        prg::set(prg::id::kaspero);
        kit::WindowOpen(7, -1, -1, width, height, 0, "KASPERO v4.00j");
        int32_t ierr = 9;
        ierr = log_file::log_initialize("kaspero ");
        ASSERT_EQ(ierr, 0);
    }
};

}  // namespace

TEST_F(LogArea, KasperoShellLogsAndShowsTheNewestLineAtTheBottom) {
    common_test::ScratchDir dir;
    open_kaspero(800, 300);
    for (int i = 1; i <= 49; ++i) log_file::logtext("line " + std::to_string(i));

    const auto log = read_lines(dir.file("kaspero.log"));
    ASSERT_EQ(log.size(), 50u);
    EXPECT_EQ(log[0], "kaspero v4.00j updated 17/December/2026");
    EXPECT_EQ(log[49], "line 49");
    EXPECT_EQ(log_file::NTextBuffer, 48);
    EXPECT_EQ(log_file::sTextBuffer[0], "line 2");

    // The area is 28 nominal cm across the screen: 11.67 x 4.375 units here,
    // 10-point lines of 0.3528 units, so the last 12 lines fit.
    const auto texts = texts_of_main_window();
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.front().text, "line 38");
    EXPECT_EQ(texts.back().text, "line 49");
    for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_LT(texts[i].at.y, texts[i - 1].at.y);
    EXPECT_NEAR(texts.front().at.y, (4.375 - 0.3528) / 4.375, 1e-5);
    EXPECT_EQ(texts.back().face, "Microsoft Sans Serif");

    // The picture of the window: the newest line is the lowest ink.
    const std::string png = dir.file("kaspero.png");
    ASSERT_TRUE(kit::save_window_png(0, png));
    EXPECT_EQ(read_all(png).substr(1, 3), "PNG");
    const auto img = kit::render::rasterise(kit::window_display_list(0), 800, 300);
    int lowest_ink = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (kit::render::red_of(img.at(x, y)) < 128) lowest_ink = y;
    const int newest_row = static_cast<int>((1.0 - texts.back().at.y) * 300);
    EXPECT_GT(lowest_ink, newest_row - 25);
    EXPECT_LE(lowest_ink, newest_row + 2);
    EXPECT_LT(lowest_ink, 300);
}

TEST_F(LogArea, ResetClearsAndStartsAtTheTop) {
    common_test::ScratchDir dir;
    open_kaspero(800, 600);
    for (int i = 1; i <= 5; ++i) log_file::logtext("old " + std::to_string(i));
    log_file::logtext_reset();
    EXPECT_TRUE(texts_of_main_window().empty());
    log_file::logtext("new");
    const auto texts = texts_of_main_window();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "new");
}

TEST_F(LogArea, NothingIsDrawnBeforeTheScreenIsKnown) {
    kit::WindowOpen(7, -1, -1, 800, 600, 0, "early");
    common_test::ScratchDir dir;
    log_file::logtext("before log_initialize");  // no screen width yet: no division by it
    EXPECT_TRUE(texts_of_main_window().empty());
    EXPECT_EQ(log_file::log_initialize("temtest"), 0);
    log_file::logtext("after");
    EXPECT_EQ(texts_of_main_window().size(), 2u);
}

TEST_F(LogArea, MinimisedWindowIsDrawnAtTheNextRedraw) {
    common_test::ScratchDir dir;
    open_kaspero(800, 600);
    log_file::logtext("shown");
    kit::set_window_state(0, 0);
    log_file::logtext("while minimised");
    EXPECT_EQ(texts_of_main_window().size(), 1u);
    kit::set_window_state(0, 1);
    kit::script::expose();
    int32_t iFlag = 0;
    log_file::message_check(iFlag);
    EXPECT_EQ(iFlag, 1);
    ASSERT_EQ(texts_of_main_window().size(), 2u);
    EXPECT_EQ(texts_of_main_window()[1].text, "while minimised");
}

TEST_F(LogArea, PauseWaitsForAKeyOrAClick) {
    kit::script::menu(40001);
    kit::script::mouse_down(kit::mouse_right, 1.0f, 2.0f);
    kit::script::key('q');
    int32_t iType = 0, iValue1 = 0;
    log_file::message_pause(iType, iValue1);
    EXPECT_EQ(iType, kit::msg_mouse_down);
    EXPECT_EQ(iValue1, kit::mouse_right);
    log_file::message_pause(iType, iValue1);
    EXPECT_EQ(iType, kit::msg_key);
    EXPECT_EQ(iValue1, 'q');
    EXPECT_STOPS(log_file::message_pause(iType, iValue1), 1);  // nothing left: a close request
}

TEST_F(LogArea, ExposeAndResizeRedrawWhileAComputationPolls) {
    common_test::ScratchDir dir;
    open_kaspero(800, 600);
    log_file::logtext("kept");
    kit::WindowClear();
    kit::script::menu(40001);  // dropped
    kit::script::expose();
    kit::script::key('a');     // ends this pass
    kit::script::resize(640, 480);
    int32_t iFlag = 9;
    log_file::message_check(iFlag);
    EXPECT_EQ(iFlag, 1);
    EXPECT_EQ(texts_of_main_window().size(), 1u);
    EXPECT_EQ(kit::script::pending(), 1u);
    log_file::message_check(iFlag);
    EXPECT_EQ(iFlag, 1);
    log_file::message_check(iFlag);
    EXPECT_EQ(iFlag, 0);

    kit::script::message(kit::msg_activated, kit::message{});
    log_file::message_check(iFlag);
    EXPECT_EQ(iFlag, 2);
}

TEST_F(LogArea, CloseRequestDuringAComputationEndsTheRun) {
    common_test::ScratchDir dir;
    open_kaspero(800, 600);
    log_file::logtext("working");
    kit::script::close();
    // Kaspero polls only when the log area is reset ...
    log_file::logtext("still working");
    EXPECT_EQ(kit::script::pending(), 1u);
    EXPECT_STOPS(log_file::logtext_reset(), 1);
    EXPECT_FALSE(log_file::log_is_open());
    EXPECT_FALSE(kit::find_window(0) && kit::find_window(0)->open);

    // ... Pantero with every line.
    kit::script::reset();
    prg::set(prg::id::pantero);
    kit::script::close();
    EXPECT_STOPS(log_file::logtext("a line"), 1);
}

class ErrorBox : public common_test::CommonTest {};

TEST_F(ErrorBox, ShowsTheLinesAndCancelEndsTheRun) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("boxes"), 0);

    log_file::sError = {"A", "B  ", "C", "", ""};
    kit::script::box(kit::answer_ok);
    log_file::logerr(3);
    // Seven lines asked for: five shown, a line cut at 128, carriage returns
    // only between the lines shown.
    const std::vector<std::string> seven = {std::string(130, 'a'), std::string(128, 'b'),
                                            std::string(128, 'c'), std::string(128, 'd'),
                                            std::string(128, 'e'), "6", "7"};
    log_file::logerr(7, seven);
    log_file::logerr(0);

    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "ERROR");
    EXPECT_EQ(boxes[0].text, "A\rB\rC");
    EXPECT_EQ(boxes[0].flags, kit::box_ok_cancel);
    EXPECT_EQ(boxes[0].id, kit::icon_attention);
    EXPECT_TRUE(boxes[0].scripted);
    EXPECT_EQ(boxes[1].text, std::string(128, 'a') + "\r" + std::string(128, 'b') + "\r" +
                                 std::string(128, 'c') + "\r" + std::string(128, 'd') + "\r" +
                                 std::string(128, 'e'));
    EXPECT_EQ(boxes[2].text, "");

    // Cancel: the message is filed first, then the run ends with status 1.
    log_file::sError[0] = "fatal";
    kit::script::box(kit::answer_cancel);
    EXPECT_STOPS(log_file::logerr(1), 1);
    const auto err = read_lines(dir.file("boxes.err"));
    EXPECT_EQ(err.back(), " fatal");
}

TEST_F(ErrorBox, CancelEndsTheProcessWithANonZeroStatus) {
    common_test::ScratchDir dir;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        // As a main ends the run it is told to end.
        std::exit(run_to_end([] {
            EXPECT_EQ(log_file::log_initialize("death"), 0);
            log_file::sError[0] = "Cancel me";
            kit::script::box(kit::answer_cancel);
            log_file::logerr(1);
        })),
        ::testing::ExitedWithCode(1), "");
}

TEST_F(ErrorBox, TheTwentyFirstKitErrorEndsTheRun) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("kiterr"), 0);
    log_file::inqwinterror("Quiet 1");  // no error: nothing happens
    EXPECT_TRUE(kit::script::records_of("box").empty());

    std::string colour_text;
    kit::WInfoErrorMessage(kit::err_colour, colour_text);
    for (int i = 1; i <= 20; ++i) {
        kit::set_error(kit::err_colour);
        log_file::inqwinterror(i == 1 ? "" : "Plot_Thing 12");
    }
    EXPECT_EQ(log_file::NWErr, 20);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 20u);
    EXPECT_EQ(boxes[0].text, "Graphics ERROR\r" + colour_text);
    EXPECT_EQ(boxes[1].text, "Graphics ERROR: from Plot_Thing 12\r" + colour_text);

    // The 21st: its box first (OK chosen), then the abort line, then the end.
    kit::set_error(kit::err_area);
    kit::script::box(kit::answer_ok);
    EXPECT_STOPS(log_file::inqwinterror("LogText_Update 268"), 1);
    EXPECT_EQ(kit::script::records_of("box").size(), 21u);
    const auto err = read_lines(dir.file("kiterr.err"));
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[err.size() - 2], " ");
    EXPECT_EQ(err.back(), "  Program run aborted, more than 20 graphics errors.");
}

// A run about to end outside the program's own exit path asks the program
// about the work it holds first, and ends or goes on as that comes out.
class HeldWork : public common_test::CommonTest {
protected:
    void TearDown() override {
        kit::script::reset();
        common_test::CommonTest::TearDown();
    }
};

namespace {

// The status a run ended with, -1 when it went on.
int ended_with(const std::function<void()>& f) {
    try {
        f();
    } catch (const run_ended& e) {
        return e.status;
    }
    return -1;
}

}  // namespace

TEST_F(HeldWork, IsSettledBeforeACloseOrACancelEndsTheRun) {
    common_test::ScratchDir dir;
    using outcome = held_work::outcome;
    // The ways out, the next key waiting behind the close.
    const struct {
        const char* what;
        std::function<void()> end;
        bool box;
    } ends[] = {
        {"a close while a command computes",
         [] {
             kit::script::close();
             log_file::logtext_reset();
         },
         false},
        {"a close while a key is waited for",
         [] {
             kit::script::close();
             kit::script::key('q');
             int32_t iType = 0, iValue1 = 0;
             log_file::message_pause(iType, iValue1);
             EXPECT_EQ(iValue1, 'q');
         },
         false},
        {"Cancel in an \"ERROR\" box",
         [] {
             kit::script::box(kit::answer_cancel);
             log_file::sError[0] = "fatal";
             log_file::logerr(1);
         },
         true},
        {"one kit error more than a run takes",
         [] {
             for (int i = 0; i <= log_file::MWinErr; ++i) {
                 kit::set_error(kit::err_colour);
                 log_file::inqwinterror("Plot_Thing 12");
             }
         },
         true},
    };
    // Gone back to (the run goes on), asked and saved or dropped (a close the
    // user confirmed ends well; a Cancel at an error does not), nothing held.
    // The log file says what became of the command a close cut short.
    const struct {
        outcome settled;
        int after_close, after_box;
        const char* logged;
    } outcomes[] = {{outcome::kept, -1, -1, "Close cancelled: the command goes on."},
                    {outcome::settled, 0, 1, "Closed while a command was at work: it was not finished."},
                    {outcome::none, 1, 1, nullptr}};
    for (const auto& e : ends) {
        for (const auto& o : outcomes) {
            SCOPED_TRACE(std::string(e.what) + ", outcome " + std::to_string(static_cast<int>(o.settled)));
            kit::script::reset();
            log_file::reset();
            int asked = 0;
            const held_work held([&] {
                ++asked;
                return o.settled;
            });
            EXPECT_EQ(log_file::log_initialize("held"), 0);
            EXPECT_EQ(ended_with(e.end), e.box ? o.after_box : o.after_close);
            EXPECT_EQ(asked, 1);
            log_file::log_close();
            const auto log = read_lines(dir.file("held.log"));
            const std::string last = log.empty() ? std::string() : log.back();
            if (!e.box && o.logged) {
                EXPECT_EQ(last, o.logged);
            } else {
                EXPECT_EQ(last.find("Close"), std::string::npos) << last;
            }
        }
    }
}

// The settle's own question and save may meet a close or an error box: they
// are turned down, and the settle decides. The latest registration speaks
// for the program while it lives.
TEST_F(HeldWork, TheSettleBeingAnsweredDecides) {
    int outer = 0, inner = 0;
    const held_work program([&] {
        ++outer;
        return held_work::outcome::kept;
    });
    {
        const held_work review([&] {
            ++inner;
            kit::script::close();
            log_file::logtext_reset();  // a save that polls
            kit::script::box(kit::answer_cancel);
            log_file::sError[0] = "the save failed";
            log_file::logerr(1);
            return held_work::outcome::settled;
        });
        kit::script::close();
        EXPECT_EQ(ended_with([] { log_file::logtext_reset(); }), 0);
    }
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 0);
    kit::script::close();
    EXPECT_EQ(ended_with([] { log_file::logtext_reset(); }), -1);
    EXPECT_EQ(outer, 1);
}
