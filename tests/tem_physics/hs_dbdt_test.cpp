// Half-space step responses against closed forms and brute-force quadrature.
#include "tem_physics/hs_dbdt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tem_physics/hs_oracle.h"

using namespace hs_dbdt;

namespace {

float dscale(float t, float sigma) { return t / (1.2566371E-6f * sigma); }

::testing::AssertionResult rel_near(double got, double want, double tol) {
    const double err = std::fabs(got - want) / std::max(std::fabs(want), 1e-300);
    if (err <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (relative error " << err << " > " << tol << ")";
}

}  // namespace

// ---- special functions ---------------------------------------------------

TEST(HsSpecial, ErfAgainstLibrary) {
    EXPECT_EQ(ferf(8.0f), 1.0f);
    EXPECT_EQ(ferf(-8.0f), -1.0f);
    EXPECT_EQ(ferf(20.0f), 1.0f);
    EXPECT_NEAR(ferf(0.0f), 0.0f, 2E-7f);
    for (float x = -6.0f; x <= 6.0f; x += 0.037f) {
        EXPECT_NEAR(ferf(x), std::erf(static_cast<double>(x)), 3E-7) << x;
        EXPECT_EQ(ferf(-x), -ferf(x)) << x;
    }
    EXPECT_EQ(d8erf(5.8), 1.0);
    EXPECT_EQ(d8erf(-5.8), -1.0);
    EXPECT_NEAR(d8erf(0.5 - 1e-15), d8erf(0.5 + 1e-15), 1e-14);
}

TEST(HsSpecial, BesselAgainstLibrary) {
    EXPECT_TRUE(rel_near(fbessi0(3.75f), 9.118946, 2E-7));
    EXPECT_TRUE(rel_near(fbessi1(3.75f), 7.780015, 2E-7));
    // the two ranges meet at 3.75
    EXPECT_TRUE(rel_near(fbessi0(std::nextafter(3.75f, 0.0f)), fbessi0(3.75f), 1E-6));
    EXPECT_TRUE(rel_near(fbessi1(std::nextafter(3.75f, 0.0f)), fbessi1(3.75f), 1E-6));
    for (float x = 0.05f; x < 40.0f; x *= 1.17f) {
        const double i0 = std::cyl_bessel_i(0.0, static_cast<double>(x));
        const double i1 = std::cyl_bessel_i(1.0, static_cast<double>(x));
        EXPECT_TRUE(rel_near(fbessi0(x), i0, 5E-7)) << x;
        EXPECT_TRUE(rel_near(fbessi1(x), i1, 5E-7)) << x;
        EXPECT_EQ(fbessi0(-x), fbessi0(x));
        EXPECT_EQ(fbessi1(-x), -fbessi1(x));
        if (x >= 3.75f) {
            EXPECT_TRUE(rel_near(fexpbessi0(x), i0 * std::exp(-static_cast<double>(x)), 5E-7)) << x;
            EXPECT_TRUE(rel_near(fexpbessi1(x), i1 * std::exp(-static_cast<double>(x)), 5E-7)) << x;
        }
    }
}

TEST(HsSpecial, EulerSumOfAlternatingHarmonicSeries) {
    float sum = 99.0f, plain = 0.0f;
    int32_t nterm = 7;
    std::array<float, 32> wrk;
    wrk.fill(5.0f);  // stale contents must not matter
    for (int32_t k = 1; k <= 20; ++k) {
        const float term = (k % 2 ? 1.0f : -1.0f) / static_cast<float>(k);
        plain += term;
        seriesr4euler(sum, term, k, nterm, wrk);
    }
    EXPECT_NEAR(plain, 0.6687714f, 1E-6f);
    EXPECT_NEAR(sum, 0.6931472f, 2E-7f);
}

// ---- dipole kernels --------------------------------------------------------

TEST(HsDipoles, VerticalAndRadialKernelsAgainstClosedForms) {
    const float sigma = 0.01f;
    for (float t : {1E-5f, 1E-4f, 1E-3f, 1E-2f})
        for (float r : {0.5f, 5.0f, 30.0f, 120.0f, 600.0f, 3000.0f}) {
            const float theta = std::sqrt(1.2566371E-6f * sigma / (4.0f * t));
            // Far out at early time the radial form's terms grow like u^2
            // against the result (u in the thousands here): it must hold there
            // too, for receivers hundreds of metres from the loop.
            const bool radial_ok = true;
            float kz, dkz, kr, dkr;
            vz_vmdhalf(r, theta, kz, dkz);
            vr_vmdhalf(r, theta, kr, dkr);
            const double two_pi = 2.0 * std::numbers::pi;
            // vertical: kz/(2 pi sigma); dkz is the ln-sigma derivative of kz/sigma times sigma
            auto vz = [&](double s) { return oracle::vmd_vz(r, s, t); };
            EXPECT_TRUE(rel_near(kz / (two_pi * sigma), vz(sigma), 2E-5)) << r << " " << t;
            EXPECT_TRUE(rel_near(dkz / (two_pi * sigma), oracle::dlnsigma(vz, sigma), 3E-5)) << r << " " << t;
            EXPECT_TRUE(rel_near(fvz_vmdhalf(r, theta) / (two_pi * sigma), vz(sigma), 2E-3)) << r << " " << t;
            // radial: kr/(2 pi t)
            auto vr = [&](double s) { return oracle::vmd_vr(r, s, t); };
            if (radial_ok) {
                EXPECT_TRUE(rel_near(kr / (two_pi * t), vr(sigma), 2E-5)) << r << " " << t;
                EXPECT_TRUE(rel_near(dkr / (two_pi * t), oracle::dlnsigma(vr, sigma), 5E-5)) << r << " " << t;
            }
        }
}

TEST(HsDipoles, KernelFormsMeetAtTheirRangeLimits) {
    const float theta = 0.01f;
    auto vz_at = [&](float a) {
        float kz, dkz;
        vz_vmdhalf(a / theta, theta, kz, dkz);
        return std::pair{kz, dkz};
    };
    for (auto [a, tol] : {std::pair{0.7f, 5E-5}, {0.15f, 1E-5}, {6.0f, 1E-6}}) {
        const auto lo = vz_at(a), hi = vz_at(std::nextafter(a, 10.0f));
        EXPECT_TRUE(rel_near(lo.first, hi.first, tol)) << a;
        EXPECT_TRUE(rel_near(lo.second, hi.second, tol)) << a;
    }
    auto vr_at = [&](float u) {
        float kr, dkr;
        vr_vmdhalf(std::sqrt(2.0f * u) / theta, theta, kr, dkr);
        return std::pair{kr, dkr};
    };
    for (float u : {0.01f, 3.75f}) {
        const auto lo = vr_at(u), hi = vr_at(std::nextafter(u, 10.0f));
        EXPECT_TRUE(rel_near(lo.first, hi.first, 1E-5)) << u;
        EXPECT_TRUE(rel_near(lo.second, hi.second, 1E-5)) << u;
    }
    float kr = 1, dkr = 1;
    vr_vmdhalf(0.0009f, theta, kr, dkr);
    EXPECT_EQ(kr, 0.0f);
    EXPECT_EQ(dkr, 0.0f);
}

TEST(HsDipoles, SmallLoopFarAwayIsOneDipole) {
    const float sigma = 0.05f, t = 2E-4f, L = 2.0f, x = 300.0f, y = 200.0f;
    const float theta = std::sqrt(1.2566371E-6f * sigma / (4.0f * t));
    const float r = std::sqrt(x * x + y * y);
    float vz, dvz, vx, dvx, vy, dvy, kz, dkz, kr, dkr;
    vz_vmdloop(x, y, L, L, t, sigma, vz, dvz);
    vxy_vmdloop(x, y, L, L, t, sigma, vx, dvx, vy, dvy);
    vz_vmdhalf(r, theta, kz, dkz);
    vr_vmdhalf(r, theta, kr, dkr);
    const float A = L * L;
    EXPECT_TRUE(rel_near(vz, A / (6.2831855f * sigma) * kz, 1E-3));
    EXPECT_TRUE(rel_near(vx, A / (6.2831855f * t) * kr * x / r, 1E-3));
    EXPECT_TRUE(rel_near(vy, A / (6.2831855f * t) * kr * y / r, 1E-3));
    EXPECT_TRUE(rel_near(fvz_vmdloop(x, y, L, L, t, sigma), vz, 2E-3));
}

// ---- wires -----------------------------------------------------------------

TEST(HsWires, HalfSegmentValuesAndSymmetry) {
    const float sigma = 0.01f, d = dscale(1E-3f, sigma);
    float vz, dvz;
    vz_wirer4(-50.0f, 50.0f, sigma, d, vz, dvz);
    EXPECT_TRUE(rel_near(vz, 6.236E-10, 1E-4));
    EXPECT_TRUE(rel_near(dvz, 9.308E-10, 1E-4));
    // The 4-byte form cancels badly for wires close to the receiver (the loop
    // routines use it only for receivers on an axis); at the distances of
    // such use it follows the 8-byte form.
    for (float t : {1E-6f, 1E-5f, 1E-4f, 1E-3f})
        for (float s : {3.0f, 40.0f, 250.0f})
            for (float h : {0.5f, 20.0f, 300.0f}) {
                const float dd = dscale(t, sigma);
                float a, da, b, db, c, dc, e, de;
                vz_wirer4(s, h, sigma, dd, a, da);
                vz_wirer8(s, h, sigma, dd, b, db);
                if (h >= 20.0f && s < 200.0f) {
                    EXPECT_TRUE(rel_near(a, b, 2E-3)) << s << " " << h << " " << t;
                    EXPECT_TRUE(rel_near(da, db, 2E-3)) << s << " " << h << " " << t;
                }
                vz_wirer4(-s, h, sigma, dd, c, dc);
                vz_wirer4(s, -h, sigma, dd, e, de);
                EXPECT_EQ(c, -a);
                EXPECT_EQ(e, -a);
                EXPECT_EQ(fvz_wirer4(s, h, sigma, dd), a);
                EXPECT_EQ(fvz_wirer8(s, h, sigma, dd), b);
                vz_wirer8(0.0f, h, sigma, dd, c, dc);
                EXPECT_EQ(c, 0.0f);
            }
    vz_wirer4(30.0f, 0.009f, sigma, d, vz, dvz);
    EXPECT_EQ(vz, 0.0f);
    EXPECT_EQ(dvz, 0.0f);
    vz_wirer8(-30.0f, -0.009f, sigma, d, vz, dvz);
    EXPECT_EQ(vz, 0.0f);
    EXPECT_EQ(fvz_wirer8(3.0f, 0.009f, sigma, d), 0.0f);
}

TEST(HsWires, HalfSegmentFormsMeetAtTheirRangeLimits) {
    // q = R theta crosses 0.3 and 3.5 (5.5 for the 8-byte form), s = h. The
    // 4-byte closed form just above q = 0.3 cancels to about 1E-3.
    const float sigma = 0.1f, d = 1.0f, theta = 0.5f;
    struct Case { float q; bool eight; double tol; };
    for (auto c : {Case{0.3f, false, 2E-3}, {3.5f, false, 2E-4}, {0.3f, true, 2E-4}, {5.5f, true, 1E-6}}) {
        const float s = c.q / theta / std::sqrt(2.0f);
        auto at = [&](float ss) {
            float v, dv;
            if (c.eight) vz_wirer8(ss, s, sigma, d, v, dv);
            else vz_wirer4(ss, s, sigma, d, v, dv);
            return std::pair{v, dv};
        };
        const auto lo = at(std::nextafter(s, 0.0f)), hi = at(std::nextafter(s, 100.0f));
        EXPECT_TRUE(rel_near(lo.first, hi.first, c.tol)) << c.q;
        EXPECT_TRUE(rel_near(lo.second, hi.second, c.tol)) << c.q;
    }
}

TEST(HsWires, DipoleKernelContinuityAndWireSymmetry) {
    const float t = 1E-4f, d = dscale(t, 0.01f);
    const float theta2 = 0.25f / d;
    for (float u : {0.05f, 1.2f, 3.75f}) {
        const float r = std::sqrt(2.0f * u / theta2);
        float a, da, b, db;
        vy_xhd(r, 0.0f, t, d, a, da);
        vy_xhd(r * 1.00001f, 0.0f, t, d, b, db);
        EXPECT_TRUE(rel_near(a, b, 1E-3)) << u;
        EXPECT_TRUE(rel_near(da, db, 1E-3)) << u;
        EXPECT_EQ(fvy_xhd(r, 0.0f, t, d), a);
    }
    float v1, d1, v2, d2;
    vy_wire(-30.0f, 70.0f, 25.0f, t, d, v1, d1);
    vy_wire(70.0f, -30.0f, 25.0f, t, d, v2, d2);
    EXPECT_TRUE(rel_near(v2, -v1, 1E-6));
    vy_wire(-70.0f, 30.0f, 25.0f, t, d, v2, d2);
    EXPECT_TRUE(rel_near(v2, v1, 2E-5));
    vy_wire(-30.0f, 70.0f, -25.0f, t, d, v2, d2);
    EXPECT_TRUE(rel_near(v2, v1, 2E-5));
    vy_wire0(-30.0f, 70.0f, 25.0f, t, d, v2, d2);
    EXPECT_TRUE(rel_near(v2, v1, 1E-4));
    EXPECT_TRUE(rel_near(d2, d1, 1E-4));
    vy_wire(12.0f, 12.0f, 25.0f, t, d, v2, d2);
    EXPECT_EQ(v2, 0.0f);
    EXPECT_EQ(d2, 0.0f);
}

// ---- loops -------------------------------------------------------------------

// Published cases: 100 m square loop, 0.01 S/m, 1 ms, centre receiver; a
// 320 x 320 Gauss-Legendre area integral of the dipole response gives
// 4.98911E-9 and 7.4464E-9.
TEST(HsLoops, SquareLoopCentre) {
    const double want = oracle::rect_loop(0, 0, 100, 100, 0.01, 1e-3).vz;
    const double dwant =
        oracle::dlnsigma([](double s) { return oracle::rect_loop(0, 0, 100, 100, s, 1e-3).vz; }, 0.01);
    EXPECT_TRUE(rel_near(want, 4.98911E-9, 2E-6));
    EXPECT_TRUE(rel_near(dwant, 7.4464E-9, 2E-5));
    float vz, dvz, wz, dwz;
    inl_hs_step(100.0f, 100.0f, 1E-3f, 0.01f, vz, dvz);
    vz_loop(0.0f, 0.0f, 100.0f, 100.0f, 1E-3f, 0.01f, wz, dwz);
    EXPECT_TRUE(rel_near(vz, 4.989E-9, 1E-4));
    EXPECT_TRUE(rel_near(dvz, 7.446E-9, 1E-4));
    EXPECT_TRUE(rel_near(vz, want, 1E-5));
    EXPECT_TRUE(rel_near(dvz, dwant, 1E-5));
    // the loop routine takes the 8-byte half-segments at the centre too
    EXPECT_TRUE(rel_near(wz, want, 1E-6));
    EXPECT_TRUE(rel_near(dwz, dwant, 1E-5));
    float a, da;
    vz_wirer4(-50.0f, 50.0f, 0.01f, dscale(1E-3f, 0.01f), a, da);
    EXPECT_EQ(vz, 8.0f * a);
}

TEST(HsLoops, InLoopAgainstCircularLoopOfEqualAreaAtLateTime) {
    // Late in the transient the centre response depends on the loop area only:
    // mu0 (mu0 sigma)^1.5 R^2 / (20 sqrt(pi) t^2.5) with R = sqrt(A/pi).
    for (auto [Lx, Ly] : {std::pair{100.0f, 100.0f}, {200.0f, 50.0f}, {400.0f, 300.0f}}) {
        const float sigma = 0.01f;
        const double R = std::sqrt(double(Lx) * Ly / std::numbers::pi);
        for (float t : {0.1f, 1.0f}) {
            float vz, dvz;
            inl_hs_step(Lx, Ly, t, sigma, vz, dvz);
            const double circle = oracle::circle_centre(R, sigma, t);
            const double dcircle = oracle::dlnsigma([&](double s) { return oracle::circle_centre(R, s, t); }, sigma);
            // the shape of the loop shows in terms of order (theta R)^2
            EXPECT_TRUE(rel_near(vz, circle, 2E-4)) << Lx << "x" << Ly << " t=" << t;
            EXPECT_TRUE(rel_near(dvz, dcircle, 5E-4)) << Lx << "x" << Ly << " t=" << t;
            EXPECT_TRUE(rel_near(fvz_inl_hs_step(static_cast<float>(R), t, sigma), circle, 1E-4));
        }
    }
}

TEST(HsLoops, CircularCentreFormAgainstClosedForm) {
    const float R = 50.0f, sigma = 0.02f;
    EXPECT_EQ(fvz_inl_hs_step(R, 0.0f, sigma), 3.0f / (sigma * R * R * R));
    EXPECT_EQ(fvz_inl_hs_step(R, 5E-9f, sigma), 3.0f / (sigma * R * R * R));
    EXPECT_EQ(fvz_inl_hs_step(R, -1E-3f, sigma), 0.0f);
    for (float t = 1E-7f; t < 1.0f; t *= 1.3f)
        EXPECT_TRUE(rel_near(fvz_inl_hs_step(R, t, sigma), oracle::circle_centre(R, sigma, t), 2E-4)) << t;
    // the fits meet at a = 0.25, 0.5, 1.5 and 4.5
    for (float a : {0.25f, 0.5f, 1.5f, 4.5f}) {
        const float t = 1.2566371E-6f * sigma * R * R / (4.0f * a * a);
        EXPECT_TRUE(rel_near(fvz_inl_hs_step(R, t, sigma), fvz_inl_hs_step(R, t * 1.00001f, sigma), 1E-4)) << a;
    }
}

TEST(HsLoops, CoincidentLoop) {
    // Radius of the circle of a 100 m square, 0.01 S/m, 0.1 ms: superposing the
    // dipole response over the two discs gives 1.382954E-2 V/A and
    // sigma dV/dsigma 1.886851E-2 (checked by 40-digit quadrature).
    const double want = oracle::coincident(56.419, 0.01, 1e-4);
    const double dwant = oracle::dlnsigma([](double s) { return oracle::coincident(56.419, s, 1e-4); }, 0.01);
    EXPECT_TRUE(rel_near(want, 1.38295E-2, 1E-5));
    EXPECT_TRUE(rel_near(dwant, 1.886851E-2, 1E-5));
    float V, dV;
    col_hs_step(56.419f, 1E-4f, 0.01f, V, dV);
    EXPECT_TRUE(rel_near(V, want, 1E-5));
    EXPECT_TRUE(rel_near(dV, dwant, 2E-5));
    EXPECT_TRUE(rel_near(fvz_col_hs_step(56.419f, 1E-4f, 0.01f), want, 1E-4));

    // Over the whole transient, both forms against the superposition. The
    // early-time fit holds the value to 1E-3 and its derivative to 5E-2. In
    // between, the Euler-transformed series stops when one sum changes by less
    // than 1E-5 (1E-4 in the value-only form) and now and then stops early,
    // before its derivative sum has settled.
    const float R = 80.0f, sigma = 0.005f;
    for (float t = 3E-7f; t < 1.0f; t *= 2.1f) {
        col_hs_step(R, t, sigma, V, dV);
        const double a = R * oracle::theta_of(sigma, t);
        const double o = oracle::coincident(R, sigma, t);
        const double dO = oracle::dlnsigma([&](double s) { return oracle::coincident(R, s, t); }, sigma);
        const bool mid = a > 0.9 && a < 1.5;
        EXPECT_TRUE(rel_near(V, o, mid ? 5E-3 : 1E-3)) << t;
        EXPECT_TRUE(rel_near(dV, dO, mid ? 1E-1 : a < 1.5 ? 2E-3 : 5E-2)) << t;
        EXPECT_TRUE(rel_near(fvz_col_hs_step(R, t, sigma), o, mid ? 1E-2 : 1E-3)) << t;
    }
    // late-time limit sqrt(pi) mu0 (mu0 sigma)^1.5 R^4 / (20 t^2.5)
    const double mu0 = oracle::kMu0, t = 10.0;
    col_hs_step(R, 10.0f, sigma, V, dV);
    EXPECT_TRUE(rel_near(V, std::sqrt(std::numbers::pi) * mu0 * std::pow(mu0 * sigma, 1.5) * std::pow(R, 4) /
                                (20.0 * std::pow(t, 2.5)), 1E-3));
}

TEST(HsLoops, CoincidentSeriesAndAsymptoteOverlap) {
    const float R = 56.419f, sigma = 0.01f;
    auto t_of = [&](float a) { return 1.256637E-6f * sigma * R * R / (4.0f * a * a); };
    float V, dV;
    // at a = 1.49 the series is still used: the asymptotic form continued there
    const float z = 1.0f / 1.49f, t = t_of(1.49f);
    const float b = 4.4546623E-6f * R / t;
    const float Pa = 0.1410474f + z * (-0.007544041f + z * (-0.1460874f + z * (0.09891401f + z * -0.02078826f)));
    const float dPa = -0.5f * z * (-0.007544041f + z * (2 * -0.1460874f + z * (3 * 0.09891401f + z * 4 * -0.02078826f)));
    col_hs_step(R, t, sigma, V, dV);
    EXPECT_TRUE(rel_near(V, b * Pa, 1E-3));
    EXPECT_TRUE(rel_near(dV, b * dPa, 1E-2));
}

// Wire sums and dipole-area integrals against a brute-force area integral of
// the dipole responses, with derivatives, at receivers in every branch. On the
// loop's axes the 4-byte wire form holds about 5E-4, elsewhere the 8-byte one
// far better.
TEST(HsLoops, ComponentsAgainstAreaIntegral) {
    struct Case { float x, y, t, tol; };
    const float Lx = 100.0f, Ly = 60.0f, sigma = 0.01f;
    const Case cases[] = {
        {0.0f, 0.0f, 1E-4f, 5E-4},    {0.0f, 20.0f, 1E-4f, 3E-4},   {35.0f, 0.0f, 1E-4f, 3E-4},
        {20.0f, 10.0f, 1E-4f, 1E-5},  {20.0f, 10.0f, 1E-5f, 1E-5},  {49.0f, 29.0f, 3E-5f, 2E-4},
        {80.0f, -40.0f, 1E-4f, 2E-5}, {100.0f, 20.0f, 1E-4f, 2E-5}, {-100.5f, 25.0f, 1E-4f, 1E-3},
        {150.0f, 0.0f, 1E-4f, 2E-4},  {20.0f, 90.0f, 1E-3f, 1E-3},  {-400.0f, 300.0f, 1E-3f, 1E-3},
    };
    for (const auto& c : cases) {
        const auto o = oracle::rect_loop(c.x, c.y, Lx, Ly, sigma, c.t);
        auto comp = [&](int k) {
            return [&, k](double s) {
                const auto r = oracle::rect_loop(c.x, c.y, Lx, Ly, s, c.t);
                return k == 0 ? r.vx : k == 1 ? r.vy : r.vz;
            };
        };
        float v[3], dv[3];
        vx_loop(c.x, c.y, Lx, Ly, c.t, sigma, v[0], dv[0]);
        vy_loop(c.x, c.y, Lx, Ly, c.t, sigma, v[1], dv[1]);
        vz_loop(c.x, c.y, Lx, Ly, c.t, sigma, v[2], dv[2]);
        const double want[3] = {o.vx, o.vy, o.vz};
        const double scale = std::max({std::fabs(o.vx), std::fabs(o.vy), std::fabs(o.vz)});
        for (int k = 0; k < 3; ++k) {
            const double dwant = oracle::dlnsigma(comp(k), sigma);
            const double dscale = std::fabs(oracle::dlnsigma(comp(2), sigma)) + std::fabs(dwant);
            EXPECT_LE(std::fabs(v[k] - want[k]), c.tol * scale) << "component " << k << " at " << c.x << "," << c.y;
            EXPECT_LE(std::fabs(dv[k] - dwant), 3 * c.tol * dscale) << "component " << k << " at " << c.x << "," << c.y;
        }
    }
}

TEST(HsLoops, BranchesAndFlags) {
    const float Lx = 100.0f, Ly = 100.0f, t = 1E-4f, sigma = 0.01f;
    float v, dv, w, dw;
    // on an axis the across-axis component is exactly 0
    vx_loop(0.009f, 30.0f, Lx, Ly, t, sigma, v, dv);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(dv, 0.0f);
    vy_loop(30.0f, -0.009f, Lx, Ly, t, sigma, v, dv);
    EXPECT_EQ(v, 0.0f);
    // |x| = Lx still takes the wire sums, beyond it the area integral; the two agree
    const float d = dscale(t, sigma);
    float a, da, b, db;
    vy_wire(-50.0f - 30.0f, 50.0f - 30.0f, -50.0f - 100.0f, t, d, a, da);
    vy_wire(50.0f - 30.0f, -50.0f - 30.0f, 50.0f - 100.0f, t, d, b, db);
    vx_loop(100.0f, 30.0f, Lx, Ly, t, sigma, v, dv);
    EXPECT_EQ(v, a + b);
    vx_loop(std::nextafter(100.0f, 200.0f), 30.0f, Lx, Ly, t, sigma, w, dw);
    float ax, dax, ay, day;
    vxy_vmdloop(std::nextafter(100.0f, 200.0f), 30.0f, Lx, Ly, t, sigma, ax, dax, ay, day);
    EXPECT_EQ(w, ax);
    EXPECT_TRUE(rel_near(w, v, 1E-4));
    EXPECT_TRUE(rel_near(dw, dv, 1E-3));
    vz_loop(30.0f, 100.0f, Lx, Ly, t, sigma, v, dv);
    vz_loop(30.0f, std::nextafter(100.0f, 200.0f), Lx, Ly, t, sigma, w, dw);
    EXPECT_TRUE(rel_near(w, v, 1E-4));
    EXPECT_TRUE(rel_near(dw, dv, 1E-3));

    // symmetries: vz even, vx odd in x and even in y, vy even in x and odd in y
    for (auto [x, y] : {std::pair{20.0f, 35.0f}, {70.0f, 10.0f}, {180.0f, 130.0f}}) {
        float z1, z2, x1, x2, y1, y2, dd;
        vz_loop(x, y, Lx, 80.0f, t, sigma, z1, dd);
        vz_loop(-x, -y, Lx, 80.0f, t, sigma, z2, dd);
        EXPECT_TRUE(rel_near(z2, z1, 1E-5));
        vx_loop(x, y, Lx, 80.0f, t, sigma, x1, dd);
        vx_loop(-x, y, Lx, 80.0f, t, sigma, x2, dd);
        EXPECT_TRUE(rel_near(x2, -x1, 1E-5));
        vx_loop(x, -y, Lx, 80.0f, t, sigma, x2, dd);
        EXPECT_TRUE(rel_near(x2, x1, 1E-5));
        vy_loop(x, y, Lx, 80.0f, t, sigma, y1, dd);
        vy_loop(x, -y, Lx, 80.0f, t, sigma, y2, dd);
        EXPECT_TRUE(rel_near(y2, -y1, 1E-5));
    }

    // magnitude of the flagged components
    const float x = 30.0f, y = 20.0f;
    float vx, dvx, vy, dvy, vz, dvz, V, dV;
    vx_loop(x, y, Lx, Ly, t, sigma, vx, dvx);
    vy_loop(x, y, Lx, Ly, t, sigma, vy, dvy);
    vz_loop(x, y, Lx, Ly, t, sigma, vz, dvz);
    fxl_hs_step(x, y, Lx, Ly, t, {1, 1, 1}, sigma, V, dV);
    EXPECT_FLOAT_EQ(V, std::sqrt(vx * vx + vy * vy + vz * vz));
    EXPECT_FLOAT_EQ(dV, (vx * dvx + vy * dvy + vz * dvz) / V);
    fxl_hs_step(x, y, Lx, Ly, t, {0, 0, 7}, sigma, V, dV);
    EXPECT_EQ(V, std::fabs(vz));
    fxl_hs_step(x, y, Lx, Ly, t, {0, 0, 0}, sigma, V, dV);
    EXPECT_EQ(V, 0.0f);
    EXPECT_EQ(dV, 0.0f);
    // a loop only slightly out of square uses Lx alone
    inl_hs_step(100.0f, 100.009f, t, sigma, v, dv);
    inl_hs_step(100.0f, 100.0f, t, sigma, w, dw);
    EXPECT_EQ(v, w);
}
