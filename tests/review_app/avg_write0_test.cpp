// The legacy .avg writer: worked line, window times, and a read back.
#include <gtest/gtest.h>

#include "common/clock_util.h"
#include "support.h"
#include "review_plots/review_store.h"

namespace {

using review_test::ReviewTest;
// Checks the printed form of window times and data lines, then sends one transient through writer
// and reader. The store supplies the text, is initialised again and is filled from the written
// file, so the last checks see values already rounded to the printed digits.
class AvgWrite0 : public ReviewTest {};

TEST(AvgWrite0Times, WindowTimeTexts) {
    auto avg_write_twc0 = [](float t) {
        std::string s;
        review_app::avg_file::avg_write_twc0(t, s);
        return s;
    };
    EXPECT_EQ(avg_write_twc0(0.0004f), "0");
    EXPECT_EQ(avg_write_twc0(0.1755f), "0.176");
    EXPECT_EQ(avg_write_twc0(2.5f), "2.5");
    EXPECT_EQ(avg_write_twc0(45.678f), "45.68");
    EXPECT_EQ(avg_write_twc0(150.04f), "150");
    // A tie goes up: 1234.5 is exact in a float, and rounding half to even would give 1234.
    EXPECT_EQ(avg_write_twc0(1234.5f), "1235");
    EXPECT_EQ(avg_write_twc0(tmd_data::fMissing), "*");
}

TEST_F(AvgWrite0, WorkedLineAndReadBack) {
    auto& tmd = rs.tmd_data;
    clock_util::set_fixed({2026, 12, 17, 0, 0, 0});
    tmd.NTrn = 1;
    tmd_data::Trn& t = trn(1);
    t = tmd_data::Trn{};
    t.dTxVkrStn = 1200;
    t.dRxVkrStn = 1250;
    t.fTxFreq = 8.0f;
    t.fTxAmp = 1.0f;
    t.iRxCmp = 6;
    t.fRxArea = 100.0f;
    t.NTW = 8;
    for (int j = 0; j < 8; ++j) {
        t.fTWCen[j] = 0.1755f;
        t.fuVmag[j] = 123.456f;
        t.fARes[j] = 85.21f;
        t.fuVpct[j] = 5.3f;
    }
    // Window 8 is skipped and has a zero fARes, so its line opens with 1 instead of 2 and shows *
    // for that value and for the depth.
    t.bSkip[7] = true;
    t.fARes[7] = 0.0f;
    const std::string text = review_app::avg_file::avg_file_text0(rs);
    clock_util::clear_fixed();
    EXPECT_NE(text.find(" 2 1200     1250     8      Hz 1      7 0.176  1.2346E+2  8.521E+1   1.083E+2      5.3\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" 1 1200     1250     8      Hz 1      8 0.176  1.2346E+2     *          *          5.3\n"),
              std::string::npos);
    // Building the text also fills fDepth in the store; the value equals 28 * sqrt(85.21 *
    // 0.1755).
    EXPECT_NEAR(t.fDepth[0], 108.28f, 0.01f);

    const std::string name = dir.file("surveyo.avg");
    int32_t st = 9;
    review_app::avg_file::avg_write0(rs, name, st);
    ASSERT_EQ(st, 0);
    tmd_data::tmd_initialize(rs.tmd_data, st);
    mdp_data::mdp_initialize(st);
    st = review_app::avg_file::avg_read(rs, name, log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 1);
    EXPECT_EQ(trn(1).NTW, 8);
    EXPECT_TRUE(trn(1).bSkip[7]);
    EXPECT_FALSE(trn(1).bSkip[0]);
    // 123.456 was printed as 1.2346E+2, so its last digit is lost.
    EXPECT_FLOAT_EQ(trn(1).fuVmag[0], 123.46f);
    EXPECT_FLOAT_EQ(trn(1).fARes[7], tmd_data::fMissing);
}

}  // namespace
