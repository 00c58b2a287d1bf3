// Responses of a rectangular loop on a layered earth: the closed-form
// response of the top layer's half-space plus the layered correction, whose
// window kernels are transformed over wavenumber into dipole fields at the
// distance grid and integrated over the loop: its four sides as lines of
// horizontal electric dipoles (receivers in and near the loop), or its area
// as a 9 x 9 grid of vertical dipoles (receivers far from it).
//
// The transform steps leave their results in the calling thread's tables,
// which the per-distance routines read until its next transform.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "common/pn_intrp.h"
#include "numerics/cspline.h"
#include "tem_physics/fht_math.h"
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

thread_local std::array<float, 2 * MRS> FHEDVZ{}, FHEDVZ2{}, FHEDV0{}, FHEDV02{}, FHEDV1{}, FHEDV12{}, FVMDVR{},
    FVMDVR2{}, FVMDVZ{}, FVMDVZ2{};
thread_local std::array<float, 3> FHEDVZC{}, FHEDV0C{}, FHEDV1C{}, FVMDVRC{}, FVMDVZC{};

namespace {

using core::fmt;
using core::report;
using vec3 = std::array<float, 3>;
using table = std::array<float, 2 * MRS>;
namespace hs = tem_physics::hs_dbdt;

constexpr float kAxis = 0.001f;  // a receiver closer than this to a loop axis lies on it
constexpr float kNear = 1.0E-4f;

// The samples handed to the filter: one window's kernel, times a power of
// the wavenumber. Like the tables it fills, one per thread: the windows of a
// loop are transformed on several threads at once.
thread_local std::array<float, MKR + 1> FFDKR{};

// ---- transform results ------------------------------------------------------

// The distances of the per-distance tables: the grid FRS and the points
// halfway between.
thread_local std::array<float, 2 * MRS> FRSF{};
int32_t fine_count() { return 2 * NRS - 1; }

// At least three grid distances, so that the short-range quadratics always
// have their points even when the distance grid has fewer. Between the grid
// distances the same transform by the filters half a step on: a spline over
// the grid alone, at e^0.2 a step, misses fields that fall like r^-4 (those
// of the correction 100 m and more from the wire) by a per cent and more.
void hankel(int32_t order, table& out) {
    const int32_t nout = std::max(NRS, 3);
    const auto samples = std::span<const float>(FFDKR.data(), NKR + 1);
    // The filter writes its output distances into FRS on the caller's thread,
    // into a copy of its own on the others.
    std::array<float, MRS> grid{}, rcopy{}, half{}, rhalf{};
    float* rgrid = core::on_worker() ? rcopy.data() : FRS.data();
    fht_math::jn_fht_r4(order, FKRMIN, NKR, samples, Rmin, nout, std::span<float>(rgrid, nout),
                        std::span<float>(grid.data(), nout));
    fht_math::jn_fht_r4_half(order, FKRMIN, NKR, samples, Rmin, nout - 1, std::span<float>(rhalf.data(), nout - 1),
                             std::span<float>(half.data(), nout - 1));
    for (int32_t j = 0; j < nout; ++j) {
        out[2 * j] = grid[j];
        FRSF[2 * j] = rgrid[j];
        if (j + 1 < nout) {
            out[2 * j + 1] = half[j];
            FRSF[2 * j + 1] = rhalf[j];
        }
    }
}

// Quadratic through the origin and the first two grid distances (order-1
// transforms vanish at r = 0), or through the first three.
void quadratic_origin(const table& f, std::array<float, 3>& c) {
    const std::array<float, 3> x{0.0f, FRSF[0], FRSF[2]}, y{0.0f, f[0], f[2]};
    pn_intrp::pn_polycoef(3, x, y, c);
}
void quadratic_first3(const table& f, std::array<float, 3>& c) {
    const std::array<float, 3> x{FRSF[0], FRSF[2], FRSF[4]}, y{f[0], f[2], f[4]};
    pn_intrp::pn_polycoef(3, x, y, c);
}
void spline(const table& f, table& f2) {
    const int32_t n = fine_count();
    cspline::csplinedx_set_r4(n, 0.1f, std::span<const float>(f.data(), n), 1.0E30f, 1.0E30f,
                              std::span<float>(f2.data(), n));
}
float quadratic_at(const std::array<float, 3>& c, float r) { return c[0] + r * (c[1] + r * c[2]); }
float spline_at(const table& f, const table& f2, float u) {
    const int32_t n = fine_count();
    return cspline::fcsplinedx_get(n, FLNRMIN, 0.1f, std::span<const float>(f.data(), n),
                                   std::span<const float>(f2.data(), n), u);
}

// The window index lies within the kept windows of a valid set-up.
bool window_index_ok(const char* tag, int32_t k) {
    const int32_t limit = BSETUP ? NTW : 0;
    if (k >= 1 && k <= limit) return true;
    report({tag, fmt("(3(A,I0))", {"Time-window index = ", k, " < 1 or > NTW=", limit})});
    return false;
}

bool layer_index_ok(const char* tag, const char* what, int32_t j, int32_t lowest) {
    if (j >= lowest && j <= NL) return true;
    report({tag, fmt("(3(A,I0))", {what, j, " < ", lowest, " or > NL=", NL})});
    return false;
}

const float* kernel_column(int32_t k, int32_t j) { return j == 0 ? &ftemkr(0, k) : &fdfdskr(0, k, j); }

// The vertical field of a horizontal electric dipole: the order-1 transform
// of lambda G(lambda).
void hedz_tables(const float* g) {
    for (int32_t i = 0; i <= NKR; ++i) FFDKR[i] = FKRA[i] * g[i];
    hankel(1, FHEDVZ);
    quadratic_origin(FHEDVZ, FHEDVZC);
    spline(FHEDVZ, FHEDVZ2);
}

void vmd_tables(const float* g) {
    for (int32_t i = 0; i <= NKR; ++i) FFDKR[i] = FKRA[i] * FKRA[i] * g[i];
    hankel(1, FVMDVR);
    for (int32_t j = 0; j < 2 * std::max(NRS, 3) - 1; ++j) FVMDVR[j] = -FVMDVR[j];
    hankel(0, FVMDVZ);
    quadratic_origin(FVMDVR, FVMDVRC);
    spline(FVMDVR, FVMDVR2);
    quadratic_first3(FVMDVZ, FVMDVZC);
    spline(FVMDVZ, FVMDVZ2);
}

void hedxyz_tables(const float* g) {
    for (int32_t i = 0; i <= NKR; ++i) FFDKR[i] = g[i];
    hankel(1, FHEDV1);
    for (int32_t i = 0; i <= NKR; ++i) FFDKR[i] = FKRA[i] * g[i];
    hankel(0, FHEDV0);
    hankel(1, FHEDVZ);
    quadratic_first3(FHEDV0, FHEDV0C);
    spline(FHEDV0, FHEDV02);
    quadratic_origin(FHEDV1, FHEDV1C);
    spline(FHEDV1, FHEDV12);
    quadratic_origin(FHEDVZ, FHEDVZC);
    spline(FHEDVZ, FHEDVZ2);
}

// ---- loop integrals -----------------------------------------------------------

// Corners of the loop relative to the receiver.
struct corners {
    float x1, x2, y1, y2;
    corners(float Lx, float Ly, float x, float y)
        : x1(-(0.5f * Lx) - x), x2(0.5f * Lx - x), y1(-(0.5f * Ly) - y), y2(0.5f * Ly - y) {}
};

// The transform step and the loop integral of windows 1..ntw; `transform`
// fills the calling thread's tables from window k's kernel and returns its
// status, `integral` reads them. The windows are independent, so those
// between the first and the last run on the threads of set_threads; the
// first runs on the caller's thread, where the checks of the step report any
// fault, and so does the last, which leaves the caller's tables holding the
// last window's transform as one thread would. A count beyond the kept
// windows fails at the first window beyond them, after those within.
template <class Transform, class Integral>
void each_window(int32_t ntw, int32_t& status, Transform transform, Integral integral) {
    status = 0;
    if (ntw < 1) return;
    status = transform(1);
    if (status != 0) return;
    integral(1);
    const int32_t within = std::min(ntw, NTW);
    std::atomic<bool> ok{true};
    core::parallel_for(std::max(within - 2, 0), [&](int32_t i) {
        if (transform(i + 2) == 0)
            integral(i + 2);
        else
            ok.store(false, std::memory_order_relaxed);
    });
    if (!ok.load()) {
        status = 1;
        return;
    }
    for (int32_t k = std::max(within, 2); k <= ntw; ++k) {
        status = transform(k);
        if (status != 0) return;
        integral(k);
    }
}

// Vertical correction of the loop from the sides, halving and doubling
// mirrored sides when the receiver lies on an axis.
float loop_vz(float x, float y, const corners& c) {
    auto S = [](float sa, float sb, float h) {
        float v;
        xseg_lyr_vz(sa, sb, h, v);
        return v;
    };
    const bool on_y = std::fabs(x) < kAxis, on_x = std::fabs(y) < kAxis;
    if (on_y && on_x) return 4.0f * (S(0.0f, c.x2, c.y1) + S(0.0f, c.y2, -c.x2));
    if (on_y)
        return 2.0f * (S(0.0f, c.x2, c.y1) + S(c.x2, 0.0f, c.y2)) + (S(c.y1, c.y2, -c.x2) + S(c.y2, c.y1, -c.x1));
    if (on_x)
        return (S(c.x1, c.x2, c.y1) + S(c.x2, c.x1, c.y2)) + 2.0f * (S(0.0f, c.y2, -c.x2) + S(c.y2, 0.0f, -c.x1));
    return (S(c.x1, c.x2, c.y1) + S(c.x2, c.x1, c.y2)) + (S(c.y1, c.y2, -c.x2) + S(c.y2, c.y1, -c.x1));
}

// The in-loop correction of every window; `transform` fills the tables of
// window i and returns its status.
template <class Transform>
void hedz_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<float> FVZLYR, int32_t& status,
               Transform transform) {
    status = 0;
    std::fill(FVZLYR.begin(), FVZLYR.end(), 0.0f);
    if (NL <= 1) return;
    const corners c(Lx, Ly, x, y);
    each_window(ntw, status, transform, [&](int32_t i) { FVZLYR[i - 1] = loop_vz(x, y, c); });
}

