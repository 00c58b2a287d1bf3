// Window edges, order, ranges, B from dB/dt, the moving average, auto skip
// and the decimals a value needs, against worked values and closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/missing_value.h"
#include "kit/kit.h"
#include "support.h"
#include "review_plots/review_store.h"

namespace {

using namespace review_app;
using review_test::ReviewTest;

class Prep : public ReviewTest {
protected:
    tmd_data::Trn& add(std::initializer_list<float> centres) {
        auto& tmd = rs.tmd_data;
        ++tmd.NTrn;
        tmd_data::Trn& t = trn(tmd.NTrn);
        t = tmd_data::Trn{};
        int j = 0;
        for (float c : centres) t.fTWCen[static_cast<std::size_t>(j++)] = c;
        t.NTW = j;
        return t;
    }
};

TEST_F(Prep, WindowEdgesFromCentres) {
    tmd_data::Trn& a = add({0.1f, 0.4f, 1.6f});
    tmd_data::Trn& b = add({2.0f});
    tmd_data::Trn& c = add({0.0f, 1.0f});
    c.fTWEnd[0] = 0.5f;
    tmd_data::Trn& d = add({0.1f, 0.4f});
    d.fTWBeg[1] = 0.3f;  // given edges stay
    get_twwidth(rs);
    const float beg[] = {0.05f, 0.2f, 0.8f}, end[] = {0.2f, 0.8f, 3.2f};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(a.fTWBeg[j], beg[j], 1e-6f);
        EXPECT_NEAR(a.fTWEnd[j], end[j], 1e-6f);
    }
    EXPECT_EQ(b.fTWBeg[0], 2.0f);
    EXPECT_EQ(b.fTWEnd[0], 2.0f);
    // Non-positive centre: arithmetic mean inside, mirrored first begin.
    EXPECT_FLOAT_EQ(c.fTWBeg[1], 0.5f);
    EXPECT_FLOAT_EQ(c.fTWBeg[0], -0.25f);
    EXPECT_FLOAT_EQ(d.fTWBeg[1], 0.3f);
    EXPECT_FLOAT_EQ(d.fTWEnd[0], 0.3f);
    EXPECT_NEAR(d.fTWEnd[1], 0.16f / 0.3f, 1e-6f);
}

