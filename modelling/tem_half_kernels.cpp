// Pointwise half-space formulas and special functions of tem_half.
#include <algorithm>
#include <cmath>

#include "common/physical_constants.h"
#include "modelling/tem_half.h"
#include "modelling/zops.h"

namespace tem_half {

namespace {

// Evaluates closed-form responses of a uniform ground at a single distance, time or frequency,
// without keeping state between calls. The time-domain kernels reduce distance, time and
// conductivity to the dimensionless u = theta2 r^2 and pick a formula by its size: an early-time
// expansion when u is large, the closed form between, a polynomial or rational fit when u is small
// and the closed form's terms nearly cancel. The closed forms draw on ferf, fbessi0 and fbessi1.
// In the frequency domain the radial field goes through besselik, which takes its moderate
// arguments from kelvin. A branch limit and the formulas on both sides of it belong together:
// moving one alone leaves a step in the response.
constexpr float MU0 = physical_constants::FMU0;
// Read by the two frequency-domain functions only; the time-domain kernels use MU0, so a change
// here leaves their results alone.
constexpr float MU0_FD = physical_constants::FMU0_FD;
constexpr float SQRT_PI = 1.7724539f;
constexpr float TWO_OVER_SQRT_PI = 1.1283792f;

// The inverse square of the diffusion length, falling as 1/t. With sigma = 0.01 and t = 1e-3 it is
// about 3.14e-6 per m^2, so r = 100 gives u = 0.031 (late time) and r = 4000 gives u = 50 (early
// time). Kernels that test 4t/(mu0 sigma r^2) instead are testing 1/u.
float theta2(float t, float sigma) { return MU0 * sigma / (4.0f * t); }

// The rational form of the vertical element and central-loop brackets.
float ratio_nd(float u) {
    // At u = 0 the ratio is 0.9027033, the factor of X^5 that remains once the lower powers of the
    // bracket have cancelled. The callers supply X^5 and exp(-u) themselves.
    const float n = 0.9027033f - u * (0.0606859f - u * (0.00876574f + 0.000150889f * u));
    const float d = 1.0f - u * (0.3529411f - u * (0.04705882f - 0.002413273f * u));
    return n / d;
}

float pow5(float x) {
    const float x2 = x * x;
    return x2 * x2 * x;
}

}  // namespace

// ---- special functions ----

float ferf(float x) {
    // The fit covers erfc of |x|; a negative x is reflected through erfc(-z) = 2 - erfc(z).
    // Because erf comes out as 1 - erfc, its error near 0 is absolute and not fractional, one
    // reason the kernels leave their erf forms for series or rational ones at small X.
    const float z = std::fabs(x);
    const float t = 1.0f / (1.0f + 0.5f * z);
    const float p =
        -1.26551223f +
        t * (1.00002368f +
             t * (0.37409196f +
                  t * (0.09678418f +
                       t * (-0.18628806f +
                            t * (0.27886807f + t * (-1.13520398f + t * (1.48851587f + t * (-0.82215223f + t * 0.17087277f))))))));
    const float erfc_abs = t * std::exp(-z * z + p);
    const double erfc = x >= 0.0f ? static_cast<double>(erfc_abs) : 2.0 - static_cast<double>(erfc_abs);
    return static_cast<float>(1.0 - erfc);
}

float fbessi0(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return static_cast<float>(
            1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.360768e-1 + y * 0.45813e-2))))));
    }
    const double y = 3.75 / ax;
    // The exponential is taken in single precision and overflows for |x| above about 88. Kernels
    // here that multiply by exp(-z) change to an expansion well before that: the largest z they
    // pass is about 30, from fvrvmdhalfz0.
    const float scale = std::exp(std::fabs(x)) / std::sqrt(std::fabs(x));
    const double p =
        0.39894228 +
        y * (0.1328592e-1 +
             y * (0.225319e-2 +
                  y * (-0.157565e-2 +
                       y * (0.916281e-2 + y * (-0.2057706e-1 + y * (0.2635537e-1 + y * (-0.1647633e-1 + y * 0.392377e-2)))))));
    return static_cast<float>(scale * p);
}

