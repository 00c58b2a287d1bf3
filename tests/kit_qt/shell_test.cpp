// A program shell on the Qt front end: its main window with menus, and the
// user's menu commands, keys, mouse, resizing and closing as the program's
// messages.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "kit/kit.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;

// Drives a main window through Qt events, as a user would, and checks which messages the program
// side then reads. Each QtShell test gets its own 800 x 600 window with a registered menu. An
// action is handed to soon() first and next_message() then waits for what it causes; with nothing
// to report, that wait ends in a timer message. Messages are read in order, so one left unread
// would turn up in a later check. The last test opens no window: it sets environment variables and
// checks whether windows are wanted.
class QtShell : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        // The name and the id 30001 tie the menu to the window: set_resource_owner() below names
        // the same owner and WindowOpen() asks for the same id, so change them together.
        kit::register_menu("qt_shell", 30001,
                           {kit::cmd(40002, "&Open File", "Open model section file for plotting."),
                            kit::popup("Export &Plot",
                                       {kit::cmd(40011, "Printer", "Windows Print Manager"),
                                        kit::cmd(40004, "PNG File", "Portable Network Graphics raster image")},
                                       40010, "Export plot hard copy."),
                            kit::cmd(40015, "E&xit", "Exit Program.")});
        kit::set_resource_owner("qt_shell");
        kit::WInitialise("");
        kit::WindowOpen(7, -1, -1, 800, 600, 30001, "Model section plot");
        main()->activateWindow();
        // A fatal failure here keeps the test body from running, so the key and mouse tests don't
        // start on a window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main(), 3000));
    }
    // gtest calls this also when SetUp() skipped or failed, so end_test() can run without a
    // begin_test() before it.
    void TearDown() override { end_test(); }

    QMainWindow* main() { return kit::qt::window_widget(0); }

    // The text is compared with its ampersand, so the command is found as "&Open File" and not as
    // "Open File". With no match the result is null, which the callers here use without a check.
    QAction* bar_action(const QString& text) {
        for (QAction* a : main()->menuBar()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

    // An empty item_text is for a command that stands on the bar itself, such as "E&xit";
    // otherwise it names the entry inside the popup.
    void choose(const QString& bar_text, const QString& item_text) {
        choose_from_menu_bar(main(), bar_text, item_text);
    }
};

TEST_F(QtShell, TheWindowOpensWithItsMenusAndClientArea) {
    ASSERT_NE(main(), nullptr);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Model section plot"));
    QStringList top;
    for (QAction* a : main()->menuBar()->actions()) top << a->text();
    EXPECT_EQ(top, QStringList({"&Open File", "Export &Plot", "E&xit"}));
    QStringList popup;
    for (QAction* a : bar_action("Export &Plot")->menu()->actions()) popup << a->text();
    EXPECT_EQ(popup, QStringList({"Printer", "PNG File"}));
    EXPECT_EQ(bar_action("&Open File")->statusTip(), QStringLiteral("Open model section file for plotting."));

    // The client area is what the menu and status bars leave of the window.
    auto* canvas = kit::qt::canvas_of(0);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), canvas->width());
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHeight), canvas->height());
    // The bars' height varies with font and style, so the bounds only ask that they take between 1
    // and 199 of the 600 pixels.
    EXPECT_LT(canvas->height(), 600);
    EXPECT_GT(canvas->height(), 400);
    // Fixed numbers: they hold only where the kit reports a 1280 x 1024 screen for the test
    // display.
    EXPECT_EQ(kit::WInfoScreen(kit::ScreenWidth), 1280);
    EXPECT_EQ(kit::WInfoScreen(kit::ScreenHeight), 1024);

    // Greying a popup's own command greys the whole popup; the states show
    // once the program waits.
    kit::WMenuSetState(40010, kit::menu_state_enabled, 0);
    // 40010 above is the popup's own id, while 40002 is a plain command on the bar. 40015 stays
    // untouched, to show that greying doesn't spread.
    kit::WMenuSetState(40002, kit::menu_state_enabled, 0);
    kit::WindowTitle("Another title");
    // The condition never holds, so this just lets the program wait for 30 ms, which is when the
    // new states reach the menu bar.
    settle([] { return false; }, 30);
    EXPECT_FALSE(bar_action("Export &Plot")->isEnabled());
    EXPECT_FALSE(bar_action("&Open File")->isEnabled());
    EXPECT_TRUE(bar_action("E&xit")->isEnabled());
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Another title"));
    // A menu resource put in place by WMenu replaces the bar; 0 removes it.
    kit::WMenu(0);
    settle([] { return false; }, 30);
    EXPECT_TRUE(main()->menuBar()->actions().isEmpty());
}

