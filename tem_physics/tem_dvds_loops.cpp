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
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/pn_intrp.h"
#include "numerics/cspline.h"
#include "tem_physics/fht_math.h"
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace {

using core::fmt;
using vec3 = std::array<float, 3>;
using dvec3 = std::array<double, 3>;
using table = std::array<double, 4 * MRS>;
namespace hs = tem_physics::hs_dbdt;

constexpr float kAxis = 0.001f;  // a receiver closer than this to a loop axis lies on it
// A distance grid that reaches into the loop starts at this part of the
// shorter side; the tables' quadratics take the dipoles closer than that to
// the receiver (or the pairs of points closer than that of a coincident
// loop), whose share of the area is a few parts in ten thousand.
constexpr float kColNearest = 0.01f;
constexpr double kNear = 1.0E-4;

// n values of a transform and the n - 1 of its half-step twin, in turn.
void interleave(int32_t n, const double* whole, const double* half, double* out) {
    for (int32_t j = 0; j < n; ++j) {
        out[2 * j] = whole[j];
        if (j + 1 < n) out[2 * j + 1] = half[j];
    }
}

// Quadratic through the origin and the first two grid distances (order-1
// transforms vanish at r = 0), or through the first three.
void quadratic_origin(const core::thread_tables& w, const table& f, std::array<double, 3>& c) {
    const int32_t s = w.FSTRIDE;
    const std::array<double, 3> x{0.0, w.FRSF[0], w.FRSF[s]}, y{0.0, f[0], f[s]};
    common::pn_intrp::pn_polycoef_r8(3, x, y, c);
}
void quadratic_first3(const core::thread_tables& w, const table& f, std::array<double, 3>& c) {
    const int32_t s = w.FSTRIDE;
    const std::array<double, 3> x{w.FRSF[0], w.FRSF[s], w.FRSF[2 * s]}, y{f[0], f[s], f[2 * s]};
    common::pn_intrp::pn_polycoef_r8(3, x, y, c);
}
void spline(const core::thread_tables& w, const table& f, table& f2) {
    const int32_t n = w.FCOUNT;
    cspline::csplinedx_set_r8(n, w.FSTEPF, std::span<const double>(f.data(), n), 1.0E30, 1.0E30,
                              std::span<double>(f2.data(), n));
}
double quadratic_at(const std::array<double, 3>& c, double r) { return c[0] + r * (c[1] + r * c[2]); }
double spline_at(const core::thread_tables& w, const table& f, const table& f2, double u) {
    const int32_t n = w.FCOUNT;
    return cspline::dcsplinedx_get(n, w.FLNRF, w.FSTEPF, std::span<const double>(f.data(), n),
                                   std::span<const double>(f2.data(), n), u);
}
// Below the first distance the quadratic, else the spline in ln r.
double at(const core::thread_tables& w, const table& f, const table& f2, const std::array<double, 3>& c, double r) {
    return r <= w.FRSF[0] ? quadratic_at(c, r) : spline_at(w, f, f2, std::log(r));
}

// How finely a receiver's response takes the wavenumbers and distances:
// the grid's, the wavenumbers halfway between the grid's too (far from the
// loop), and besides the distances a quarter of the grid's step apart (a
// loop wide against the earth's diffusion length at the first window, see
// reach_of), and besides the step responses on half the sine filter's step
// (distant from it, see hs::distant_receiver).
using core::reach;

// ---- fields of single dipoles and sides, in 8 bytes ----------------------------

// Vertical field of a unit x-directed dipole at along-coordinate s and offset
// h from the receiver.
double hed_vz(const core::thread_tables& w, double s, double h) {
    const double r = std::sqrt(s * s + h * h);
    if (r <= kNear) return 0.0;
    return (h / r) * at(w, w.FHEDVZ, w.FHEDVZ2, w.FHEDVZC, r);
}

// The nine-point rule along a side from sa to sb of the field f(s).
template <class Field>
auto along_side(double sa, double sb, Field f) {
    const double L = sb - sa;
    decltype(f(0.0)) sum{};
    for (int32_t i = 0; i < 9; ++i) {
        const auto v = f(sa + static_cast<double>(hs::FGQX[i]) * L);
        const double w = hs::FGQW[i];
        if constexpr (std::is_same_v<decltype(sum), double>) {
            sum += w * v;
        } else {
            for (size_t c = 0; c < 3; ++c) sum[c] += w * v[c];
        }
    }
    if constexpr (std::is_same_v<decltype(sum), double>) {
        return L * sum;
    } else {
        for (auto& c : sum) c *= L;
        return sum;
    }
}

double seg_vz(const core::thread_tables& w, double sa, double sb, double h) {
    return along_side(sa, sb, [&w, h](double s) { return hed_vz(w, s, -h); });
}

dvec3 vmd_field(const core::thread_tables& w, double dx, double dy) {
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r <= kNear) return {0.0, 0.0, quadratic_at(w.FVMDVZC, r)};
    const double FVR = at(w, w.FVMDVR, w.FVMDVR2, w.FVMDVRC, r);
    return {-(dx / r) * FVR, -(dy / r) * FVR, at(w, w.FVMDVZ, w.FVMDVZ2, w.FVMDVZC, r)};
}

dvec3 hed_field(const core::thread_tables& w, double x, double y) {
    const double r2 = x * x + y * y;
    const double r = std::sqrt(r2);
    if (r <= kNear) return {};
    const double FV0 = at(w, w.FHEDV0, w.FHEDV02, w.FHEDV0C, r), FV1 = at(w, w.FHEDV1, w.FHEDV12, w.FHEDV1C, r);
    const double Fz = at(w, w.FHEDVZ, w.FHEDVZ2, w.FHEDVZC, r);
    return {(x * y / r2) * (FV0 - (2.0 / r) * FV1), -(y * y * FV0 + ((x * x - y * y) / r) * FV1) / r2, (y / r) * Fz};
}

dvec3 seg_field(const core::thread_tables& w, double xa, double xb, double y0) {
    return along_side(xa, xb, [&w, y0](double s) { return hed_field(w, s, -y0); });
}

vec3 to_float(const dvec3& v) { return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}; }

// ---- loop integrals -----------------------------------------------------------

// Corners of the loop relative to the receiver.
struct corners {
    double x1, x2, y1, y2;
    corners(float Lx, float Ly, float x, float y)
        : x1(-(0.5 * Lx) - x), x2(0.5 * Lx - x), y1(-(0.5 * Ly) - y), y2(0.5 * Ly - y) {}
};

// Vertical correction of the loop from the sides, halving and doubling
// mirrored sides when the receiver lies on an axis. The sides' fields are
// summed in 8 bytes: at late times near the centre they cancel to a part in
// ten thousand and more.
float loop_vz(const core::thread_tables& w, float x, float y, const corners& c) {
    auto S = [&w](double sa, double sb, double h) { return seg_vz(w, sa, sb, h); };
    const bool on_y = std::fabs(x) < kAxis, on_x = std::fabs(y) < kAxis;
    double v;
    if (on_y && on_x)
        v = 4.0 * (S(0.0, c.x2, c.y1) + S(0.0, c.y2, -c.x2));
    else if (on_y)
        v = 2.0 * (S(0.0, c.x2, c.y1) + S(c.x2, 0.0, c.y2)) + (S(c.y1, c.y2, -c.x2) + S(c.y2, c.y1, -c.x1));
    else if (on_x)
        v = (S(c.x1, c.x2, c.y1) + S(c.x2, c.x1, c.y2)) + 2.0 * (S(0.0, c.y2, -c.x2) + S(c.y2, 0.0, -c.x1));
    else
        v = (S(c.x1, c.x2, c.y1) + S(c.x2, c.x1, c.y2)) + (S(c.y1, c.y2, -c.x2) + S(c.y2, c.y1, -c.x1));
    return static_cast<float>(v);
}

