// Apparent resistivity of transients, front end and engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tem_physics/ares_math.h"
#include "tem_physics/hs_dbdt.h"
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_ares.h"
#include "tests/tem_physics/hs_oracle.h"
#include "tests/tem_physics/report_capture.h"

using tem_test::Report;
using Flags = std::array<int32_t, 3>;

namespace {

class Ares : public tem_test::ReportTest {
protected:
    tem_physics::reports msgs;  // the messages of the calls
};

// A survey array and receiver for the synthetic transients.
struct Array {
    int32_t type;
    float Lx, Ly, x, y;
    Flags flags;
};

// Step response of the array in SI units per ampere (coincident loop per m^2),
// the magnitude of the flagged components for fixed and moving loops.
double step(const Array& a, double t, double sigma) {
    const float tf = static_cast<float>(t), sf = static_cast<float>(sigma);
    float v, dv;
    switch (a.type) {
        case 3:
            hs_dbdt::inl_hs_step(a.Lx, a.Ly, tf, sf, v, dv);
            return v;
        case 4: {
            const float R = std::sqrt(a.Lx * a.Ly / 3.1415927f);
            hs_dbdt::col_hs_step(R, tf, sf, v, dv);
            return v / (static_cast<double>(a.Lx) * a.Ly);
        }
        default: {
            double s = 0.0;
            if (a.flags[0]) { hs_dbdt::vx_loop(a.x, a.y, a.Lx, a.Ly, tf, sf, v, dv); s += double(v) * v; }
            if (a.flags[1]) { hs_dbdt::vy_loop(a.x, a.y, a.Lx, a.Ly, tf, sf, v, dv); s += double(v) * v; }
            if (a.flags[2]) { hs_dbdt::vz_loop(a.x, a.y, a.Lx, a.Ly, tf, sf, v, dv); s += double(v) * v; }
            return std::sqrt(s);
        }
    }
}

// The measured value of a window: the step response averaged over a linear
// turn-off of tau and over the window [b, e] (seconds after the ramp end),
// by 12 x 12 Gauss-Legendre, plus the earlier switchings of a bipolar
// waveform of base frequency f, a quarter period apart in sign pairs
// -, -, +, +, ..., taken until a term is below 1 % of the sum.
double measured(const Array& a, double b, double e, double tc, double tau, double f, double sigma) {
    static const auto gl = oracle::gauss_legendre(12);
    const auto& [gx, gw] = gl;
    double V = 0.0;
    for (int p = 0; p < 12; ++p)
        for (int q = 0; q < 12; ++q) V += gw[p] * gw[q] * step(a, b + gx[p] * (e - b) + gx[q] * tau, sigma);
    if (std::fabs(V) > 1e-9)
        for (int k = 0; k <= 32; ++k) {
            const double sk = (k / 2) % 2 == 0 ? -1.0 : 1.0;
            const double vk = step(a, tc + tau / 2 + (k + 1) / (4.0 * f), sigma);
            V += sk * vk;
            if (std::fabs(vk / V) < 0.01) break;
        }
    return V;
}

struct Transient {
    std::vector<float> tc, tw;  // ms
    std::vector<Flags> flags;
};

Transient transient(const Array& a, int n, float t0_ms, float ratio) {
    Transient tr;
    float c = t0_ms;
    for (int i = 0; i < n; ++i, c *= ratio) {
        tr.tc.push_back(c);
        tr.tw.push_back(0.2f * c);
        tr.flags.push_back(a.flags);
    }
    return tr;
}

// Window begin and end in seconds after the ramp end, from centre and width in ms.
std::pair<double, double> window_s(float tc, float w) {
    const double m = std::sqrt(double(tc) * tc + double(w) * w / 4.0);
    return {1e-3 * (m - w / 2.0), 1e-3 * (m + w / 2.0)};
}

}  // namespace

