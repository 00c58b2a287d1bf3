// Skip marks set and cleared by a click or a box in the data panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "review_plots/review_store.h"
#include "tests/front_end/review_test_support.h"

namespace {

using namespace screen::qcc_plot;
using namespace review_plots::qcc_window;

class SkipEditing : public review_test::ReviewTest {
protected:
    std::string sDate, sTime;

    void SetUp() override {
        ReviewTest::SetUp();
        load();
        show(1);
    }
    // Draws a sounding: the data panel's units become current.
    void show(int32_t iStn) {
        qcc_plot_initialize(cf, sDate, sTime);
        ASSERT_EQ(qcc_plot_show(cf, iStn, "two.ivx", sDate, sTime), 0);
    }
    std::vector<float> errors(int i) {
        const auto& r = rec(i);
        return std::vector<float>(r.FNVERR.begin(), r.FNVERR.begin() + r.NTW);
    }
};

TEST_F(SkipEditing, ClickSetsAndClearsTheNearestPoint) {
    // Window 2 of sounding 1: observed 100, error 5.
    const float x = gx(0.3f), y = gy(100.0f);
    EXPECT_EQ(qcc_skippoint(cf, 1, true, x, y, 0.5f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 1005, 5, 10}));
    EXPECT_EQ(qcc_skippoint(cf, 1, true, x + 0.1f, y - 0.1f, 0.5f), 0);  // set again: unchanged
    EXPECT_EQ(errors(1), (std::vector<float>{5, 1005, 1005, 5, 10}));
    EXPECT_EQ(qcc_skippoint(cf, 1, false, x, y, 0.5f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 5, 10}));
    // The apparent-resistivity point of window 4 (70 ohm-m) carries its window's mark.
    EXPECT_EQ(qcc_skippoint(cf, 1, true, gx(3.0f), gr(70.0f), 0.5f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 1005, 10}));
    // Nothing within the square: no change, still a search.
    EXPECT_EQ(qcc_skippoint(cf, 1, false, FDATA_X2 - 0.2f, 2.0f, 0.5f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 1005, 10}));
}

TEST_F(SkipEditing, TheSearchSquareAndTies) {
    auto& win = review_plots::store().qcc_window;
    auto& r = rec(1);
    r.FAROBS[0] = r.FAROBS[1] = 0;
    // Window 1 moved on top of window 2: at equal distance the lower window wins.
    r.FTWC[0] = r.FTWC[1];
    r.FNVOBS[0] = r.FNVOBS[1];
    EXPECT_EQ(qcc_skippoint(cf, 1, true, gx(0.3f), gy(100.0f), 0.5f), 0);
    EXPECT_EQ(errors(1)[0], 1005);
    EXPECT_EQ(errors(1)[1], 5);
    // Window 2 moved 0.4 page units lower: a click 0.25 below window 1 is nearer to it.
    r.FNVOBS[1] = fpv_2_nv(fplot_nv(100.0f) - 0.4f * (win.FPVMAX - win.FPVMIN) / (FDATA_Y2 - FDATA_Y1));
    EXPECT_EQ(qcc_skippoint(cf, 1, false, gx(0.3f), gy(100.0f) - 0.25f, 0.5f), 0);
    EXPECT_EQ(errors(1)[0], 1005);
    EXPECT_EQ(errors(1)[1], 5);  // cleared: it was clear already
    EXPECT_EQ(qcc_skippoint(cf, 1, true, gx(0.3f), gy(100.0f) - 0.25f, 0.5f), 0);
    EXPECT_EQ(errors(1)[1], 1005);
    // The square reaches 0.5 across and up, not further.
    const float x4 = gx(3.0f), y4 = gy(3.0f);
    EXPECT_EQ(qcc_skippoint(cf, 1, true, x4 + 0.55f, y4, 0.5f), 0);
    EXPECT_EQ(errors(1)[3], 5);
    EXPECT_EQ(qcc_skippoint(cf, 1, true, x4 + 0.45f, y4 - 0.45f, 0.5f), 0);  // a corner of the square
    EXPECT_EQ(errors(1)[3], 1005);
}

TEST_F(SkipEditing, WindowsWithoutObservationsAreAlwaysSkipped) {
    rec(1).FNVOBS[4] = ivx_data::fMissing;  // window 5 at 10 ms
    // A right click near 10 ms, even far from any point, skips the empty window.
    EXPECT_EQ(qcc_skippoint(cf, 1, false, gx(10.0f), FDATA_Y2 - 1.0f, 0.5f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 5, 1010}));
    rec(1).FNVERR[4] = 10;
    EXPECT_EQ(qcc_skipbox(cf, 1, false, gx(2.0f), FDATA_Y2 - 3.0f, gx(20.0f), FDATA_Y2), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 1005, 5, 1010}));
}

TEST_F(SkipEditing, BoxesMarkEveryPointInside) {
    // Left box over windows 1 and 2 (dB/dt and apparent resistivity alike).
    EXPECT_EQ(qcc_skipbox(cf, 1, true, 1.0f, 2.0f, gx(0.4f), 17.4f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{1005, 1005, 1005, 5, 10}));
    // A box around the apparent-resistivity points (60..90 ohm-m at 1..10 ms,
    // on their own axis) marks their windows.
    EXPECT_EQ(qcc_skipbox(cf, 1, true, gx(0.9f), gr(55.0f), gx(11.0f), gr(95.0f)), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{1005, 1005, 1005, 1005, 1010}));
    // A right box clears what it covers.
    EXPECT_EQ(qcc_skipbox(cf, 1, false, 1.0f, 1.0f, 12.0f, 17.9f), 0);
    EXPECT_EQ(errors(1), (std::vector<float>{5, 5, 5, 5, 10}));
}

TEST_F(SkipEditing, RefusedRequests) {
    const std::vector<float> before = errors(1);
    struct Case {
        const char* what;
        int32_t iStn;
        bool box;
        float x1, y1, x2, y2;
    };
    for (const Case& c : {Case{"click on the panel border", 1, false, 1.5f, 10, 0, 0},
                          Case{"click right of the panel", 1, false, 11.5f, 10, 0, 0},
                          Case{"click below the panel", 1, false, 5, 1.5f, 0, 0},
                          Case{"box left of the panel", 1, true, 0.5f, 2, 1.5f, 17},
                          Case{"box above the panel", 1, true, 2, FDATA_Y2, 11, 18},
                          Case{"no sounding 0", 0, false, 5, 10, 0, 0},
                          Case{"no sounding 3", 3, true, 2, 2, 11, 17}}) {
        const int32_t st = c.box ? qcc_skipbox(cf, c.iStn, true, c.x1, c.y1, c.x2, c.y2)
                                 : qcc_skippoint(cf, c.iStn, true, c.x1, c.y1, 0.5f);
        EXPECT_EQ(st, 1) << c.what;
        EXPECT_EQ(errors(1), before) << c.what;
    }
    // A box that reaches into the panel is accepted.
    EXPECT_EQ(qcc_skipbox(cf, 1, true, 0.5f, 1.0f, 2.0f, 17.0f), 0);
    // A sounding without windows.
    rec(2).NTW = 0;
    EXPECT_EQ(qcc_skippoint(cf, 2, true, 5, 10, 0.5f), 1);
}

}  // namespace