TEST_F(Prep, BOfOneWindowAndOfAPowerLawDecay) {
    tmd_data::Trn& one = add({1.25f});
    one.fTWBeg[0] = 1.0f;
    one.fTWEnd[0] = 1.5f;
    one.fuVmag[0] = 2.0f;
    one.fRxArea = 100.0f;

    // v = c t^-2.5 over contiguous log-spaced windows; the tail integral of
    // v from beg_j to end_n is (2/3) c (beg_j^-1.5 - end_n^-1.5).
    const double c = 50.0, area = 400.0;
    const int n = 40;
    tmd_data::Trn& p = add({});
    p.NTW = n;
    p.fRxArea = static_cast<float>(area);
    for (int j = 0; j < n; ++j) {
        const double b = 0.1 * std::pow(10.0, j / 20.0), e = 0.1 * std::pow(10.0, (j + 1) / 20.0);
        p.fTWBeg[j] = static_cast<float>(b);
        p.fTWEnd[j] = static_cast<float>(e);
        p.fTWCen[j] = static_cast<float>(std::sqrt(b * e));
        // The window's mean value, so the sum is the integral.
        p.fuVmag[j] = static_cast<float>((2.0 / 3.0) * c * (std::pow(b, -1.5) - std::pow(e, -1.5)) / (e - b));
    }
    tmd_data::Trn& gap = add({1.0f, 2.0f, 3.0f});
    gap.fRxArea = 1000.0f;
    for (int j = 0; j < 3; ++j) {
        gap.fTWBeg[j] = j + 0.5f;
        gap.fTWEnd[j] = j + 1.5f;
        gap.fuVmag[j] = 1.0f;
    }
    gap.fuVmag[1] = tmd_data::fMissing;

    int32_t st = 9;
    dbdt_2_b(rs, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(one.fBmag[0], 10.0f);
    const double end_n = p.fTWEnd[n - 1];
    for (int j = 0; j < n; j += 7) {
        const double exact = (1000.0 / area) * (2.0 / 3.0) * c * (std::pow(double(p.fTWBeg[j]), -1.5) - std::pow(end_n, -1.5));
        EXPECT_NEAR(p.fBmag[j], exact, 1e-4 * exact) << j;
    }
    EXPECT_FLOAT_EQ(gap.fBmag[2], 1.0f);
    EXPECT_FLOAT_EQ(gap.fBmag[1], tmd_data::fMissing);
    EXPECT_FLOAT_EQ(gap.fBmag[0], 2.0f);
}

TEST_F(Prep, BWithoutDataIsAnError) {
    int32_t st = 0;
    dbdt_2_b(rs, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(kit::script::records_of("box").at(0).text, "dBdt_2_B.ERROR: No valid data loaded.");
}

TEST_F(Prep, MovingAverageAgainstADirectConvolution) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(0.5f, 2.0f);
    tmd_data::Trn& t = add({});
    const int n = 12;
    t.NTW = n;
    t.fRxArea = 100.0f;
    for (int j = 0; j < n; ++j) {
        t.fTWCen[j] = 0.1f * std::pow(1.4f, static_cast<float>(j));
        t.fTWBeg[j] = 0.9f * t.fTWCen[j];
        t.fTWEnd[j] = 1.1f * t.fTWCen[j];
        t.fuVmag[j] = u(gen) * 100.0f * std::pow(t.fTWCen[j], -2.0f);
        t.fARes[j] = u(gen) * 50.0f;
    }
    t.bSkip[5] = true;
    const tmd_data::Trn before = t;
    // Independent: the kernel applied by hand in double precision.
    const double g[5] = {std::exp(-2.0), std::exp(-0.5), 1.0, std::exp(-0.5), std::exp(-2.0)};
    auto smooth = [&](auto f, auto inv, int j) {
        double s = 0, w = 0;
        for (int k = -2; k <= 2; ++k) {
            const int m = j + k;
            if (m < 0 || m >= n || before.bSkip[m]) continue;
            s += g[k + 2] * f(m);
            w += g[k + 2];
        }
        return inv(s / w, j);
    };
    auto tt = [&](int m) { return std::pow(double(before.fTWCen[m]), 2.5); };
    int32_t st = 9;
    gma_time(rs, st);
    EXPECT_EQ(st, 0);
    for (int j = 0; j < n; ++j) {
        if (j < 2) {
            EXPECT_EQ(t.fuVmag[j], before.fuVmag[j]);
            EXPECT_EQ(t.fARes[j], before.fARes[j]);
            continue;
        }
        const double v = smooth([&](int m) { return std::asinh(tt(m) * before.fuVmag[m]); },
                                [&](double x, int jj) { return std::sinh(x) / tt(jj); }, j);
        const double r = smooth([&](int m) { return std::log(double(before.fARes[m])); },
                                [](double x, int) { return std::exp(x); }, j);
        EXPECT_NEAR(t.fuVmag[j], v, 2e-4 * std::fabs(v)) << j;
        EXPECT_NEAR(t.fARes[j], r, 2e-4 * r) << j;
        EXPECT_NEAR(t.fDepth[j], 28.0 * std::sqrt(r * before.fTWCen[j]), 1e-3 * r) << j;
    }
    EXPECT_TRUE(t.bSkip[5]);
    // B follows the smoothed values.
    EXPECT_GT(t.fBmag[0], t.fBmag[1]);
}

TEST_F(Prep, MovingAverageKeepsAPowerLawAndAConstantResistivity) {
    tmd_data::Trn& t = add({});
    const int n = 10;
    t.NTW = n;
    t.fRxArea = 1.0f;
    for (int j = 0; j < n; ++j) {
        t.fTWCen[j] = 0.05f * std::pow(1.6f, static_cast<float>(j));
        t.fuVmag[j] = 3.0f * std::pow(t.fTWCen[j], -2.5f);
        t.fARes[j] = 100.0f;
        t.fTWBeg[j] = t.fTWEnd[j] = t.fTWCen[j];
    }
    t.fuVmag[6] = tmd_data::fMissing;
    tmd_data::Trn& two = add({0.1f, 0.2f});
    two.fuVmag[0] = 5.0f;
    two.fuVmag[1] = tmd_data::fMissing;
    int32_t st = 9;
    gma_time(rs, st);
    for (int j = 2; j < n; ++j) {
        EXPECT_NEAR(t.fuVmag[j], 3.0f * std::pow(t.fTWCen[j], -2.5f), 1e-4f * t.fuVmag[j]) << j;
        EXPECT_NEAR(t.fARes[j], 100.0f, 1e-3f);
        EXPECT_NEAR(t.fDepth[j], 28.0f * std::sqrt(100.0f * t.fTWCen[j]), 1e-3f);
    }
    EXPECT_TRUE(t.bSkip[6]);  // the missing value became a skipped, smoothed window
    EXPECT_EQ(two.fuVmag[0], 5.0f);
    EXPECT_TRUE(two.bSkip[1]);
}

TEST_F(Prep, SortIsStableAndFollowsTheArray) {
    auto mk = [&](int cmp, float f, double rx, double tx, float tag) {
        tmd_data::Trn& t = add({tag});
        t.iRxCmp = cmp;
        t.fTxFreq = f;
        t.dRxStn = rx;
        t.dTxStn = tx;
    };
    mdp_data::MdSurvey.iTemArray = 2;
    mk(6, 8.0f, 110, 100, 1);   // offset 10
    mk(4, 8.0f, 100, 100, 2);
    mk(6, 8.0f, 100, 95, 3);    // offset 5
    mk(6, 8.0f, 110, 100, 4);   // equal to the first
    mk(6, 4.0f, 500, 100, 5);
    int32_t st = 9;
    sort_tem_data(rs, st);
    EXPECT_EQ(st, 0);
    const float order[] = {2, 5, 3, 1, 4};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(trn(i).fTWCen[0], order[i - 1]) << i;
}

TEST_F(Prep, RangesLeaveOutMissingValues) {
    auto& tmd = rs.tmd_data;
    tmd_data::Trn& t = add({0.1f, 0.2f, 0.3f});
    t.fuVmag[0] = 5;
    t.fuVmag[1] = -2;
    t.fuVmag[2] = tmd_data::fMissing;
    t.fBmag.fill(tmd_data::fMissing);
    t.fARes[0] = 0.001f;
    t.fARes[1] = 0.0f;
    t.fARes[2] = 0.0005f;
    int32_t st = 9;
    tem_trn_data_range(tmd.NTrn, tmd.hTrn, st);
    EXPECT_EQ(t.fuVmin, -2.0f);
    EXPECT_EQ(t.fuVmax, 5.0f);
    EXPECT_EQ(t.fBmin, 1.0E32f);
    EXPECT_EQ(t.fARmin, 1.0E32f);
    EXPECT_EQ(t.fARmax, missing_value::FSET_ABOVE);
    EXPECT_EQ(t.fTWCmin, 0.1f);
    EXPECT_EQ(t.fTWCmax, 0.3f);
}

TEST_F(Prep, AutoSkipRules) {
    auto decay = [&](float rise_pct) {
        tmd_data::Trn& t = add({});
        t.NTW = 20;
        for (int j = 0; j < 20; ++j) {
            t.fTWCen[j] = 0.1f * (j + 1);
            t.fuVmag[j] = 1000.0f / (j + 1);
            t.fuVpct[j] = 0.5f;
        }
        t.fuVmag[9] = t.fuVmag[8] + 1.0f;  // window 10 rises
        t.fuVpct[9] = rise_pct;
        return &t;
    };
    tmd_data::Trn* low = decay(0.5f);
    tmd_data::Trn* high = decay(2.0f);
    tmd_data::Trn* err = decay(0.5f);
    err->fuVpct[4] = 60.0f;
    err->fuVmag[1] = 0.0f;
    autoskip_apply(rs, autoskip_settings{});
    for (int j = 0; j < 20; ++j) EXPECT_FALSE(low->bSkip[j]) << j;
    for (int j = 0; j < 20; ++j) EXPECT_EQ(high->bSkip[j], j >= 9) << j;
    for (int j = 0; j < 20; ++j) EXPECT_EQ(err->bSkip[j], j == 1 || j >= 4) << j;
    autoskip_settings range;
    range.ITWBEG = 3;
    range.ITWEND = 5;
    autoskip_apply(rs, range);
    for (int j = 0; j < 20; ++j) EXPECT_EQ(low->bSkip[j], j < 2 || j > 4) << j;
}

// The log says what each rule skipped (a window once, under the first rule
// that caught it) and names every transient left without a window.
TEST_F(Prep, AutoSkipCountsEachRuleAndWarnsOfEmptyTransients) {
    auto decay = [&](double stn) {
        tmd_data::Trn& t = add({});
        t.dRxStn = stn;
        t.NTW = 20;
        for (int j = 0; j < 20; ++j) {
            t.fTWCen[j] = 0.1f * (j + 1);
            t.fuVmag[j] = 1000.0f / (j + 1);
            t.fuVpct[j] = 0.5f;
        }
        return &t;
    };
    decay(100);
    tmd_data::Trn* rise = decay(200);
    rise->fuVmag[9] = rise->fuVmag[8] + 1.0f;  // windows 10 to 20 by the slope rule
    rise->fuVpct[9] = 2.0f;
    tmd_data::Trn* noisy = decay(300);
    noisy->fuVmag[1] = -1.0f;   // window 2 negative
    noisy->fuVpct[4] = 60.0f;   // windows 5 to 20 by the error rule
    noisy->fuVmag[6] = -1.0f;   // negative, but the error rule caught it first
    decay(400)->fuVpct[0] = 80.0f;  // every window by the error rule
    using common_test::logged;
    log_file::logtext_reset();
    autoskip_settings s;
    s.ITWBEG = 1;
    s.ITWEND = 19;  // window 20 of each transient by the range
    autoskip_apply(rs, s);
    for (const char* want : {"  Outside windows 1 to 19: 4 windows skipped",
                                    "  Error above 50 %, from there on: 34 windows skipped",
                                    "  Negative data: 1 window skipped",
                                    "  Transient sloping up with error above 1 %, from there on: 10 windows skipped",
                                    "  In all 49 windows of 80 skipped, 31 used",
                                    "WARNING: 1 sounding has no window left after Auto Skip:", "  Rx.Stn 400"})
        EXPECT_TRUE(logged(want)) << want;
    // Every window outside the range: every transient named.
    log_file::logtext_reset();
    s.ITWBEG = 21;
    s.ITWEND = 30;
    autoskip_apply(rs, s);
    EXPECT_TRUE(logged("WARNING: 4 soundings have no window left after Auto Skip:"));
    EXPECT_TRUE(logged("  Rx.Stn 100, Rx.Stn 200, Rx.Stn 300, Rx.Stn 400"));
}

// On a fixed-loop line the vertical field of a receiver outside the loop
// changes sign and rises as the currents pass beneath it: the sign and slope
// rules leave such receivers alone (on a side counts as outside), judge
// those inside and those of unknown place, and the log gives each
// transient's count and names those left with one window.
TEST_F(Prep, AutoSkipLeavesReceiversOutsideAFixedLoopAlone) {
    auto& tmd = rs.tmd_data;
    auto& sv = tmd.hTemSurvey;
    sv.iTemArray = 1;
    sv.fTxLength = {200.0f, 200.0f};
    sv.fTxHPR = {90.0f, 0.0f, 0.0f};
    sv.dTxXYZC = {5000.0, 10000.0, 0.0};
    // Positive early, through zero, a rise, then negative: the response 30 m
    // outside a loop.
    const float outside[20] = {90, 60, 30, 10, 2, -3, -5, -4, -6, -3, -2, -1.5f, -1, -0.8f, -0.5f, -0.3f, -0.2f, -0.1f, -0.05f, -0.02f};
    auto receiver = [&](double stn, double east) {
        tmd_data::Trn& t = add({});
        t.dRxStn = stn;
        t.dRxXYZ = {east, 10000.0, 0.0};
        t.NTW = 20;
        for (int j = 0; j < 20; ++j) {
            t.fTWCen[j] = 0.01f * (j + 1);
            t.fuVmag[j] = outside[j];
            t.fuVpct[j] = 2.0f;
        }
        return &t;
    };
    const struct {
        double stn, east;
        bool judged;
    } cases[] = {
        {100, 5000, true},    // centre
        {150, 5050, true},    // inside
        {200, 5100, false},   // on the wire
        {230, 5130, false},   // 30 m outside
        {300, 5200, false},   // 100 m outside
        {400, missing_value::DMISSING, true}, // no position
    };
    std::vector<tmd_data::Trn*> t;
    for (const auto& c : cases) t.push_back(receiver(c.stn, c.east));
    using common_test::logged;
    log_file::logtext_reset();
    autoskip_apply(rs, autoskip_settings{});
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(cases[i].stn);
        const int skipped = static_cast<int>(std::count(t[i]->bSkip.begin(), t[i]->bSkip.begin() + 20, true));
        EXPECT_EQ(skipped, cases[i].judged ? 15 : 0);
        const std::string stn = std::to_string(static_cast<int>(cases[i].stn));
        EXPECT_TRUE(logged("  Rx.Stn " + stn + (cases[i].judged ? ": 15 of 20 windows skipped"
                                                                 : ": 0 of 20 windows skipped (outside the loop: "
                                                                   "sign changes and rises kept as the earth's response)")));
    }
    // Another array: every receiver is judged.
    sv.iTemArray = 3;
    autoskip_apply(rs, autoskip_settings{});
    EXPECT_TRUE(t[4]->bSkip[5]);

    // One window left is named as none left is.
    log_file::logtext_reset();
    tmd.NTrn = 0;
    tmd_data::Trn* one = receiver(500, missing_value::DMISSING);
    one->fuVpct[1] = 80.0f;
    autoskip_apply(rs, autoskip_settings{});
    EXPECT_TRUE(logged("WARNING: 1 sounding has only one window left after Auto Skip:"));
    EXPECT_TRUE(logged("  Rx.Stn 500"));
}