vec3 xseg(float xa, float xb, float y0) {
    vec3 v;
    xseg_lyr_vxyz(xa, xb, y0, v[0], v[1], v[2]);
    return v;
}

// Three components of the correction from the sides.
vec3 loop_vxyz(float x, float y, const corners& c) {
    const bool on_y = std::fabs(x) < kAxis, on_x = std::fabs(y) < kAxis;
    if (on_y && on_x) {
        const vec3 a = xseg(0.0f, c.x2, c.y1), b = xseg(0.0f, c.y2, -c.x2);
        return {0.0f, 0.0f, 4.0f * (a[2] + b[2])};
    }
    if (on_y) {
        const vec3 bot = xseg(0.0f, c.x2, c.y1), top = xseg(c.x2, 0.0f, c.y2);
        const vec3 rgt = xseg(c.y1, c.y2, -c.x2), lft = xseg(c.y2, c.y1, -c.x1);
        return {0.0f, 2.0f * (bot[1] + top[1]) + (rgt[0] + lft[0]), 2.0f * (bot[2] + top[2]) + (rgt[2] + lft[2])};
    }
    const vec3 bot = xseg(c.x1, c.x2, c.y1), top = xseg(c.x2, c.x1, c.y2);
    if (on_x) {
        const vec3 rgt = xseg(0.0f, c.y2, -c.x2), lft = xseg(c.y2, 0.0f, -c.x1);
        return {(bot[0] + top[0]) - 2.0f * (rgt[1] + lft[1]), 0.0f, (bot[2] + top[2]) + 2.0f * (rgt[2] + lft[2])};
    }
    const vec3 rgt = xseg(c.y1, c.y2, -c.x2), lft = xseg(c.y2, c.y1, -c.x1);
    return {(bot[0] + top[0]) - (rgt[1] + lft[1]), (bot[1] + top[1]) + (rgt[0] + lft[0]),
            (bot[2] + top[2]) + (rgt[2] + lft[2])};
}