// Observations synthesised from the half-space responses, integrated over the
// ramp and the windows and with the earlier switchings, give back the
// resistivity in every array type, in the front end's units and the engine's.
TEST_F(Ares, RoundTripForEveryArrayType) {
    const Array arrays[] = {
        {1, 200.0f, 150.0f, 40.0f, 30.0f, {1, 1, 1}},   // fixed loop, receiver inside
        // moving loop, receiver outside; with vz alone the magnitude passes
        // through 0 where vz changes sign, and two resistivities fit
        {2, 100.0f, 100.0f, 150.0f, 0.0f, {1, 0, 1}},
        {3, 100.0f, 100.0f, 0.0f, 0.0f, {0, 0, 1}},
        {4, 50.0f, 50.0f, 0.0f, 0.0f, {0, 0, 1}},
    };
    const float ramp_us = 60.0f, freq = 5.0f;
    for (const auto& a : arrays)
        for (float rho : {1.0f, 100.0f, 1.0E4f}) {
            const Transient tr = transient(a, 6, 0.08f, 2.5f);
            const int n = static_cast<int>(tr.tc.size());
            std::vector<float> nv(n), si(n), tc_s(n), tw_s(n), out(n), out_engine(n);
            std::vector<double> sens(n);
            for (int i = 0; i < n; ++i) {
                // Plain variables: clang 14 lets no lambda capture a structured binding.
                const auto window = window_s(tr.tc[i], tr.tw[i]);
                const auto b = window.first, e = window.second;
                auto V = [&](double sigma) {
                    return measured(a, b, e, 1e-3 * tr.tc[i], 1e-6 * ramp_us, freq, sigma);
                };
                const double v = V(1.0 / rho);
                si[i] = static_cast<float>(v);
                nv[i] = static_cast<float>(1e9 * v);
                sens[i] = (std::log(V(1.02 / rho)) - std::log(V(1.0 / (1.02 * rho)))) / (2 * std::log(1.02));
                tc_s[i] = 1e-3f * tr.tc[i];
                tw_s[i] = 1e-3f * tr.tw[i];
            }
            int32_t istat = -1, istat_engine = -1;
            istat =
                tem_physics::ares_math::ares_dbdt(a.type, a.Lx, a.Ly, ramp_us, freq, a.x, a.y, n, tr.tc, tr.tw, tr.flags, nv, out, msgs);
            istat_engine = tem_ares::ares_dbdt(a.type, a.Lx, a.Ly, 1e-6f * ramp_us, freq, a.x, a.y, n, tc_s, tw_s,
                                               tr.flags, si, out_engine, msgs);
            EXPECT_EQ(istat, 0);
            EXPECT_EQ(istat_engine, 0);
            for (int i = 0; i < n; ++i) {
                // the search stops at a 1 % misfit of the value, so the
                // resistivity is known to 1 % over the window's sensitivity to it
                const double tol = 0.011 / std::max(std::fabs(sens[i]), 1e-3) + 2e-3;
                EXPECT_TRUE(std::fabs(out[i] / rho - 1.0) <= tol)
                    << "array " << a.type << " rho " << rho << " window " << i << ": " << out[i] << " (tol " << tol << ")";
                EXPECT_TRUE(std::fabs(out_engine[i] / rho - 1.0) <= tol)
                    << "engine, array " << a.type << " rho " << rho << " window " << i << ": " << out_engine[i];
            }
        }
    EXPECT_TRUE(msgs.empty());
}

