// The engine's half-space additions: wire quadratures, loop components and
// responses over time windows.
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/tem_physics/hs_oracle.h"
#include "tests/tem_physics/report_capture.h"

namespace eng = tem_physics::hs_dbdt;
using tem_test::Report;

namespace {

float dscale(float t, float sigma) { return t / (1.2566371E-6f * sigma); }

::testing::AssertionResult rel_near(double got, double want, double tol) {
    const double err = std::fabs(got - want) / std::max(std::fabs(want), 1e-300);
    if (err <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (relative error " << err << ")";
}

class EngineHs : public tem_test::ReportTest {
protected:
    tem_physics::reports msgs;  // the messages of the calls
};

}  // namespace

TEST(EngineWires, QuadraturesAgree) {
    const float sigma = 0.01f;
    struct Case { float xa, xb, yw, t; };
    const Case cases[] = {{-50, 50, -50, 1E-4f}, {-30, 80, 10, 1E-5f}, {0, 200, 3, 1E-3f}, {25, -75, 60, 3E-6f}};
    for (const auto& c : cases) {
        const float d = dscale(c.t, sigma);
        float vr, dvr, vc, dvc, vg, dvg, vrq, dvrq;
        ::hs_dbdt::vy_wire(c.xa, c.xb, c.yw, c.t, d, vr, dvr);
        eng::vy_wireccq(c.xa, c.xb, c.yw, c.t, d, vc, dvc);
        eng::vy_wiregq(c.xa, c.xb, c.yw, c.t, d, vg, dvg);
        int32_t calls = 60;  // past the traced ones
        eng::vy_wirerq(c.xa, c.xb, c.yw, c.t, d, vrq, dvrq, calls, log_file::shown);
        EXPECT_TRUE(rel_near(vc, vr, 2E-4)) << c.xa << " " << c.yw;
        EXPECT_TRUE(rel_near(dvc, dvr, 2E-4)) << c.xa << " " << c.yw;
        EXPECT_TRUE(rel_near(vrq, vr, 2E-4)) << c.xa << " " << c.yw;
        EXPECT_TRUE(rel_near(dvrq, dvr, 2E-4)) << c.xa << " " << c.yw;
        ::hs_dbdt::vy_wire0(c.xa, c.xb, c.yw, c.t, d, vr, dvr);
        EXPECT_EQ(vg, vr);
        EXPECT_EQ(dvg, dvr);
        // exchanging the ends negates
        float v2, dv2;
        eng::vy_wireccq(c.xb, c.xa, c.yw, c.t, d, v2, dv2);
        EXPECT_TRUE(rel_near(v2, -vc, 1E-6));
        EXPECT_TRUE(rel_near(dv2, -dvc, 1E-6));
    }
    float v = 1, dv = 1;
    int32_t calls = 60;
    auto rq = [&calls](float xa, float xb, float yw, float t, float d, float& v, float& dv) {
        eng::vy_wirerq(xa, xb, yw, t, d, v, dv, calls, log_file::shown);
    };
    using wire_fn = std::function<void(float, float, float, float, float, float&, float&)>;
    for (const wire_fn& wire : {wire_fn(eng::vy_wireccq), wire_fn(eng::vy_wiregq), wire_fn(rq)}) {
        wire(7.0f, 7.0f, 20.0f, 1E-4f, dscale(1E-4f, sigma), v, dv);
        EXPECT_EQ(v, 0.0f);
        EXPECT_EQ(dv, 0.0f);
    }
}

TEST(EngineWires, NineNodeRuleIsExactToDegreeSeventeen) {
    for (int k = 0; k <= 17; ++k) {
        double s = 0.0;
        for (int i = 0; i < 9; ++i) s += eng::FGQW[i] * std::pow(static_cast<double>(eng::FGQX[i]), k);
        EXPECT_NEAR(s, 1.0 / (k + 1), 3E-7) << k;
    }
}

TEST(EngineWires, VerticalWireErfcAndSurfaceDipole) {
    const float sigma = 0.02f, d = dscale(1E-4f, sigma);
    float vz = 1, dvz = 1, a, da, b, db;
    eng::vz_wire(-0.01f, 0.005f, 30.0f, sigma, d, vz, dvz);
    EXPECT_EQ(vz, 0.0f);
    EXPECT_EQ(dvz, 0.0f);
    eng::vz_wire(-20.0f, 45.0f, 30.0f, sigma, d, vz, dvz);
    ::hs_dbdt::vz_wirer8(-20.0f, 30.0f, sigma, d, a, da);
    ::hs_dbdt::vz_wirer8(45.0f, 30.0f, sigma, d, b, db);
    EXPECT_EQ(vz, b - a);
    EXPECT_EQ(dvz, db - da);

    EXPECT_NEAR(eng::ferfc(0.0f), 1.0f, 1E-7f);
    EXPECT_EQ(eng::ferfc(8.0f), 0.0f);
    EXPECT_EQ(eng::ferfc(-8.0f), 2.0f);
    for (float x = 0.0f; x < 7.0f; x += 0.13f) {
        const double want = std::erfc(static_cast<double>(x));
        EXPECT_NEAR(eng::ferfc(x), want, 1.5E-7 + 4E-6 * want) << x;  // 4-byte exp of -x^2
        EXPECT_FLOAT_EQ(eng::ferfc(-x), 2.0f - eng::ferfc(x)) << x;
        EXPECT_FLOAT_EQ(::hs_dbdt::ferf(x), 1.0f - eng::ferfc(x)) << x;
    }

    // The value form of the surface dipole: continuous at R theta = 1 within
    // its series accuracy, 0 beyond R theta = 60, else the closed form.
    const float two_pi_sigma = 6.2831855f * sigma;
    EXPECT_NEAR(eng::fvzvmdhalfz0(1.0f, 1.0f, sigma) * two_pi_sigma, 0.30436f, 2E-5f);
    EXPECT_NEAR(eng::fvzvmdhalfz0(1.0f, std::nextafter(1.0f, 2.0f), sigma) * two_pi_sigma, 0.30273f, 2E-5f);
    EXPECT_EQ(eng::fvzvmdhalfz0(61.0f, 1.0f, sigma), 0.0f);
    for (float t : {1E-5f, 1E-4f, 1E-3f})
        for (float r : {5.0f, 40.0f, 300.0f}) {
            const float theta = std::sqrt(1.2566371E-6f * sigma / (4.0f * t));
            if (r * theta > 60.0f || std::fabs(r * theta - 1.0f) < 0.3f) continue;
            EXPECT_TRUE(rel_near(eng::fvzvmdhalfz0(r, theta, sigma), oracle::vmd_vz(r, sigma, t), 2E-3)) << r << " " << t;
        }
}

TEST_F(EngineHs, RombergTraceCoversTheFirstSixtyCalls) {
    const float t = 1E-4f, d = dscale(t, 0.01f);
    float v, dv;
    int32_t calls = 0;
    eng::vy_wirerq(-50.0f, 50.0f, 30.0f, t, d, v, dv, calls, log_file::shown);
    auto lines = log_lines();
    // the program line, then: blank, title, labels, one row per level, count
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Romberg Quadrature");
    EXPECT_EQ(lines[3], "J,fDX,fRelErr1,fRelErr2");
    EXPECT_EQ(lines[4].substr(0, 3), "2 ,");
    const int rows = static_cast<int>(lines.size()) - 5;
    EXPECT_EQ(lines.back(), "NFnEval = " + std::to_string(2 + (1 << rows) - 1));

    calls = 58;
    const size_t before = log_lines().size();
    eng::vy_wirerq(-50.0f, 50.0f, 30.0f, t, d, v, dv, calls, log_file::shown);  // call 59: full trace
    const size_t after59 = log_lines().size();
    EXPECT_EQ(after59 - before, lines.size() - 1);
    eng::vy_wirerq(-50.0f, 50.0f, 30.0f, t, d, v, dv, calls, log_file::shown);  // call 60: the three header records
    EXPECT_EQ(log_lines().size(), after59 + 3);
    eng::vy_wirerq(-50.0f, 50.0f, 30.0f, t, d, v, dv, calls, log_file::shown);  // later: nothing
    EXPECT_EQ(log_lines().size(), after59 + 3);
    EXPECT_EQ(calls, 60);
}

TEST(EngineLoops, ComponentsFlagsAndTheirSwitch) {
    const float Lx = 100.0f, Ly = 60.0f, sigma = 0.01f, t = 1E-4f;
    struct Case { float x, y; std::array<bool, 3> flags; };
    const Case cases[] = {
        {0.0f, 0.0f, {false, false, true}}, {0.0f, 20.0f, {false, true, true}}, {30.0f, 0.0f, {true, false, true}},
        {30.0f, 20.0f, {true, true, true}}, {70.0f, 40.0f, {true, true, true}}, {200.0f, 0.0f, {true, false, true}},
        {-150.0f, 90.0f, {true, true, true}},
    };
    for (const auto& c : cases) {
        std::array<bool, 3> flags;
        std::array<float, 3> v, dv;
        eng::fxl_hs_step(c.x, c.y, Lx, Ly, t, sigma, flags, v, dv);
        EXPECT_EQ(flags, c.flags) << c.x << "," << c.y;
        const auto o = oracle::rect_loop(c.x, c.y, Lx, Ly, sigma, t);
        const double want[3] = {o.vx, o.vy, o.vz};
        const double scale = std::max({std::fabs(o.vx), std::fabs(o.vy), std::fabs(o.vz)});
        for (int k = 0; k < 3; ++k) {
            if (!c.flags[k]) {  // not flagged: 0, or what the area integral leaves on an axis
                EXPECT_LE(std::fabs(v[k]), 1E-6 * scale);
                continue;
            }
            EXPECT_LE(std::fabs(v[k] - want[k]), 5E-4 * scale) << k << " at " << c.x << "," << c.y;
            auto comp = [&](double s) {
                const auto r = oracle::rect_loop(c.x, c.y, Lx, Ly, s, t);
                return k == 0 ? r.vx : k == 1 ? r.vy : r.vz;
            };
            EXPECT_LE(std::fabs(dv[k] - oracle::dlnsigma(comp, sigma)), 2E-3 * scale) << k << " at " << c.x << "," << c.y;
        }
    }
    // The engine's horizontal components switch to the dipole area beyond 3/4 of a side.
    float a, da, b, db, c, dc, e, de;
    eng::vx_loop(75.0f, 20.0f, Lx, Ly, t, sigma, a, da);
    const float d = dscale(t, sigma);
    eng::vy_wireccq(-10.0f, 50.0f, -125.0f, t, d, b, db);  // the sides along y, turned
    eng::vy_wireccq(50.0f, -10.0f, -25.0f, t, d, c, dc);
    EXPECT_EQ(a, b + c);
    eng::vx_loop(std::nextafter(75.0f, 100.0f), 20.0f, Lx, Ly, t, sigma, b, db);
    ::hs_dbdt::vxy_vmdloop(std::nextafter(75.0f, 100.0f), 20.0f, Lx, Ly, t, sigma, c, dc, e, de);
    EXPECT_EQ(b, c);
    EXPECT_TRUE(rel_near(b, a, 1E-3));
    eng::vy_loop(10.0f, 0.009f, Lx, Ly, t, sigma, a, da);
    EXPECT_EQ(a, 0.0f);
}

// ---- waveform and windows -----------------------------------------------------

namespace {

struct Windows {
    std::vector<float> b, e;
};

// Windows of a typical receiver: centres log-spaced from t0 by ratio q,
// widths a fraction of the centre.
Windows windows(float t0, float q, int n, float frac) {
    Windows w;
    float c = t0;
    for (int i = 0; i < n; ++i, c *= q) {
        w.b.push_back(c * (1.0f - frac / 2));
        w.e.push_back(c * (1.0f + frac / 2));
    }
    return w;
}

// Samples on a log grid of ln step dx from t0, n of them.
template <class T>
std::vector<T> grid(T t0, T dx, int n) {
    std::vector<T> t(n);
    for (int i = 0; i < n; ++i) t[i] = t0 * std::exp(dx * i);
    return t;
}

}  // namespace

// Ramp and window averages of a power-law step response t^-5/2 have closed
// forms: the ramp mean (2/(3r)) (t^-3/2 - (t+r)^-3/2) and its window mean
// (4/(3r (b-a))) ((a^-1/2 - b^-1/2) - ((a+r)^-1/2 - (b+r)^-1/2)).
TEST_F(EngineHs, PowerLawThroughRampAndWindows) {
    const float r = 2E-4f;
    const std::vector<float> ts_rev = {0.0f, r}, is_rev = {0.0f, 1.0f};
    const Windows w = windows(1E-4f, 1.5f, 12, 0.3f);
    auto exact = [&](double a, double b) {
        auto m = [](double x) { return 1.0 / std::sqrt(x); };
        return 4.0 / (3.0 * r * (b - a)) * ((m(a) - m(b)) - (m(a + r) - m(b + r)));
    };
    const int n8 = 80, n4 = 60;
    const auto t8 = grid<double>(2E-5, 0.15, n8);
    std::vector<double> v8(n8);
    for (int i = 0; i < n8; ++i) v8[i] = std::pow(t8[i], -2.5);
    const auto t4 = grid<float>(2E-5f, 0.2f, n4);
    std::vector<float> v4(n4);
    for (int i = 0; i < n4; ++i) v4[i] = std::pow(t4[i], -2.5f);
    std::vector<float> out8(128, -1.0f), out4(128, -1.0f);
    int32_t ierr8 = -1, ierr4 = -1;
    tem_dvds::tem_tww_txwf(n8, t8, v8, 2, ts_rev, is_rev, 12, w.b, w.e, out8, ierr8, msgs);
    eng::tem_hs_tw_txwf(n4, t4, v4, 0.2f, 2, ts_rev, is_rev, 12, w.b, w.e, out4, ierr4, msgs);
    EXPECT_EQ(ierr8, 0);
    EXPECT_EQ(ierr4, 0);
    for (int i = 0; i < 12; ++i) {
        const double want = exact(w.b[i], w.e[i]);
        EXPECT_TRUE(rel_near(out8[i], want, 2E-4)) << i;
        EXPECT_TRUE(rel_near(out4[i], want, 1E-3)) << i;
    }
    EXPECT_EQ(out8[12], -1.0f);  // nothing written beyond the windows
    EXPECT_TRUE(msgs.empty());
}

TEST_F(EngineHs, WaveformEdgeCases) {
    const int n = 70;
    const auto t = grid<double>(1E-5, 0.15, n);
    std::vector<double> one(n, 1.0), v(n);
    for (int i = 0; i < n; ++i) v[i] = std::pow(t[i], -2.5);
    const Windows w = windows(2E-4f, 1.4f, 8, 0.25f);
    std::vector<float> out(128);
    int32_t ierr;

    // a constant response through a linear turn-off stays constant
    const std::vector<float> ramp_t = {0.0f, 1E-4f}, ramp_i = {0.0f, 1.0f};
    tem_dvds::tem_tww_txwf(n, t, one, 2, ramp_t, ramp_i, 8, w.b, w.e, out, ierr, msgs);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], 1.0f, 1E-4f) << i;

    // a vertical switch-off gives the window means of the step response itself
    auto m = [](double x) { return 1.0 / std::sqrt(x); };
    const std::vector<float> step_t = {0.0f, 0.0f};
    tem_dvds::tem_tww_txwf(n, t, v, 2, step_t, ramp_i, 8, w.b, w.e, out, ierr, msgs);
    for (int i = 0; i < 8; ++i) {
        const double a = w.b[i], b = w.e[i];
        EXPECT_TRUE(rel_near(out[i], 2.0 / (3.0 * (b - a)) * (std::pow(a, -1.5) - std::pow(b, -1.5)), 2E-4)) << i;
    }

    // a single waveform point: every value 0
    const std::vector<float> single_t = {0.0f}, single_i = {1.0f};
    tem_dvds::tem_tww_txwf(n, t, v, 1, single_t, single_i, 8, w.b, w.e, out, ierr, msgs);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0.0f);

    // a window whose end is its begin gives the ramp's response at that instant
    std::vector<float> b1 = {3E-4f}, e1 = {3E-4f};
    tem_dvds::tem_tww_txwf(n, t, v, 2, ramp_t, ramp_i, 1, b1, e1, out, ierr, msgs);
    {
        const double r = 1E-4, a = 3E-4f;
        EXPECT_TRUE(rel_near(out[0], 2.0 / (3.0 * r) * (std::pow(a, -1.5) - std::pow(a + r, -1.5)), 2E-4));
    }
    // and a ramp of a tenth of a microsecond is no longer one of a microsecond
    const std::vector<float> short_t = {0.0f, 1E-7f};
    std::vector<float> b2 = {2E-6f}, e2 = {2.02E-6f};
    {
        const auto ts = grid<double>(1E-6, 0.15, n);
        std::vector<double> vs(n);
        for (int i = 0; i < n; ++i) vs[i] = std::pow(ts[i], -2.5);
        tem_dvds::tem_tww_txwf(n, ts, vs, 2, short_t, ramp_i, 1, b2, e2, out, ierr, msgs);
        const double r = 1E-7, a = b2[0], b = e2[0];
        EXPECT_TRUE(rel_near(out[0], 4.0 / (3.0 * r * (b - a)) * ((m(a) - m(b)) - (m(a + r) - m(b + r))), 2E-4));
    }
    EXPECT_TRUE(msgs.empty());

    // windows beyond the last sample: two lines, the whole array 0, ierr 1
    std::fill(out.begin(), out.end(), 5.0f);
    std::vector<float> late_b = {1.0f}, late_e = {2.0f};
    tem_dvds::tem_tww_txwf(n, t, v, 2, ramp_t, ramp_i, 1, late_b, late_e, out, ierr, msgs);
    EXPECT_EQ(ierr, 1);
    for (float o : out) EXPECT_EQ(o, 0.0f);
    std::vector<float> out4(20, 5.0f);
    std::vector<float> t4(t.begin(), t.end()), v4(v.begin(), v.end());
    eng::tem_hs_tw_txwf(n, t4, v4, 0.15f, 2, ramp_t, ramp_i, 1, late_b, late_e, out4, ierr, msgs);
    EXPECT_EQ(ierr, 1);
    for (float o : out4) EXPECT_EQ(o, 0.0f);

    // a waveform longer than the samples allow: three lines, plain window means
    const std::vector<float> long_t = {0.0f, 1.0f}, long_i = {0.0f, 1.0f};
    tem_dvds::tem_tww_txwf(n, t, v, 2, long_t, long_i, 8, w.b, w.e, out, ierr, msgs);
    EXPECT_EQ(ierr, 0);
    for (int i = 0; i < 8; ++i) {
        const double a = w.b[i], b = w.e[i];
        EXPECT_TRUE(rel_near(out[i], (2.0 / 3.0) * (std::pow(a, -1.5) - std::pow(b, -1.5)) / (b - a), 2E-4)) << i;
    }
    EXPECT_EQ(msgs, (std::vector<Report>{
                             {"TEM_TWW_TxWF.ERROR", "Log-spaced TEM transient too short to integration over time windows"},
                             {"TEM_HS_TW_TxWF.ERROR", "Log-spaced TEM transient too short to integration over time windows"},
                             {"TEM_TWW_TxWF.ERROR", "TEM transient too short after integration over Tx waveform",
                              "will drop integration over Tx waveform"}}));
}

