// The plan map's loop outline and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "kit/kit.h"
#include "review_plots/qcm_plot.h"
#include "review_plots/review_store.h"
#include "tests/front_end/review_test_support.h"

namespace {

using namespace ivx_data;

// Checks the geometry of a survey plan map: where the transmitter loop's corners fall, and which
// east and north limits frame the loop with its receivers. Tests fill the survey record through
// the helpers, call map_geometry with a height-to-width ratio, then read the corners and limits it
// leaves in the shared review_plots store. Each call's results must therefore be checked before
// the next call replaces them. The last test draws the whole map and inspects the window's display
// list instead.
class MapView : public review_test::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        // Room for 16 soundings must exist before add() writes into the table, as add() does not
        // check the capacity.
        ivx_allocate_htrn(cf, 16);
    }
    // Appends a sounding and counts it in NTrn; the station rx goes into both DSRX and DRXSTN.
    trn_rec& add(double east, double north, double rx, double tx) {
        trn_rec& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn++)];
        r.DSRX = r.DRXSTN = rx;
        r.DTXSTN = tx;
        r.DXRX = east;
        r.DYRX = north;
        return r;
    }
    // The azimuth, in degrees from north, is the direction of the xlen side: at 90 that side runs
    // east.
    void loop(float xlen, float ylen, float azimuth) {
        cf.XTxLength = xlen;
        cf.YTxLength = ylen;
        cf.TxAzimuth = azimuth;
    }
    // Corners (east, north) of the outline, the first repeated at the end.
    static void expect_corners(const std::vector<std::array<double, 2>>& want, const char* what) {
        // Five points close the outline, so index 4 wraps round to corner 0. The tolerance is a
        // thousandth of the coordinate but at least 0.001: about 4.9 at a northing of 4900.
        for (std::size_t k = 0; k < 5; ++k) {
            const auto& c = want[k % 4];
            EXPECT_NEAR(review_plots::store().qcm_plot.FXTXV[k], c[0], 1.0E-3 * std::max(1.0, std::fabs(c[0])))
                << what << " " << k;
            EXPECT_NEAR(review_plots::store().qcm_plot.FYTXV[k], c[1], 1.0E-3 * std::max(1.0, std::fabs(c[1])))
                << what << " " << k;
        }
    }
    static void expect_limits(float x1, float x2, float y1, float y2, const char* what) {
        EXPECT_NEAR(review_plots::store().qcm_plot.fXMin, x1, 1.0E-3f * std::max(1.0f, std::fabs(x1))) << what;
        EXPECT_NEAR(review_plots::store().qcm_plot.fXMax, x2, 1.0E-3f * std::max(1.0f, std::fabs(x2))) << what;
        EXPECT_NEAR(review_plots::store().qcm_plot.fYMin, y1, 1.0E-3f * std::max(1.0f, std::fabs(y1))) << what;
        EXPECT_NEAR(review_plots::store().qcm_plot.fYMax, y2, 1.0E-3f * std::max(1.0f, std::fabs(y2))) << what;
    }
};

TEST_F(MapView, FixedLoopCornersAndLimits) {
    cf.iSurveyType = 1;
    cf.TxStn = 1;
    cf.XTxCenter = 1000;
    cf.YTxCenter = 5000;
    loop(400, 200, 90);
    add(700, 5000, 700, 1);
    add(1300, 5000, 1300, 1);
    add(5000, 9000, 900, 2);  // another loop's receiver: left off
    // The ratio is north span over east span, here 0.75.
    ASSERT_TRUE(review_plots::qcm_plot::map_geometry(cf, 0.75f));
    expect_corners({{800, 4900}, {1200, 4900}, {1200, 5100}, {800, 5100}}, "azimuth 90");
    // 600 x 200 grows by 5 % to 630 x 210, then to the window's 3:4 shape.
    expect_limits(685, 1315, 5000 - 236.25f, 5000 + 236.25f, "azimuth 90");
    // A wide window: the north span decides and the east span follows.
    ASSERT_TRUE(review_plots::qcm_plot::map_geometry(cf, 0.2f));
    // 630 x 0.2 gives only 126, less than the 210 needed north, so the east span becomes 210 / 0.2
    // = 1050, centred on 1000.
    expect_limits(475, 1525, 4895, 5105, "wide window");

    // Azimuth 0 turns the loop so that its 400 m side runs north.
    loop(400, 200, 0);
    ASSERT_TRUE(review_plots::qcm_plot::map_geometry(cf, 0.75f));
    // The corner order turns with the loop: the first corner, south-west at azimuth 90, is now
    // south-east.
    expect_corners({{1100, 4800}, {1100, 5200}, {900, 5200}, {900, 4800}}, "azimuth 0");
}

TEST_F(MapView, FixedLoopWithoutItsReceivers) {
    cf.iSurveyType = 1;
    cf.TxStn = 3;
    cf.XTxCenter = 0;
    cf.YTxCenter = 0;
    loop(100, 100, 90);
    add(700, 5000, 700, 1);
    ASSERT_TRUE(review_plots::qcm_plot::map_geometry(cf, 1.0f));
    // The only receiver belongs to transmitter 1, not 3, so it is left off and the 100 m loop
    // grows by 5 % to 105.
    expect_limits(-52.5f, 52.5f, -52.5f, 52.5f, "the loop alone");
}