TEST_F(QtShell, MenuCommandsArriveAsMenuMessages) {
    soon([&] { choose("Export &Plot", "PNG File"); });
    auto r = next_message();
    EXPECT_EQ(r.type, kit::msg_menu);
    // The id is that of the chosen entry, 40004, not the 40010 of the popup it sits in.
    EXPECT_EQ(r.msg.VALUE1, 40004);
    EXPECT_EQ(r.msg.WIN, 0);

    soon([&] { choose("E&xit", {}); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_menu);
    EXPECT_EQ(r.msg.VALUE1, 40015);

    // A greyed command cannot be chosen: nothing comes.
    kit::WMenuSetState(40015, kit::menu_state_enabled, 0);
    soon([&] { choose("E&xit", {}); });
    r = next_message(300);
    EXPECT_EQ(r.type, kit::msg_timer);
    // The guard timer's id shows that the 300 ms ran out, and that no other timer ended the wait.
    EXPECT_EQ(r.msg.VALUE1, guard_timer);
}

TEST_F(QtShell, KeysBecomeTheKitsKeyCodes) {
    auto* canvas = kit::qt::canvas_of(0);
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int32_t code;
    } cases[] = {{Qt::Key_Escape, {}, kit::key_escape}, {Qt::Key_Up, {}, kit::key_up},
                 {Qt::Key_Down, {}, kit::key_down},     {Qt::Key_Right, {}, kit::key_right},
                 {Qt::Key_Left, {}, kit::key_left},     {Qt::Key_N, {}, 'n'},
                 {Qt::Key_N, Qt::ShiftModifier, 'N'},   {Qt::Key_F1, {}, kit::key_f1},
                 {Qt::Key_Return, {}, kit::key_enter},  {Qt::Key_PageDown, {}, kit::key_page_down}};
    for (const auto& c : cases) {
        soon([&] { press_key(canvas, c.key, c.mods); });
        auto r = next_message();
        EXPECT_EQ(r.type, kit::msg_key);
        // Letters arrive as their character, with Shift deciding between 'n' and 'N'; the other
        // keys arrive as the kit's own constants.
        EXPECT_EQ(r.msg.VALUE1, c.code) << c.key;
        EXPECT_EQ(r.msg.WIN, 0);
    }
}

