// The control file's default waveform is a whole pulse: a turn-on ramp of
// twice the turn-off time, a flat top to a quarter period, then the turn-off.
// The other forward tests use a bare turn-off; this one checks the layered
// forward model's convolution with the whole pulse against an independent
// double-precision reference (closed-form step response at the centre of a
// square loop, convolved with both ramps and averaged over each window).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/hs_oracle.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

// Vertical response at the centre of a square loop of side L: the circular
// loop's centre formula integrated over the angle of the loop's edge.
double square_centre(double L, double sigma, double t) {
    static const auto gl = oracle::gauss_legendre(24);
    double s = 0.0;
    for (std::size_t i = 0; i < gl.first.size(); ++i) {
        const double phi = gl.first[i] * std::numbers::pi / 4.0;
        s += gl.second[i] * std::numbers::pi / 4.0 * oracle::circle_centre(L / (2.0 * std::cos(phi)), sigma, t);
    }
    return 8.0 * s / (2.0 * std::numbers::pi);
}

// Response t after the end of the pulse: the linear turn-off over [-tau, 0]
// less the linear turn-on over [-(T/4 + tau), -(T/4 - tau)], each the step
// response averaged over its ramp.
double pulse(double t, double tau, double T, double L, double sigma) {
    static const auto gl = oracle::gauss_legendre(8);
    double off = 0.0, on = 0.0;
    for (std::size_t i = 0; i < gl.first.size(); ++i) {
        off += gl.second[i] * square_centre(L, sigma, t + tau * gl.first[i]);
        on += gl.second[i] * square_centre(L, sigma, t + T / 4.0 - tau + 2.0 * tau * gl.first[i]);
    }
    return off - on;
}

double window_mean(double tb, double te, double tau, double T, double L, double sigma) {
    static const auto gl = oracle::gauss_legendre(12);
    double s = 0.0;
    constexpr int panels = 4;  // logarithmic panels across the window
    for (int q = 0; q < panels; ++q) {
        const double a = tb * std::pow(te / tb, double(q) / panels);
        const double b = tb * std::pow(te / tb, double(q + 1) / panels);
        for (std::size_t i = 0; i < gl.first.size(); ++i)
            s += gl.second[i] * (b - a) * pulse(a + (b - a) * gl.first[i], tau, T, L, sigma);
    }
    return s / (te - tb);
}

class DefaultWaveform : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
};

TEST_F(DefaultWaveform, InLoopHalfSpaceMatchesTheWholePulse) {
    const float freq = 25.0f, ramp = 2.0E-5f, quarter = 0.25f / freq;
    fwd_test::sounding s;
    s.freq = freq;
    s.wft = {0.0f, 2.0f * ramp, quarter, quarter + ramp};
    s.wfi = {0.0f, 1.0f, 1.0f, 0.0f};
    s.t0 = quarter + ramp;
    for (int i = 0; i < 10; ++i) {
        s.tb.push_back(2.0E-5f * std::pow(2.0f, float(i)));
        s.te.push_back(2.6E-5f * std::pow(2.0f, float(i)));
    }
    const int ntw = static_cast<int>(s.tb.size());
    float rmin = 0, rmax = 0;
    fwd_test::distance_range(100.0f, 100.0f, 0.0f, 0.0f, rmin, rmax);
    const auto su = fwd_test::set_up(S, s, rmin, rmax);
    ASSERT_EQ(su.ierr, 0);
    ASSERT_EQ(su.kept, ntw);

    std::vector<float> fwd(128);
    int32_t status = 0;
    const std::vector<float> res{100.0f}, thk{0.0f};
    status = S.inl_fwd_vz(100.0f, 100.0f, 0.0f, 0.0f, 1, res, thk, ntw, fwd);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < ntw; ++i) {
        const double want = window_mean(s.tb[i], s.te[i], ramp, 1.0 / freq, 100.0, 0.01);
        EXPECT_NEAR(fwd[i] / want, 1.0, 1.0E-3) << "window " << i + 1 << " from " << s.tb[i] << " s";
    }
}

}  // namespace