float fbessi1(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    double r;
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        r = ax * (0.5 + y * (0.87890594 +
                             y * (0.51498869 + y * (0.15084934 + y * (0.2658733e-1 + y * (0.301532e-2 + y * 0.32411e-3))))));
    } else {
        const double y = 3.75 / ax;
        double a = 0.2282967e-1 + y * (-0.2895312e-1 + y * (0.1787654e-1 - y * 0.420059e-2));
        a = 0.39894228 + y * (-0.3988024e-1 + y * (-0.362018e-2 + y * (0.163801e-2 + y * (-0.1031555e-1 + y * a))));
        const float scale = std::exp(std::fabs(x)) / std::sqrt(std::fabs(x));
        r = scale * a;
    }
    // I1 is odd: the fits above work on |x| and the sign is put back here.
    return static_cast<float>(x < 0.0f ? -r : r);
}

float fasinh(float x) {
    const float a = std::fabs(x);
    // Taking the logarithm for |x| and restoring the sign afterwards avoids the cancellation that
    // x + sqrt(x^2 + 1) suffers for a large negative x.
    const float v = std::log(a + std::sqrt(x * x + 1.0f));
    return x >= 0.0f ? v : -v;
}

// Fills K with ber, bei, ker, kei of order 0 in entries 0 to 3 and of order 1 in entries 4 to 7;
// besselik relies on this order. Below 8 the order-1 values come from the derivatives of the
// order-0 series, from 8 on each order has its own asymptotic sum.
void kelvin(double x, std::array<double, 8>& K) {
    K.fill(0.0);
    if (!(x > 0.0)) return;
    constexpr double PI4 = 0.7853981633974483;
    if (x < 8.0) {
        const double h = x / 2.0, q = h * h * h * h;
        // a1 and a2 are the running terms of ber and bei, and h1 and h2 the harmonic sums that
        // weight them for ker and kei: 1 + 1/2 and 1 at the start, 1 + 1/2 + 1/3 + 1/4 and 1 + 1/2
        // + 1/3 after the pass m = 2.
        double a1 = -q / 4.0, a2 = h * h, h1 = 1.5, h2 = 1.0;
        double sber = a1, sbei = a2, sker = a1 * h1, skei = a2 * h2;
        // The same scheme for the x-derivatives: b1 and b2 are the terms of ber' and bei', c1 and
        // c2 those of ker' and kei' before their power and harmonic factors.
        double b1 = -h * h * h / 2.0, b2 = h, c1 = -h * h * h / 4.0, c2 = h;
        double sberd = b1, sbeid = b2, skerd = 2.0 * c1 * h1, skeid = c2;
        for (int m = 2;; ++m) {
            const double d = 2.0 * m;
            // Each term follows from the one before it, so no factorial or high power is formed.
            // For m = 2 the factor is -q/(4*3)^2 = -q/144; the squared denominators outgrow q,
            // which stays below 256 for x < 8.
            const double g1 = -q / ((d * (d - 1.0)) * (d * (d - 1.0)));
            const double g2 = -q / (((d - 1.0) * (d - 2.0)) * ((d - 1.0) * (d - 2.0)));
            a1 *= g1;
            a2 *= g2;
            h1 += 1.0 / (d - 1.0) + 1.0 / d;
            h2 += 1.0 / (d - 2.0) + 1.0 / (d - 1.0);
            const double tker = a1 * h1, tkei = a2 * h2;
            b1 *= -q / ((d - 2.0) * (d - 1.0) * (d - 1.0) * d);
            b2 *= -q / ((d - 2.0) * (d - 2.0) * (d - 1.0) * (d - 3.0));
            c1 *= g1;
            c2 *= g2;
            const double tkerd = d * c1 * h1, tkeid = (d - 1.0) * c2 * h2;
            sber += a1;
            sbei += a2;
            sker += tker;
            skei += tkei;
            sberd += b1;
            sbeid += b2;
            skerd += tkerd;
            skeid += tkeid;
            const double lim = 5e-15;
            // The limit is absolute and all eight terms have to meet it, since the series do not
            // shrink at the same pace.
            if (std::fabs(a1) <= lim && std::fabs(a2) <= lim && std::fabs(tker) <= lim && std::fabs(tkei) <= lim &&
                std::fabs(b2) <= lim && std::fabs(b1) <= lim && std::fabs(tkerd) <= lim && std::fabs(tkeid) <= lim)
                break;
        }
        const double ber = 1.0 + sber, bei = sbei;
        const double L = 0.1159315156584124 - std::log(x);
        const double ker = L * ber + PI4 * bei + sker;
        const double kei = L * bei - PI4 * ber + skei;
        const double berd = sberd, beid = sbeid;
        // The product rule on L ber gives the extra -ber/x, as L contains -log(x); keid gets
        // -bei/x in the same way.
        const double kerd = L * berd - ber / x + PI4 * beid + skerd;
        const double keid = L * beid - bei / x - PI4 * berd + skeid;
        const double s = 0.7071067811865475;
        // Order 1 follows from the order-0 derivatives: ber1 = (ber' - bei')/sqrt(2) and bei1 =
        // (ber' + bei')/sqrt(2), likewise for ker1 and kei1.
        K = {ber, bei, ker, kei, s * (berd - beid), s * (berd + beid), s * (kerd - keid), s * (kerd + keid)};
        return;
    }
    // Cosines, and in SN sines, of k times 45 degrees for k = 1 to 8. They repeat after eight
    // terms, so k = 9 uses entry 0 again.
    static constexpr std::array<double, 8> CN = {0.7071067811865476, 0.0, -0.7071067811865476, -1.0,
                                                 -0.7071067811865476, 0.0, 0.7071067811865476, 1.0};
    static constexpr std::array<double, 8> SN = {0.7071067811865476, 1.0, 0.7071067811865476, 0.0,
                                                 -0.7071067811865476, -1.0, -0.7071067811865476, 0.0};
    const double b = 0.7071067811865475 * x;
    const double f1 = 1.2533141373155 * std::exp(-b) / std::sqrt(x);
    // The small addend keeps the denominator above zero when exp(-b) underflows, which limits this
    // growing factor to about 1e38.
    const double f2 = 1.0 / (2.506628274631001 * std::sqrt(x) * std::exp(-b) + 1e-38);
    // The asymptotic terms shrink only until k is near 2x, so the sum is not carried past that: 16
    // terms at x = 8, 25 at x = 12.7, and 30 from x = 15 on.
    const int nterms = x >= 15.0 ? 30 : static_cast<int>(2.0 * x);
    for (int nu = 0; nu <= 1; ++nu) {
        const double beta = b + PI4 * (2.0 * nu - 0.5), gamma = beta + PI4;
        const double c1 = std::cos(beta), s1 = std::sin(beta), c2 = std::cos(gamma), s2 = std::sin(gamma);
        double u = 1.0, v = 1.0, sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
        double la = 0.0, lb = 0.0, lc = 0.0, ld = 0.0;  // the terms of the previous pass
        for (int k = 1; k <= nterms; ++k) {
            const double odd = 2.0 * k - 1.0;
            // 4 nu serves as the 4 nu^2 of the Hankel expansion, equal for the orders 0 and 1
            // only; another order needs the square. v alternates in sign and feeds the growing
            // pair ber and bei, u feeds ker and kei.
            const double f = (4.0 * nu - odd * odd) / (8.0 * x * k);
            const double vn = -v * f;
            if (std::fabs(vn) > std::fabs(v)) {
                sa -= la;
                sb -= lb;
                sc -= lc;
                sd -= ld;
                break;
            }
            v = vn;
            u = u * f;
            const size_t j = static_cast<size_t>((k - 1) % 8);  // k mod 8, 8 for 0: index j-1
            la = v * CN[j];
            lb = u * CN[j];
            lc = v * SN[j];
            ld = u * SN[j];
            sa += la;
            sb += lb;
            sc += lc;
            sd += ld;
        }
        sa += 1.0;
        sb += 1.0;
        const double ker = f1 * (sb * c2 - sd * s2);
        const double kei = f1 * (-sb * s2 - sd * c2);
        // bei and ber each include a share of ker or kei divided by pi, so the decaying pair has
        // to be computed first.
        const double bei = f2 * (sa * s1 - sc * c1) + ker * 0.3183098861837907;
        const double ber = f2 * (sa * c1 + sc * s1) - kei * 0.3183098861837907;
        const size_t o = static_cast<size_t>(4 * nu);
        K[o] = ber;
        K[o + 1] = bei;
        K[o + 2] = ker;
        K[o + 3] = kei;
    }
}