template <class Transform>
void hed_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR, int32_t& status,
              Transform transform) {
    status = 0;
    std::fill(FVLYR.begin(), FVLYR.begin() + std::min<size_t>(ntw, FVLYR.size()), vec3{});
    if (NL <= 1) return;
    const corners c(Lx, Ly, x, y);
    each_window(ntw, status, transform, [&](int32_t k) { FVLYR[k - 1] = loop_vxyz(x, y, c); });
}

// Three components of the correction from the loop's area of dipoles.
vec3 area_vxyz(float Lx, float Ly, float x, float y) {
    const float A = Lx * Ly;
    float Sx = 0.0f, Sy = 0.0f, Sz = 0.0f;
    for (int32_t l = 0; l < 9; ++l) {
        const float dy = y - (hs::FGQX[l] * Ly - 0.5f * Ly);
        for (int32_t m = 0; m < 9; ++m) {
            const float dx = x - (hs::FGQX[m] * Lx - 0.5f * Lx);
            float vx, vy, vz;
            vmd_lyr_vxyz(dx, dy, vx, vy, vz);
            const float wgt = hs::FGQW[m] * hs::FGQW[l];
            Sx += wgt * vx;
            Sy += wgt * vy;
            Sz += wgt * vz;
        }
    }
    return {A * Sx, A * Sy, A * Sz};
}

