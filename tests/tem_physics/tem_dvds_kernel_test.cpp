// The TE recursion of the layered earth and its derivatives, against the
// two-layer closed form and central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using zd = std::complex<double>;
constexpr double kMu0 = 1.2566370614359173E-6;

struct model {
    std::vector<double> sigma, thk;  // thk has one entry per layer, the last unused
};

std::vector<zd> zg2_of(const model& m, double omega) {
    std::vector<zd> z;
    for (double s : m.sigma) z.emplace_back(0.0, omega * kMu0 * s);
    return z;
}

zd correction(double k, const std::vector<zd>& zg2, const model& m) {
    zd z;
    std::vector<zd> d(zg2.size());
    tem_dvds::tekernel_dvds(k, static_cast<int32_t>(zg2.size()), zg2, m.thk, z, d);
    return z;
}

zd full(double k, const std::vector<zd>& zg2, const model& m) {
    zd z;
    std::vector<zd> d(zg2.size());
    tem_dvds::tekernel_dvdshs(k, static_cast<int32_t>(zg2.size()), zg2, m.thk, z, d);
    return z;
}

double rel(zd got, zd want) { return std::abs(got - want) / std::max(std::abs(want), 1e-300); }

}  // namespace

TEST(TeKernel, TwoLayersMatchTheClosedForm) {
    struct Case {
        double k, omega, s1, s2, h1;
    };
    const Case cases[] = {{1e-3, 1e3, 0.01, 0.1, 30},  {0.02, 1e5, 0.1, 0.001, 10}, {0.5, 10, 1.0, 1e-4, 2},
                          {1e-6, 1e7, 1e-3, 1e2, 500}, {2.0, 1e2, 0.01, 0.1, 17.9}, {3.0, 1e2, 0.01, 0.1, 12.1}};
    for (const auto& c : cases) {
        const model m{{c.s1, c.s2}, {c.h1, 0.0}};
        const auto zg2 = zg2_of(m, c.omega);
        // Library complex arithmetic, independent of the routine's own.
        const zd u1 = std::sqrt(c.k * c.k + zd(0, c.omega * kMu0 * c.s1));
        const zd u2 = std::sqrt(c.k * c.k + zd(0, c.omega * kMu0 * c.s2));
        const zd R = (2 * c.h1 * u1.real() > 72) ? zd(0) : std::exp(-2.0 * c.h1 * u1) * (u1 - u2) / (u1 + u2);
        const zd r0 = (c.k - u1) / (c.k + u1);
        const zd want = (1.0 - r0 * r0) * R / (1.0 + r0 * R);
        const std::complex<float> zf = tem_dvds::ztekernel(c.k, 2, zg2, m.thk);
        if (want == zd(0)) {
            EXPECT_EQ(zf, std::complex<float>(0.0f, 0.0f)) << c.k;
            EXPECT_EQ(correction(c.k, zg2, m), zd(0)) << c.k;
            continue;
        }
        EXPECT_LT(rel(zd(zf.real(), zf.imag()), want), 2e-7) << c.k << " " << c.omega;
        EXPECT_LT(rel(correction(c.k, zg2, m), want), 1e-12) << c.k << " " << c.omega;
        // the full coefficient is the correction plus the half-space's
        EXPECT_LT(rel(full(c.k, zg2, m), want + r0), 1e-12) << c.k << " " << c.omega;
    }
}

TEST(TeKernel, EqualLayersGiveExactlyZero) {
    for (int n : {2, 5, 48}) {
        model m{std::vector<double>(n, 0.02), std::vector<double>(n, 7.5)};
        for (double k : {1e-5, 0.01, 0.3}) {
            const auto zg2 = zg2_of(m, 3e4);
            EXPECT_EQ(tem_dvds::ztekernel(k, n, zg2, m.thk), std::complex<float>(0.0f, 0.0f));
            zd z;
            std::vector<zd> d(n);
            tem_dvds::tekernel_dvds(k, n, zg2, m.thk, z, d);
            EXPECT_EQ(z, zd(0));
            // scaling every conductivity keeps the model uniform: the derivatives sum to zero
            zd sum = 0.0;
            double big = 0.0;
            for (const auto& v : d) {
                sum += v;
                big = std::max(big, std::abs(v));
            }
            EXPECT_GT(big, 0.0);
            EXPECT_LT(std::abs(sum), 1e-12 * big) << n << " " << k;
        }
    }
}

