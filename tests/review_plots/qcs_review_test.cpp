// The pseudosection review driven by scripted keys, clicks, buttons and
// menu commands: skip flags by click, section stepping, flips, View Curve,
// the exports' names, and leaving.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../common/common_test_support.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace qcs_plot;
namespace script = kit::script;

class Review : public common_test::CommonTest {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        CommonTest::SetUp();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
        kit::WindowOpen(7, -1, -1, 1200, 890, 0, "review");
        tmd.hTemSurvey.iTemArray = 1;
        tmd.sAvgFile = dir.file("L100.avg");
        // Two sections of five stations: Hz, then Hx.
        for (int cmp : {6, 4})
            for (int k = 0; k < 5; ++k) {
                tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn++)];
                t.iRxCmp = cmp;
                t.dRxStn = t.dRxVkrStn = 100.0 + 50.0 * k;
                t.dTxStn = 0.0;
                t.fTxFreq = 25.0f;
                t.NTW = 4;
                for (int w = 0; w < 4; ++w) {
                    const auto i = static_cast<std::size_t>(w);
                    t.fTWCen[i] = static_cast<float>(w + 1);
                    t.fuVmag[i] = std::pow(10.0f, static_cast<float>(3 - w));
                    t.fBmag[i] = 1.0f;
                }
                t.fuVmin = 1.0f;
                t.fuVmax = 1000.0f;
                t.fBmin = t.fBmax = 1.0f;
            }
        ASSERT_EQ((qcs_allocate(rs, ierr, log_file::shown), ierr), 0);
    }
    // Graphics position of window w (1-based) of transient i as section j
    // of view 1 is drawn on entry.
    std::pair<float, float> where(int j, int i, int w) {
        auto& tmd = rs.tmd_data;
        float x0, x1, y0, y1;
        int32_t ierr = 0;
        qcs_section_initialize(rs, j, 1, x0, x1, y0, y1, ierr, log_file::shown);
        qcs_section_plot(rs, j, 1, "", x0, x1, y0, y1, ierr, log_file::shown);
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        float gx, gy;
        kit::IPgUnitsToGrUnits(static_cast<float>(t.dRxStn),
                               igr_util::fasinh10(t.fuVmag[static_cast<std::size_t>(w - 1)], rs.qcs_plot.fYPScale), gx,
                               gy);
        return {gx, gy};
    }
    std::array<int32_t, 3> run(int32_t iTrn = 1) {
        int32_t iFlag = 0, iError = 9;
        qcs_review(rs, iTrn, iFlag, iError, log_file::shown);
        return {iTrn, iFlag, iError};
    }
    common_test::ScratchDir dir;
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(Review, ClicksSetAndClearSkipFlagsAndKeysStepSections) {
    auto& tmd = rs.tmd_data;
    const auto [gx, gy] = where(1, 3, 2);
    const auto [hx, hy] = where(1, 4, 2);
    tmd.hTrn[3].bSkip[1] = true;
    script::mouse_down(1, gx + 0.3f, gy);    // within 0.5: set
    script::mouse_down(3, hx, hy + 0.2f);    // right click: clear
    script::mouse_down(1, gx + 1.0f, gy);    // too far: nothing
    script::mouse_down(1, gx, gy, 1);        // outside the plot window: nothing
    script::key('n');
    script::key(260);                        // past the last: stays on 2
    script::menu(40024);                     // flip all of section 2
    script::menu(40011);
    const auto [iTrn, iFlag, iError] = run();
    EXPECT_EQ(iFlag, 5);
    EXPECT_EQ(iError, 0);
    EXPECT_EQ(iTrn, 6);
    EXPECT_TRUE(tmd.hTrn[2].bSkip[1]);
    EXPECT_FALSE(tmd.hTrn[3].bSkip[1]);
    int skipped = 0;
    for (int i = 0; i < tmd.NTrn; ++i)
        for (int w = 0; w < 4; ++w) skipped += tmd.hTrn[static_cast<std::size_t>(i)].bSkip[static_cast<std::size_t>(w)];
    EXPECT_EQ(skipped, 1);
    EXPECT_FLOAT_EQ(tmd.hTrn[0].fuVmag[0], 1000.0f);
    EXPECT_FLOAT_EQ(tmd.hTrn[5].fuVmag[0], -1000.0f);
    EXPECT_FLOAT_EQ(tmd.hTrn[5].fuVmin, -1000.0f);
    EXPECT_FLOAT_EQ(tmd.hTrn[5].fuVmax, -1.0f);
    EXPECT_EQ(kit::current_menu(), 0);
}