void besselik(float x, zfloat& ZI0K0, zfloat& ZI1K1, zdouble& ZI0, zdouble& ZI1, zdouble& ZK0, zdouble& ZK1,
              zfloat* ZI2K2) {
    using modelling::zops::mul;
    if (x > 40.0f) {
        const zfloat w(x, x);
        // The large-argument expansion gives the products I K directly in powers of 1/(2w)^2, with
        // no growing and decaying exponentials to multiply. The factors 0 - n^2, 4 - n^2 and 16 -
        // n^2 below belong to orders 0, 1 and 2.
        const zfloat W = 4.0f * mul(w, w);
        zfloat t0(1.0f), t1(1.0f), t2(1.0f), p0(1.0f), p1(1.0f), p2(1.0f);
        auto rel = [](zfloat t, zfloat p) { return std::abs(zdouble(t)) / std::abs(zdouble(p)); };
        for (int n = 1;; n += 2) {
            const zfloat f(zdouble(-n) / (static_cast<double>(n + 1) * zdouble(W)));
            const float n2 = static_cast<float>(n * n);
            t0 = -n2 * mul(t0, f);
            t1 = (4.0f - n2) * mul(t1, f);
            t2 = (16.0f - n2) * mul(t2, f);
            p0 += t0;
            p1 += t1;
            p2 += t2;
            // Written as a negated comparison so that a NaN ratio ends the loop too.
            if (!(rel(t0, p0) > 1e-6 || rel(t1, p1) > 1e-6 || rel(t2, p2) > 1e-6)) break;
            if (n > 10000) break;  // the terms of a finite x always fall below the test long before
        }
        const zfloat inv2w = modelling::zops::inv(2.0f * w);
        ZI0K0 = mul(p0, inv2w);
        ZI1K1 = mul(p1, inv2w);
        if (ZI2K2) *ZI2K2 = mul(p2, inv2w);
        return;
    }
    // With y = x sqrt(2), y exp(i pi/4) equals x(1 + i), so ber + i bei at y is I0(w) and ker + i
    // kei is K0(w).
    const float y = x * 1.4142135f;
    std::array<double, 8> k;
    kelvin(static_cast<double>(y), k);
    ZI0K0 = zfloat(zdouble(k[0], k[1]) * zdouble(k[2], k[3]));
    // The order-1 Kelvin pairs are i I1 and -i K1; the two rotations cancel in the product, which
    // can be formed without undoing them.
    ZI1K1 = zfloat(zdouble(k[4], k[5]) * zdouble(k[6], k[7]));
    // The single functions are rounded to single precision although they are returned as doubles;
    // the products above are formed from the unrounded values.
    auto r32 = [](double a, double b) { return zdouble(static_cast<float>(a), static_cast<float>(b)); };
    ZI0 = r32(k[0], k[1]);
    ZK0 = r32(k[2], k[3]);
    // Undoes the rotation: I1 = bei1 - i ber1 and K1 = -kei1 + i ker1.
    ZI1 = r32(k[5], -k[4]);
    ZK1 = r32(-k[7], k[6]);
}

