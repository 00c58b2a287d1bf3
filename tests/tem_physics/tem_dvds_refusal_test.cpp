// What the forward routines refuse, and how they keep data and model aligned:
// bad models, models larger than the set-up, dropped windows, failed
// integrations and bad indices all end in a report and a status.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using tem_test::Report;
using vec3 = std::array<float, 3>;

constexpr float kL = 100.0f;

class Refusal : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
    void prepare(float x, float y, int32_t mlayer = 48) {
        float rmin, rmax;
        fwd_test::distance_range(kL, kL, x, y, rmin, rmax);
        ASSERT_EQ(fwd_test::set_up(S, fwd_test::reference_sounding(), rmin, rmax, mlayer).ierr, 0);
    }
};

bool all_zero(std::span<const float> v) {
    for (float f : v)
        if (f != 0.0f) return false;
    return true;
}
bool all_zero(std::span<const vec3> v) {
    for (const auto& f : v)
        if (f != vec3{}) return false;
    return true;
}

}  // namespace

TEST_F(Refusal, BadModelsGiveTheTwoLineMessages) {
    prepare(0.0f, 0.0f);
    struct Case {
        std::vector<float> res, thk;
        const char* line2;
    };
    const Case cases[] = {
        {{}, {}, "NLayer=0 < 1 or > 48"},
        {std::vector<float>(49, 100.0f), std::vector<float>(49, 10.0f), "NLayer=49 < 1 or > 48"},
        {{100.0f, 5.0E-5f}, {10.0f}, "LayerRes(2)=  5.0000E-05 <   1.0000E-04 or >   1.0000E+06 ohm-m"},
        {{100.0f, 10.0f}, {100000.0f}, "LayerThk(1)=  1.0000E+05 <   1.0000E-01 or >   1.0000E+05 m"},
        // the first bad value only, the resistivity of a layer before its thickness
        {{2.0E6f, 10.0f}, {0.01f}, "LayerRes(1)=  2.0000E+06 <   1.0000E-04 or >   1.0000E+06 ohm-m"},
        {{100.0f, 10.0f, 1.0f}, {0.05f, -1.0f}, "LayerThk(1)=  5.0000E-02 <   1.0000E-01 or >   1.0000E+05 m"},
    };
    for (const auto& c : cases) {
        const auto n = static_cast<int32_t>(c.res.size());
        std::array<float, 128> v;
        v.fill(7.0f);
        int32_t st = 0;
        st = S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, n, c.res, c.thk, 8, v);
        EXPECT_EQ(st, 1) << c.line2;
        EXPECT_TRUE(all_zero(v)) << c.line2;
        std::array<vec3, 128> d;
        st = S.fxl_dvds_vxyz(kL, kL, 30.0f, 20.0f, n, c.res, c.thk, 8, 1, d);
        EXPECT_EQ(st, 1) << c.line2;
        EXPECT_TRUE(all_zero(d)) << c.line2;
        const auto r = reports();
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r[r.size() - 2], (Report{"TEM_Fwd_Layers.ERROR", c.line2}));
        EXPECT_EQ(r.back(), (Report{"TEM_dVdS_Layers.ERROR", c.line2}));
    }
    // the bounds themselves pass, and the bottom layer's thickness is never looked at
    const std::vector<float> res{1.0E-4f, 1.0E6f, 100.0f}, thk{0.1f, 99999.9f, -3.0f};
    std::array<float, 128> v;
    int32_t st = 1;
    st = S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, 3, res, thk, 8, v);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(reports().size(), 12u);
}

