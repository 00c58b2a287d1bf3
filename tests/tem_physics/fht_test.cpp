// Digital-filter transforms of the engine: accuracy on transform pairs with
// closed forms, the half-space reflection coefficient in time, the weight
// tables, and the output-grid mechanics.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

#include "tem_physics/fht_math.h"
#include "tem_physics/fht_sin.h"

namespace {

const double PI = 3.141592653589793;
const double ROOT_2_OVER_PI = std::sqrt(2 / PI);
const double ROOT_PI_OVER_2 = std::sqrt(PI / 2);

using kernel = std::function<double(double)>;

// Y[0] = f(0), Y[k] = f(x1 * e^(step*(k-1))).
template <typename T>
std::vector<T> samples(const kernel& f, double x1, int ny, double step) {
    std::vector<T> y(ny + 1);
    y[0] = static_cast<T>(f(0));
    for (int k = 1; k <= ny; ++k) y[k] = static_cast<T>(f(x1 * std::exp(step * (k - 1))));
    return y;
}

// Largest |got - want| / |want| over the outputs with lo <= x <= hi.
template <typename X, typename T>
double worst_relative(const std::vector<X>& x, const std::vector<T>& got, const kernel& want, double lo, double hi) {
    double worst = 0;
    int used = 0;
    for (size_t j = 0; j < x.size(); ++j) {
        if (x[j] < lo * (1 - 1e-6) || x[j] > hi * (1 + 1e-6)) continue;
        double w = want(x[j]);
        worst = std::max(worst, std::fabs((got[j] - w) / w));
        ++used;
    }
    EXPECT_GT(used, 5) << "too few outputs in range";
    return worst;
}

// ---- 8-byte sine filter ------------------------------------------------------

struct dgrid {
    double x1;
    int ny;
    double xs;
    int nx;
};

std::pair<std::vector<double>, std::vector<double>> run_sin8(const kernel& f, const dgrid& g) {
    std::vector<double> y = samples<double>(f, g.x1, g.ny, tem_physics::fht_sin::DWSIN_STEP);
    std::vector<double> t(g.nx), v(g.nx);
    tem_physics::fht_sin::sin_fht(g.x1, g.ny, y, g.xs, g.nx, t, v);
    return {t, v};
}

// Samples that reach every weight of the first output (which also starts
// exactly at the table's first weight) and all weights above it for the rest.
dgrid whole_window_8(double t_first, double t_last) {
    double x1 = std::exp(tem_physics::fht_sin::DWSIN_STEP * tem_physics::fht_sin::DWSIN_FIRST - tem_physics::fht_sin::DWSIN_SHIFT) / t_first;
    int nx = static_cast<int>(std::ceil(std::log(t_last / t_first) / tem_physics::fht_sin::DWSIN_STEP)) + 1;
    return {x1, static_cast<int>(tem_physics::fht_sin::DWSIN.size()), t_first, nx};
}

TEST(FhtSin, SineTransformOfLorentzianOverWholeWindow) {
    auto [t, v] = run_sin8([](double w) { return w / (1 + w * w); }, whole_window_8(0.1, 4.0));
    EXPECT_LT(worst_relative(t, v, [](double x) { return ROOT_PI_OVER_2 * std::exp(-x); }, 0.1, 4.0), 2e-8);
}

// The engine's grids (sounding set-up): time samples from TSmin on the 0.15
// step, frequencies from e^-10/TSmax to past e^10/TSmin, sample 0 at zero
// frequency. Here TSmin = 1E-5 s and 60 time samples.
dgrid engine_time_grid() {
    double ts_min = 1e-5;
    int nts = 60;
    double ts_max = ts_min * std::exp(0.15 * (nts - 1));
    double dw1 = 4.5399929762484854E-5 / ts_max;
    double dw_max = 22026.465794806718 / ts_min;
    int nf = static_cast<int>(std::ceil(std::log(dw_max / dw1) / 0.15)) + 3;
    return {dw1, nf, ts_min, nts};
}

TEST(FhtSin, SineTransformOnTheEngineGrids) {
    const double tau = 1e-3;  // f(w) = w tau / (1 + (w tau)^2)
    auto [t, v] = run_sin8([&](double w) { return w * tau / (1 + w * w * tau * tau); }, engine_time_grid());
    auto want = [&](double x) { return ROOT_PI_OVER_2 / tau * std::exp(-x / tau); };
    EXPECT_LT(worst_relative(t, v, want, 0.1 * tau, 4 * tau), 2e-8);
}

// Gaussians of the wavenumber and their Hankel transforms of orders 0 and 1.
struct gauss {
    int32_t order;
    kernel f, transform;
};
const gauss gaussians[] = {
    {0, [](double k) { return k * std::exp(-k * k); }, [](double r) { return std::exp(-r * r / 4) / 2; }},
    {1, [](double k) { return k * k * std::exp(-k * k); }, [](double r) { return r / 4 * std::exp(-r * r / 4); }},
};

// The half-step twins take the same samples as their tables and put their
// outputs halfway (in ln) between those of the table: the sine's on the
// engine's time grid (a Lorentzian), the fine Hankel sets' on its distance
// grid (Gaussians, whose far fields the twins must follow as closely).
TEST(FhtSin, HalfStepTwinsFallHalfwayBetweenTheirTablesOutputs) {
    const double tau = 1e-3;
    const kernel lorentz = [&](double w) { return w * tau / (1 + w * w * tau * tau); };
    const dgrid g = engine_time_grid();
    auto [t, v] = run_sin8(lorentz, g);
    const std::vector<double> y = samples<double>(lorentz, g.x1, g.ny, tem_physics::fht_sin::DWSIN_STEP);
    std::vector<double> th(g.nx - 1), vh(g.nx - 1);
    tem_physics::fht_sin::sin_fht_half(g.x1, g.ny, y, t[0] * std::exp(0.075), g.nx - 1, th, vh);
    for (int j = 0; j + 1 < g.nx; ++j) EXPECT_NEAR(th[j], t[j] * std::exp(0.075), 1e-12 * t[j]) << j;
    EXPECT_LT(worst_relative(th, vh, [&](double x) { return ROOT_PI_OVER_2 / tau * std::exp(-x / tau); }, 0.1 * tau,
                             4 * tau),
              2e-8);

    const auto& cases = gaussians;
    const double k1 = 1e-6, r1 = 0.1;
    const int ny = static_cast<int>(std::log(50 / k1) / 0.1), nr = 60;
    for (const gauss& c : cases) {
        const std::vector<double> y8 = samples<double>(c.f, k1, ny, 0.1);
        std::vector<double> r(nr), f(nr), rh(nr - 1), fh(nr - 1);
        tem_physics::fht_math::jn_fht_r8_fine(c.order, k1, ny, y8, r1, nr, r, f);
        tem_physics::fht_math::jn_fht_r8_fine_half(c.order, k1, ny, y8, r1, nr - 1, rh, fh);
        for (int j = 0; j + 1 < nr; ++j) {
            EXPECT_NEAR(rh[j], r[j] * std::exp(0.05), 1e-12 * r[j]) << c.order << " " << j;
            EXPECT_NEAR(fh[j], c.transform(rh[j]), 1e-8)
                << c.order << " at " << rh[j];
        }
    }
}

// Half-space TE reflection coefficient R = (k - u)/(k + u), u^2 = k^2 + i w
// mu sigma. (2/pi) * integral Im R(w) sin(w t) dw is the time derivative of the
// step turn-off response, v(t) = (2/t) (x erfc(sqrt x) - sqrt(x/pi) e^-x) with
// x = k^2 t / (mu sigma); the sine filter gives sqrt(pi/2) v(t). Its kernel
// falls off only like w^-1/2, the real shape of the engine's kernels.
TEST(FhtSin, HalfSpaceReflectionCoefficientInTime) {
    const double mu0 = 1.2566370614359173E-6;
    for (double sigma : {1e-3, 1e-1, 10.0}) {
        for (double k : {1e-3, 1e-2, 1e-1}) {
            const double ms = mu0 * sigma;
            auto im_r = [&](double w) {
                std::complex<double> u = std::sqrt(std::complex<double>(k * k, w * ms));
                return std::imag((k - u) / (k + u));
            };
            auto v = [&](double t) {
                double x = k * k * t / ms, s = std::sqrt(x);
                return ROOT_PI_OVER_2 * (2 / t) * (x * std::erfc(s) - s / std::sqrt(PI) * std::exp(-x));
            };
            // Times where x runs from 0.01 to 10.
            double t_lo = 0.01 * ms / (k * k), t_hi = 10 * ms / (k * k);
            dgrid g = engine_time_grid();
            g.xs = t_lo;
            g.nx = static_cast<int>(std::ceil(std::log(t_hi / t_lo) / 0.15)) + 1;
            double ts_max = t_lo * std::exp(0.15 * (g.nx - 1));
            g.x1 = 4.5399929762484854E-5 / ts_max;
            g.ny = static_cast<int>(std::ceil(std::log(22026.465794806718 / t_lo / g.x1) / 0.15)) + 3;
            auto [t, got] = run_sin8(im_r, g);
            EXPECT_LT(worst_relative(t, got, v, t_lo, t_hi), 1e-9) << "sigma " << sigma << " k " << k;
        }
    }
}

// ---- 4-byte filters ----------------------------------------------------------

using routine4 = std::function<void(float, int32_t, std::span<const float>, float, int32_t, std::span<float>,
                                    std::span<float>)>;

struct fgrid {
    double x1;
    int ny;
    float xs;
    int nx;
};

struct result4 {
    std::vector<float> x, v;
    std::vector<double> point;  // the conjugate grid points the sums belong to
    std::vector<double> sum;    // x * v: the filter sum itself
};

// The 4-byte routines form the output abscissa t as a 4-byte exp(0.2*i)/x1,
// and 0.2 held in 4 bytes is 3E-9 too large: for the filter indices of a whole
// weight window or of the engine's grids (|i| >= 100) t lies a few 1E-7 below
// the grid point whose transform the filter sum is, and the value is that sum
// divided by t. So the sums are judged at their grid points (to the 4-byte
// rounding of 220 terms), the abscissae against those points, and the pair
// (t, value) as a whole to 1E-6.
result4 run4(const routine4& r, const kernel& f, const fgrid& g) {
    std::vector<float> y = samples<float>(f, g.x1, g.ny, 0.2);
    result4 out{std::vector<float>(g.nx), std::vector<float>(g.nx), {}, {}};
    float x1 = static_cast<float>(g.x1);
    r(x1, g.ny, y, g.xs, g.nx, out.x, out.v);
    long i0 = std::lround(std::log(double(g.xs) * x1) / 0.2);
    for (int j = 0; j < g.nx; ++j) {
        out.point.push_back(std::exp(0.2 * (i0 + j)) / g.x1);
        out.sum.push_back(double(out.x[j]) * out.v[j]);
        EXPECT_NEAR(out.x[j] / out.point[j], 1, 1e-6) << "abscissa " << j;
    }
    return out;
}

fgrid whole_window_4(double t_first, double t_last) {
    double x1 = std::exp(0.2 * tem_physics::fht_math::FW_FIRST) / t_first;
    int nx = static_cast<int>(std::ceil(std::log(t_last / t_first) / 0.2)) + 1;
    return {x1, static_cast<int>(tem_physics::fht_math::FWJ0.size()), static_cast<float>(t_first), nx};
}

// The engine's wavenumber grid for distances Rmin..Rmax (sounding set-up):
// from e^-20/Rmax on the 0.2 step to about min(225, e^14/Rmin).
fgrid engine_wavenumber_grid(double r_min, double r_max) {
    int nrs = static_cast<int>(std::ceil(std::log(r_max / r_min) / 0.2)) + 1;
    r_max = r_min * std::exp(0.2 * (nrs - 1));
    double k_min = 2.0611537E-9 / r_max;
    double k_max = std::min(225.0, 1202604.3 / r_min);
    int nkr = std::min(182, static_cast<int>(std::ceil(std::log(k_max / k_min) / 0.2)) + 2);
    return {k_min, nkr, static_cast<float>(r_min), nrs};
}

routine4 hankel(int32_t order) {
    return [order](float x1, int32_t ny, std::span<const float> y, float xs, int32_t nx, std::span<float> xa,
                   std::span<float> fx) { tem_physics::fht_math::jn_fht_r4(order, x1, ny, y, xs, nx, xa, fx); };
}

struct pair4 {
    const char* name;
    routine4 routine;
    tem_physics::fht_math::weights table;
    kernel f;
    kernel transform;
    double lo, hi;
    bool engine_grid;  // else samples over the whole weight window
};

// Each filter sum is the transform to the tables' own accuracy (a few 1E-8)
// plus the 4-byte rounding of its 220 terms, bounded by 4 * 2^-24 times the
// sum of their magnitudes; the pair (abscissa, value) holds to 1E-6.
TEST(FhtMath, TransformPairs) {
    auto e = [](double x) { return std::exp(-x); };
    auto j0_exp = [](double r) { return 1 / std::sqrt(1 + r * r); };
    auto j1_exp = [](double r) { return (1 - 1 / std::sqrt(1 + r * r)) / r; };
    const pair4 cases[] = {
        {"sine of w/(1+w^2)", tem_physics::fht_math::sin_fht, tem_physics::fht_math::FWSIN, [](double w) { return w / (1 + w * w); },
         [](double t) { return ROOT_PI_OVER_2 * std::exp(-t); }, 0.1, 1.5, false},
        {"cosine of 1/(1+w^2)", tem_physics::fht_math::cos_fht, tem_physics::fht_math::FWCOS, [](double w) { return 1 / (1 + w * w); },
         [](double t) { return ROOT_PI_OVER_2 * std::exp(-t); }, 0.1, 1.5, false},
        {"sine of e^-w", tem_physics::fht_math::sin_fht, tem_physics::fht_math::FWSIN, e,
         [](double t) { return ROOT_2_OVER_PI * t / (1 + t * t); }, 0.1, 4, false},
        {"cosine of e^-w", tem_physics::fht_math::cos_fht, tem_physics::fht_math::FWCOS, e,
         [](double t) { return ROOT_2_OVER_PI / (1 + t * t); }, 0.1, 4, false},
        {"J0 of e^-k", hankel(0), tem_physics::fht_math::FWJ0, e, j0_exp, 0.1, 25, true},
        {"J1 of e^-k", hankel(1), tem_physics::fht_math::FWJ1, e, j1_exp, 0.1, 25, true},
        {"order 3 selects J1", hankel(3), tem_physics::fht_math::FWJ1, e, j1_exp, 0.1, 25, true},
        {"J0 of k e^-k", hankel(0), tem_physics::fht_math::FWJ0, [](double k) { return k * std::exp(-k); },
         [](double r) { return std::pow(1 + r * r, -1.5); }, 0.1, 5, true},
    };
    for (const pair4& c : cases) {
        fgrid g = c.engine_grid ? engine_wavenumber_grid(c.lo, c.hi) : whole_window_4(c.lo, c.hi);
        result4 r = run4(c.routine, c.f, g);
        for (size_t j = 0; j < r.point.size(); ++j) {
            double p = r.point[j];
            if (p < c.lo * (1 - 1e-6) || p > c.hi * (1 + 1e-6)) continue;
            double magnitude = 0;
            for (size_t m = 0; m < c.table.size(); ++m)
                magnitude += std::fabs(c.table[m] * c.f(std::exp(0.2 * (tem_physics::fht_math::FW_FIRST + int(m))) / p));
            double want = p * c.transform(p);
            EXPECT_NEAR(r.sum[j], want, 3e-8 * std::fabs(want) + 4 * 0x1p-24 * magnitude) << c.name << " at " << p;
        }
        EXPECT_LT(worst_relative(r.x, r.v, c.transform, c.lo, c.hi), 1e-6) << c.name;
    }
}

// A Gaussian factor puts the kernel's log-spectrum at e^(-pi |xi| / 4), so a
// step of 0.2 leaves about 4E-6 of it above the band (1E-10 for the
// exponentials above): these pairs hold to a few parts in 10^6 of the peak.
TEST(FhtMath, GaussianPairsToTheStepsLimit) {
    const auto& cases = gaussians;
    for (const gauss& c : cases) {
        result4 r = run4(hankel(c.order), c.f, engine_wavenumber_grid(0.05, 20));
        for (size_t j = 0; j < r.v.size(); ++j)
            EXPECT_NEAR(r.v[j], c.transform(r.point[j]), 5e-6) << "order " << c.order;
    }
}

TEST(FhtMath, ComplexSamplesGoThroughTheRealWeights) {
    fgrid g = engine_wavenumber_grid(0.3, 300);
    std::vector<float> re = samples<float>([](double k) { return std::exp(-k); }, g.x1, g.ny, 0.2);
    std::vector<float> im = samples<float>([](double k) { return k * std::exp(-k * k); }, g.x1, g.ny, 0.2);
    for (int32_t order : {0, 1}) {
        std::vector<float> xr(g.nx), fr(g.nx), xi(g.nx), fi(g.nx), xz(g.nx);
        tem_physics::fht_math::jn_fht_r4(order, g.x1, g.ny, re, g.xs, g.nx, xr, fr);
        tem_physics::fht_math::jn_fht_r4(order, g.x1, g.ny, im, g.xs, g.nx, xi, fi);
        std::vector<std::complex<float>> zy(g.ny + 1), zreal(g.ny + 1), zx(g.nx);
        for (int k = 0; k <= g.ny; ++k) {
            zy[k] = {re[k], im[k]};
            zreal[k] = {re[k], 0.0f};
        }
        tem_physics::fht_math::jn_fht_z4(order, g.x1, g.ny, zy, g.xs, g.nx, xz, zx);
        for (int j = 0; j < g.nx; ++j) {
            EXPECT_EQ(xz[j], xr[j]);
            EXPECT_EQ(zx[j].real(), fr[j]);
            EXPECT_EQ(zx[j].imag(), fi[j]);
        }
        tem_physics::fht_math::jn_fht_z4(order, g.x1, g.ny, zreal, g.xs, g.nx, xz, zx);
        for (int j = 0; j < g.nx; ++j) {
            EXPECT_EQ(zx[j].real(), fr[j]);
            EXPECT_EQ(zx[j].imag(), 0.0f);
        }
    }
}

// ---- spline integral at zero distance ----------------------------------------

TEST(FhtMath, SplineIntegralAtZeroDistance) {
    // The engine's wavenumber grid for distances 1..1000 m.
    fgrid g = engine_wavenumber_grid(1, 1000);
    std::vector<float> k(g.ny + 1), one(g.ny + 1, 1.0f), e(g.ny + 1);
    for (int i = 0; i <= g.ny; ++i) {
        k[i] = i == 0 ? 0.0f : static_cast<float>(g.x1 * std::exp(0.2 * (i - 1)));
        e[i] = std::exp(-k[i]);
    }
    // A constant with m = 0 integrates to the range's length, up to the error
    // of the natural end where the stretched integrand grows like e^x.
    EXPECT_NEAR(tem_physics::fht_math::fj0_fht_r0(g.ny, k, one, 0), k[g.ny], 1e-3 * k[g.ny]);
    // m = 1: the order-0 Hankel transform of e^-k at r = 0, where the filter
    // pair (1 + r^2)^-3/2 tends to 1.
    EXPECT_NEAR(tem_physics::fht_math::fj0_fht_r0(g.ny, k, e, 1), 1.0, 1e-5);
    // m = 2 over a shorter range: the integral of k^2 from 0 to K.
    float top = k[60];
    EXPECT_NEAR(tem_physics::fht_math::fj0_fht_r0(60, k, one, 2), top * top * top / 3, 1e-2 * top * top * top / 3);
    EXPECT_EQ(tem_physics::fht_math::fj0_fht_r0(3, k, one, 0), 0.0f);
}

// ---- tables --------------------------------------------------------------------

struct table_case {
    const char* name;
    std::span<const double> w;  // widened
    int first;
    double step, shift;
    double sum, sum_tolerance;
    int largest;                         // index of the weight of largest magnitude, as the tables in use
    std::function<double(double)> foot;  // x k(x) for small x: the weights' geometric low end
};

std::vector<double> widen(tem_physics::fht_math::weights a) { return {a.begin(), a.end()}; }

TEST(FhtTables, SumsPeaksAndLowEnds) {
    const std::vector<double> fwsin = widen(tem_physics::fht_math::FWSIN), fwcos = widen(tem_physics::fht_math::FWCOS),
                              fwj0 = widen(tem_physics::fht_math::FWJ0), fwj1 = widen(tem_physics::fht_math::FWJ1);
    const table_case cases[] = {
        {"DWSIN", tem_physics::fht_sin::DWSIN, -250, 0.15, 0.03721558149596, ROOT_2_OVER_PI, 1e-12, 18,
         [](double x) { return ROOT_2_OVER_PI * x * x; }},
        {"FWSIN", fwsin, -100, 0.2, 0, ROOT_2_OVER_PI, 1e-8, 12, [](double x) { return ROOT_2_OVER_PI * x * x; }},
        {"FWCOS", fwcos, -100, 0.2, 0, 0, 1e-8, 11, [](double x) { return ROOT_2_OVER_PI * x; }},
        {"FWJ0", fwj0, -100, 0.2, 0, 1, 1e-8, 10, [](double x) { return x; }},
        {"FWJ1", fwj1, -100, 0.2, 0, 1, 1e-8, 11, [](double x) { return x * x / 2; }},
    };
    for (const table_case& c : cases) {
        double sum = 0;
        size_t peak = 0;
        for (size_t i = 0; i < c.w.size(); ++i) {
            sum += c.w[i];
            if (std::fabs(c.w[i]) > std::fabs(c.w[peak])) peak = i;
        }
        EXPECT_NEAR(sum, c.sum, c.sum_tolerance) << c.name;
        EXPECT_EQ(static_cast<int>(peak) + c.first, c.largest) << c.name;
        for (int i = 0; i < 3; ++i) {
            double x = std::exp(c.step * (c.first + i) - c.shift);
            EXPECT_NEAR(c.w[i] / (c.step * c.foot(x)), 1, 1e-6) << c.name << " weight " << i;
        }
    }
}

// ---- output grid ---------------------------------------------------------------

TEST(FhtGrid, FirstOutputIsTheGridPointNearestTheRequest) {
    const double x1 = 3.7e-4;
    std::vector<double> y = samples<double>([](double w) { return w / (1 + w * w); }, x1, 300, 0.15);
    for (double xs : {1e-3, 2.2e-3, 0.05, 0.0517, 1.0, 40.0}) {
        std::vector<double> t(4), v(4);
        tem_physics::fht_sin::sin_fht(x1, 300, y, xs, 4, t, v);
        double index = (std::log(t[0] * x1) + tem_physics::fht_sin::DWSIN_SHIFT) / 0.15;
        EXPECT_NEAR(index, std::round(index), 1e-9) << xs;
        EXPECT_LE(std::fabs(std::log(t[0] / xs)), 0.075 + 1e-12) << xs;
        for (int j = 1; j < 4; ++j) EXPECT_EQ(t[j], t[j - 1] * 1.16183424272828);
    }
    std::vector<float> yf = samples<float>([](double k) { return std::exp(-k); }, 1e-6, 150, 0.2);
    for (float xs : {0.01f, 0.0111f, 3.3f, 250.0f}) {
        std::vector<float> r(4), v(4);
        tem_physics::fht_math::jn_fht_r4(0, 1e-6f, 150, yf, xs, 4, r, v);
        EXPECT_LE(std::fabs(std::log(r[0] / xs)), 0.1 + 1e-6) << xs;
        for (int j = 1; j < 4; ++j) EXPECT_EQ(r[j], r[j - 1] * 1.2214028f);
    }
}

// x1 chosen so that the first output's filter index is i0: x1 = x(i0) / xs.
double x1_for_index(int i0, double xs) { return std::exp(0.15 * i0 - tem_physics::fht_sin::DWSIN_SHIFT) / xs; }

TEST(FhtGrid, OutputsBeyondTheWeightsReachAreZero) {
    const int ny = 40;
    auto f = [](double w) { return 1 / (1 + w); };
    struct reach {
        int i0;
        std::vector<bool> nonzero;
    } cases[] = {
        {tem_physics::fht_sin::DWSIN_LAST - 2, {true, true, true, false, false}},        // runs off the top of the table
        // Output 2 has i + NY = first: weight `first` would meet sample NY + 1.
        {tem_physics::fht_sin::DWSIN_FIRST - ny - 2, {false, false, false, true, true}},
        {1000, {false, false, false, false, false}},
        {-1000, {false, false, false, false, false}},
    };
    for (const reach& c : cases) {
        double x1 = x1_for_index(c.i0, 1.0);
        std::vector<double> y = samples<double>(f, x1, ny, 0.15);
        std::vector<double> t(5, -1.0), v(5, -1.0);
        tem_physics::fht_sin::sin_fht(x1, ny, y, 1.0, 5, t, v);
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(v[j] != 0, c.nonzero[j]) << "i0 " << c.i0 << " output " << j;
            EXPECT_NEAR(t[j], std::pow(1.16183424272828, j), 1e-9) << "i0 " << c.i0 << " output " << j;
        }
    }
}