// ---- wire-element kernels ----

float fvyhedhalfz0(float r, float t, float sigma) {
    if (r < 1e-6f || t < 1e-16f || sigma < 1e-7f) return 0.0f;
    const float th2 = theta2(t, sigma);
    const float u = th2 * r * r;
    const float a = -MU0 * th2 / (12.566371f * t);
    // As u goes to 0 the closed form below needs (2/u) I1(u/2), a quotient of two vanishing
    // numbers; the series replaces it and starts from the limit 1/2.
    if (u < 1.0f) {
        const float s =
            0.5f -
            u * (0.25f - u * (0.046875f - u * (0.0078125f - u * (0.00081380206f - u * (8.138021e-5f - u * (5.9339736e-6f - 4.2385525e-7f * u))))));
        return a * std::exp(-u / 2.0f) * s;
    }
    // Here I0 and I1 are nearly equal and their difference is expanded instead. The result is
    // positive, while the small-u branch is negative: the across-wire response changes sign as
    // time passes.
    if (u >= 30.0f) {
        const float v = 1.0f / u;
        const float th = std::sqrt(th2);
        return (th / (5.5683284f * sigma * r * r * r)) *
               (1.0f - v * (2.25f + v * (2.34375f + v * (5.7421875f + v * (20.76416f + 17.764893f * v)))));
    }
    const float z = u / 2.0f;
    return a * std::exp(-z) * (fbessi0(z) - (1.0f + 2.0f / u) * fbessi1(z));
}