TEST_F(Refusal, AModelLargerThanTheSetUpIsRefusedWithoutOverrun) {
    S = tem_dvds::sounding(log_file::shown);
    prepare(0.0f, 0.0f, 3);
    const size_t size = S.FDFDSKR.size();
    const std::vector<float> res{100.0f, 10.0f, 30.0f, 300.0f, 50.0f}, thk{10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
    std::array<float, 128> v;
    int32_t st = 0;
    st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 5, res, thk, 8, 1, v);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(all_zero(v));
    st = S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, 5, res, thk, 8, v);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(S.FDFDSKR.size(), size);
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Report{"TEM_dVdS_Layers.ERROR", "NLayer=5 > MLayer=3 of the sounding set-up"}));
    EXPECT_EQ(r[1], (Report{"TEM_Fwd_Layers.ERROR", "NLayer=5 > MLayer=3 of the sounding set-up"}));
    // set up for the system's largest model, the same model is computed
    prepare(0.0f, 0.0f, 48);
    st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 5, res, thk, 8, 1, v);
    EXPECT_EQ(st, 0);
    for (int32_t j = 2; j <= 5; ++j) {
        st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 5, res, thk, 8, j, v);
        EXPECT_EQ(st, 0);
        EXPECT_FALSE(all_zero(std::span<const float>(v.data(), 8)));
    }
    // and no forward call is possible after a set-up that failed
    fwd_test::set_up(S, fwd_test::reference_sounding(), 0.001f, 10.0f);
    st = S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, 5, res, thk, 8, v);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(reports().back(), (Report{"TEM_Fwd_Layers.ERROR", "NLayer=5 > MLayer=0 of the sounding set-up"}));
}

TEST_F(Refusal, ADroppedEarlyWindowLeavesTheOthersAligned) {
    const std::vector<float> res{100.0f, 10.0f, 100.0f}, thk{30.0f, 40.0f};
    float rmin, rmax;
    fwd_test::distance_range(kL, kL, 30.0f, 20.0f, rmin, rmax);
    // the same eight windows, once alone and once after a window that
    // begins before the end of the turn-off
    auto s = fwd_test::reference_sounding();
    ASSERT_EQ(fwd_test::set_up(S, s, rmin, rmax).ierr, 0);
    std::array<vec3, 128> alone, with_early;
    int32_t st = 1;
    st = S.fxl_fwd_vxyz(kL, kL, 30.0f, 20.0f, 3, res, thk, 8, alone);
    ASSERT_EQ(st, 0);
    s.t0 = 0.0f;  // window times from the start of the ramp
    for (size_t i = 0; i < s.tb.size(); ++i) {
        s.tb[i] += 1.0E-5f;
        s.te[i] += 1.0E-5f;
    }
    s.tb.insert(s.tb.begin(), 0.5E-5f);
    s.te.insert(s.te.begin(), 1.5E-5f);
    const auto r = fwd_test::set_up(S, s, rmin, rmax);
    ASSERT_EQ(r.ierr, 0);
    ASSERT_EQ(r.kept, 8);
    EXPECT_EQ(r.index[0], 2);
    st = S.fxl_fwd_vxyz(kL, kL, 30.0f, 20.0f, 3, res, thk, r.kept, with_early);
    ASSERT_EQ(st, 0);
    for (int w = 0; w < 8; ++w)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(with_early[w][c], alone[w][c], 1e-5f * std::fabs(alone[w][c])) << w << " " << c;
    // the caller's own count of nine windows is refused, nothing read past the kept ones
    st = S.fxl_fwd_vxyz(kL, kL, 30.0f, 20.0f, 3, res, thk, 9, with_early);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(all_zero(with_early));
    std::array<float, 128> v;
    st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 3, res, thk, 9, 1, v);
    EXPECT_EQ(st, 1);
    const auto rep = reports();
    ASSERT_EQ(rep.size(), 3u);
    EXPECT_EQ(rep[0][0], "FXL_dVdS_Set_TW.Warning");
    EXPECT_EQ(rep[1], (Report{"FXL_Fwd_Vxyz.ERROR", "Time-window count = 9 < 1 or > NTW=8"}));
    EXPECT_EQ(rep[2], (Report{"INL_dVdS_Vz.ERROR", "Time-window count = 9 < 1 or > NTW=8"}));
}

