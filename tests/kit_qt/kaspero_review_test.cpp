// The program's own review window (Kaspero's decay-curve review) on the Qt
// front end: the user skips a window with a click on its point, steps on with
// the dialog's button, sets plot limits in the limits dialog and leaves;
// the screen shows what the headless run draws.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "review_plots/review_store.h"
#include "tests/front_end/review_test_support.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;
using namespace screen::qcc_plot;
using namespace review_plots::qcc_window;
using namespace front_end::qcc_plot;

class QtKasperoReview : public review_test::ReviewTest {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        ReviewTest::SetUp();
        fortran_format::register_with_kit();
        load();
        std::string d, t;
        qcc_plot_initialize(cf, d, t);
    }
    void TearDown() override {
        if (!kit::qt::running()) return;
        end_test();
        ReviewTest::TearDown();
    }

    std::vector<float> errors(int i) const {
        const auto& r = cf.hTrn[static_cast<std::size_t>(i - 1)];
        return std::vector<float>(r.FNVERR.begin(), r.FNVERR.begin() + r.NTW);
    }
    static QDialog* review() { return kit::qt::dialog_widget(IDD_REVIEW); }
    static void press(QDialog* d, int id) {
        auto* b = d->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The user drags the review dialog off the plot, and the screen shows
    // the plot as the headless run draws it.
    static void expect_screen_is_headless_picture() {
        review()->move(240, 830);
        EXPECT_EQ(differing_pixels(screenshot(0), headless_png(0)), 0);
    }
};

TEST_F(QtKasperoReview, AUsersSessionEditsSkipsStepsAndSetsLimits) {
    auto& win = review_plots::store().qcc_window;
    const float x = gx(0.3f), y = gy(100.0f);  // window 2 of sounding 1
    session({
        {[] { return program_waits() && review() && review()->isVisible(); },
         [&] {
             expect_screen_is_headless_picture();
             int32_t px = 0, py = 0;
             kit::IGrUnitsToPixels(x, y, px, py);
             QTest::mouseClick(kit::qt::canvas_of(0), Qt::LeftButton, {}, QPoint(px, py));
         }},
        {[this] { return program_waits() && errors(1)[1] == 1005; }, [] { press(review(), 1059); }},
        {[&] { return program_waits() && win.ISTN == 2; }, [&] { press(review(), 1081); }},
        {[] {
             auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
             return d && d != review() && d->isVisible();
         },
         [] {
             auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
             EXPECT_EQ(d->windowTitle(), QStringLiteral("Set review plot limits"));
             for (auto [id, text] : {std::pair{1063, "1"}, std::pair{1062, "5"}}) {
                 auto* e = d->findChild<QLineEdit*>(QString::number(id));
                 ASSERT_NE(e, nullptr) << id;
                 e->selectAll();
                 QTest::keyClicks(e, text);
             }
             press(d, 1090);
         }},
        {[&] { return program_waits() && win.FTMIN == 1.0f; },
         [] {
             expect_screen_is_headless_picture();
             press(review(), 1068);
         }},
    });
    const std::string before = common_test::read_all(sIvx);
    EXPECT_EQ(qcc_review(cf, marks, sIvx), 0);
    EXPECT_EQ(win.ISTN, 2);
    EXPECT_FLOAT_EQ(win.FTMIN, 1.0f);
    EXPECT_FLOAT_EQ(win.FTMAX, 10.0f);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 1005, 5, 10}));
    EXPECT_NE(common_test::read_all(sIvx), before);  // the edit written
    EXPECT_EQ(review(), nullptr);                    // the dialog is gone
}

}  // namespace
