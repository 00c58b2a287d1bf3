// The review program's pseudosection review on the Qt front end: a click on
// a point sets its skip flag and only that spot of the picture changes; a
// box chosen after "Flip Transient" reverses the transients inside it; the
// menu's "Exit Review" leaves. A mode that waits for a click says so in the
// status bar, and Enter in the decay-curve tool skips nothing.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <cmath>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;

// Plays a user at the section review and at the decay-curve tool, and checks what each leaves in
// the store. The fixture fills rs with five transients of four windows each and opens one main
// window, whose handle the steps use. Each test queues its steps with session and then calls a
// review that holds control until a step leaves it, so the checks after the call see the final
// state. Steps wait on the store, on a dialog's visibility or on the status bar, and local flags
// keep a step from running before the previous action has been made.
class QtSectionReview : public ::testing::Test {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::test);
        log_file::reset();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
        kit::WInitialise("");
        // At the screen's left: the review's tool window goes beside the
        // plot, which keeps the size the clicks below are reckoned in.
        kit::WindowOpen(7, 0, 0, 860, 740, 0, "Veltris");
        // Kept because the review opens windows of its own, and the steps need this one whichever
        // is current.
        handle_ = kit::WInfoWindow(kit::WindowHandle);
        tmd.hTemSurvey.iTemArray = 1;
        for (int k = 0; k < 5; ++k) {
            // NTrn counts up as the slots fill, so it ends at 5 with the transients in slots 0 to
            // 4.
            tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn++)];
            t.iRxCmp = 6;
            // Stations 100, 150, 200, 250 and 300.
            t.dRxStn = 100.0 + 50.0 * k;
            t.dTxStn = 0.0;
            t.fTxFreq = 25.0f;
            t.NTW = 4;
            // Decays by tens: 1000, 100, 10, 1. The first and last values are the fuVmax and
            // fuVmin set below.
            for (int w = 0; w < 4; ++w) t.fuVmag[static_cast<std::size_t>(w)] = std::pow(10.0f, 3.0f - w);
            t.fuVmin = 1.0f;
            t.fuVmax = 1000.0f;
        }
        qcs_plot::qcs_allocate(rs, ierr, log_file::shown);
    }
    void TearDown() override {
        // A skipped SetUp still leads here, with no front end to shut down.
        if (!kit::qt::running()) return;
        end_test();
    }
    // Pixel of window w (1-based) of transient i as the review first draws it.
    QPoint pixel(int i, int w) {
        auto& tmd = rs.tmd_data;
        float x0, x1, y0, y1, gx, gy;
        int32_t ierr = 0, px = 0, py = 0;
        // The section is laid out and drawn first, because the conversions below depend on the
        // scales that drawing sets up.
        qcs_plot::qcs_section_initialize(rs, 1, 1, x0, x1, y0, y1, ierr, log_file::shown);
        qcs_plot::qcs_section_plot(rs, 1, 1, "", x0, x1, y0, y1, ierr, log_file::shown);
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        // The height is the asinh-scaled value and not the raw one, so the point lands where the
        // section shows it.
        kit::IPgUnitsToGrUnits(static_cast<float>(t.dRxStn),
                               igr_util::fasinh10(t.fuVmag[static_cast<std::size_t>(w - 1)], rs.qcs_plot.fYPScale), gx,
                               gy);
        kit::IGrUnitsToPixels(gx, gy, px, py);
        return {px, py};
    }
    int handle_ = 0;
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(QtSectionReview, ClickSkipsAPointAndABoxFlipsARange) {
    auto& tmd = rs.tmd_data;
    // Found before the review starts, since pixel() draws the section itself. Transient 3, window
    // 2 is hTrn[2].bSkip[1], the flag the second step waits for.
    const QPoint point = pixel(3, 2);
    // The corners lie 12 pixels outside the largest value of transient 2 and the smallest of
    // transient 3, so the box holds both decays whole.
    const QPoint corner1 = pixel(2, 1) + QPoint(-12, -12), corner2 = pixel(3, 4) + QPoint(12, 12);
    QImage before, after;
    bool flipping = false;
    session({
        {[] { return program_waits(); },
         [&] {
             before = screenshot(handle_);
             QTest::mouseClick(kit::qt::canvas_of(handle_), Qt::LeftButton, {}, point);
         }},
        {[&] { return program_waits() && tmd.hTrn[2].bSkip[1]; },
         [&] {
             // Taken before the flip, so the two pictures differ by the skipped point alone.
             after = screenshot(handle_);
             choose_from_menu_bar(kit::qt::window_widget(handle_), "Flip Transient", "");
             // Set once the menu choice is made. Without it the next step's condition would be
             // just that the program waits, which already holds now.
             flipping = true;
         }},
        {[&] { return flipping && program_waits(); },
         [&] {
             auto* canvas = kit::qt::canvas_of(handle_);
             QTest::mouseClick(canvas, Qt::LeftButton, {}, corner1);
             // Queued, so that the first click can anchor the box before the mouse moves and
             // clicks again.
             soon([canvas, corner2] { QTest::mouseMove(canvas, corner2); });
             soon([canvas, corner2] { QTest::mouseClick(canvas, Qt::LeftButton, {}, corner2); }, 60);
         }},
        {[&] { return program_waits() && tmd.hTrn[1].fuVmag[0] < 0.0f; },
         [&] { choose_from_menu_bar(kit::qt::window_widget(handle_), "Exit Review", ""); }},
    },
            20000);
    // iFlag and iError start at values the review is expected to replace; leaving by the menu
    // gives iFlag 5.
    int32_t iTrn = 1, iFlag = 0, iError = 9;
    qcs_plot::qcs_review(rs, iTrn, iFlag, iError, log_file::shown);
    EXPECT_EQ(iFlag, 5);
    // Only the clicked point's symbol turned grey.
    ASSERT_FALSE(before.isNull());
    // The loop reads both pictures within the bounds of the first, so their sizes must agree.
    ASSERT_EQ(before.size(), after.size());
    int changed = 0, far = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changed;
                // A changed pixel counts as far when it is more than 15 pixels from the click in x
                // or in y, that is, outside a 31 by 31 square.
                if (std::abs(x - point.x()) > 15 || std::abs(y - point.y()) > 15) ++far;
            }
    // Without this, two identical pictures would pass the check on far.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(far, 0);
    int skipped = 0;
    for (int i = 0; i < tmd.NTrn; ++i)
        for (int w = 0; w < 4; ++w) skipped += tmd.hTrn[static_cast<std::size_t>(i)].bSkip[static_cast<std::size_t>(w)];
    // One flag out of 20: neither the flip's clicks nor the exit may skip a point.
    EXPECT_EQ(skipped, 1);
    // Stations 150 and 200 flipped, their neighbours not.
    EXPECT_GT(tmd.hTrn[0].fuVmag[0], 0.0f);
    // Window 1 of one transient and window 4 of the other are tested, the points nearest the box's
    // two opposite corners.
    EXPECT_LT(tmd.hTrn[1].fuVmag[0], 0.0f);
    EXPECT_LT(tmd.hTrn[2].fuVmag[3], 0.0f);
    EXPECT_GT(tmd.hTrn[3].fuVmag[0], 0.0f);
}

