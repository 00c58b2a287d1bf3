// Pantero's gradient review window on the Qt front end: the user zooms
// with a box dragged on the |gradient| plot, exports the picks and leaves
// with the window's own menu.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QMenuBar>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/kit.h"
#include "sections/grd_pick.h"
#include "sections/grd_plot.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/reset_all.h"
#include "sections/scrn_plot.h"
#include "x_display.h"
#include "sections/store.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;

// Runs the gradient review against a real window while queued steps play the user. The fixture
// builds a synthetic section in the store S, opens the program's main window and draws the
// section, working inside a temporary directory. The test hands its steps to session before it
// calls the review, because that call does not return until the last step has chosen the exit
// entry. Each step pairs a condition with an action, and the two share the store, the review
// window and a few captured locals. The results are then read from S and from the exported file.
class QtPanteroReview : public ::testing::Test {
protected:
    // The program's state, as the program builds it.
    sections::store S;
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::pantero);
        log_file::reset();
        EXPECT_EQ(sections::reset_all(S), 0);
        // mkdtemp replaces the X's in place, so the template has to be a writable string.
        std::string tmpl = (fs::temp_directory_path() / "qt_pantero.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        old_ = fs::current_path();
        fs::current_path(dir_);
        kit::set_resource_owner("pantero");
        kit::WInitialise("");
        kit::WindowOpen(7, -1, -1, 900, 700, 0, "Pantero");
        // The model goes into S first, since the two plot calls below work from S.
        make_section();
        int32_t st = 0;
        scrn_plot::plt_initialize_section(S, st);
        scrn_plot::plt_model_section(S, st);
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp skipped. Then dir_ and old_ are still empty and
        // there is nothing to undo.
        if (!kit::qt::running()) return;
        end_test();
        // Step out of the directory before it is deleted, so the next test does not start in one
        // that is gone.
        fs::current_path(old_);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // 21 soundings 50 m apart over a 10 ohm-m layer dipping under a
    // 300 ohm-m cover: a contact for the picks to find.
    void make_section() {
        using namespace mod_data;
        auto& mod_data = S.mod_data;
        mod_data.NM = mod_data.NPM = mod_data.NPSTN = 21;
        int32_t p = 0;
        for (int k = 0; k < 21; ++k) {
            const auto c = static_cast<std::size_t>(k);
            mod_data.FSM[c] = mod_data.FSPSTN[c] = mod_data.FHM[c] = mod_data.FHPM[c] = mod_data.FXPSTN[c] = mod_data.FXM[c] = 50.0f * static_cast<float>(k);
            mod_data.FYM[c] = 0.0f;
            mod_data.FZM[c] = 100.0f;
            mod_data.SSPSTN[c] = std::to_string(50 * k);
            // IJBEG and IJEND are 1-based and inclusive, while p counts from 0: sounding 0 owns
            // cells 1 to 40, sounding 1 owns 41 to 80, and p ends at 840.
            mod_data.IJBEG[c] = p + 1;
            for (int q = 0; q < 40; ++q, ++p) {
                const float z = 100.0f - 5.0f * static_cast<float>(q);
                mod_data.FZPM[static_cast<std::size_t>(p)] = z;
                // The contact falls from elevation 20 at station 0 to -80 at station 1000. The
                // first 10 ohm-m cell is therefore q = 17 (z = 15) in the first sounding and q =
                // 37 (z = -85) in the last.
                mod_data.FCNTA[static_cast<std::size_t>(p)] = z < 20.0f - 0.1f * mod_data.FHM[c] ? 10.0f : 300.0f;
            }
            mod_data.IJEND[c] = p;
            mod_data.NYP[c] = 40;
        }
        mod_data.NPXL = p;
        auto& plt_limits = S.plt_limits;
        // Half a spacing is added beyond the first and last sounding, so the section spans 1050 m.
        plt_limits.FHLEFT = -25.0f, plt_limits.FHRIGHT = 1025.0f, plt_limits.FHINC = 50.0f;
        plt_limits.FELVMIN = -100.0f, plt_limits.FELVMAX = 100.0f, plt_limits.FELVINC = 50.0f;
        // 10000 over 2000 gives the fivefold exaggeration that sets the plot's width in the test
        // below.
        plt_limits.FXSCALE = 10000.0f, plt_limits.FYSCALE = 2000.0f, plt_limits.FYSIZE = 14.0f, plt_limits.IPOSTSTEP = 4;
        S.cnt_data.BCNTRES = true;
        S.cnt_data.IMODTYPE = 1;
        S.cnt_data.FCNTMIN = 1.0f, S.cnt_data.FCNTMAX = 2.5f;
        S.cnt_data.FCLRMIN = 0.0f, S.cnt_data.FCLRMAX = 3.0f, S.cnt_data.FCLRINC = 0.1f;
        S.cnt_data.SCNTUNIT = "ohm-m";
    }
    QMainWindow* child() {
        // Null until the review has stored its window's handle, so the first step tests child()
        // before using it.
        return S.grd_plot.IWINGRD >= 0 ? kit::qt::window_widget(S.grd_plot.IWINGRD) : nullptr;
    }
    static QPoint pixel(float gx, float gy) {
        int32_t px = 0, py = 0;
        // No window is passed, so the result depends on the kit's current plot. Call this from a
        // step, while the review's plot is up.
        kit::IGrUnitsToPixels(gx, gy, px, py);
        return {px, py};
    }
    fs::path dir_, old_;
};

