// Independent half-space oracles in double precision, from the published
// closed forms (Ward and Hohmann 1988) and brute-force quadrature, for
// checking the 4-byte responses. theta = sqrt(mu0 sigma / (4 t)); unit
// current or moment, step turn-off; signs follow the loop convention
// (positive vertical response at the loop centre).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace oracle {

inline constexpr double kMu0 = 1.2566370614359173e-6;

inline double theta_of(double sigma, double t) { return std::sqrt(kMu0 * sigma / (4.0 * t)); }

// Gauss-Legendre rule on [0, 1] by Newton iteration on P_n.
inline std::pair<std::vector<double>, std::vector<double>> gauss_legendre(int n) {
    std::vector<double> x(n), w(n);
    for (int i = 0; i < n; ++i) {
        double z = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            if (n == 1) p0 = 1.0;
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-16) break;
        }
        x[i] = 0.5 * (1.0 - z);
        w[i] = 1.0 / ((1.0 - z * z) * dp * dp);
    }
    return {x, w};
}

// 9 erf(a) - (2/sqrt(pi)) a (9 + 6a^2 + 4a^4) e^(-a^2), by its Taylor series
// where the closed form cancels.
inline double vmd_bracket(double a) {
    const double c = 2.0 / std::sqrt(std::numbers::pi);
    if (a > 1.0) return 9.0 * std::erf(a) - c * a * (9.0 + 6.0 * a * a + 4.0 * std::pow(a, 4)) * std::exp(-a * a);
    // coefficient of a^(2n+1), without the factor 2/sqrt(pi)
    double sum = 0.0, fact = 1.0, a2n1 = a;  // fact = n!
    for (int n = 0; n < 40; ++n) {
        if (n > 0) fact *= n;
        const double sg = (n % 2 == 0) ? 1.0 : -1.0;
        double cn = 9.0 * sg / (fact * (2 * n + 1)) - 9.0 * sg / fact;
        if (n >= 1) cn -= 6.0 * (-sg) / (fact / n);
        if (n >= 2) cn -= 4.0 * sg / (fact / n / (n - 1));
        sum += cn * a2n1;
        a2n1 *= a * a;
    }
    return c * sum;
}

// Vertical dB/dt at distance r from a unit vertical dipole on the surface.
inline double vmd_vz(double r, double sigma, double t) {
    const double th = theta_of(sigma, t);
    const double a = th * r;
    if (a < 1e-3) return 1.6 * 2.0 / std::sqrt(std::numbers::pi) * std::pow(th, 5) / (2.0 * std::numbers::pi * sigma);
    return -vmd_bracket(a) / (2.0 * std::numbers::pi * sigma * std::pow(r, 5));
}

// Radial dB/dt, positive away from the dipole.
inline double vmd_vr(double r, double sigma, double t) {
    if (r <= 0.0) return 0.0;
    const double th = theta_of(sigma, t);
    const double u = th * th * r * r / 2.0;
    if (u < 1e-12) return 0.0;
    double i0s, i1s;  // e^-u I0(u), e^-u I1(u)
    if (u < 500.0) {
        i0s = std::exp(-u) * std::cyl_bessel_i(0.0, u);
        i1s = std::exp(-u) * std::cyl_bessel_i(1.0, u);
    } else {
        // Asymptotic series, to the 10th term: the bracket below cancels to a
        // part in u, so three terms would leave 1e-4 of it.
        const double s = 1.0 / std::sqrt(2.0 * std::numbers::pi * u);
        double a0 = 1.0, a1 = 1.0, s0 = 1.0, s1 = 1.0;
        for (int k = 1; k <= 10; ++k) {
            const double odd = (2.0 * k - 1.0) * (2.0 * k - 1.0);
            a0 *= odd / (8.0 * k * u);
            a1 *= (odd - 4.0) / (8.0 * k * u);
            s0 += a0;
            s1 += a1;
        }
        i0s = s * s0;
        i1s = s * s1;
    }
    return kMu0 * th * th / (2.0 * std::numbers::pi * t * r) *
           ((1.0 + 2.0 * u) * i0s - (2.0 + 2.0 * u + 2.0 / u) * i1s);
}