// What the window's status bar says.
QString status_text(int handle) {
    QString out;
    // The bar after each label keeps the texts of neighbouring labels from running together into a
    // false match.
    for (QLabel* l : kit::qt::window_widget(handle)->statusBar()->findChildren<QLabel*>()) out += l->text() + "|";
    return out;
}

TEST_F(QtSectionReview, ViewCurveSaysWhatToClickAndEscapeLeavesIt) {
    QString during, after;
    bool asked = false;
    session({
        {[] { return program_waits() && kit::qt::dialog_widget(118) && kit::qt::dialog_widget(118)->isVisible(); },
         [&] {
             choose_from_menu_bar(kit::qt::window_widget(handle_), "View Curve", "");
             asked = true;
         }},
        {[&] { return asked && program_waits() && status_text(handle_).contains("click a station"); },
         [&] {
             // Read before Escape, while the prompt is still showing.
             during = status_text(handle_);
             press_key(kit::qt::window_widget(handle_), Qt::Key_Escape);
         }},
        {[] { return program_waits() && kit::qt::dialog_widget(118) && kit::qt::dialog_widget(118)->isVisible(); },
         [&] {
             // This step waits for dialog 118 just as the first one does. Its return shows that
             // the review has left the click mode, so the prompt should be gone.
             after = status_text(handle_);
             choose_from_menu_bar(kit::qt::window_widget(handle_), "Exit Review", "");
         }},
    },
            20000);
    int32_t iTrn = 1, iFlag = 0, iError = 9;
    qcs_plot::qcs_review(rs, iTrn, iFlag, iError, log_file::shown);
    EXPECT_TRUE(during.contains("Esc")) << during.toStdString() << ": how to leave";
    EXPECT_FALSE(after.contains("click a station")) << after.toStdString();
    // iFlag 2 would mean that a station had been picked.
    EXPECT_NE(iFlag, 2) << "Escape chose no station";
}