template <class Transform>
void vmd_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR, int32_t& status,
              Transform transform) {
    status = 0;
    std::fill(FVLYR.begin(), FVLYR.begin() + std::min<size_t>(ntw, FVLYR.size()), vec3{});
    if (NL <= 1) return;
    each_window(ntw, status, transform, [&](int32_t k) { FVLYR[k - 1] = area_vxyz(Lx, Ly, x, y); });
}

// The area model serves receivers more than a quarter side beyond the loop.
bool far_from_loop(float Lx, float Ly, float x, float y) {
    return std::fabs(x) > 0.75f * Lx || std::fabs(y) > 0.75f * Ly;
}

}  // namespace

// ---- transform steps ----------------------------------------------------------------

namespace {

// Fills the tables from the kernel of window k (layer j, 0 for the
// response's own kernel) when the checks passed.
void transform_step(bool ok, void (*tables)(const float*), int32_t k, int32_t j, int32_t& status) {
    status = ok ? 0 : 1;
    if (ok) tables(kernel_column(k, j));
}

}  // namespace

void hedz_fwd_fht(int32_t ITW, int32_t& status) {
    transform_step(window_index_ok("HEDz_Fwd_FHT.ERROR", ITW), hedz_tables, ITW, 0, status);
}

void hedz_dvds_fht(int32_t ITW, int32_t ILYR, int32_t& status) {
    const char* tag = "HEDz_dVdS_FHT.ERROR";
    transform_step(window_index_ok(tag, ITW) && layer_index_ok(tag, "Layer conductivity index = ", ILYR, 1),
                   hedz_tables, ITW, ILYR, status);
}

void vmdrz_fwd_fht(int32_t k, int32_t& status) {
    transform_step(window_index_ok("VMDrz_Fwd_FHT.ERROR", k), vmd_tables, k, 0, status);
}

