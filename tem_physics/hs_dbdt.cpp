/*
 * Computes transient responses of a uniform half-space to rectangular and circular loops, most of
 * them together with the derivative sigma dV/dsigma. A receiver within one loop length of the
 * centre gets the field by adding up the sides: horizontal components by integrating a dipole
 * kernel along each wire, the vertical one from closed half-segment formulas. Farther out the loop
 * becomes a 9 by 9 grid of vertical magnetic dipoles. The wire routines take the ground and time
 * as d = t / (mu0 sigma), the dipole routines as theta = sqrt(mu0 sigma / (4t)), so theta^2 =
 * 1/(4d). Each kernel changes between series, closed form and limit by the size of a dimensionless
 * argument, and no state is kept between calls.
 */
#include "tem_physics/hs_dbdt.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "common/physical_constants.h"
#include "common/real_util.h"
#include "tem_physics/euler_series.h"

namespace hs_dbdt {

namespace {

constexpr float kMu0 = physical_constants::FMU0;
constexpr float kTwoPi = 6.2831855f;
constexpr float kTwoOverSqrtPi = 1.128379f;

// Coefficients of the early-time (large a) form of the coincident loop.
constexpr std::array<float, 5> kColC = {0.1410474f, -0.007544041f, -0.1460874f, 0.09891401f,
                                        -0.02078826f};

// Five-point Gauss-Legendre rule on [0, 1] of the value-only loop form.
constexpr std::array<float, 5> kX5 = {0.0469101f, 0.2307653f, 0.5f, 0.7692347f, 0.9530899f};
// The weights add up to 1, so the rule gives a mean over the side and the loop's area has to be
// multiplied in separately.
constexpr std::array<float, 5> kW5 = {0.1184634f, 0.2393144f, 0.2844444f, 0.2393144f, 0.1184634f};

// Polynomials of Abramowitz and Stegun 9.8.1 to 9.8.4, 8-byte.
double i0_small(double y) {
    return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
}
// Gives I1(x)/x, not I1(x), with y = (x/3.75)^2; fbessi1 multiplies by |x|.
double i1_small(double y) {
    return 0.5 + y * (0.87890594 + y * (0.51498869 + y * (0.15084934 + y * (0.02658733 + y * (0.00301532 + y * 0.00032411)))));
}
// Gives sqrt(x) e^-x I0(x) with y = 3.75/x. The fit holds only for y up to 1, that is x >= 3.75.
double i0_large(double y) {
    return 0.39894228 + y * (0.01328592 + y * (0.00225319 + y * (-0.00157565 + y * (0.00916281 + y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))));
}
double i1_large(double y) {
    return 0.39894228 + y * (-0.03988024 + y * (-0.00362018 + y * (0.00163801 + y * (-0.01031555 + y * (0.02282967 + y * (-0.02895312 + y * (0.01787654 - y * 0.00420059)))))));
}

}  // namespace

namespace detail {

// Takes a >= 0 only; ferf passes the magnitude and restores the sign itself.
float erfc_fit(float a) {
    if (a >= 8.0f) return 0.0f;
    const float t = 1.0f / (1.0f + 0.5f * a);
    const float p = -1.2655122f + t * (1.0000237f + t * (0.37409195f + t * (0.09678418f + t * (-0.18628806f + t * (0.27886808f + t * (-1.135204f + t * (1.4885159f + t * (-0.82215226f + t * 0.17087276f))))))));
    return t * std::exp(-a * a + p);
}

}  // namespace detail

// ---- special functions ---------------------------------------------------

float ferf(float x) {
    const double c = detail::erfc_fit(std::fabs(x));
    // erfc(x) of a negative x is 2 - c, so this equals c - 1 and ferf stays odd.
    if (x < 0.0f) return static_cast<float>(1.0 - (2.0 - c));
    return static_cast<float>(1.0 - c);
}

// The library erf is as accurate as the rational fit it stands for; the fit's
// own cut to +-1 from 5.8 on is kept.
double d8erf(double x) {
    if (std::fabs(x) >= 5.8) return x > 0.0 ? 1.0 : -1.0;
    return std::erf(x);
}

float fbessi0(float x) {
    const float ax = std::fabs(x);
    if (ax < 3.75f) {
        const double y = (static_cast<double>(x) / 3.75) * (static_cast<double>(x) / 3.75);
        return static_cast<float>(i0_small(y));
    }
    // The exponential is formed in 4 bytes and overflows for arguments beyond about 88. Larger
    // arguments need fexpbessi0, which leaves it out.
    const double scale = std::exp(ax) / std::sqrt(ax);
    return static_cast<float>(scale * i0_large(3.75 / ax));
}

float fbessi1(float x) {
    const float ax = std::fabs(x);
    double r;
    if (ax < 3.75f) {
        const double y = (static_cast<double>(x) / 3.75) * (static_cast<double>(x) / 3.75);
        r = static_cast<double>(ax) * i1_small(y);
    } else {
        const double scale = std::exp(ax) / std::sqrt(ax);
        r = scale * i1_large(3.75 / ax);
    }
    return static_cast<float>(x < 0.0f ? -r : r);
}

// Returns e^-|x| I0(x) from the large-argument fit alone, without a branch for small x. Callers
// must keep |x| >= 3.75, as hed_kernel does.
float fexpbessi0(float x) {
    const float ax = std::fabs(x);
    return static_cast<float>(i0_large(3.75 / ax) / std::sqrt(ax));
}

float fexpbessi1(float x) {
    const float ax = std::fabs(x);
    const double r = i1_large(3.75 / ax) / std::sqrt(ax);
    return static_cast<float>(x < 0.0f ? -r : r);
}

void seriesr4euler(float& sum, float term, int32_t n, int32_t& nterm, std::span<float> FWRK) {
    tem_physics::euler_series::add(sum, term, n, nterm, FWRK);
}

// ---- horizontal electric dipole and horizontal wires ----------------------

namespace {

// Value (and, when wanted, derivative) of the dipole kernel.
void hed_kernel(float x, float y, float t, float d, float& vy, float* dvy) {
    const float th2 = 0.25f / d;
    const float u = th2 * (x * x + y * y) * 0.5f;
    const float A = -(kMu0 * (0.25f / d)) / (12.566371f * t);
    // Here the Bessel functions come already scaled by e^-u, so a large u neither overflows them
    // nor leaves a huge factor to cancel.
    if (u > 3.75f) {
        const float G0 = fexpbessi0(u), G1 = fexpbessi1(u);
        vy = A * (G0 - (1.0f + 1.0f / u) * G1);
        if (dvy) *dvy = -A * (2.0f * u * G0 - (2.0f * u + 1.0f + 1.0f / u) * G1);
    } else if (u > 1.2f) {
        const float G0 = fbessi0(u), G1 = fbessi1(u);
        const float e = std::exp(-u);
        vy = A * ((G0 - (1.0f + 1.0f / u) * G1) * e);
        if (dvy) *dvy = -A * ((2.0f * u * G0 - (2.0f * u + 1.0f + 1.0f / u) * G1) * e);
    } else if (u > 0.05f) {
        vy = A * (0.5f - u * (0.5249687f - u * (0.1798052f - u * (0.03725119f - u * 0.003395831f)))) /
             (1.0f + u * (0.9500626f + u * (0.3847355f + u * (0.08026807f + u * 0.007479981f))));
        if (dvy)
            *dvy = A * (0.5f - u * (1.4631824f - u * (0.9151344f - u * (0.25205326f - u * 0.02947922f)))) /
                   (1.0f + u * (1.073635f + u * (0.4998087f + u * (0.12259811f + u * 0.01384863f))));
    } else {
        vy = A * (0.5f - u * (0.5374449f - u * 0.1543686f)) / (1.0f + u * (0.9251101f + u * 0.2839574f));
        if (dvy)
            *dvy = A * (0.5f - u * (1.4098756f - u * 0.6985314f)) / (1.0f + u * (1.1802489f + u * 0.4930583f));
    }
}

}  // namespace

void vy_xhd(float x, float y, float t, float d, float& vy, float& dvy) { hed_kernel(x, y, t, d, vy, &dvy); }

float fvy_xhd(float x, float y, float t, float d) {
    float vy = 0.0f;
    hed_kernel(x, y, t, d, vy, nullptr);
    return vy;
}

namespace detail {

// Romberg integration of value and derivative together. FV11 and FV21 hold the previous row of the
// extrapolation table, FV12 and FV22 the current one. Each level halves the step and evaluates
// only the new midpoints, so all eight levels cost 129 kernel calls. If no test stops it earlier,
// the estimate of level 8 is returned.
void romberg_wire(float xa, float xb, float yw, float t, float d, bool both, float floor,
                  const std::function<void(int, float, float, float, int)>& on_level, float& vy, float& dvy) {
    std::array<float, 8> FV11{}, FV12{}, FV21{}, FV22{};
    // h keeps its sign: with xb < xa the integral comes out negated, which the loop routines use
    // for sides run in the opposite direction.
    float h = xb - xa;
    float fa, dfa, fb, dfb;
    vy_xhd(xa, yw, t, d, fa, dfa);
    vy_xhd(xb, yw, t, d, fb, dfb);
    float S = fa + fb, Sd = dfa + dfb;
    FV11[0] = 0.5f * h * S;
    FV21[0] = 0.5f * h * Sd;
    vy = FV11[0];
    dvy = FV21[0];
    int n = 1;
    for (int i = 2; i <= 8; ++i) {
        h = h / 2.0f;
        float M = 0.0f, Md = 0.0f;
        for (int j = 1; j <= n; ++j) {
            float f, df;
            vy_xhd(xa + static_cast<float>(2 * j - 1) * h, yw, t, d, f, df);
            M += f;
            Md += df;
        }
        // S holds both ends once and the inner points twice, so the trapezoid value of the new
        // level is h S / 2 without touching the older samples.
        S += 2.0f * M;
        Sd += 2.0f * Md;
        FV12[0] = 0.5f * h * S;
        FV22[0] = 0.5f * h * Sd;
        float c = 4.0f;
        for (int j = 2; j <= i; ++j) {
            // Richardson step with c = 4, 16, 64 and so on. At level 2 it gives (4 T2 - T1) / 3,
            // which is Simpson's rule on three points.
            FV12[j - 1] = (c * FV12[j - 2] - FV11[j - 2]) / (c - 1.0f);
            FV22[j - 1] = (c * FV22[j - 2] - FV21[j - 2]) / (c - 1.0f);
            c *= 4.0f;
        }
        vy = FV12[i - 1];
        dvy = FV22[i - 1];
        // The change between successive diagonal entries relative to the value; the spacing term
        // keeps the divisor above zero when the integral is 0.
        const float e1 = std::fabs(vy - FV11[i - 2]) / (std::fabs(vy) + floor * real_util::spacing(vy));
        const float e2 = std::fabs(dvy - FV21[i - 2]) / (std::fabs(dvy) + floor * real_util::spacing(dvy));
        if (on_level) on_level(i, h, e1, e2, n);
        if (e1 <= 1E-5f && (!both || e2 <= 1E-5f)) return;
        // Once the step nears the resolution of xa in 4 bytes, further midpoints would no longer
        // be distinct abscissae.
        if (std::fabs(h) < 10.0f * real_util::spacing(xa)) return;
        FV11 = FV12;
        FV21 = FV22;
        n *= 2;
    }
}

}  // namespace detail

void vy_wire(float xa, float xb, float yw, float t, float d, float& vy, float& dvy) {
    // With both = false the value alone decides when to stop, and the derivative is whatever that
    // level gives. The empty function means no callback per level.
    detail::romberg_wire(xa, xb, yw, t, d, false, 1.0f, {}, vy, dvy);
}

// Fixed nine-point rule in place of the adaptive one: the cost is constant and no error is
// estimated. The nodes are fractions of the wire, so a reversed wire changes the sign here too.
void vy_wire0(float xa, float xb, float yw, float t, float d, float& vy, float& dvy) {
    const float dx = xb - xa;
    float s = 0.0f, sd = 0.0f;
    for (int i = 0; i < 9; ++i) {
        float f, df;
        vy_xhd(xa + FWX9[i] * dx, yw, t, d, f, df);
        s += FWW9[i] * f;
        sd += FWW9[i] * df;
    }
    vy = dx * s;
    dvy = dx * sd;
}

// ---- vertical half segment --------------------------------------------------

namespace {

// The precision policies of half_segment. Above qhi it takes erf(q) as 1 and drops e^(-q^2); above
// ecut it drops the e^-e term. wire8 sets both limits higher because 8 bytes still resolve what 4
// bytes cannot.
struct wire4 {
    using real = float;
    static constexpr float qhi = 3.5f, ecut = 30.0f, two_pi = kTwoPi, two_over_sqrt_pi = kTwoOverSqrtPi;
    static float erf(float v) { return ferf(v); }
};
struct wire8 {
    using real = double;
    static constexpr double qhi = 5.5, ecut = 50.0, two_pi = 6.283185307179586,
                            two_over_sqrt_pi = 1.12837916709551;
    static double erf(double v) { return d8erf(v); }
};

// The square root of d and the squares of s and h are 4-byte in both forms.
template <class W>
void half_segment(float s_in, float h_in, float sigma_in, float d, float& vz, float* dvz) {
    using T = typename W::real;
    vz = 0.0f;
    if (dvz) *dvz = 0.0f;
    // H divides by h^3, so a receiver within 1 cm of the wire's line gets zero from this segment.
    if (std::fabs(h_in) < 0.01f) return;
    const T s = s_in, h = h_in, sigma = sigma_in;
    const T theta = T(0.5) / static_cast<T>(std::sqrt(d));
    const T s2 = static_cast<T>(s_in * s_in), h2 = static_cast<T>(h_in * h_in);
    const T R2 = s2 + h2;
    const T R = std::sqrt(R2);
    const T a = s * theta;
    const T ht = h * theta;
    const T e = ht * ht;
    const T q = R * theta;
    // H is odd in h, and the brackets below are odd in s, so turning the sign of either argument
    // turns the sign of the result. The loop routines rely on this to merge symmetric sides.
    const T H = T(-1) / (W::two_pi * sigma * h2 * h);
    T v, dv;
    if (q > T(0.3)) {
        T P, Tt;
        const T hr = h2 / R2;
        // Far from the wire or early in time erf(q) has reached 1. When e is large too, only P is
        // left; v is then proportional to 1/sigma and dv = -v.
        if (q > W::qhi) {
            P = (hr + T(2)) * (s / R);
            Tt = e < W::ecut ? T(2) * std::exp(-e) * W::erf(a) : T(0);
        } else {
            P = (hr + T(2)) * (s / R) * W::erf(q) - W::two_over_sqrt_pi * a * hr * std::exp(-q * q);
            Tt = T(2) * std::exp(-e) * W::erf(a);
        }
        v = H * (P - (T(1) + e) * Tt);
        dv = -H * (P - (T(1) + e + e * e) * Tt);
    } else {
        // For small q the terms of the closed form cancel down to order a e^2, while H grows as
        // 1/h^3. The series takes that factor out first. Its leading terms give dv / v = 1.2 / 0.8
        // = 1.5, matching a late-time response proportional to sigma^1.5.
        const T A2 = a * a;
        const T K = H * W::two_over_sqrt_pi * a * (e * e);
        v = K * T(0.8) * std::exp(-q * q) *
            (T(1) + (T(16) * A2 + T(6) * e) / T(21) + (T(60) * A2 * A2 + T(44) * A2 * e + T(12) * e * e) / T(189));
        dv = K * (T(1.2) - (T(10) * A2 + T(30) * e) / T(21) +
                  (T(21) * A2 * A2 + T(70) * A2 * e + T(105) * e * e) / T(135));
    }
    vz = static_cast<float>(v);
    if (dvz) *dvz = static_cast<float>(dv);
}

}  // namespace

void vz_wirer4(float s, float h, float sigma, float d, float& vz, float& dvz) {
    half_segment<wire4>(s, h, sigma, d, vz, &dvz);
}
void vz_wirer8(float s, float h, float sigma, float d, float& vz, float& dvz) {
    half_segment<wire8>(s, h, sigma, d, vz, &dvz);
}
float fvz_wirer4(float s, float h, float sigma, float d) {
    float vz;
    half_segment<wire4>(s, h, sigma, d, vz, nullptr);
    return vz;
}
float fvz_wirer8(float s, float h, float sigma, float d) {
    float vz;
    half_segment<wire8>(s, h, sigma, d, vz, nullptr);
    return vz;
}

// ---- vertical magnetic dipoles ----------------------------------------------

namespace {

// e^-u I0(u) and e^-u I1(u) in 8 bytes: the library's functions while I0
// stays far from overflow, beyond that the asymptotic series (its terms
// still falling fast at u = 50).
void scaled_bessel01(double u, double& g0, double& g1) {
    if (u <= 50.0) {
        const double e = std::exp(-u);
        g0 = std::cyl_bessel_i(0.0, u) * e;
        g1 = std::cyl_bessel_i(1.0, u) * e;
        return;
    }
    double a0 = 1.0, a1 = 1.0, s0 = 1.0, s1 = 1.0;
    for (int k = 1; k <= 12; ++k) {
        const double odd = (2.0 * k - 1.0) * (2.0 * k - 1.0);
        // The factors are those of the large-argument expansion, with 4 n^2 = 0 for order 0 and 4
        // for order 1. At u = 100 the first corrections are 0.00125 and -0.00375.
        a0 *= -(0.0 - odd) / (8.0 * k * u);
        a1 *= -(4.0 - odd) / (8.0 * k * u);
        s0 += a0;
        s1 += a1;
    }
    const double c = 1.0 / std::sqrt(2.0 * std::numbers::pi * u);
    g0 = c * s0;
    g1 = c * s1;
}

}  // namespace

void vr_vmdhalf(float r, float theta, float& kr, float& dkr) {
    kr = dkr = 0.0f;
    // The direction from dipole to receiver is undefined at r = 0, and the powers of 1/r would
    // overflow, so the radial part is set to zero.
    if (r < 0.001f) return;
    const float rt = r * theta;
    const float u = rt * rt * 0.5f;
    const float r3 = r * r * r;
    // The leading term is proportional to u^2 and so to sigma^2, hence the factor 2 in dkr. At u =
    // 0.01 the first correction already lowers kr by about 1.9 per cent.
    if (u <= 0.01f) {
        const float g = 2.5132742E-6f * u * u / r3;
        kr = g * (1.0f - u * (1.875f - u * (1.75f - u * (1.09375f - u * 0.515625f))));
        dkr = 2.0f * g * (1.0f - u * (2.8125f - u * (3.5f - u * (2.734375f - u * (1.546875f - u * 0.68427736f)))));
        return;
    }
    // The bracket cancels to a part in u^2 (far out at early times u reaches
    // thousands), so it is formed in 8 bytes from 8-byte Bessel functions:
    // in 4 bytes the radial field of a receiver a few hundred metres from the
    // loop read a tenth off in the first microseconds.
    const double du = u;
    double G0, G1;
    scaled_bessel01(du, G0, G1);
    const double E = 2.5132742E-6 / static_cast<double>(r3);
    kr = static_cast<float>(E * du * ((2.0 * du + 1.0) * G0 - 2.0 * (du + 1.0 + 1.0 / du) * G1));
    dkr = static_cast<float>(E * ((4.0 * du * du * du + du * du + 2.0 * du + 2.0) * G1 -
                                  du * (4.0 * du * du - du + 1.0) * G0));
}

namespace {
float pow5(float v) { return v * v * v * v * v; }
}  // namespace

// kz is meant to be divided by sigma in vz_vmdloop, and dkz already contains the derivative of
// that 1/sigma. It is not sigma dkz/dsigma by itself, so the two must be used with the same outer
// factor.
void vz_vmdhalf(float r, float theta, float& kz, float& dkz) {
    const float a = r * theta;
    const float b = a * a;
    // Beyond a = 6 the kernel no longer depends on theta. Only the outer 1/sigma varies, so dkz =
    // -kz.
    if (a > 6.0f) {
        const float r5 = pow5(r);
        kz = -9.0f / r5;
        dkz = 9.0f / r5;
    } else if (a > 0.7f) {
        const float r5 = pow5(r);
        const float Q = kTwoOverSqrtPi * a * std::exp(-b);
        const float er = ferf(a);
        kz = -(9.0f * er - (4.0f * b * b + 6.0f * b + 9.0f) * Q) / r5;
        dkz = (9.0f * er - (4.0f * b * b * b + 6.0f * b + 9.0f) * Q) / r5;
    } else {
        // The closed form divides a small difference by r^5, so below a = 0.7 a series in b with
        // theta^5 in front is used. It has no division by r and stays finite for a dipole right at
        // the receiver. Up to a = 0.15 the constant last coefficients are enough.
        float P1 = 1.3333334f, P2 = 2.1818182f;
        if (a > 0.15f) {
            P1 = 1.3333334f - b * (0.4848485f - b * (0.12820514f - b * (0.026666667f - b * 0.0045751636f)));
            P2 = 2.1818182f - b * (0.7051282f - b * (0.17333333f - b * (0.034313727f - b * 0.005680869f)));
        }
        const float C = kTwoOverSqrtPi * pow5(theta);
        kz = C * (1.6f - b * (2.2857144f - b * P1));
        dkz = C * (2.4f - b * (5.714286f - b * (4.6666665f - b * P2)));
    }
}

void vxy_vmdloop(float x, float y, float Lx, float Ly, float t, float sigma,
                 float& vx, float& dvx, float& vy, float& dvy) {
    const float theta = std::sqrt(kMu0 * sigma / (4.0f * t));
    // x0 minus a node times Lx is the offset from that dipole to the receiver. Its sign matters
    // here, because xj / r and yi / r split the radial field into x and y parts.
    const float x0 = x + Lx / 2.0f, y0 = y + Ly / 2.0f;
    float Sx = 0.0f, Sdx = 0.0f, Sy = 0.0f, Sdy = 0.0f;
    for (int i = 0; i < 9; ++i) {
        const float yi = y0 - FWX9[i] * Ly;
        for (int j = 0; j < 9; ++j) {
            const float xj = x0 - FWX9[j] * Lx;
            const float r = std::sqrt(xj * xj + yi * yi);
            if (r < 0.001f) continue;  // a dipole on the receiver adds nothing
            float kr, dkr;
            vr_vmdhalf(r, theta, kr, dkr);
            const float w = FWW9[j] * FWW9[i];
            Sx += w * kr * xj / r;
            Sdx += w * dkr * xj / r;
            Sy += w * kr * yi / r;
            Sdy += w * dkr * yi / r;
        }
    }
    // This factor has no sigma in it, unlike the one in vz_vmdloop, so dkr can be summed as the
    // plain sigma derivative of kr.
    const float B = Lx * Ly / (kTwoPi * t);
    vx = B * Sx;
    dvx = B * Sdx;
    vy = B * Sy;
    dvy = B * Sdy;
}

void vz_vmdloop(float x, float y, float Lx, float Ly, float t, float sigma, float& vz, float& dvz) {
    const float theta = std::sqrt(kMu0 * sigma / (4.0f * t));
    const float x0 = x + Lx / 2.0f, y0 = y + Ly / 2.0f;
    float Sz = 0.0f, Sdz = 0.0f;
    for (int i = 0; i < 9; ++i) {
        const float yi = y0 - FWX9[i] * Ly;
        for (int j = 0; j < 9; ++j) {
            const float xj = x0 - FWX9[j] * Lx;
            const float r = std::sqrt(xj * xj + yi * yi);
            float kz, dkz;
            vz_vmdhalf(r, theta, kz, dkz);
            const float w = FWW9[j] * FWW9[i];
            Sz += w * kz;
            Sdz += w * dkz;
        }
    }
    const float B = Lx * Ly / (kTwoPi * sigma);
    vz = B * Sz;
    dvz = B * Sdz;
}

// Value-only twin of vz_vmdhalf with its own branch limits: erf(a) counts as 1 from a = 3.5 and
// the exponential goes at b = 36, that is a = 6. The small-a series has e^-b taken out, so its
// coefficients differ from those of kz though both start at 1.6.
float fvz_vmdhalf(float r, float theta) {
    const float a = r * theta;
    const float b = a * a;
    if (a > 3.5f) {
        if (b >= 36.0f) return -9.0f / pow5(r);
        return -(9.0f - kTwoOverSqrtPi * a * (4.0f * b * b + 6.0f * b + 9.0f) * std::exp(-b)) / pow5(r);
    }
    if (a > 0.7f)
        return -(9.0f * ferf(a) - kTwoOverSqrtPi * a * (4.0f * b * b + 6.0f * b + 9.0f) * std::exp(-b)) / pow5(r);
    return kTwoOverSqrtPi * pow5(theta) * std::exp(-b) *
           (1.6f - b * (0.6857143f + b * (0.15238096f + b * 0.02869955f)));
}

float fvz_vmdloop(float x, float y, float Lx, float Ly, float t, float sigma) {
    const float theta = std::sqrt(kMu0 * sigma / (4.0f * t));
    // The offsets have the opposite sign to those of vz_vmdloop. That does no harm, because only r
    // enters the vertical kernel and the five nodes are symmetric about the middle.
    const float x0 = x - Lx / 2.0f, y0 = y - Ly / 2.0f;
    float S = 0.0f;
    for (int i = 0; i < 5; ++i) {
        const float yi = y0 + kX5[i] * Ly;
        for (int j = 0; j < 5; ++j) {
            const float xj = x0 + kX5[j] * Lx;
            const float r = std::sqrt(xj * xj + yi * yi);
            S += kW5[j] * kW5[i] * fvz_vmdhalf(r, theta);
        }
    }
    return Lx * Ly / (kTwoPi * sigma) * S;
}

float fvz_inl_hs_step(float R, float t, float sigma) {
    const float R3 = R * R * R;
    // Just after the step the response sits at its early limit 3 / (sigma R^3), the same value the
    // last line gives for a > 4.5. Negative times give 0. Returning here also avoids dividing by t
    // = 0 below.
    if (t <= 1E-8f) return t >= 0.0f ? 3.0f / (sigma * R3) : 0.0f;
    const float a = R * std::sqrt(kMu0 * sigma / (4.0f * t));
    const float b = a * a;
    // The closed form cancels to order a^5 for small a, so that power is taken out and the rest
    // fitted by ratios of polynomials. All three start from N / D of about 0.9027 at b = 0.
    if (a < 1.5f) {
        float N, D;
        if (a < 0.25f) {
            N = 0.9027033f - 0.2937367f * b;
            D = 1.0f + 0.3888889f * b;
        } else if (a < 0.5f) {
            N = (0.032701194f * b - 0.2689133f) * b + 0.90270334f;
            D = (0.055868044f * b + 0.41638795f) * b + 1.0f;
        } else {
            N = (((0.0001375697f * b - 0.0033335248f) * b + 0.03821383f) * b - 0.23934847f) * b + 0.90270334f;
            D = (((0.00035427077f * b + 0.008281476f) * b + 0.08536874f) * b + 0.4491394f) * b + 1.0f;
        }
        return pow5(a) / (sigma * R3) * N / D;
    }
    if (a <= 4.5f) return (3.0f * ferf(a) - 1.1283792f * a * (2.0f * b + 3.0f) * std::exp(-b)) / (sigma * R3);
    return 3.0f / (sigma * R3);
}

namespace {

// Term ratio of the late-time series of the coincident loop; the integer
// products are formed in integers.
float col_term(float prev, float a2, int32_t k) {
    // From the leading 0.2 the first term is -0.2 a^2 * 30 / 21 = -0.286 a^2. The products stay
    // small for the k up to 32 used here, so they fit easily in 32 bits.
    const int32_t num = (4 * k + 2) * (2 * k + 3);
    const int32_t den = (k + 2) * k * (2 * k + 5);
    return -prev * a2 * static_cast<float>(num) / static_cast<float>(den);
}

float col_asymptote(float z) {
    return kColC[0] + z * (kColC[1] + z * (kColC[2] + z * (kColC[3] + z * kColC[4])));
}

}  // namespace

float fvz_col_hs_step(float R, float t, float sigma) {
    const float theta = std::sqrt(physical_constants::FMU0_FD * sigma / (4.0f * t));
    const float a = R * theta;
    if (a >= 1.0f) return 4.4546623E-6f * R * col_asymptote(1.0f / a) / t;
    std::array<float, 32> wrk{};
    int32_t nterm = 0;
    // sum leaves out the leading term 0.2, which is added at the end. Starting prev at 0.2 keeps
    // the first comparison from passing, since sum is then zero or negative.
    float sum = 0.0f, prev = 0.2f, T = 0.2f;
    const float a2 = a * a;
    for (int32_t k = 1; k <= 32; ++k) {
        T = col_term(T, a2, k);
        seriesr4euler(sum, T, k, nterm, wrk);
        if (std::fabs(prev - sum) < 1E-4f) break;
        prev = sum;
    }
    return 4.4546623E-6f * R * (a * a * a) * (0.2f + sum) / t;
}

// ---- loops ---------------------------------------------------------------------

void fxl_hs_step(float x, float y, float Lx, float Ly, float t, const std::array<int32_t, 3>& icmp,
                 float sigma, float& V, float& dV) {
    float vx = 0.0f, dvx = 0.0f, vy = 0.0f, dvy = 0.0f, vz = 0.0f, dvz = 0.0f;
    if (icmp[0] != 0) vx_loop(x, y, Lx, Ly, t, sigma, vx, dvx);
    if (icmp[1] != 0) vy_loop(x, y, Lx, Ly, t, sigma, vy, dvy);
    if (icmp[2] != 0) vz_loop(x, y, Lx, Ly, t, sigma, vz, dvz);
    // The result is the length of the field vector over the chosen components, so its sign is
    // lost. The derivative follows from V dV = the sum of v dv, and a vanishing V gives 0 in place
    // of a division by zero.
    V = std::sqrt(vx * vx + vy * vy + vz * vz);
    dV = V > 1E-30f ? (vx * dvx + vy * dvy + vz * dvz) / V : 0.0f;
}

namespace detail {

void horizontal_loop(int comp, float reach, wire_fn wire, float x, float y, float Lx, float Ly, float t,
                     float sigma, float& v, float& dv) {
    v = dv = 0.0f;
    // On this axis the two sides contribute equal and opposite amounts, so the component is zero
    // by symmetry.
    if (std::fabs(comp == 0 ? x : y) < 0.01f) return;
    if (std::fabs(x) > reach * Lx || std::fabs(y) > reach * Ly) {
        float vx, dvx, vy, dvy;
        vxy_vmdloop(x, y, Lx, Ly, t, sigma, vx, dvx, vy, dvy);
        v = comp == 0 ? vx : vy;
        dv = comp == 0 ? dvx : dvy;
        return;
    }
    // The wire kernels take d, while the dipole branch above works out its own theta from sigma
    // and t.
    const float d = t / (kMu0 * sigma);
    // Positions of the sides as seen from the receiver. For Lx = 100 and x = 20 they are x1 = -70
    // and x2 = 30.
    const float x1 = -Lx / 2.0f - x, x2 = Lx / 2.0f - x, y1 = -Ly / 2.0f - y, y2 = Ly / 2.0f - y;
    float v1, dv1, v2, dv2;
    if (comp == 0) {  // the sides along y, in axes turned by 90 degrees
        // The second wire has its ends swapped, so the current runs round the loop in one sense.
        // The kernel depends on the squared distance only, so without the swap opposite sides
        // would add where they have to subtract.
        wire(-y2, -y1, x1, t, d, v1, dv1);
        wire(-y1, -y2, x2, t, d, v2, dv2);
    } else {
        wire(x1, x2, y1, t, d, v1, dv1);
        wire(x2, x1, y2, t, d, v2, dv2);
    }
    v = v1 + v2;
    dv = dv1 + dv2;
}

}  // namespace detail

void vx_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vx, float& dvx) {
    detail::horizontal_loop(0, 1.0f, vy_wire, x, y, Lx, Ly, t, sigma, vx, dvx);
}