float fvzhedhalfz0(float y, float r, float t, float sigma) {
    if (r < 1e-6f || t <= 1e-16f || sigma < 1e-7f) return 0.0f;
    const float th2 = theta2(t, sigma);
    const float u = th2 * r * r;
    const float X = std::sqrt(th2) * r;
    const float c = y / (6.2831855f * sigma * pow5(r));
    // The rational form holds to 1e-6 below X = 1 but falls to 1e-4 off at
    // 1.6; the closed form loses no more than that to cancellation from
    // X = 1 up. Far from a large loop the half-space field is the small
    // difference of its sides and of the layered correction, and 1e-4 of a
    // side was 1.5e-3 of the field there.
    if (X < 1.0f) return c * pow5(X) * std::exp(-u) * ratio_nd(u);
    // At u = 32 the erf is 1 and the exponential about 1e-14, so the bracket is 3 to single
    // precision.
    if (u >= 32.0f) return 3.0f * c;
    return c * (3.0f * ferf(X) - TWO_OVER_SQRT_PI * X * (2.0f * u + 3.0f) * std::exp(-u));
}

float fbyhedhalfz0(float r, float t, float sigma) {
    if (r < 1e-6f || sigma < 1e-7f) return 0.0f;
    const float th2 = theta2(t, sigma);
    const float u = th2 * r * r;
    // This is 1/u. At t = 0 it is 0 and the first branch returns a zero field, so a zero time
    // needs no guard of its own; u is infinite then but is not used.
    const float w = std::fabs(4.0f * t / (MU0 * sigma * r * r));
    const float a = -MU0 / (6.2831855f * r * r);
    if (w <= 0.05f)
        return a * (std::sqrt(w) / SQRT_PI) *
               (1.0f - w * (0.75f + w * (0.46875f + w * (0.8203125f + w * (2.307129f + 8.882446f * w)))));
    if (u < 2.0f)
        return a * u * (0.25f - u * (0.0070737717f - u * (0.0037933756f - 8.625539e-5f * u))) /
               (1.0f + u * (0.4717049f + u * (0.09477596f + u * (0.009797399f + 0.00045159317f * u))));
    const float z = u / 2.0f;
    return a * std::exp(-z) * fbessi1(z);
}

float fbzhedhalfz0(float y, float r, float t, float sigma) {
    if (r < 1e-6f || sigma < 1e-7f) return 0.0f;
    const float th2 = theta2(t, sigma);
    const float u = th2 * r * r;
    const float w = std::fabs(4.0f * t / (MU0 * sigma * r * r));
    const float g = MU0 * y / (12.566371f * r * r * r);
    // At t = 0 this leaves g, the static field of the wire element. The limit means u of at least
    // 12.5, where erf is 1 within single precision's reach of the result and the exponential term
    // is negligible.
    if (w <= 0.08f) return g * (1.0f - 1.5f * w);
    const float th = std::sqrt(th2);
    if (u < 2.0f)
        return (MU0 * y * th * th2 / 12.566371f) * (0.30090111f + u * (0.01172885f + 0.0037125738f * u)) /
               (1.0f + u * (0.46755052f + u * (0.09366936f + u * (0.009735761f + 0.0004575565f * u))));
    const float X = th * r;
    return g * ((1.0f - 1.5f / u) * ferf(X) + (3.0f / (SQRT_PI * X)) * std::exp(-u));
}

// ---- central loop, late times ----

float fvzinlhalfz0(float a, float t, float sigma) {
    // There are no argument guards here: a, t and sigma must be positive.
    const float k = 1.0f / (MU0 * sigma * a * a * a);
    const float X = std::sqrt(theta2(t, sigma)) * a;
    const float u = X * X;
    if (X < 0.25f) return k * pow5(X) * (0.9027033f - 0.2937367f * u) / (1.0f + 0.3888889f * u);
    if (X < 1.6f) return k * pow5(X) * std::exp(-u) * ratio_nd(u);
    return k * (3.0f * ferf(X) - TWO_OVER_SQRT_PI * X * (3.0f + 2.0f * u) * std::exp(-u));
}

float fvzlatetime(float t, float sigma) {
    if (t < 1e-14f || sigma < 1e-7f) return 0.0f;
    const float s = MU0 * sigma / 3.1415927f;
    const float t2 = t * t;
    // Falls as t^(-5/2): doubling t divides it by about 5.7. It is 1.5/t times fbzlatetime, the
    // negative time derivative of that field, so the two constants must be kept in step.
    return 6.283186e-8f * std::sqrt((s * s * s) / (t2 * t2 * t));
}