// Three components of the correction from the sides.
vec3 loop_vxyz(const core::thread_tables& w, float x, float y, const corners& c) {
    auto S = [&w](double xa, double xb, double y0) { return seg_field(w, xa, xb, y0); };
    const bool on_y = std::fabs(x) < kAxis, on_x = std::fabs(y) < kAxis;
    if (on_y && on_x) {
        const dvec3 a = S(0.0, c.x2, c.y1), b = S(0.0, c.y2, -c.x2);
        return to_float({0.0, 0.0, 4.0 * (a[2] + b[2])});
    }
    if (on_y) {
        const dvec3 bot = S(0.0, c.x2, c.y1), top = S(c.x2, 0.0, c.y2);
        const dvec3 rgt = S(c.y1, c.y2, -c.x2), lft = S(c.y2, c.y1, -c.x1);
        return to_float(
            {0.0, 2.0 * (bot[1] + top[1]) + (rgt[0] + lft[0]), 2.0 * (bot[2] + top[2]) + (rgt[2] + lft[2])});
    }
    const dvec3 bot = S(c.x1, c.x2, c.y1), top = S(c.x2, c.x1, c.y2);
    if (on_x) {
        const dvec3 rgt = S(0.0, c.y2, -c.x2), lft = S(c.y2, 0.0, -c.x1);
        return to_float(
            {(bot[0] + top[0]) - 2.0 * (rgt[1] + lft[1]), 0.0, (bot[2] + top[2]) + 2.0 * (rgt[2] + lft[2])});
    }
    const dvec3 rgt = S(c.y1, c.y2, -c.x2), lft = S(c.y2, c.y1, -c.x1);
    return to_float({(bot[0] + top[0]) - (rgt[1] + lft[1]), (bot[1] + top[1]) + (rgt[0] + lft[0]),
                     (bot[2] + top[2]) + (rgt[2] + lft[2])});
}

// Three components of the correction from the loop's area of dipoles.
vec3 area_vxyz(const core::thread_tables& w, float Lx, float Ly, float x, float y) {
    const double A = static_cast<double>(Lx) * Ly;
    dvec3 S{};
    for (int32_t l = 0; l < 9; ++l) {
        const double dy = y - (static_cast<double>(hs::FGQX[l]) * Ly - 0.5 * Ly);
        for (int32_t m = 0; m < 9; ++m) {
            const double dx = x - (static_cast<double>(hs::FGQX[m]) * Lx - 0.5 * Lx);
            const dvec3 v = vmd_field(w, dx, dy);
            const double wgt = static_cast<double>(hs::FGQW[m]) * hs::FGQW[l];
            for (size_t c = 0; c < 3; ++c) S[c] += wgt * v[c];
        }
    }
    return to_float({A * S[0], A * S[1], A * S[2]});
}

// The vertical correction averaged over the loop's own area, from the
// loop's area of dipoles: the rule of the pairs of the loop's points.
float area_mean_vz(const core::thread_tables& w, const hs::loop_pair_rule& pairs) {
    double sum = 0.0;
    for (int32_t k = 0; k < pairs.n; ++k) sum += pairs.weight[k] * vmd_field(w, pairs.rho[k], 0.0)[2];
    return static_cast<float>(sum);
}

// ---- the loop's area about the receiver --------------------------------------------

// The correction's dipole fields are smooth in the distance, but the sides'
// lines sum them into nearly equal parts that cancel near the centre at late
// times, and a grid of dipoles over the area follows them near the wire at
// early times too coarsely. So the loop's area of dipoles is taken in rings
// about the receiver: the share of each ring of radius rho inside the loop
// (its angle, and the integrals over that angle of the cosine and sine of
// the direction to the dipole) in closed form, and the rings by Gauss rules
// in rho on panels between the distances where the share changes its form
// (to the sides' lines and to the corners).

// The angle of the circle of radius rho about the receiver inside the loop
// (corners relative to the receiver), and the integrals of cos and sin of the
// direction from the receiver over it.
dvec3 ring_share(const corners& c, double rho) {
    std::array<double, 10> a{};
    int32_t n = 0;
    a[n++] = 0.0;
    a[n++] = 2.0 * std::numbers::pi;
    auto angle = [](double phi) { return phi < 0.0 ? phi + 2.0 * std::numbers::pi : phi; };
    for (const double d : {c.x1, c.x2}) {
        if (std::fabs(d) >= rho) continue;
        const double phi = std::acos(d / rho);
        a[n++] = phi;
        a[n++] = 2.0 * std::numbers::pi - phi;
    }
    for (const double d : {c.y1, c.y2}) {
        if (std::fabs(d) >= rho) continue;
        const double phi = std::asin(d / rho);
        a[n++] = angle(phi);
        a[n++] = std::numbers::pi - phi;
    }
    std::sort(a.begin(), a.begin() + n);
    dvec3 share{};
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double lo = a[i], hi = a[i + 1];
        if (!(hi > lo)) continue;
        const double mid = 0.5 * (lo + hi);
        const double px = rho * std::cos(mid), py = rho * std::sin(mid);
        if (px < c.x1 || px > c.x2 || py < c.y1 || py > c.y2) continue;
        share[0] += hi - lo;
        share[1] += std::sin(hi) - std::sin(lo);
        share[2] += std::cos(lo) - std::cos(hi);
    }
    return share;
}

// The rings of a receiver: radii and weights (the ring's width times its
// radius) of the panels from the loop's nearest point to its farthest
// corner. Rings wholly inside the loop (up to the nearest side) take plain
// rules on panels shrinking towards the receiver (in ln rho but for the
// first, from 0); the others a rule in
// ln rho = ln a + ln(b / a)(1 - cos(pi s))/2, which crowds the points to both
// ends of a panel, where the share grows like a square root. A panel
// reaching past twice its start is split into parts of equal ratio, at most
// 2: near a side at early times the field falls steeply over the first
// panels (1 m inside the wire of a 400 m loop, panels of ratio 14 left the
// vertical correction 86 % off).
struct ring_rule {
    // three inner panels and at most log2(10000 m / 1 um) + 8 more
    static constexpr size_t kPoints = 64 * hs::FGQX.size();
    int32_t n = 0;
    std::array<double, kPoints> rho{}, weight{};
    std::array<dvec3, kPoints> share{};
};