TEST_F(QtSectionReview, EnterInTheDecayCurveToolSkipsNothing) {
    auto& tmd = rs.tmd_data;
    // The windows' times, which the decay curves are drawn against.
    for (int i = 0; i < tmd.NTrn; ++i) {
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        for (int w = 0; w < 4; ++w) {
            const auto k = static_cast<std::size_t>(w);
            // Centres at 0.1, 0.3, 0.9 and 2.7, with edges ten percent to either side: the first
            // window runs from 0.09 to 0.11.
            t.fTWCen[k] = 0.1f * std::pow(3.0f, static_cast<float>(w));
            t.fTWBeg[k] = 0.9f * t.fTWCen[k];
            t.fTWEnd[k] = 1.1f * t.fTWCen[k];
            t.fuVerr[k] = 0.05f * t.fuVmag[k];
        }
        // The centres rise with w, so the first and last are the extremes.
        t.fTWCmin = t.fTWCen[0];
        t.fTWCmax = t.fTWCen[3];
    }
    bool entered = false;
    session({
        {[] { return program_waits() && kit::qt::dialog_widget(115) && kit::qt::dialog_widget(115)->isVisible(); },
         [&] {
             QDialog* d = kit::qt::dialog_widget(115);
             // findChild looks up the object name, which for these buttons is the control's number
             // as text.
             auto* def = d->findChild<QPushButton*>("1085");
             // A failed ASSERT leaves just this lambda, not the test. entered then stays false and
             // is caught after the review.
             ASSERT_NE(def, nullptr);
             EXPECT_TRUE(def->isDefault()) << "Zoom All answers Enter";
             press_key(d, Qt::Key_Return);
             entered = true;
         }},
        {[&] { return entered && program_waits(); },
         [] { QTest::mouseClick(kit::qt::dialog_widget(115)->findChild<QPushButton*>("1087"), Qt::LeftButton); }},
    },
            20000);
    // Transient 3 is the one under review, so hTrn[2] is where a stray skip would show.
    int32_t iTrn = 3, iFlag = 0, iError = 9;
    review_plots::qcc_plot::qcc_review(rs, iTrn, iFlag, iError);
    // No flag is set at the start, so the loop below would also pass if Enter had not been
    // pressed.
    ASSERT_TRUE(entered);
    for (int w = 0; w < 4; ++w) EXPECT_FALSE(tmd.hTrn[2].bSkip[static_cast<std::size_t>(w)]) << w;
}

}  // namespace