TEST(FhtGrid, ZeroAbscissaSampleOnlyServesWeightsBelowTheFirstSample) {
    const int ny = 400;
    // Filter index of the first output: all four at or below the table's first
    // weight, or all four with most of the weights below the first sample.
    for (int i0 : {tem_physics::fht_sin::DWSIN_FIRST - 3, -10}) {
        double x1 = x1_for_index(i0, 1.0);
        std::vector<double> y = samples<double>([](double w) { return 1 / (1 + w); }, x1, ny, 0.15);
        std::vector<double> t(4), a(4), b(4);
        tem_physics::fht_sin::sin_fht(x1, ny, y, 1.0, 4, t, a);
        y[0] = 5;
        tem_physics::fht_sin::sin_fht(x1, ny, y, 1.0, 4, t, b);
        for (int j = 0; j < 4; ++j) {
            if (i0 + j <= tem_physics::fht_sin::DWSIN_FIRST)
                EXPECT_EQ(a[j], b[j]) << j;
            else
                EXPECT_GT(std::fabs(a[j] - b[j]), 0.01) << j;
        }
    }
}

TEST(FhtGrid, NoOutputsWrittenWithoutOutputsOrSamples) {
    std::vector<float> y(10, 1.0f), x(3, -7.0f), v(3, -7.0f);
    tem_physics::fht_math::cos_fht(1e-3f, 9, y, 1.0f, 0, x, v);
    tem_physics::fht_math::cos_fht(1e-3f, 1, y, 1.0f, 3, x, v);          // fewer than three samples
    tem_physics::fht_math::cos_fht(1e-3f, 9, std::span(y).first(5), 1.0f, 3, x, v);  // span shorter than NY + 1
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(x[j], -7.0f);
        EXPECT_EQ(v[j], -7.0f);
    }
}

// A requested abscissa with no grid index (zero, infinite, not a number) has
// no weight meeting the samples: zero values, abscissae stepping from it.
TEST(FhtGrid, RequestWithoutAGridIndexGivesZeros) {
    std::vector<double> y(20, 1.0);
    for (double xs : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        std::vector<double> t(3, -7.0), v(3, -7.0);
        tem_physics::fht_sin::sin_fht(1e-3, 19, y, xs, 3, t, v);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(v[j], 0.0) << xs;
        if (!std::isnan(xs)) {
            EXPECT_EQ(t[0], xs);
        }
    }
}

}  // namespace