TEST_F(QtShell, AClickReachesTheProgramInItsUnits) {
    // The units fill 0.8 of the canvas each way, starting at 0.1. The point (6, 4.5) is a quarter
    // of the way along 24 and 18, so it lies at 0.1 + 0.8 / 4 = 0.3 of the width and of the
    // height.
    kit::IGrArea(0.1f, 0.1f, 0.9f, 0.9f);
    kit::IGrUnits(0, 0, 24, 18);
    int32_t px = 0, py = 0;
    kit::IGrUnitsToPixels(6, 4.5f, px, py);
    auto* canvas = kit::qt::canvas_of(0);
    // One pixel in units, across and down.
    const double du = 24.0 / (0.8 * canvas->width()), dv = 18.0 / (0.8 * canvas->height());

    soon([&] { QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(px, py)); });
    auto down = next_message();
    // A click makes two messages. The release is taken here so that it isn't mistaken for the
    // answer to the next action.
    auto up = next_message();
    EXPECT_EQ(down.type, kit::msg_mouse_down);
    EXPECT_EQ(down.msg.VALUE1, kit::mouse_left);
    // The click lands on a whole pixel, so the position may be off by up to one: on a canvas 800
    // wide, 24 / 640 = 0.0375 units.
    EXPECT_NEAR(down.msg.GX, 6, du);
    EXPECT_NEAR(down.msg.GY, 4.5, dv);
    EXPECT_EQ(down.msg.VALUE3, 0);
    EXPECT_EQ(down.msg.WIN, 0);
    EXPECT_EQ(up.type, kit::msg_mouse_up);
    EXPECT_NEAR(up.msg.GX, 6, du);

    // The right button, at the top right corner of the units.
    kit::IGrUnitsToPixels(24, 18, px, py);
    soon([&] { QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(px, py)); });
    down = next_message();
    EXPECT_EQ(down.type, kit::msg_mouse_down);
    EXPECT_EQ(down.msg.VALUE1, kit::mouse_right);
    EXPECT_NEAR(down.msg.GX, 24, du);
    EXPECT_NEAR(down.msg.GY, 18, dv);
    soon([&] { QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(px, py)); });
    // Reading the release leaves nothing pending, so the next wait can show that a move alone
    // brings no message.
    EXPECT_EQ(next_message().type, kit::msg_mouse_up);

    // Moves come only while enabled.
    soon([&] { QTest::mouseMove(canvas, QPoint(px - 5, py + 5)); });
    EXPECT_EQ(next_message(200).type, kit::msg_timer);
    kit::WMessageEnable(kit::msg_mouse_move, 1);
    soon([&] { QTest::mouseMove(canvas, QPoint(px - 9, py + 9)); });
    auto move = next_message();
    EXPECT_EQ(move.type, kit::msg_mouse_move);
    // The pointer is 9 pixels left of the corner at 24, about 0.34 units on a canvas 800 wide.
    EXPECT_LT(move.msg.GX, 24);
}

// The wheel steps through soundings as the extra buttons do: up is button 4
// (previous), down button 5 (next), one press and release per step.
TEST_F(QtShell, WheelStepsArriveAsTheExtraButtons) {
    auto* canvas = kit::qt::canvas_of(0);
    const QPointF at(canvas->width() / 2.0, canvas->height() / 2.0);
    auto wheel = [&](int delta) {
        // Qt counts wheel turns in eighths of a degree, 120 to a usual notch. The pixel delta is
        // left null, so only the angle tells how far the wheel went.
        QWheelEvent e(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &e);
    };
    soon([&] { wheel(120); });
    auto down = next_message();
    EXPECT_EQ(down.type, kit::msg_mouse_down);
    EXPECT_EQ(down.msg.VALUE1, kit::mouse_back);
    EXPECT_EQ(next_message().type, kit::msg_mouse_up);
    // Two steps down in one event; half a step is kept until it adds up.
    soon([&] {
        // Together -300: two full steps of -120 and a rest of -60, which must send nothing yet.
        wheel(-240);
        wheel(-60);
    });
    for (int step = 0; step < 2; ++step) {
        down = next_message();
        EXPECT_EQ(down.type, kit::msg_mouse_down);
        EXPECT_EQ(down.msg.VALUE1, kit::mouse_forward);
        EXPECT_EQ(next_message().type, kit::msg_mouse_up);
    }
    EXPECT_EQ(next_message(200).type, kit::msg_timer);
    // The kept -60 and this one make -120, so the third step arrives now.
    soon([&] { wheel(-60); });
    down = next_message();
    EXPECT_EQ(down.msg.VALUE1, kit::mouse_forward);
}

