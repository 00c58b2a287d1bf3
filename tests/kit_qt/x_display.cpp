/*
 * Gives a test process an Xvfb server of its own, starts the Qt front end on it, and drives and
 * inspects the windows there. start_display does the work on its first call and answers later
 * calls from the kept result, while launch and stop_server share the server's pid through a
 * file-level variable. begin_test and end_test clear the kit's state around each test. The input
 * helpers go through Qt events, and session and settle wait for conditions while those events run.
 * screenshot and headless_png return the same pixel format, so differing_pixels can compare them.
 */
#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QEventLoop>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kit/core/state.h"
#include "kit/qt/choose.h"

namespace kit_qt_test {

namespace {

// Above 0 only while a child is still to be reaped. Once waitpid has collected it the value
// returns to 0, so that stop_server cannot signal a pid the system has reused.
pid_t server = 0;
bool tried = false;
bool ready = false;
std::string failure;

void stop_server() {
    // The prefix limits the recursive delete to a directory made from the mkdtemp template in
    // start_display. A runtime directory inherited from the user's session stays, for instance
    // when launch fails before the variable is replaced.
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && std::string(r).rfind("/tmp/kit-qt-test-", 0) == 0)
        std::filesystem::remove_all(r);
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = 0;
    }
}

// Xvfb picks a free display itself and writes its number to a pipe when it
// accepts connections (-displayfd), so parallel test processes never clash.
bool launch(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) {
        failure = "no pipe";
        return false;
    }
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        failure = "no fork";
        return false;
    }
    if (pid == 0) {
        // The server goes when the test process goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl. If it died between fork and
        // prctl, the parent pid has already changed, and the child leaves by itself.
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // The write end stays open across exec, so its number can be passed on the command line.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-screen", "1", "1280x800x24", "-screen", "2",
               "1920x1080x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // _exit skips the atexit handlers and the stdio buffers that the child copied from the
        // test process.
        _exit(127);
    }
    // With the parent's copy closed, read returns 0 once the child's end is gone, instead of
    // waiting for a writer that is the parent itself.
    close(fds[1]);
    server = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 10000;) {
        int r = poll(&p, 1, 100);
        // Each round counts as 100 ms even when poll returns early, so there are at most 100
        // rounds, about 10 seconds. The number may arrive in pieces, hence the search for the
        // newline.
        waited += 100;
        if (r > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            server = 0;
            failure = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed"
                                                                       : "Xvfb did not start";
            close(fds[0]);
            return false;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        failure = "Xvfb gave no display number";
        // The child may still be running here, so it is stopped and reaped before the failure is
        // reported.
        stop_server();
        return false;
    }
    display = ":" + number;
    return true;
}

}  // namespace

bool start_display(std::string& why) {
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated: later calls return the same
        // reason.
        tried = true;
        std::string display;
        if (launch(display)) {
            std::atexit(stop_server);
            // The environment must be complete before choose_front_end, since Qt reads DISPLAY and
            // QT_QPA_PLATFORM when its application object is created.
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("TEM_KIT_SCRIPT");
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            static char runtime[] = "/tmp/kit-qt-test-XXXXXX";
            if (mkdtemp(runtime)) setenv("XDG_RUNTIME_DIR", runtime, 1);
            ready = kit::choose_front_end();
            if (!ready) failure = "the Qt front end did not start on " + display;
        }
    }
    why = failure;
    return ready;
}

void begin_test() {
    // A test that hangs ends its process well within the suite's patience.
    alarm(60);
    if (auto* f = kit::qt::running()) f->forget_all();
    kit::script::reset();
}

void end_test() {
    if (auto* f = kit::qt::running()) f->forget_all();
    kit::script::reset();
    alarm(0);
}

// Texts must match exactly, including any "&" mnemonic. A failed ASSERT returns from this helper
// only; the calling test goes on.
void choose_from_menu_bar(QMainWindow* w, const QString& bar_text, const QString& item_text) {
    QMenuBar* bar = w->menuBar();
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == bar_text) top = a;
    ASSERT_NE(top, nullptr) << bar_text.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    // An entry without a popup is itself the command, already triggered by the click; item_text is
    // then unused.
    if (!menu) return;
    ASSERT_TRUE(settle([&] { return menu->isVisible(); }));
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == item_text) item = a;
    ASSERT_NE(item, nullptr) << item_text.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// QKeyEvent does not derive the text from the key, so it is built here: Key_A has the value 65,
// "A", and becomes "a" without Shift.
void press_key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QString text;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        text = QChar(static_cast<char16_t>(key));
        text = (mods & Qt::ShiftModifier) ? text.toUpper() : text.toLower();
    } else if (key == Qt::Key_Escape) {
        text = QChar(27);
    } else if (key == Qt::Key_Return) {
        text = QChar(13);
    }
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

bool program_waits() {
    auto* f = kit::qt::running();
    return f && f->waiting();
}

void session(std::vector<step> steps, int ms) {
    auto* timer = new QTimer(qApp);
    auto next = std::make_shared<size_t>(0);
    // Fixed once, so `ms` is the budget of the whole session, not of each step.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, next, end, steps = std::move(steps)] {
        if (*next >= steps.size()) {
            // The timer is inside its own signal here, so deletion waits for the event loop.
            timer->deleteLater();
            return;
        }
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "step " << *next + 1 << " of the session never came";
            timer->stop();
            timer->deleteLater();
            if (auto* w = kit::qt::window_widget(0)) w->close();
            return;
        }
        if (!steps[*next].when()) return;
        const size_t i = (*next)++;
        timer->stop();  // an action may run a modal dialog's loop
        steps[i].act();
        timer->start();
    });
    timer->start(10);
}

QImage screenshot(int handle) {
    QMainWindow* w = kit::qt::window_widget(handle);
    auto* c = kit::qt::canvas_of(handle);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    const auto grab = [&] {
        c->repaint();
        const QPoint at = c->mapTo(w, QPoint(0, 0));
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), c->width(), c->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // A panel shown over the canvas paints when its events come round: on a
    // busy machine the first grab caught it still black. Grab until two in
    // a row agree.
    QImage last = grab();
    // At most 20 rounds of 25 ms; after that the latest grab is returned even if no two agreed.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(25);
        QImage next = grab();
        if (next == last) break;
        last = std::move(next);
    }
    return last;
}

QImage headless_png(int handle) {
    // The pid and handle keep parallel processes and different windows from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kit_qt_" + std::to_string(getpid()) + "_" + std::to_string(handle) + ".png"))
                                 .string();
    EXPECT_TRUE(kit::save_window_png(handle, path));
    QImage img(QString::fromStdString(path));
    std::filesystem::remove(path);
    return img.convertToFormat(QImage::Format_RGB32);
}

int differing_pixels(const QImage& a, const QImage& b) {
    // Images of different size give one more than a's pixel count, which no equal-sized pair can
    // reach: 10x10 against 10x11 gives 101.
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

bool settle(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (auto* f = kit::qt::running()) f->flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Checked after the events and before the deadline, so even `ms` = 0 gets one full round.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        // A short event loop instead of a sleep keeps events flowing during the pause.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

received next_message(int ms) {
    kit::WMessageTimer(ms, guard_timer);
    received r;
    kit::WMessage(r.type, r.msg);
    // Removed whether or not it fired, so that a leftover guard cannot turn up as a message in a
    // later wait.
    kit::detail::st().timers.erase(guard_timer);
    return r;
}

}  // namespace kit_qt_test