TEST(TeKernel, DerivativesAgreeWithCentralDifferences) {
    const model models[] = {
        {{0.01, 0.1}, {30, 0}},
        {{0.01, 0.1, 0.002}, {20, 45, 0}},
        {{0.05, 0.001, 0.3, 0.01, 0.02, 1.0}, {3, 8, 2.5, 40, 12, 0}},
        {{0.02, 0.1, 0.5}, {400, 10, 0}},  // layer 1 hides the rest at the larger wavenumbers
    };
    // Nearly equal vertical wavenumbers cost the differences some digits.
    const double eps = 1e-4;
    for (const auto& m : models) {
        const int n = static_cast<int>(m.sigma.size());
        for (double k : {1e-4, 0.01, 0.2}) {
            for (double omega : {10.0, 1e4, 1e6}) {
                const auto zg2 = zg2_of(m, omega);
                zd zf, zr;
                std::vector<zd> df(n), dr(n);
                tem_dvds::tekernel_dvds(k, n, zg2, m.thk, zf, df);
                tem_dvds::tekernel_dvdshs(k, n, zg2, m.thk, zr, dr);
                double sf = std::abs(zf), sr = std::abs(zr);
                for (int j = 0; j < n; ++j) {
                    sf = std::max(sf, std::abs(df[j]));
                    sr = std::max(sr, std::abs(dr[j]));
                }
                for (int j = 0; j < n; ++j) {
                    auto shifted = [&](double f) {
                        auto z = zg2;
                        z[j] *= f;
                        return z;
                    };
                    const auto up = shifted(std::exp(eps)), down = shifted(std::exp(-eps));
                    const zd cf = (correction(k, up, m) - correction(k, down, m)) / (2 * eps);
                    const zd cr = (full(k, up, m) - full(k, down, m)) / (2 * eps);
                    // (a hidden top layer leaves F = 0 and rounding of the half-space part)
                    EXPECT_LE(std::abs(df[j] - cf), 1e-5 * sf + 1e-14 * sr) << n << " " << k << " " << omega << " " << j;
                    EXPECT_LE(std::abs(dr[j] - cr), 1e-5 * sr) << n << " " << k << " " << omega << " " << j;
                    if (j > 0) {
                        EXPECT_EQ(df[j], dr[j]);
                    }
                }
                // the second form gives the same outputs
                zd z1;
                std::vector<zd> d1(n);
                tem_dvds::tekernel_dvds1(k, n, zg2, m.thk, z1, d1);
                EXPECT_EQ(z1, zf);
                EXPECT_EQ(d1, df);
            }
        }
    }
}

TEST(TeKernel, AHiddenLayerChangesNothing) {
    // Re(2 h u) of layer 2 far above 72 at this wavenumber: everything below
    // it is out of reach, and its derivatives are zero.
    model a{{0.01, 0.02, 0.1, 0.003}, {10, 400, 30, 0}};
    model b{{0.01, 0.02, 5.0, 1e-4}, {10, 400, 2, 0}};
    const double k = 0.2;
    const auto za = zg2_of(a, 1e3), zb = zg2_of(b, 1e3);
    EXPECT_EQ(tem_dvds::ztekernel(k, 4, za, a.thk), tem_dvds::ztekernel(k, 4, zb, b.thk));
    zd z;
    std::vector<zd> d(4);
    tem_dvds::tekernel_dvds(k, 4, za, a.thk, z, d);
    EXPECT_NE(d[1], zd(0));
    EXPECT_EQ(d[2], zd(0));
    EXPECT_EQ(d[3], zd(0));
    // a hidden top layer leaves no correction at all
    model c{{0.01, 0.5}, {400, 0}};
    const auto zc = zg2_of(c, 1e3);
    std::vector<zd> dc(2);
    tem_dvds::tekernel_dvds(k, 2, zc, c.thk, z, dc);
    EXPECT_EQ(z, zd(0));
    EXPECT_LT(std::abs(dc[0]), 1e-15);
    EXPECT_EQ(dc[1], zd(0));
    // the bottom thickness is never read
    model e = a;
    e.thk[3] = -5.0;
    EXPECT_EQ(tem_dvds::ztekernel(0.001, 4, za, a.thk), tem_dvds::ztekernel(0.001, 4, za, e.thk));
}

