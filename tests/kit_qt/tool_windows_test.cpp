// The tool windows of the reviews stand beside the plot they work on and
// never over it, on a 1280 x 800 and a 1920 x 1080 screen, with the main
// window at the size the program gives it and maximised: beside the main
// window where the screen has room, else in the room the plot leaves. A
// program started from another opens its window clear of the other's.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/qcc_plot.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/mirso.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/qcc_review.h"
#include "inloop_inversion/run_state.h"
#include "inversion_files/ivx_data.h"
#include "kit/core/os.h"
#include "kit/core/windows.h"
#include "review_app/review_input.h"
#include "review_app/tmd_avg.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "sections/grd_plot.h"
#include "review_setup.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;

struct screen_case {
    int width, height;
    bool maximised;
};

void PrintTo(const screen_case& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.maximised ? ", maximised" : "");
}

std::string case_name(const ::testing::TestParamInfo<screen_case>& i) {
    return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) +
           (i.param.maximised ? "_maximised" : "");
}

class QtToolWindows : public ::testing::TestWithParam<screen_case> {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        QScreen* chosen = nullptr;
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry().size() == QSize(GetParam().width, GetParam().height)) chosen = s;
        if (!chosen) GTEST_SKIP() << "no screen of that size on the test display";
        ASSERT_TRUE(setup_.begin("qt_tool_windows", why)) << why;
        kit::qt::running()->use_screen(chosen);
        dir_ = setup_.dir();
    }
    void TearDown() override {
        if (kit::qt::running()) kit::qt::running()->use_screen(nullptr);
        unsetenv("TEM_OPENER_WINDOW");
        setup_.end();
    }

    // The main window as the programs open it: 5:4 within 85 % of the
    // screen's height, at the kit's place; maximised when the case says so.
    void open_main_window(const char* owner, const char* title) {
        kit::set_resource_owner(owner);
        kit::WInitialise("");
        const int W = kit::WInfoScreen(kit::ScreenWidth), H = kit::WInfoScreen(kit::ScreenHeight);
        const int h0 = static_cast<int>(std::floor(0.85 * H));
        kit::WindowOpen(7, -1, -1, std::min(W, static_cast<int>(std::floor(1.25 * h0))),
                        std::min(h0, static_cast<int>(std::floor(0.8 * W))), 0, title);
        kit::status_bar_parts({200, -1});
        QMainWindow* w = kit::qt::window_widget(0);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->screen()->geometry().size(), QSize(GetParam().width, GetParam().height));
        if (GetParam().maximised) {
            // No window manager on the test display: the window takes the
            // screen as one would give it.
            w->setWindowState(Qt::WindowMaximized);
            w->setGeometry(w->screen()->availableGeometry());
            ASSERT_TRUE(settle([w] { return w->frameGeometry() == w->screen()->availableGeometry(); }));
        }
    }

    void copy_data(const std::string& from, const std::string& base, std::initializer_list<const char*> exts) {
        setup_.copy_data(from, base, exts);
    }
    static bool shown(int dialog_id) { return review_setup::shown(dialog_id); }
    static void press(int dialog_id, int button) { review_setup::press(dialog_id, button); }

    // The tool window lies on the screen and off the plot it works on (the
    // whole drawing area of the main window), and the plot keeps most of
    // the window.
    void check_clear(int dialog_id, const std::string& where) {
        QDialog* d = kit::qt::dialog_widget(dialog_id);
        ASSERT_NE(d, nullptr) << where;
        ASSERT_TRUE(settle([d] { return d->isVisible(); })) << where;
        QMainWindow* main = kit::qt::window_widget(0);
        auto* c = kit::qt::canvas_of(0);
        const QRect plot(c->mapToGlobal(QPoint(0, 0)), c->size());
        const QRect tool = d->frameGeometry();
        const QRect screen = main->screen()->availableGeometry();
        EXPECT_FALSE(tool.intersects(plot)) << where << ": the tool window " << tool.x() << "," << tool.y() << " "
                                            << tool.width() << "x" << tool.height() << " covers the plot "
                                            << plot.x() << "," << plot.y() << " " << plot.width() << "x"
                                            << plot.height();
        EXPECT_TRUE(screen.contains(tool)) << where << ": the tool window runs off the screen";
        EXPECT_TRUE(screen.contains(main->frameGeometry())) << where << ": the main window runs off the screen";
        EXPECT_GE(plot.width(), main->width() / 2) << where << ": the plot gave up most of the window";
        // The program knows the plot's size as shown.
        EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), c->width()) << where;
        // With KIT_QT_SHOTS naming a folder, the screen is saved there.
        if (const char* dir = std::getenv("KIT_QT_SHOTS"); dir && *dir) {
            std::string name = where;
            for (char& ch : name)
                if (ch == ' ') ch = '_';
            const auto& p = GetParam();
            name += "_" + std::to_string(p.width) + (p.maximised ? "_max" : "");
            QTest::qWait(100);
            main->screen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
        }
    }

    // Veltris's example line, read as the program reads it.
    void read_veltris_line() {
        auto& tmd = review_plots::store().tmd_data;
        prg::set(prg::id::veltris);
        copy_data("review_app", "line10_field", {".avg", ".mde", ".stn"});
        open_main_window("veltris", "VELTRIS");
        // Read without the survey configuration.
        std::string file = (dir_ / "line10_field.avg").string();
        int32_t status = 0;
        review_app::avg_file::kept_lines kept;
        review_app::tem_read_data(file, status, log_file::shown, kept);
        ASSERT_EQ(status, 0);
        ASSERT_GT(tmd.NTrn, 0);
    }

    review_setup setup_;
    fs::path dir_;
};