ring_rule rings(float Lx, float Ly, float x, float y) {
    const corners c(Lx, Ly, x, y);
    std::array<double, 12> edges{};
    int32_t ne = 0;
    const double gx = std::max({c.x1, -c.x2, 0.0}), gy = std::max({c.y1, -c.y2, 0.0});
    const double nearest = std::hypot(gx, gy);  // 0 inside the loop
    for (const double px : {c.x1, c.x2})
        for (const double py : {c.y1, c.y2}) edges[ne++] = std::hypot(px, py);
    for (const double d : {c.x1, c.x2, c.y1, c.y2}) edges[ne++] = std::fabs(d);
    std::sort(edges.begin(), edges.begin() + ne);
    ring_rule r;
    // A panel from lo > 0 takes its rule in ln rho: the fields fall like
    // powers of the distance (r^-5 near a wire and across a large loop at
    // early times), which a rule in ln rho follows more closely.
    auto panel = [&](double lo, double hi, bool crowd) {
        if (static_cast<size_t>(r.n) + hs::FGQX.size() > ring_rule::kPoints) return;  // beyond any distance grid
        const bool lg = lo > 0.0;
        const double span = lg ? std::log(hi / lo) : hi - lo;
        for (size_t k = 0; k < hs::FGQX.size(); ++k) {
            const double s = hs::FGQX[k];
            const double u = crowd ? 0.5 * (1.0 - std::cos(std::numbers::pi * s)) : s;
            const double du = crowd ? 0.5 * std::numbers::pi * std::sin(std::numbers::pi * s) : 1.0;
            const double rho = lg ? lo * std::exp(span * u) : lo + span * u;
            const double width = (lg ? rho : 1.0) * span * du;
            r.rho[r.n] = rho;
            r.weight[r.n] = static_cast<double>(hs::FGQW[k]) * width * rho;
            r.share[r.n] = ring_share(c, rho);
            ++r.n;
        }
    };
    double lo = nearest;
    if (nearest == 0.0) {
        const double inside = std::min({-c.x1, c.x2, -c.y1, c.y2});
        if (inside > 0.0) {
            panel(0.0, inside / 16.0, false);
            panel(inside / 16.0, inside / 4.0, false);
            panel(inside / 4.0, inside, false);
            lo = inside;
        }
    }
    for (int32_t e = 0; e < ne; ++e) {
        if (edges[e] <= lo * (1.0 + 1.0e-12)) continue;
        if (lo > 0.0 && edges[e] > 2.0 * lo) {
            const double ratio = edges[e] / lo;
            const auto parts = static_cast<int32_t>(std::ceil(std::log(ratio) / std::log(2.0)));
            double a = lo;
            for (int32_t p = 1; p <= parts; ++p) {
                const double b = p == parts ? edges[e] : lo * std::pow(ratio, static_cast<double>(p) / parts);
                panel(a, b, true);
                a = b;
            }
        } else {
            panel(lo, edges[e], true);
        }
        lo = edges[e];
    }
    return r;
}

// Three components of the correction from the loop's area in rings.
vec3 ring_vxyz(const core::thread_tables& w, const ring_rule& r) {
    dvec3 sum{};
    for (int32_t k = 0; k < r.n; ++k) {
        const double rho = r.rho[k];
        const dvec3& sh = r.share[k];
        const double FVR = at(w, w.FVMDVR, w.FVMDVR2, w.FVMDVRC, rho), FVZ = at(w, w.FVMDVZ, w.FVMDVZ2, w.FVMDVZC, rho);
        sum[0] += r.weight[k] * FVR * sh[1];
        sum[1] += r.weight[k] * FVR * sh[2];
        sum[2] += r.weight[k] * FVZ * sh[0];
    }
    return to_float(sum);
}

// The vertical one alone.
float ring_vz(const core::thread_tables& w, const ring_rule& r) {
    double sum = 0.0;
    for (int32_t k = 0; k < r.n; ++k)
        sum += r.weight[k] * at(w, w.FVMDVZ, w.FVMDVZ2, w.FVMDVZC, r.rho[k]) * r.share[k][0];
    return static_cast<float>(sum);
}

// A receiver within 1 mm of an axis of the loop has no field across that
// axis, as the half-space part has none there.
vec3 on_axes(vec3 v, float x, float y) {
    if (std::fabs(x) < kAxis) v[0] = 0.0f;
    if (std::fabs(y) < kAxis) v[1] = 0.0f;
    return v;
}

using core::layer_columns;

void add(float& a, float b) { a += b; }
void add(vec3& a, const vec3& b) {
    for (int32_t c = 0; c < 3; ++c) a[c] += b[c];
}

double magnitude(float a) { return std::fabs(static_cast<double>(a)); }
double magnitude(const vec3& a) { return std::max({magnitude(a[0]), magnitude(a[1]), magnitude(a[2])}); }

}  // namespace

// At least three grid distances, so that the short-range quadratics always
// have their points even when the distance grid has fewer. Between the grid
// distances the same transform by the filters half a step on: a spline over
// the grid alone, at e^0.2 a step, misses fields that fall like r^-4 (those
// of the correction 100 m and more from the wire) by a per cent and more.
void sounding::hankel(core::thread_tables& w, int32_t order, table& out) {
    const int32_t nout = std::max(NRS, 3);
    const auto samples = std::span<const double>(w.FFDKR.data(), NKR + 1);
    std::array<double, MRS> grid{}, rgrid{}, half{}, rhalf{};
    tem_physics::fht_math::jn_fht_r8(order, FKRMIN, NKR, samples, Rmin, nout, std::span<double>(rgrid.data(), nout),
                        std::span<double>(grid.data(), nout));
    tem_physics::fht_math::jn_fht_r8_half(order, FKRMIN, NKR, samples, Rmin, nout - 1, std::span<double>(rhalf.data(), nout - 1),
                             std::span<double>(half.data(), nout - 1));
    // The transform's output distances go into FRS on the caller's thread.
    if (w.caller)
        for (int32_t j = 0; j < nout; ++j) FRS[j] = static_cast<float>(rgrid[j]);
    interleave(nout, grid.data(), half.data(), out.data());
    interleave(nout, rgrid.data(), rhalf.data(), w.FRSF.data());
    w.FLNRF = std::log(w.FRSF[0]);
    w.FSTRIDE = 2;
    w.FSTEPF = 0.1;
    w.FCOUNT = 2 * NRS - 1;
    w.FNOUT = 2 * nout - 1;
}

// The window index lies within the kept windows of a valid set-up.
bool sounding::window_index_ok(const char* tag, int32_t k) {
    const int32_t limit = BSETUP ? NTW : 0;
    if (k >= 1 && k <= limit) return true;
    report({tag, fmt("(3(A,I0))", {"Time-window index = ", k, " < 1 or > NTW=", limit})});
    return false;
}

bool sounding::layer_index_ok(const char* tag, const char* what, int32_t j, int32_t lowest) {
    if (j >= lowest && j <= NL) return true;
    report({tag, fmt("(3(A,I0))", {what, j, " < ", lowest, " or > NL=", NL})});
    return false;
}

const double* sounding::kernel_column(int32_t k, int32_t j) { return j == 0 ? &ftemkr(0, k) : &fdfdskr(0, k, j); }

// The dipole tables of window k's kernel (j = 0) or of layer j's derivative:
// the vertical field alone for the in-loop routes, and for the kernel of a
// receiver far from the loop from the wavenumbers halfway between the grid's
// too (the derivatives have no halves).
void sounding::dipole_tables(core::thread_tables& w, int32_t k, int32_t j, bool vertical_only, reach at) {
    if (at != reach::near && j == 0)
        vmd_tables_fine(w, kernel_column(k, 0), &ftemkrh(0, k), vertical_only, at >= reach::wide);
    else if (vertical_only)
        vmdz_tables(w, kernel_column(k, j));
    else
        vmd_tables(w, kernel_column(k, j));
}

// The vertical field of a horizontal electric dipole: the order-1 transform
// of lambda G(lambda).
void sounding::hedz_tables(core::thread_tables& w, const double* g) {
    for (int32_t i = 0; i <= NKR; ++i) w.FFDKR[i] = DKRA[i] * g[i];
    hankel(w, 1, w.FHEDVZ);
    quadratic_origin(w, w.FHEDVZ, w.FHEDVZC);
    spline(w, w.FHEDVZ, w.FHEDVZ2);
}

