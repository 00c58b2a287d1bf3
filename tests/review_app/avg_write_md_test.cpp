// Metadata records written ahead of each transient of an .avg file.
#include <gtest/gtest.h>

#include "support.h"
#include "review_plots/review_store.h"

namespace {

using review_test::ReviewTest;
// Compares the records written for a transient and for the survey with worked texts, and checks
// the status and the store changes the writers leave. The transient cases run in sequence on one t
// and one survey, so each inherits the fields set before it.
class AvgRecords : public ReviewTest {};

TEST_F(AvgRecords, TransientBlockWorkedCases) {
    auto& tmd = rs.tmd_data;
    tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    // Station numbers map linearly: 1005 lies (1005 - 1000) / 5 = 1 step past the start, so
    // $Rx.Stn is 100 + 1 * 25 = 125.
    sv.dStnVkrBeg = 1000;
    sv.dStnVkrInc = 5;
    sv.dStnBeg = 100;
    sv.dStnInc = 25;
    tmd_data::Trn t;
    t.dRxVkrStn = 1005;
    t.iRxCmp = 1;
    t.fRxArea = 100.0f;
    t.fTxFreq = 30.0f;
    t.fTxRamp = 0.0f;
    // A delay of 0.004 gets no $Rx.T0Delay record in the text below, while 0.006 later does.
    t.fT0Delay = 0.004f;
    t.dRxXYZ = {1.0, 2.0, tmd_data::dMissing};
    std::string out;
    int32_t st = 9;
    review_app::avg_file::avg_write_tem_trns_md(rs, t, out, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(out,
              " \n"
              "$Vkr.AcqMethod=Transient\n"
              "$Tx.Freq=30 hertz\n"
              "$Tx.Amp=1 amp\n"
              "$Tx.Ramp=0 usec\n"
              "$Rx.VkrStn=1005\n"
              "$Rx.Stn=125\n"
              "$Rx.Cmp=Ex\n"
              "$Rx.AntDelay  = 0 usec\n"
              "$Rx.AliasDelay= 0 usec\n"
              "$Tx.Delay= 0 usec\n");
    // A ramp of 0 is written, but a negative one drops the record.
    t.fTxRamp = -1.0f;
    t.fT0Delay = 0.006f;
    t.iRxCmp = 6;
    t.dVkrBlk = {12.0, 15.0};
    out.clear();
    review_app::avg_file::avg_write_tem_trns_md(rs, t, out, st);
    EXPECT_EQ(out.find("$Tx.Ramp"), std::string::npos);
    // The delay keeps its digits (0.006, not the 0.01 of two decimals).
    EXPECT_NE(out.find("$Rx.T0Delay= 0.006 usec\n"), std::string::npos);
    EXPECT_NE(out.find("$Rx.AreaZ=100\n"), std::string::npos);
    EXPECT_EQ(out.find(" \n$Vkr.Blk=12.00,15.00\n"), 0u);
    // A zero increment leaves the station mapping without a divisor, so the writer reports 1 and
    // gives no text.
    sv.dStnVkrInc = 0.0;
    out.clear();
    review_app::avg_file::avg_write_tem_trns_md(rs, t, out, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(out.empty());
}

TEST_F(AvgRecords, SurveyBlockSetsMilliseconds) {
    auto& tmd = rs.tmd_data;
    tmd.hTemSurvey.iTimeUnit = 1;
    tmd.hTemSurvey.sLineName = "L100";
    std::string out;
    int32_t st = 9;
    review_app::avg_file::avg_write_tem_line_md(rs, out, st);
    // The writer changes the unit in the store itself, in step with the msec record.
    EXPECT_EQ(tmd.hTemSurvey.iTimeUnit, 2);
    EXPECT_EQ(out.substr(0, 2), " \n");
    EXPECT_NE(out.find("$ Line.Name = \"L100\"\n"), std::string::npos);
    EXPECT_NE(out.find("$ Unit.Time = msec\n"), std::string::npos);
}

TEST(AvgRecordsJcmp, ComponentOfARecordText) {
    int32_t a = 0, t = 0;
    review_app::avg_file::srecord_to_jcmp("dBdt Hy Ex", a, t);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(t, 2);
    // Both still hold 2 here, so 3 shows that text without a component overwrites them.
    review_app::avg_file::srecord_to_jcmp("nothing", a, t);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(t, 3);
}

}  // namespace