void vy_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vy, float& dvy) {
    detail::horizontal_loop(1, 1.0f, vy_wire, x, y, Lx, Ly, t, sigma, vy, dvy);
}

void vz_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vz, float& dvz) {
    // Beyond one side length from the centre the dipole grid replaces the wire formulas; a
    // position exactly at that distance still takes the wires.
    if (std::fabs(x) > Lx || std::fabs(y) > Ly) {
        vz_vmdloop(x, y, Lx, Ly, t, sigma, vz, dvz);
        return;
    }
    detail::vz_loop_wires(x, y, Lx, Ly, t, sigma, vz, dvz);
}

void detail::vz_loop_wires(float x, float y, float Lx, float Ly, float t, float sigma, float& vz, float& dvz) {
    vz = dvz = 0.0f;
    const float d = t / (kMu0 * sigma);
    const float x1 = -Lx / 2.0f - x, x2 = Lx / 2.0f - x, y1 = -Ly / 2.0f - y, y2 = Ly / 2.0f - y;
    const bool x0 = std::fabs(x) < 0.001f, y0 = std::fabs(y) < 0.001f;
    // The axes and the centre take the 8-byte half-segment as every other
    // position does: the 4-byte one loses digits near a wire, and at the
    // centre of a small loop at early times (where its series gives way to
    // its closed form) it is a few parts in ten thousand off.
    auto W = [&](float c, float s, float h) {
        float v, dv;
        vz_wirer8(s, h, sigma, d, v, dv);
        vz += c * v;
        dvz += c * dv;
    };
    // At the centre the eight terms fall into two groups of four equal ones, because the
    // half-segment is odd in both s and h.
    if (x0 && y0) {
        float a, da, b, db;
        vz_wirer8(x1, y2, sigma, d, a, da);
        vz_wirer8(y1, x2, sigma, d, b, db);
        vz = 4.0f * (a + b);
        dvz = 4.0f * (da + db);
    } else if (x0) {
        // On an axis x1 = -x2, so the two ends of a side along x give equal amounts once the minus
        // sign is counted. One call with weight 2 replaces both; the y0 branch does the same for
        // the sides along y.
        W(2.0f, x2, y1);
        W(2.0f, x1, y2);
        W(1.0f, -y2, x2);
        W(-1.0f, -y1, x2);
        W(1.0f, -y1, x1);
        W(-1.0f, -y2, x1);
    } else if (y0) {
        W(1.0f, x2, y1);
        W(-1.0f, x1, y1);
        W(1.0f, x1, y2);
        W(-1.0f, x2, y2);
        W(2.0f, -y2, x2);
        W(2.0f, -y1, x1);
    } else {
        // Each pair of lines is one side, as the difference between its two ends. The signs and
        // the order of the arguments carry the direction of the current, so they must be changed
        // together or not at all.
        W(1.0f, x2, y1);
        W(-1.0f, x1, y1);
        W(1.0f, x1, y2);
        W(-1.0f, x2, y2);
        W(1.0f, -y2, x2);
        W(-1.0f, -y1, x2);
        W(1.0f, -y1, x1);
        W(-1.0f, -y2, x1);
    }
}

