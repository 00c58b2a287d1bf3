// Each program's review window on a 1280 x 800 main window of the Qt front
// end, with the example line's data: the picture lies in the drawing area
// above the status bar, every frame and every text inside it, no text over
// another, and text at a size one can read. The review's tool window opens
// beside the plot. With KIT_QT_SHOTS naming a folder, each window's picture
// is saved there.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "engine/braxenol.h"
#include "engine/inv_plot.h"
#include "engine/run_state.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/qcc_plot.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/mirso.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/qcc_review.h"
#include "inloop_inversion/run_state.h"
#include "inversion_files/ivx_data.h"
#include "kit/core/state.h"
#include "kit/core/windows.h"
#include "kit/render/raster.h"
#include "kit/render/text_fit.h"
#include "review_app/review_input.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "tests/kit/ink.h"
#include "review_setup.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;
using kit::render::text_item;

using kit_test::ink;
using kit_test::ink_of;

bool apart(const ink& a, const ink& b) {
    return a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
}

class QtReviewLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!setup_.begin("qt_review_layout", why)) GTEST_SKIP() << why;
        dir_ = setup_.dir();
    }
    void TearDown() override { setup_.end(); }

    // The program's main window at 1280 x 800 with its menu and status bar.
    static void open_main_window(const char* owner, int menu, const char* title) {
        kit::set_resource_owner(owner);
        kit::WInitialise("");
        // 1280 x 800 with the tool windows beside it where the screen allows.
        kit::WindowOpen(7, 0, 0, 1280, 800, menu, title);
        kit::status_bar_parts({200, -1});
    }

    void copy_data(const std::string& from, const std::string& base, std::initializer_list<const char*> exts) {
        setup_.copy_data(from, base, exts);
    }

    // A text centred on a point inside a plot's frame marks that point (a
    // letter at each data point); marks may touch, labels may not.
    static bool is_mark(const text_item& t, const std::vector<kit::render::rect>& frames) {
        if (t.align != 1 || t.valign != 2) return false;
        for (const auto& f : frames)
            if ((f.x2 - f.x1) * (f.y2 - f.y1) < 0.9 && t.at.x > f.x1 && t.at.x < f.x2 && t.at.y > f.y1 &&
                t.at.y < f.y2)
                return true;
        return false;
    }

    // What the user sees of window `handle` as the program left it.
    static void check_picture(int handle, const std::string& where) {
        QMainWindow* win = kit::qt::window_widget(handle);
        auto* canvas = kit::qt::canvas_of(handle);
        ASSERT_NE(canvas, nullptr) << where;
        const int w = canvas->width(), h = canvas->height();
        // The drawing area lies between the menu and the status bar.
        const QRect area(canvas->mapTo(win, QPoint(0, 0)), canvas->size());
        if (win->statusBar()->isVisible()) {
            EXPECT_LT(area.bottom(), win->statusBar()->geometry().top()) << where << ": drawn under the status bar";
        }
        EXPECT_TRUE(win->rect().contains(area)) << where;
        const auto* d = kit::detail::window(handle);
        ASSERT_NE(d, nullptr) << where;
        EXPECT_EQ(d->draw.width, w) << where << ": the program's idea of the drawing area";
        EXPECT_EQ(d->draw.height, h) << where << ": the program's idea of the drawing area";

        const kit::render::display_list drawn = kit::render::fit_texts(d->draw.list, w, h);
        std::vector<kit::render::rect> frames;
        for (const auto& it : drawn.items)
            if (const auto* r = std::get_if<kit::render::rect_item>(&it); r && r->f.pattern != 4) {
                frames.push_back(r->r);
                EXPECT_TRUE(r->r.x1 >= 0 && r->r.y1 >= 0 && r->r.x2 <= 1 && r->r.y2 <= 1)
                    << where << ": a frame reaches out of the drawing area";
            }
        ASSERT_FALSE(frames.empty()) << where << ": no plot drawn";

        // Each text's ink, drawn alone as it stands in the picture.
        struct shown {
            text_item t;
            ink k;
        };
        std::vector<shown> texts;
        for (const auto& it : drawn.items) {
            const auto* t = std::get_if<text_item>(&it);
            if (!t || t->text.empty() || is_mark(*t, frames)) continue;
            kit::render::display_list one;
            one.add(*t);
            const ink k = ink_of(kit::render::rasterise(one, w, h));
            if (k.empty()) continue;
            // The same text drawn again at its place (a station read twice) is one text.
            bool again = false;
            for (const auto& s : texts)
                again = again || (s.t.text == t->text && s.k.left == k.left && s.k.top == k.top &&
                                  s.k.right == k.right && s.k.bottom == k.bottom);
            if (!again) texts.push_back({*t, k});
        }
        ASSERT_FALSE(texts.empty()) << where;
        for (size_t i = 0; i < texts.size(); ++i) {
            const ink& k = texts[i].k;
            const std::string what = where + ": \"" + texts[i].t.text + "\"";
            EXPECT_TRUE(k.left >= 1 && k.top >= 1 && k.right <= w - 2 && k.bottom <= h - 2) << what << " at the edge";
            // Readable: letters some pixels high, not squeezed to a smudge.
            const bool upright = std::fabs(std::fmod(texts[i].t.angle, 180.0)) > 45;
            const int across = upright ? k.right - k.left : k.bottom - k.top;
            EXPECT_GE(across + 1, 6) << what << " is too small to read";
            for (size_t j = 0; j < i; ++j)
                EXPECT_TRUE(apart(k, texts[j].k)) << what << " covers \"" << texts[j].t.text << "\"";
        }
        // Every text shows whole, its letters at least half their width.
        std::vector<text_item> given, shown_texts;
        for (const auto& it : d->draw.list.items)
            if (const auto* t = std::get_if<text_item>(&it); t && !t->text.empty()) given.push_back(*t);
        for (const auto& it : drawn.items)
            if (const auto* t = std::get_if<text_item>(&it); t && !t->text.empty()) shown_texts.push_back(*t);
        ASSERT_EQ(shown_texts.size(), given.size()) << where << ": texts left out";
        for (size_t i = 0; i < given.size(); ++i) {
            EXPECT_EQ(shown_texts[i].text, given[i].text) << where << ": shortened";
            EXPECT_GE(shown_texts[i].cell_width, 0.5 * given[i].cell_width)
                << where << ": \"" << given[i].text << "\" squeezed";
        }
        shoot(handle, where);
    }

    static void shoot(int handle, const std::string& name) {
        const char* dir = std::getenv("KIT_QT_SHOTS");
        if (!dir || !*dir) return;
        QMainWindow* win = kit::qt::window_widget(handle);
        win->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
        for (QDialog* d : win->findChildren<QDialog*>())
            if (d->isVisible()) {
                // The screen with the plot and the tool window beside it.
                auto* s = win->screen();
                s->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/" + name + "_screen.png"));
                break;
            }
    }

    // The tool window the review shows stays clear of the plot it controls
    // where the screen has room beside the plot.
    static void check_beside(int dialog_id, const std::string& where) {
        QDialog* d = kit::qt::dialog_widget(dialog_id);
        ASSERT_NE(d, nullptr) << where;
        const QRect plot = kit::qt::window_widget(0)->frameGeometry();
        const QRect screen = kit::qt::window_widget(0)->screen()->availableGeometry();
        const int room = std::max(screen.right() - plot.right(), plot.left() - screen.left());
        if (room < d->frameGeometry().width()) return;
        EXPECT_FALSE(d->frameGeometry().intersects(plot)) << where << ": the tool window covers the plot";
    }

    static bool shown(int dialog_id) { return review_setup::shown(dialog_id); }
    static void press(int dialog_id, int button) { review_setup::press(dialog_id, button); }

    review_setup setup_;
    fs::path dir_;
};

