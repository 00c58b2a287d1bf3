// Set-up of a sounding: kept windows, grids on the filter steps, work
// tables, and the reports of bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using fwd_test::reference_sounding;
using fwd_test::set_up;
using tem_test::Report;

class Setup : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
};

constexpr double kStep02 = 0.2;

// ln(a) / step is a whole number.
bool on_grid(double a, double step) {
    const double n = std::log(a) / step;
    return std::fabs(n - std::round(n)) < 1e-4;
}

}  // namespace

TEST_F(Setup, GridsOfAnOrdinarySounding) {
    S = tem_dvds::sounding(log_file::shown);
    const auto s = reference_sounding();
    const auto r = set_up(S, s, 40.9f, 86.8f);
    ASSERT_EQ(r.ierr, 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(r.kept, 8);
    EXPECT_EQ(S.NTW, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.index[i], i + 1);
        EXPECT_FLOAT_EQ(S.FTWB[i], s.tb[i]);
    }
    // waveform reversed: 0 and the ramp before the end of the turn-off
    EXPECT_EQ(S.FTXWFTS[0], 0.0f);
    EXPECT_FLOAT_EQ(S.FTXWFTS[1], 1.0E-5f);
    EXPECT_EQ(S.FTXWFIS[0], 0.0f);
    EXPECT_EQ(S.FTXWFIS[1], 1.0f);
    EXPECT_FLOAT_EQ(S.FRAMP, 1.0E-5f);
    // time grid: e^0.3 below the first window, at least e^0.3 beyond one period
    EXPECT_NEAR(S.TSmin * std::exp(0.3), 2.0E-5, 1e-12);
    EXPECT_GE(S.TSmax, std::exp(0.3) / 25.0 * (1 - 1e-7));
    EXPECT_NEAR(std::log(S.TSmax / S.TSmin), 0.15 * (S.NTS - 1), 1e-9);
    // distance and wavenumber grids conjugate on the step 0.2
    EXPECT_FLOAT_EQ(S.Rmin, 40.9f);
    EXPECT_GE(S.Rmax, 86.8f);
    EXPECT_TRUE(on_grid(S.FKRMIN * S.Rmin, kStep02));
    EXPECT_FLOAT_EQ(S.FRS[S.NRS - 1], S.Rmax);
    EXPECT_EQ(S.FKRA[0], 0.0f);
    EXPECT_GE(S.FKRA[S.NKR], 225.0f / 1.23f);
    // frequencies from e^-10 before the last time to e^0.3 beyond e^8/TSmin,
    // whatever the ramp
    EXPECT_NEAR(S.DWA[1] * S.TSmax, std::exp(-10.0), 1e-15);
    EXPECT_NEAR(S.DWMAX * S.TSmin, std::exp(8.0), 1e-9);
    EXPECT_GE(S.DWA[S.NF], std::exp(0.3) * S.DWMAX);
    // work tables for every wavenumber, kept window and the 48 layers
    EXPECT_EQ(S.NKRX, S.NKR);
    EXPECT_EQ(S.NTWX, 8);
    EXPECT_EQ(S.NLX, 48);
    EXPECT_EQ(S.FDFDSKR.size(), size_t(S.NKR + 1) * 8 * 48);
}

TEST_F(Setup, LayerCountOutOfRangeChangesNothing) {
    auto s = reference_sounding();
    ASSERT_EQ(set_up(S, s, 40.9f, 86.8f, 5).ierr, 0);
    const int32_t nts = S.NTS;
    s.tb.resize(3);
    s.te.resize(3);
    for (int mlayer : {0, 49}) {
        EXPECT_EQ(set_up(S, s, 1.0f, 2.0f, mlayer).ierr, 1);
        EXPECT_EQ(S.NL, 5);
        EXPECT_EQ(S.NTW, 8);
        EXPECT_EQ(S.NTS, nts);
        EXPECT_TRUE(S.BSETUP);
    }
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Report{"TEM_dVdS_Allocate.ERROR", "MLayer=0 < 1 or > 48"}));
    EXPECT_EQ(r[1], (Report{"TEM_dVdS_Allocate.ERROR", "MLayer=49 < 1 or > 48"}));
    for (int mlayer : {1, 48}) EXPECT_EQ(set_up(S, s, 1.0f, 2.0f, mlayer).ierr, 0);
}