void sounding::vmd_tables(core::thread_tables& w, const double* g) {
    for (int32_t i = 0; i <= NKR; ++i) w.FFDKR[i] = DKRA[i] * DKRA[i] * g[i];
    hankel(w, 1, w.FVMDVR);
    for (int32_t j = 0; j < w.FNOUT; ++j) w.FVMDVR[j] = -w.FVMDVR[j];
    hankel(w, 0, w.FVMDVZ);
    quadratic_origin(w, w.FVMDVR, w.FVMDVRC);
    spline(w, w.FVMDVR, w.FVMDVR2);
    quadratic_first3(w, w.FVMDVZ, w.FVMDVZC);
    spline(w, w.FVMDVZ, w.FVMDVZ2);
}

// The vertical field alone (the in-loop routes).
void sounding::vmdz_tables(core::thread_tables& w, const double* g) {
    for (int32_t i = 0; i <= NKR; ++i) w.FFDKR[i] = DKRA[i] * DKRA[i] * g[i];
    hankel(w, 0, w.FVMDVZ);
    quadratic_first3(w, w.FVMDVZ, w.FVMDVZC);
    spline(w, w.FVMDVZ, w.FVMDVZ2);
}

// The dipole tables from the grid's wavenumbers and those halfway between
// (columns g and gh of the whole and the halves' tables), by the filters on
// half the step, whose outputs fall on the tables' distances directly; with
// `quarter`, the same again by their half-step twins, whose outputs fall
// halfway between: fields 300 m and more from a loop bend too sharply in ln r
// at early times for a spline through points e^0.1 apart (1e-4 off there).
void sounding::fine_hankel(core::thread_tables& w, int32_t order, table& out, bool quarter) {
    const int32_t nout = 2 * std::max(NRS, 3) - 1;
    std::array<double, 2 * MRS> r{}, f{}, rh{}, fh{};
    const auto samples = std::span<const double>(w.FFDKRF.data(), 2 * NKR + 1);
    tem_physics::fht_math::jn_fht_r8_fine(order, FKRMIN, 2 * NKR, samples, Rmin, nout, std::span<double>(r.data(), nout),
                             std::span<double>(f.data(), nout));
    if (w.caller)
        for (int32_t j = 0; j < std::max(NRS, 3); ++j) FRS[j] = static_cast<float>(r[2 * j]);
    w.FSTRIDE = 2;
    w.FSTEPF = 0.1;
    w.FCOUNT = 2 * NRS - 1;
    w.FNOUT = nout;
    if (!quarter) {
        std::copy_n(f.begin(), nout, out.begin());
        std::copy_n(r.begin(), nout, w.FRSF.begin());
    } else {
        tem_physics::fht_math::jn_fht_r8_fine_half(order, FKRMIN, 2 * NKR, samples, Rmin, nout - 1,
                                      std::span<double>(rh.data(), nout - 1), std::span<double>(fh.data(), nout - 1));
        interleave(nout, f.data(), fh.data(), out.data());
        interleave(nout, r.data(), rh.data(), w.FRSF.data());
        w.FSTRIDE = 4;
        w.FSTEPF = 0.05;
        w.FCOUNT = 4 * NRS - 3;
        w.FNOUT = 2 * nout - 1;
    }
    w.FLNRF = std::log(w.FRSF[0]);
}
void sounding::vmd_tables_fine(core::thread_tables& w, const double* g, const double* gh, bool vertical_only,
                               bool quarter) {
    constexpr double half = 1.1051709180756477;  // e^0.1
    w.FFDKRF[0] = 0.0;
    for (int32_t i = 1; i <= NKR; ++i) {
        const double k = DKRA[i], kh = k * half;
        w.FFDKRF[2 * i - 1] = k * k * g[i];
        w.FFDKRF[2 * i] = kh * kh * gh[i];
    }
    if (!vertical_only) {
        fine_hankel(w, 1, w.FVMDVR, quarter);
        for (int32_t j = 0; j < w.FNOUT; ++j) w.FVMDVR[j] = -w.FVMDVR[j];
        quadratic_origin(w, w.FVMDVR, w.FVMDVRC);
        spline(w, w.FVMDVR, w.FVMDVR2);
    }
    fine_hankel(w, 0, w.FVMDVZ, quarter);
    quadratic_first3(w, w.FVMDVZ, w.FVMDVZC);
    spline(w, w.FVMDVZ, w.FVMDVZ2);
}

void sounding::hedxyz_tables(core::thread_tables& w, const double* g) {
    for (int32_t i = 0; i <= NKR; ++i) w.FFDKR[i] = g[i];
    hankel(w, 1, w.FHEDV1);
    for (int32_t i = 0; i <= NKR; ++i) w.FFDKR[i] = DKRA[i] * g[i];
    hankel(w, 0, w.FHEDV0);
    hankel(w, 1, w.FHEDVZ);
    quadratic_first3(w, w.FHEDV0, w.FHEDV0C);
    spline(w, w.FHEDV0, w.FHEDV02);
    quadratic_origin(w, w.FHEDV1, w.FHEDV1C);
    spline(w, w.FHEDV1, w.FHEDV12);
    quadratic_origin(w, w.FHEDVZ, w.FHEDVZC);
    spline(w, w.FHEDVZ, w.FHEDVZ2);
}

// The transform step and the loop integral of windows 1..ntw; `transform`
// fills the calling thread's tables from window k's kernel and returns its
// status, `integral` reads them. The windows are independent, so those
// between the first and the last run on the threads of set_threads; the
// first runs on the caller's thread, where the checks of the step report any
// fault, and so does the last, which leaves the caller's tables holding the
// last window's transform as one thread would. A count beyond the kept
// windows fails at the first window beyond them, after those within.
template <class Transform, class Integral>
void sounding::each_window(int32_t ntw, int32_t& status, Transform transform, Integral integral) {
    status = 0;
    if (ntw < 1) return;
    core::thread_tables& mine = tables();
    status = transform(1, mine);
    if (status != 0) return;
    integral(1, mine);
    const int32_t within = std::min(ntw, NTW);
    std::atomic<bool> ok{true};
    parallel_for(std::max(within - 2, 0), [&](int32_t i, core::thread_tables& w) {
        if (transform(i + 2, w) == 0)
            integral(i + 2, w);
        else
            ok.store(false, std::memory_order_relaxed);
    });
    if (!ok.load()) {
        status = 1;
        return;
    }
    for (int32_t k = std::max(within, 2); k <= ntw; ++k) {
        status = transform(k, mine);
        if (status != 0) return;
        integral(k, mine);
    }
}

// The correction of every window into `out`, cleared first (a vertical
// output whole, three components over the windows asked for) and left so for
// a uniform earth; `value` gives a window's correction from the tables its
// transform just filled.
template <class Out, class Transform, class Value>
void sounding::loop_windows(std::span<Out> out, int32_t ntw, int32_t& status, Transform transform, Value value) {
    status = 0;
    if constexpr (std::is_same_v<Out, float>)
        std::fill(out.begin(), out.end(), 0.0f);
    else
        std::fill(out.begin(), out.begin() + std::min<size_t>(ntw, out.size()), Out{});
    if (NL <= 1) return;
    each_window(ntw, status, transform, [&](int32_t k, core::thread_tables& w) { out[k - 1] = value(w); });
}

// The in-loop correction of every window; `transform` fills the tables of
// window i and returns its status.
template <class Transform>
void sounding::hedz_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<float> FVZLYR, int32_t& status,
                         Transform transform) {
    const corners c(Lx, Ly, x, y);
    loop_windows(FVZLYR, ntw, status, transform, [&](const core::thread_tables& w) { return loop_vz(w, x, y, c); });
}

