// The shared transform, ranges, ticks and error bars of the review plots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/missing_value.h"
#include "screen/qcc_axes.h"

namespace {

using namespace screen::qcc_plot;

TEST(ReviewTransform, IsTheInverseHyperbolicSine) {
    for (const double x : {0.0, 1.0E-6, 0.5, 1.0, 3.0, 800.0, 1.0E4, 3.0E9, 1.0E18, 2.0E19, 1.0E30}) {
        EXPECT_NEAR(fplot_nv(static_cast<float>(x)), std::asinh(x), 2.0E-6 * std::max(1.0, std::asinh(x))) << x;
        EXPECT_EQ(fplot_nv(static_cast<float>(-x)), -fplot_nv(static_cast<float>(x))) << x;
    }
    EXPECT_EQ(fplot_nv(0.0f), 0.0f);
    // A missing value stays finite, far below any axis; the empty axis top too.
    EXPECT_NEAR(fplot_nv(missing_value::FMISSING), -74.38f, 0.01f);
    EXPECT_NEAR(fplot_nv(1.0E30f), 69.78f, 0.01f);
    for (const float y : {-3.0f, 0.0f, 0.2f, 9.9f, 69.78f})
        EXPECT_NEAR(fpv_2_nv(y), std::sinh(static_cast<double>(y)), 1.0E-6 * std::cosh(static_cast<double>(y)));
    EXPECT_NEAR(fpv_2_nv(fplot_nv(1000.0f)), 1000.0f, 1000.0f * 2.0E-7f);
}

TEST(ReviewRanges, TimeAxisToWholeDecades) {
    struct Case {
        float first, last, tmin, tmax;
    };
    // The review's rule: tmax also to a whole decade, and four decades at least.
    for (const Case& c : {Case{0.05f, 20.0f, 0.01f, 100.0f}, Case{0.5f, 2.0f, 0.1f, 1000.0f},
                          Case{0.1f, 100.0f, 0.1f, 1000.0f}, Case{0.0101f, 1000.0f, 0.01f, 1000.0f}}) {
        const float tmin = decade_below(c.first);
        EXPECT_FLOAT_EQ(tmin, c.tmin) << c.first;
        EXPECT_FLOAT_EQ(std::max(10000.0f * tmin, decade_above(c.last)), c.tmax) << c.last;
    }
    // A value just under a decade counts as the decade itself.
    EXPECT_FLOAT_EQ(decade_below(0.0999f), 0.1f);
    EXPECT_FLOAT_EQ(decade_above(10.1f), 10.0f);
}

TEST(ReviewRanges, ValueAxis) {
    struct Case {
        float vmin, vmax, lo, hi;  // expected ends as data values
    };
    for (const Case& c : {
             Case{3.0f, 800.0f, 0.0f, 1.0E4f},       // positive data: from 0 up to 10^4 at least
             Case{3.0f, 2.0E6f, 0.0f, 1.0E7f},
             Case{-30.0f, 500.0f, -100.0f, 1.0E3f},  // five decades between the ends
             Case{-0.3f, 800.0f, -1.0f, 1.0E5f},
             Case{-5000.0f, 10.0f, -1.0E4f, 100.0f},
             Case{1.0E30f, -1.0E30f, 0.0f, 1.0E30f},  // nothing to scan
         }) {
        float pmin = 0, pmax = 0;
        value_axis_range(c.vmin, c.vmax, pmin, pmax);
        EXPECT_EQ(pmin, fplot_nv(c.lo)) << c.vmin << " " << c.vmax;
        EXPECT_EQ(pmax, fplot_nv(c.hi)) << c.vmin << " " << c.vmax;
    }
}

TEST(ReviewRanges, ResistivityAxisSpansTwoDecadesAtLeast) {
    struct Case {
        float rmin, rmax, lo, hi;
    };
    for (const Case& c : {Case{20, 150, 10, 1000}, Case{20, 90, 10, 1000}, Case{1, 1000, 1, 1000},
                          Case{0.5f, 3.0E4f, 0.1f, 1.0E5f}}) {
        float lo = c.rmin, hi = c.rmax;
        resistivity_axis_range(lo, hi);
        EXPECT_FLOAT_EQ(lo, c.lo) << c.rmin;
        EXPECT_FLOAT_EQ(hi, c.hi) << c.rmax;
    }
}

TEST(ReviewTicks, LabelsAndMinorTicksOfAMixedSignAxis) {
    const value_ticks t = value_axis_ticks(fplot_nv(-100.0f), fplot_nv(1.0E4f));
    EXPECT_EQ(t.labels, (std::vector<std::string>{"-100", "-10", "-1", "0", "1", "10", "100", "1000", "1.0E+4"}));
    ASSERT_EQ(t.major.size(), t.labels.size());
    EXPECT_EQ(t.major.front(), fplot_nv(-100.0f));
    EXPECT_EQ(t.major[3], 0.0f);
    // +-2..9, +-20..90, 200..900, 2000..9000.
    std::vector<float> want;
    for (float m : {-10.0f, -1.0f})
        for (int k = 9; k >= 2; --k) want.push_back(fplot_nv(m * static_cast<float>(k)));
    for (float m : {1.0f, 10.0f, 100.0f, 1000.0f})
        for (int k = 2; k <= 9; ++k) want.push_back(fplot_nv(m * static_cast<float>(k)));
    std::vector<float> got = t.minor;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST(ReviewTicks, LargeValuesKeepTheirExponent) {
    // The empty axis reaches 10^30: labels up to 10^11, none cut or starred.
    const value_ticks t = value_axis_ticks(fplot_nv(-1.0E12f), fplot_nv(1.0E30f));
    EXPECT_EQ(t.labels.front(), "-1.0E+11");
    EXPECT_EQ(t.labels.back(), "1.0E+11");
    EXPECT_EQ(t.labels.size(), 25u);
    EXPECT_EQ(t.minor.size(), static_cast<std::size_t>(MXMINOR));
    const value_ticks u = value_axis_ticks(0.0f, fplot_nv(1.0E5f));
    EXPECT_EQ(u.labels, (std::vector<std::string>{"0", "1", "10", "100", "1000", "1.0E+4", "1.0E+5"}));
}

TEST(ReviewSkipMarks, ErrorBarsAndMarks) {
    struct Case {
        float err, floor, half;
        bool skipped;
    };
    for (const Case& c : {
             Case{1005, 1, std::log(1.1f), true},  // 5 percent, skipped: 0.0953
             Case{1005, 10, std::log(1.2f), true},  // the floor governs: 0.182
             Case{5, 1, std::log(1.1f), false},
             Case{1000, 1, std::log(1.02f), true},  // a true error of 0 with its mark: the floor
             Case{999.9f, 1, std::log(999.9f / 50 + 1), false},
         }) {
        EXPECT_NEAR(error_bar(c.err, c.floor), c.half, 1.0E-6f) << c.err;
        EXPECT_EQ(is_skipped(c.err), c.skipped) << c.err;
    }
    EXPECT_EQ(set_skip(7), 1007);
    EXPECT_EQ(set_skip(1007), 1007);
    EXPECT_EQ(clear_skip(1007), 7);
    EXPECT_EQ(clear_skip(7), 7);
    EXPECT_EQ(set_skip(0), 1000);
    EXPECT_EQ(true_error(1012.5f), 12.5f);
}

// A panel's text block stays where the drawing puts it unless a curve runs
// through it there; then it takes the first free corner of the panel.
TEST(ReviewTextPlace, ABlockGoesToAFreeCornerOfItsPanel) {
    const page_box panel{13.5f, 1.5f, 23.5f, 17.5f};  // the engine's model panel
    // Three lines of up to 21 characters in size S1 from (19, 17): about
    // 4.4 wide and 1.1 high, brought back inside the panel's right side.
    const page_box own = block_box(19.0f, 17.0f, 3, 21, S1_SIZE, panel);
    EXPECT_LE(own.x2, panel.x2);
    EXPECT_NEAR(own.x2 - own.x1, 21 * S1_SIZE.w * FPAGE_W, 1e-4);
    EXPECT_GT(own.y2, 17.0f);
    EXPECT_LT(own.y1, 17.0f - 2 * S1_SIZE.h * FPAGE_H);

    // A model near the surface on the right and going down on the left.
    const page_line top_right{{21.0f, 17.5f}, {21.0f, 15.0f}, {15.0f, 10.0f}, {15.0f, 1.5f}};
    const page_line everywhere{{13.6f, 17.4f}, {23.4f, 1.6f}, {13.6f, 1.6f}, {23.4f, 17.4f}};
    const page_line far_away{{18.0f, 12.0f}, {18.5f, 6.0f}};
    struct {
        std::vector<page_line> curves;
        std::vector<page_box> taken;
        float x, y;
        const char* what;
    } cases[] = {
        {{far_away}, {}, 19.0f, 17.0f, "no curve through it: where the drawing puts it"},
        {{top_right}, {}, 13.5f + 0.5f * S1_SIZE.h * FPAGE_H, 17.5f - 1.5f * S1_SIZE.h * FPAGE_H,
         "the model at the top right: top left, half a line below the panel's top"},
        {{everywhere}, {}, 19.0f, 17.0f, "no corner free: where the drawing puts it"},
        {{far_away}, {own}, 13.5f + 0.5f * S1_SIZE.h * FPAGE_H, 17.5f - 1.5f * S1_SIZE.h * FPAGE_H,
         "its own place taken by another block"},
    };
    for (const auto& c : cases) {
        const auto [x, y] = clear_place(19.0f, 17.0f, 3, 21, S1_SIZE, panel, c.curves, false, c.taken);
        EXPECT_NEAR(x, c.x, 0.01f) << c.what;
        EXPECT_NEAR(y, c.y, 0.01f) << c.what;
        if (c.curves[0].size() != everywhere.size()) {
            EXPECT_FALSE(crossed(block_box(x, y, 3, 21, S1_SIZE, panel), c.curves)) << c.what;
        }
    }
    // A legend written upwards from the bottom left, crossed there, goes to the bottom right.
    const page_line left_side{{14.5f, 1.5f}, {14.5f, 17.5f}};
    const auto [lx, ly] = clear_place(13.7f, 1.7f, 2, 30, S2_SIZE, panel, std::vector<page_line>{left_side}, true);
    EXPECT_NEAR(lx + 30 * S2_SIZE.w * FPAGE_W, panel.x2 - 0.5f * S2_SIZE.h * FPAGE_H, 0.01f);
    EXPECT_LT(ly, 3.0f);
}

}  // namespace
