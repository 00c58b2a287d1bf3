/*
 * Queues input through kit::script, then calls the kit routine that consumes it and checks both
 * the reply and the state left behind. The fixture clears the script and opens a 400 x 300 window
 * before each test. Events must be queued before the call, because a wait on an empty script ends
 * with a close request.
 */
#include <gtest/gtest.h>

#include "kit/kit.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        kit::WindowOpen(7, -1, -1, 400, 300, 0, "input");
    }
};

TEST_F(Input, RubberBandEndsWithTheRelease) {
    kit::script::mouse_move(3, 4);
    kit::script::mouse_move(5, 6);
    // The release lies away from both moves, so x2 and y2 must come from the release itself and
    // not from the last move at (5, 6).
    kit::script::mouse_up(1, 7.5f, 8.5f);
    float x2 = 0, y2 = 0;
    int32_t ended = 0;
    kit::WGrInput(3, 1, 2, x2, y2, ended);
    EXPECT_EQ(ended, kit::msg_mouse_up);
    EXPECT_FLOAT_EQ(x2, 7.5f);
    EXPECT_FLOAT_EQ(y2, 8.5f);
    EXPECT_FALSE(kit::message_enabled(kit::msg_mouse_move));  // as it was before
}

TEST_F(Input, RubberBandFailsOnAnyOtherMessage) {
    kit::script::key(kit::key_escape);
    float x2 = 0, y2 = 0;
    int32_t ended = 0;
    kit::WGrInput(3, 1, 2, x2, y2, ended);
    EXPECT_EQ(ended, kit::msg_key);
    kit::WGrInput(3, 1, 2, x2, y2, ended);  // nothing scripted: the run is closing
    EXPECT_EQ(ended, kit::msg_close);
}

TEST_F(Input, ResizeAndMinimiseReachTheWindowBeforeTheProgram) {
    kit::script::resize(640, 480);
    kit::script::window_state(0);
    kit::script::expose();
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_resize);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), 640);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHeight), 480);
    // The state change yields no message of its own: this peek already returns the expose, and
    // WindowState reads 0 by then.
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_expose);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowState), 0);
}

TEST_F(Input, MenuBarStatesPopupsAndHelp) {
    kit::register_menu("input_test", 30001,
                       {kit::cmd(40002, "&Open File", "Open model section file for plotting."),
                        kit::popup("Export &Plot", {kit::cmd(40011, "Printer"), kit::cmd(40004, "PNG File")}, 40010),
                        kit::separator(), kit::cmd(40015, "E&xit", "Exit Program.")});
    kit::WMenu("input_test", 30001);
    EXPECT_EQ(kit::current_menu(), 30001);
    EXPECT_EQ(kit::menu_help(40002), "Open model section file for plotting.");
    // Greying the popup by its own id, 40010, is enough to disable 40004 inside it; 40015 stands
    // outside and stays enabled.
    kit::WMenuSetState(40010, kit::menu_state_enabled, 0);
    EXPECT_FALSE(kit::menu_command_enabled(40004));  // inside the greyed popup
    EXPECT_TRUE(kit::menu_command_enabled(40015));
    kit::WMenuSetState(40099, kit::menu_state_enabled, 0);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_menu_item);
    kit::WMenuSetState(40010, kit::menu_state_enabled, 1);
    EXPECT_TRUE(kit::menu_command_enabled(40004));
    kit::WMenu(0);
    EXPECT_EQ(kit::current_menu(), 0);
    kit::WMenu(30099);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_no_template);
}

TEST_F(Input, BellOnThenBlankRingsOnce) {
    kit::WindowBell("ON");
    kit::WindowBell(" ");
    EXPECT_EQ(kit::script::records_of("bell").size(), 1u);
    // The records accumulate: one ring from the pair above plus one for each call without an
    // argument gives 3.
    kit::WindowBell();
    kit::WindowBell();
    EXPECT_EQ(kit::script::records_of("bell").size(), 3u);
}

}  // namespace