template <class Transform>
void sounding::hed_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR, int32_t& status,
                        Transform transform) {
    const corners c(Lx, Ly, x, y);
    loop_windows(FVLYR, ntw, status, transform, [&](const core::thread_tables& w) { return loop_vxyz(w, x, y, c); });
}

template <class Transform>
void sounding::vmd_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR, int32_t& status,
                        Transform transform) {
    loop_windows(FVLYR, ntw, status, transform,
                 [&](const core::thread_tables& w) { return area_vxyz(w, Lx, Ly, x, y); });
}

template <class Transform>
void sounding::col_loop(float Lx, float Ly, int32_t ntw, std::span<float> FVZLYR, int32_t& status,
                        Transform transform) {
    const hs::loop_pair_rule pairs = hs::loop_pairs(Lx, Ly, true);
    loop_windows(FVZLYR, ntw, status, transform, [&](const core::thread_tables& w) { return area_mean_vz(w, pairs); });
}

template <class Transform>
void sounding::ring_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR, int32_t& status,
                         Transform transform) {
    const ring_rule r = rings(Lx, Ly, x, y);
    loop_windows(FVLYR, ntw, status, transform,
                 [&](const core::thread_tables& w) { return on_axes(ring_vxyz(w, r), x, y); });
}

template <class Transform>
void sounding::ring_loop_vz(float Lx, float Ly, float x, float y, int32_t ntw, std::span<float> FVZLYR, int32_t& status,
                            Transform transform) {
    const ring_rule r = rings(Lx, Ly, x, y);
    loop_windows(FVZLYR, ntw, status, transform, [&](const core::thread_tables& w) { return ring_vz(w, r); });
}

// ---- transform steps ----------------------------------------------------------------

// Fills the tables from the kernel of window k (layer j, 0 for the
// response's own kernel) when the checks passed.
void sounding::transform_step(core::thread_tables& w, bool ok,
                              void (sounding::*tables_of)(core::thread_tables&, const double*), int32_t k, int32_t j,
                              int32_t& status) {
    status = ok ? 0 : 1;
    if (ok) (this->*tables_of)(w, kernel_column(k, j));
}

void sounding::hedz_fwd_fht(core::thread_tables& w, int32_t ITW, int32_t& status) {
    transform_step(w, window_index_ok("HEDz_Fwd_FHT.ERROR", ITW), &sounding::hedz_tables, ITW, 0, status);
}
void sounding::hedz_fwd_fht(int32_t ITW, int32_t& status) { hedz_fwd_fht(tables(), ITW, status); }

void sounding::hedz_dvds_fht(core::thread_tables& w, int32_t ITW, int32_t ILYR, int32_t& status) {
    const char* tag = "HEDz_dVdS_FHT.ERROR";
    transform_step(w, window_index_ok(tag, ITW) && layer_index_ok(tag, "Layer conductivity index = ", ILYR, 1),
                   &sounding::hedz_tables, ITW, ILYR, status);
}
void sounding::hedz_dvds_fht(int32_t ITW, int32_t ILYR, int32_t& status) { hedz_dvds_fht(tables(), ITW, ILYR, status); }

void sounding::vmdrz_fwd_fht(core::thread_tables& w, int32_t k, int32_t& status) {
    transform_step(w, window_index_ok("VMDrz_Fwd_FHT.ERROR", k), &sounding::vmd_tables, k, 0, status);
}
void sounding::vmdrz_fwd_fht(int32_t k, int32_t& status) { vmdrz_fwd_fht(tables(), k, status); }

void sounding::vmdrz_dvds_fht(core::thread_tables& w, int32_t k, int32_t j, int32_t& status) {
    const char* tag = "VMDrz_dVdS_FHT.ERROR";
    transform_step(w, window_index_ok(tag, k) && layer_index_ok(tag, "Model parameter index = ", j, 0),
                   &sounding::vmd_tables, k, j, status);
}
void sounding::vmdrz_dvds_fht(int32_t k, int32_t j, int32_t& status) { vmdrz_dvds_fht(tables(), k, j, status); }

void sounding::hedxyz_fwd_fht(core::thread_tables& w, int32_t k, int32_t& status) {
    transform_step(w, window_index_ok("HEDxyz_Fwd_FHT.ERROR", k), &sounding::hedxyz_tables, k, 0, status);
}
void sounding::hedxyz_fwd_fht(int32_t k, int32_t& status) { hedxyz_fwd_fht(tables(), k, status); }

void sounding::hedxyz_dvds_fht(core::thread_tables& w, int32_t k, int32_t j, int32_t& status) {
    const char* tag = "HEDxyz_dVdS_FHT.ERROR";
    transform_step(w, window_index_ok(tag, k) && layer_index_ok(tag, "Layer-conductivity index = ", j, 1),
                   &sounding::hedxyz_tables, k, j, status);
}
void sounding::hedxyz_dvds_fht(int32_t k, int32_t j, int32_t& status) { hedxyz_dvds_fht(tables(), k, j, status); }

// ---- fields of single dipoles and sides ------------------------------------------------

void sounding::xhed_lyr_vz(float s, float h, float& FVZ) { FVZ = static_cast<float>(hed_vz(tables(), s, h)); }

void sounding::xseg_lyr_vz(float sa, float sb, float h, float& FVZ) {
    FVZ = static_cast<float>(seg_vz(tables(), sa, sb, h));
}

void sounding::vmd_lyr_vxyz(float dx, float dy, float& vx, float& vy, float& vz) {
    const vec3 v = to_float(vmd_field(tables(), dx, dy));
    vx = v[0], vy = v[1], vz = v[2];
}

void sounding::xhed_lyr_vxyz(float x, float y, float& vx, float& vy, float& vz) {
    const vec3 v = to_float(hed_field(tables(), x, y));
    vx = v[0], vy = v[1], vz = v[2];
}

void sounding::xseg_lyr_vxyz(float xa, float xb, float y0, float& vx, float& vy, float& vz) {
    const vec3 v = to_float(seg_field(tables(), xa, xb, y0));
    vx = v[0], vy = v[1], vz = v[2];
}
// The transform step of window k for the routes of the loop's area: the
// dipole tables (see dipole_tables) of the response's kernel (j = 0) or of
// layer j's derivative, with the checks of the dipole transform steps.
auto sounding::dipole_step(int32_t j, bool vertical_only, reach at) {
    return [=, this](int32_t k, core::thread_tables& w) {
        const char* tag = j == 0 ? "VMDrz_Fwd_FHT.ERROR" : "VMDrz_dVdS_FHT.ERROR";
        if (!(window_index_ok(tag, k) && (j == 0 || layer_index_ok(tag, "Model parameter index = ", j, 0)))) return 1;
        dipole_tables(w, k, j, vertical_only, at);
        return 0;
    };
}