float fbzlatetime(float t, float sigma) {
    if (t < 1e-16f || sigma < 1e-7f) return 0.0f;
    const float s = MU0 * sigma / 3.1415927f;
    return 4.1887905e-8f * std::sqrt((s * s * s) / (t * t * t));
}

// ---- frequency domain ----

zfloat zhzvmdhalfz0(float r, float sigma, float omega) {
    using modelling::zops::mul;
    const zfloat zeta(0.0f, MU0_FD * sigma * omega * r * r);
    const zfloat k = std::sqrt(zeta);
    const float c = -(0.079577476f / (r * r * r));
    // For small zeta the bracket loses its leading terms twice, within 9 - poly exp(-k) and again
    // against the -1 that removes the static field. The series below starts at zeta/4 and gives
    // exactly 0 for zero conductivity or frequency.
    if (zeta.imag() > 0.2f) {
        const zfloat two_over_zeta(zdouble(2.0) / zdouble(zeta));
        const zfloat k2 = mul(k, k);
        const zfloat poly = 9.0f + 9.0f * k + 4.0f * k2 + mul(k2, k);
        const zfloat inner = mul(two_over_zeta, 9.0f - mul(poly, std::exp(-k))) - 1.0f;
        return c * inner;
    }
    const zfloat s = 0.25f + mul(k, -0.26666668f + mul(k, 0.125f + mul(k, -0.03809524f + 0.008680556f * k)));
    return c * mul(zeta, s);
}

zfloat zhrvmdhalfz0(float r, float sigma, float omega) {
    const zfloat zeta(0.0f, MU0_FD * sigma * omega);
    const zfloat k = std::sqrt(zeta);
    // k has equal real and imaginary parts, so k r/2 = x(1 + i), the argument form besselik
    // expects. r, sigma and omega must be positive, since the recurrences below divide by w.
    const float x = k.real() * r / 2.0f;
    zfloat i0k0, i1k1, i2k2;
    zdouble i0, i1, k0, k1;
    besselik(x, i0k0, i1k1, i0, i1, k0, k1, &i2k2);
    zdouble diff;
    if (x > 40.0f) {
        // Above 40 besselik fills the I2 K2 product but not the single functions; at or below 40
        // it is the reverse, so this limit has to equal the one in besselik.
        diff = zdouble(i1k1) - zdouble(i2k2);
    } else {
        const zdouble w(x, x);
        const zdouble i2 = i0 - (2.0 / w) * i1;
        const zdouble k2 = k0 + (2.0 / w) * k1;
        diff = zdouble(i1k1) - i2 * k2;
    }
    return zfloat((0.079577476 / r) * zdouble(zeta) * diff);
}

// ---- vertical-dipole kernels ----

float fvrvmdhalfz0(float r, float t, float sigma) {
    if (r < 1e-6f || t < 0.0f || sigma < 1e-7f) return 0.0f;
    const float u = 4.0f * t / (MU0 * sigma * r * r);
    // The limit corresponds to m of about 60. The early-time value is negative and the late-time
    // series below is positive, with the sign change in the Bessel branch.
    if (u <= 0.01667f)
        return -(3.7699115e-6f * std::sqrt(u) / (22.273314f * r * r * r * t)) *
               (1.0f - u * (3.75f + u * (5.46875f + u * (17.2265625f + u * (22.840576f + 23.686523f * u)))));
    const float th2 = theta2(t, sigma);
    const float m = th2 * r * r;
    const float c = MU0 * th2 / (6.2831855f * r * t);
    if (m > 1.0f) {
        const float z = m / 2.0f;
        return c * std::exp(-z) * ((m + 1.0f) * fbessi0(z) - (m + 2.0f + 4.0f / m) * fbessi1(z));
    }
    // As m goes to 0 the Bessel bracket becomes 1 - 1, with m/2 left over; the series holds that
    // remainder with the factor m taken out.
    const float p =
        0.5f - m * (0.21875f -
                    m * (0.046875f -
                         m * (0.0071614585f - m * (8.1380206e-4f - m * (7.6293945e-5f - m * (5.9339736e-6f - 4.0266249e-7f * m))))));
    return c * m * std::exp(-m / 2.0f) * p;
}