// The in-loop response over windows and a ramp against direct numerical
// integration of the step response over the ramp and each window. With these
// windows the sample count rounded to the nearest integer ends the grid too
// early for the waveform; the extra sample keeps the waveform in (no report).
TEST_F(EngineHs, HalfSpaceWindowsAgainstDirectIntegration) {
    const float L = 100.0f, sigma = 0.02f, ramp = 1.5E-4f;
    // waveform on the forward model's reversed clock: end of turn-off at 0,
    // full current from the ramp start back to a 2 ms on-time
    const std::vector<float> ts = {0.0f, ramp, 2E-3f}, is = {0.0f, 1.0f, 1.0f};
    const Windows w = windows(5E-5f, 1.6f, 14, 0.3f);
    std::vector<float> vz(14), dvz(14);
    int32_t ierr = -1;
    eng::tem_hs_vz(0.0f, 0.0f, L, L, 3, ts, is, 14, w.b, w.e, sigma, 0, vz, ierr, msgs);
    EXPECT_EQ(ierr, 0);
    eng::tem_hs_vz(0.0f, 0.0f, L, L, 3, ts, is, 14, w.b, w.e, sigma, 1, dvz, ierr, msgs);
    EXPECT_EQ(ierr, 0);
    const auto [gx, gw] = oracle::gauss_legendre(24);
    auto step = [&](double tt, bool deriv) {
        float v, dv;
        ::hs_dbdt::inl_hs_step(L, L, static_cast<float>(tt), sigma, v, dv);
        return deriv ? dv : v;
    };
    for (int i = 0; i < 14; ++i) {
        for (bool deriv : {false, true}) {
            double s = 0.0;
            for (int p = 0; p < 24; ++p) {        // over the window
                const double t = w.b[i] + gx[p] * (w.e[i] - w.b[i]);
                double rs = 0.0;
                for (int q = 0; q < 24; ++q) rs += gw[q] * step(t + gx[q] * ramp, deriv);  // over the ramp
                s += gw[p] * rs;
            }
            EXPECT_TRUE(rel_near(deriv ? dvz[i] : vz[i], s, 2E-3)) << i << (deriv ? " derivative" : " value");
        }
    }
    EXPECT_TRUE(msgs.empty());
}