// A receiver farther from the loop than a quarter of its shorter side takes
// its fields from the wavenumbers on half the grid's step; a distant one
// besides from distances a quarter of the grid's step apart and from step
// responses on half the sine filter's step in time.
// A model under a skin (core::reference_layer below the top) takes the
// distant receivers' grids at every receiver: where the basement's response
// crosses the half-space of the layer under the skin the correction is twenty
// times the response (a 0.1 m skin of 64 ohm-m over 9,900 m of 98,700 ohm-m
// over 0.28 ohm-m, at 2 ms under a 100 m loop), and the grids' errors with
// it: 5.3e-4 at the loop's centre with the grids of the others, 4e-4 now.
// A loop more than 20 diffusion lengths of the top layer at the first
// window wide (the shorter side) takes the finer distances: its early
// response inside is the small difference of the dipoles' near fields and
// their r^-5 tails from the rest of the loop, and a spline through fields
// e^0.1 apart left the centre of a 400 m loop over a 50 ohm-m cover 6e-3 of
// the correction off at 3 us.
core::reach sounding::reach_of(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                               std::span<const float> FLYRTHK) const {
    if (hs::distant_receiver(x, y, Lx, Ly) || reference_layer(NLayer, FLYRRES, FLYRTHK) > 1) return reach::distant;
    // (a model the kernels will refuse may take any)
    const double res1 = FLYRRES.empty() ? 0.0 : std::max(FLYRRES[0], 0.0f);
    const double diffusion = std::sqrt(2.0 * static_cast<double>(FTWB[0]) * res1 / DMU0);
    if (std::min(Lx, Ly) > 20.0 * diffusion) return reach::wide;
    return hs::loop_gap(x, y, Lx, Ly) > 0.25 * std::min(Lx, Ly) ? reach::far : reach::near;
}

// The response's kernel tables, with the wavenumbers halfway between the
// grid's for a receiver beyond reach::near. Its halves hold the model of the
// last tables, formed for forward_reach, when the counter of the tables
// (derivative_tables) has not moved since they were filled.
void sounding::forward_kernels(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, reach at,
                               int32_t& st) {
    kernel_tables(NLayer, FLYRRES, FLYRTHK, at != reach::near, st, at == reach::distant);
    if (at != reach::near && st == 0) {
        forward_halves = derivative_tables;
        forward_reach = at;
    }
}
// For a derivative call of layer j (j = 0: the response's own correction,
// which a far receiver takes with the halves as its response does; the
// layers' derivatives have none): forms the halves when they do not hold the
// model given (with the whole tables again, the same bits).
core::reach sounding::reach_for(reach at, int32_t j, int32_t NLayer, std::span<const float> FLYRRES,
                                std::span<const float> FLYRTHK, int32_t& st) {
    st = 0;
    if (at == reach::near || j != 0) return reach::near;
    if (forward_halves != derivative_tables || forward_reach != at) forward_kernels(NLayer, FLYRRES, FLYRTHK, at, st);
    return st == 0 ? at : reach::near;
}

namespace {

// The transform step of window k as the loop integrals call it: into the
// tables of the thread it runs on, of layer j for a derivative.
using forward_step = void (sounding::*)(core::thread_tables&, int32_t, int32_t&);
using derivative_step = void (sounding::*)(core::thread_tables&, int32_t, int32_t, int32_t&);
auto step(sounding* s, forward_step f) {
    return [s, f](int32_t k, core::thread_tables& w) {
        int32_t st;
        (s->*f)(w, k, st);
        return st;
    };
}
auto step(sounding* s, derivative_step f, int32_t j) {
    return [s, f, j](int32_t k, core::thread_tables& w) {
        int32_t st;
        (s->*f)(w, k, j, st);
        return st;
    };
}

}  // namespace

void sounding::hedz_loop_vz(float Lx, float Ly, float x, float y, int32_t ntw, std::span<float> FVZLYR,
                            int32_t& status) {
    hedz_loop(Lx, Ly, x, y, ntw, FVZLYR, status, step(this, &sounding::hedz_fwd_fht));
}

void sounding::hedz_loop_dvzds(float Lx, float Ly, float x, float y, int32_t ntw, int32_t ILYR, std::span<float> FVZLYR,
                               int32_t& status) {
    hedz_loop(Lx, Ly, x, y, ntw, FVZLYR, status, step(this, &sounding::hedz_dvds_fht, ILYR));
}

void sounding::vmd_loop_vxyz(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR,
                             int32_t& status) {
    vmd_loop(Lx, Ly, x, y, ntw, FVLYR, status, step(this, &sounding::vmdrz_fwd_fht));
}

void sounding::hed_loop_vxyz(float Lx, float Ly, float x, float y, int32_t ntw, std::span<vec3> FVLYR,
                             int32_t& status) {
    hed_loop(Lx, Ly, x, y, ntw, FVLYR, status, step(this, &sounding::hedxyz_fwd_fht));
}

void sounding::vmd_loop_dvxyzds(float Lx, float Ly, float x, float y, int32_t ntw, int32_t j, std::span<vec3> FVLYR,
                                int32_t& status) {
    vmd_loop(Lx, Ly, x, y, ntw, FVLYR, status, step(this, &sounding::vmdrz_dvds_fht, j));
}

void sounding::hed_loop_dvxyzds(float Lx, float Ly, float x, float y, int32_t ntw, int32_t j, std::span<vec3> FVLYR,
                                int32_t& status) {
    hed_loop(Lx, Ly, x, y, ntw, FVLYR, status, step(this, &sounding::hedxyz_dvds_fht, j));
}

// ---- entry routines ------------------------------------------------------------------------

bool core::layer_columns::hold(const sounding& s, kind k, float Lx_, float Ly_, float x_, float y_, int32_t ntw_,
                               int32_t j) const {
    return of == k && tables == s.derivative_tables && nl == s.NL && Lx == Lx_ && Ly == Ly_ && x == x_ && y == y_ &&
           ntw == ntw_ && j >= 1 && j <= nl;
}
template <class Tables, class Integral>
void core::layer_columns::form(sounding& s, kind k, float Lx_, float Ly_, float x_, float y_, int32_t ntw_,
                               Tables tables_of, Integral integral) {
    of = none;
    if (s.NL <= 1 || ntw_ < 1 || ntw_ > s.NTW) return;
    v.assign(static_cast<size_t>(s.NL) * ntw_, vec3{});
    const int32_t count = s.NL * ntw_;
    auto one = [&](core::thread_tables& w, int32_t at) {
        tables_of(w, at % ntw_ + 1, at / ntw_ + 1);
        v[at] = integral(w);
    };
    s.parallel_for(count - 1, [&](int32_t i, core::thread_tables& w) { one(w, i < ntw_ - 1 ? i : i + 1); });
    one(s.tables(), ntw_ - 1);
    of = k;
    tables = s.derivative_tables;
    Lx = Lx_, Ly = Ly_, x = x_, y = y_;
    ntw = ntw_, nl = s.NL;
}

// The columns of a Jacobian's layer-1 call, by the route its own correction
// takes: the mean over the loop's area for a coincident loop, else the rings
// about the receiver (three components for the fixed loop, the vertical one
// in the loop), from the grid's wavenumbers.
void sounding::form_columns(layer_columns::kind kind, float Lx, float Ly, float x, float y, int32_t ntw) {
    const bool vertical = kind != layer_columns::fixed_loop;
    auto tables = [this, vertical](core::thread_tables& w, int32_t k, int32_t j) {
        dipole_tables(w, k, j, vertical, reach::near);
    };
    if (kind == layer_columns::coincident) {
        const hs::loop_pair_rule pairs = hs::loop_pairs(Lx, Ly, true);
        columns.form(*this, kind, Lx, Ly, x, y, ntw, tables, [&](const core::thread_tables& w) {
            return vec3{0.0f, 0.0f, area_mean_vz(w, pairs)};
        });
        return;
    }
    const ring_rule r = rings(Lx, Ly, x, y);
    if (kind == layer_columns::fixed_loop)
        columns.form(*this, kind, Lx, Ly, x, y, ntw, tables,
                     [&](const core::thread_tables& w) { return on_axes(ring_vxyz(w, r), x, y); });
    else
        columns.form(*this, kind, Lx, Ly, x, y, ntw, tables, [&](const core::thread_tables& w) {
            return vec3{0.0f, 0.0f, ring_vz(w, r)};
        });
}

