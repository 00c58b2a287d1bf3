/*
 * Computes sine transforms in 4-byte and 8-byte arithmetic through one template. transform splines
 * the samples and passes the result to the shared filter driver, while filter_set supplies what
 * differs between the precisions: weights, grid, tail sums, stopping limit and spline routine. The
 * public routines only choose the type, so a change in transform reaches both.
 */
#include "modelling/fht_sin.h"

#include <cmath>
#include <vector>

#include "numerics/cspline.h"
#include "numerics/filter_lagged.h"
#include "tem_physics/fht_sin.h"

namespace modelling::fht_sin {

namespace {

// The two filters' constants; the algorithm is filter_lagged's.
template <class R>
struct filter_set;

// Both multiply the weight by the sample first, one output per step.
template <class Real>
struct weight_first {
    using R = Real;
    // With no half-step twin the set needs no half_weight or half_tail, unlike hankel_set in
    // fht_math.cpp.
    static constexpr bool twin = false;
    static R head(R c, R t, R lm) { return c * t * lm; }
    // Evaluated left to right as (w * f) * yp, which can round differently from the order
    // hankel_set uses.
    static R term(R w, R f, R yp) { return w * f * yp; }
};

template <>
struct filter_set<float> : weight_first<float> {
    static constexpr int32_t first = FWSIN_FIRST, last = FWSIN_LAST;
    // step, ratio and factor describe one grid and must change together: ratio is e^0.2 and
    // factor[m] is ratio to the power -m, as 1 / 1.2214028 = 0.81873077.
    static constexpr float step = 0.2f, shift = 0.025161229f, ratio = 1.2214028f, stop = 1e-7f;
    static constexpr std::array<float, 4> factor = {1.0f, 0.81873077f, 0.67032009f, 0.54881167f};
    static float weight(int32_t j) { return FWSIN[static_cast<size_t>(j - first)]; }
    static const std::array<float, 4>& tail() { return FWSIN_TAIL; }
    // A zero sum makes the quotient infinite or not a number, and both fail the comparison, so
    // leading zero terms do not count as settled.
    static bool settled(R t, R s) { return std::fabs(t / s) < stop; }
    static void spline(int32_t n, std::span<const float> x, std::span<const float> y, float s1, float s2,
                       std::span<float> ypp, int32_t& ierr) {
        cspline::cspline_set_r4(n, x, y, s1, s2, ypp, ierr);
    }
};

template <>
struct filter_set<double> : weight_first<double> {
    static constexpr int32_t first = tem_physics::fht_sin::DWSIN_FIRST, last = tem_physics::fht_sin::DWSIN_LAST;
    // The same relations hold on this finer grid: ratio is e^0.15 and factor[2] is e^-0.3 =
    // 0.74081822. The stopping limit is a hundred times tighter than the 4-byte one.
    static constexpr double step = 0.15, shift = 0.03721558149596, ratio = 1.16183424272828, stop = 1e-9;
    static constexpr std::array<double, 4> factor = {1.0, 0.8607079764250601, 0.7408182206817219,
                                                     0.6376281516217784};
    static double weight(int32_t j) { return tem_physics::fht_sin::DWSIN[static_cast<size_t>(j - first)]; }
    // These sums are derived from the first weight of DWSIN, so a change to that table needs new
    // sums as well.
    static const std::array<double, 4>& tail() { return DWSIN_TAIL; }
    static bool settled(R t, R s) { return std::fabs(t / s) < stop; }
    static void spline(int32_t n, std::span<const double> x, std::span<const double> y, double s1, double s2,
                       std::span<double> ypp, int32_t& ierr) {
        cspline::cspline_set_r8(n, x, y, s1, s2, ypp, ierr);
    }
};

template <class R>
void transform(int32_t ny, std::span<const R> ya, std::span<const R> fy, const std::array<R, 2>& yp, int32_t kpow,
               R xbeg, int32_t nx, std::span<R> xa, std::span<R> fx, int32_t& ierr) {
    using fs = filter_set<R>;
    ierr = 0;
    // One entry for each sample 0..ny; the spline routine writes into this storage and does not
    // size it.
    std::vector<R> ypp(static_cast<size_t>(ny + 1), R(0));
    fs::spline(ny + 1, ya, fy, yp[0], yp[1], ypp, ierr);
    filter_lagged::transform_spline<fs, R>(fs{}, ny, ya, fy, ypp, kpow, xbeg, nx, xa, fx);
}

}  // namespace

void sin_fhtr4(int32_t NY, std::span<const float> FYA, std::span<const float> FFY, const std::array<float, 2>& FYP,
               int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA, std::span<float> FFX, int32_t& IERR) {
    transform<float>(NY, FYA, FFY, FYP, KPOW, XBEG, NX, FXA, FFX, IERR);
}

void sin_fhtr8(int32_t NY, std::span<const double> DYA, std::span<const double> DFY,
               const std::array<double, 2>& DYP, int32_t KPOW, double XBEG, int32_t NX, std::span<double> DXA,
               std::span<double> DFX, int32_t& IERR) {
    transform<double>(NY, DYA, DFY, DYP, KPOW, XBEG, NX, DXA, DFX, IERR);
}

}  // namespace modelling::fht_sin