float fvzvmdhalfz0(float r, float t, float sigma) {
    if (sigma < 1e-7f) return 0.0f;
    if (r < 1e-4f) {
        if (!(t > 1e-16f)) return 0.0f;
        const float th2 = theta2(t, sigma);
        const float th = std::sqrt(th2);
        // The limit for r going to 0, equal to the series at the end of this function with s = 0;
        // the forms between divide by r^5.
        return 8.0f * th * (th2 * th2) / (5.0f * sigma * 3.1415927f * SQRT_PI);
    }
    const float th2 = theta2(t, sigma);
    const float x2 = th2 * r * r;
    // Early time: erf is 1 and the exponential has died out, so the value no longer depends on t.
    // It is negative, whereas the series for small x2 starts positive.
    if (x2 > 20.0f) return -9.0f / (6.2831855f * sigma * pow5(r));
    if (x2 > 0.5f) {
        const float X = std::sqrt(x2);
        return -(1.0f / (6.2831855f * sigma * pow5(r))) *
               (9.0f * ferf(X) - TWO_OVER_SQRT_PI * X * (9.0f + 6.0f * x2 + 4.0f * x2 * x2) * std::exp(-x2));
    }
    const float s = x2;
    const float q =
        3.2f -
        s * (4.5714288f -
             s * (2.6666667f -
                  s * (0.969697f -
                       s * (0.25641027f - s * (0.053333335f - s * (0.0091765877f - s * (0.0012896826f - 1.984127e-4f * s)))))));
    return pow5(std::sqrt(th2)) / (11.136657f * sigma) * q;
}

float fbrvmdhalfz0(float r, float t, float sigma) {
    if (r < 1e-6f || sigma < 1e-7f) return 0.0f;
    const float u = std::fabs(4.0f * t / (MU0 * sigma * r * r));
    if (u < 0.0333f)
        return (3.7699115e-6f * std::sqrt(u) / (6.2831855f * r * r * r * SQRT_PI)) *
               (1.0f - u * (1.25f + u * (1.09375f + u * (2.4609375f + 8.4594727f * u))));
    const float th2 = theta2(t, sigma);
    const float m = th2 * r * r;
    const float c = MU0 * th2 / (6.2831855f * r);
    if (m > 1.0f) {
        const float z = m / 2.0f;
        // The bracket also tends to 1 - 1 for small m; its remainder m/4 is the start of the
        // series below.
        return c * std::exp(-z) * ((1.0f + 4.0f / m) * fbessi1(z) - fbessi0(z));
    }
    const float p =
        0.25f - m * (0.03125f -
                     m * (0.0078125f - m * (6.5104169e-4f - m * (8.1380211e-5f - m * (5.0862632e-6f - 4.2385525e-7f * m)))));
    return c * m * std::exp(-m / 2.0f) * p;
}

float fbzvmdhalfz0(float r, float t, float sigma) {
    if (sigma < 1e-7f) return 0.0f;
    if (r < 1e-4f) {
        if (!(t > 1e-16f)) return 0.0f;
        const float th2 = theta2(t, sigma);
        return 5.0265485e-6f * std::sqrt(th2) * th2 / 83.524925f;
    }
    const float c = MU0 / (12.566371f * std::max(1e-9f, r * r * r));
    const float u = std::fabs(4.0f * t / (MU0 * sigma * r * r));
    // With x2 = 1/u of at least 16 the erf is 1 and the exponential is dropped. At t = 0 this
    // gives -c, the static field of the dipole.
    if (u <= 0.062f) return c * (4.5f * u - 1.0f);
    const float X = std::sqrt(theta2(t, sigma)) * r;
    const float x2 = X * X;
    if (X > 0.95f)
        return c * ((4.5f / x2 - 1.0f) * ferf(X) - 0.56418955f * (9.0f / X + 4.0f * X) * std::exp(-x2));
    // Below X = 0.95 the terms in 1/X^2 and 1/X nearly cancel, so the remaining X^3 is factored
    // out; the last line is the shorter fit for X up to 0.1.
    if (X > 0.1f)
        return c * X * x2 * (0.60180223f - x2 * (0.1587448f - 0.0020480575f * x2)) /
               (1.0f + x2 * (0.59336048f + x2 * (0.15485507f + x2 * (0.021828555f + 0.0014870637f * x2))));
    return c * X * x2 * 0.60180217f / (1.0f + x2 * (0.85714281f + 0.37755099f * x2));
}

}  // namespace tem_half