TEST_F(Refusal, AFailedWindowIntegrationReturnsAStatus) {
    // Eight and a half decades of time: the grid is cut at 128 samples and no
    // longer reaches the last window.
    fwd_test::sounding s;
    s.t0 = 1.0E-5f;
    s.tb = {2.0E-7f, 1.0f};
    s.te = {3.0E-7f, 50.0f};
    ASSERT_EQ(fwd_test::set_up(S, s, 40.0f, 80.0f).ierr, 0);
    const std::vector<float> res{100.0f, 10.0f}, thk{30.0f};
    std::array<float, 128> v;
    int32_t st = 0;
    st = S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, 2, res, thk, 2, v);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(all_zero(v));
    std::array<vec3, 128> d;
    st = S.fxl_dvds_vxyz(kL, kL, 30.0f, 20.0f, 2, res, thk, 2, 1, d);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(all_zero(d));
    const auto r = reports();
    ASSERT_EQ(r.size(), 3u);  // the grid warning, then one report per failed integration
    EXPECT_EQ(r[1], (Report{"TEM_TWW_TxWF.ERROR", "Log-spaced TEM transient too short to integration over time windows"}));
    EXPECT_EQ(r[2], r[1]);
}

TEST_F(Refusal, DerivativesOfARejectedModelAreNotThoseOfTheLastOne) {
    prepare(0.0f, 0.0f);
    const std::vector<float> good{100.0f, 10.0f}, bad{100.0f, 0.0f}, thk{30.0f};
    std::array<float, 128> v;
    int32_t st = 1;
    st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 2, good, thk, 8, 1, v);
    ASSERT_EQ(st, 0);
    st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 2, bad, thk, 8, 1, v);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(all_zero(v));
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(Refusal, LayerAndWindowIndicesOutOfRange) {
    const std::vector<float> res{100.0f, 10.0f}, thk{30.0f};
    std::array<float, 128> v;
    std::array<vec3, 128> d;
    int32_t st = 0;
    // in-loop: layer 3 of a two-layer model, reported at the first window
    prepare(0.0f, 0.0f);
    st = S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, 2, res, thk, 8, v);
    st = S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, 2, res, thk, 8, 3, v);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(all_zero(v));
    // window indices of the transform steps; the tables keep the last window's values
    const auto before = S.tables().FHEDVZ;
    S.hedz_fwd_fht(0, st);
    EXPECT_EQ(st, 1);
    S.hedz_fwd_fht(9, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(S.tables().FHEDVZ, before);
    auto r = reports();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (Report{"VMDrz_dVdS_FHT.ERROR", "Model parameter index = 3 < 0 or > NL=2"}));
    EXPECT_EQ(r[1], (Report{"HEDz_Fwd_FHT.ERROR", "Time-window index = 0 < 1 or > NTW=8"}));
    EXPECT_EQ(r[2], (Report{"HEDz_Fwd_FHT.ERROR", "Time-window index = 9 < 1 or > NTW=8"}));

    // fixed loop: every receiver, in the loop, near it or far from it, takes
    // the field of the loop's area of dipoles, whose transform step takes
    // layer 0 for the response's own correction
    struct Case {
        float x;
        int32_t j;
        int32_t status;
        Report report;
    };
    const Case cases[] = {
        {30.0f, 3, 1, {"VMDrz_dVdS_FHT.ERROR", "Model parameter index = 3 < 0 or > NL=2"}},
        {30.0f, 0, 0, {}},
        {75.0f, 3, 1, {"VMDrz_dVdS_FHT.ERROR", "Model parameter index = 3 < 0 or > NL=2"}},
        {75.0f, 0, 0, {}},
        {300.0f, 3, 1, {"VMDrz_dVdS_FHT.ERROR", "Model parameter index = 3 < 0 or > NL=2"}},
        {300.0f, 0, 0, {}},
    };
    for (const auto& c : cases) {
        prepare(c.x, 0.0f);
        std::array<vec3, 128> fwd, hsv;
        st = S.fxl_fwd_vxyz(kL, kL, c.x, 0.0f, 2, res, thk, 8, fwd);
        ASSERT_EQ(st, 0);
        const size_t before_count = reports().size();
        st = S.fxl_dvds_vxyz(kL, kL, c.x, 0.0f, 2, res, thk, 8, c.j, d);
        EXPECT_EQ(st, c.status) << c.x << " " << c.j;
        r = reports();
        if (c.status == 1) {
            EXPECT_TRUE(all_zero(d));
            ASSERT_EQ(r.size(), before_count + 1);
            EXPECT_EQ(r.back(), c.report);
            continue;
        }
        EXPECT_EQ(r.size(), before_count);
        tem_physics::reports msgs;
        tem_physics::hs_dbdt::tem_hs(c.x, 0.0f, kL, kL, S.NTXWF, S.FTXWFTS, S.FTXWFIS, 8, S.FTWB, S.FTWE, 0.01f, 0, hsv,
                                     st, msgs);
        for (int w = 0; w < 8; ++w)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[w][k], fwd[w][k] - hsv[w][k], 1e-6f * std::fabs(fwd[w][k])) << w << " " << k;
    }
}

