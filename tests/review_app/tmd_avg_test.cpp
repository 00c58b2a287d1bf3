// Groups of repeated transients and their weighted averages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/missing_value.h"
#include "kit/kit.h"
#include "support.h"
#include "review_plots/review_store.h"

namespace {

using namespace review_app::tmd_avg;
using review_test::ReviewTest;

class Averaging : public ReviewTest {
protected:
    // The groups the program keeps for Average Repeats.
    review_app::tmd_avg::repeats groups;
    int32_t& NTrnRpt = groups.NTrnRpt;
    std::vector<review_app::tmd_avg::TrnRpt>& hTrnRpt = groups.hTrnRpt;
    tmd_data::Trn& add(float freq = 8.0f, double rx = 100.0, int n = 5) {
        auto& tmd = rs.tmd_data;
        ++tmd.NTrn;
        tmd_data::Trn& t = trn(tmd.NTrn);
        t = tmd_data::Trn{};
        t.fTxFreq = freq;
        t.dRxStn = rx;
        t.dTxStn = 0.0;
        t.iRxCmp = 6;
        t.NTW = n;
        for (int j = 0; j < n; ++j) {
            t.fTWCen[j] = 0.1f * (j + 1);
            t.fuVmag[j] = 10.0f;
            t.fuVerr[j] = 0.3f;
            t.fuVpct[j] = 3.0f;
            t.fBmag[j] = 1.0f;
            t.fARes[j] = 50.0f;
        }
        return t;
    }
};

TEST_F(Averaging, TwentyRepeatsMakeGroupsOfSixteenAndFourWithTheirMeansAndSpreads) {
    auto& tmd = rs.tmd_data;
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    const int n = 6;
    for (int r = 0; r < 20; ++r) {
        tmd_data::Trn& t = add(8.0f, 100.0, n);
        for (int j = 0; j < n; ++j) t.fuVmag[j] = 100.0f / (j + 1) + noise(gen);
    }
    add(16.0f);  // another frequency: a group of its own
    const std::vector<tmd_data::Trn> before(tmd.hTrn.begin(), tmd.hTrn.begin() + 21);
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(NTrnRpt, 3);
    EXPECT_EQ(hTrnRpt[0].NRepeat, 16);
    EXPECT_EQ(hTrnRpt[1].NRepeat, 4);
    EXPECT_EQ(hTrnRpt[1].iTrn[0], 17);
    EXPECT_EQ(hTrnRpt[2].NRepeat, 1);

    tmd_avg_repeats(rs, groups, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 3);
    // Independent: unit weights, so the standard error of the mean is the
    // sample standard deviation over sqrt(count), or the readings' own error
    // (0.3 each) over sqrt(count) when that is larger.
    auto check = [&](const tmd_data::Trn& avg, int first, int count) {
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < count; ++k) s += before[first + k].fuVmag[j];
            const double mean = s / count;
            double ss = 0;
            for (int k = 0; k < count; ++k) ss += std::pow(before[first + k].fuVmag[j] - mean, 2);
            const double sd = std::sqrt(ss / (count - 1));
            const double err = std::max(sd, 0.3) / std::sqrt(count);
            EXPECT_NEAR(avg.fuVmag[j], mean, 1e-4 * mean);
            EXPECT_NEAR(avg.fuVerr[j], err, 1e-3 * err + 1e-6);
            EXPECT_NEAR(avg.fuVpct[j], std::max(100.0 * err / mean, 0.1), 1e-3);
        }
    };
    check(trn(1), 0, 16);
    check(trn(2), 16, 4);
    // The lone transient keeps its own error.
    EXPECT_EQ(trn(3).fTxFreq, 16.0f);
    EXPECT_FLOAT_EQ(trn(3).fuVerr[0], 0.3f);
    EXPECT_FLOAT_EQ(trn(3).fuVpct[0], 3.0f);
}

