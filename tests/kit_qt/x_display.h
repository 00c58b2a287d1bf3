// The Qt front end's tests run on an X server of their own (Xvfb, started
// once per test process), so that the rest of the suite stays offscreen.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <chrono>
#include <functional>
#include <string>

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

// Processes events until `done` holds or `ms` pass; whether it held.
bool settle(const std::function<bool()>& done, int ms = 3000);

// The next message, or a timer message (id 99) after `ms` when none comes.
struct received {
    int32_t type = 0;
    kit::message msg;
};
received next_message(int ms = 3000);
inline constexpr int guard_timer = 99;

}  // namespace kit_qt_test
