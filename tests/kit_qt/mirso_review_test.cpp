// Mirso's review window on the Qt front end: the dialog with its trackbar
// shows over the plot; the user drags the trackbar to the last sounding,
// steps back with "Previous" and leaves with "Exit Review".
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <filesystem>
#include <memory>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/qcc_review.h"
#include "inloop_inversion/run_state.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;
namespace iv = inloop_inversion::ivx_data;
namespace pd = inloop_inversion::pyl_data;
namespace qp = inloop_inversion::qcc_plot;

// The review runs on three soundings made in memory. SetUp fills the control file inside run_, the
// test hands the whole run_ to qcc_review, and the scripted steps watch st_, which refers into the
// same object, to see where the review stands.
class QtMirsoReview : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip returns from SetUp here, so nothing below has run when TearDown is called; that
        // is why TearDown first asks whether Qt is running.
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::mirso);
        log_file::reset();
        fortran_format::register_with_kit();
        kit::WInitialise();
        kit::WindowOpen(7, -1, -1, 800, 600, 0, "MIRSO");
        ::ivx_data::reset(cf);
        md.reset();
        ::ivx_data::ivx_allocate_htrn(cf, 3);
        cf.NTrn = 3;
        cf.iTemUnit = 2;
        for (int i = 0; i < 3; ++i) {
            auto& r = cf.hTrn[static_cast<std::size_t>(i)];
            // Distances of 100, 200 and 300 keep the three soundings apart.
            r.DSRX = r.DRXSTN = r.DTXSTN = 100.0 * (i + 1);
            r.NTW = 5;
            float t = 0.1f;
            // The time doubles per window while the voltage falls as 1000 / t: times 0.1, 0.2,
            // 0.4, 0.8, 1.6 give about 10000, 5000, 2500, 1250, 625.
            for (int k = 0; k < 5; ++k, t *= 2.0f) {
                r.FTWC[static_cast<std::size_t>(k)] = t;
                r.FTWW[static_cast<std::size_t>(k)] = 0.25f * t;
                r.FNVOBS[static_cast<std::size_t>(k)] = 1000.0f / t;
                r.FNVERR[static_cast<std::size_t>(k)] = 5.0f;
            }
        }
        // Comes after the soundings are set up, because the models take their size from cf.
        md.size_to_soundings(cf);
        sFile_ = (std::filesystem::temp_directory_path() / "mirso_qt_review.ivx").string();
    }
    void TearDown() override {
        if (!kit::qt::running()) return;
        end_test();
        log_file::reset();
        prg::set(prg::id::test);
    }
    static QDialog* review() { return kit::qt::dialog_widget(qp::IDD_REVIEW); }
    // Null while the dialog is not up, so a step's condition can poll it before the review has
    // opened.
    static QSlider* trackbar() { return review() ? review()->findChild<QSlider*>(QStringLiteral("1057")) : nullptr; }
    // Buttons are found by their control number as object name. The dialog must be up, since
    // review() is dereferenced unchecked; a missing button ends only this helper, not the test.
    static void press(int id) {
        auto* b = review()->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::string sFile_;
    // Must stay declared ahead of the references below: members are initialised in declaration
    // order, and they bind into this object.
    std::unique_ptr<inloop_inversion::run_state> run_ = std::make_unique<inloop_inversion::run_state>();
    pd::station& st_ = run_->pyl_data;
    ::ivx_data::control_file& cf = run_->cf;
    inloop_inversion::ivx_data::models& md = run_->md;
};

TEST_F(QtMirsoReview, TrackbarStepsThroughTheSoundings) {
    // The steps are handed over before qcc_review is called, as they act on the dialog it opens.
    // Each pairs a condition to wait for with the user's action.
    session({
        {[] { return program_waits() && review() && review()->isVisible() && trackbar(); },
         [] {
             EXPECT_EQ(review()->windowTitle(), QStringLiteral("Review TEM data and layered models"));
             EXPECT_EQ(trackbar()->minimum(), 1);
             EXPECT_EQ(trackbar()->maximum(), 3);
             trackbar()->setValue(3);
         }},
        {[this] { return program_waits() && st_.kTrn == 3; }, [] { press(1058); }},
        {[this] { return program_waits() && st_.kTrn == 2; }, [] { press(1075); }},
    });
    // Starts at a value other than 0, so the check below passes only if the review sets it.
    int32_t status = -1;
    qp::qcc_review(*run_, sFile_, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st_.kTrn, 2);
    EXPECT_EQ(review(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(sFile_));  // no skip edits: nothing written
}

}  // namespace
