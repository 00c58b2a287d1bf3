/*
 * Checks which message the kit hands out next, and when it hands out none. A posted message goes
 * ahead of scripted input, scripted input goes ahead of a pending timer, and a wait that finds
 * none of these returns a close request. WMessagePeek may come back with msg_none, whereas
 * WMessage goes on to the next source. Both take the message out of the queue, so the tests can
 * mix them and still expect the scripted order.
 */
#include <gtest/gtest.h>

#include "kit/kit.h"

namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override { kit::script::reset(); }
    // Buttons and field changes come from dialogs that are open.
    static void load_dialog(int id) {
        // The static initialiser registers both dialog ids on the first call only, while the load
        // below is repeated on every call.
        static const bool registered = [] {
            for (int d : {101, 102})
                kit::register_dialog(kit::dlg("messages_test", d, "Question", 120, 60,
                                              {kit::ctl(1057, kit::control_kind::edit, "", 5, 5, 60, 12),
                                               kit::ctl(1003, kit::control_kind::default_button, "Yes", 5, 30, 40, 14),
                                               kit::ctl(1004, kit::control_kind::push_button, "No", 50, 30, 40, 14)},
                                              1003, 1004));
            return true;
        }();
        (void)registered;
        kit::WDialogLoad("messages_test", id);
    }
};

TEST_F(Messages, ScriptedSequenceArrivesInOrderAndPeekRemoves) {
    kit::script::key('x');
    kit::script::menu(40002);
    kit::script::mouse_down(kit::mouse_right, 3.5f, 7.25f, 0, 0);
    kit::script::expose();
    kit::script::close();

    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_key);
    EXPECT_EQ(msg.VALUE1, 'x');
    kit::WMessage(type, msg);  // the key was removed by the peek
    EXPECT_EQ(type, kit::msg_menu);
    EXPECT_EQ(msg.VALUE1, 40002);
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_mouse_down);
    EXPECT_EQ(msg.VALUE1, kit::mouse_right);
    EXPECT_FLOAT_EQ(msg.GX, 3.5f);
    EXPECT_FLOAT_EQ(msg.GY, 7.25f);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_expose);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_close);
    EXPECT_EQ(kit::script::pending(), 0u);
}

TEST_F(Messages, EmptyQueuePeeksNothingButWaitGetsACloseRequest) {
    int32_t type = 0;
    kit::message msg;
    // Peeking repeatedly at an empty queue must not bring on the close request; only the wait
    // after the loop gets it.
    for (int i = 0; i < 3; ++i) {
        kit::WMessagePeek(type, msg);
        EXPECT_EQ(type, kit::msg_none);
    }
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_close);
    EXPECT_EQ(msg.WIN, 0);
}

TEST_F(Messages, DisabledTypesAreNotDelivered) {
    kit::script::mouse_move(1, 2);  // moves are off until enabled
    kit::script::field_changed(1057, 102);
    kit::script::key(kit::key_escape);
    int32_t type = 0;
    kit::message msg;
    // The move and the field change queued ahead of the key are both of disabled types, so the
    // wait passes over them and returns the key.
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_key);

    kit::WMessageEnable(kit::msg_mouse_move, 1);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    EXPECT_TRUE(kit::message_enabled(kit::msg_field_changed));
    kit::script::mouse_move(1, 2);
    kit::script::field_changed(1057, 102);
    // The field change is already queued here: it is enough that its dialog is open by the time
    // the message is taken.
    load_dialog(102);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_mouse_move);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_field_changed);
    EXPECT_EQ(msg.VALUE1, 1057);
    EXPECT_EQ(msg.VALUE2, 102);
}

TEST_F(Messages, TimerAnswersAWaitWhenTheScriptIsDryAndFiresOnce) {
    kit::WMessageTimer(10000, 1);
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);  // not yet due
    EXPECT_EQ(type, kit::msg_none);
    // With nothing scripted, the wait returns the timer although the peek just before found it not
    // yet due. VALUE1 carries the second argument of WMessageTimer. The timer is then used up, so
    // the next wait falls through to the close request.
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_timer);
    EXPECT_EQ(msg.VALUE1, 1);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_close);
}

TEST_F(Messages, ScriptedInputComesBeforeAPendingTimer) {
    kit::WMessageTimer(10000, 1);
    load_dialog(101);
    kit::script::push_button(1003, 101);
    int32_t type = 0;
    kit::message msg;
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_button);
    EXPECT_EQ(msg.VALUE1, 1003);
}

TEST_F(Messages, PostedMessageComesFirst) {
    kit::script::menu(40011);
    kit::message m;
    m.VALUE1 = 40001;
    // Posted after the menu choice was scripted, yet delivered before it: 40001 arrives first,
    // then 40011.
    kit::post_message(kit::msg_menu, m);
    int32_t type = 0;
    kit::message msg;
    kit::WMessage(type, msg);
    EXPECT_EQ(msg.VALUE1, 40001);
    kit::WMessage(type, msg);
    EXPECT_EQ(msg.VALUE1, 40011);
}

TEST_F(Messages, GreyedMenuCommandCannotBeChosen) {
    kit::register_menu("messages_test", 30001, {kit::cmd(40001, "&Open"), kit::cmd(40003, "&Invert")});
    // WindowOpen is given only the menu id 30001, so the owner name under which the menu was
    // registered has to be set beforehand.
    kit::set_resource_owner("messages_test");
    kit::WindowOpen(7, -1, -1, 800, 600, 30001, "Test");
    kit::WMenuSetState(40003, kit::menu_state_enabled, 0);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    // The choice of the greyed 40003 is dropped and leaves one "skipped" record, so the first
    // message to arrive is 40001.
    kit::script::menu(40003);
    kit::script::menu(40001);
    int32_t type = 0;
    kit::message msg;
    kit::WMessage(type, msg);
    EXPECT_EQ(msg.VALUE1, 40001);
    EXPECT_EQ(kit::script::records_of("skipped").size(), 1u);
    kit::set_resource_owner("");
}

TEST_F(Messages, AnswerNobodyAskedForIsSkippedByAWait) {
    kit::script::box(kit::answer_cancel);
    kit::script::key('n');
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);  // the box answer is at the head: nothing waits yet
    EXPECT_EQ(type, kit::msg_none);
    // Unlike the peek, which stops at the box answer, the wait discards it, records it as skipped
    // and goes on to the key.
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_key);
    ASSERT_EQ(kit::script::records_of("skipped").size(), 1u);
}

TEST(MessagesDeath, ProgramIgnoringCloseRequestsIsEnded) {
    // The threadsafe style runs the statement in a freshly started copy of the test program, so
    // the endless loop cannot hang this one. It can end only if the kit itself exits, with status
    // 3 and "close requests" in its error output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kit::script::reset();
            int32_t type = 0;
            kit::message msg;
            for (;;) kit::WMessage(type, msg);
        },
        ::testing::ExitedWithCode(3), "close requests");
}

}  // namespace
