// Equivalent half-space Jacobian of vertical-component soundings.
#include "common/physical_constants.h"
#include "engine/tem_dbdt.h"

#include "engine/inv_data.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "tem_physics/euler_series.h"
#include "tem_physics/hs_dbdt_engine.h"

#include <cmath>

namespace engine::tem_dbdt {

namespace {

constexpr float kMu0 = physical_constants::FMU0;
constexpr float kPi = 3.1415927f;

// Gauss-Legendre rules on an interval of unit length centred on 0.
constexpr std::array<float, 3> kDepthNode{-0.3872983f, 0.0f, 0.3872983f};
// Both weight sets add up to 1, so a rule yields the mean over its interval. ffdvdsramp therefore
// multiplies by h to get the depth integral, and leaves the time result as the ramp average.
constexpr std::array<float, 3> kDepthWeight{0.2777778f, 0.4444444f, 0.2777778f};
constexpr std::array<float, 5> kTimeNode{-0.4530899f, -0.2692347f, 0.0f, 0.2692347f, 0.4530899f};
constexpr std::array<float, 5> kTimeWeight{0.1184634f, 0.2393144f, 0.2844444f, 0.2393144f, 0.1184634f};

// Depth factors of the series for depths beyond one diffusion length:
// phi_k = exp(-v) (W_k - X_k) - T_k erfc(d), with W_k and X_k polynomials in
// u = 1/v (X_k times d) and T_k = numerator / (denominator v^(k+3)).
struct closed_form {
    // W_k is w_factor times the sum of w[i] u^i, lowest power first, and X_k likewise. Set k fills
    // k + 4 slots; the rest stay zero and are not read.
    double w_factor;
    std::array<double, 9> w;
    double x_factor;
    std::array<double, 9> x;
    double t_numerator;
    double t_denominator;
};
constexpr std::array<closed_form, 6> kClosed{{
    {0.375, {2, 5, 10, 10}, 0.28209479177, {1, 4, 10, 15}, 15, 4},
    {15.0 / 16.0, {2, 7, 21, 42, 42}, 0.14104739589, {4, 24, 84, 210, 315}, 315, 8},
    {105.0 / 32.0, {2, 9, 36, 108, 216, 216}, 0.84628437532, {2, 16, 72, 252, 630, 945}, 2835, 4},
    {945.0 / 64.0, {2, 11, 55, 220, 660, 1320, 1320}, 0.423142187661, {16, 160, 880, 3960, 13860, 34650, 51975},
     155925, 8},
    {10395.0 / 128.0, {2, 13, 78, 390, 1560, 4680, 9360, 9360}, 2.1157109383,
     {16, 192, 1248, 6864, 30888, 108108, 270270, 405405}, 6081075, 8},
    {135135.0 / 256.0, {2, 15, 105, 630, 3150, 12600, 37800, 75600, 75600}, 3.17356640745,
     {64, 896, 6720, 43680, 240240, 1081080, 3783780, 9459450, 14189175}, 638512875, 16},
}};

// Near the surface (d <= 1) the closed forms cancel; there phi_k = F_k(v) +
// d G_k(v), rational functions with coefficients from the lowest power up.
struct rational {
    std::array<float, 5> num;
    std::array<float, 5> den;
};
constexpr std::array<rational, 6> kF{{
    {{0.125f, -0.2163665f, 0.05521321f, -0.005177875f}, {1, 0.519068f, 0.1096087f, 0.009927831f}},
    {{0.234375f, -0.4391049f, 0.121011f, -0.01181143f}, {1, 0.5264857f, 0.113216f, 0.01050121f}},
    {{0.65625f, -1.289425f, 0.3710654f, -0.03695691f}, {1, 0.535161f, 0.1176213f, 0.01125991f}},
    {{2.460938f, -4.927665f, 1.348919f, -0.1151771f}, {1, 0.5690758f, 0.1364701f, 0.01488155f}},
    {{11.60156f, -30.01804f, 20.19097f, -5.697308f, 0.773449f},
     {1, 0.03758642f, -0.1054137f, -0.02420994f, -0.001494663f}},
    {{65.9838f, -174.283f, 122.588f, -39.0683f, 7.68501f}, {1, 0.0253569f, -0.0745214f, -0.00819421f, 0.00090156f}},
}};
constexpr std::array<rational, 6> kG{{
    {{0.04029926f, 0.05271753f, -0.01717536f, 0.001762151f}, {1, 0.5303736f, 0.1158371f, 0.01117893f}},
    {{0.1880632f, 0.05131781f, -0.02645971f, 0.003078916f}, {1, 0.5456027f, 0.1234895f, 0.01300482f}},
    {{0.7693494f, 0.07372045f, -0.0697384f, 0.008634571f}, {1, 0.6035141f, 0.1424202f, 0.01770252f}},
    {{3.645533f, -17.38243f, 5.374031f, -0.5363058f}, {1, -4.149097f, -1.258213f, -0.2298219f}},
    {{20.31083f, -21.20724f, 8.970108f, -1.764491f, 0.1155675f},
     {1, -0.3578604f, -0.02324697f, 0.01533248f, 0.005102069f}},
    {{131.422f, -129.65f, 53.3266f, -11.9882f, 0.575196f}, {1, -0.254458f, -0.0380903f, 0.0106444f, 0.0029511f}},
}};

// Terms of the first four sets carry four coefficients, the last two five.
int32_t rational_order(std::size_t k) { return k < 4 ? 4 : 5; }

// Evaluates n coefficients from the highest power down; n must be 1 to 5 and has to match the set,
// because a smaller n silently drops the top coefficient.
float horner(const std::array<float, 5>& c, int32_t n, float v) {
    float s = c[static_cast<std::size_t>(n - 1)];
    for (int32_t i = n - 2; i >= 0; --i) s = s * v + c[static_cast<std::size_t>(i)];
    return s;
}

float rational_value(const rational& r, int32_t n, float v) { return horner(r.num, n, v) / horner(r.den, n, v); }

// Depth factor phi_k at d = z / sqrt(tau), v = d^2.
double depth_factor(std::size_t k, float d, float v) {
    // The surface, d = 0, has to go to the rational forms, since 1/v below would divide by zero.
    // The negated test sends a d that is not a number to the closed forms, which pass it on.
    if (!(d <= 1.0f)) {
        const closed_form& c = kClosed[k];
        const float u = 1.0f / v;
        const std::size_t nw = k + 4;  // terms of W_k and X_k
        double W = 0.0, X = 0.0;
        float up = 1.0f;
        for (std::size_t i = 0; i < nw; ++i) {
            W += c.w[i] * static_cast<double>(up);
            X += c.x[i] * static_cast<double>(up);
            up *= u;
        }
        // Builds v^(k+3) for T_k: v^3 for the first set, v^8 for the sixth.
        float vp = v * v * v;
        for (std::size_t i = 0; i < k; ++i) vp *= v;
        const double T = c.t_numerator / (c.t_denominator * static_cast<double>(vp));
        const double dd = d;
        return std::exp(-static_cast<double>(v)) * (c.w_factor * W - c.x_factor * dd * X) - T * derfcr8(dd);
    }
    const int32_t n = rational_order(k);
    return static_cast<double>(rational_value(kF[k], n, v) + d * rational_value(kG[k], n, v));
}

// Coefficients of the power series of J1(lambda a) J0(lambda r0) in the
// scaled loop radius e, with q = (r0/a)^2.
std::array<float, 6> series_coefficients(float e, float q) {
    const float e2 = e * e;
    const float e3 = e2 * e, e5 = e3 * e2, e7 = e5 * e2, e9 = e7 * e2, e11 = e9 * e2;
    const float q2 = q * q, q3 = q2 * q, q4 = q3 * q, q5 = q4 * q;
    // Each coefficient collects one odd power of the product of the two Bessel series, so the
    // signs alternate. With the receiver at the centre, q = 0 and they reduce to those of J1
    // alone: e/2, -e^3/16, e^5/384.
    return {e / 2.0f,
            -e3 * (2.0f * q + 1.0f) / 16.0f,
            e5 * (3.0f * q2 + 6.0f * q + 1.0f) / 384.0f,
            -e7 * (4.0f * q3 + 18.0f * q2 + 12.0f * q + 1.0f) / 18432.0f,
            e9 * (5.0f * q4 + 40.0f * q3 + 60.0f * q2 + 20.0f * q + 1.0f) / 1474560.0f,
            -e11 * (6.0f * q5 + 75.0f * q4 + 200.0f * q3 + 150.0f * q2 + 30.0f * q + 1.0f) / 176947200.0f};
}

// Romberg integration of the kernel over wavenumbers 0..4/sqrt(tau).
float romberg(float tau, float z, float a, float r0, float b) {
    // At this upper limit lambda^2 tau is 16, and the kernel's decay factor exp(-16) is about
    // 1e-7, so the tail beyond is dropped.
    const float L = 4.0f / b;
    // The table starts from zero instead of a trapezoid of the two end points: the kernel vanishes
    // at lambda = 0 and is negligible at L.
    std::array<float, 10> SUM1{}, SUM2{};  // the previous and current rows of the table
    for (int32_t n = 2; n <= 10; ++n) {
        const int32_t k = 1 << (n - 2);
        const float h = L / static_cast<float>(k);
        float s = 0.0f;
        // Only the new midpoints are evaluated, and the previous row supplies the older points.
        // Row 2 adds L/2, row 3 adds L/4 and 3L/4, and row 10 adds 256 points.
        for (int32_t m = 1; m <= k; ++m) s += ffdvdskernel((static_cast<float>(m) - 0.5f) * h, tau, z, a, r0);
        SUM2[0] = (SUM1[0] + h * s) / 2.0f;
        float four = 1.0f;
        for (int32_t p = 2; p <= n; ++p) {
            four *= 4.0f;
            const auto i = static_cast<std::size_t>(p - 1);
            // Richardson extrapolation cancels the next even power of the step: p = 2 gives (4
            // T_new - T_old)/3, which is Simpson's rule.
            SUM2[i] = (four * SUM2[i - 1] - SUM1[i - 1]) / (four - 1.0f);
        }
        const auto last = static_cast<std::size_t>(n - 1);
        // Stops once the best value moves by 1 percent or less between rows. The small constant
        // avoids 0/0 where the kernel is zero throughout; row 2 is too early to judge.
        if (n > 2 && std::fabs(SUM2[last] - SUM1[last - 1]) / (std::fabs(SUM2[last]) + 1e-30f) <= 0.01f) {
            return SUM2[last];
        }
        for (std::size_t p = 0; p <= last; ++p) SUM1[p] = SUM2[p];
    }
    // Without convergence the last extrapolated value is returned, with no signal to the caller.
    return SUM2[9];
}

}  // namespace

double derfcr8(double x) { return std::erfc(x); }

float fbessj0(float x) { return static_cast<float>(::j0(static_cast<double>(x))); }
float fbessj1(float x) { return static_cast<float>(::j1(static_cast<double>(x))); }

void eulsum(double& sum, double term, int32_t jterm, std::span<double> wksp, int32_t& nterm) {
    tem_physics::euler_series::add(sum, term, jterm, nterm, wksp);
}

// The cut-offs keep exp(g) well below float overflow, near g = 88. As z^2/tau + lambda^2 tau is at
// least g, a g of 65 or more also puts E at or below -65, so both terms drop out together.
float ffdvdskernel(float lambda, float tau, float z, float a, float r0) {
    const float E = -z * z / tau - lambda * lambda * tau;
    const float term1 = E > -65.0f ? std::exp(E) * (2.0f * lambda * tau - z) / std::sqrt(kPi * tau * tau * tau) : 0.0f;
    const float g = 2.0f * lambda * z;
    const float term2 = g < 65.0f ? 2.0f * lambda * lambda * std::exp(g) *
                                        tem_physics::hs_dbdt::ferfc(z / std::sqrt(tau) + lambda * std::sqrt(tau))
                                  : 0.0f;
    return lambda * lambda * (term1 - term2) * fbessj0(lambda * r0) * fbessj1(lambda * a);
}

// Works in lengths scaled by sqrt(tau), which must be positive, and picks the cheap series for
// small loops and offsets, Romberg otherwise. For a = 50 and r0 = 0, tau = 2500 gives e = 1 and
// the series; tau = 400 gives e = 2.5 and Romberg.
float ffdvds(float tau, float z, float a, float r0) {
    const float b = std::sqrt(tau);
    const float d = z / b;
    // Beyond ten scaled lengths the factor exp(-d^2) is under exp(-100), which is nothing in
    // single precision.
    if (d > 10.0f) return 0.0f;
    const float e = a / b;
    const float f = r0 / b;
    if (!(e < 2.0f && f < 1.0f)) return romberg(tau, z, a, r0, b);

    const float v = d * d;
    const float q = (f / e) * (f / e);
    const std::array<float, 6> c = series_coefficients(e, q);
    std::array<double, 6> TERM{};   // the series terms
    std::array<double, 8> FWKSP{};  // the accelerator's workspace
    int32_t nterm = 0;              // and its term count
    for (std::size_t k = 0; k < TERM.size(); ++k) TERM[k] = static_cast<double>(c[k]) * depth_factor(k, d, v);
    double sum = 0.0;
    // The first two terms are added directly and only TERM[2] to TERM[5] are accelerated. p must
    // start at 1, which resets the accelerator.
    for (int32_t p = 1; p <= 4; ++p) eulsum(sum, TERM[static_cast<std::size_t>(p + 1)], p, FWKSP, nterm);
    const double value = TERM[0] + TERM[1] + sum;
    const double t = tau;
    // Undoes the scaling by sqrt(tau): lambda squared, the bracket and the integration step
    // together contribute tau^(-5/2).
    return static_cast<float>(value / (t * t * std::sqrt(t)));
}

float ffdvdsramp(float ramp, float a, float r0, float sigma, float sigmaj, float h, float zc, float t) {
    const float ms = kMu0 * sigma;
    const float delta = ramp / ms;
    // The nodes span t to t + ramp. With t = 100 and ramp = 10 the centre is 105 and the outer
    // nodes lie at 100.47 and 109.53; a zero ramp makes all five coincide at t.
    const float centre = (t + ramp / 2.0f) / ms;
    float sum = 0.0f;
    for (std::size_t m = 0; m < kDepthNode.size(); ++m) {
        const float zm = zc + kDepthNode[m] * h;
        for (std::size_t n = 0; n < kTimeNode.size(); ++n) {
            const float taun = centre + kTimeNode[n] * delta;
            sum += kDepthWeight[m] * kTimeWeight[n] * ffdvds(taun, zm, a, r0);
        }
    }
    return a * h * sigmaj / (sigma * sigma) * sum;
}

// Relies on FVZMOD holding the response of the working model, which quolajac ensures before the
// call. It fills data rows only; quolajac afterwards clears the windows not computed and adds the
// constraint rows.
void vzhalf_ajac(run_state& run, minpack::mat_view FAJAC) {
    tem_data::data& td = run.tem_data;
    const auto at = [](int32_t i) { return static_cast<std::size_t>(i - 1); };
    // A 100 by 100 loop becomes a circle of radius 56.4.
    const float a = std::sqrt(td.FTXLX * td.FTXLY / kPi);
    const float r0 = std::sqrt(td.FRXX * td.FRXX + td.FRXY * td.FRXY);
    // The change stays in the working layers after the call. A last layer of 10 under one of 40
    // becomes 60.
    if (td.NL > 1 && td.FTHK[at(td.NL)] < td.FTHK[at(td.NL - 1)]) td.FTHK[at(td.NL)] = 1.5f * td.FTHK[at(td.NL - 1)];

    // The equivalent half-space grows with the windows: layers once absorbed
    // stay absorbed. A layer without thickness adds nothing.
    float S = 0.0f, Z = 0.0f;
    float sigma = 1.0f / td.FRES[0];
    int32_t k = 1;
    for (int32_t i = 1; i <= td.NTW; ++i) {
        const float t = td.FTWC[at(i)];
        while (k <= td.NL) {
            // Tested before absorbing, so the layer that crosses the limit is taken whole. For t =
            // 0.0001 and sigma = 0.01 the limit is 86. Because k, S and Z carry over, window times
            // must ascend.
            if (Z >= 860.0f * std::sqrt(t / sigma)) break;
            const float h = td.FTHK[at(k)];
            if (h > 0.0f) {
                S += h / std::sqrt(td.FRES[at(k)]);
                Z += h;
                // The square of the thickness-weighted mean root conductivity: 10 m of 100 ohm-m
                // over 10 m of 25 gives S = 1 + 2 = 3, Z = 20 and sigma = 0.0225.
                sigma = (S / Z) * (S / Z);
            }
            ++k;
        }
        const float v = 1.0E12f * run.tem_dbdt.FVZMOD[at(i)];
        // Chain rule for the asinh(1e12 V) that quolafwd fits; the factor must stay equal to
        // fScale there, or the Jacobian no longer matches the residuals.
        const float slope = std::sqrt(v * v + 1.0f);
        const float w = run.inv_data.FWD[at(i)];
        for (int32_t j = 1; j <= td.NL; ++j) {
            // Layers below the absorbed depth get a derivative too; the kernel's decay with depth
            // makes it small.
            const float G =
                ffdvdsramp(td.FTXRAMP, a, r0, sigma, 1.0f / td.FRES[at(j)], td.FTHK[at(j)], td.FZDEPTH[at(j)], t);
            FAJAC(i, j) = w * 1.0E12f * G / slope;
        }
    }
}

}  // namespace engine::tem_dbdt
