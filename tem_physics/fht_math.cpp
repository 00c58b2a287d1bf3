/*
 * Turns kernels sampled on a logarithmic grid into sine, cosine and Hankel transforms by weighted
 * sums, in 4-byte, 8-byte and complex form. Each public transform picks a table of weights and
 * grid constants and passes it with its arguments to filter_lagged::transform_quadratic, which
 * does the summing. The 4-byte tables are assembled on each call, while the 8-byte ones are
 * function-local statics built on first use, along with the moments of the quadratic. The
 * half-step variants use twin weights and a request moved on by half a step. The zero-distance
 * integral uses no filter: it integrates a spline in a stretched abscissa.
 */
#include "tem_physics/fht_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/cspline.h"
#include "numerics/filter_lagged.h"

namespace tem_physics::fht_math {

namespace {

// The last three constants belong to the step 0.2 and must change with it: q = e^0.2 = 1.2214028,
// q^2 = e^0.4 = 1.4918247 and 1/(q (q - 1)) = 3.6979246.
filter_lagged::filter_table<float> table(weights w) {
    return {w.data(), FW_FIRST, FW_LAST, FW_STEP, 0.0f, FW_STEP, 1.2214028f, 1.4918247f, 3.6979246f};
}

weights hankel_weights(int32_t n) { return n == 0 ? FWJ0 : FWJ1; }

// The half-step tables: shift -0.1, so that the request is moved on by e^0.1
// and lands on the same filter index as jn_fht_r4's.
filter_lagged::filter_table<float> half_table(int32_t n) {
    auto t = table(n == 0 ? FWJ0S : FWJ1S);
    // Shift and moved request cancel in the index: ln(xs e^0.1 x1) - 0.1 = ln(xs x1). The output
    // abscissa keeps the shift, so with xs = x1 = 1 the index is 0 and the first output stands at
    // e^0.1 = 1.105.
    t.shift = -0.1f;
    return t;
}

// A 4-byte table widened to 8 bytes, with the constants of the step in
// full and the quadratic's moments; shift -0.1 for the half-step twins.
struct widened_table {
    // tab points into this object's own w and moments, so a copy would still refer to the
    // original's storage. Keep instances in place, as the statics of table8 do.
    std::array<double, filter_store::ENGINE_SIZE> w{};
    std::vector<double> moments;
    filter_lagged::filter_table<double> tab;
    widened_table(weights f, double shift) {
        std::copy(f.begin(), f.end(), w.begin());
        const double q = std::exp(0.2);
        tab = {w.data(), FW_FIRST, FW_LAST, 0.2, shift, FW_STEP, q, q * q, 1.0 / (q * (q - 1.0))};
        // tab must already hold the filled weights and the grid constants here, since the moments
        // are worked out from it; their address can be stored only afterwards.
        moments = filter_lagged::quadratic_moments(tab);
        tab.moments = moments.data();
    }
};

const filter_lagged::filter_table<double>& table8(int32_t n, bool half) {
    // The first call builds all four tables, whichever one it asks for. As statics they last until
    // the program ends, so the returned reference stays valid.
    static const widened_table j0(FWJ0, 0.0), j1(FWJ1, 0.0), j0s(FWJ0S, -0.1), j1s(FWJ1S, -0.1);
    if (half) return n == 0 ? j0s.tab : j1s.tab;
    return n == 0 ? j0.tab : j1.tab;
}

// The 8-byte tables on the step 0.1, with their quadratic's moments.
struct fine_table {
    // Unlike widened_table this keeps no copy of the weights: tab points into f.w, so the filter
    // passed in must outlive the table.
    std::vector<double> moments;
    filter_lagged::filter_table<double> tab;
    explicit fine_table(const filter_store::filter<double>& f) {
        const double q = std::exp(0.1);
        tab = {f.w.data(), f.first, f.last, 0.1, f.shift, 0.1f, q, q * q, 1.0 / (q * (q - 1.0))};
        moments = filter_lagged::quadratic_moments(tab);
        tab.moments = moments.data();
    }
};

// x^m by repeated squaring, x^0 = 1.
float integer_power(float x, int32_t m) {
    float base = m < 0 ? 1.0f / x : x, r = 1.0f;
    // Bits of the exponent choose which squares enter r: m = 5 takes x and x^4. Widening to 8
    // bytes before negating keeps the lowest 32-bit m from overflowing.
    for (int64_t e = m < 0 ? -int64_t(m) : m; e > 0; e >>= 1) {
        if (e & 1) r *= base;
        base *= base;
    }
    return r;
}

}  // namespace

void sin_fht(float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx, std::span<float> fxa,
             std::span<float> ffx) {
    filter_lagged::transform_quadratic<float, float>(table(FWSIN), fx1, ny, ffy, fxs, nx, fxa, ffx);
}

void cos_fht(float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx, std::span<float> fxa,
             std::span<float> ffx) {
    filter_lagged::transform_quadratic<float, float>(table(FWCOS), fx1, ny, ffy, fxs, nx, fxa, ffx);
}

void jn_fht_r4(int32_t n, float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx,
               std::span<float> fxa, std::span<float> ffx) {
    filter_lagged::transform_quadratic<float, float>(table(hankel_weights(n)), fx1, ny, ffy, fxs, nx, fxa, ffx);
}

void jn_fht_r4_half(int32_t n, float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx,
                    std::span<float> fxa, std::span<float> ffx) {
    filter_lagged::transform_quadratic<float, float>(half_table(n), fx1, ny, ffy, fxs * 1.1051709f, nx, fxa, ffx);
}

void jn_fht_r8(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
               std::span<double> dxa, std::span<double> dfx) {
    filter_lagged::transform_quadratic<double, double>(table8(n, false), dx1, ny, dfy, dxs, nx, dxa, dfx);
}

void jn_fht_r8_half(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                    std::span<double> dxa, std::span<double> dfx) {
    filter_lagged::transform_quadratic<double, double>(table8(n, true), dx1, ny, dfy, dxs * std::exp(0.1), nx, dxa, dfx);
}

void jn_fht_r8_fine(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                    std::span<double> dxa, std::span<double> dfx) {
    static const fine_table j0(filter_store::engine_dwj0f), j1(filter_store::engine_dwj1f);
    filter_lagged::transform_quadratic<double, double>(n == 0 ? j0.tab : j1.tab, dx1, ny, dfy, dxs, nx, dxa, dfx);
}

void jn_fht_r8_fine_half(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                         std::span<double> dxa, std::span<double> dfx) {
    static const fine_table j0(filter_store::engine_dwj0fs), j1(filter_store::engine_dwj1fs);
    // The request is moved on by half of the 0.1 step, e^0.05, to match the shift these twin
    // tables carry.
    filter_lagged::transform_quadratic<double, double>(n == 0 ? j0.tab : j1.tab, dx1, ny, dfy, dxs * std::exp(0.05), nx, dxa,
                                           dfx);
}

void jn_fht_z4(int32_t n, float fx1, int32_t ny, std::span<const std::complex<float>> zfy, float fxs, int32_t nx,
               std::span<float> fxa, std::span<std::complex<float>> zfx) {
    filter_lagged::transform_quadratic<float, std::complex<float>>(table(hankel_weights(n)), fx1, ny, zfy, fxs, nx, fxa, zfx);
}

float fj0_fht_r0(int32_t n, std::span<const float> fkra, std::span<const float> ffkr, int32_t m) {
    // The scale is read from fkra[4], so at least five samples are needed.
    if (n < 4 || fkra.size() < static_cast<size_t>(n) + 1 || ffkr.size() < static_cast<size_t>(n) + 1) return 0.0f;
    // k = a sinh(x) spreads a grid that is linear near 0 and logarithmic
    // beyond a evenly enough for one spline; dk/dx = a cosh(x).
    const float a = fkra[4];
    std::vector<float> fxa(n + 1), fya(n + 1), fypp(n + 1, 0.0f);
    for (int32_t i = 0; i <= n; ++i) {
        float u = fkra[i] / a;
        float c = std::sqrt(u * u + 1.0f);
        // This is asinh(u) written out. k = 0 maps to 0 and k = a to ln(1 + sqrt(2)) = 0.881,
        // while for k far above a it grows like ln(2k/a).
        fxa[i] = std::log(u + c);
        // a c is dk/dx, so integrating fya over x gives the integral of ffkr k^m over k.
        fya[i] = a * c * integer_power(fkra[i], m) * ffkr[i];
    }
    int32_t istat = 0;
    cspline::cspline_set_r4(n + 1, fxa, fya, 1.0E32f, 1.0E32f, fypp, istat);
    return cspline::fcspline_quad(n + 1, fxa, fya, fypp, fxa[0], fxa[n]);
}

}  // namespace tem_physics::fht_math
