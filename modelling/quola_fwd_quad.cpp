// The dipole tables of one time sample integrated over the loop's area:
// chords across the loop, Romberg along and across them.
#include <algorithm>
#include <cmath>

#include "modelling/quola_fwd.h"
#include "numerics/cspline.h"

namespace quola_fwd {

namespace {

constexpr int32_t MAX_ROWS = 10;
constexpr float TOLERANCE = 1.0e-4f;

// Romberg integral of a 3-component function from a to b: trapezoid rows of
// 1, 2, 4, ... 512 intervals with Richardson extrapolation, until the change
// of every component is at most 1e-4 of itself (or row 10). A component
// below 1e-3 of the three together is held to 1e-4 of that share of them:
// the horizontal field at a late time inside the loop is a hundredth of the
// vertical one, and a test on the three together would leave it a per cent
// off.
template <class F>
vec3 romberg(float a, float b, F&& g) {
    std::array<vec3, MAX_ROWS> prev{}, cur{};
    float h = b - a;
    const vec3 ga = g(a), gb = g(b);
    vec3 s;
    for (size_t c = 0; c < 3; ++c) {
        s[c] = ga[c] + gb[c];
        prev[0][c] = h / 2.0f * s[c];
    }
    for (int32_t k = 2; k <= MAX_ROWS; ++k) {
        h = h / 2.0f;
        vec3 sum{};
        const int32_t np = 1 << (k - 2);
        for (int32_t i = 1; i <= np; ++i) {
            const vec3 v = g(a + static_cast<float>(2 * i - 1) * h);
            for (size_t c = 0; c < 3; ++c) sum[c] += v[c];
        }
        for (size_t c = 0; c < 3; ++c) {
            s[c] = s[c] + 2.0f * sum[c];
            cur[0][c] = h / 2.0f * s[c];
        }
        float f = 4.0f;
        for (size_t j = 1; j < static_cast<size_t>(k); ++j) {
            for (size_t c = 0; c < 3; ++c) cur[j][c] = (f * cur[j - 1][c] - prev[j - 1][c]) / (f - 1.0f);
            f = 4.0f * f;
        }
        const vec3& est = cur[static_cast<size_t>(k - 1)];
        const vec3& old = prev[static_cast<size_t>(k - 2)];
        const float size = std::sqrt(est[0] * est[0] + est[1] * est[1] + est[2] * est[2]);
        bool converged = true;
        for (size_t c = 0; c < 3; ++c) {
            const float scale = std::max(std::fabs(est[c]), 1.0e-3f * size) + 1.0e-20f;
            // a change that is not a number is no convergence
            if (!(std::fabs(est[c] - old[c]) <= TOLERANCE * scale)) converged = false;
        }
        if (converged || k == MAX_ROWS) return est;
        prev = cur;
    }
    return prev[0];  // not reached
}

}  // namespace

void vmd_intrp(float u, float v, const dipole_table& tab, vec3& out) {
    const float r = std::sqrt(u * u + v * v);
    if (r <= 1.0e-4f) {
        out = {0.0f, 0.0f, tab.FZCOEF[0]};
        return;
    }
    float fr, fz;
    if (r <= tab.r1) {
        fr = tab.FRCOEF[1] * r + tab.FRCOEF[2] * r * r;
        fz = tab.FZCOEF[0] + tab.FZCOEF[2] * r * r;
    } else {
        const float x = std::log(r);
        fr = cspline::fcsplinedx_get(tab.NR, tab.lnr1, tab.delta, tab.FFVMDR, tab.FFVMDRPP, x);
        fz = cspline::fcsplinedx_get(tab.NR, tab.lnr1, tab.delta, tab.FFVMDZ, tab.FFVMDZPP, x);
    }
    // The radial component points from the dipole to the receiver: -(u, v)/r.
    out = {-(u / r) * fr, -(v / r) * fr, fz};
}

void pquad(float u1, float u2, float v, const dipole_table& tab, vec3& out) {
    out = romberg(u1, u2, [&](float u) {
        vec3 p;
        vmd_intrp(u, v, tab, p);
        return p;
    });
}

void ypolygonintersect(float v, int32_t NV, std::span<const float> u, std::span<const float> vv, float& u1,
                       float& u2, int32_t& status) {
    int32_t count = 0;
    size_t prev = static_cast<size_t>(NV - 1);
    float dprev = vv[prev] - v;
    u1 = u2 = 0.0f;
    for (size_t j = 0; j < static_cast<size_t>(NV); ++j) {
        const float d = vv[j] - v;
        if (std::fabs(dprev) < 0.1f && std::fabs(d) < 0.1f) {
            u1 = u[prev];
            u2 = u[j];
            count = 2;
            break;
        }
        if (dprev * d <= 0.0f) {
            const float x = u[prev] - dprev * (u[j] - u[prev]) / (vv[j] - vv[prev]);
            ++count;
            if (count == 1) {
                u1 = x;
            } else {
                u2 = x;
                break;
            }
        }
        prev = j;
        dprev = d;
    }
    if (count < 2 || std::fabs(u2 - u1) < 0.1f) {
        status = 1;
        return;
    }
    if (u2 < u1) std::swap(u1, u2);
    status = 0;
}

void vmdquad(const tx_record& tx, float x, float y, int32_t NR, std::span<const float> FRA,
             std::span<const float> FFVMDR, std::span<const float> FFVMDZ, vec3& out) {
    out = {0.0f, 0.0f, 0.0f};
    const size_t nv = static_cast<size_t>(tx.NTXV);
    const float ex = tx.XTXV[0] - tx.XTXV[nv - 1], ey = tx.YTXV[0] - tx.YTXV[nv - 1];
    const float elen = std::sqrt(ex * ex + ey * ey);
    // Never passed by the engine: no closing-edge direction, or too few
    // distances for the near-field polynomials.
    if (!(elen > 0.0f) || NR < 2) return;

    dipole_table tab;
    tab.NR = NR;
    tab.FFVMDR = FFVMDR.first(static_cast<size_t>(NR));
    tab.FFVMDZ = FFVMDZ.first(static_cast<size_t>(NR));
    const float r1 = FRA[0], r2 = FRA[1];
    tab.r1 = r1;
    tab.lnr1 = std::log(r1);
    tab.delta = std::log(r2 / r1);
    const float R1 = FFVMDR[0], R2 = FFVMDR[1], Z1 = FFVMDZ[0], Z2 = FFVMDZ[1];
    const float D = r1 * r2 * (r2 - r1);
    const float c1 = (R1 * r2 * r2 - R2 * r1 * r1) / D;
    const float c2 = (R2 * r1 - R1 * r2) / D;
    tab.FRCOEF = {0.0f, c1, c2};
    cspline::csplinedx_set_r4(NR, tab.delta, tab.FFVMDR, r1 * (c1 + 2.0f * c2 * r1), 1.0e30f, tab.FFVMDRPP);
    const float q = r2 * r2 - r1 * r1;
    const float z2 = (Z2 - Z1) / q;
    const float z0 = (Z1 * r2 * r2 - Z2 * r1 * r1) / q;
    tab.FZCOEF = {z0, 0.0f, z2};
    cspline::csplinedx_set_r4(NR, tab.delta, tab.FFVMDZ, 2.0f * z2 * r1 * r1, 1.0e30f, tab.FFVMDZPP);

    const float c = ex / elen, s = ey / elen;
    std::array<float, 4> fpw{}, fqw{};
    float vmin = 1.0e30f, vmax = -1.0e30f;
    for (size_t i = 0; i < nv; ++i) {
        const float dx = tx.XTXV[i] - x, dy = tx.YTXV[i] - y;
        fpw[i] = c * dx + s * dy;
        fqw[i] = -s * dx + c * dy;
        vmin = std::min(vmin, fqw[i]);
        vmax = std::max(vmax, fqw[i]);
    }
    const std::span<const float> pu(fpw.data(), nv), pv(fqw.data(), nv);
    const vec3 pqz = romberg(vmin, vmax, [&](float v) {
        float u1, u2;
        int32_t st;
        ypolygonintersect(v, static_cast<int32_t>(nv), pu, pv, u1, u2, st);
        vec3 g{0.0f, 0.0f, 0.0f};
        if (st == 0) pquad(u1, u2, v, tab, g);
        return g;
    });
    out = {1.0e6f * (c * pqz[0] - s * pqz[1]), 1.0e6f * (s * pqz[0] + c * pqz[1]), 1.0e6f * pqz[2]};
}

}  // namespace quola_fwd