TEST_F(EngineHs, WindowChecksAndComponents) {
    const std::vector<float> ts = {0.0f, 1E-5f}, is = {0.0f, 1.0f};
    std::vector<float> out(4, 9.0f);
    int32_t ierr = -1;
    // the first window may begin at 1E-7 e^0.4 s, not earlier
    std::vector<float> b = {1.4918247E-7f * 1.001f, 1E-5f}, e = {2E-7f, 2E-5f};
    eng::tem_hs_vz(0, 0, 50, 50, 2, ts, is, 2, b, e, 0.01f, 0, out, ierr, msgs);
    EXPECT_EQ(ierr, 0);
    b[0] = 1.4E-7f;
    eng::tem_hs_vz(0, 0, 50, 50, 2, ts, is, 2, b, e, 0.01f, 0, out, ierr, msgs);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 9.0f);
    // too late a window end
    std::vector<float> b2 = {1E-3f}, e2 = {80.0f};
    eng::tem_hs_vz(0, 0, 50, 50, 2, ts, is, 1, b2, e2, 0.01f, 0, out, ierr, msgs);
    EXPECT_EQ(ierr, 1);
    // an unknown derivative switch: zeros and status 1, no message
    eng::tem_hs_vz(0, 0, 50, 50, 2, ts, is, 1, b2, b2, 0.01f, 2, out, ierr, msgs);
    EXPECT_EQ(ierr, 1);
    // windows ending before they begin leave too few samples: a warning for 2, an error below
    std::vector<float> b3 = {1E-3f}, e3 = {0.7E-3f}, e4 = {0.5E-3f};
    const std::vector<float> flat_t = {0.0f}, flat_i = {1.0f};
    eng::tem_hs_vz(0, 0, 50, 50, 1, flat_t, flat_i, 1, b3, e3, 0.01f, 0, out, ierr, msgs);
    EXPECT_EQ(ierr, 0);
    eng::tem_hs_vz(0, 0, 50, 50, 1, flat_t, flat_i, 1, b3, e4, 0.01f, 0, out, ierr, msgs);
    EXPECT_EQ(ierr, 1);
    const auto r = msgs;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], (Report{"TEM_HS.ERROR", "Time window minimum =  9.3845E-08 <   1.0000E-07 or >   1.0000E+02 seconds"}));
    EXPECT_EQ(r[1], (Report{"TEM_HS.ERROR", "Time window maximum =  1.1935E+02 <   1.0000E-07 or >   1.0000E+02 seconds"}));
    EXPECT_EQ(r[2], (Report{"TEM_HS.WARNING", "Time window range =0.19 decades from TSmin=  6.7032E-04 => 2 log-spaced samples.",
                            "will be truncated at   8.1873E-04 seconds"}));
    EXPECT_EQ(r[3][0], "TEM_HS.ERROR");

    // all three components of a fixed-loop receiver; only z at the centre
    const Windows w = windows(1E-4f, 1.5f, 6, 0.2f);
    std::vector<std::array<float, 3>> v3(6);
    eng::tem_hs(30.0f, 20.0f, 100.0f, 100.0f, 2, ts, is, 6, w.b, w.e, 0.01f, 0, v3, ierr, msgs);
    EXPECT_EQ(ierr, 0);
    std::vector<float> vz(6);
    eng::tem_hs_vz(30.0f, 20.0f, 100.0f, 100.0f, 2, ts, is, 6, w.b, w.e, 0.01f, 0, vz, ierr, msgs);
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(v3[m][2], vz[m]);
        EXPECT_GT(v3[m][0], 0.0f);
        EXPECT_GT(v3[m][1], 0.0f);
    }
    eng::tem_hs(0.0f, 0.0f, 100.0f, 100.0f, 2, ts, is, 6, w.b, w.e, 0.01f, 0, v3, ierr, msgs);
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(v3[m][0], 0.0f);
        EXPECT_EQ(v3[m][1], 0.0f);
        EXPECT_GT(v3[m][2], 0.0f);
    }
}