void vmdrz_dvds_fht(int32_t k, int32_t j, int32_t& status) {
    const char* tag = "VMDrz_dVdS_FHT.ERROR";
    transform_step(window_index_ok(tag, k) && layer_index_ok(tag, "Model parameter index = ", j, 0), vmd_tables, k,
                   j, status);
}

void hedxyz_fwd_fht(int32_t k, int32_t& status) {
    transform_step(window_index_ok("HEDxyz_Fwd_FHT.ERROR", k), hedxyz_tables, k, 0, status);
}

void hedxyz_dvds_fht(int32_t k, int32_t j, int32_t& status) {
    const char* tag = "HEDxyz_dVdS_FHT.ERROR";
    transform_step(window_index_ok(tag, k) && layer_index_ok(tag, "Layer-conductivity index = ", j, 1),
                   hedxyz_tables, k, j, status);
}

// ---- fields of single dipoles and sides ------------------------------------------------

void xhed_lyr_vz(float s, float h, float& FVZ) {
    const float r = std::sqrt(s * s + h * h);
    if (r <= kNear) {
        FVZ = 0.0f;
        return;
    }
    const float F = r <= Rmin ? quadratic_at(FHEDVZC, r) : spline_at(FHEDVZ, FHEDVZ2, std::log(r));
    FVZ = (h / r) * F;
}

void xseg_lyr_vz(float sa, float sb, float h, float& FVZ) {
    const float L = sb - sa;
    float sum = 0.0f;
    for (int32_t i = 0; i < 9; ++i) {
        float FVZI;
        xhed_lyr_vz(sa + hs::FGQX[i] * L, -h, FVZI);
        sum += hs::FGQW[i] * FVZI;
    }
    FVZ = L * sum;
}

void vmd_lyr_vxyz(float dx, float dy, float& vx, float& vy, float& vz) {
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r <= kNear) {
        vx = vy = 0.0f;
        vz = quadratic_at(FVMDVZC, r);
        return;
    }
    float FVR;
    if (r <= Rmin) {
        FVR = quadratic_at(FVMDVRC, r);
        vz = quadratic_at(FVMDVZC, r);
    } else {
        const float u = std::log(r);
        FVR = spline_at(FVMDVR, FVMDVR2, u);
        vz = spline_at(FVMDVZ, FVMDVZ2, u);
    }
    vx = -(dx / r) * FVR;
    vy = -(dy / r) * FVR;
}

void xhed_lyr_vxyz(float x, float y, float& vx, float& vy, float& vz) {
    const float r2 = x * x + y * y;
    const float r = std::sqrt(r2);
    if (r <= kNear) {
        vx = vy = vz = 0.0f;
        return;
    }
    float FV0, FV1, Fz;
    if (r <= Rmin) {
        FV0 = quadratic_at(FHEDV0C, r);
        FV1 = quadratic_at(FHEDV1C, r);
        Fz = quadratic_at(FHEDVZC, r);
    } else {
        const float u = std::log(r);
        FV0 = spline_at(FHEDV0, FHEDV02, u);
        FV1 = spline_at(FHEDV1, FHEDV12, u);
        Fz = spline_at(FHEDVZ, FHEDVZ2, u);
    }
    vx = (x * y / r2) * (FV0 - (2.0f / r) * FV1);
    vy = -(y * y * FV0 + ((x * x - y * y) / r) * FV1) / r2;
    vz = (y / r) * Fz;
}

void xseg_lyr_vxyz(float xa, float xb, float y0, float& vx, float& vy, float& vz) {
    const float L = xb - xa;
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (int32_t i = 0; i < 9; ++i) {
        float FVXI, FVYI, FVZI;
        xhed_lyr_vxyz(xa + hs::FGQX[i] * L, -y0, FVXI, FVYI, FVZI);
        sx += hs::FGQW[i] * FVXI;
        sy += hs::FGQW[i] * FVYI;
        sz += hs::FGQW[i] * FVZI;
    }
    vx = L * sx;
    vy = L * sy;
    vz = L * sz;
}