TEST_F(Averaging, WorkedPairAndTolerances) {
    add().fuVmag[0] = 1.0f;
    add(8.0005f).fuVmag[0] = 3.0f;
    add(8.002f);
    add(8.002f, 100.0005);
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    ASSERT_EQ(NTrnRpt, 2);
    EXPECT_EQ(hTrnRpt[0].NRepeat, 2);
    EXPECT_EQ(hTrnRpt[1].NRepeat, 2);
    tmd_data::Trn avg;
    tmd_avg_htrnrptk(rs, hTrnRpt[0], avg, st);
    EXPECT_EQ(st, 0);
    // 1 and 3: statistics.stdev([1, 3]) / sqrt(2) = 1.0 (Python), above the
    // readings' own 0.3 / sqrt(2).
    EXPECT_FLOAT_EQ(avg.fuVmag[0], 2.0f);
    EXPECT_NEAR(avg.fuVerr[0], 1.0f, 1e-5f);
    EXPECT_NEAR(avg.fuVpct[0], 50.0f, 1e-3f);
    // 10 and 10 do not scatter: the readings' 3 % over sqrt(2), not 0.
    EXPECT_FLOAT_EQ(avg.fuVmag[1], 10.0f);
    EXPECT_NEAR(avg.fuVerr[1], 0.3f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(avg.fuVpct[1], 3.0f / std::sqrt(2.0f), 1e-4f);
}

TEST_F(Averaging, DriftStartsANewGroupFromTheFirstMember) {
    for (int i = 0; i < 3; ++i) add(8.0f + 0.0006f * i);
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    ASSERT_EQ(NTrnRpt, 2);
    EXPECT_EQ(hTrnRpt[0].NRepeat, 2);
}

TEST_F(Averaging, SkippedMembersAndAllSkippedGroups) {
    auto& tmd = rs.tmd_data;
    tmd_data::Trn& a = add();
    a.bSkipTrn = true;
    a.fuVmag[0] = 100.0f;
    add().fuVmag[0] = 4.0f;
    add(9.0f).bSkipTrn = true;
    add(9.0f).bSkipTrn = true;
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    tmd_data::Trn avg;
    tmd_avg_htrnrptk(rs, hTrnRpt[0], avg, st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(avg.bSkipTrn);
    EXPECT_NEAR(avg.fuVmag[0], (2e-6 * 100.0 + 4.0) / (1.0 + 2e-6), 1e-4);
    tmd_avg_htrnrptk(rs, hTrnRpt[1], avg, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(avg.bSkip[0]);
    tmd_avg_repeats(rs, groups, st);
    EXPECT_EQ(tmd.NTrn, 1);
}

// Three readings with weights 1, 1 and 2 merged window by window: all
// measured; the first reading skipped where the others measured; one
// reading measured among skipped ones; all skipped; no value at all.
TEST_F(Averaging, MergedWindowsTakeTheirFlagsAndErrorsFromTheReadingsThatMeasuredThem) {
    auto& tmd = rs.tmd_data;
    struct reading {
        float mag;
        bool skip;
    };
    constexpr float M = missing_value::FMISSING;
    const std::array<std::array<reading, 3>, 5> win{{
        {{{1.0f, false}, {2.0f, false}, {4.0f, false}}},
        {{{50.0f, true}, {2.0f, false}, {3.0f, false}}},
        {{{3.0f, false}, {7.0f, true}, {9.0f, true}}},
        {{{1.0f, true}, {1.1f, true}, {1.3f, true}}},
        {{{M, false}, {M, false}, {M, false}}},
    }};
    const std::array<float, 3> weight{1.0f, 1.0f, 2.0f};
    for (int r = 0; r < 3; ++r) {
        tmd_data::Trn& t = add();
        t.fWgtTrns = weight[r];
        for (int w = 0; w < 5; ++w) {
            t.fuVmag[w] = win[w][r].mag;
            t.bSkip[w] = win[w][r].skip;
            t.fuVerr[w] = 0.05f * (r + 1);
            t.fuVpct[w] = 2.0f * (r + 1);
        }
    }
    add(9.0f);  // a group of its own, so that there is something to merge
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    ASSERT_EQ(NTrnRpt, 2);
    tmd_avg_repeats(rs, groups, st);
    ASSERT_EQ(tmd.NTrn, 2);
    const tmd_data::Trn& avg = trn(1);

    // Weighted mean and its standard error: the larger of the errors 0.05,
    // 0.10 and 0.15 carried through the weights and the scatter about the
    // mean (with the effective count's n / (n - 1)).
    auto spread = [](const std::vector<double>& m, const std::vector<double>& w) {
        const std::vector<double> e{0.05, 0.10, 0.15};
        double sw = 0, sw2 = 0, swm = 0, ss = 0, se = 0;
        for (std::size_t i = 0; i < m.size(); ++i) sw += w[i], sw2 += w[i] * w[i], swm += w[i] * m[i];
        const double mean = swm / sw, n = sw * sw / sw2;
        for (std::size_t i = 0; i < m.size(); ++i) {
            ss += w[i] * w[i] * (m[i] - mean) * (m[i] - mean);
            se += w[i] * w[i] * e[i] * e[i];
        }
        return std::pair{mean, std::max(std::sqrt(se), std::sqrt(n / (n - 1) * ss)) / sw};
    };
    auto expect_window = [&](int w, double mean, double err, double pct, bool skipped) {
        SCOPED_TRACE("window " + std::to_string(w + 1));
        EXPECT_NEAR(avg.fuVmag[w], mean, 1e-5 * std::fabs(mean));
        EXPECT_NEAR(avg.fuVerr[w], err, 1e-4 * err + 1e-7);
        EXPECT_NEAR(avg.fuVpct[w], pct, 1e-4 * pct);
        EXPECT_EQ(avg.bSkip[w], skipped);
    };
    const double s = 2e-6;  // weight of a skipped value
    auto [m1, e1] = spread({1, 2, 4}, {1, 1, 2});
    EXPECT_NEAR(e1, std::sqrt(1.6 * 9.875) / 4, 1e-12);  // worked by hand: the scatter decides
    expect_window(0, m1, e1, 100 * e1 / m1, false);
    // The first reading's skip does not outlast the readings that measured it.
    auto [m2, e2] = spread({50, 2, 3}, {s, 1, 2});
    expect_window(1, m2, e2, 100 * e2 / m2, false);
    // One measured reading: its own error, whatever the skipped ones say.
    auto [m3, e3] = spread({3, 7, 9}, {1, s, s});
    (void)e3;
    expect_window(2, m3, 0.05, 2.0, false);
    // Skipped in every reading: plain mean and spread, not inflated.
    auto [m4, e4] = spread({1.0, 1.1, 1.3}, {1, 1, 1});
    EXPECT_LT(e4, 0.11);
    expect_window(3, m4, e4, 100 * e4 / m4, true);
    EXPECT_FLOAT_EQ(avg.fuVmag[4], M);
    expect_window(4, M, 0.0, 0.1, true);
}

// Readings with other windows are no repeats; put into one group all the
// same, none of their windows joins a window of the other on either side.
TEST_F(Averaging, ShiftedCentresDoNotJoinEitherSide) {
    add(8.0f, 100.0, 3);
    tmd_data::Trn& b = add(8.0f, 100.0, 3);
    for (int j = 0; j < 3; ++j) {
        b.fTWCen[j] = 0.25f + 0.1f * j;  // above every reference centre but one
        b.fuVmag[j] = 1000.0f;
    }
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(NTrnRpt, 2);
    TrnRpt both;
    both.NRepeat = 2;
    both.iTrn[0] = 1;
    both.iTrn[1] = 2;
    both.fWgtTrns = {1.0f, 1.0f};
    tmd_data::Trn avg;
    tmd_avg_htrnrptk(rs, both, avg, st);
    EXPECT_FLOAT_EQ(avg.fuVmag[0], 10.0f);
    EXPECT_FLOAT_EQ(avg.fuVmag[1], 10.0f);
}

// Readings of one station are averaged only with those of the same base
// frequency, turn-off ramp and windows (285, 75 and 30 Hz read at one site
// stay three transients).
TEST_F(Averaging, RepeatsShareFrequencyRampAndWindows) {
    auto& tmd = rs.tmd_data;
    struct group_case {
        const char* what;
        std::vector<std::array<float, 3>> readings;  // frequency, ramp, first centre
        int groups;
    };
    const std::vector<group_case> cases{
        {"two repeats", {{8, 20, 0.1f}, {8, 20, 0.1f}}, 1},
        {"three base frequencies", {{285, 20, 0.1f}, {75, 20, 0.1f}, {30, 20, 0.1f}}, 3},
        {"another ramp", {{8, 20, 0.1f}, {8, 40, 0.1f}}, 2},
        {"other windows", {{8, 20, 0.1f}, {8, 20, 0.11f}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tmd.NTrn = 0;
        for (const auto& [freq, ramp, first] : c.readings) {
            tmd_data::Trn& t = add(freq);
            t.fTxRamp = ramp;
            t.fTWCen[0] = first;
        }
        int32_t st = 9;
        tmd_avg_get_groups(rs, groups, st);
        EXPECT_EQ(NTrnRpt, c.groups);
    }
}

// Repeats of data with 3 % noise, each reading stating its 3 %: over many
// draws, the error the average states is the scatter the averages really
// have (3 % / sqrt(n), or for weights w: 3 % sqrt(sum w^2) / sum w), not the
// 0.2 to 0.4 % that the readings' scatter alone gave; it errs on the high
// side by the draws whose scatter exceeds the stated errors.
TEST_F(Averaging, StatedErrorOfTheAverageIsTheScatterOfAverages) {
    auto& tmd = rs.tmd_data;
    struct mc_case {
        std::vector<float> weights;
    };
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.03);
    for (const auto& c : std::vector<mc_case>{{{1, 1}}, {{1, 1, 1}}, {{1, 3}}}) {
        const int n = static_cast<int>(c.weights.size()), draws = 4000;
        double sum_sq = 0, stated = 0;
        for (int d = 0; d < draws; ++d) {
            tmd.NTrn = 0;
            for (int r = 0; r < n; ++r) {
                tmd_data::Trn& t = add(8.0f, 100.0, 1);
                t.fWgtTrns = c.weights[r];
                t.fuVmag[0] = static_cast<float>(100.0 * (1.0 + noise(gen)));
                t.fuVerr[0] = 0.03f * t.fuVmag[0];
                t.fuVpct[0] = 3.0f;
            }
            TrnRpt g;
            g.NRepeat = n;
            for (int r = 0; r < n; ++r) g.iTrn[r] = r + 1, g.fWgtTrns[r] = c.weights[r];
            tmd_data::Trn avg;
            int32_t st = 9;
            tmd_avg_htrnrptk(rs, g, avg, st);
            sum_sq += std::pow(avg.fuVmag[0] - 100.0, 2);
            stated += avg.fuVpct[0];
        }
        double sw = 0, sw2 = 0;
        for (float w : c.weights) sw += w, sw2 += w * w;
        const double scatter = std::sqrt(sum_sq / draws);  // percent of 100
        SCOPED_TRACE(std::to_string(n) + " readings");
        EXPECT_NEAR(scatter, 3.0 * std::sqrt(sw2) / sw, 0.05 * scatter);
        EXPECT_GT(stated / draws, 0.98 * scatter);
        EXPECT_LT(stated / draws, 1.35 * scatter);
    }
}

TEST_F(Averaging, SaveSkipOnlyAddsSkips) {
    add();
    add().bSkipTrn = true;
    int32_t st = 9;
    tmd_avg_get_groups(rs, groups, st);
    hTrnRpt[0].bSkipTrn[0] = true;
    hTrnRpt[0].bSkipTrn[1] = false;
    hTrnRpt[0].fWgtTrns[0] = 2.5f;
    tmd_avg_save_skip(rs, groups, st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(trn(1).bSkipTrn);
    EXPECT_TRUE(trn(2).bSkipTrn);
    EXPECT_FLOAT_EQ(trn(1).fWgtTrns, 2.5f);
}

TEST_F(Averaging, NoRepeatsLeaveTheStore) {
    auto& tmd = rs.tmd_data;
    add();
    add(9.0f);
    int32_t st = 0;
    tmd_average(rs, groups, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(tmd.NTrn, 2);
}

}  // namespace

namespace {

class AveragingDialog : public review_test::ReviewTest {
protected:
    review_app::tmd_avg::repeats groups;
    void add(float freq, float mag) {
        auto& tmd = rs.tmd_data;
        ++tmd.NTrn;
        tmd_data::Trn& t = trn(tmd.NTrn);
        t = tmd_data::Trn{};
        t.fTxFreq = freq;
        t.dRxStn = 100.0;
        t.dTxStn = 0.0;
        t.NTW = 3;
        for (int j = 0; j < 3; ++j) {
            t.fTWCen[j] = 0.1f * (j + 1);
            t.fuVmag[j] = mag;
            t.fuVerr[j] = 0.1f;
        }
    }
};

TEST_F(AveragingDialog, MergeAfterBrowsingReplacesEveryGroup) {
    auto& tmd = rs.tmd_data;
    add(8.0f, 1.0f);
    add(8.0f, 3.0f);
    add(16.0f, 5.0f);
    add(16.0f, 7.0f);
    kit::script::key('N');
    kit::script::key('n');  // stays on the last group
    kit::script::push_button(1053, 109);
    int32_t st = 9;
    review_app::tmd_avg::tmd_average_dialog(rs, groups, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(groups.iGroup, 2);
    ASSERT_EQ(tmd.NTrn, 2);
    EXPECT_FLOAT_EQ(trn(1).fuVmag[0], 2.0f);
    EXPECT_FLOAT_EQ(trn(2).fuVmag[0], 6.0f);
}

TEST_F(AveragingDialog, CancelLeavesTheStoreAndNoRepeatsGiveTheBox) {
    auto& tmd = rs.tmd_data;
    add(8.0f, 1.0f);
    add(8.0f, 3.0f);
    kit::script::push_button(1010, 109);
    int32_t st = 9;
    review_app::tmd_avg::tmd_average_dialog(rs, groups, st);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(tmd.NTrn, 2);
    // Beside the group spin: "/" and the number of groups.
    const auto shown = kit::script::records_of("modeless");
    ASSERT_FALSE(shown.empty());
    bool count = false;
    for (const auto& [id, text] : shown.back().values)
        if (id == 1070) {
            count = true;
            EXPECT_EQ(text, "/1");
        }
    EXPECT_TRUE(count) << "the group count is shown";
    tmd.NTrn = 1;
    review_app::tmd_avg::tmd_average_dialog(rs, groups, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(kit::script::records_of("box").back().text, "There are no repeat data to be averaged.");
}

}  // namespace