// Integral of f(xd, yd) over the loop rectangle, dipole positions (xd, yd),
// split at the receiver's coordinates so the kink at r = 0 sits on panel edges.
inline double loop_area_integral(double x, double y, double Lx, double Ly,
                                 const std::function<double(double, double)>& f, int n = 40) {
    const auto [gx, gw] = gauss_legendre(n);
    auto cuts = [](double lo, double hi, double c) {
        std::vector<double> e{lo};
        if (c > lo && c < hi) e.push_back(c);
        e.push_back(hi);
        return e;
    };
    const auto ex = cuts(-Lx / 2, Lx / 2, x), ey = cuts(-Ly / 2, Ly / 2, y);
    double sum = 0.0;
    for (size_t a = 0; a + 1 < ex.size(); ++a)
        for (size_t b = 0; b + 1 < ey.size(); ++b) {
            const double hx = ex[a + 1] - ex[a], hy = ey[b + 1] - ey[b];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    sum += gw[i] * gw[j] * hx * hy * f(ex[a] + gx[i] * hx, ey[b] + gx[j] * hy);
        }
    return sum;
}

// The three components of a rectangular loop at (x, y), as areas of dipoles.
struct loop_response {
    double vx, vy, vz;
};
inline loop_response rect_loop(double x, double y, double Lx, double Ly, double sigma, double t) {
    loop_response r{};
    r.vz = loop_area_integral(x, y, Lx, Ly, [&](double xd, double yd) {
        return vmd_vz(std::hypot(x - xd, y - yd), sigma, t);
    });
    r.vx = loop_area_integral(x, y, Lx, Ly, [&](double xd, double yd) {
        const double rr = std::hypot(x - xd, y - yd);
        return rr > 0 ? vmd_vr(rr, sigma, t) * (x - xd) / rr : 0.0;
    });
    r.vy = loop_area_integral(x, y, Lx, Ly, [&](double xd, double yd) {
        const double rr = std::hypot(x - xd, y - yd);
        return rr > 0 ? vmd_vr(rr, sigma, t) * (y - yd) / rr : 0.0;
    });
    return r;
}

// sigma d/dsigma of any response, by central differences in ln sigma.
template <class F>
double dlnsigma(F f, double sigma, double h = 1e-4) {
    return (f(sigma * std::exp(h)) - f(sigma * std::exp(-h))) / (2.0 * h);
}

// Centre of a circular loop of radius a.
inline double circle_centre(double a, double sigma, double t) {
    const double x = theta_of(sigma, t) * a;
    const double c = 2.0 / std::sqrt(std::numbers::pi);
    if (x < 0.05) {
        // late-time series of the same bracket, to avoid cancellation
        return kMu0 * std::pow(kMu0 * sigma, 1.5) * a * a / (20.0 * std::sqrt(std::numbers::pi) * std::pow(t, 2.5)) *
               (1.0 - 5.0 / 7.0 * x * x + 5.0 / 18.0 * std::pow(x, 4));
    }
    return (3.0 * std::erf(x) - c * x * (3.0 + 2.0 * x * x) * std::exp(-x * x)) / (sigma * a * a * a);
}

// Coincident circular loops: superposition of the surface dipole response over
// two discs, V = (1/sigma) int_0^2a N(rho) A(rho) rho drho.
inline double coincident(double a, double sigma, double t) {
    // panels refined towards rho = 0 and around the diffusion length 1/theta
    const double L = 1.0 / theta_of(sigma, t);
    std::vector<double> cuts{0.0, 2.0 * a};
    for (double c : {1e-3, 1e-2, 0.05, 0.2, 0.5}) cuts.push_back(c * 2.0 * a);
    for (double c : {0.1, 0.3, 1.0, 2.0, 4.0, 8.0}) if (c * L < 2.0 * a) cuts.push_back(c * L);
    std::sort(cuts.begin(), cuts.end());
    const auto [gx, gw] = gauss_legendre(48);
    double sum = 0.0;
    for (size_t p = 0; p + 1 < cuts.size(); ++p) {
        const double lo = cuts[p], h = cuts[p + 1] - lo;
        for (int i = 0; i < 48; ++i) {
            const double rho = lo + h * gx[i];
            const double ov = 2.0 * a * a * std::acos(rho / (2.0 * a)) - rho / 2.0 * std::sqrt(4.0 * a * a - rho * rho);
            sum += gw[i] * h * vmd_vz(rho, sigma, t) * 2.0 * std::numbers::pi * sigma * ov * rho;
        }
    }
    return sum / sigma;
}

}  // namespace oracle
