// Apparent resistivity of in-loop windows: the bounded search on its worked
// examples and on quadratic and cubic functions, the backtracking rules, the
// Gauss-Legendre rules, and a round trip through the half-space response.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "common/missing_value.h"
#include "common/physical_constants.h"
#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/pyl_ares.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/run_state.h"
#include "tests/inloop_inversion/station_fixture.h"

namespace {

namespace pa = inloop_inversion::pyl_ares;
namespace pd = inloop_inversion::pyl_data;
using inloop_inversion::run_state;

// The search stops once its next step in ln(sigma) would be below 0.01
// (the step is not taken): the apparent resistivity of data it did not
// make is held to 1 %.
constexpr double kRoundTrip = 1.0E-2;

struct counted {
    int calls = 0;
    std::vector<float> xs;
    std::function<float(float)> r, dr;
    pa::fwd_t fn() {
        return [this](float x, float& rr, float& d) {
            ++calls;
            xs.push_back(x);
            rr = r(x);
            d = dr(x);
        };
    }
};

TEST(InvScalar, WorkedExamples) {
    pa::module_state ms;
    counted c{0, {}, [](float x) { return x - 1.0f; }, [](float) { return 1.0f; }};
    float x = 2.0f;
    int32_t st = -1;
    pa::inv_scalar(ms, c.fn(), -5.0f, 5.0f, x, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(x, 1.0001f, 1.0E-6f);
    EXPECT_EQ(c.calls, 2);

    counted c3{0, {}, c.r, c.dr};
    x = 3.0f;
    pa::inv_scalar(ms, c3.fn(), -5.0f, 5.0f, x, st);
    ASSERT_EQ(c3.calls, 3);
    EXPECT_NEAR(c3.xs[1], 1.6f, 1.0E-6f);  // the step of -2 cut to -1.4
    EXPECT_NEAR(x, 1.00003f, 1.0E-6f);
}

TEST(InvScalar, StartClampedAndStepsStoppedAtTheBounds) {
    pa::module_state ms;
    // Already solved at the clamped start: one evaluation.
    counted c{0, {}, [](float x) { return x - 5.0f; }, [](float) { return 1.0f; }};
    float x = 9.0f;
    int32_t st = 0;
    pa::inv_scalar(ms, c.fn(), -5.0f, 5.0f, x, st);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(c.calls, 1);
    // At the bound with the root outside: the step is 0, the search ends.
    counted o{0, {}, [](float x) { return x - 8.0f; }, [](float) { return 1.0f; }};
    x = 5.0f;
    pa::inv_scalar(ms, o.fn(), -5.0f, 5.0f, x, st);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(o.calls, 1);
    // A step beyond the bound ends exactly on it.
    counted b{0, {}, [](float x) { return x - 4.9f; }, [](float) { return 1.0f; }};
    x = 4.0f;
    pa::inv_scalar(ms, b.fn(), -5.0f, 4.5f, x, st);
    ASSERT_GE(b.xs.size(), 2u);
    EXPECT_EQ(b.xs[1], 4.5f);
}

TEST(InvScalar, QuadraticAndCubicResiduals) {
    pa::module_state ms;
    struct cse {
        std::function<float(float)> r, dr;
        float x0, root;
    };
    const cse cases[] = {
        {[](float x) { return x * x - 4.0f; }, [](float x) { return 2.0f * x; }, 0.7f, 2.0f},
        {[](float x) { return x * x * x - 8.0f; }, [](float x) { return 3.0f * x * x; }, 0.6f, 2.0f},
        {[](float x) { return 0.5f * (std::exp(x) - 3.0f); }, [](float x) { return 0.5f * std::exp(x); }, -4.0f,
         std::log(3.0f)},
    };
    for (const auto& k : cases) {
        counted c{0, {}, k.r, k.dr};
        float x = k.x0;
        int32_t st = -1;
        pa::inv_scalar(ms, c.fn(), -10.0f, 10.0f, x, st);
        EXPECT_EQ(st, 0);
        EXPECT_LE(0.5f * k.r(x) * k.r(x), 1.0E-4f) << k.x0;
        EXPECT_NEAR(x, k.root, 0.02f) << k.x0;
        for (float xv : c.xs) {
            EXPECT_GE(xv, -10.0f);
            EXPECT_LE(xv, 10.0f);
        }
    }
}

TEST(Backtracking, QuadraticThenCubicModels) {
    pa::module_state ms;
    // phi(a) = 1 - a + 0.8 a^2: the quadratic rule finds 0.625, clamped to 0.5.
    float a = 0.0f;
    pa::p2_backtrack(ms, 1, 1.0f, -1.0f, 1.0f, 0.8f, a);
    EXPECT_FLOAT_EQ(a, 0.5f);
    // phi(a) = 1 - a + 3 a^2: minimum at 1/6, inside [0.1, 0.5].
    pa::p2_backtrack(ms, 1, 1.0f, -1.0f, 1.0f, 3.0f, a);
    EXPECT_NEAR(a, 1.0f / 6.0f, 1.0E-6f);
    // A cubic phi(a) = 1 - a + a^3 tried at 1 (phi 1) and then 0.5 (phi
    // 0.625): the cubic rule finds its minimiser 1/sqrt(3).
    ms = pa::module_state{};
    pa::p2_backtrack(ms, 1, 1.0f, -1.0f, 1.0f, 1.0f, a);
    EXPECT_FLOAT_EQ(a, 0.5f);
    pa::p2_backtrack(ms, 2, 1.0f, -1.0f, 0.5f, 0.625f, a);
    EXPECT_NEAR(a, 1.0f / std::sqrt(3.0f), 1.0E-5f);
    // The cap is 0.8 whatever the last fraction.
    pa::p2_backtrack(ms, 3, 1.0f, -1.0f, 0.2f, 0.9f, a);
    EXPECT_LE(a, 0.8f);
    EXPECT_GE(a, 0.02f);
}

TEST(Backtracking, MoreThuenteStepCases) {
    // Case 1: higher value at stp: the cubic minimiser of phi(a) = a^3 - a
    // sampled at 0 (f 0, slope -1) and 2 (f 6, slope 11), bracketed and
    // kept inside 0.66 of the interval.
    float stx = 0, fx = 0, dx = -1, sty = 0, fy = 0, dy = 0, stp = 2, fp = 6, dp = 11;
    bool br = false;
    int32_t info = -1;
    pa::p3_btstep(stx, fx, dx, sty, fy, dy, stp, fp, dp, br, 0.0f, 10.0f, info);
    EXPECT_EQ(info, 1);
    EXPECT_TRUE(br);
    EXPECT_EQ(sty, 2.0f);
    // The cubic minimiser 1/sqrt(3) lies farther from stx than the quadratic
    // one (0.25), so the step is their mean.
    EXPECT_NEAR(stp, 0.5f * (1.0f / std::sqrt(3.0f) + 0.25f), 1.0E-5f);
    // Case 2: derivative changes sign at a lower value: bracketed, stx moves.
    stx = 0, fx = 0, dx = -1, sty = 0, fy = 0, dy = 0, stp = 0.8f, fp = 0.512f - 0.8f, dp = 3 * 0.64f - 1, br = false;
    pa::p3_btstep(stx, fx, dx, sty, fy, dy, stp, fp, dp, br, 0.0f, 10.0f, info);
    EXPECT_EQ(info, 2);
    EXPECT_TRUE(br);
    EXPECT_EQ(stx, 0.8f);
    EXPECT_EQ(sty, 0.0f);
    // The cubic step (1/sqrt(3)) is nearer to stp than the secant step,
    // so the secant step 0.8 - 0.8 * 0.92/1.92 is taken.
    EXPECT_NEAR(stp, 0.8f - 0.8f * 0.92f / 1.92f, 1.0E-5f);
    // Case 3 without bracket: a decreasing slope of smaller magnitude
    // extrapolates, limited to stpmax.
    stx = 0, fx = 0, dx = -1, sty = 0, fy = 0, dy = 0, stp = 0.1f, fp = -0.099f, dp = -0.97f, br = false;
    pa::p3_btstep(stx, fx, dx, sty, fy, dy, stp, fp, dp, br, 0.0f, 1.0f, info);
    EXPECT_EQ(info, 3);
    EXPECT_GT(stp, 0.1f);
    EXPECT_LE(stp, 1.0f);
    // Case 4 without bracket: the step goes to the bound.
    stx = 0, fx = 0, dx = -1, sty = 0, fy = 0, dy = 0, stp = 0.1f, fp = -0.2f, dp = -2.0f, br = false;
    pa::p3_btstep(stx, fx, dx, sty, fy, dy, stp, fp, dp, br, 0.0f, 1.0f, info);
    EXPECT_EQ(info, 4);
    EXPECT_EQ(stp, 1.0f);
    // Not a descent direction from stx: no change, info 0.
    stx = 0, dx = 1, stp = 0.5f;
    pa::p3_btstep(stx, fx, dx, sty, fy, dy, stp, fp, dp, br, 0.0f, 1.0f, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(stp, 0.5f);
}

TEST(GaussLegendre, RulesOnTheUnitInterval) {
    const auto r9 = pa::gauss_legendre01(9);
    EXPECT_NEAR(r9.x[0], 0.0159199f, 1.0E-7f);
    EXPECT_NEAR(r9.x[4], 0.5f, 1.0E-7f);
    EXPECT_NEAR(r9.x[8], 0.9840801f, 1.0E-7f);
    EXPECT_NEAR(r9.w[0], 0.0406372f, 1.0E-7f);
    EXPECT_NEAR(r9.w[4], 0.1651198f, 1.0E-6f);
    const auto r5 = pa::gauss_legendre01(5);
    EXPECT_NEAR(r5.x[0], 0.04691010f, 1.0E-7f);
    EXPECT_NEAR(r5.x[1], 0.23076530f, 1.0E-7f);
    const auto r1 = pa::gauss_legendre01(1);
    EXPECT_EQ(r1.x[0], 0.5f);
    EXPECT_EQ(r1.w[0], 1.0f);
    for (int n : {1, 3, 5, 9, 16}) {
        const auto r = pa::gauss_legendre01(n);
        ASSERT_EQ(r.n, n);
        double s = 0.0, m4 = 0.0;
        for (int i = 0; i < n; ++i) {
            s += r.w[i];
            m4 += r.w[i] * std::pow(double(r.x[i]), std::min(2 * n - 1, 7));
        }
        EXPECT_NEAR(s, 1.0, 1.0E-6) << n;
        EXPECT_NEAR(m4, 1.0 / (std::min(2 * n - 1, 7) + 1), 1.0E-6) << n;  // exact to degree 2n - 1
    }
}

class Ares : public ::testing::Test {
protected:
    void SetUp() override { inl_test::set_station(stn, 16, 2.0E-5f, 8.0E-3f, 25.0f, 1.0E-5f); }
    std::unique_ptr<run_state> run_ = std::make_unique<run_state>();
    pd::station& stn = run_->pyl_data;
    pa::module_state& ms = run_->pyl_ares;
    // Windows as wide as their centre times, and a base frequency whose
    // earlier cycles are negligible.
    void wide_windows() {
        for (int k = 0; k < stn.NTW; ++k) {
            const float c = stn.TWCenter[k];
            stn.TWWidth[k] = c;
            stn.TWBegin[k] = (std::sqrt(5.0f) - 1.0f) / 2.0f * c;
            stn.TWEnd[k] = stn.TWBegin[k] + c;
        }
        stn.fTxFreq = 1.0E-3f;
    }
    // Mean over window k (0-based) and the ramp of the step-off dB/dt of a
    // half-space of conductivity s: over the ramp of length R exactly
    // (B(t) - B(t + R))/R, then over the window by composite Simpson.
    double ramp_window_v(int k, double s) {
        const double a = loop_radius(), R = stn.fTxRamp;
        return window_mean(k, [&](double t) {
            return R > 0.0 ? (inl_test::exact_b(a, t, s) - inl_test::exact_b(a, t + R, s)) / R : inl_test::exact_v(a, t, s);
        });
    }
    // The same mean of B, by composite Simpson over the ramp as well.
    double ramp_window_b(int k, double s) {
        const double a = loop_radius(), R = stn.fTxRamp;
        return window_mean(k, [&](double t) { return simpson(t, t + R, [&](double u) { return inl_test::exact_b(a, u, s); }); });
    }
    double loop_radius() {
        return std::sqrt(double(stn.fXTxLength) * double(stn.fYTxLength) / std::numbers::pi);
    }
    template <class F>
    double window_mean(int k, F f) {
        const double tb = stn.TWBegin[k];
        return simpson(tb, tb + stn.TWWidth[k], f);
    }
    // Mean of f over [lo, hi] by composite Simpson on 200 panels.
    template <class F>
    static double simpson(double lo, double hi, F f) {
        if (!(hi > lo)) return f(lo);
        constexpr int n = 200;
        const double h = (hi - lo) / n;
        double sum = f(lo) + f(hi);
        for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(lo + i * h);
        return sum * h / 3.0 / (hi - lo);
    }
    // Observed values made by the window response itself at sigma.
    void observe(float sigma) {
        stn.fTxArea = stn.fXTxLength * stn.fYTxLength;
        stn.fTxRadius = std::sqrt(stn.fTxArea / std::numbers::pi_v<float>);
        for (int k = 1; k <= stn.NTW; ++k) {
            ms.iTW = k;
            ms.fYErr[k - 1] = 1.0f;
            float r, d;
            pa::fwdvramp(*run_, std::log(sigma), r, d);
            stn.Vobs[k - 1] = stn.Vcalc[k - 1];
            stn.fVerr[k - 1] = 5.0f;
        }
    }
};

// The search against data it did not make: each window's value from the
// closed form of the half-space in 8-byte reals, averaged over the linear
// turn-off ramp and the window by routes of its own (the fixture's
// ramp_window_v and ramp_window_b), at a base frequency so low that earlier cycles add
// nothing (they are checked against a superposition further down). The
// windows are as wide as their centre times: a window or ramp average taken
// wrongly (the value at the window's centre moves the data by up to 5 %,
// the ramp's end by up to 60 %) is then far outside the tolerance.
TEST_F(Ares, RoundTripRecoversTheHalfSpace) {
    wide_windows();
    for (float rho : {3.0f, 100.0f, 2000.0f}) {
        for (int k = 0; k < stn.NTW; ++k) {
            stn.Vobs[k] = static_cast<float>(ramp_window_v(k, 1.0 / rho));
            stn.fVerr[k] = 1.0f;
        }
        int32_t st = -1;
        pa::ares_dbdt(*run_, st);
        EXPECT_EQ(st, 0);
        for (int k = 0; k < stn.NTW; ++k) {
            if (stn.fARes[k] < missing_value::FSET_ABOVE) continue;  // beyond the resistive limit
            EXPECT_NEAR(stn.fARes[k] / rho, 1.0, kRoundTrip) << rho << " window " << k + 1;
        }
        EXPECT_GT(stn.fARes[0], 0.0f) << rho;
    }
}

TEST_F(Ares, NegativeOrZeroDataStayMissingAndTheBoundsHold) {
    observe(0.01f);
    stn.Vobs[3] = -1.0E-9f;
    stn.Vobs[4] = 0.0f;
    int32_t st = -1;
    pa::ares_dbdt(*run_, st);
    EXPECT_EQ(stn.fARes[3], missing_value::FMISSING);
    EXPECT_EQ(stn.Vcalc[3], missing_value::FMISSING);
    EXPECT_EQ(stn.fARes[4], missing_value::FMISSING);
    EXPECT_NEAR(stn.fARes[5], 100.0f, 0.5f);
    // Far beyond the conductive bound: clamped at e^-6.9.
    for (int k = 0; k < stn.NTW; ++k) stn.Vobs[k] *= 1.0E5f;
    pa::ares_dbdt(*run_, st);
    for (int k = 0; k < stn.NTW; ++k) {
        if (k == 3 || k == 4) continue;
        EXPECT_GE(stn.fARes[k], std::exp(-6.9f) * 0.9999f);
        EXPECT_LE(stn.fARes[k], std::exp(13.8f) * 1.0001f);
    }
}

TEST_F(Ares, LateTimeStartValueConstants) {
    // mu0^(5/2)/(20 pi^(3/2)) and (mu0^(5/3))/(30 sqrt(pi))^(2/3), as used.
    const double mu0 = physical_constants::DMU0;
    EXPECT_NEAR(1.5896E-17 / (std::pow(mu0, 2.5) / (20.0 * std::pow(std::numbers::pi, 1.5))), 1.0, 1.0E-4);
    EXPECT_NEAR(1.0348696E-11 / (std::pow(mu0, 5.0 / 3.0) / std::pow(30.0 * std::sqrt(std::numbers::pi), 2.0 / 3.0)), 1.0,
                1.0E-6);
}

TEST_F(Ares, BFieldSearchRecoversTheHalfSpace) {
    const float rho = 50.0f;
    wide_windows();
    for (int k = 0; k < stn.NTW; ++k) {
        stn.Bobs[k] = static_cast<float>(ramp_window_b(k, 1.0 / rho));
        stn.fVerr[k] = 1.0f;
    }
    int32_t st = -1;
    pa::ares_b(*run_, st);
    EXPECT_EQ(st, 0);
    for (int k = 0; k < stn.NTW; ++k) EXPECT_NEAR(stn.fARes[k] / rho, 1.0, kRoundTrip) << k;
}

TEST_F(Ares, VariantsAgreeWithTheWorkingForm) {
    observe(0.02f);
    for (int k = 1; k <= stn.NTW; ++k) ms.fYErr[k - 1] = 0.05f;
    const float x = std::log(0.02f);
    for (int k : {1, 8, 16}) {
        ms.iTW = k;
        float r, d, r1, d1;
        pa::fwdvramp(*run_, x, r, d);
        pa::fwdvramp1(*run_, x, r1, d1);
        EXPECT_NEAR(r1, r, 1.0E-3f) << k;
        EXPECT_NEAR(d1, d, 2.0E-2f * std::fabs(d) + 1.0E-3f) << k;
        EXPECT_NEAR(pa::ffwdvramp0(*run_, x), r, 0.02f) << k;  // Romberg over the ramp
    }
}

TEST(DbdtToB, HalfSpaceTransientAndRefusals) {
    const float a = 40.0f, area = std::numbers::pi_v<float> * a * a, sigma = 0.01f;
    std::vector<float> t, V, err, B(24);
    for (int i = 0; i < 24; ++i) {
        t.push_back(2.0E-5f * std::pow(1.3f, float(i)));
        V.push_back(inloop_inversion::inl_half::fcinl_vhs_step(a, t.back(), sigma));
        err.push_back(3.0f);
    }
    int32_t st = -1;
    pa::dbdt_to_b(area, a, 0.0f, 24, t, V, err, B, st);
    EXPECT_EQ(st, 0);
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(B[i] / inloop_inversion::inl_half::fcinl_bhs_step(a, t[i], sigma), 1.0, 2.0E-2) << i;
    }
    pa::dbdt_to_b(area, a, 0.0f, 1, t, V, err, B, st);
    EXPECT_EQ(st, 1);
    // A noisy window (error above 50 %) is neither the tail nor a spline point.
    err[23] = 60.0f;
    pa::dbdt_to_b(area, a, 0.0f, 24, t, V, err, B, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(B[22] / inloop_inversion::inl_half::fcinl_bhs_step(a, t[22], sigma), 1.0, 2.0E-2);
}

}  // namespace

namespace {

TEST_F(Ares, EarlierCyclesAgainstASuperpositionOfStepResponses) {
    // A 100 Hz bipolar waveform of 50 % duty: the switchings a quarter period
    // apart before the measured turn-off contribute -S(t + T/4), -S(t + T/2),
    // +S(t + 3T/4), +S(t + T), ... (S the step-off response), here from the
    // closed form in 8-byte reals at the window centre. The series stops
    // after its first term below 1 % of the running sum (at most 33 terms);
    // the superposition is cut the same way, so what is compared is the sign
    // pattern and the sum. (Run on over thousands of switchings, the full
    // superposition differs from the cut one by some per cent of the
    // earlier-cycle part: the cut is the working rule.)
    stn.fTxFreq = 100.0f;
    stn.fTxArea = 10000.0f;
    stn.fTxRadius = std::sqrt(10000.0f / std::numbers::pi_v<float>);
    const double sigma = 0.05, a = stn.fTxRadius, T = 0.01;
    for (int k : {8, 12, 16}) {
        ms.iTW = k;
        ms.fYErr[k - 1] = 1.0f;
        float r, d;
        pa::fwdvramp(*run_, std::log(static_cast<float>(sigma)), r, d);
        const double got = stn.Vcalc[k - 1];
        // The window and ramp part alone: the same response at a frequency
        // so low that its first earlier switching is negligible.
        stn.fTxFreq = 1.0E-6f;
        pa::fwdvramp(*run_, std::log(static_cast<float>(sigma)), r, d);
        const double window_part = stn.Vcalc[k - 1];
        stn.fTxFreq = 100.0f;
        double V = window_part, cycles = 0.0;
        const double tc = stn.TWCenter[k - 1];
        // The series is left out when the window's own value is at most 1E-9.
        for (int m = 0; m <= 32 && std::fabs(window_part) > 1.0E-9; ++m) {
            const double s = (m / 2) % 2 == 0 ? -1.0 : 1.0;
            const double v = inl_test::exact_v(a, tc + (m + 1) * T / 4.0, sigma);
            V += s * v;
            cycles += s * v;
            if (std::fabs(v / V) < 0.01) break;
        }
        EXPECT_NEAR(got, V, 2.0E-3 * std::fabs(cycles) + 2.0E-5 * std::fabs(window_part)) << k;
        if (k == 16) {
            EXPECT_EQ(got, window_part);  // 3.1E-10: below the series' threshold
        } else {
            EXPECT_GT(std::fabs(cycles), 5.0E-3 * std::fabs(window_part)) << k;  // the cycles matter here
        }
    }
}

}  // namespace
