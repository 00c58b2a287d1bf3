// The survey-configuration dialog: values shown, values stored on Continue,
// nothing stored on Cancel or a close request.
#include <gtest/gtest.h>

#include "kit/core/codes.h"
#include "kit/headless/script.h"
#include "review_app/edit_cfg.h"
#include "support.h"
#include "review_plots/review_store.h"

namespace {

using review_test::ReviewTest;

class EditCfg : public ReviewTest {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        ReviewTest::SetUp();
        auto& s = tmd.hTemSurvey;
        s.fLineAzimuth = -30.0f;
        s.iTemArray = 2;
        s.dTxXYZC = {100.0, 200.0, 0.0};
        s.fTxLength = {100.0f, 100.0f};
        s.fRxHPR = {90.0f, 0.0f, 0.0f};
        tmd.NTrn = 3;
        const int cmp[3] = {6, 4, 5};
        const float area[3] = {100.0f, 400.0f, -1.0f};
        for (int i = 1; i <= 3; ++i) {
            trn(i).iRxCmp = cmp[i - 1];
            trn(i).fRxArea = area[i - 1];
        }
    }
    // The Z direction the program keeps between openings.
    int32_t iZPositive = 1;
    static std::string shown(int id) {
        const auto r = kit::script::records_of("modeless");
        if (r.empty()) return "(none)";
        for (const auto& [k, v] : r.back().values)
            if (k == id) return std::string(str_util::trim(v));
        return "(no field)";
    }
};

TEST_F(EditCfg, ShowsNormalisedValuesAndStoresThemOnContinue) {
    auto& tmd = rs.tmd_data;
    kit::script::dialog(103, {{1045, "500"}, {1040, "2"}, {1047, "999"}, {1097, "2"}}, 1009);
    int32_t st = 9;
    review_app::edit_cfg(rs, iZPositive, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(shown(1049), "330.0");
    const auto& s = tmd.hTemSurvey;
    EXPECT_FLOAT_EQ(s.fLineAzimuth, 330.0f);
    EXPECT_EQ(s.iLengthUnit, 2);
    EXPECT_NEAR(s.fTxLength[0], 152.4f, 1e-3);  // typed in feet
    EXPECT_DOUBLE_EQ(s.dTxXYZC[0], 100.0);       // moving loop: the centre is not read
    EXPECT_FLOAT_EQ(s.fRxHPR[2], 180.0f);        // Z down
    EXPECT_FLOAT_EQ(s.fTxHPR[0], 330.0f);
    EXPECT_FLOAT_EQ(s.fTxHPR[2], 180.0f);
    EXPECT_FLOAT_EQ(trn(1).fRxArea, 100.0f);
    EXPECT_FLOAT_EQ(trn(2).fRxArea, 400.0f);
    EXPECT_FLOAT_EQ(trn(3).fRxArea, 10000.0f);  // no Hy area: the default
    EXPECT_EQ(iZPositive, 2);
}

// An axis shows its last transient's area: left as shown it changes no
// transient's own, typed it goes to every transient of the axis.
TEST_F(EditCfg, OnlyATypedCoilAreaGoesToEveryTransientOfItsAxis) {
    rs.tmd_data.NTrn = 4;
    trn(4).iRxCmp = 6;
    trn(4).fRxArea = 156.25f;
    kit::script::dialog(103, {}, 1009);
    int32_t st = 9;
    review_app::edit_cfg(rs, iZPositive, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(trn(1).fRxArea, 100.0f);
    EXPECT_FLOAT_EQ(trn(4).fRxArea, 156.25f);
    kit::script::dialog(103, {{1038, "250", 1, 3}}, 1009);
    review_app::edit_cfg(rs, iZPositive, st);
    EXPECT_FLOAT_EQ(trn(1).fRxArea, 250.0f);
    EXPECT_FLOAT_EQ(trn(4).fRxArea, 250.0f);
    EXPECT_FLOAT_EQ(trn(2).fRxArea, 400.0f);  // another axis
}

TEST_F(EditCfg, CancelAndCloseStoreNothing) {
    auto& tmd = rs.tmd_data;
    kit::script::dialog(103, {{1049, "10"}}, 1010);
    int32_t st = 9;
    review_app::edit_cfg(rs, iZPositive, st);
    EXPECT_EQ(st, 2);
    EXPECT_FLOAT_EQ(tmd.hTemSurvey.fLineAzimuth, -30.0f);
    EXPECT_FLOAT_EQ(trn(3).fRxArea, -1.0f);
    kit::script::dialog(103, {{1049, "10"}}, kit::script::exit_close);
    review_app::edit_cfg(rs, iZPositive, st);
    EXPECT_EQ(st, 3);
    EXPECT_FLOAT_EQ(tmd.hTemSurvey.fLineAzimuth, -30.0f);
}

}  // namespace
