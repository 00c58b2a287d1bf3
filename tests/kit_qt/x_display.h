// The Qt front end's tests run on an X server of their own (Xvfb, started
// once per test process), so that the rest of the suite stays offscreen.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/qt/front_end_qt.h"

namespace kit_qt_test {

// Starts the X server and the Qt front end on it (once); false, with the
// reason, when that cannot be done.
bool start_display(std::string& why);

// Test fixture base: a fresh kit with the Qt front end, and a watchdog that
// ends a test process that hangs.
void begin_test();
void end_test();

// Runs `action` from Qt's event loop once the program waits (for example
// inside WMessage or a modal dialog).
inline void soon(std::function<void()> action, int ms = 0) {
    QTimer::singleShot(ms, qApp, std::move(action));
}

// A key press and release sent to a widget as the window system would.
void press_key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {});

// A user's session: each step's action runs once its condition holds,
// checked while the program runs Qt's events; a step that never comes
// within `ms` fails the test and closes the main window (a close request
// for the program).
struct step {
    std::function<bool()> when;
    std::function<void()> act;
};
void session(std::vector<step> steps, int ms = 5000);
// The program waits for input.
bool program_waits();

// What the screen shows of a window's client area, and the headless PNG of
// the window's display list.
QImage screenshot(int handle);
QImage headless_png(int handle);
// Pixels in which the two differ.
int differing_pixels(const QImage& a, const QImage& b);

// Chooses a menu command as a user does, with the mouse: the menu bar
// entry, then (when it opens a popup) the popup's entry.
void choose_from_menu_bar(QMainWindow* w, const QString& bar_text, const QString& item_text);

// Processes events until `done` holds or `ms` pass; whether it held.
bool settle(const std::function<bool()>& done, int ms = 15000);

// The next message, or a timer message (id 99) after `ms` when none comes.
struct received {
    int32_t type = 0;
    kit::message msg;
};
received next_message(int ms = 3000);
inline constexpr int guard_timer = 99;

}  // namespace kit_qt_test
