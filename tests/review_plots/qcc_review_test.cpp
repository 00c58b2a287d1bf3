// The review program's decay-curve review: views by component, skip flags by
// click and by box, stepping, the trackbar's clamp, and the leaving codes.
#include <gtest/gtest.h>

#include <cmath>

#include "../common/common_test_support.h"
#include "kit/kit.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace review_plots::qcc_plot;
namespace script = kit::script;

// Plays scripted input through the decay-curve review and checks what it leaves in the store and
// which code it returns. SetUp fills the store with three transients of six windows and opens the
// window to draw in. A test works out click positions with where(), queues its events, ending with
// one that leaves the review, and then calls run(), which plays them. The view checks skip the
// event loop and call the plot setup directly.
class Curves : public common_test::CommonTest {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        CommonTest::SetUp();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
        kit::WindowOpen(7, -1, -1, 1200, 900, 0, "review");
        for (int k = 0; k < 3; ++k) {
            tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn++)];
            t.iRxCmp = 6;
            t.dRxStn = 100.0 + 50.0 * k;
            t.NTW = 6;
            for (int w = 0; w < 6; ++w) {
                const auto i = static_cast<std::size_t>(w);
                t.fTWCen[i] = std::pow(2.0f, static_cast<float>(w)) * 0.1f;
                t.fuVmag[i] = 1000.0f / static_cast<float>((w + 1) * (w + 1));
                t.fuVpct[i] = 5.0f;
                t.fBmag[i] = 10.0f;
            }
        }
    }
    // Graphics position of plotted point p (0-based) of transient i as drawn.
    std::pair<float, float> where(int i, int p) {
        // The curve has to be drawn before the conversion, which works with the plot units that
        // drawing leaves behind. i counts from 1, as iTrn does in the review, hence the i - 1.
        auto& tmd = rs.tmd_data;
        int32_t np = 0, cmp = 0, ierr = 0, pt = rs.qcc_plot.iPlotType;
        std::array<std::string, 3> names;
        qcc_plot_initialize(rs, tmd.hTrn[static_cast<std::size_t>(i - 1)], pt, np, names, cmp, ierr);
        qcc_plot_trns(rs.qcc_plot, cmp, ierr);
        float gx, gy;
        kit::IPgUnitsToGrUnits(rs.qcc_plot.fXPobs[static_cast<std::size_t>(p)],
                               rs.qcc_plot.fYPobs[static_cast<std::size_t>(p)], gx, gy);
        return {gx, gy};
    }
    std::array<int32_t, 3> run(int32_t iTrn = 1) {
        // iTrn goes in as the transient to open and comes back as the one on show when the review
        // ended.
        int32_t iFlag = 0, iError = 9;
        review_plots::qcc_plot::qcc_review(rs, iTrn, iFlag, iError);
        return {iTrn, iFlag, iError};
    }
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(Curves, ViewsByComponent) {
    auto& tmd = rs.tmd_data;
    struct Case {
        int cmp;
        bool b, res;
        int views;
        const char* first;
    };
    // Component 1 has B values here and still gets one view, while component 6 gets B as its
    // second view and resistivity as its third.
    for (Case c : {Case{1, true, false, 1, "Ex"}, Case{6, true, false, 2, "dBz/dt"}, Case{6, false, true, 3, "dBz/dt"},
                   Case{4, false, false, 1, "dBx/dt"}}) {
        // A copy, so the blanked values do not reach the store.
        tmd_data::Trn t = tmd.hTrn[0];
        t.iRxCmp = c.cmp;
        for (int w = 0; w < 6; ++w) {
            t.fBmag[static_cast<std::size_t>(w)] = c.b ? 1.0f : tmd_data::fMissing;
            t.fARes[static_cast<std::size_t>(w)] = c.res ? 100.0f : tmd_data::fMissing;
        }
        int32_t pt = 1, np = 0, cmp = 0, ierr = 9;
        std::array<std::string, 3> names;
        qcc_plot_initialize(rs, t, pt, np, names, cmp, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(np, c.views) << c.cmp;
        EXPECT_EQ(names[0], c.first);
        if (c.cmp == 1) {
            EXPECT_EQ(rs.qcc_plot.sYLabel, "Ex");
        }
        // Views keep their numbers: without B, resistivity is still view 3, so view 2 can be asked
        // for and is refused.
        if (c.cmp == 6 && c.res) {
            pt = 2;  // B view of a transient without B: nothing to plot
            qcc_plot_initialize(rs, t, pt, np, names, cmp, ierr);
            EXPECT_EQ(ierr, 1);
        }
    }
    // With no data the setup fails, yet it still fills in the title and the first view name.
    tmd_data::Trn empty;
    int32_t pt = 1, np = 0, cmp = 0, ierr = 0;
    std::array<std::string, 3> names;
    qcc_plot_initialize(rs, empty, pt, np, names, cmp, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(names[0], "none");
    EXPECT_NE(rs.qcc_plot.sTitle.find("RxCmp=Hx"), std::string::npos);
}

TEST_F(Curves, ClickAndBoxSkipEditsReachTheStore) {
    auto& tmd = rs.tmd_data;
    // The positions are taken before any edit, so the later clicks count on skip flags leaving the
    // plotted points where they are.
    const auto p1 = where(1, 1);
    const auto p3 = where(1, 3);
    const auto p4 = where(1, 4);
    script::mouse_down(1, p1.first + 0.3f, p1.second);   // click near window 2
    script::mouse_up(1, p1.first + 0.3f, p1.second);
    // The values fall with time, so window 4 is the upper left point and window 5 the lower right;
    // 0.3 on each side takes in both.
    script::mouse_down(1, p3.first - 0.3f, p3.second + 0.3f);  // box over windows 4 and 5
    script::mouse_move(p4.first + 0.3f, p4.second - 0.3f);
    script::mouse_up(1, p4.first + 0.3f, p4.second - 0.3f);
    script::mouse_down(3, p3.first, p3.second);          // right click clears window 4
    script::mouse_up(3, p3.first, p3.second);
    script::key('n');
    script::push_button(1082);                           // transient 2 skipped as a whole
    script::key('x');
    const auto [iTrn, iFlag, iError] = run();
    EXPECT_EQ(iFlag, 5);
    EXPECT_EQ(iTrn, 2);
    const auto& s = tmd.hTrn[0].bSkip;
    // Window 2 is set by the click and window 5 by the box; window 4 was set by the box and then
    // cleared.
    EXPECT_FALSE(s[0]);
    EXPECT_TRUE(s[1]);
    EXPECT_FALSE(s[2]);
    EXPECT_FALSE(s[3]);
    EXPECT_TRUE(s[4]);
    EXPECT_FALSE(s[5]);
    EXPECT_TRUE(tmd.hTrn[1].bSkipTrn);
    EXPECT_FALSE(tmd.hTrn[2].bSkipTrn);
}

TEST_F(Curves, StepsAndLeavingCodes) {
    auto& tmd = rs.tmd_data;
    // The last transient is 3, and one step back makes 2, the number the button then returns with
    // code 1.
    script::key('L');
    script::mouse_down(4, 10.0f, 10.0f);   // back one
    script::push_button(1115);
    auto r = run();
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[1], 1);
    script::push_button(1060);
    EXPECT_EQ(run(3)[1], 4);
    // One transient: the trackbar runs to 2 and its value is clamped.
    tmd.NTrn = 1;
    script::set(115, {{1081, "2"}});
    script::field_changed(1081, 115);
    script::key(27);
    r = run();
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 5);
    // Nothing is queued for this run: an empty store has to end the review by itself.
    tmd.NTrn = 0;
    EXPECT_EQ(run()[1], 5);
}

}  // namespace