// ---- loop corrections -------------------------------------------------------------------

namespace {

// The transform step of window k as the loop integrals call it.
auto step(void (*f)(int32_t, int32_t&)) {
    return [f](int32_t k) {
        int32_t st;
        f(k, st);
        return st;
    };
}
auto step(void (*f)(int32_t, int32_t, int32_t&), int32_t j) {
    return [f, j](int32_t k) {
        int32_t st;
        f(k, j, st);
        return st;
    };
}

}  // namespace

void hedz_loop_vz(float Lx, float Ly, float x, float y, int32_t NTW_, std::span<float> FVZLYR, int32_t& status) {
    hedz_loop(Lx, Ly, x, y, NTW_, FVZLYR, status, step(hedz_fwd_fht));
}

void hedz_loop_dvzds(float Lx, float Ly, float x, float y, int32_t NTW_, int32_t ILYR, std::span<float> FVZLYR,
                     int32_t& status) {
    hedz_loop(Lx, Ly, x, y, NTW_, FVZLYR, status, step(hedz_dvds_fht, ILYR));
}

void vmd_loop_vxyz(float Lx, float Ly, float x, float y, int32_t NTW_, std::span<vec3> FVLYR, int32_t& status) {
    vmd_loop(Lx, Ly, x, y, NTW_, FVLYR, status, step(vmdrz_fwd_fht));
}

void hed_loop_vxyz(float Lx, float Ly, float x, float y, int32_t NTW_, std::span<vec3> FVLYR, int32_t& status) {
    hed_loop(Lx, Ly, x, y, NTW_, FVLYR, status, step(hedxyz_fwd_fht));
}

void vmd_loop_dvxyzds(float Lx, float Ly, float x, float y, int32_t NTW_, int32_t j, std::span<vec3> FVLYR,
                      int32_t& status) {
    vmd_loop(Lx, Ly, x, y, NTW_, FVLYR, status, step(vmdrz_dvds_fht, j));
}

void hed_loop_dvxyzds(float Lx, float Ly, float x, float y, int32_t NTW_, int32_t j, std::span<vec3> FVLYR,
                      int32_t& status) {
    hed_loop(Lx, Ly, x, y, NTW_, FVLYR, status, step(hedxyz_dvds_fht, j));
}

// ---- entry routines ------------------------------------------------------------------------

namespace {

// The layered corrections of the derivatives of every layer. The layer-1 call
// of a Jacobian forms them all at once, its layers and windows shared between
// the threads, and the calls for layers 2..NL that follow with the same
// derivative table, loop, receiver and window count take theirs from here;
// any other call forms its own. Each is formed as the call of its layer would
// form it, so the bits are the same either way.
struct layer_columns {
    enum kind { none, in_loop, fixed_loop };
    kind of = none;
    uint64_t tables = 0;  // core::derivative_tables when formed
    float Lx = 0.0f, Ly = 0.0f, x = 0.0f, y = 0.0f;
    int32_t ntw = 0, nl = 0;
    std::vector<vec3> v;  // layer j, window k at (j - 1) ntw + k - 1