TEST_F(QtPanteroReview, ZoomByMouseAndExportThePicks) {
    const float left = S.plt_limits.FHLEFT, dx = S.plt_limits.FHRIGHT - S.plt_limits.FHLEFT;
    bool zooming = false;
    float plotw = 0.0f;  // the plot's width on the page, in the section's shape
    session({
        {[&] { return program_waits() && child() && child()->isVisible(); },
         [&] {
             QStringList items;
             for (QAction* a : child()->menuBar()->actions()) items << a->text();
             EXPECT_EQ(items, QStringList({"Zoom In", "Zoom All", "Update Plot", "Export Picks", "Exit Plot"}));
             EXPECT_EQ(child()->windowTitle(), QStringLiteral("|Gradient| Plot"));
             // Taken before the zoom, because the box is reckoned on the unzoomed plot.
             plotw = S.grd_plot.view.FVIEWPLTWIDTH;
             choose_from_menu_bar(child(), "Zoom In", "");
             zooming = true;
         }},
        {[&] { return zooming && program_waits(); },
         [&] {
             auto* canvas = kit::qt::canvas_of(S.grd_plot.IWINGRD);
             const float top = S.grd_plot.view.FVIEWPAGEHEIGHT - grd_plot::View::FVIEWMARGINTOP;
             const QPoint from = pixel(6.0f, 0.5f), to = pixel(12.0f, top);
             // A click anchors the box, the band follows the mouse, a second click ends it.
             QTest::mouseClick(canvas, Qt::LeftButton, {}, from);
             // Move and second click are queued, so the program can take the first click before
             // they arrive.
             soon([canvas, to] { QTest::mouseMove(canvas, to); });
             soon([canvas, to] { QTest::mouseClick(canvas, Qt::LeftButton, {}, to); }, 60);
         }},
        {[&] { return program_waits() && S.grd_plot.view.FXVIEWMIN > left + 0.1f * dx; },
         [&] { choose_from_menu_bar(child(), "Export Picks", ""); }},
        {[&] { return program_waits() && fs::exists(dir_ / "exContacts.csv"); },
         [&] { choose_from_menu_bar(child(), "Exit Plot", ""); }},
    },
            20000);
    // Starts at -1, so the 0 checked below must come from the review.
    int32_t st = -1;
    grd_plot::grd_plot_review(S, (dir_ / "ex.m1d").string(), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.grd_plot.IWINGRD, -1);
    // The box from 6 to 12 cm across the page: the plot from its left
    // margin, as wide as the section's 5 times exaggerated shape leaves it.
    const float l = grd_plot::View::FVIEWMARGINLEFT, w = plotw;
    EXPECT_LT(w, 24.0f - l - grd_plot::View::FVIEWMARGINRIGHT);
    // Page position maps linearly to station: l gives -25 and l + w gives 1025. The tolerance is
    // one percent of the span, 10.5 m.
    EXPECT_NEAR(S.grd_plot.view.FXVIEWMIN, left + dx * (6.0f - l) / w, 0.01f * dx);
    EXPECT_NEAR(S.grd_plot.view.FXVIEWMAX, left + dx * (12.0f - l) / w, 0.01f * dx);
    std::ifstream in(dir_ / "exContacts.csv");
    std::stringstream s;
    s << in.rdbuf();
    const std::string csv = s.str();
    // Without a pick, a file holding one line would pass the count below.
    ASSERT_GT(S.grd_pick.NPICK, 0);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), S.grd_pick.NPICK + 1);
}

}  // namespace