// The conductivity of the half-space every response takes in closed form
// (core::reference_layer, of the model the kernels hold).
float sounding::reference_sigma(std::span<const float> FLYRRES) const { return 1.0f / FLYRRES[reference_layer() - 1]; }

// The half-space part of the derivative of layer ILYR, by `half_space` (which
// writes it into its span), added to out: only the reference layer has one.
template <class Out, class HalfSpace>
void sounding::add_half_space_derivative(int32_t ILYR, std::span<Out> out, int32_t& st, HalfSpace half_space) {
    st = 0;
    if (ILYR != reference_layer()) return;
    std::array<Out, MTW> part{};
    half_space(std::span<Out>(part.data(), out.size()), st);
    for (size_t m = 0; m < out.size(); ++m) add(out[m], part[m]);
}

// BNOTCOMPUTED of a response: its half-space parts hs and corrections lyr.
template <class Out>
void sounding::mark_cancelled(std::span<const Out> hs, std::span<const Out> lyr) {
    const auto n = static_cast<int32_t>(hs.size());
    std::array<double, MTW> v{};
    for (int32_t m = 0; m < n; ++m) {
        Out sum = hs[m];
        add(sum, lyr[m]);
        v[m] = magnitude(sum);
    }
    for (int32_t m = 0; m < n; ++m) {
        double about = 0.0;
        for (int32_t i = std::max(m - 2, 0); i <= std::min(m + 2, n - 1); ++i) about = std::max(about, v[i]);
        BNOTCOMPUTED[m] = magnitude(hs[m]) + magnitude(lyr[m]) > kCancelMost * about;
    }
}

// The steps every entry routine takes: clear the output, check the window
// count, then (for a response, or the derivative of layer 1) the kernels of
// the model and the half-space part, and finally the layered correction.
// A response (`response`) marks the windows it could not compute.
template <class Out, class Kernels, class HalfSpace, class Correction>
void sounding::compose(const char* tag, int32_t ntw, bool with_half_space, std::span<Out> out, int32_t& status,
                       Kernels kernels, HalfSpace half_space, Correction correction, bool response) {
    status = 0;
    if (response) BNOTCOMPUTED.fill(false);
    std::fill(out.begin(), out.end(), Out{});
    if (!window_count_ok(tag, ntw, out.size())) {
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
    if (response && status == 0)
        mark_cancelled<Out>(std::span<const Out>(out.data(), ntw), std::span<const Out>(lyr.data(), ntw));
    for (int32_t m = 0; m < ntw; ++m) add(out[m], lyr[m]);
}

namespace {

// What the routes of a receiver differ by: the in-loop one takes the vertical
// component alone (float), the fixed-loop one all three (vec3).
template <class Out>
struct receiver_route;
template <>
struct receiver_route<float> {
    static constexpr const char* response_tag = "INL_Fwd_Vz.ERROR";
    static constexpr const char* derivative_tag = "INL_dVdS_Vz.ERROR";
    static constexpr layer_columns::kind columns = layer_columns::in_loop;
    static constexpr bool vertical_only = true;
    static float column(const vec3& v) { return v[2]; }
    // The half-space routine hands its messages back; the sounding reports them.
    template <class... Args>
    static void half_space(sounding& s, Args&&... args) {
        tem_physics::reports messages;
        hs::tem_hs_vz(std::forward<Args>(args)..., messages);
        s.report_all(messages);
    }
};
template <>
struct receiver_route<vec3> {
    static constexpr const char* response_tag = "FXL_Fwd_Vxyz.ERROR";
    static constexpr const char* derivative_tag = "FXL_dVdS_Vxyz.ERROR";
    static constexpr layer_columns::kind columns = layer_columns::fixed_loop;
    static constexpr bool vertical_only = false;
    static vec3 column(const vec3& v) { return v; }
    // The half-space routine hands its messages back; the sounding reports them.
    template <class... Args>
    static void half_space(sounding& s, Args&&... args) {
        tem_physics::reports messages;
        hs::tem_hs(std::forward<Args>(args)..., messages);
        s.report_all(messages);
    }
};

}  // namespace

template <class Out, class Transform>
void sounding::receiver_rings(float Lx, float Ly, float x, float y, int32_t ntw, std::span<Out> lyr, int32_t& st,
                              Transform transform) {
    if constexpr (std::is_same_v<Out, float>)
        ring_loop_vz(Lx, Ly, x, y, ntw, lyr, st, transform);
    else
        ring_loop(Lx, Ly, x, y, ntw, lyr, st, transform);
}

template <class Out>
int32_t sounding::receiver_response(float Lx, float Ly, float x, float y, int32_t NLayer,
                                    std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t ntw,
                                    std::span<Out> FVMOD) {
    using route = receiver_route<Out>;
    int32_t status = 0;
    const reach at = reach_of(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK);
    compose(
        route::response_tag, ntw, true, FVMOD, status,
        [&](int32_t& st) { forward_kernels(NLayer, FLYRRES, FLYRTHK, at, st); },
        [&](int32_t& st) {
            route::half_space(*this, x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, ntw, FTWB, FTWE, reference_sigma(FLYRRES), 0,
                              FVMOD, st);
        },
        [&](std::span<Out> lyr, int32_t& st) {
            receiver_rings(Lx, Ly, x, y, ntw, lyr, st, dipole_step(0, route::vertical_only, at));
        },
        true);
    return status;
}

template <class Out>
int32_t sounding::receiver_derivative(float Lx, float Ly, float x, float y, int32_t NLayer,
                                      std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t ntw,
                                      int32_t j, std::span<Out> FVMOD) {
    using route = receiver_route<Out>;
    int32_t status = 0;
    // Layer 1 computes the derivative kernels of every layer for this model;
    // the other layers reuse them. Derivatives take the grid's wavenumbers
    // alone, also for a far receiver (see tem_dvds.h).
    compose(
        route::derivative_tag, ntw, j == 1, FVMOD, status,
        [&](int32_t& st) { tem_dvds_layers(NLayer, FLYRRES, FLYRTHK, st); },
        [&](int32_t& st) {
            // the reference layer's call adds it when that is not layer 1
            st = 0;
            if (reference_layer() == 1)
                route::half_space(*this, x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, ntw, FTWB, FTWE, reference_sigma(FLYRRES), 1,
                                  FVMOD, st);
        },
        [&](std::span<Out> lyr, int32_t& st) {
            if (j == 1) form_columns(route::columns, Lx, Ly, x, y, ntw);
            if (columns.hold(*this, route::columns, Lx, Ly, x, y, ntw, j)) {
                st = 0;
                for (int32_t m = 0; m < ntw; ++m) lyr[m] = route::column(columns.v[(j - 1) * ntw + m]);
            } else {
                const reach at =
                    reach_for(reach_of(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK), j, NLayer, FLYRRES, FLYRTHK, st);
                if (st == 0) receiver_rings(Lx, Ly, x, y, ntw, lyr, st, dipole_step(j, route::vertical_only, at));
            }
            if (st == 0 && j != 1)
                add_half_space_derivative(j, lyr, st, [&](std::span<Out> part, int32_t& s) {
                    route::half_space(*this, x, y, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, ntw, FTWB, FTWE,
                                      reference_sigma(FLYRRES), 1, part, s);
                });
        });
    return status;
}

int32_t sounding::inl_fwd_vz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                             std::span<const float> FLYRTHK, int32_t ntw, std::span<float> FVZMOD) {
    return receiver_response(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, FVZMOD);
}