TEST_F(Setup, EarlyWindowsAreDroppedAndTheRestRenumbered) {
    auto s = reference_sounding();
    // windows timed from the start of the ramp: the end of the turn-off is at
    // 1.0E-5 s, so the first two begin before it (or too close after it)
    s.t0 = 0.0f;
    s.tb.insert(s.tb.begin(), {0.5E-5f, 1.009E-5f});
    s.te.insert(s.te.begin(), {0.8E-5f, 1.5E-5f});
    const auto r = set_up(S, s, 40.9f, 86.8f);
    ASSERT_EQ(r.ierr, 0);
    EXPECT_EQ(r.kept, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.index[i], i + 3);
    EXPECT_NEAR(S.FTWB[0], 2.0E-5f - 1.0E-5f, 1e-10);
    const auto rep = reports();
    ASSERT_EQ(rep.size(), 2u);
    EXPECT_EQ(rep[0], (Report{"FXL_dVdS_Set_TW.Warning", "TWBeg(1)=     5.0000E-3 < Tx turn-off end at     -1.0000E-2 msec",
                              "Time window will be dropped"}));
    EXPECT_EQ(rep[1][1].substr(0, 9), "TWBeg(2)=");
}

TEST_F(Setup, AWindowJustAfterTheTurnOffIsKeptButTooEarlyForTheGrid) {
    fwd_test::sounding s;
    s.t0 = 1.0E-5f;
    s.tb = {1.0E-7f, 0.99E-7f, 1.0E-4f};
    s.te = {2.0E-7f, 2.0E-7f, 2.0E-4f};
    const auto r = set_up(S, s, 10.0f, 20.0f);
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(r.kept, 2);
    EXPECT_EQ(r.index[0], 1);
    EXPECT_EQ(r.index[1], 3);
    const auto rep = reports();
    ASSERT_EQ(rep.size(), 2u);
    EXPECT_EQ(rep[0][0], "FXL_dVdS_Set_TW.Warning");
    EXPECT_EQ(rep[1], (Report{"TEM_dVdS_Allocate.ERROR",
                              "Time window minimum =  7.4082E-08 <   1.0000E-07 or >   1.0000E+02 seconds"}));
    EXPECT_FALSE(S.BSETUP);
}

TEST_F(Setup, ASoundingWithNoWindowLeftIsRefused) {
    fwd_test::sounding s;
    s.t0 = 0.0f;
    s.tb = {1.0E-6f, 5.0E-6f};
    s.te = {2.0E-6f, 9.0E-6f};
    const auto r = set_up(S, s, 10.0f, 20.0f);
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(r.kept, 0);
    const auto rep = reports();
    ASSERT_EQ(rep.size(), 3u);
    EXPECT_EQ(rep[2], (Report{"TEM_dVdS_Allocate.ERROR",
                              "No time window begins 1.0E-7 s or more after the Tx turn-off end"}));
}

TEST_F(Setup, RangeErrorsAndWarnings) {
    auto s = reference_sounding();
    EXPECT_EQ(set_up(S, s, 0.001f, 50.0f).ierr, 1);
    EXPECT_EQ(set_up(S, s, 10.0f, 20000.0f).ierr, 1);
    s.te.back() = 200.0f;  // a window ending far beyond 100 s
    EXPECT_EQ(set_up(S, s, 10.0f, 20.0f).ierr, 1);
    const auto r = reports();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (Report{"TEM_dVdS_Allocate.ERROR",
                            "Tx_Wire-Rx separation minimum =  1.0000E-03 <   1.0000E-02 or >   1.0000E+04 m"}));
    EXPECT_EQ(r[1], (Report{"TEM_dVdS_Allocate.ERROR",
                            "Tx_Wire-Rx separation maximum =  2.0000E+04 <   1.0000E-02 or >   1.0000E+04 m"}));
    EXPECT_EQ(r[2], (Report{"TEM_dVdS_Allocate.ERROR",
                            "Time window maximum =  2.6997E+02 <   1.0000E-07 or >   1.0000E+02 seconds"}));
}

