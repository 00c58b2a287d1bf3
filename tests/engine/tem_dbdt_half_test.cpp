#include "engine/tem_dbdt.h"
#include "tests/engine/engine_test_support.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace engine_test;
namespace hs = engine::tem_dbdt;

constexpr double kMu0 = 1.2566370614359173e-6;

// dBz/dt per ampere at the centre of a circular loop of radius a on a
// half-space of conductivity s after a step turn-off (Ward and Hohmann
// 1988, in Nabighian (ed.), Electromagnetic Methods in Applied Geophysics 1).
double loop_centre_dbdt(double s, double a, double t) {
    const double x = std::sqrt(kMu0 * s / (4.0 * t)) * a;
    return (3.0 * std::erf(x) - 2.0 / std::sqrt(std::numbers::pi) * x * (3.0 + 2.0 * x * x) * std::exp(-x * x)) /
           (s * a * a * a);
}

// The half-space kernel in double and its integral over all wavenumbers by
// composite 8-point Gauss-Legendre panels: the reference of the series.
double kernel(double l, double tau, double z, double a, double r0) {
    const double t1 = std::exp(-z * z / tau - l * l * tau) * (2.0 * l * tau - z) / std::sqrt(std::numbers::pi * tau * tau * tau);
    const double t2 = 2.0 * l * l * std::exp(2.0 * l * z) * std::erfc(z / std::sqrt(tau) + l * std::sqrt(tau));
    return l * l * (t1 - t2) * std::cyl_bessel_j(0.0, l * r0) * std::cyl_bessel_j(1.0, l * a);
}
double kernel_integral(double tau, double z, double a, double r0) {
    static const double x[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                                0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    static const double w[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                                0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    const int panels = 1000;
    const double h = 8.0 / std::sqrt(tau) / panels;
    double s = 0.0;
    for (int p = 0; p < panels; ++p)
        for (int q = 0; q < 8; ++q) s += w[q] * 0.5 * h * kernel((p + 0.5 + 0.5 * x[q]) * h, tau, z, a, r0);
    return s;
}

// The working set of an in-loop sounding: a square loop, the receiver at
// (rx, ry), windows at the given centres, unit weights and a zero response.
class HalfSpaceJacobian : public EngineTest {
protected:
    void sounding(float side, float rx, float ry, std::initializer_list<float> centres) {
        td.FTXLX = td.FTXLY = side;
        td.FRXX = rx;
        td.FRXY = ry;
        td.FTXRAMP = 0.0f;
        td.NTW = 0;
        for (float t : centres) td.FTWC[static_cast<std::size_t>(td.NTW++)] = t;
        inv.FWD.assign(static_cast<std::size_t>(td.NTW), 1.0f);
        run.tem_dbdt.FVZMOD.fill(0.0f);
    }
    // Layers of geometrically growing thickness down to well beyond the
    // diffusion depth of the latest window.
    void layered(int nl, float first, float ratio, std::initializer_list<float> res) {
        td.NL = nl;
        float top = 0.0f, h = first;
        auto r = res.begin();
        for (int j = 0; j < nl; ++j) {
            td.FTHK[static_cast<std::size_t>(j)] = h;
            td.FZDEPTH[static_cast<std::size_t>(j)] = top + 0.5f * h;
            td.FRES[static_cast<std::size_t>(j)] = *r;
            if (std::next(r) != res.end()) ++r;
            top += h;
            h *= ratio;
        }
    }
    std::vector<float> jacobian() {
        std::vector<float> a(static_cast<std::size_t>(td.NTW * td.NL), -1.0f);
        hs::vzhalf_ajac(run, minpack::mat_view(a, td.NTW, td.NL));
        return a;
    }
    float at(const std::vector<float>& a, int i, int j) const {
        return a[static_cast<std::size_t>((j - 1) * td.NTW + (i - 1))];
    }
};

TEST_F(HalfSpaceJacobian, LayerDerivativesAddUpToTheHalfSpaceConductivityDerivative) {
    // A 100 m square loop over 100 ohm-m cut into 48 layers down to about
    // 19 km. Its equivalent loop has radius sqrt(100*100/pi); the central
    // differences of that loop's response in ln(sigma) are the reference.
    const float side = 100.0f;
    const std::initializer_list<float> times{1.0E-5f, 1.0E-4f, 1.0E-3f, 1.0E-2f};
    sounding(side, 0.0f, 0.0f, times);
    layered(48, 2.0f, 1.2f, {100.0f});
    const auto a = jacobian();
    const double radius = std::sqrt(side * side / std::numbers::pi);
    int i = 1;
    for (float t : times) {
        double sum = 0.0;
        for (int j = 1; j <= td.NL; ++j) sum += at(a, i, j) / 1.0E12;
        const double e = 1.0E-3;
        const double ref = (loop_centre_dbdt(0.01 * std::exp(e), radius, t) -
                            loop_centre_dbdt(0.01 * std::exp(-e), radius, t)) / (2.0 * e);
        EXPECT_NEAR(sum, ref, 2.0E-3 * std::fabs(ref)) << t;
        ++i;
    }
}

TEST_F(HalfSpaceJacobian, KernelSeriesAndRombergAgainstDirectIntegration) {
    struct Case {
        float tau, z, a, r0;
        double tol;
    };
    const Case cases[] = {
        {1.0E4f, 20.0f, 56.4f, 30.0f, 1.0E-4},   // series, rational depth factors
        {1.0E4f, 20.0f, 56.4f, 0.0f, 1.0E-4},    // receiver at the centre
        {1.0E4f, 150.0f, 56.4f, 30.0f, 1.0E-4},  // series, closed forms
        {1.0E4f, 99.0f, 56.4f, 30.0f, 5.0E-4},   // either side of d = 1
        {1.0E4f, 101.0f, 56.4f, 30.0f, 1.0E-4},
        {1.0E4f, 300.0f, 56.4f, 0.0f, 1.0E-4},
        {1.0E4f, 5.0f, 100.0f, 150.0f, 1.0E-3},  // receiver outside: integrated
        {400.0f, 10.0f, 56.4f, 0.0f, 1.0E-3},    // large loop: integrated
        {400.0f, 10.0f, 56.4f, 30.0f, 1.0E-3},
    };
    for (const Case& c : cases) {
        const double ref = kernel_integral(c.tau, c.z, c.a, c.r0);
        EXPECT_NEAR(hs::ffdvds(c.tau, c.z, c.a, c.r0), ref, c.tol * std::fabs(ref)) << c.tau << " " << c.z << " " << c.r0;
    }
    // Beyond ten diffusion lengths nothing is left.
    EXPECT_EQ(hs::ffdvds(1.0E4f, 1001.0f, 56.4f, 0.0f), 0.0f);
}

TEST_F(HalfSpaceJacobian, SeriesBranchesAtTheirLimits) {
    // e just below 2 with f below 1 sums the series, e = 2 integrates: the
    // two agree to the accuracy of the six-term series there.
    const float b = 100.0f;
    const float below = hs::ffdvds(b * b, 50.0f, 199.99f, 0.0f);
    const float at2 = hs::ffdvds(b * b, 50.0f, 200.0f, 0.0f);
    EXPECT_NEAR(below, at2, 0.02f * std::fabs(at2));
    // The depth factors change form at d = 1 with a step of well under 1 %.
    const float d1 = hs::ffdvds(b * b, 100.0f, 56.4f, 30.0f);
    const float d1up = hs::ffdvds(b * b, std::nextafter(100.0f, 200.0f), 56.4f, 30.0f);
    EXPECT_NEAR(d1, d1up, 1.0E-3f * std::fabs(d1));
}

TEST_F(HalfSpaceJacobian, OneLayerUsesItsOwnConductivityAndKeepsItsThickness) {
    sounding(100.0f, 10.0f, 5.0f, {1.0E-4f, 1.0E-3f});
    layered(1, 50.0f, 1.0f, {20.0f});
    const auto a = jacobian();
    EXPECT_EQ(td.FTHK[0], 50.0f);
    const float r0 = std::hypot(10.0f, 5.0f), radius = std::sqrt(100.0f * 100.0f / 3.1415927f);
    for (int i = 1; i <= 2; ++i) {
        const float t = td.FTWC[static_cast<std::size_t>(i - 1)];
        const float g = hs::ffdvdsramp(0.0f, radius, r0, 0.05f, 0.05f, 50.0f, 25.0f, t);
        EXPECT_NEAR(at(a, i, 1), 1.0E12f * g, 1.0E-5f * std::fabs(1.0E12f * g));  // sigma up to rounding
    }
}

TEST_F(HalfSpaceJacobian, ThinBasementIsWidenedFirst) {
    sounding(100.0f, 0.0f, 0.0f, {1.0E-4f, 1.0E-3f, 1.0E-2f});
    layered(3, 20.0f, 2.0f, {100.0f, 10.0f, 300.0f});  // thicknesses 20, 40, 80
    td.FTHK[2] = 60.0f;
    const auto wide = jacobian();
    td.FTHK[2] = 0.0f;
    const auto thin = jacobian();
    EXPECT_EQ(td.FTHK[2], 60.0f);
    EXPECT_EQ(wide, thin);
}

TEST_F(HalfSpaceJacobian, EarlyWindowsSeeOnlyTheLayersAbsorbedSoFar) {
    // Over a 1000 m top layer every window up to 10 ms takes the top layer's
    // conductivity; a layer's derivative then scales with its own
    // conductivity only.
    sounding(100.0f, 0.0f, 0.0f, {1.0E-4f, 1.0E-3f});
    layered(2, 1000.0f, 2.0f, {100.0f, 10.0f});
    const auto two = jacobian();
    layered(2, 1000.0f, 2.0f, {100.0f, 100.0f});
    const auto uniform = jacobian();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_FLOAT_EQ(at(two, i, 1), at(uniform, i, 1));
        EXPECT_NEAR(at(two, i, 2), 10.0f * at(uniform, i, 2), 1.0E-5f * std::fabs(at(two, i, 2)));
    }
    // A layer below ten diffusion lengths of every time node contributes 0.
    sounding(100.0f, 0.0f, 0.0f, {1.0E-5f});
    layered(2, 1000.0f, 2.0f, {1.0f, 1.0f});
    EXPECT_EQ(at(jacobian(), 1, 2), 0.0f);
}

TEST_F(HalfSpaceJacobian, RowsCarryTheDataWeightAndTheAsinhSlope) {
    sounding(100.0f, 0.0f, 0.0f, {1.0E-3f});
    layered(3, 20.0f, 2.0f, {100.0f});
    const auto plain = jacobian();
    inv.FWD[0] = 2.0f;
    run.tem_dbdt.FVZMOD[0] = 1.0E-12f;  // slope 1/sqrt(2)
    const auto weighted = jacobian();
    for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(at(weighted, 1, j), at(plain, 1, j) * 2.0f / std::sqrt(2.0f), 1.0E-6f * std::fabs(at(plain, 1, j)));
    // A top layer without thickness leaves the model usable.
    td.FTHK[0] = 0.0f;
    for (float v : jacobian()) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(HalfSpaceJacobian, SpecialFunctions) {
    // Euler's transformation of 1 - 1/2 + 1/3 - 1/4 ...
    double sum = 0.0, plain = 0.0;
    std::vector<double> work(8);
    int32_t terms = 0;
    for (int n = 1; n <= 6; ++n) {
        const double term = (n % 2 ? 1.0 : -1.0) / n;
        plain += term;
        hs::eulsum(sum, term, n, work, terms);
    }
    EXPECT_LT(std::fabs(sum - std::numbers::ln2), 0.1 * std::fabs(plain - std::numbers::ln2));
    EXPECT_EQ(hs::derfcr8(0.0), 1.0);
    EXPECT_NEAR(hs::derfcr8(6.0), 0.0, 1.0E-16);
    EXPECT_NEAR(hs::derfcr8(-6.0), 2.0, 1.0E-15);
    for (float x : {0.0f, 0.5f, 3.0f, 7.9f, 8.1f, 25.0f, -4.0f}) {
        EXPECT_NEAR(hs::fbessj0(x), std::cyl_bessel_j(0.0, std::fabs(x)), 1.0E-7) << x;
        EXPECT_NEAR(hs::fbessj1(x), (x < 0 ? -1 : 1) * std::cyl_bessel_j(1.0, std::fabs(x)), 1.0E-7) << x;
    }
}

}  // namespace