TEST_F(Ares, InputChecks) {
    struct Case {
        int32_t type;
        float Lx, Ly, ramp, freq, x, y;
        int32_t ntw;
        float tc1, tw1, tc2, tw2;
        const char* line2;  // nullptr: accepted
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case front[] = {
        {2, 100, 100, 50, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, nullptr},     // width 0 accepted
        {3, 0.1f, 0.1f, 0, 25, 0, 0, 2, 0.1f, 0.01f, 1.0f, 0.1f, nullptr},  // sides of 0.1 m, ramp 0
        {5, 100, 100, 50, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "iTemArray=5 is < 1 or > 4"},
        {0, 0.01f, 100, 50, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "iTemArray=0 is < 1 or > 4"},
        {1, 0.05f, 0.01f, 50, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "X Tx Length=    5.0000E-02 is < 0.1 or > 1.0E5"},
        {1, 100, 2.0E5f, 50, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "Y Tx Length=    2.0000E+05 is < 0.1 or > 1.0E5 m"},
        {1, 100, 100, -1, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "Tx Ramp=        -1.000 is < 0 or > 1000 usec"},
        {1, 100, 100, 50, 2000, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "Tx Freq=         2000. is < 0.001 or > 1000 hertz"},
        {1, 100, 100, 50, 25, 2E10f, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f,
         "Rx X w.r.t. Tx center =    2.0000E+10 is < -1.0E10 or > 1.0E10 m"},
        {1, 100, 100, 50, 25, 0, -3E10f, 2, 0.1f, 0.0f, 1.0f, 0.1f,
         "Rx Y w.r.t. Tx center =   -3.0000E+10 is < -1.0E10 or > 1.0E10 m"},
        {1, 100, 100, 50, 25, 0, 0, 0, 0.1f, 0.0f, 1.0f, 0.1f, "NTW=0 is < 1 or > 128"},
        {1, 100, 100, 50, 25, 0, 0, 129, 0.1f, 0.0f, 1.0f, 0.1f, "NTW=129 is < 1 or > 128"},
        {1, 100, 100, 50, 25, 0, 0, 2, 5E-5f, 0.0f, 1.0f, 0.1f, "Time-window Center =    5.0000E-05 is < 1.0E-4 or > 1.0E4 msec"},
        // window by window: the width of window 1 before the centre of window 2
        {1, 100, 100, 50, 25, 0, 0, 2, 0.1f, 1500.0f, 2E4f, 0.1f, "Time-window Width =         1500. is < 0 or > 1.0E3 msec"},
        {1, 100, 100, 50, 25, 0, 0, 2, 0.1f, 0.0f, 2E4f, 0.1f, "Time-window Center =    2.0000E+04 is < 1.0E-4 or > 1.0E4 msec"},
        {1, 100, 100, nan, 25, 0, 0, 2, 0.1f, 0.0f, 1.0f, 0.1f, "Tx Ramp=           NaN is < 0 or > 1000 usec"},
    };
    std::vector<Report> want;
    auto run = [&](std::span<const Case> cases, auto check) {
        for (const auto& c : cases) {
            const std::vector<float> tc = {c.tc1, c.tc2}, tw = {c.tw1, c.tw2};
            int32_t istat = -1;
            check(c.type, c.Lx, c.Ly, c.ramp, c.freq, c.x, c.y, c.ntw, tc, tw, istat, msgs);
            EXPECT_EQ(istat, c.line2 ? 1 : 0) << (c.line2 ? c.line2 : "accepted");
            if (c.line2) want.push_back({"ARes_dBdt.ERROR", c.line2});
        }
    };
    run(front, tem_physics::ares_math::ares_check_input);
    // the engine: SI bounds, values shown in the units the messages name
    const Case engine[] = {
        {1, 100, 100, 5E-5f, 25, 0, 0, 2, 5E-5f, 0.0f, 1E-3f, 1E-4f, nullptr},
        {1, 0.05f, 100, 5E-5f, 25, 0, 0, 2, 5E-5f, 0.0f, 1E-3f, 1E-4f, "X Tx Length=    5.0000E-02 is < 0.1 or > 1.0E5 m"},
        {1, 100, 100, 0.002f, 25, 0, 0, 2, 5E-5f, 0.0f, 1E-3f, 1E-4f, "Tx Ramp=         2000. is < 0 or > 1000 usec"},
        {1, 100, 100, 5E-5f, 25, 0, 0, 2, 5E-8f, 0.0f, 1E-3f, 1E-4f, "Time-window Center =    5.0000E-05 is < 1.0E-4 or > 1.0E4 msec"},
        {1, 100, 100, 5E-5f, 25, 0, 0, 2, 5E-5f, 0.0f, 1E-3f, 1.5f, "Time-window Width =         1500. is < 0 or > 1.0E3 msec"},
    };
    run(engine, tem_ares::ares_check_input);
    EXPECT_EQ(msgs, want);
    EXPECT_TRUE(reports().empty());  // the caller reports them

    // a rejected transient: every result 0, status 1, nothing solved
    std::vector<float> tc = {0.1f}, tw = {0.0f}, obs = {1000.0f}, out = {7.0f, 7.0f};
    std::vector<Flags> fl = {{0, 0, 1}};
    int32_t istat = -1;
    istat = tem_physics::ares_math::ares_dbdt(3, 100, 100, 50, 25, 0, 0, 1, tc, tw, fl, obs, out, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_GT(out[0], 0.0f);
    istat = tem_physics::ares_math::ares_dbdt(3, 100, 100, 5000, 25, 0, 0, 1, tc, tw, fl, obs, out, msgs);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 7.0f);
}

TEST_F(Ares, WindowsWithoutASolution) {
    const Array a{1, 100.0f, 100.0f, 20.0f, 10.0f, {1, 1, 1}};
    Transient tr = transient(a, 6, 0.1f, 2.0f);
    const int n = 6;
    const float ramp_us = 50.0f, freq = 5.0f;
    std::vector<float> obs(n), out(n);
    for (int i = 0; i < n; ++i) {
        const auto [b, e] = window_s(tr.tc[i], tr.tw[i]);
        obs[i] = static_cast<float>(1e9 * measured(a, b, e, 1e-3 * tr.tc[i], 1e-6 * ramp_us, freq, 0.01));
    }
    int32_t istat = -1;
    // all zero, negative or missing: nothing solved, no message
    std::vector<float> none = {0.0f, -5.0f, -1.0E32f, 0.0f, -1.0f, -1.0E32f};
    istat = tem_physics::ares_math::ares_dbdt(1, a.Lx, a.Ly, ramp_us, freq, a.x, a.y, n, tr.tc, tr.tw, tr.flags, none, out, msgs);
    EXPECT_EQ(istat, 0);
    for (float o : out) EXPECT_EQ(o, 0.0f);

    // The latest two windows lost, the third without components and the
    // fourth not a number: the late-time start is taken at the second, and
    // the rest are solved.
    std::vector<float> broken = obs;
    broken[5] = -3.0f;
    broken[4] = 0.0f;
    broken[3] = std::numeric_limits<float>::quiet_NaN();
    tr.flags[2] = {0, 0, 0};
    istat = tem_physics::ares_math::ares_dbdt(1, a.Lx, a.Ly, ramp_us, freq, a.x, a.y, n, tr.tc, tr.tw, tr.flags, broken, out, msgs);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(out[5], 0.0f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_NEAR(out[1], 100.0f, 3.0f);
    EXPECT_NEAR(out[0], 100.0f, 10.0f);
    // the engine skips an unflagged window the same way
    std::vector<float> si(n), tc_s(n), tw_s(n), out_e(n);
    for (int i = 0; i < n; ++i) {
        si[i] = 1e-9f * broken[i];
        tc_s[i] = 1e-3f * tr.tc[i];
        tw_s[i] = 1e-3f * tr.tw[i];
    }
    istat = tem_ares::ares_dbdt(1, a.Lx, a.Ly, 1e-6f * ramp_us, freq, a.x, a.y, n, tc_s, tw_s, tr.flags, si, out_e, msgs);
    EXPECT_EQ(out_e[2], 0.0f);
    EXPECT_NEAR(out_e[1], 100.0f, 3.0f);
    EXPECT_TRUE(msgs.empty());
}

// The waveform model of the residual against an independent synthesis of the
// same measurement, with switchings that matter (base frequency 25 Hz).
TEST_F(Ares, RampResidualMatchesTheMeasurement) {
    const Array a{3, 100.0f, 100.0f, 0.0f, 0.0f, {0, 0, 1}};
    const float ramp_us = 100.0f, freq = 25.0f;
    const std::vector<float> tc = {0.05f, 0.3f, 2.0f, 8.0f}, tw = {0.01f, 0.06f, 0.4f, 1.6f};
    std::vector<Flags> fl(4, Flags{0, 0, 1});
    std::vector<float> obs(4, 1.0f), out(4);
    tem_physics::ares_math::work_state w;
    EXPECT_EQ(tem_physics::ares_math::ares_dbdt(3, a.Lx, a.Ly, ramp_us, freq, 0, 0, 4, tc, tw, fl, obs, out, msgs, &w),
              0);  // fills the work state
    for (int i = 0; i < 4; ++i) {
        const auto [b, e] = window_s(tc[i], tw[i]);
        for (float sigma : {0.001f, 0.03f}) {
            w.ITW = i + 1;
            w.vobs = 0.0f;
            float f, dfdx;
            tem_physics::ares_math::fwdramp(w, std::log(sigma), f, dfdx);
            const double want = measured(a, b, e, 1e-3 * tc[i], 1e-6 * ramp_us, freq, sigma);
            EXPECT_NEAR(f, std::asinh(1e9 * want), 2E-3) << i << " " << sigma;
            tem_physics::ares_math::fwdstep(w, std::log(sigma), f, dfdx);
            EXPECT_NEAR(f, std::asinh(1e9 * step(a, 1e-3 * tc[i] + 0.5e-6 * ramp_us, sigma)), 1E-6) << i;
        }
    }
}