// For a moving loop the centre lies (tx - rx) x StnScale along the line from the receiver: (12 -
// 10) x 50 = 100 m. YRxOffset then shifts it to the right of the line; types 3 and 4 ignore the
// offset.
TEST_F(MapView, LoopCentreOfEachSurveyType) {
    struct Case {
        const char* what;
        int32_t type;
        double rx, tx;
        float stnscale, lineaz, yoffset;
        double x0, y0;  // expected loop centre
    };
    // The first receiver at (1000, 5000); the other records do not move the loop.
    const std::vector<Case> cases = {
        {"moving, 2 stations of 50 along east", 2, 10, 12, 50, 90, 0, 1100, 5000},
        {"moving, along north", 2, 10, 12, 50, 0, 0, 1000, 5100},
        {"moving, offset 10 to the right of an east line", 2, 10, 10, 50, 90, 10, 1000, 4990},
        {"moving, offset along a north line", 2, 10, 10, 50, 0, 10, 1010, 5000},
        {"moving, no line bearing: east", 2, 10, 12, 50, fMissing, 0, 1100, 5000},
        {"in-loop", 3, 10, 10, 50, 90, 10, 1000, 5000},
        {"coincident", 4, 10, 10, 50, 90, 10, 1000, 5000},
    };
    for (const Case& c : cases) {
        // Restarting the count makes add() overwrite the previous case's records; otherwise the
        // first receiver would keep the first case's stations.
        cf.NTrn = 0;
        cf.iSurveyType = c.type;
        cf.StnScale = c.stnscale;
        cf.LineAzimuth = c.lineaz;
        cf.YRxOffset = c.yoffset;
        loop(40, 20, 90);
        add(1000, 5000, c.rx, c.tx);
        // Both stations rise by 8, so the separation stays the same and only the position differs.
        add(1400, 5000, c.rx + 8, c.tx + 8);
        ASSERT_TRUE(review_plots::qcm_plot::map_geometry(cf, 0.75f)) << c.what;
        expect_corners({{c.x0 - 20, c.y0 - 10}, {c.x0 + 20, c.y0 - 10}, {c.x0 + 20, c.y0 + 10}, {c.x0 - 20, c.y0 + 10}},
                       c.what);
    }
}

TEST_F(MapView, OnePointAndNoSoundings) {
    // With no soundings added yet there is nothing to frame, and the call reports false.
    EXPECT_FALSE(review_plots::qcm_plot::map_geometry(cf, 0.75f));
    cf.iSurveyType = 3;
    loop(0, 0, 90);
    add(10, 20, 1, 1);
    add(10, 20, 2, 2);
    // 1 grows by 5 % to 1.05 east, and the ratio 0.5 gives 0.525 north; the limits are half of
    // each either side.
    ASSERT_TRUE(review_plots::qcm_plot::map_geometry(cf, 0.5f));
    // The east span is raised to 1 before the margin and the window's shape.
    expect_limits(10 - 0.525f, 10 + 0.525f, 20 - 0.2625f, 20 + 0.2625f, "one point");
}

TEST_F(MapView, PlanOfTheFixture) {
    load();
    EXPECT_EQ(review_plots::qcm_plot::plot_map_view(cf, "/data/run 1/two.ivx"), 0);
    // The 800 x 600 window: the limits take the shape of the map's frame
    // in it, which leaves the band above it to the title.
    EXPECT_NEAR(screen::qcm_plot::window_ratio(), 0.75f * (15.7f - 1.5f) / (23.5f - 2.5f) * 24.0f / 18.0f, 1.0E-4f);
    expect_corners({{800, 4900}, {1200, 4900}, {1200, 5100}, {800, 5100}}, "fixture");
    // The ratio is about 0.676, so the north span is about 426, more than the loop's own 210.
    const float half = 0.5f * 630.0f * screen::qcm_plot::window_ratio();
    expect_limits(685, 1315, 5000 - half, 5000 + half, "fixture");
    std::vector<std::string> texts;
    int red_outlines = 0, dots = 0;
    for (const auto& it : kit::window_display_list(0).items) {
        if (const auto* t = std::get_if<kit::render::text_item>(&it)) texts.push_back(t->text);
        // The loop is recognised as a red polyline of five points, the closed outline.
        if (const auto* l = std::get_if<kit::render::polyline_item>(&it))
            if (l->points.size() == 5 && l->p.colour == kit::render::rgb_of(255, 0, 0)) ++red_outlines;
        if (const auto* m = std::get_if<kit::render::marker_item>(&it))
            if (m->type == 14 && m->p.colour == kit::render::rgb_of(0, 0, 0)) ++dots;
    }
    const std::vector<std::string> title{"Plan View of Survey Configuration", "Review Test Line L5",
                                         "Data from two.ivx"};
    ASSERT_GE(texts.size(), 3u);
    // The title lines are the first texts drawn, and the file is named without its directory.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), title);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Easting (m)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Northing (m)"), texts.end());
    EXPECT_EQ(red_outlines, 1);
    EXPECT_EQ(dots, 2);

    // A job name alone is not shown; the file name moves up.
    cf.LineName = "";
    // Emptying the display list keeps the first plot's texts out of the next count.
    kit::WindowClear();
    EXPECT_EQ(review_plots::qcm_plot::plot_map_view(cf, "two.ivx"), 0);
    texts.clear();
    for (const auto& it : kit::window_display_list(0).items)
        if (const auto* t = std::get_if<kit::render::text_item>(&it)) texts.push_back(t->text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Data from two.ivx");

    cf.NTrn = 0;
    kit::WindowClear();
    // Without soundings the plot returns 1 and adds nothing to the cleared window.
    EXPECT_EQ(review_plots::qcm_plot::plot_map_view(cf, "two.ivx"), 1);
    EXPECT_TRUE(kit::window_display_list(0).items.empty());
}

}  // namespace