TEST_F(Setup, AWideTimeRangeIsCutWithAWarning) {
    // (The distance limits 0.01 to 10000 m leave at most 71 distance steps,
    // so the distance grid is never cut.)
    fwd_test::sounding s;
    s.t0 = 1.0E-5f;
    s.tb = {2.0E-7f, 1.0f};
    s.te = {3.0E-7f, 50.0f};
    ASSERT_EQ(set_up(S, s, 0.01f, 10000.0f).ierr, 0);
    EXPECT_EQ(S.NTS, 128);
    EXPECT_NEAR(std::log(S.TSmax / S.TSmin), 0.15 * 127, 1e-9);
    EXPECT_EQ(S.NRS, 71);
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Report{"TEM_dVdS_Allocate.WARNING", "Time window range =8.66 decades from TSmin=  1.4816E-07",
                            "will be truncated at   2.7800E+01 seconds"}));
}

TEST_F(Setup, FrequencyGridOfASinglePointWaveformAndItsCeiling) {
    // a single waveform point: no ramp, and a grid as for any other waveform
    fwd_test::sounding s;
    s.wft = {0.0f};
    s.wfi = {1.0f};
    s.t0 = 0.0f;
    s.tb = {1.0E-3f};
    s.te = {1.1E-3f};
    s.freq = 900.0f;
    ASSERT_EQ(set_up(S, s, 5.0f, 6.0f).ierr, 0);
    EXPECT_EQ(S.FRAMP, 0.0f);
    EXPECT_GE(S.NF, 35);
    EXPECT_LT(S.NF, tem_dvds::MF);
    EXPECT_GE(S.DWA[S.NF], std::exp(0.3) * S.DWMAX);
    // the widest time grid (cut at 128 samples) needs every frequency of the
    // ceiling and no more: the grid still reaches e^0.3 beyond e^8/TSmin
    s.tb = {2.0E-7f};
    s.te = {3.0E-7f};
    s.freq = 0.015f;
    ASSERT_EQ(set_up(S, s, 5.0f, 6.0f).ierr, 0);
    EXPECT_EQ(S.NTS, 128);
    EXPECT_EQ(S.NF, tem_dvds::MF);
    EXPECT_GE(S.DWA[tem_dvds::MF], std::exp(0.3) * S.DWMAX);
}

TEST_F(Setup, SwappedAndEqualDistanceLimits) {
    const auto s = reference_sounding();
    ASSERT_EQ(set_up(S, s, 86.8f, 40.9f).ierr, 0);
    const float rmin = S.Rmin, rmax = S.Rmax;
    const int32_t nkr = S.NKR;
    ASSERT_EQ(set_up(S, s, 40.9f, 86.8f).ierr, 0);
    EXPECT_EQ(S.Rmin, rmin);
    EXPECT_EQ(S.Rmax, rmax);
    EXPECT_EQ(S.NKR, nkr);
    ASSERT_EQ(set_up(S, s, 50.0f, 50.0f).ierr, 0);
    EXPECT_EQ(S.NRS, 1);
    EXPECT_EQ(S.Rmax, S.Rmin);
}

