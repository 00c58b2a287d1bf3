// No text of a review picture is crossed by what the picture plots: the
// header blocks, titles and legends of Kaspero's review, Braxenol's and
// Mirso's progress plots and Mirso's review, and the title blocks of the
// plan views, stand where no data or model curve, error bar, marker or
// loop runs. Each picture is drawn with the example line's data in a
// 1280 x 800 main window and looked at as the window shows it there and
// in the drawing area of a 1920 x 1080 screen.
#include <gtest/gtest.h>

#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <algorithm>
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
#include "kit/render/png.h"
#include "kit/render/raster.h"
#include "kit/render/text_fit.h"
#include "kit/render/vector.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_app.h"
#include "review_plots/qcm_plot.h"
#include "review_setup.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;
namespace kr = kit::render;

// A 1920 x 1080 screen's main window less its menu and status bars.
constexpr int kWideW = 1920, kWideH = 1020;

class ReviewTextsClear : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!setup_.begin("review_texts_clear", why)) GTEST_SKIP() << why;
    }
    void TearDown() override { setup_.end(); }

    static void open_main_window(const char* owner, int menu, const char* title) {
        kit::set_resource_owner(owner);
        kit::WInitialise("");
        kit::WindowOpen(7, 0, 0, 1280, 800, menu, title);
        kit::status_bar_parts({200, -1});
    }

    std::string copy_data(const std::string& base, std::initializer_list<const char*> exts) {
        setup_.copy_data("review/line10", base, exts);
        return (setup_.dir() / (base + *exts.begin())).string();
    }

    // Whether the segment a-b (pixels) runs through the box.
    static bool through(const kr::text_box& b, kr::vpoint a, kr::vpoint c) {
        return kr::clip_segment(a, c, b.x1, b.y1, b.x2, b.y2);
    }

    // Every text of window 0's picture at w x h pixels against every line,
    // polyline and marker drawn there (frames excepted: a text may stand
    // inside a frame), each line as far as its clip lets it show.
    static void expect_clear_at(int w, int h, const std::string& where) {
        const auto* d = kit::detail::window(0);
        ASSERT_NE(d, nullptr);
        const kr::display_list drawn = kr::fit_texts(d->draw.list, w, h);
        const auto px = [&](const kr::point& p) { return kr::vpoint{p.x * w, (1.0 - p.y) * h}; };
        struct seg {
            kr::vpoint a, b;
        };
        std::vector<seg> lines;
        const auto add = [&](kr::point a, kr::point b, const kr::pen& p) {
            kr::vpoint u{a.x, a.y}, v{b.x, b.y};
            if (p.clip && !kr::clip_segment(u, v, p.clip->x1, p.clip->y1, p.clip->x2, p.clip->y2)) return;
            lines.push_back({px({u.x, u.y}), px({v.x, v.y})});
        };
        std::vector<kr::text_box> marks;
        std::vector<const kr::text_item*> texts;
        for (const auto& it : drawn.items) {
            if (const auto* l = std::get_if<kr::line_item>(&it)) add(l->a, l->b, l->p);
            if (const auto* l = std::get_if<kr::polyline_item>(&it))
                for (std::size_t i = 1; i < l->points.size(); ++i) add(l->points[i - 1], l->points[i], l->p);
            if (const auto* m = std::get_if<kr::marker_item>(&it)) {
                const kr::vpoint c = px(m->at);
                const double r = 0.5 * m->size * h;
                if (!m->p.clip || (m->at.x >= m->p.clip->x1 && m->at.x <= m->p.clip->x2 &&
                                   m->at.y >= m->p.clip->y1 && m->at.y <= m->p.clip->y2))
                    marks.push_back({c.x - r, c.y - r, c.x + r, c.y + r});
            }
            if (const auto* t = std::get_if<kr::text_item>(&it); t && !t->text.empty()) texts.push_back(t);
        }
        if (const char* dir = std::getenv("KIT_QT_SHOTS"); dir && *dir)
            kr::write_png(std::string(dir) + "/" + where + "_" + std::to_string(w) + ".png", kr::rasterise(drawn, w, h));
        ASSERT_FALSE(lines.empty()) << where << ": nothing plotted";
        ASSERT_FALSE(texts.empty()) << where << ": no texts";
        for (const kr::text_item* t : texts) {
            kr::text_box b = kr::ink_box(*t, w, h);
            if (b.x2 <= b.x1) continue;
            // A line that only touches the ink's outermost pixels does not cross it.
            b = {b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1};
            const std::string what = where + " at " + std::to_string(w) + "x" + std::to_string(h) + ": \"" +
                                     t->text + "\"";
            bool crossed = false;
            for (const seg& s : lines) crossed = crossed || through(b, s.a, s.b);
            EXPECT_FALSE(crossed) << what << " is crossed by a line";
            bool covered = false;
            for (const kr::text_box& m : marks)
                covered = covered || (m.x1 < b.x2 && b.x1 < m.x2 && m.y1 < b.y2 && b.y1 < m.y2);
            EXPECT_FALSE(covered) << what << " is covered by a marker";
        }
    }

    static void expect_clear(const std::string& where) {
        auto* canvas = kit::qt::canvas_of(0);
        ASSERT_NE(canvas, nullptr);
        expect_clear_at(canvas->width(), canvas->height(), where);
        expect_clear_at(kWideW, kWideH, where);
    }

    static bool shown(int dialog_id) { return review_setup::shown(dialog_id); }
    static void close_tool(int dialog_id, int button) {
        QDialog* d = kit::qt::dialog_widget(dialog_id);
        ASSERT_NE(d, nullptr);
        auto* b = d->findChild<QPushButton*>(QString::number(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    review_setup setup_;
};

TEST_F(ReviewTextsClear, KasperoReviewAndPlanView) {
    prg::set(prg::id::kaspero);
    std::string file = copy_data(kLine, {".ivx", ".m1d"});
    open_main_window("kaspero", 0, "KASPERO");
    ivx_data::control_file cf;
    kaspero_model::file_marks marks;
    ASSERT_EQ(kaspero_model::read_model(cf, marks, file), 0);
    ASSERT_EQ(review_plots::qcm_plot::plot_map_view(cf, file), 0);
    expect_clear("kaspero_plan");

    std::string date, time;
    review_plots::qcc_window::qcc_plot_initialize(cf, date, time);
    session({{[] { return program_waits() && shown(review_plots::qcc_window::IDD_REVIEW); },
              [] {
                  expect_clear("kaspero_review");
                  close_tool(review_plots::qcc_window::IDD_REVIEW, 1068);
              }}},
            20000);
    EXPECT_EQ(front_end::qcc_plot::qcc_review(cf, marks, file), 0);
}

TEST_F(ReviewTextsClear, BraxenolProgressPlot) {
    prg::set(prg::id::braxenol);
    std::string file = copy_data(kLine, {".ivx"});
    void (*volatile entry)() = &engine::braxenol;  // the engine's resources
    ASSERT_NE(entry, nullptr);
    open_main_window("braxenol", 30001, "BRAXENOL");
    engine::run_state run;
    ASSERT_EQ(engine::read_model(run.cf, file), 0);
    EXPECT_EQ(run.inv_data.inv_data_allocate(run.cf), 0);
    run.tem_dbdt.observer = engine::inv_plot::iteration_plotter(run);  // as the program
    ASSERT_TRUE(engine::invert_sounding(run, run.cf.NTrn));
    expect_clear("braxenol_progress");
}

TEST_F(ReviewTextsClear, MirsoReviewAndProgressPlot) {
    prg::set(prg::id::mirso);
    std::string file = copy_data(kLine, {".ivx", ".m1d"});
    copy_data(std::string(kLine) + "L", {".m1d"});
    open_main_window("mirso", 0, "MIRSO");
    namespace iv = inloop_inversion::ivx_data;
    const auto run = std::make_unique<inloop_inversion::run_state>();
    auto& cf = run->cf;
    auto& md = run->md;
    ASSERT_EQ(inloop_inversion::read_model(cf, md, file), 0);
    ASSERT_EQ(iv::m1d_read(cf, md, (setup_.dir() / (std::string(kLine) + "L.m1d")).string()), 0);
    // Each model's response: the observed transient scaled a little.
    for (auto* models : {&md.hS1D, &md.hL1D})
        for (std::size_t q = 0; q < models->size(); ++q) {
            iv::hm1d& m = (*models)[q];
            const auto& r = cf.hTrn[q];
            m.NTW = std::min(r.NTW, iv::MTW);
            for (int32_t i = 0; i < m.NTW; ++i) {
                m.fTime[static_cast<std::size_t>(i)] = r.FTWC[static_cast<std::size_t>(i)];
                m.fCalc[static_cast<std::size_t>(i)] = r.FNVOBS[static_cast<std::size_t>(i)] * 1.02f;
            }
            m.fMisfit = models == &md.hS1D ? 1.21f : 1.05f;
        }
    // Nine passes, as many as one station's layered inversion shows.
    const int32_t k = cf.NTrn;
    std::vector<iv::hm1d> passes;
    for (int pass = 0; pass < 9; ++pass) {
        iv::hm1d m = md.hL1D[static_cast<std::size_t>(k - 1)];
        m.iTrn = k;
        for (int32_t j = 0; j < m.NLayer; ++j) m.fRes[static_cast<std::size_t>(j)] *= 1.0f + 0.2f * pass;
        m.fMisfit = 9.0f - pass;
        passes.push_back(m);
    }
    int32_t status = 0;
    inloop_inversion::m1d_plot::m1d_plot_show(cf, md, run->m1d_plot, static_cast<int32_t>(passes.size()), passes, status);
    ASSERT_EQ(status, 0);
    expect_clear("mirso_progress");

    namespace qp = inloop_inversion::qcc_plot;
    session({{[] { return program_waits() && shown(qp::IDD_REVIEW); },
              [] {
                  expect_clear("mirso_review");
                  close_tool(qp::IDD_REVIEW, 1075);
              }}},
            20000);
    qp::qcc_review(*run, file, status);
}

TEST_F(ReviewTextsClear, QuolaPlanView) {
    prg::set(prg::id::quola);
    open_main_window("quola", 0, "QUOLA");
    int32_t st = 0;
    m1d_data::model md;
    m1d_data::initmodel(md, st);
    ASSERT_EQ(st, 0);
    // A loop that fills the map to its top, with receivers inside and out.
    md.TXDX = 400.0f;
    md.TXDY = 400.0f;
    md.NRX = 3;
    for (int i = 0; i < 3; ++i) {
        md.XRX[static_cast<std::size_t>(i)] = -100.0f + 250.0f * static_cast<float>(i);
        md.YRX[static_cast<std::size_t>(i)] = 0.0f;
    }
    modelling::qcm_plot::plot_map_view(md, "model.in", st);
    ASSERT_EQ(st, 0);
    expect_clear("quola_plan");
}

}  // namespace
