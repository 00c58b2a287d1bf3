// Braxenol's main window on the Qt front end: File > Exit ends the run as
// the window's close box does, while File > Open stays a command nobody
// hears.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "engine/braxenol.h"
#include "kit/kit.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;

class QtBraxenolMenu : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        // The engine's menu is registered beside its main program.
        void (*volatile entry)() = &engine::braxenol;
        ASSERT_NE(entry, nullptr);
        kit::set_resource_owner("braxenol");
        kit::WInitialise("");
        kit::WindowOpen(7, -1, -1, 800, 600, 30001, "BRAXENOL");
        main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main(), 3000));
    }
    void TearDown() override {
        end_test();
        kit::set_resource_owner("");
    }

    QMainWindow* main() { return kit::qt::window_widget(0); }

    void choose(const QString& item_text) { choose_from_menu_bar(main(), "&File", item_text); }
};

TEST_F(QtBraxenolMenu, FileExitIsACloseRequestOfTheMainWindow) {
    choose("&Open");
    received r = next_message();
    EXPECT_EQ(r.type, kit::msg_menu);
    EXPECT_EQ(r.msg.VALUE1, 40001);

    choose("E&xit");
    // The drains of the log and the progress plot take every waiting message
    // without blocking and end the run on a close request.
    ASSERT_TRUE(settle([&] {
        kit::WMessagePeek(r.type, r.msg);
        return r.type != kit::msg_none;
    }));
    EXPECT_EQ(r.type, kit::msg_close);
    EXPECT_EQ(r.msg.WIN, 0);
}

}  // namespace