TEST_F(Review, FlipTwiceRestoresAndBoxFlipsARange) {
    auto& tmd = rs.tmd_data;
    qcs_section_flipall(rs, 1, log_file::shown);
    qcs_section_flipall(rs, 1, log_file::shown);
    EXPECT_FLOAT_EQ(tmd.hTrn[0].fuVmag[0], 1000.0f);
    EXPECT_FLOAT_EQ(tmd.hTrn[0].fuVmin, 1.0f);
    // A box around stations 150 and 200 of section 1.
    const auto [ax, ay] = where(1, 2, 1);
    const auto [bx, by] = where(1, 3, 4);
    script::menu(40023);
    script::mouse_down(1, ax - 0.2f, ay + 0.2f);
    script::mouse_down(1, bx + 0.2f, by - 0.2f);
    script::push_button(1087);
    const auto r = run();
    EXPECT_EQ(r[1], 5);
    EXPECT_GT(tmd.hTrn[0].fuVmag[0], 0.0f);
    EXPECT_LT(tmd.hTrn[1].fuVmag[0], 0.0f);
    EXPECT_LT(tmd.hTrn[2].fuVmag[3], 0.0f);
    EXPECT_GT(tmd.hTrn[3].fuVmag[0], 0.0f);
}

TEST_F(Review, ViewCurveRingsOnEmptySpaceAndLeavesOnAPoint) {
    const auto [gx, gy] = where(1, 4, 1);
    script::push_button(1114);
    script::mouse_down(1, 23.5f, 17.5f);  // no point near
    script::push_button(1114);
    script::mouse_down(1, gx + 1.5f, gy);   // within 2.0
    const auto [iTrn, iFlag, iError] = run();
    EXPECT_EQ(iFlag, 2);
    EXPECT_EQ(iTrn, 4);
    EXPECT_EQ(script::records_of("bell").size(), 1u);
}

TEST_F(Review, SaveCloseAndNoData) {
    auto& tmd = rs.tmd_data;
    script::push_button(1060);
    EXPECT_EQ(run()[1], 4);
    script::close();
    const auto r = run(7);
    EXPECT_EQ(r[1], 5);
    EXPECT_EQ(r[2], 3);
    EXPECT_EQ(r[0], 6);  // the section of transient 7 starts at 6
    tmd.NTrn = 0;
    EXPECT_EQ(run()[2], 1);
}

TEST_F(Review, ExportsNamedAfterTheDataFileAndView) {
    script::menu(40028);
    script::menu(40034);
    script::menu(40011);
    run(1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("L100dBzdt.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("L100dBzdt.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("L100dBzdt.mde")));
}

TEST_F(Review, NoiseFloorIsBounded) {
    script::set(118, {{1111, "0.0"}});
    script::field_changed(1111, 118);
    script::menu(40011);
    run();
    EXPECT_FLOAT_EQ(rs.qcs_plot.hSection[0].fYPNoise[0], 1.0E-12f);
    script::set(118, {{1111, "1.0E12"}});
    script::field_changed(1111, 118);
    script::menu(40011);
    run();
    EXPECT_FLOAT_EQ(rs.qcs_plot.hSection[0].fYPNoise[0], 1.0E9f);
    EXPECT_FLOAT_EQ(rs.qcs_plot.fYPScale, 10.0f);
}

}  // namespace

namespace {

// The extension is looked for in the file name only: a dotted folder and a
// data file without an extension keep the whole path.
TEST_F(Review, ExportNameOfAnExtensionlessFileInADottedFolder) {
    auto& tmd = rs.tmd_data;
    std::filesystem::create_directory(dir.path() / "survey.2024");
    tmd.sAvgFile = dir.file("survey.2024/L100");
    script::key('n');
    script::menu(40034);
    script::menu(40011);
    run(1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("survey.2024/L100dBxdt.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("survey.2024/L100dBxdt.mde")));
}

}  // namespace