    bool hold(kind k, float Lx_, float Ly_, float x_, float y_, int32_t ntw_, int32_t j) const {
        return of == k && tables == core::derivative_tables && nl == NL && Lx == Lx_ && Ly == Ly_ && x == x_ &&
               y == y_ && ntw == ntw_ && j >= 1 && j <= nl;
    }
    // Forms every layer's correction by `tables` (the transform of a kernel
    // column) and `integral`; the caller's thread takes layer 1's last
    // window last, so that its tables hold what the layer-1 call would leave.
    template <class Integral>
    void form(kind k, float Lx_, float Ly_, float x_, float y_, int32_t ntw_, void (*tables_of)(const float*),
              Integral integral) {
        of = none;
        if (NL <= 1 || ntw_ < 1 || ntw_ > NTW) return;
        v.assign(static_cast<size_t>(NL) * ntw_, vec3{});
        const int32_t count = NL * ntw_;
        auto one = [&](int32_t at) {
            tables_of(kernel_column(at % ntw_ + 1, at / ntw_ + 1));
            v[at] = integral();
        };
        core::parallel_for(count - 1, [&](int32_t i) { one(i < ntw_ - 1 ? i : i + 1); });
        one(ntw_ - 1);
        of = k;
        tables = core::derivative_tables;
        Lx = Lx_, Ly = Ly_, x = x_, y = y_;
        ntw = ntw_, nl = NL;
    }
};
layer_columns columns;

// The columns of a Jacobian's layer-1 call, by the route its own correction
// takes: the loop's area for a receiver far from it, else the sides (three
// components for the fixed loop, the vertical one in the loop).
void form_columns(layer_columns::kind kind, float Lx, float Ly, float x, float y, int32_t ntw) {
    const corners c(Lx, Ly, x, y);
    if (far_from_loop(Lx, Ly, x, y))
        columns.form(kind, Lx, Ly, x, y, ntw, vmd_tables, [&] { return area_vxyz(Lx, Ly, x, y); });
    else if (kind == layer_columns::fixed_loop)
        columns.form(kind, Lx, Ly, x, y, ntw, hedxyz_tables, [&] { return loop_vxyz(x, y, c); });
    else
        columns.form(kind, Lx, Ly, x, y, ntw, hedz_tables, [&] { return vec3{0.0f, 0.0f, loop_vz(x, y, c)}; });
}

void add(float& a, float b) { a += b; }
void add(vec3& a, const vec3& b) {
    for (int32_t c = 0; c < 3; ++c) a[c] += b[c];
}

// The steps every entry routine takes: clear the output, check the window
// count, then (for a response, or the derivative of layer 1) the kernels of
// the model and the half-space part, and finally the layered correction.
template <class Out, class Kernels, class HalfSpace, class Correction>
void compose(const char* tag, int32_t ntw, bool with_half_space, std::span<Out> out, int32_t& status,
             Kernels kernels, HalfSpace half_space, Correction correction) {
    status = 0;
    std::fill(out.begin(), out.end(), Out{});
    if (!core::window_count_ok(tag, ntw, out.size())) {
        status = 1;
        return;
    }
    if (with_half_space) {
        kernels(status);
        if (status != 0) return;
        half_space(status);
        if (status != 0 || NL <= 1) return;
    }
    std::array<Out, MTW> lyr;
    correction(std::span<Out>(lyr.data(), ntw), status);
    for (int32_t m = 0; m < ntw; ++m) add(out[m], lyr[m]);
}

// A receiver far outside the loop takes the vertical correction from the
// loop's area of dipoles, as the fixed-loop routine does for the same place:
// the dipole lines of the sides cancel there to a part in four, and the two
// routines would part by a few parts in a thousand.
template <class Area>
void vertical_of_area(std::span<float> lyr, int32_t& status, Area area) {
    std::array<vec3, MTW> v{};
    area(std::span<vec3>(v.data(), lyr.size()), status);
    for (size_t m = 0; m < lyr.size(); ++m) lyr[m] = v[m][2];
}

}  // namespace

void inl_fwd_vz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                std::span<const float> FLYRTHK, int32_t NTW_, std::span<float> FVZMOD, int32_t& status) {
    compose(
        "INL_Fwd_Vz.ERROR", NTW_, true, FVZMOD, status,
        [&](int32_t& st) { tem_fwd_layers(NLayer, FLYRRES, FLYRTHK, st); },
        [&](int32_t& st) {
            hs::tem_hs_vz(x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, NTW_, FTWB, FTWE, 1.0f / FLYRRES[0], 0, FVZMOD, st);
        },
        [&](std::span<float> lyr, int32_t& st) {
            if (far_from_loop(Lx, Ly, x, y))
                vertical_of_area(lyr, st, [&](std::span<vec3> v, int32_t& s) {
                    vmd_loop_vxyz(Lx, Ly, x, y, NTW_, v, s);
                });
            else
                hedz_loop_vz(Lx, Ly, x, y, NTW_, lyr, st);
        });
}

