// The forward driver's model loading, grids, height list and checks; the
// loop-area integration against Biot–Savart; the window integration of the
// tables; surface receivers over one and over equal layers; B late in the
// decay against the half-space's analytic B.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/missing_value.h"
#include "modelling/m1d_data.h"
#include "modelling/quad_glq.h"
#include "modelling/quola_fwd.h"
#include "modelling/side_by_side.h"
#include "modelling/tem_data.h"
#include "modelling/tem_half.h"
#include "tests/tem_physics/report_capture.h"

namespace {

const double MU0 = 1.2566371e-6;
const double PI = 3.141592653589793;

class QuolaFwdTest : public tem_test::ReportTest {
protected:
    void SetUp() override {
        tem_test::ReportTest::SetUp();
        prg::set(prg::id::quola);
        int32_t st = 0;
        m1d_data::initmodel(M, st);
    }
    void windows(std::initializer_list<std::array<float, 2>> w) {
        M.NTIMES = static_cast<int32_t>(w.size());
        size_t k = 0;
        for (const auto& x : w) {
            M.TWBEG[k] = x[0];
            M.TWEND[k] = x[1];
            ++k;
        }
    }
    int32_t load() {
        int32_t st = -1;
        quola_fwd::loadmodelarrays(M, T, A, st);
        return st;
    }
    int32_t run() {
        int32_t st = -1;
        quola_fwd::quolafwd(M, T, A, st);
        return st;
    }
    // The model, the run's records and the engine arrays, as Quola's program
    // hands them to the engine.
    m1d_data::model M;
    modelling::tem_data::data T;
    quola_fwd::model_arrays A;
};

TEST_F(QuolaFwdTest, GridsOfTheDefaultLoop) {
    windows({{{0.1f, 0.2f}}, {{9.0f, 10.0f}}});
    ASSERT_EQ(load(), 0);
    const auto& m = A;
    EXPECT_EQ(m.NR, 48);
    EXPECT_NEAR(m.FRMIN, 0.8187308f, 1e-6f);
    EXPECT_NEAR(m.FRMIN * std::exp(0.1f * 47), 90.02f, 0.01f);
    // the times the windows and ramp need, four beyond and two before
    EXPECT_EQ(m.NT, 27 + 4 + 2);
    EXPECT_NEAR(m.FTMIN, 81.873e-6f * std::exp(-0.4f), 0.001e-6f);
    float smallest, largest;
    const std::array<float, 1> x{0.0f}, y{0.0f};
    quola_fwd::rlimits(4, T.HTX.XTXV, T.HTX.YTXV, 1, x, y, smallest, largest);
    EXPECT_NEAR(largest, 70.71f, 0.01f);
    EXPECT_NEAR(smallest, 50.0f, 1e-4f);
    EXPECT_EQ(T.HTX.NTXV, 4);
    EXPECT_FLOAT_EQ(T.HTX.FTXRAMP, 50e-6f);
    EXPECT_EQ(T.HTX.XTXV, (std::array<float, 4>{-50.0f, 50.0f, 50.0f, -50.0f}));
    EXPECT_EQ(T.HTX.YTXV, (std::array<float, 4>{-50.0f, -50.0f, 50.0f, 50.0f}));
    EXPECT_FLOAT_EQ(T.HRX[0].TWC[1], std::sqrt(9e-3f * 10e-3f));
    EXPECT_FLOAT_EQ(T.HRX[0].TWW[0], 0.1e-3f);
    // A small loop: every receiver within 8.19 m of every corner gives the
    // smallest grid.
    M.TXDX = M.TXDY = 10.0f;
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(A.NR, 26);
}

TEST_F(QuolaFwdTest, EngineFrameUnitsAndLayers) {
    windows({{{0.1f, 0.2f}}});
    M.XAZM = 0.0f;
    M.XRX[0] = 10.0f;
    M.YRX[0] = 20.0f;
    M.ZRX[0] = 10.0f;
    M.LENGTHUNITS = "ft";
    M.NLAYER = 3;
    M.LAYERTHK[0] = 10.0f;
    M.LAYERTHK[1] = -20.0f;
    ASSERT_EQ(load(), 0);
    const float F = 0.3048f;
    EXPECT_NEAR(T.HRX[0].FRXX, 20.0f * F, 1e-5f);  // azimuth 0: x north, y west
    EXPECT_NEAR(T.HRX[0].FRXY, -10.0f * F, 1e-5f);
    EXPECT_FLOAT_EQ(T.HRX[0].FRXZ, 10.0f * F);
    EXPECT_EQ(T.HRX[0].FRXAREA, 10000.0f);
    EXPECT_EQ(M.LENGTHUNITS, "ft");
    const auto& e = A.earth;
    EXPECT_EQ(e.NL, 3);
    EXPECT_FLOAT_EQ(e.FZLYR[1], -10.0f * F);
    EXPECT_FLOAT_EQ(e.FZLYR[2], -30.0f * F);
    EXPECT_EQ(e.FTHK[2], 1.0e30f);
    EXPECT_FLOAT_EQ(e.FSIG[0], 0.01f);
    // The driver logs the height in the model's unit.
    run();
    const auto log = log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "  Layered-earth response for ZRx =      10.0"), log.end());
}