TEST_F(Setup, WorkTablesGrowOnlyWhenTooSmallAndFailCleanly) {
    S = tem_dvds::sounding(log_file::shown);
    auto s = reference_sounding();
    ASSERT_EQ(set_up(S, s, 40.9f, 86.8f, 48).ierr, 0);
    const double* before = S.FDFDSKR.data();
    s.tb.resize(4);
    s.te.resize(4);
    ASSERT_EQ(set_up(S, s, 40.9f, 86.8f, 3).ierr, 0);
    EXPECT_EQ(S.FDFDSKR.data(), before);  // fits: kept as it is
    EXPECT_EQ(S.NTWX, 8);
    EXPECT_EQ(S.NLX, 48);
    // more windows than the tables hold, and too little memory for them
    const auto big = reference_sounding();
    auto more = big;
    for (int i = 0; i < 4; ++i) {
        more.tb.push_back(big.tb.back() * std::pow(2.0f, float(i + 1)));
        more.te.push_back(big.te.back() * std::pow(2.0f, float(i + 1)));
    }
    S.MAXTABLEFLOATS = 1000;
    EXPECT_EQ(set_up(S, more, 40.9f, 86.8f, 48).ierr, 1);
    S.MAXTABLEFLOATS = std::numeric_limits<int64_t>::max();
    EXPECT_TRUE(S.FTEMKR.empty());
    EXPECT_TRUE(S.FDFDSKR.empty());
    EXPECT_FALSE(S.BSETUP);
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].size(), 3u);
    EXPECT_EQ(r[0][0], "TEM_dVdS_Allocate.ERROR: allocation status = 1");
    EXPECT_EQ(r[0][1], "work tables FTEMKR(0:NKR,1:NTW) and FDFDSKR(0:NKR,1:NTW,1:NL)");
    EXPECT_EQ(r[0][2], "Nkr=" + std::to_string(S.NKR) + ",  NTW=12,  NL=48");
    // the next set-up starts afresh
    ASSERT_EQ(set_up(S, more, 40.9f, 86.8f, 48).ierr, 0);
    EXPECT_EQ(S.NTWX, 12);
}

// A second sounding object is set up without touching the first, and holds
// what a fresh first one gives for the same input.
TEST_F(Setup, ASoundingObjectLeavesAnotherAlone) {
    const auto s = reference_sounding();
    ASSERT_EQ(set_up(S, s, 40.9f, 86.8f).ierr, 0);
    const int32_t nkr = S.NKR;
    const float rmin = S.Rmin;
    const double* table = S.FTEMKR.data();

    tem_dvds::sounding other;
    int32_t kept = 0;
    std::array<int32_t, 128> index{};
    const std::vector<float> tb(s.tb.begin(), s.tb.begin() + 5), te(s.te.begin(), s.te.begin() + 5);
    ASSERT_EQ(other.tem_dvds_allocate(12, 5.0f, 900.0f, 5, tb, te, s.freq, static_cast<int32_t>(s.wft.size()), s.t0,
                                      s.wft, s.wfi, kept, index),
              0);
    EXPECT_EQ(kept, 5);
    EXPECT_TRUE(other.BSETUP);
    EXPECT_EQ(S.NKR, nkr);
    EXPECT_EQ(S.Rmin, rmin);
    EXPECT_EQ(S.NTW, 8);
    EXPECT_EQ(S.FTEMKR.data(), table);

    S = tem_dvds::sounding(log_file::shown);
    ASSERT_EQ(S.tem_dvds_allocate(12, 5.0f, 900.0f, 5, tb, te, s.freq, static_cast<int32_t>(s.wft.size()), s.t0, s.wft,
                                  s.wfi, kept, index),
              0);
    EXPECT_EQ(std::tie(other.NL, other.NTW, other.NTS, other.NF, other.NKR, other.NRS, other.NKRX, other.NTWX,
                       other.NLX),
              std::tie(S.NL, S.NTW, S.NTS, S.NF, S.NKR, S.NRS, S.NKRX, S.NTWX, S.NLX));
    EXPECT_EQ(std::tie(other.TSmin, other.TSmax, other.Rmin, other.Rmax, other.FKRMIN, other.FRAMP),
              std::tie(S.TSmin, S.TSmax, S.Rmin, S.Rmax, S.FKRMIN, S.FRAMP));
    EXPECT_EQ(other.FTWB, S.FTWB);
    EXPECT_EQ(other.DWA, S.DWA);
    EXPECT_EQ(other.DKRA, S.DKRA);
    EXPECT_EQ(other.FRS, S.FRS);
    EXPECT_EQ(other.FTEMKR.size(), S.FTEMKR.size());
    EXPECT_TRUE(reports().empty());
}