TEST_P(QtToolWindows, KasperoReview) {
    prg::set(prg::id::kaspero);
    copy_data("review/line10", kLine, {".ivx", ".m1d"});
    open_main_window("kaspero", "KASPERO");
    std::string file = (dir_ / (std::string(kLine) + ".ivx")).string();
    ivx_data::control_file cf;
    kaspero_model::file_marks marks;
    ASSERT_EQ(kaspero_model::read_model(cf, marks, file), 0);
    std::string date, time;
    review_plots::qcc_window::qcc_plot_initialize(cf, date, time);
    session({{[] { return program_waits() && shown(review_plots::qcc_window::IDD_REVIEW); },
              [this] {
                  check_clear(review_plots::qcc_window::IDD_REVIEW, "kaspero review");
                  if (!GetParam().maximised) {
                      // Maximised while the tool window is up: it keeps clear.
                      QMainWindow* w = kit::qt::window_widget(0);
                      w->setWindowState(Qt::WindowMaximized);
                      w->setGeometry(w->screen()->availableGeometry());
                      QDialog* d = kit::qt::dialog_widget(review_plots::qcc_window::IDD_REVIEW);
                      auto* c = kit::qt::canvas_of(0);
                      EXPECT_TRUE(settle([d, c] {
                          return !d->frameGeometry().intersects(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
                      }, 3000));
                      check_clear(review_plots::qcc_window::IDD_REVIEW, "kaspero review, maximised meanwhile");
                  }
                  press(review_plots::qcc_window::IDD_REVIEW, 1068);
              }}},
            20000);
    EXPECT_EQ(front_end::qcc_plot::qcc_review(cf, marks, file), 0);
    // The plot has its whole window again once the tool window is gone.
    EXPECT_TRUE(settle([] { return kit::qt::canvas_of(0)->width() == kit::qt::window_widget(0)->width(); }));
}

TEST_P(QtToolWindows, MirsoReview) {
    prg::set(prg::id::mirso);
    open_main_window("mirso", "MIRSO");
    namespace qp = inloop_inversion::qcc_plot;
    const auto run = std::make_unique<inloop_inversion::run_state>();
    const std::string file = setup_.read_mirso_line(*run);
    ASSERT_FALSE(HasFailure());
    int32_t status = 0;
    session({{[] { return program_waits() && shown(qp::IDD_REVIEW); },
              [this] {
                  check_clear(qp::IDD_REVIEW, "mirso review");
                  press(qp::IDD_REVIEW, 1075);
              }}},
            20000);
    qp::qcc_review(*run, file, status);
}

TEST_P(QtToolWindows, VeltrisPseudosectionAndDecayCurves) {
    read_veltris_line();
    int32_t ierr = 0;
    qcs_plot::qcs_allocate(ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);
    int32_t iTrn = 1, iFlag = 0;
    session({{[] { return program_waits() && shown(118); },
              [this] {
                  check_clear(118, "veltris pseudosection");
                  press(118, 1087);
              }}},
            20000);
    qcs_plot::qcs_review(iTrn, iFlag, ierr, log_file::shown);
    iTrn = 2;
    session({{[] { return program_waits() && shown(115); },
              [this] {
                  check_clear(115, "veltris decay curves");
                  press(115, 1087);
              }}},
            20000);
    review_plots::qcc_plot::qcc_review(iTrn, iFlag, ierr);
}

TEST_P(QtToolWindows, VeltrisAverageRepeats) {
    read_veltris_line();
    int32_t status = 0;
    session({{[] { return program_waits() && shown(109); },
              [this] {
                  check_clear(109, "veltris average repeats");
                  press(109, 1010);
              }}},
            20000);
    review_app::tmd_avg::repeats groups;
    review_app::tmd_avg::tmd_average_dialog(groups, status);
}

// The engine started from the front end opens its window at the kit's
// place as the front end's does: not over it, and over as little of it as
// the screen allows.
TEST_P(QtToolWindows, StartedProgramOpensClearOfItsOpener) {
    const int W = GetParam().width, H = GetParam().height;
    const int h0 = static_cast<int>(std::floor(0.85 * H));
    const int w = std::min(W, static_cast<int>(std::floor(1.25 * h0))), h = std::min(h0, static_cast<int>(std::floor(0.8 * W)));
    const QRect opener((W - w) / 2, (H - h) / 2, w, h);
    const std::string v = std::to_string(opener.x()) + " " + std::to_string(opener.y()) + " " +
                          std::to_string(opener.width()) + " " + std::to_string(opener.height());
    setenv("TEM_OPENER_WINDOW", v.c_str(), 1);
    kit::WInitialise("");
    kit::WindowOpen(7, -1, -1, w, h, 0, "BRAXENOL");
    QMainWindow* win = kit::qt::window_widget(0);
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(settle([win] { return win->isVisible(); }));
    const QRect mine = win->frameGeometry();
    EXPECT_NE(mine.topLeft(), opener.topLeft());
    EXPECT_TRUE(win->screen()->availableGeometry().contains(mine));
    const int room = (W - w) / 2;  // the screen on either side of the opener
    const QRect both = mine.intersected(opener);
    EXPECT_LE(both.width(), std::max(0, w - room)) << "covers more of the opener than it must";
    EXPECT_EQ(kit::WInfoWindow(kit::WindowXPos), mine.x());
}

// Pantero's |Gradient| plot is computed from the section in the main
// window: it opens beside it, not over it, its shape kept. Where the screen
// has no room for it beside the section even at three quarters of its size,
// it keeps its size (its texts would not fit smaller) at the screen's far
// edge, the section moved to the other. A maximised main window leaves no
// room beside.
TEST_P(QtToolWindows, PanteroGradientBesideItsSection) {
    if (GetParam().maximised) GTEST_SKIP() << "a maximised window leaves no room beside it";
    open_main_window("pantero", "PANTERO");
    auto* c = kit::qt::canvas_of(0);
    const int32_t w0 = kit::WInfoWindow(kit::WindowWidth), h0 = kit::WInfoWindow(kit::WindowHeight);
    int32_t handle = -1;
    grd_plot::open_review_window(handle, "|Gradient| Plot", 30002);
    ASSERT_GE(handle, 0);
    QMainWindow* grad = kit::qt::window_widget(handle);
    ASSERT_NE(grad, nullptr);
    ASSERT_TRUE(settle([grad] { return grad->isVisible(); }));
    QMainWindow* main = kit::qt::window_widget(0);
    const QRect section(c->mapToGlobal(QPoint(0, 0)), c->size());
    const QRect screen = main->screen()->availableGeometry();
    // What the plot asks for: 85 % of the screen's height, in its shape.
    const int sh = kit::WInfoScreen(kit::ScreenHeight), sw = kit::WInfoScreen(kit::ScreenWidth);
    const int asked = std::min(sw, static_cast<int>(std::floor(1.25 * std::floor(0.85 * sh))));
    if (grad->width() >= asked * 3 / 4 && screen.width() >= main->frameGeometry().width() + grad->frameGeometry().width()) {
        EXPECT_FALSE(grad->frameGeometry().intersects(section));
        EXPECT_FALSE(grad->frameGeometry().intersects(main->frameGeometry()));
    } else {
        // No room beside: at its size, as far from the section as the screen allows.
        EXPECT_GE(grad->width(), asked * 3 / 4);
        EXPECT_EQ(main->frameGeometry().left(), screen.left());
        EXPECT_EQ(grad->frameGeometry().right(), screen.right());
    }
    EXPECT_GE(grad->width(), asked * 3 / 4);
    EXPECT_TRUE(screen.contains(grad->frameGeometry()));
    EXPECT_TRUE(screen.contains(main->frameGeometry()));
    // The section keeps its size, and the gradient plot about its shape.
    EXPECT_EQ(c->width(), w0);
    EXPECT_EQ(c->height(), h0);
    EXPECT_NEAR(static_cast<double>(grad->width()) / grad->height(), 1.25, 0.05);
    if (const char* dir = std::getenv("KIT_QT_SHOTS"); dir && *dir) {
        QTest::qWait(100);
        main->screen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/pantero_gradient_beside_" +
                                                                  std::to_string(GetParam().width) + ".png"));
    }
    kit::WindowCloseChild(handle);
}

// The environment a started program gets names the window of the program
// that started it.
TEST_P(QtToolWindows, StartedProgramIsToldOfItsOpener) {
    kit::WInitialise("");
    kit::WindowOpen(7, 10, 20, 300, 200, 0, "OPENER");
    QMainWindow* win = kit::qt::window_widget(0);
    ASSERT_TRUE(settle([win] { return win->isVisible(); }));
    const std::string out = (dir_ / "env.txt").string();
    kit::IOsCommand({"sh", "-c", "printf '%s' \"$TEM_OPENER_WINDOW\" > '" + out + "'"}, kit::cmd_wait);
    std::ifstream in(out);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, std::to_string(win->x()) + " " + std::to_string(win->y()) + " 300 200");
}

INSTANTIATE_TEST_SUITE_P(, QtToolWindows,
                         ::testing::Values(screen_case{1280, 800, false}, screen_case{1280, 800, true},
                                           screen_case{1920, 1080, false}, screen_case{1920, 1080, true}),
                         case_name);

}  // namespace
