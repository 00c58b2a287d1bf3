// Half-space kernels and special functions against closed forms (Ward and
// Hohmann 1988; Abramowitz and Stegun 9.6, 9.8, 9.9), library functions and
// a high-precision Kelvin-function fixture (mpmath); the wire-segment and
// dipole-area forms of the loop against each other and against the
// central-loop closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "common/physical_constants.h"
#include "modelling/fht_sin.h"
#include "modelling/quad_glq.h"
#include "modelling/tem_half.h"
#include "modelling/tem_half_detail.h"

namespace {

using zdouble = std::complex<double>;
const double MU0 = 1.2566371e-6;
const double PI = 3.141592653589793;

double rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

TEST(TemHalfFunctions, ErfBesselAsinh) {
    for (double x = -6.0; x <= 6.0; x += 0.037) {
        const float f = static_cast<float>(x);
        // 1.2e-7 of erfc, and the 4-byte evaluation of the fit
        EXPECT_NEAR(tem_half::ferf(f), std::erf(double(f)), 3e-7) << x;
        EXPECT_EQ(tem_half::ferf(-f), -tem_half::ferf(f));
        EXPECT_LT(rel(tem_half::fbessi0(f), std::cyl_bessel_i(0.0, std::fabs(double(f)))), 5e-7) << x;
        const double i1 = std::cyl_bessel_i(1.0, std::fabs(double(f)));
        if (x != 0) {
            EXPECT_LT(rel(std::fabs(tem_half::fbessi1(f)), i1), 5e-7) << x;
        }
        EXPECT_EQ(tem_half::fbessi1(-f), -tem_half::fbessi1(f));
        EXPECT_NEAR(tem_half::fasinh(f), std::asinh(double(f)), 2e-6 * (1 + std::fabs(x)));
        EXPECT_EQ(tem_half::fasinh(-f), -tem_half::fasinh(f));
    }
    EXPECT_NEAR(tem_half::ferf(0.0f), 0.0f, 2e-7f);
    // Continuity where the Bessel polynomials change.
    const float lo = std::nextafter(3.75f, 0.0f);
    EXPECT_LT(rel(tem_half::fbessi0(lo), tem_half::fbessi0(3.75f)), 5e-7);
    EXPECT_LT(rel(tem_half::fbessi1(lo), tem_half::fbessi1(3.75f)), 5e-7);
}

TEST(TemHalfFunctions, KelvinFunctions) {
    struct row {
        double x;
        std::array<double, 8> v;
    };
    // ber, bei, ker, kei, ber1, bei1, ker1, kei1 (mpmath, 20 digits).
    const row rows[] = {
        {0.5, {9.990234639908e-01, 6.249321838220e-02, 8.559058721186e-01, -6.715816950944e-01, -1.822431237551e-01,
               1.711951797170e-01, -1.522403406532e+00, -1.051182085413e+00}},
        {2.0, {7.517341827138e-01, 9.722916273067e-01, -4.166451399151e-02, -2.024000677647e-01, -9.970776519264e-01,
               2.997754370020e-01, -2.308059295181e-01, 8.004939780707e-02}},
        {5.0, {-6.230082478666e+00, 1.160343815502e-01, -1.151172719949e-02, 1.118758650987e-02, 3.597766667767e-01,
               -5.797907901793e+00, 1.273739048422e-02, 1.157775439325e-02}},
        {10.0, {1.388404659416e+02, 5.637045855391e+01, 1.294663302148e-04, -3.075245690881e-04, -5.947761042626e+01,
                1.318786391757e+02, -3.228018625896e-04, -1.235196023118e-04}},
        {20.0, {4.748937026506e+04, 1.147751973601e+05, -7.715233109861e-08, -1.858941511119e-07, -1.136025189867e+05,
                4.458437470400e+04, -1.878378731822e-07, 8.174556279431e-08}},
    };
    for (const row& r : rows) {
        std::array<double, 8> k;
        tem_half::kelvin(r.x, k);
        for (size_t i = 0; i < 8; ++i) EXPECT_LT(rel(k[i], r.v[i]), 2e-7) << r.x << " " << i;
    }
    std::array<double, 8> below, above;
    tem_half::kelvin(std::nextafter(8.0, 0.0), below);
    tem_half::kelvin(8.0, above);
    for (size_t i = 0; i < 8; ++i) EXPECT_LT(rel(below[i], above[i]), 1e-6) << i;
    for (double x : {0.0, -1.0, std::nan("")}) {
        tem_half::kelvin(x, above);
        for (double v : above) EXPECT_EQ(v, 0.0);
    }
}

TEST(TemHalfFunctions, BesselProductsOfComplexArgument) {
    for (float x : {0.3f, 2.0f, 7.0f, 25.0f, 40.0f}) {
        std::complex<float> p0, p1;
        zdouble i0, i1, k0, k1;
        tem_half::besselik(x, p0, p1, i0, i1, k0, k1);
        const zdouble w(x, x);
        // Wronskian (A&S 9.6.15) to the precision of the 4-byte parts.
        EXPECT_LT(std::abs(i0 * k1 + i1 * k0 - 1.0 / w) * std::abs(w), 2e-6) << x;
        EXPECT_LT(std::abs(zdouble(p0) - i0 * k0) / std::abs(i0 * k0), 1e-6) << x;
    }
    // The two branches meet at x = 40.
    std::complex<float> a0, a1, b0, b1, b2;
    zdouble i0, i1, k0, k1;
    tem_half::besselik(40.0f, a0, a1, i0, i1, k0, k1);
    tem_half::besselik(std::nextafter(40.0f, 41.0f), b0, b1, i0, i1, k0, k1, &b2);
    EXPECT_LT(std::abs(a0 - b0) / std::abs(a0), 2e-6);
    EXPECT_LT(std::abs(a1 - b1) / std::abs(a1), 2e-6);
}

TEST(TemHalfFunctions, FrequencyDomainDipole) {
    const float r = 50.0f, sigma = 0.01f;
    // The series and the closed form meet where Im zeta = 0.2.
    const float w = 0.2f / (physical_constants::FMU0_FD * sigma * r * r);
    const auto a = tem_half::zhzvmdhalfz0(r, sigma, w * 0.9999f), b = tem_half::zhzvmdhalfz0(r, sigma, w * 1.0001f);
    EXPECT_LT(std::abs(a - b) / std::abs(a), 2e-3);
    EXPECT_LT(std::abs(tem_half::zhzvmdhalfz0(r, sigma, 1e-6f)), 1e-12f);
    EXPECT_NEAR(tem_half::zhzvmdhalfz0(r, sigma, 1e9f).real(), 0.079577476f / (r * r * r), 1e-3f / (r * r * r));
    // Radial field: the Kelvin branch and the product series (x > 40) meet.
    const float x40 = 40.0f * 2.0f / r;  // Re k = x40 at x = 40
    const float w40 = 2.0f * x40 * x40 / (physical_constants::FMU0_FD * sigma);
    const auto h1 = tem_half::zhrvmdhalfz0(r, sigma, w40 * 0.999f), h2 = tem_half::zhrvmdhalfz0(r, sigma, w40 * 1.001f);
    EXPECT_LT(std::abs(h1 - h2) / std::abs(h1), 3e-3);
    EXPECT_NE(h2, std::complex<float>(0.0f));
}

// The exact forms of Ward and Hohmann for a unit vertical dipole, in double.
double bz_exact(double r, double t, double sigma) {
    const double X = std::sqrt(MU0 * sigma / (4 * t)) * r;
    return MU0 / (4 * PI * r * r * r) *
           ((4.5 / (X * X) - 1) * std::erf(X) - (9 / X + 4 * X) * std::exp(-X * X) / std::sqrt(PI));
}
double vz_exact(double r, double t, double sigma) {
    const double X = std::sqrt(MU0 * sigma / (4 * t)) * r;
    return -(9 * std::erf(X) - (2 * X / std::sqrt(PI)) * (9 + 6 * X * X + 4 * std::pow(X, 4)) * std::exp(-X * X)) /
           (2 * PI * sigma * std::pow(r, 5));
}
double br_exact(double r, double t, double sigma) {
    const double th2 = MU0 * sigma / (4 * t), m = th2 * r * r;
    return MU0 * th2 / (2 * PI * r) * std::exp(-m / 2) *
           ((1 + 4 / m) * std::cyl_bessel_i(1.0, m / 2) - std::cyl_bessel_i(0.0, m / 2));
}

TEST(TemHalfFunctions, SineTransformOfTheFrequencyDomainFieldIsTheStepOff) {
    // -dBz/dt(t) = -(2/pi) mu0 integral Im Hz(w) sin(w t) dw: the frequency-
    // domain closed form through the sine filter gives the time-domain one.
    const float r = 30.0f, sigma = 0.01f;
    const int nt = 20, ny = 200;
    const float t1 = 1e-5f;
    const float wmin = 4.539993e-5f / (t1 * std::exp(0.2f * (nt - 1)));
    std::vector<float> w(ny + 1, 0.0f), f(ny + 1, 0.0f);
    w[1] = wmin;
    for (size_t k = 2; k <= static_cast<size_t>(ny); ++k) w[k] = w[k - 1] * 1.2214028f;
    for (size_t k = 1; k <= static_cast<size_t>(ny); ++k) f[k] = tem_half::zhzvmdhalfz0(r, sigma, w[k]).imag();
    std::vector<float> ta(nt), v(nt);
    int32_t ierr = -1;
    const float slope0 = f[1] / w[1];
    modelling::fht_sin::sin_fhtr4(ny, w, f, {slope0, 0.0f}, 0, t1, nt, ta, v, ierr);
    EXPECT_EQ(ierr, 0);
    const double c = -std::sqrt(2.0 / PI) * MU0;
    for (size_t k = 0; k < static_cast<size_t>(nt); ++k) {
        const double want = vz_exact(r, ta[k], sigma);
        EXPECT_NEAR(c * v[k], want, 0.01 * std::fabs(want) + 1e-4 * 9 / (2 * PI * sigma * std::pow(r, 5))) << ta[k];
    }
}

TEST(TemHalfKernels, DipoleKernelsAgainstClosedForms) {
    const float sigma = 0.01f, r = 40.0f;
    // Times across every branch of each kernel.
    for (double t = 1e-7; t < 1.0; t *= 1.7) {
        const float tf = static_cast<float>(t);
        const double bz = bz_exact(r, tf, sigma), vz = vz_exact(r, tf, sigma), br = br_exact(r, tf, sigma);
        EXPECT_LT(rel(tem_half::fbzvmdhalfz0(r, tf, sigma), bz), 2e-4) << t;
        EXPECT_LT(std::fabs(tem_half::fvzvmdhalfz0(r, tf, sigma) - vz), 2e-4 * std::fabs(vz) + 1e-6 * 9 / (2 * PI * sigma * std::pow(r, 5))) << t;
        if (br > 1e-30) {
            EXPECT_LT(rel(tem_half::fbrvmdhalfz0(r, tf, sigma), br), 3e-4) << t;
        }
        // Each -dB/dt kernel is -d/dt of its B kernel.
        const float h = tf * 1e-2f;
        const double dbz = -(double(tem_half::fbzvmdhalfz0(r, tf + h, sigma)) - tem_half::fbzvmdhalfz0(r, tf - h, sigma)) / (2 * h);
        const double dbr = -(double(tem_half::fbrvmdhalfz0(r, tf + h, sigma)) - tem_half::fbrvmdhalfz0(r, tf - h, sigma)) / (2 * h);
        const double scale_z = std::fabs(vz) + 1e-4 * 9 / (2 * PI * sigma * std::pow(r, 5));
        EXPECT_NEAR(dbz, tem_half::fvzvmdhalfz0(r, tf, sigma), 2e-3 * scale_z) << t;
        const double vr = tem_half::fvrvmdhalfz0(r, tf, sigma);
        EXPECT_NEAR(dbr, vr, 2e-3 * std::fabs(vr) + 1e-3 * std::fabs(dbr) + 1e-30) << t;
    }
    // Limits: the static dipole field at early times, late-time forms at r -> 0.
    EXPECT_LT(rel(tem_half::fbzvmdhalfz0(r, 1e-12f, sigma), -MU0 / (4 * PI * r * r * r)), 1e-5);
    EXPECT_LT(rel(tem_half::fvzvmdhalfz0(r, 1e-10f, sigma), -9 / (2 * PI * sigma * std::pow(r, 5))), 1e-6);
    for (float t : {1e-5f, 1e-3f}) {
        EXPECT_LT(rel(tem_half::fvzvmdhalfz0(1e-5f, t, sigma), tem_half::fvzlatetime(t, sigma)), 1e-5);
        EXPECT_LT(rel(tem_half::fbzvmdhalfz0(1e-5f, t, sigma), tem_half::fbzlatetime(t, sigma)), 1e-5);
        // mu0^(5/2) sigma^(3/2) / (20 pi^(3/2) t^(5/2)), mu0^(5/2) sigma^(3/2) / (30 pi^(3/2) t^(3/2))
        const double s32 = std::pow(sigma, 1.5), m52 = std::pow(MU0, 2.5), p32 = std::pow(PI, 1.5);
        EXPECT_LT(rel(tem_half::fvzlatetime(t, sigma), m52 * s32 / (20 * p32 * std::pow(t, 2.5))), 1e-5);
        EXPECT_LT(rel(tem_half::fbzlatetime(t, sigma), m52 * s32 / (30 * p32 * std::pow(t, 1.5))), 1e-5);
    }
}

TEST(TemHalfKernels, CentralLoopAndWireElements) {
    const float sigma = 0.01f, a = 56.41896f;
    for (double t = 1e-7; t < 1.0; t *= 1.9) {
        const double X = std::sqrt(MU0 * sigma / (4 * t)) * a;
        const double want = (3 * std::erf(X) - (2 / std::sqrt(PI)) * X * (3 + 2 * X * X) * std::exp(-X * X)) /
                            (MU0 * sigma * a * a * a);
        EXPECT_LT(rel(tem_half::fvzinlhalfz0(a, static_cast<float>(t), sigma), want), 3e-4) << t;
    }
    // Wire elements: odd in y, -d/dt of the B kernels, continuous across thresholds.
    const float r = 30.0f, y = 12.0f;
    for (double t = 1e-7; t < 1.0; t *= 1.6) {
        const float tf = static_cast<float>(t), h = tf * 1e-2f;
        EXPECT_EQ(tem_half::fvzhedhalfz0(-y, r, tf, sigma), -tem_half::fvzhedhalfz0(y, r, tf, sigma));
        EXPECT_EQ(tem_half::fbzhedhalfz0(-y, r, tf, sigma), -tem_half::fbzhedhalfz0(y, r, tf, sigma));
        const double dz = -(double(tem_half::fbzhedhalfz0(y, r, tf + h, sigma)) - tem_half::fbzhedhalfz0(y, r, tf - h, sigma)) / (2 * h);
        const double dy = -(double(tem_half::fbyhedhalfz0(r, tf + h, sigma)) - tem_half::fbyhedhalfz0(r, tf - h, sigma)) / (2 * h);
        const double vz = tem_half::fvzhedhalfz0(y, r, tf, sigma), vy = tem_half::fvyhedhalfz0(r, tf, sigma);
        const double sz = 3 * y / (2 * PI * sigma * std::pow(r, 5));  // the early-time value
        EXPECT_NEAR(dz, vz, 3e-3 * std::fabs(vz) + 1e-4 * sz) << t;
        EXPECT_NEAR(dy, vy, 3e-3 * std::fabs(vy) + 1e-3 * std::fabs(dy)) << t;
    }
    EXPECT_LT(rel(tem_half::fbzhedhalfz0(y, r, 1e-12f, sigma), MU0 * y / (4 * PI * r * r * r)), 1e-5);
    EXPECT_LT(rel(tem_half::fvzhedhalfz0(y, r, 1e-10f, sigma), 3 * y / (2 * PI * sigma * std::pow(r, 5))), 1e-6);
    // fvzhedhalfz0 against its closed form in 8 bytes on both sides of the
    // switch between its forms (a far receiver's field is the small
    // difference of such elements), and fbyhedhalfz0 across w = 0.05.
    auto t_of_X = [&](double X) { return static_cast<float>(MU0 * sigma * r * r / (4 * X * X)); };
    for (double X = 0.05; X < 5.0; X *= 1.05) {
        const float tx = t_of_X(X);
        const double th = std::sqrt(MU0 * sigma / (4.0 * double(tx))) * r, u = th * th;
        const double want = y / (2 * PI * sigma * std::pow(r, 5)) *
                            (3 * std::erf(th) - 2 / std::sqrt(PI) * th * (2 * u + 3) * std::exp(-u));
        EXPECT_LT(rel(tem_half::fvzhedhalfz0(y, r, tx, sigma), want), 3e-6) << X;
    }
    const float tw = static_cast<float>(0.05 * MU0 * sigma * r * r / 4);
    EXPECT_LT(rel(tem_half::fbyhedhalfz0(r, tw * 0.9999f, sigma), tem_half::fbyhedhalfz0(r, tw * 1.0001f, sigma)), 1e-3);
}

TEST(TemHalfLoop, SquareLoopCentreAgainstCircleOfEqualArea) {
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.FTXRAMP = 0.0f;
    tx.XTXV = {-50.0f, 50.0f, 50.0f, -50.0f};  // anticlockwise from the corner of smallest x and y
    tx.YTXV = {-50.0f, -50.0f, 50.0f, 50.0f};
    modelling::tem_data::rx_record rx;
    rx.FRXAREA = 1.0f;
    rx.NTW = 2;
    rx.TWBEG = {1e-5f, 1e-3f};
    rx.TWEND = rx.TWBEG;
    const float sigma = 0.01f;
    int32_t status = -1;
    tem_half::temhalfz0(tx, rx, sigma, status);
    ASSERT_EQ(status, 0);
    const float a = 100.0f / std::sqrt(3.1415927f);
    const double tol[2] = {0.02, 0.001};
    for (size_t w = 0; w < 2; ++w) {
        const double want = MU0 * tem_half::fvzinlhalfz0(a, rx.TWBEG[w], sigma) * 1e6;
        EXPECT_GT(rx.UVMOD[w][2], 0.0f);
        EXPECT_GT(rx.PTMOD[w][2], 0.0f);
        EXPECT_LT(rel(rx.UVMOD[w][2], want), tol[w]) << w;
        EXPECT_LT(std::fabs(rx.UVMOD[w][0]), 1e-5 * rx.UVMOD[w][2]);
        EXPECT_LT(std::fabs(rx.UVMOD[w][1]), 1e-5 * rx.UVMOD[w][2]);
    }
    // The dipole-area form agrees, and its sign does not follow the corner order.
    modelling::tem_data::rx_record area = rx;
    tem_half::temhalfz0_vmd(tx, area, sigma, status);
    ASSERT_EQ(status, 0);
    for (size_t w = 0; w < 2; ++w) {
        EXPECT_LT(rel(area.UVMOD[w][2], rx.UVMOD[w][2]), 2e-3) << w;
        EXPECT_LT(rel(area.PTMOD[w][2], rx.PTMOD[w][2]), 2e-3) << w;
    }
    std::reverse(tx.XTXV.begin(), tx.XTXV.end());
    std::reverse(tx.YTXV.begin(), tx.YTXV.end());
    modelling::tem_data::rx_record back = rx, back_area = rx;
    tem_half::temhalfz0(tx, back, sigma, status);
    tem_half::temhalfz0_vmd(tx, back_area, sigma, status);
    EXPECT_EQ(back.UVMOD[1][2], -rx.UVMOD[1][2]);
    EXPECT_EQ(back_area.UVMOD[1][2], area.UVMOD[1][2]);
}

TEST(TemHalfLoop, OutsideReceiverBothFormsWithRampAndWindows) {
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.FTXRAMP = 5e-5f;
    tx.XTXV = {-50.0f, 50.0f, 50.0f, -50.0f};
    tx.YTXV = {-50.0f, -50.0f, 50.0f, 50.0f};
    modelling::tem_data::rx_record rx;
    rx.FRXX = 130.0f;
    rx.FRXY = 40.0f;
    rx.FRXAREA = 100.0f;
    rx.NTW = 3;
    rx.TWBEG = {1e-4f, 1e-3f, 4e-3f};
    rx.TWEND = {1.3e-4f, 1.3e-3f, 8e-3f};
    modelling::tem_data::rx_record area = rx;
    int32_t s1 = -1, s2 = -1;
    tem_half::temhalfz0(tx, rx, 0.02f, s1);
    tem_half::temhalfz0_vmd(tx, area, 0.02f, s2);
    ASSERT_EQ(s1, 0);
    ASSERT_EQ(s2, 0);
    for (size_t w = 0; w < 3; ++w)
        for (size_t c = 0; c < 3; ++c) {
            const double big = std::max({std::fabs(rx.UVMOD[w][0]), std::fabs(rx.UVMOD[w][1]), std::fabs(rx.UVMOD[w][2])});
            EXPECT_NEAR(area.UVMOD[w][c], rx.UVMOD[w][c], 3e-3 * big) << w << " " << c;
            const double bigb = std::max({std::fabs(rx.PTMOD[w][0]), std::fabs(rx.PTMOD[w][1]), std::fabs(rx.PTMOD[w][2])});
            EXPECT_NEAR(area.PTMOD[w][c], rx.PTMOD[w][c], 3e-3 * bigb) << w << " " << c;
        }
}

TEST(TemHalfLoop, SegmentFormsAgree) {
    // Around a closed loop the semi-analytic segment form (whose end terms
    // cancel corner by corner) and the numerical one give the same field;
    // the time integral of -dB/dt gives the B of the B kernels.
    const float sigma = 0.01f;
    const float cx[4] = {-50.0f, 50.0f, 50.0f, -50.0f}, cy[4] = {-50.0f, -50.0f, 50.0f, 50.0f};
    const float rx = 20.0f, ry = -65.0f;
    for (float t : {3e-5f, 1e-3f}) {
        std::array<double, 3> num{}, semi{};
        for (size_t j = 0; j < 4; ++j) {
            const size_t s0 = (j + 3) % 4;
            const float xs = cx[s0] - rx, ys = cy[s0] - ry, xe = cx[j] - rx, ye = cy[j] - ry;
            const float len = std::hypot(xe - xs, ye - ys), ux = (xe - xs) / len, uy = (ye - ys) / len;
            const float P0 = ux * xs + uy * ys, P1 = ux * xe + uy * ye, Q = ux * ys - uy * xs;
            std::array<float, 3> a, b;
            tem_half::v_hedhalfz0(P0, P1, Q, t, sigma, a);
            tem_half::v_hedhalfz01(P0, P1, Q, t, sigma, b);
            EXPECT_EQ(a[0], 0.0f);
            num[0] += ux * a[0] - uy * a[1];
            num[1] += uy * a[0] + ux * a[1];
            num[2] += a[2];
            semi[0] += ux * b[0] - uy * b[1];
            semi[1] += uy * b[0] + ux * b[1];
            semi[2] += b[2];
        }
        const double big = std::max({std::fabs(num[0]), std::fabs(num[1]), std::fabs(num[2])});
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(semi[c], num[c], 2e-3 * big) << t << " " << c;
        std::array<float, 3> b, bq;
        tem_half::b_hedhalfz0(-20.0f, 70.0f, 35.0f, t, sigma, b);
        tem_half::b_hedhalfz0quad(-20.0f, 70.0f, 35.0f, t, sigma, bq);
        EXPECT_LT(rel(bq[1], b[1]), 1e-3) << t;
        EXPECT_LT(rel(bq[2], b[2]), 1e-3) << t;
    }
}

TEST(TemHalfLoop, ReceiverNearTheWireEarlyAfterTheTurnOff) {
    // 0.1 m from the middle of a 400 m wire over 1 ohm-m at 2 us the field
    // comes from a few metres of wire about the receiver's foot: the whole
    // wire at once against the sum of its metres (each smooth to the rule).
    const float t = 2e-6f, sigma = 1.0f;
    for (float Q : {0.1f, 1.0f}) {
        for (auto [P0, P1] : {std::pair{-200.0f, 200.0f}, {-310.0f, 90.0f}}) {
            std::array<float, 3> whole;
            tem_half::v_hedhalfz0(P0, P1, Q, t, sigma, whole);
            std::array<double, 3> sum{};
            for (float a = P0; a < P1; a += 1.0f) {
                std::array<float, 3> part;
                tem_half::v_hedhalfz0(a, a + 1.0f, Q, t, sigma, part);
                for (size_t c = 0; c < 3; ++c) sum[c] += part[c];
            }
            EXPECT_LT(rel(whole[1], sum[1]), 1e-4) << Q << " " << P0;
            EXPECT_LT(rel(whole[2], sum[2]), 1e-4) << Q << " " << P0;
        }
    }
}

TEST(TemHalfLoop, PolygonCrossingsAndEmptyCases) {
    const std::array<std::array<float, 2>, 4> square = {{{-50.0f, -50.0f}, {50.0f, -50.0f}, {50.0f, 50.0f}, {-50.0f, 50.0f}}};
    int32_t n = -1;
    std::array<float, 2> x{};
    tem_half::polygon_xedge(4, square, 10.0f, n, x);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(x, (std::array<float, 2>{-50.0f, 50.0f}));
    // A line at a corner's height is moved up by 10 spacings; at the top it
    // then meets nothing, and edges at one height are never crossed.
    tem_half::polygon_xedge(4, square, 50.0f, n, x);
    EXPECT_EQ(n, 0);
    tem_half::polygon_xedge(4, square, -50.0f, n, x);
    EXPECT_EQ(n, 2);
    tem_half::polygon_xedge(4, square, 60.0f, n, x);
    EXPECT_EQ(n, 0);
    // A rotated square (a diamond): crossings from its slanted edges, ascending.
    const std::array<std::array<float, 2>, 4> diamond = {{{0.0f, -10.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}, {-10.0f, 0.0f}}};
    tem_half::polygon_xedge(4, diamond, 5.0f, n, x);
    EXPECT_EQ(n, 2);
    EXPECT_FLOAT_EQ(x[0], -5.0f);
    EXPECT_FLOAT_EQ(x[1], 5.0f);
    // No conductivity: every kernel is 0 and so is every window; no windows
    // leave the record alone.
    modelling::tem_data::tx_record tx;
    tx.NTXV = 4;
    tx.XTXV = {-50.0f, 50.0f, 50.0f, -50.0f};
    tx.YTXV = {-50.0f, -50.0f, 50.0f, 50.0f};
    modelling::tem_data::rx_record rx;
    rx.NTW = 1;
    rx.TWBEG[0] = rx.TWEND[0] = 1e-4f;
    rx.UVMOD[0][2] = 3.0f;
    int32_t st = -1;
    tem_half::temhalfz0(tx, rx, 1e-8f, st);
    EXPECT_EQ(rx.UVMOD[0][2], 0.0f);
    tem_half::temhalfz0_vmd(tx, rx, 1e-8f, st);
    EXPECT_EQ(rx.PTMOD[0][2], 0.0f);
    rx.NTW = 0;
    rx.UVMOD[0][2] = 3.0f;
    tem_half::temhalfz0(tx, rx, 0.01f, st);
    EXPECT_EQ(rx.UVMOD[0][2], 3.0f);
    // Fewer than three corners enclose no area.
    tx.NTXV = 2;
    std::array<float, 3> out{1.0f, 1.0f, 1.0f};
    tem_half::v_vmdhalfz0(tx, rx, 1e-4f, 0.01f, out);
    EXPECT_EQ(out, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST(TemHalfLoop, WindowAndRampMeanOfPowerLaw) {
    // The mean of t^(-5/2) over [tb, te] is (2/3)(tb^(-3/2) - te^(-3/2))/(te - tb).
    // The last pair: a survey's first window, 2 us to 2.2 us, is a mean too
    // (its centre value lies 2e-3 off it).
    for (auto [c, h] : {std::pair{1e-3f, 0.04e-3f}, {1e-3f, 0.08e-3f}, {1e-3f, 0.5e-3f}, {2.1e-6f, 0.1e-6f}}) {
        double sum = 0;
        ASSERT_TRUE(tem_half::detail::ramp_window_average(c, h, 0.0f, [&](float t, float w) { sum += w * std::pow(double(t), -2.5); }));
        const double tb = c - h, te = c + h;
        const double want = (2.0 / 3.0) * (std::pow(tb, -1.5) - std::pow(te, -1.5)) / (te - tb);
        EXPECT_LT(rel(sum, want), 1e-5) << h;
    }
    EXPECT_EQ(tem_half::window_rule_points(0.05f, 1.0f), 3);
    EXPECT_EQ(tem_half::window_rule_points(0.06f, 1.0f), 5);
    EXPECT_EQ(tem_half::window_rule_points(0.1f, 1.0f), 5);
    EXPECT_EQ(tem_half::window_rule_points(0.11f, 1.0f), 9);
}

}  // namespace