int32_t sounding::inl_dvds_vz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                              std::span<const float> FLYRTHK, int32_t ntw, int32_t ILYR, std::span<float> FVZMOD) {
    return receiver_derivative(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, ILYR, FVZMOD);
}

void loop_range(float Lx, float Ly, float x, float y, float& rmin, float& rmax) {
    // Three steps of the distance grid beyond each end: the tables' splines
    // end with a zero second derivative, which fields falling like r^-4 do
    // not have, and on a grid of few points their last pieces bend the
    // middle ones too (a few parts in a thousand for a receiver 300 m from a
    // 20 m loop, whose distances span a fifteenth of their size).
    constexpr float step = 1.8221188f;  // e^0.6
    const corners c(Lx, Ly, x, y);
    const double gx = std::max({c.x1, -c.x2, 0.0}), gy = std::max({c.y1, -c.y2, 0.0});
    const double nearest = std::max(std::hypot(gx, gy), kColNearest * std::min<double>(Lx, Ly));
    double farthest = 0.0;
    for (const double px : {c.x1, c.x2})
        for (const double py : {c.y1, c.y2}) farthest = std::max(farthest, std::hypot(px, py));
    rmin = static_cast<float>(nearest) / step;
    rmax = static_cast<float>(farthest) * step;
}

void col_range(float Lx, float Ly, float& rmin, float& rmax) {
    constexpr float step = 1.2214028f;  // e^0.2, one step of the distance grid
    rmin = kColNearest * std::min(Lx, Ly) / step;
    rmax = std::hypot(Lx, Ly) * step;
}

namespace {
// The coincident loop's half-space, its messages reported by the sounding.
template <class... Args>
void col_half_space_of(sounding& s, Args&&... args) {
    tem_physics::reports messages;
    hs::tem_hs_col(std::forward<Args>(args)..., messages);
    s.report_all(messages);
}
}  // namespace

int32_t sounding::col_fwd_vz(float Lx, float Ly, int32_t NLayer, std::span<const float> FLYRRES,
                             std::span<const float> FLYRTHK, int32_t ntw, std::span<float> FVZMOD) {
    int32_t status = 0;
    // under a skin, the finer grids (see reach_of)
    const reach at = reference_layer(NLayer, FLYRRES, FLYRTHK) > 1 ? reach::distant : reach::near;
    compose(
        "COL_Fwd_Vz.ERROR", ntw, true, FVZMOD, status,
        [&](int32_t& st) { forward_kernels(NLayer, FLYRRES, FLYRTHK, at, st); },
        [&](int32_t& st) {
            col_half_space_of(*this, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, ntw, FTWB, FTWE, reference_sigma(FLYRRES), 0, FVZMOD, st);
        },
        [&](std::span<float> lyr, int32_t& st) { col_loop(Lx, Ly, ntw, lyr, st, dipole_step(0, true, at)); });
    return status;
}

int32_t sounding::col_dvds_vz(float Lx, float Ly, int32_t NLayer, std::span<const float> FLYRRES,
                              std::span<const float> FLYRTHK, int32_t ntw, int32_t ILYR, std::span<float> FVZMOD) {
    int32_t status = 0;
    compose(
        "COL_dVdS_Vz.ERROR", ntw, ILYR == 1, FVZMOD, status,
        [&](int32_t& st) { tem_dvds_layers(NLayer, FLYRRES, FLYRTHK, st); },
        [&](int32_t& st) {
            // the reference layer's call adds it when that is not layer 1
            st = 0;
            if (reference_layer() == 1)
                col_half_space_of(*this, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, ntw, FTWB, FTWE, reference_sigma(FLYRRES), 1, FVZMOD,
                               st);
        },
        [&](std::span<float> lyr, int32_t& st) {
            if (ILYR == 1) form_columns(layer_columns::coincident, Lx, Ly, 0.0f, 0.0f, ntw);
            if (columns.hold(*this, layer_columns::coincident, Lx, Ly, 0.0f, 0.0f, ntw, ILYR)) {
                st = 0;
                for (int32_t m = 0; m < ntw; ++m) lyr[m] = columns.v[(ILYR - 1) * ntw + m][2];
            } else {
                col_loop(Lx, Ly, ntw, lyr, st, dipole_step(ILYR, true, reach::near));
            }
            if (st == 0 && ILYR != 1)
                add_half_space_derivative(ILYR, lyr, st, [&](std::span<float> part, int32_t& s) {
                    col_half_space_of(*this, Lx, Ly, NTXWF, FTXWFTS, FTXWFIS, ntw, FTWB, FTWE, reference_sigma(FLYRRES), 1, part,
                                   s);
                });
        },
        true);
    return status;
}

int32_t sounding::fxl_fwd_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                               std::span<const float> FLYRTHK, int32_t ntw, std::span<vec3> FVMOD) {
    return receiver_response(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, FVMOD);
}

int32_t sounding::fxl_dvds_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                                std::span<const float> FLYRTHK, int32_t ntw, int32_t j, std::span<vec3> FVMOD) {
    return receiver_derivative(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, j, FVMOD);
}

// Layers 1..NLayer of a Jacobian in order, each into its NTW windows of
// FJAC. A window count or model the layer routines refuse goes to layer 1's
// call whole, which reports it.
template <class T, class Layer>
int32_t sounding::every_layer(const char* tag, int32_t NLayer, int32_t ntw, std::span<T> FJAC, Layer layer) {
    std::fill(FJAC.begin(), FJAC.end(), T{});
    if (NLayer < 1 || ntw < 1 || ntw > NTW) return layer(1, FJAC);
    const int64_t need = static_cast<int64_t>(NLayer) * ntw;
    if (need > static_cast<int64_t>(FJAC.size())) {
        report({tag, core::fmt("(3(A,I0))", {"NLayer*NTW=", NLayer, "*", ntw, " > ",
                                             static_cast<int32_t>(std::min<size_t>(FJAC.size(), 1u << 30))})});
        return 1;
    }
    for (int32_t j = 1; j <= NLayer; ++j) {
        const int32_t st = layer(j, FJAC.subspan(static_cast<size_t>(j - 1) * ntw, static_cast<size_t>(ntw)));
        if (st != 0) return st;
    }
    return 0;
}

template <class Out>
int32_t sounding::receiver_jacobian(float Lx, float Ly, float x, float y, int32_t NLayer,
                                    std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t ntw,
                                    std::span<Out> FJAC) {
    return every_layer(receiver_route<Out>::derivative_tag, NLayer, ntw, FJAC, [&](int32_t j, std::span<Out> column) {
        return receiver_derivative(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, j, column);
    });
}

int32_t sounding::inl_jacobian_vz(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                                  std::span<const float> FLYRTHK, int32_t ntw, std::span<float> FJAC) {
    return receiver_jacobian(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, FJAC);
}

int32_t sounding::col_jacobian_vz(float Lx, float Ly, int32_t NLayer, std::span<const float> FLYRRES,
                                  std::span<const float> FLYRTHK, int32_t ntw, std::span<float> FJAC) {
    return every_layer("COL_dVdS_Vz.ERROR", NLayer, ntw, FJAC, [&](int32_t j, std::span<float> column) {
        return col_dvds_vz(Lx, Ly, NLayer, FLYRRES, FLYRTHK, ntw, j, column);
    });
}

int32_t sounding::fxl_jacobian_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                    std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t ntw,
                                    std::span<vec3> FJAC) {
    return receiver_jacobian(Lx, Ly, x, y, NLayer, FLYRRES, FLYRTHK, ntw, FJAC);
}

}  // namespace tem_dvds