TEST_F(Prep, AutoSkipDialogOpensWithTheDataRangeAndCancelKeepsFlags) {
    tmd_data::Trn& t = add({0.1f, 0.2f});
    t.bSkip[0] = true;
    t.fuVmag[0] = 1.0f;
    t.fuVmag[1] = 1.0f;
    autoskip_settings hAutoSkip;  // the program's, kept between commands
    hAutoSkip.ITWBEG = 12;
    hAutoSkip.ITWEND = 5;
    kit::script::dialog(101, {}, 1010);
    int32_t st = 0;
    autoskip_filter(rs, hAutoSkip, "", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(t.bSkip[0]);
    EXPECT_EQ(hAutoSkip.ITWBEG, 2);  // swapped, then clamped to the two windows
    EXPECT_EQ(hAutoSkip.ITWEND, 2);
    kit::script::dialog(101, {{1002, "1"}, {1003, "2"}});
    autoskip_filter(rs, hAutoSkip, "", st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(t.bSkip[0]);
}

}  // namespace

namespace {

class PlanView : public review_test::ReviewTest {};

TEST_F(PlanView, StationFilePlacesReceiversAndAMissingFileChangesNothing) {
    auto& tmd = rs.tmd_data;
    int32_t st = 0;
    review_app::tem_map_view_plot(rs, "x.stn", st);
    EXPECT_EQ(st, 1);  // nothing loaded
    ++tmd.NTrn;
    tmd_data::Trn& t = trn(1);
    t = tmd_data::Trn{};
    t.dRxStn = 100.0;
    kit::script::file_cancel();
    review_app::tem_rxstn_xyzhpr(rs, dir.file("none.stn"), st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(t.dRxXYZ[0], tmd_data::dMissing);

    tmd.hTemSurvey.dLineNumber = 10.0;
    review_app::tem_rxstn_xyzhpr(rs, std::string(TEM_TEST_DATA_DIR) + "/review/stn/two_lines.stn", st);
    EXPECT_NEAR(t.dRxXYZ[0], 512000.0, 1e-3);
    EXPECT_NEAR(t.dRxXYZ[1], 7234000.0, 1e-3);
    EXPECT_NEAR(t.dRxXYZ[2], 100.0, 1e-3);
}

}  // namespace
