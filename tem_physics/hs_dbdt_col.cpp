// A coincident or single loop measures the flux of its own field through
// its own area: the vertical field averaged over the loop. Seen as an area
// of vertical dipoles, that is the field of one dipole at the distance
// between two points of the rectangle, averaged over all pairs: a single
// integral over the distance with the density of the distance between two
// points of a rectangle. Over a half-space the part of that integral up to
// the shorter side has a closed form (the density is a cubic there and the
// dipole's field a combination of erf and Gaussian terms), the rest is a
// short quadrature of the dipole's closed form.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "common/physical_constants.h"
#include "tem_physics/hs_dbdt_engine.h"

namespace tem_physics::hs_dbdt {

namespace {

constexpr double kMu0 = physical_constants::DMU0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTwoBySqrtPi = 2.0 / 1.7724538509055160273;

// The dipole's field over a half-space at x = theta rho, theta =
// sqrt(mu0 sigma/(4 t)), is -theta^5 g5(x)/(2 pi sigma) with g5(x) = f(x)/x^5,
//   f(x) = 9 erf(x) - (2/sqrt pi) x (9 + 6 x^2 + 4 x^4) e^(-x^2),
// and f'(x) = (16/sqrt pi) x^4 (x^2 - 1) e^(-x^2). Below x = 0.5 the terms of
// f cancel to its fifth power, so f is summed from its series there: the
// coefficient of x^(2m+1) is (2/sqrt pi) [(-1)^m/m! (9/(2m+1) - 9) +
// 6 (-1)^m/(m-1)! - 4 (-1)^m/(m-2)!], zero for m < 2.
constexpr int kTerms = 16;
constexpr double kSeriesBelow = 0.5;

constexpr std::array<double, kTerms> series_coefficients() {
    std::array<double, kTerms> c{};  // c[k]: the coefficient of x^(2k+5)
    double fact = 1.0, fact1 = 1.0, fact2 = 1.0;  // m!, (m-1)!, (m-2)!
    for (int m = 2; m < kTerms + 2; ++m) {
        fact2 = m == 2 ? 1.0 : fact2 * (m - 2);
        fact1 = m == 2 ? 1.0 : fact1 * (m - 1);
        fact = fact1 * m;
        const double sign = m % 2 == 0 ? 1.0 : -1.0;
        c[m - 2] = kTwoBySqrtPi * sign * ((9.0 / (2 * m + 1) - 9.0) / fact + 6.0 / fact1 - 4.0 / fact2);
    }
    return c;
}
constexpr std::array<double, kTerms> kSeries = series_coefficients();

double f_full(double x) {
    const double x2 = x * x;
    return 9.0 * std::erf(x) - kTwoBySqrtPi * x * (9.0 + x2 * (6.0 + 4.0 * x2)) * std::exp(-x2);
}

// f(x)/x^5.
double g5(double x) {
    if (x >= kSeriesBelow) return f_full(x) / std::pow(x, 5);
    const double x2 = x * x;
    double s = 0.0;
    for (int k = kTerms - 1; k >= 0; --k) s = s * x2 + kSeries[k];
    return s;
}

// F_n(x) = int_0^x y^(n-5) f(y) dy for n = 1, 2, 3, by parts:
//   F_1 = -f/(3 x^3) - (8/(3 sqrt pi)) x^2 e^(-x^2)
//   F_2 = -f/(2 x^2) - (8/sqrt pi)(x^3/2 + x/4) e^(-x^2) + erf(x)
//   F_3 = -f/x + (8/sqrt pi)(1 - (x^4 + x^2 + 1) e^(-x^2)),
// or from the series, term by term, below 0.5.
std::array<double, 3> moments(double x) {
    std::array<double, 3> F{};
    if (x < kSeriesBelow) {
        const double x2 = x * x;
        for (int n = 1; n <= 3; ++n) {
            double s = 0.0;
            for (int k = kTerms - 1; k >= 0; --k) s = s * x2 + kSeries[k] / (2 * k + n + 1);
            F[n - 1] = s * std::pow(x, n + 1);
        }
        return F;
    }
    const double f = f_full(x), x2 = x * x, e = std::exp(-x2);
    const double c = 4.0 * kTwoBySqrtPi;  // 8/sqrt(pi)
    F[0] = -f / (3.0 * x2 * x) - (c / 3.0) * x2 * e;
    F[1] = -f / (2.0 * x2) - c * (0.5 * x2 * x + 0.25 * x) * e + std::erf(x);
    F[2] = -f / x + c * (1.0 - (x2 * x2 + x2 + 1.0) * e);
    return F;
}

// The density's antiderivative over the angle: p(rho) = (4 rho/A^2) [G(phi2)
// - G(phi1)], the angles those where the difference vector stays within the
// rectangle.
double angle_integral(double Lx, double Ly, double rho) {
    auto G = [&](double phi) {
        const double s = std::sin(phi);
        return Lx * Ly * phi + Lx * rho * std::cos(phi) - Ly * rho * s + 0.5 * rho * rho * s * s;
    };
    const double phi1 = rho > Lx ? std::acos(Lx / rho) : 0.0;
    const double phi2 = rho > Ly ? std::asin(Ly / rho) : 0.5 * std::numbers::pi;
    return phi2 > phi1 ? G(phi2) - G(phi1) : 0.0;
}

}  // namespace

double pair_density(double Lx, double Ly, double rho) {
    const double A = Lx * Ly;
    if (!(rho > 0.0) || rho * rho >= Lx * Lx + Ly * Ly) return 0.0;
    return 4.0 * rho / (A * A) * angle_integral(Lx, Ly, rho);
}

loop_pair_rule loop_pairs(float Lx, float Ly, bool from_zero) {
    const double a = Lx, b = Ly;
    const double s = std::min(a, b), L = std::max(a, b), D = std::hypot(a, b);
    std::array<double, 6> edges{};
    int32_t ne = 0;
    if (from_zero) {
        // p grows like rho from 0; the panels shrink towards it so that a
        // field that changes near the dipole is followed there too.
        edges[ne++] = 0.0;
        edges[ne++] = s / 16.0;
        edges[ne++] = s / 4.0;
    }
    edges[ne++] = s;
    if (L > s) edges[ne++] = L;
    edges[ne++] = D;
    loop_pair_rule r;
    const double A = a * b;
    for (int32_t e = 0; e + 1 < ne; ++e) {
        const double lo = edges[e], span = edges[e + 1] - edges[e];
        for (size_t k = 0; k < FGQX.size(); ++k) {
            const double rho = lo + static_cast<double>(FGQX[k]) * span;
            r.rho[r.n] = rho;
            r.weight[r.n] = A * pair_density(a, b, rho) * static_cast<double>(FGQW[k]) * span;
            ++r.n;
        }
    }
    return r;
}

void col_area_step(float Lx, float Ly, float t, float sigma, float& v, float& dv) {
    const double sig = sigma, a = Lx, b = Ly, A = a * b;
    const double theta = std::sqrt(kMu0 * sig / (4.0 * static_cast<double>(t)));
    const double s = std::min(a, b);
    const double scale = 1.0 / (kTwoPi * sig);
    // Up to the shorter side the density is 2 pi rho/A - 4 (a + b) rho^2/A^2
    // + 2 rho^3/A^2; with I_n = int_0^s rho^(n-5) f(theta rho) drho =
    // theta^(4-n) F_n(theta s) the area times the mean is -scale (2 pi I_1 -
    // 4 (a + b) I_2/A + 2 I_3/A). Its ln-sigma derivative: the factor 1/sigma
    // gives minus the value, theta (by sigma^(1/2)) half of theta d/dtheta,
    // and theta d/dtheta I_n = (4 - n) I_n + s^(n-4) f(theta s).
    const std::array<double, 3> c{kTwoPi, -4.0 * (a + b) / A, 2.0 / A};
    const std::array<double, 3> F = moments(theta * s);
    const double fs = std::pow(theta * s, 5) * g5(theta * s);
    double sum = 0.0, dsum = 0.0;
    for (int n = 1; n <= 3; ++n) {
        const double I = std::pow(theta, 4 - n) * F[n - 1];
        sum += c[n - 1] * I;
        dsum += c[n - 1] * ((4 - n) * I + std::pow(s, n - 4) * fs);
    }
    double mean = -scale * sum;
    double dmean = -mean - scale * 0.5 * dsum;
    // Beyond it, the dipole's closed form, -scale theta^5 g5(x), and its
    // ln-sigma derivative scale theta^5 (g5(x) - (8/sqrt pi)(x^2 - 1) e^(-x^2)).
    const loop_pair_rule r = loop_pairs(Lx, Ly, false);
    const double t5 = std::pow(theta, 5);
    for (int32_t k = 0; k < r.n; ++k) {
        const double x = theta * r.rho[k];
        const double g = g5(x);
        mean += r.weight[k] * (-scale * t5 * g);
        dmean += r.weight[k] * scale * t5 * (g - 4.0 * kTwoBySqrtPi * (x * x - 1.0) * std::exp(-x * x));
    }
    v = static_cast<float>(mean);
    dv = static_cast<float>(dmean);
}

}  // namespace tem_physics::hs_dbdt