TEST_F(QtReviewLayout, VeltrisPseudosectionAndDecayCurves) {
    auto& tmd = review_plots::store().tmd_data;
    prg::set(prg::id::veltris);
    copy_data("review_app", "line10_field", {".avg", ".mde", ".stn"});
    open_main_window("veltris", 0, "VELTRIS");
    std::string file = (dir_ / "line10_field.avg").string();
    int32_t status = 0;
    review_app::avg_file::kept_lines kept;
    review_app::tem_read_data(file, status, log_file::shown, kept);
    ASSERT_EQ(status, 0);
    ASSERT_GT(tmd.NTrn, 0);
    int32_t ierr = 0;
    qcs_plot::qcs_allocate(ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);

    int32_t iTrn = 1, iFlag = 0;
    session({{[] { return program_waits() && shown(118); },
              [] {
                  check_picture(0, "veltris_pseudosection");
                  check_beside(118, "veltris_pseudosection");
                  press(118, 1087);
              }}},
            20000);
    qcs_plot::qcs_review(iTrn, iFlag, ierr, log_file::shown);

    iTrn = 2;
    session({{[] { return program_waits() && shown(115); },
              [] {
                  check_picture(0, "veltris_decay");
                  check_beside(115, "veltris_decay");
                  press(115, 1087);
              }}},
            20000);
    review_plots::qcc_plot::qcc_review(iTrn, iFlag, ierr);
}