void inl_hs_step(float Lx, float Ly, float t, float sigma, float& vz, float& dvz) {
    const float d = t / (kMu0 * sigma);
    float a, da;
    // In a square all eight half-segments are equal and one evaluation is enough. Sides that
    // differ by less than 1 cm count as a square of side Lx.
    if (std::fabs(Lx - Ly) < 0.01f) {
        vz_wirer4(-Lx / 2.0f, Lx / 2.0f, sigma, d, a, da);
        vz = 8.0f * a;
        dvz = 8.0f * da;
        return;
    }
    // The same sum as the centre case of vz_loop_wires, but with the 4-byte half-segment.
    float b, db;
    vz_wirer4(-Lx / 2.0f, Ly / 2.0f, sigma, d, a, da);
    vz_wirer4(-Ly / 2.0f, Lx / 2.0f, sigma, d, b, db);
    vz = 4.0f * (a + b);
    dvz = 4.0f * (da + db);
}

void col_hs_step(float R, float t, float sigma, float& V, float& dV) {
    const float theta = std::sqrt(physical_constants::FMU0_FD * sigma / (4.0f * t));
    const float a = R * theta;
    // The change to the asymptotic form is at a = 1.5 here but at a = 1 in fvz_col_hs_step, so
    // between the two the routines use different expansions.
    if (a >= 1.5f) {
        const float z = 1.0f / a;
        const float b = 4.4546623E-6f * R / t;
        V = b * col_asymptote(z);
        // z is proportional to sigma^-0.5, so the term in z^n takes the factor -n/2; the constant
        // term drops out.
        dV = b * (-0.5f * z * (kColC[1] + z * (2.0f * kColC[2] + z * (3.0f * kColC[3] + z * 4.0f * kColC[4]))));
        return;
    }
    std::array<float, 32> w1{}, w2{};
    int32_t n1 = 0, n2 = 0;
    float s1 = 0.0f, s2 = 0.0f, prev = 0.2f, T = 0.2f;
    const float a2 = a * a;
    for (int32_t k = 1; k <= 32; ++k) {
        T = col_term(T, a2, k);
        seriesr4euler(s1, T, k, n1, w1);
        // Together with the a^3 in front, term k goes as a^(2k+3) and a as sqrt(sigma), so its
        // derivative is (2k+3)/2 times the term. The halves are taken out into the 0.5 of dV, and
        // the leading 0.2 gets the factor 3.
        seriesr4euler(s2, static_cast<float>(2 * k + 3) * T, k, n2, w2);
        // Only the value's sum is tested, so the derivative's sum stops at the same term. Each sum
        // needs its own workspace and counter, because the Euler table may grow differently for
        // the two.
        if (std::fabs(prev - s1) < 1E-5f) break;
        prev = s1;
    }
    const float b = 4.4546623E-6f * R * (a * a * a) / t;
    V = b * (0.2f + s1);
    dV = 0.5f * b * (3.0f * 0.2f + s2);
}

}  // namespace hs_dbdt