TEST_F(QtShell, ResizeCloseAndTimersInTheOrderProgramsExpect) {
    soon([&] { main()->resize(700, 500); });
    auto r = next_message();
    EXPECT_EQ(r.type, kit::msg_resize);
    auto* canvas = kit::qt::canvas_of(0);
    EXPECT_EQ(r.msg.VALUE1, canvas->width());
    EXPECT_EQ(r.msg.VALUE2, canvas->height());
    // By the time the program hears of it, the window has its new size.
    EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), canvas->width());
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHeight), canvas->height());
    // The expose follows the resize and is read here, or it would be taken for the answer to
    // close() below.
    EXPECT_EQ(next_message().type, kit::msg_expose);

    // Closing asks the program; the window stays.
    soon([&] { main()->close(); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_close);
    EXPECT_EQ(r.msg.WIN, 0);
    EXPECT_TRUE(main()->isVisible());

    // Minimised and restored: the state, then an expose.
    soon([&] { main()->showMinimized(); });
    // Minimising is seen by polling the window state, not by a message. The result of settle()
    // isn't used: the check after it reports a state that never came.
    settle([] { return kit::WInfoWindow(kit::WindowState) == 0; }, 1000);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowState), 0);
    soon([&] { main()->showNormal(); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_expose);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowState), 1);

    // A timer fires while the program waits for the user.
    const auto t0 = std::chrono::steady_clock::now();
    kit::WMessageTimer(60, 1);
    int32_t type = 0;
    kit::message msg;
    // Called directly, since next_message() sets a guard timer whose message has the same type.
    // There is no time limit here, so a timer that never fired would leave the test waiting.
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_timer);
    EXPECT_EQ(msg.VALUE1, 1);
    // Asks for 55 ms rather than 60, so a timer that fires slightly early still passes.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(55));

    // A peek finds nothing, then what the user did meanwhile.
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_none);
    // Pressed at once and not through soon(): a peek doesn't wait, so the key has to be there
    // before it looks.
    press_key(canvas, Qt::Key_X);
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_key);
    EXPECT_EQ(msg.VALUE1, 'x');
}

TEST_F(QtShell, ACommandWaitedForKeepsTheWindowAndDropsInput) {
    auto* canvas = kit::qt::canvas_of(0);
    // The key at 30 ms and the resize at 60 ms both fall inside the 200 ms the command runs. Keep
    // the delays well below that, or they would no longer test input during the wait.
    soon([&] { press_key(canvas, Qt::Key_A); }, 30);
    soon([&] { main()->resize(720, 520); }, 60);
    kit::IOsCommand(std::vector<std::string>{"sleep", "0.2"}, kit::cmd_wait);
    EXPECT_EQ(kit::last_command_status(), 0);
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_resize);  // the key was dropped
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_expose);
}

}  // namespace

namespace {

// The environment decides between windows and a headless run.
TEST(QtChoice, ADisplayAsksForWindowsUnlessOffscreenOrScripted) {
    // The order must match that of the values array in the loop below, as names and values are
    // paired by index.
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TEM_KIT_SCRIPT"};
    // Keeps a variable that was unset apart from one set to an empty string, and copies the text,
    // since a pointer from getenv() may not survive the setenv() calls.
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    // A nullptr means unset and "" means set but empty; an empty DISPLAY counts as no display. The
    // last two rows have a display and still expect no windows.
    struct {
        const char* display;
        const char* wayland;
        const char* platform;
        const char* script;
        bool wanted;
    } cases[] = {
        {":1", nullptr, nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, nullptr, true},
        {":1", nullptr, "xcb", nullptr, true},
        {nullptr, nullptr, nullptr, nullptr, false},
        {"", nullptr, nullptr, nullptr, false},
        {":1", nullptr, "offscreen", nullptr, false},
        {":1", nullptr, nullptr, "/tmp/run.script", false},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.display, c.wayland, c.platform, c.script};
        for (size_t i = 0; i < 4; ++i) {
            // Each row sets or clears all four variables, so nothing carries over from the row
            // before.
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        EXPECT_EQ(kit::qt::display_wanted(), c.wanted)
            << (c.display ? c.display : "-") << " " << (c.platform ? c.platform : "-") << " "
            << (c.script ? c.script : "-");
    }
    // Puts the environment back for later tests in the same process. A failed EXPECT doesn't leave
    // the test, so this is reached after mismatches too.
    for (size_t i = 0; i < 4; ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

}  // namespace