TEST_F(Refusal, ReceiversOnTheAxesOfTheLoop) {
    const std::vector<float> res{100.0f, 10.0f}, thk{30.0f};
    std::array<vec3, 128> a, b;
    int32_t st = 1;
    // within 1 mm of the centre: no horizontal response at all
    prepare(0.0f, 0.0f);
    st = S.fxl_fwd_vxyz(kL, kL, 0.0009f, -0.0009f, 2, res, thk, 8, a);
    ASSERT_EQ(st, 0);
    for (int w = 0; w < 8; ++w) {
        EXPECT_EQ(a[w][0], 0.0f);
        EXPECT_EQ(a[w][1], 0.0f);
        EXPECT_GT(a[w][2], 0.0f);
    }
    // across the 1 mm line of the x axis the field across it appears: the
    // result moves by no more than the quadrature error
    prepare(30.0f, 0.0f);
    st = S.fxl_fwd_vxyz(kL, kL, 30.0f, 0.0009f, 2, res, thk, 8, a);
    st = S.fxl_fwd_vxyz(kL, kL, 30.0f, 0.0011f, 2, res, thk, 8, b);
    for (int w = 0; w < 8; ++w) {
        EXPECT_EQ(a[w][1], 0.0f);
        EXPECT_NEAR(b[w][1], 0.0f, 1e-4f * std::fabs(b[w][2]));
        EXPECT_NEAR(a[w][0], b[w][0], 1e-3f * std::fabs(b[w][0]));
        EXPECT_NEAR(a[w][2], b[w][2], 1e-3f * std::fabs(b[w][2]));
    }
    EXPECT_TRUE(reports().empty());
}

// A loop routine asked for more windows than the set-up kept fills those it
// kept, on any number of threads, and reports the first one beyond them once.
TEST_F(Refusal, LoopRoutinesStopAtTheFirstWindowBeyondTheKeptOnes) {
    const int32_t before = S.threads();
    const std::vector<float> res{100.0f, 10.0f}, thk{30.0f};
    for (const int32_t threads : {1, 4}) {
        S.set_threads(threads);
        prepare(30.0f, 20.0f);
        std::array<vec3, 128> within{}, beyond{};
        int32_t st = 1;
        st = S.fxl_fwd_vxyz(kL, kL, 30.0f, 20.0f, 2, res, thk, 8, within);
        ASSERT_EQ(st, 0);
        S.hed_loop_vxyz(kL, kL, 30.0f, 20.0f, 8, within, st);
        ASSERT_EQ(st, 0);
        S.hed_loop_vxyz(kL, kL, 30.0f, 20.0f, 10, beyond, st);
        EXPECT_EQ(st, 1);
        for (int w = 0; w < 8; ++w) EXPECT_EQ(beyond[w], within[w]) << threads << " window " << w + 1;
        EXPECT_TRUE(all_zero(std::span<const vec3>(beyond.data() + 8, 2)));
    }
    S.set_threads(before);
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    for (const auto& one : r) EXPECT_EQ(one, (Report{"HEDxyz_Fwd_FHT.ERROR", "Time-window index = 9 < 1 or > NTW=8"}));
}