void inl_dvds_vz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                 std::span<const float> FLYRTHK, int32_t NTW_, int32_t ILYR, std::span<float> FVZMOD,
                 int32_t& status) {
    // Layer 1 computes the derivative kernels of every layer for this model;
    // the other layers reuse them.
    compose(
        "INL_dVdS_Vz.ERROR", NTW_, ILYR == 1, FVZMOD, status,
        [&](int32_t& st) { tem_dvds_layers(NLayer, FLYRRES, FLYRTHK, st); },
        [&](int32_t& st) {
            hs::tem_hs_vz(x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, NTW_, FTWB, FTWE, 1.0f / FLYRRES[0], 1, FVZMOD, st);
        },
        [&](std::span<float> lyr, int32_t& st) {
            if (ILYR == 1) form_columns(layer_columns::in_loop, Lx, Ly, x, y, NTW_);
            if (columns.hold(layer_columns::in_loop, Lx, Ly, x, y, NTW_, ILYR)) {
                st = 0;
                for (int32_t m = 0; m < NTW_; ++m) lyr[m] = columns.v[(ILYR - 1) * NTW_ + m][2];
            } else if (far_from_loop(Lx, Ly, x, y)) {
                vertical_of_area(lyr, st, [&](std::span<vec3> v, int32_t& s) {
                    vmd_loop_dvxyzds(Lx, Ly, x, y, NTW_, ILYR, v, s);
                });
            } else {
                hedz_loop_dvzds(Lx, Ly, x, y, NTW_, ILYR, lyr, st);
            }
        });
}

void fxl_fwd_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                  std::span<const float> FLYRTHK, int32_t NTW_, std::span<vec3> FVMOD, int32_t& status) {
    compose(
        "FXL_Fwd_Vxyz.ERROR", NTW_, true, FVMOD, status,
        [&](int32_t& st) { tem_fwd_layers(NLayer, FLYRRES, FLYRTHK, st); },
        [&](int32_t& st) {
            hs::tem_hs(x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, NTW_, FTWB, FTWE, 1.0f / FLYRRES[0], 0, FVMOD, st);
        },
        [&](std::span<vec3> lyr, int32_t& st) {
            if (far_from_loop(Lx, Ly, x, y))
                vmd_loop_vxyz(Lx, Ly, x, y, NTW_, lyr, st);
            else
                hed_loop_vxyz(Lx, Ly, x, y, NTW_, lyr, st);
        });
}

void fxl_dvds_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                   std::span<const float> FLYRTHK, int32_t NTW_, int32_t j, std::span<vec3> FVMOD, int32_t& status) {
    compose(
        "FXL_dVdS_Vxyz.ERROR", NTW_, j == 1, FVMOD, status,
        [&](int32_t& st) { tem_dvds_layers(NLayer, FLYRRES, FLYRTHK, st); },
        [&](int32_t& st) {
            hs::tem_hs(x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, NTW_, FTWB, FTWE, 1.0f / FLYRRES[0], 1, FVMOD, st);
        },
        [&](std::span<vec3> lyr, int32_t& st) {
            if (j == 1) form_columns(layer_columns::fixed_loop, Lx, Ly, x, y, NTW_);
            if (columns.hold(layer_columns::fixed_loop, Lx, Ly, x, y, NTW_, j)) {
                st = 0;
                std::copy_n(columns.v.begin() + (j - 1) * NTW_, NTW_, lyr.begin());
            } else if (far_from_loop(Lx, Ly, x, y)) {
                vmd_loop_dvxyzds(Lx, Ly, x, y, NTW_, j, lyr, st);
            } else {
                hed_loop_dvxyzds(Lx, Ly, x, y, NTW_, j, lyr, st);
            }
        });
}

}  // namespace tem_dvds
