// The engine's plan of one sounding in its loop's frame: the limits, the
// receiver, where north and east point, the title, and how the plan waits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/qcm_plot.h"
#include "engine/tem_data.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "kit/render/display_list.h"
#include "tests/engine/engine_test_support.h"

namespace {

using engine_test::EngineTest;
namespace mp = engine::qcm_plot;

class EngineMap : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        kit::WindowOpen(7, -1, -1, 1000, 750, 0, "map");
        td.FTXLX = td.FTXLY = 100.0f;
        td.FRXX = td.FRXY = 0.0f;
        td.DSTN = td.DTXSTN = 100.0;
        cf.iSurveyType = 3;
    }
    void bearing(float degrees) {
        cf.TxAzimuth = degrees;
        td.FTXAZIMUTH = degrees * 0.017453292f;
    }
    // Surface position of the text item that reads `text`.
    static kit::render::point text_at(const std::string& text) {
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it); t && t->text == text) return t->at;
        ADD_FAILURE() << "no text " << text;
        return {};
    }
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(t->text);
        return out;
    }
};

TEST_F(EngineMap, SquareLoopFillsTheWindowShapeAroundItsCentre) {
    mp::map_geometry(run, 0.75f);
    // 100 m plus 5 %, then widened across to the window's shape.
    EXPECT_FLOAT_EQ(run.qcm_plot.fYMin, -52.5f);
    EXPECT_FLOAT_EQ(run.qcm_plot.fYMax, 52.5f);
    EXPECT_FLOAT_EQ(run.qcm_plot.fXMin, -70.0f);
    EXPECT_FLOAT_EQ(run.qcm_plot.fXMax, 70.0f);
    EXPECT_EQ(run.qcm_plot.FXTXV, (std::array<float, 5>{-50, 50, 50, -50, -50}));
    EXPECT_EQ(run.qcm_plot.FYTXV, (std::array<float, 5>{-50, -50, 50, 50, -50}));

    // A receiver outside the loop widens the limits to take it in.
    td.FRXX = 150.0f;
    mp::map_geometry(run, 0.75f);
    EXPECT_GE(run.qcm_plot.fXMax, 150.0f);
    EXPECT_FLOAT_EQ(0.5f * (run.qcm_plot.fXMin + run.qcm_plot.fXMax), 50.0f);
}

TEST_F(EngineMap, NorthAndEastFollowTheLoopBearing) {
    struct Case {
        float bearing;
        float nx, ny, ex, ey;  // directions on the page
    };
    for (const Case c : {Case{90.0f, 0, 1, 1, 0}, Case{0.0f, 1, 0, 0, -1}}) {
        SCOPED_TRACE(c.bearing);
        kit::script::reset();
        kit::WindowOpen(7, -1, -1, 1000, 750, 0, "map");
        bearing(c.bearing);
        int32_t status = -1;
        mp::plot_map_view(run, status);  // nobody presses anything: the timer ends the wait
        EXPECT_EQ(status, 0);

        float p = 0, q = 0;
        kit::IPgUnitsToGrUnits(0.0f, 0.0f, p, q);  // the loop centre, page units
        const auto n = text_at("N"), e = text_at("E");
        EXPECT_NEAR(n.x * 24.0, p + 1.2 * c.nx, 1e-3);
        EXPECT_NEAR(n.y * 18.0, q + 1.2 * c.ny, 1e-3);
        EXPECT_NEAR(e.x * 24.0, p + 1.2 * c.ex, 1e-3);
        EXPECT_NEAR(e.y * 18.0, q + 1.2 * c.ey, 1e-3);

        // The receiver's dot at the centre.
        int dots = 0;
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* m = std::get_if<kit::render::marker_item>(&it); m && m->type == 14) {
                ++dots;
                EXPECT_NEAR(m->at.x * 24.0, p, 1e-3);
                EXPECT_NEAR(m->at.y * 18.0, q, 1e-3);
            }
        EXPECT_EQ(dots, 1);
    }
}

TEST_F(EngineMap, TitleNamesSurveyJobLineLoopAndStation) {
    bearing(90.0f);
    cf.JobName = "Job 9";
    cf.LineName = "7";
    td.DSTN = 1234.5;
    td.DTXSTN = 1.0;
    int32_t status = 0;
    mp::plot_map_view(run, status);
    const auto t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Plan View of In-Loop Survey Configuration"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Job 9 Line 7, Loop 1, Station 1234.5"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Tx X w.r.t. Tx center (m)"), t.end());
}

TEST_F(EngineMap, KeyOrClickEndsTheWaitAndACloseRequestTheProgram) {
    bearing(90.0f);
    int32_t status = 0;
    kit::script::key('a');
    kit::script::mouse_down(1, 5.0f, 5.0f);
    mp::plot_map_view(run, status);
    EXPECT_EQ(kit::script::pending(), 1u);  // the key ended the first wait
    mp::plot_map_view(run, status);
    EXPECT_EQ(kit::script::pending(), 0u);
    kit::script::close();
    EXPECT_STOPS(mp::plot_map_view(run, status), 1);
}

}  // namespace