TEST_F(QuolaFwdTest, HeightListKeepsTheSurfaceBandApart) {
    struct row {
        std::vector<float> z;
        std::vector<float> list;
        std::vector<int32_t> index;
    };
    const row rows[] = {
        {{0.0f, 0.05f, 0.2f}, {0.0f, 0.05f, 0.2f}, {1, 2, 3}},
        {{5.0f, 5.08f, 5.15f, -1.0f}, {-1.0f, 5.0f, 5.15f}, {2, 2, 3, 1}},
        {{-0.05f, 0.04f}, {-0.05f, 0.04f}, {1, 2}},
        {{0.0f, 0.08f, 0.04f}, {0.0f, 0.08f}, {1, 2, 1}},
        {{3.0f, 3.0f}, {3.0f}, {1, 1}},
    };
    for (const row& r : rows) {
        int32_t nz = 0, st = -1;
        std::vector<float> list(r.z.size());
        std::vector<int32_t> index(r.z.size());
        quola_fwd::rx_zlist(static_cast<int32_t>(r.z.size()), r.z, nz, list, index, st);
        EXPECT_EQ(st, 0);
        list.resize(static_cast<size_t>(nz));
        EXPECT_EQ(list, r.list);
        EXPECT_EQ(index, r.index);
    }
    // Point to segment.
    EXPECT_FLOAT_EQ(quola_fwd::fpnt2segmentdist(3.0f, 4.0f, 0.0f, 0.0f, 0.0005f, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(quola_fwd::fpnt2segmentdist(13.0f, 4.0f, 0.0f, 0.0f, 10.0f, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(quola_fwd::fpnt2segmentdist(5.0f, 4.0f, 0.0f, 0.0f, 10.0f, 0.0f), 4.0f);
}

TEST_F(QuolaFwdTest, ModelErrorsStopTheRunBeforeAnyReceiverChanges) {
    windows({{{0.0f, 0.2f}}});
    T.HRX[0].UVMOD[0][2] = 7.0f;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(T.HRX[0].UVMOD[0][2], 7.0f);
    M.NLAYER = 33;
    windows({{{0.1f, 0.2f}}});
    EXPECT_EQ(run(), 1);
    M.NLAYER = 1;
    M.NRX = 0;
    EXPECT_EQ(run(), 1);
    M.NRX = 1;
    // Windows too wide for the time grid: 2 to 128 samples.
    windows({{{1e-6f, 1e-6f}}, {{1e6f, 1e6f}}});
    EXPECT_EQ(run(), 1);
    // A receiver so far away that the distances exceed 256 samples.
    windows({{{0.1f, 0.2f}}});
    M.XRX[0] = 1.0e12f;
    EXPECT_EQ(run(), 1);
    const auto r = reports();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (tem_test::Report{"ERROR: time window 1 has no valid begin and end times."}));
    EXPECT_EQ(r[1], (tem_test::Report{"ERROR: NLayer, NRx or NTimes out of range: 33 1 1"}));
    EXPECT_EQ(r[2], (tem_test::Report{"ERROR: NLayer, NRx or NTimes out of range: 1 0 1"}));
    ASSERT_EQ(r[3].size(), 3u);
    EXPECT_EQ(r[3][0], "ERROR: # of log-spaced time samples must between 2 &128 not142");
    EXPECT_EQ(r[3][1], "fTmin = 0.001 usec");
    EXPECT_EQ(r[3][2], "fTmax = 1221403.000 msec");
    ASSERT_EQ(r[4].size(), 2u);
    EXPECT_EQ(r[4][0], "ERROR: Maximum Tx wire - Rx separation of   1.221E+12 is too large,");
    EXPECT_EQ(r[4][1].rfind("Number of radial distance samples must less than 257 not", 0), 0u);
    const auto log = log_lines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Model run stopped because of model-parameter errors."), 5);
}

// Tables of the static free-space field of a unit vertical dipole, in
// tesla, NR distances from e^-0.2 m on steps of 0.1 in ln r, z above it.
struct dipole_tables {
    std::vector<float> fra, fr, fz;
};
dipole_tables static_dipole(double z, int nr) {
    dipole_tables t{std::vector<float>(static_cast<size_t>(nr)), std::vector<float>(static_cast<size_t>(nr)),
                    std::vector<float>(static_cast<size_t>(nr))};
    for (int j = 0; j < nr; ++j) {
        const double r = 0.8187308 * std::exp(0.1 * j), d = std::pow(z * z + r * r, 2.5);
        t.fra[static_cast<size_t>(j)] = static_cast<float>(r);
        t.fr[static_cast<size_t>(j)] = static_cast<float>(1e-7 * 3 * z * r / d);
        t.fz[static_cast<size_t>(j)] = static_cast<float>(1e-7 * (2 * z * z - r * r) / d);
    }
    return t;
}

TEST_F(QuolaFwdTest, LoopAreaIntegralAgainstBiotSavart) {
    // Tables of the static free-space dipole field at height z: the loop's
    // field on the axis of the square, mu0 a^2 / (2 pi (z^2 + a^2/4) sqrt(z^2 + a^2/2)).
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.XTXV = {-50.0f, 50.0f, 50.0f, -50.0f};
    tx.YTXV = {-50.0f, -50.0f, 50.0f, 50.0f};
    const int nr = 60;
    for (double z : {5.0, 30.0}) {
        const dipole_tables t = static_dipole(z, nr);
        quola_fwd::vec3 out;
        quola_fwd::vmdquad(tx, 0.0f, 0.0f, nr, t.fra, t.fr, t.fz, out);
        const double a = 100.0;
        const double want = MU0 * a * a / (2 * PI * (z * z + a * a / 4) * std::sqrt(z * z + a * a / 2));
        EXPECT_NEAR(out[2] * 1e-6, want, 1e-3 * want) << z;
        EXPECT_NEAR(out[0], 0.0f, 1e-4f * out[2]);
        EXPECT_NEAR(out[1], 0.0f, 1e-4f * out[2]);
    }
    // A constant vertical table: 1e6 V times the area, exact.
    std::vector<float> fra(nr), zero(nr, 0.0f), one(nr, 2.5f);
    for (int j = 0; j < nr; ++j) fra[static_cast<size_t>(j)] = 0.8187308f * std::exp(0.1f * j);
    quola_fwd::vec3 out;
    quola_fwd::vmdquad(tx, 20.0f, -10.0f, nr, fra, zero, one, out);
    EXPECT_FLOAT_EQ(out[2], 1e6f * 2.5f * 10000.0f);
    EXPECT_EQ(out[0], 0.0f);
    // Collinear corners enclose nothing.
    tx.XTXV = {0.0f, 10.0f, 20.0f, 30.0f};
    tx.YTXV = {0.0f, 0.0f, 0.0f, 0.0f};
    quola_fwd::vmdquad(tx, 5.0f, 5.0f, nr, fra, zero, one, out);
    EXPECT_EQ(out, (quola_fwd::vec3{0.0f, 0.0f, 0.0f}));
}

// Off the axis, near the centre of the loop, the horizontal field is a
// thousandth of the vertical one: each component's Romberg rows go on until
// that component has settled, since a test on the three together stops while
// the horizontal ones are still far off. Tables of the static free-space
// dipole field; the dipole sheet over the loop's area is then exactly the
// field of its four wires (Biot-Savart in closed form) anywhere off the
// loop's plane. At 5 m the single-precision sums along the chords hold the
// horizontal field to about 1 %, at 10 m to a few parts in 1e5; a test on
// the three together leaves it 3 % and 0.1 % off.
TEST_F(QuolaFwdTest, HorizontalFieldInsideTheLoopToItsOwnDigits) {
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.XTXV = {-50.0f, 50.0f, 50.0f, -50.0f};
    tx.YTXV = {-50.0f, -50.0f, 50.0f, 50.0f};
    const double px = 0.3, py = 0.2;
    const struct {
        double z, tolerance;  // of the horizontal field
    } cases[] = {{5.0, 1.5e-2}, {10.0, 2e-4}};
    for (const auto& c : cases) {
        const double z = c.z;
        SCOPED_TRACE(z);
        const int nr = 60;
        const dipole_tables t = static_dipole(z, nr);
        // B of a straight wire from A to B carrying 1 A, at P: with a = A - P
        // and b = B - P, (mu0/4 pi) (a x b) (|a| + |b|) / (|a| |b| (|a| |b| + a.b)).
        std::array<double, 3> want{};
        for (size_t i = 0; i < 4; ++i) {
            const size_t k = (i + 1) % 4;
            const double a[3] = {tx.XTXV[i] - px, tx.YTXV[i] - py, -z}, b[3] = {tx.XTXV[k] - px, tx.YTXV[k] - py, -z};
            const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
            const double f = 1e-7 * (la + lb) / (la * lb * (la * lb + a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
            want[0] += f * (a[1] * b[2] - a[2] * b[1]);
            want[1] += f * (a[2] * b[0] - a[0] * b[2]);
            want[2] += f * (a[0] * b[1] - a[1] * b[0]);
        }
        const double horizontal = std::hypot(want[0], want[1]);
        ASSERT_LT(horizontal, 2e-3 * want[2]);  // the case is the one meant
        quola_fwd::vec3 out;
        quola_fwd::vmdquad(tx, static_cast<float>(px), static_cast<float>(py), nr, t.fra, t.fr, t.fz, out);
        EXPECT_LT(std::hypot(out[0] * 1e-6 - want[0], out[1] * 1e-6 - want[1]), c.tolerance * horizontal);
        EXPECT_NEAR(out[2] * 1e-6, want[2], 1e-3 * want[2]);
    }
}

TEST(QuolaChords, ChordEndsOfTheLoop) {
    const std::array<float, 4> u = {-50.0f, 50.0f, 50.0f, -50.0f}, v = {-50.0f, -50.0f, 50.0f, 50.0f};
    struct row {
        float at;
        int32_t status;
        float u1, u2;
    };
    const row rows[] = {
        {0.0f, 0, -50.0f, 50.0f},    // crosses the two upright sides
        {-49.95f, 0, -50.0f, 50.0f}, // within 0.1 of the bottom side: that side
        {50.0f, 0, -50.0f, 50.0f},   // on the top side
        {60.0f, 1, 0.0f, 0.0f},      // beyond the loop
    };
    for (const row& r : rows) {
        float u1 = 0, u2 = 0;
        int32_t st = -1;
        quola_fwd::ypolygonintersect(r.at, 4, u, v, u1, u2, st);
        EXPECT_EQ(st, r.status) << r.at;
        if (st == 0) {
            EXPECT_FLOAT_EQ(u1, r.u1) << r.at;
            EXPECT_FLOAT_EQ(u2, r.u2) << r.at;
        }
    }
    // A chord shorter than 0.1 counts as missing.
    const std::array<float, 4> tu = {0.0f, 0.05f, 0.05f, 0.0f}, tv = {0.0f, 0.0f, 1.0f, 1.0f};
    float u1 = 0, u2 = 0;
    int32_t st = -1;
    quola_fwd::ypolygonintersect(0.5f, 4, tu, tv, u1, u2, st);
    EXPECT_EQ(st, 1);
}

TEST_F(QuolaFwdTest, WindowIntegrationOfPowerLawTables) {
    // Constant-in-distance tables decaying as t^(-5/2): each window value is
    // area * 1e6 * the mean over window and ramp of t^(-5/2).
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.FTXRAMP = 2e-5f;
    tx.XTXV = {-5.0f, 5.0f, 5.0f, -5.0f};
    tx.YTXV = {-5.0f, -5.0f, 5.0f, 5.0f};
    modelling::tem_data::rx_record rx;
    rx.FRXZ = 10.0f;
    rx.FRXAREA = 2.0f;
    rx.NTW = 2;
    rx.TWBEG = {1e-4f, 1e-3f};
    rx.TWEND = {1e-4f, 1.5e-3f};
    const int nr = 10, nt = 40;
    std::vector<float> fra(nr), fta(nt), fr(nr * nt, 0.0f), fz(nr * nt);
    for (int j = 0; j < nr; ++j) fra[static_cast<size_t>(j)] = std::exp(0.1f * j);
    for (int k = 0; k < nt; ++k) {
        fta[static_cast<size_t>(k)] = 1e-5f * std::exp(0.2f * k);
        for (int j = 0; j < nr; ++j) fz[static_cast<size_t>(j + nr * k)] = std::pow(fta[static_cast<size_t>(k)], -2.5f) * 1e-12f;
    }
    const auto earth = A.earth;
    int32_t st = -1;
    quola_fwd::temlayers(tx, rx, nr, fra, nt, fta, fr, fz, earth, st);
    ASSERT_EQ(st, 0);
    auto mean = [](double a, double b, double L) {  // of t^(-5/2) over the ramp after every time of [a, b]
        auto F = [](double t) { return (4.0 / 3.0) * std::pow(t, -0.5); };  // double antiderivative
        if (b - a < 1e-12) return (2.0 / 3.0) * (std::pow(a, -1.5) - std::pow(a + L, -1.5)) / L;
        return (F(b + L) - F(b) - F(a + L) + F(a)) / (L * (b - a));
    };
    for (size_t w = 0; w < 2; ++w) {
        const double want = 2.0 * 1e6 * 100.0 * 1e-12 * mean(rx.TWBEG[w], rx.TWEND[w], 2e-5);
        EXPECT_NEAR(rx.UVMOD[w][2], want, 2e-4 * want) << w;
    }
}

TEST_F(QuolaFwdTest, SurfaceReceiversOverOneAndEqualLayers) {
    windows({{{0.05f, 0.06f}}, {{0.5f, 0.6f}}, {{5.0f, 6.0f}}});
    M.NRX = 6;
    const float z[6] = {0.0f, 0.049f, -0.049f, 0.05f, -0.05f, 0.5f};
    for (size_t i = 0; i < 6; ++i) {
        M.XRX[i] = 20.0f + 10.0f * static_cast<float>(i);
        M.YRX[i] = 10.0f;
        M.ZRX[i] = z[i];
    }
    ASSERT_EQ(run(), 0);
    const auto one = T.HRX;
    // A surface receiver over one layer is the analytic half-space alone.
    auto half = one[0];
    int32_t st = -1;
    tem_half::temhalfz0(T.HTX, half, 0.01f, st);
    EXPECT_EQ(half.UVMOD, one[0].UVMOD);
    M.NLAYER = 2;
    M.LAYERTHK[0] = 7.0f;
    ASSERT_EQ(run(), 0);
    for (size_t i = 0; i < 6; ++i)
        for (size_t w = 0; w < 3; ++w)
            for (size_t c = 0; c < 3; ++c) {
                const float big = std::fabs(one[i].UVMOD[w][2]);
                EXPECT_NEAR(T.HRX[i].UVMOD[w][c], one[i].UVMOD[w][c], 2e-3f * big) << i << " " << w << " " << c;
                const float bigb = std::fabs(one[i].PTMOD[w][2]);
                EXPECT_NEAR(T.HRX[i].PTMOD[w][c], one[i].PTMOD[w][c], 2e-3f * bigb) << i << " " << w << " " << c;
            }
    // Heights -0.05 | -0.049, 0, 0.049 (the band) | 0.05 | 0.5: four tables per run.
    const auto log = log_lines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("ZRx =") != std::string::npos; }), 2 * 4);
}

TEST_F(QuolaFwdTest, HeightsHighestFirstAndTheRunsLog) {
    windows({{{0.1f, 0.2f}}, {{1.0f, 1.2f}}});
    M.NLAYER = 2;
    M.NRX = 3;
    M.ZRX[0] = 0.0f;
    M.ZRX[1] = 30.0f;
    M.ZRX[2] = 10.0f;
    M.XRX[1] = 20.0f;
    ASSERT_EQ(run(), 0);
    const std::vector<std::string> want = {"",  // " " without its trailing blank
                                           "Calculating TEM layered-earth response",
                                           "  Layered-earth response for ZRx =      30.0",
                                           "  Layered-earth response for ZRx =      10.0",
                                           "  Layered-earth response for ZRx =       0.0",
                                           "Results calculated for 3 Rx locations."};
    const auto log = log_lines();
    ASSERT_GE(log.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(want.size()), log.end()), want);
    // A coil twice as large doubles the voltages and leaves B alone.
    const auto before = T.HRX;
    M.RXAREA = 20000.0f;
    ASSERT_EQ(run(), 0);
    for (size_t i = 0; i < 3; ++i)
        for (size_t w = 0; w < 2; ++w)
            for (size_t c = 0; c < 3; ++c) {
                EXPECT_FLOAT_EQ(T.HRX[i].UVMOD[w][c], 2.0f * before[i].UVMOD[w][c]);
                EXPECT_FLOAT_EQ(T.HRX[i].PTMOD[w][c], before[i].PTMOD[w][c]);
            }
}

TEST_F(QuolaFwdTest, SideBySideResultsEqualOneThreadsResults) {
    windows({{{0.05f, 0.06f}}, {{0.2f, 0.25f}}, {{1.0f, 1.3f}}, {{5.0f, 6.0f}}});
    M.NLAYER = 3;
    M.LAYERRES[1] = 10.0f;
    M.LAYERTHK[0] = 25.0f;
    M.LAYERTHK[1] = 30.0f;
    M.NRX = 6;
    for (size_t i = 0; i < 6; ++i) {
        M.XRX[i] = -80.0f + 33.0f * static_cast<float>(i);
        M.YRX[i] = 7.0f;
        M.ZRX[i] = i == 5 ? 12.0f : 0.0f;
    }
    ASSERT_EQ(run(), 0);
    const auto threaded = T.HRX;
    // The same receivers one at a time on this thread alone, from tables
    // built on this thread alone.
    ASSERT_EQ(load(), 0);
    const auto& m = A;
    const size_t nr = static_cast<size_t>(m.NR), nt = static_cast<size_t>(m.NT);
    std::vector<float> fra(nr), fta(nt), fr(nr * nt), fz(nr * nt);
    modelling::in_side_by_side = true;
    for (int32_t j = 1; j <= m.NZ; ++j) {
        vmd_layers::tdvmdlayers(m.FZA[static_cast<size_t>(j - 1)], m.FRMIN, m.FTMIN, m.NR, m.NT, fra,
                                fta, fr, fz, m.earth);
        for (size_t i = 0; i < 6; ++i) {
            if (m.IZRX[i] != j) continue;
            auto rx = T.HRX[i];
            int32_t st = -1;
            quola_fwd::temlayers(T.HTX, rx, m.NR, fra, m.NT, fta, fr, fz, m.earth, st);
            ASSERT_EQ(st, 0);
            EXPECT_EQ(rx.UVMOD, threaded[i].UVMOD) << i;
            EXPECT_EQ(rx.PTMOD, threaded[i].PTMOD) << i;
        }
    }
    modelling::in_side_by_side = false;
}

TEST_F(QuolaFwdTest, LateBAboveAHalfSpaceKeepsItsTail) {
    windows({{{0.1f, 0.12f}}, {{1.0f, 1.2f}}, {{8.0f, 10.0f}}});
    M.ZRX[0] = 0.1f;
    M.TXRAMP = 1.0f;
    ASSERT_EQ(run(), 0);
    // The analytic B of the half-space at the surface (the wire form) at the same windows.
    auto surface = T.HRX[0];
    int32_t st = -1;
    tem_half::temhalfz0(T.HTX, surface, 0.01f, st);
    for (size_t w = 0; w < 3; ++w) EXPECT_NEAR(T.HRX[0].PTMOD[w][2], surface.PTMOD[w][2], 0.03f * surface.PTMOD[w][2]) << w;
}

TEST_F(QuolaFwdTest, HalfSpaceWarningsAndNegativeTimes) {
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.FTXRAMP = 1e-5f;
    tx.XTXV = {-50.0f, 50.0f, 50.0f, -50.0f};
    tx.YTXV = {-50.0f, -50.0f, -50.0f, 50.0f};
    tx.XTXV[2] = 50.0f;  // corners 2 and 3 coincide: segment 3 has no length
    modelling::tem_data::rx_record rx;
    rx.FRXAREA = 1.0f;
    rx.NTW = 2;
    rx.TWBEG = {1e-4f, 1e-3f};
    rx.TWEND = {1.2e-4f, 1.2e-3f};
    int32_t st = -1;
    tem_half::temhalfz0(tx, rx, 0.01f, st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(rx.UVMOD[1][2], 0.0f);
    // A window reaching back before the end of the ramp stops the receiver.
    tx.YTXV[2] = 50.0f;
    rx.TWBEG[1] = -1e-3f;
    rx.UVMOD[1][2] = 5.0f;
    tem_half::temhalfz0(tx, rx, 0.01f, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(rx.UVMOD[1][2], 5.0f);
    auto area = rx;
    tem_half::temhalfz0_vmd(tx, area, 0.01f, st);
    EXPECT_EQ(st, 1);
    const auto r = reports();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], (tem_test::Report{"WARNING: Tx segment 3 has 0 length."}));
    EXPECT_EQ(r[1], r[0]);  // once per window
    EXPECT_EQ(r[2], (tem_test::Report{"ERROR: time window width too large => negative time sample."}));
    EXPECT_EQ(r[3], r[2]);
}

TEST(TemData, BFromDbdt) {
    modelling::tem_data::rx_record rx;
    rx.FRXAREA = 1.0f;
    rx.NTW = 2;
    rx.TWEND = {2e-3f, 4e-3f};
    rx.TWC = {std::sqrt(1e-3f * 2e-3f), std::sqrt(2e-3f * 4e-3f)};
    rx.UVMOD[0] = {100.0f, 100.0f, 100.0f};
    rx.UVMOD[1] = {10.0f, 0.0f, 10.0f};
    int32_t st = -1;
    modelling::tem_data::tmd_dbdt_to_b(rx, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(rx.FBMAG[1][2], 26666.7f, 0.05f);
    EXPECT_NEAR(rx.FBMAG[0][2], 104448.4f, 0.1f);
    EXPECT_NEAR(rx.FBMAG[1][0], 0.5f * 10.0f * (4000.0f - 2828.427f), 0.01f);
    EXPECT_EQ(rx.FBMAG[1][1], 0.0f);
    EXPECT_EQ(rx.FBMAG[2][2], missing_value::FMISSING);
    EXPECT_EQ(rx.FBMAG[63][0], missing_value::FMISSING);
    // Proportional to the coil area in UVMOD, so independent of it.
    auto big = rx;
    big.FRXAREA = 4.0f;
    for (auto& w : big.UVMOD)
        for (float& v : w) v *= 4.0f;
    modelling::tem_data::tmd_dbdt_to_b(big, st);
    EXPECT_FLOAT_EQ(big.FBMAG[0][2], rx.FBMAG[0][2]);
    // A window not computed has no B; the one before it takes the tail as
    // the last window would: B from the second window alone, as above.
    auto gap = rx;
    gap.NTW = 3;
    gap.TWEND[2] = 8e-3f;
    gap.TWC[2] = std::sqrt(4e-3f * 8e-3f);
    gap.UVMOD[0] = rx.UVMOD[1];
    gap.UVMOD[1] = {missing_value::FMISSING, 0.0f, missing_value::FMISSING};
    gap.UVMOD[2] = {1.0f, 1.0f, 1.0f};
    gap.TWEND[0] = 4e-3f;
    gap.TWC[0] = rx.TWC[1];
    modelling::tem_data::tmd_dbdt_to_b(gap, st);
    EXPECT_EQ(gap.FBMAG[1][2], missing_value::FMISSING);
    EXPECT_EQ(gap.FBMAG[1][0], missing_value::FMISSING);
    EXPECT_NEAR(gap.FBMAG[0][2], 26666.7f, 0.05f);
    EXPECT_GT(gap.FBMAG[2][2], 0.0f);
}

}  // namespace
