// Channel merge: the taper, pairing by station digit and component, the
// blending of each quantity, record removal and the dialog's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "common/missing_value.h"
#include "kit/kit.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"

namespace {

using namespace tmd_merge;
namespace script = kit::script;

TEST(MergeFilter, HalfSineTaper) {
    EXPECT_EQ(fmergefilter(9, 14, 10), 1.0f);
    EXPECT_NEAR(fmergefilter(11, 14, 10), 0.5 - 0.5 * std::sin(-0.3 * M_PI), 1e-6);
    EXPECT_NEAR(fmergefilter(11, 14, 10), 0.9045, 1e-4);
    EXPECT_FLOAT_EQ(fmergefilter(14, 14, 10), 0.5f);
    EXPECT_EQ(fmergefilter(19, 14, 10), 0.0f);
    EXPECT_EQ(fmergefilter(40, 14, 10), 0.0f);
    // Width 1 is a step.
    EXPECT_EQ(fmergefilter(13, 14, 1), 1.0f);
    EXPECT_FLOAT_EQ(fmergefilter(14, 14, 1), 0.5f);
    EXPECT_EQ(fmergefilter(15, 14, 1), 0.0f);
}

class Merge : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
    }
    tmd_data::Trn& add(int cmp, double stn, int ntw, float v, float res) {
        auto& tmd = rs.tmd_data;
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn++)];
        t.iRxCmp = cmp;
        t.dRxStn = stn;
        t.NTW = ntw;
        t.fTxFreq = 25.0f;
        t.fTxRamp = 20.0f;
        for (int i = 0; i < ntw; ++i) {
            t.fTWCen[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i + 1);
            t.fuVmag[static_cast<std::size_t>(i)] = v;
            t.fuVpct[static_cast<std::size_t>(i)] = v / 10.0f;
            t.fARes[static_cast<std::size_t>(i)] = res;
        }
        return t;
    }
    int32_t run() {
        int32_t ierr = 9;
        mergechn(rs, ierr, log_file::shown);
        return ierr;
    }
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(Merge, PairsByDigitAndComponentAndBlends) {
    auto& tmd = rs.tmd_data;
    add(6, 100.0, 20, 1.0f, 10.0f);   // early Hz
    add(6, 100.1, 30, 3.0f, 1000.0f); // late Hz
    add(6, 100.2, 20, 5.0f, 10.0f);   // another digit: left alone
    add(4, 100.1, 20, 7.0f, 10.0f);   // late Hx without an early Hx
    tmd.hTrn[0].fuVpct[2] = missing_value::FMISSING;      // early percent missing: takes the late one
    tmd.hTrn[1].fuVmag[3] = missing_value::FMISSING;      // late magnitude missing: early stays (mended)
    tmd.hTrn[0].fuVmag[4] = missing_value::FMISSING;      // both missing: stays missing
    tmd.hTrn[1].fuVmag[4] = missing_value::FMISSING;
    tmd.hTrn[0].fARes[5] = 0.0f;           // no resistivity: early value kept
    tmd.hTrn[0].fDepth[5] = 42.0f;
    script::dialog(102, {}, script::exit_default);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(tmd.NTrn, 3);
    const tmd_data::Trn& t = tmd.hTrn[0];
    EXPECT_DOUBLE_EQ(t.dRxStn, 100.0);
    EXPECT_EQ(t.NTW, 30);
    EXPECT_FLOAT_EQ(t.fTxFreq, 25.0f);
    const float w = fmergefilter(11, 14, 10);
    EXPECT_FLOAT_EQ(t.fuVmag[10], w * 1.0f + (1 - w) * 3.0f);
    EXPECT_FLOAT_EQ(t.fuVmag[0], 1.0f);
    EXPECT_FLOAT_EQ(t.fuVmag[25], 3.0f);            // beyond the early record: the late one
    EXPECT_FLOAT_EQ(t.fTWCen[25], 0.26f);
    EXPECT_FLOAT_EQ(t.fuVpct[2], 0.3f);             // early missing -> late, weight 1 early
    EXPECT_FLOAT_EQ(t.fuVmag[3], 1.0f);
    EXPECT_FLOAT_EQ(t.fuVmag[4], missing_value::FMISSING);
    // Geometric mean of 10 and 1000 with the taper's weights.
    EXPECT_NEAR(t.fARes[13], 100.0f, 1e-3);
    EXPECT_NEAR(t.fARes[10], std::exp(w * std::log(10.0) + (1 - w) * std::log(1000.0)), 1e-3);
    EXPECT_NEAR(t.fDepth[13], 28.0 * std::sqrt(0.14 * 100.0), 1e-3);
    EXPECT_FLOAT_EQ(t.fARes[5], 0.0f);
    EXPECT_FLOAT_EQ(t.fDepth[5], 42.0f);
    EXPECT_DOUBLE_EQ(tmd.hTrn[1].dRxStn, 100.2);
    EXPECT_EQ(tmd.hTrn[2].iRxCmp, 4);
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)],
              "Have merged 4 transients to 3 transients.");
}

