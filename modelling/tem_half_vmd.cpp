// Half-space response of the loop as an area of vertical dipoles (tem_half):
// the dipole kernels integrated over the polygon with nested Gauss–Patterson
// rules on each axis.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

#include "modelling/quad_gpt.h"
#include "modelling/tem_half.h"
#include "modelling/tem_half_detail.h"

namespace tem_half {

namespace {

using kernel = float (*)(float, float, float);
using vec3 = std::array<float, 3>;

// Spacing of 4-byte reals at v, never below the smallest normal number.
float spacing(float v) {
    // Zero has no exponent to scale from, and infinities and NaN give none either, so these return
    // the floor.
    if (!std::isfinite(v) || v == 0.0f) return FLT_MIN;
    int e = 0;
    std::frexp(v, &e);  // |v| = f 2^e, 0.5 <= f < 1
    // For v = 1, frexp gives f = 0.5 and e = 1, so the result is 2^-23, about 1.2e-7.
    return std::max(std::ldexp(1.0f, e - 24), FLT_MIN);
}

// The outer rule runs over y between the lowest and highest corner, the inner one over x between
// the two sides met at that y. The three components share their nodes.
void area_integral(const tx_record& tx, const rx_record& rx, float t, float sigma, kernel radial, kernel vertical,
                   vec3& out) {
    out = {0.0f, 0.0f, 0.0f};
    if (tx.NTXV < 3) return;
    const int32_t nv = std::min<int32_t>(tx.NTXV, 4);
    std::array<std::array<float, 2>, 4> corners{};
    float ymin = 1.0e30f, ymax = -1.0e30f;
    for (size_t i = 0; i < static_cast<size_t>(nv); ++i) {
        corners[i] = {tx.XTXV[i], tx.YTXV[i]};
        ymin = std::min(ymin, tx.YTXV[i]);
        ymax = std::max(ymax, tx.YTXV[i]);
    }
    const float xr = rx.FRXX, yr = rx.FRXY;
    out = detail::nested_patterson(false, (ymin + ymax) / 2.0f, (ymax - ymin) / 2.0f, 1e-18f, [&](float y) -> vec3 {
        int32_t nx = 0;
        std::array<float, 2> edge{};
        polygon_xedge(nv, corners, y, nx, edge);
        // Such a row has no interval in x to integrate over, so it adds nothing to the outer
        // integral.
        if (nx < 2) return {0.0f, 0.0f, 0.0f};
        return detail::nested_patterson(false, (edge[0] + edge[1]) / 2.0f, (edge[1] - edge[0]) / 2.0f, 1e-18f, [&](float x) -> vec3 {
            const float dx = xr - x, dy = yr - y;
            const float rho = std::sqrt(dx * dx + dy * dy);
            vec3 v{0.0f, 0.0f, vertical(rho, t, sigma)};
            // The radial field is turned onto x and y by dx/rho and dy/rho, which have no value at
            // rho = 0. Within 1 mm of the receiver the horizontal parts stay zero and the vertical
            // part is kept.
            if (rho > 0.001f) {
                const float fr = radial(rho, t, sigma);
                v[0] = fr * dx / rho;
                v[1] = fr * dy / rho;
            }
            return v;
        });
    });
}

}  // namespace

// Returns at the second crossing, with the two x values in ascending order. FXEDGE is left as it
// was when no side is crossed, so NXEDGE must be tested before reading it.
void polygon_xedge(int32_t n, const std::array<std::array<float, 2>, 4>& P, float y, int32_t& NXEDGE,
                   std::array<float, 2>& FXEDGE) {
    float y0 = y;
    // A row too close to a corner is moved up so that rounding cannot blur which sides it crosses.
    // At y = 100 the spacing is 2^-17, about 7.6e-6, and the shift about 7.6e-5.
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
        if (std::fabs(y0 - P[i][1]) < 9.0f * spacing(y0)) y0 = y0 + 10.0f * spacing(y0);
    NXEDGE = 0;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        const size_t j = i + 1 == static_cast<size_t>(n) ? 0 : i + 1;
        const float yi = P[i][1], yj = P[j][1];
        // The lower end is excluded and the upper included, so a corner joining two rising sides
        // counts once. A level side fails the test, which keeps yj - yi below from being zero.
        if (!(std::min(yi, yj) < y0 && y0 <= std::max(yi, yj))) continue;
        const float x = P[i][0] + (y0 - yi) * (P[j][0] - P[i][0]) / (yj - yi);
        if (NXEDGE == 0) {
            FXEDGE[0] = x;
            NXEDGE = 1;
            continue;
        }
        NXEDGE = 2;
        if (!(FXEDGE[0] < x)) {
            FXEDGE[1] = FXEDGE[0];
            FXEDGE[0] = x;
        } else {
            FXEDGE[1] = x;
        }
        return;
    }
}

void v_vmdhalfz0(const tx_record& tx, const rx_record& rx, float t, float sigma, std::array<float, 3>& out) {
    area_integral(tx, rx, t, sigma, fvrvmdhalfz0, fvzvmdhalfz0, out);
}

void b_vmdhalfz0(const tx_record& tx, const rx_record& rx, float t, float sigma, std::array<float, 3>& out) {
    area_integral(tx, rx, t, sigma, fbrvmdhalfz0, fbzvmdhalfz0, out);
}

// Each window is averaged over the ramp and its own width. On failure the windows already done
// keep their results, and the failing one and those after it are not written.
void temhalfz0_vmd(const tx_record& tx, rx_record& rx, float sigma, int32_t& status) {
    status = 0;
    const float a = tx.FTXRAMP / 2.0f;
    for (int32_t i = 0; i < rx.NTW; ++i) {
        const size_t w = static_cast<size_t>(i);
        const detail::window_span win = detail::centred_window(rx, w);
        vec3 sv{}, sb{};
        const bool ok = detail::ramp_window_average(win.c, win.h, a, [&](float t, float weight) {
            // One buffer serves both fields, so the first must be added to its sum before the
            // second call overwrites it.
            vec3 f;
            v_vmdhalfz0(tx, rx, t, sigma, f);
            for (size_t k = 0; k < 3; ++k) sv[k] += weight * f[k];
            b_vmdhalfz0(tx, rx, t, sigma, f);
            for (size_t k = 0; k < 3; ++k) sb[k] += weight * f[k];
        });
        if (!ok) {
            status = 1;
            return;
        }
        for (size_t k = 0; k < 3; ++k) {
            rx.UVMOD[w][k] = rx.FRXAREA * 1.0e6f * sv[k];
            rx.PTMOD[w][k] = 1.0e12f * sb[k];
        }
    }
}

}  // namespace tem_half