TEST_F(QtReviewLayout, BraxenolProgressPlot) {
    prg::set(prg::id::braxenol);
    copy_data("review/line10", kLine, {".ivx"});
    void (*volatile entry)() = &engine::braxenol;  // the engine's resources
    ASSERT_NE(entry, nullptr);
    open_main_window("braxenol", 30001, "BRAXENOL");
    std::string file = (dir_ / (std::string(kLine) + ".ivx")).string();
    engine::run_state run;
    ASSERT_EQ(engine::read_model(run.cf, file), 0);
    EXPECT_EQ(run.inv_data.inv_data_allocate(run.cf), 0);
    run.tem_dbdt.observer = engine::inv_plot::iteration_plotter(run);  // as the program
    ASSERT_TRUE(engine::invert_sounding(run, run.cf.NTrn));
    ASSERT_TRUE(settle([] { return kit::qt::canvas_of(0)->isVisible(); }));
    check_picture(0, "braxenol_progress");
}

TEST_F(QtReviewLayout, KasperoReview) {
    prg::set(prg::id::kaspero);
    copy_data("review/line10", kLine, {".ivx", ".m1d"});
    open_main_window("kaspero", 0, "KASPERO");
    std::string file = (dir_ / (std::string(kLine) + ".ivx")).string();
    ivx_data::control_file cf;
    kaspero_model::file_marks marks;
    ASSERT_EQ(kaspero_model::read_model(cf, marks, file), 0);
    std::string date, time;
    review_plots::qcc_window::qcc_plot_initialize(cf, date, time);
    session({{[] { return program_waits() && shown(review_plots::qcc_window::IDD_REVIEW); },
              [] {
                  check_picture(0, "kaspero_review");
                  check_beside(review_plots::qcc_window::IDD_REVIEW, "kaspero_review");
                  press(review_plots::qcc_window::IDD_REVIEW, 1068);
              }}},
            20000);
    EXPECT_EQ(front_end::qcc_plot::qcc_review(cf, marks, file), 0);
}

TEST_F(QtReviewLayout, MirsoReviewAndProgressPlot) {
    prg::set(prg::id::mirso);
    open_main_window("mirso", 0, "MIRSO");
    namespace iv = inloop_inversion::ivx_data;
    const auto run = std::make_unique<inloop_inversion::run_state>();
    const std::string file = setup_.read_mirso_line(*run);
    ASSERT_FALSE(::testing::Test::HasFailure());
    auto& cf = run->cf;
    auto& md = run->md;

    // The plot of the layered inversion's passes: the background model and
    // two restarts of the last sounding, each with its residual.
    const int32_t k = cf.NTrn;
    const auto& r = cf.hTrn[static_cast<std::size_t>(k - 1)];
    std::vector<iv::hm1d> passes;
    for (int pass = 0; pass < 3; ++pass) {
        iv::hm1d m = md.hL1D[static_cast<std::size_t>(k - 1)];
        m.iTrn = k;
        m.NTW = std::min(r.NTW, iv::MTW);
        for (int32_t i = 0; i < m.NTW; ++i) {
            m.fTime[static_cast<std::size_t>(i)] = r.FTWC[static_cast<std::size_t>(i)];
            m.fCalc[static_cast<std::size_t>(i)] = r.FNVMOD[static_cast<std::size_t>(i)] * (1.0f + 0.05f * pass);
        }
        for (int32_t j = 0; j < m.NLayer; ++j) m.fRes[static_cast<std::size_t>(j)] *= 1.0f + 0.3f * pass;
        m.fMisfit = 2.5f - pass;
        passes.push_back(m);
    }
    int32_t status = 0;
    inloop_inversion::m1d_plot::m1d_plot_show(cf, md, run->m1d_plot, 3, passes, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(settle([] { return kit::qt::canvas_of(0)->isVisible(); }));
    check_picture(0, "mirso_progress");

    namespace qp = inloop_inversion::qcc_plot;
    session({{[] { return program_waits() && shown(qp::IDD_REVIEW); },
              [] {
                  check_picture(0, "mirso_review");
                  check_beside(qp::IDD_REVIEW, "mirso_review");
                  press(qp::IDD_REVIEW, 1075);
              }}},
            20000);
    qp::qcc_review(*run, file, status);
}

}  // namespace