TEST_F(Merge, NegativeStationsAndSecondPartnerStays) {
    auto& tmd = rs.tmd_data;
    add(6, -100.0, 10, 1.0f, 10.0f);
    add(6, -100.1, 10, 3.0f, 10.0f);
    add(6, -100.1, 10, 5.0f, 10.0f);
    script::dialog(102, {}, script::exit_default);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(tmd.NTrn, 2);
    EXPECT_FLOAT_EQ(tmd.hTrn[1].fuVmag[0], 5.0f);
}

// Early and late recordings are blended window by window when the windows
// both have are the same (the late one may run on); a pair of two base
// frequencies or ramps merges, the larger frequency and the early ramp kept,
// and the log says what each had. Other windows keep both, and the log says
// why.
TEST_F(Merge, PairsOfOtherWindowsStayApart) {
    auto& tmd = rs.tmd_data;
    struct merge_case {
        const char* what;
        float freq, ramp, shift;
        int ntw;
        int left;
        float freq_kept;
        const char* said;
    };
    const std::vector<merge_case> cases{
        {"same, late runs on", 25, 20, 0, 30, 1, 25, ""},
        {"another base frequency", 285, 20, 0, 20, 1, 285, "merged from base frequencies 25 and 285 Hz: 285 Hz kept"},
        {"a lower base frequency", 6.25f, 20, 0, 20, 1, 25, "merged from base frequencies 25 and 6.25 Hz: 25 Hz kept"},
        {"another ramp", 25, 40, 0, 20, 1, 25, "merged from turn-off ramps 20 and 40 us: 20 us kept"},
        {"other windows", 25, 20, 0.005f, 20, 2, 25, "differ in time windows"},
        {"other windows and frequency", 285, 20, 0.005f, 20, 2, 25, "differ in time windows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tmd.NTrn = 0;
        add(6, 100.0, 20, 1.0f, 10.0f);
        tmd_data::Trn& late = add(6, 100.1, c.ntw, 3.0f, 10.0f);
        late.fTxFreq = c.freq;
        late.fTxRamp = c.ramp;
        for (int i = 0; i < c.ntw; ++i) late.fTWCen[static_cast<std::size_t>(i)] += c.shift;
        script::dialog(102, {}, script::exit_default);
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(tmd.NTrn, c.left);
        EXPECT_FLOAT_EQ(tmd.hTrn[0].fTxFreq, c.freq_kept);
        EXPECT_FLOAT_EQ(tmd.hTrn[0].fTxRamp, 20.0f);
        bool said = std::string(c.said).empty();
        for (int32_t i = 0; i < log_file::NTextBuffer; ++i)
            said = said || log_file::sTextBuffer[static_cast<std::size_t>(i)].find(c.said) != std::string::npos;
        EXPECT_TRUE(said) << c.said;
    }
}

TEST_F(Merge, RegroupsSections) {
    auto& tmd = rs.tmd_data;
    for (int s = 0; s < 100; ++s) {
        add(6, 100.0 + s, 10, 1.0f, 10.0f);
        add(6, 100.1 + s, 10, 2.0f, 10.0f);
    }
    int32_t ierr = 0;
    qcs_plot::qcs_allocate(rs, ierr, log_file::shown);
    ASSERT_EQ(rs.qcs_plot.hSection[0].iTrnEnd, 200);
    script::dialog(102, {}, script::exit_default);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(tmd.NTrn, 100);
    EXPECT_EQ(rs.qcs_plot.hSection[0].iTrnEnd, 100);
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)],
              "Have merged 200 transients to 100 transients.");
}

TEST_F(Merge, DialogAnswers) {
    auto& tmd = rs.tmd_data;
    add(6, 100.0, 10, 1.0f, 10.0f);
    add(6, 100.1, 10, 2.0f, 10.0f);
    script::dialog(102, {{1019, "5"}, {1020, "1"}}, 1010);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(tmd.NTrn, 2);
    EXPECT_EQ(rs.tmd_merge.iMergeFltCenter, 5);
    EXPECT_EQ(rs.tmd_merge.iMergeFltWidth, 1);
    script::dialog(102, {}, script::exit_close);
    EXPECT_EQ(run(), 3);
    // Unticking the only component merges nothing.
    script::dialog(102, {{1012, "0", 1, 1}}, script::exit_default);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rs.tmd_merge.NMergeCmp, 0);
    EXPECT_EQ(tmd.NTrn, 2);
}

TEST_F(Merge, EmptyAndSingle) {
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(script::records_of("box").size(), 1u);
    add(6, 100.0, 10, 1.0f, 10.0f);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script::records_of("dialog").size() + script::records_of("modeless").size(), 0u);
}

}  // namespace