TEST(TeKernel, SingleLayerAndZeroWavenumber) {
    const model m{{0.05}, {0}};
    const auto zg2 = zg2_of(m, 2e3);
    const double k = 0.01;
    zd z;
    std::vector<zd> d(1);
    tem_dvds::tekernel_dvds(k, 1, zg2, m.thk, z, d);
    EXPECT_EQ(z, zd(0));
    EXPECT_EQ(d[0], zd(0));
    // the full coefficient of one layer is the half-space's, with its derivative
    tem_dvds::tekernel_dvdshs(k, 1, zg2, m.thk, z, d);
    auto r0 = [&](double f) {
        const zd u = std::sqrt(k * k + zg2[0] * f);
        return (k - u) / (k + u);
    };
    EXPECT_LT(rel(z, r0(1.0)), 1e-14);
    EXPECT_LT(rel(d[0], (r0(std::exp(1e-5)) - r0(std::exp(-1e-5))) / 2e-5), 1e-8);
    // no wavenumber and no conductivity: -1 and no derivatives, without a division by zero
    std::vector<zd> none{zd(0, 0)};
    tem_dvds::tekernel_dvdshs(0.0, 1, none, m.thk, z, d);
    EXPECT_EQ(z.real(), -1.0);
    EXPECT_TRUE(std::signbit(z.imag()));
    EXPECT_EQ(d[0], zd(0));
    // no wavenumber over a conducting uniform earth takes the general path
    const model u{{0.05, 0.05}, {10, 0}};
    const auto zu = zg2_of(u, 2e3);
    std::vector<zd> du(2);
    tem_dvds::tekernel_dvdshs(0.0, 2, zu, u.thk, z, du);
    EXPECT_LT(std::abs(z - zd(-1.0)), 1e-15);
}

TEST(TeKernel, HalfSpaceTimeFormsJoinAtTheirThresholds) {
    const double t = 1e-4, a = 0.01, b = 1.0;
    // k giving x exactly at a threshold, and just above it
    auto k_at = [&](double x) { return std::sqrt(x * 1.25663706144E-6 * a * b / t); };
    for (double x : {0.025, 0.03}) {
        const double k = k_at(x), k2 = k * (1 + 1e-12);
        const bool first = x == 0.025;
        const double v1 = first ? tem_dvds::dfte_kr_t(t, k, a, b) : tem_dvds::dfte_dlnsig1_kr_t(t, k, a, b);
        const double v2 = first ? tem_dvds::dfte_kr_t(t, k2, a, b) : tem_dvds::dfte_dlnsig1_kr_t(t, k2, a, b);
        EXPECT_LT(std::fabs(v1 - v2), 1e-9 * std::fabs(v1)) << x;
    }
    // the second form is the derivative of the first with respect to ln(a b)
    for (double x : {1e-4, 0.01, 0.028, 0.2, 3.0}) {
        const double k = k_at(x), e = 1e-5;
        const double cd =
            (tem_dvds::dfte_kr_t(t, k, a * std::exp(e), b) - tem_dvds::dfte_kr_t(t, k, a * std::exp(-e), b)) / (2 * e);
        EXPECT_NEAR(tem_dvds::dfte_dlnsig1_kr_t(t, k, a, b), cd, 1e-8 * std::fabs(cd)) << x;
    }
    EXPECT_EQ(tem_dvds::dfte_kr_t(0.0, 1.0, a, b), 0.0);
    EXPECT_EQ(tem_dvds::dfte_dlnsig1_kr_t(t, 1.0, 0.0, b), 0.0);
}

TEST(TeKernel, HalfSpaceTimeFormAgainstNumericalLaplaceInversion) {
    const auto ref = fwd_test::read_reference();
    ASSERT_FALSE(ref.halfspace_te.empty());
    for (const auto& [t, k, a, b, want] : ref.halfspace_te)
        EXPECT_NEAR(tem_dvds::dfte_kr_t(t, k, a, b), want, 1e-8 * std::fabs(want)) << k;
}
