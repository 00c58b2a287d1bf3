#include "kit/qt/choose.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "kit/qt/front_end_qt.h"

namespace kit {

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool choose_front_end() { return qt::display_wanted() && qt::install(); }

namespace qt {

bool display_wanted() {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
    if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && std::string(p) == "offscreen") return false;
    return !set("TEM_KIT_SCRIPT");
}

bool install() {
    if (running()) return true;
    if (auto* app = QCoreApplication::instance()) {
        // An application made for pictures alone (offscreen) cannot show windows.
        if (!qobject_cast<QApplication*>(app) || QGuiApplication::platformName() == "offscreen") return false;
    } else {
        // The platforms to try, the offscreen one last: a display that cannot
        // be reached leaves the run headless instead of ending it.
        static std::string platforms;
        if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && *p) platforms = p;
        else platforms = set("WAYLAND_DISPLAY") ? "wayland;xcb" : "xcb";
        if (platforms.find("offscreen") == std::string::npos) platforms += ";offscreen";
        static char a0[] = "kit", a1[] = "-platform";
        static char* argv[] = {a0, a1, platforms.data(), nullptr};
        static int argc = 3;
        // Lives for the rest of the process, as Qt expects of its application object.
        new QApplication(argc, argv);
        // Qt has set the process locale from the environment: numbers keep
        // their decimal point in C's functions and in the widgets alike.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(QLocale::c());
        if (QGuiApplication::platformName() == "offscreen") return false;
    }
    install_front_end(std::make_unique<front>());
    return true;
}

}  // namespace qt

}  // namespace kit
