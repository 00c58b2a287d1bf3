#include "modelling/fht_sin.h"

#include <cmath>
#include <vector>

#include "numerics/cspline.h"
#include "tem_physics/fht_sin.h"

namespace modelling::fht_sin {

namespace {

// The two filters' constants; everything else of the algorithm is shared.
template <class R>
struct filter_set;

template <>
struct filter_set<float> {
    static constexpr int32_t first = FWSIN_FIRST, last = FWSIN_LAST;
    static constexpr float step = 0.2f, shift = 0.025161229f, ratio = 1.2214028f, stop = 1e-7f;
    static constexpr std::array<float, 4> factor = {1.0f, 0.81873077f, 0.67032009f, 0.54881167f};
    static float weight(int32_t j) { return FWSIN[static_cast<size_t>(j - first)]; }
    static const std::array<float, 4>& tail() { return FWSIN_TAIL; }
    static void spline(int32_t n, std::span<const float> x, std::span<const float> y, float s1, float s2,
                       std::span<float> ypp, int32_t& ierr) {
        cspline::cspline_set_r4(n, x, y, s1, s2, ypp, ierr);
    }
};

template <>
struct filter_set<double> {
    static constexpr int32_t first = ::fht_sin::DWSIN_FIRST, last = ::fht_sin::DWSIN_LAST;
    static constexpr double step = 0.15, shift = 0.03721558149596, ratio = 1.16183424272828, stop = 1e-9;
    static constexpr std::array<double, 4> factor = {1.0, 0.8607079764250601, 0.7408182206817219,
                                                     0.6376281516217784};
    static double weight(int32_t j) { return ::fht_sin::DWSIN[static_cast<size_t>(j - first)]; }
    static const std::array<double, 4>& tail() { return DWSIN_TAIL; }
    static void spline(int32_t n, std::span<const double> x, std::span<const double> y, double s1, double s2,
                       std::span<double> ypp, int32_t& ierr) {
        cspline::cspline_set_r8(n, x, y, s1, s2, ypp, ierr);
    }
};

template <class R>
int32_t nearest_index(R v) {
    if (!std::isfinite(v) || std::fabs(v) > R(1073741824)) return filter_set<R>::last + 1;
    return static_cast<int32_t>(std::lround(v));
}

template <class R>
void transform(int32_t ny, std::span<const R> ya, std::span<const R> fy, const std::array<R, 2>& yp, int32_t kpow,
               R xbeg, int32_t nx, std::span<R> xa, std::span<R> fx, int32_t& ierr) {
    using fs = filter_set<R>;
    ierr = 0;
    const R y1 = ya[1];
    int32_t i = nearest_index<R>((std::log(xbeg * y1) + fs::shift) / fs::step);
    R x = std::exp(fs::step * static_cast<R>(i) - fs::shift) / y1;
    std::array<R, 4> ply = fs::tail();
    for (int32_t j = fs::first; j <= std::min(i - 1, fs::last); ++j) {
        for (size_t m = 0; m < 4; ++m) ply[m] = fs::weight(j) + fs::factor[m] * ply[m];
    }
    std::vector<R> ypp(static_cast<size_t>(ny + 1), R(0));
    fs::spline(ny + 1, ya, fy, yp[0], yp[1], ypp, ierr);
    const R h = y1;
    const std::array<R, 4> c = {fy[0], (fy[1] - fy[0]) / h - (R(2) * ypp[0] + ypp[1]) * h / R(6), ypp[0] * R(0.5),
                                (ypp[1] - ypp[0]) / (R(6) * h)};
    for (int32_t k = 1; k <= nx; ++k) {
        R s = 0;
        int32_t ky1 = 1, jbeg = i;
        bool terms = i <= fs::last;
        if (terms && i < fs::first) {
            ky1 = (fs::first + 1) - i;
            jbeg = fs::first;
            terms = ky1 <= ny;
        } else if (terms) {
            const R w0 = fs::factor[1] * y1;
            R wm = 1;
            for (int32_t m = 0; m < kpow; ++m) wm *= w0;
            for (int32_t m = kpow; m <= 3; ++m, wm *= w0)
                s = s + c[static_cast<size_t>(m - kpow)] * ply[static_cast<size_t>(m)] * wm;
        }
        if (terms) {
            int32_t n = ky1;
            for (int32_t j = jbeg; j <= fs::last; ++j) {
                const R yk = kpow == 0 ? R(1) : std::pow(ya[static_cast<size_t>(n)], static_cast<R>(kpow));
                const R term = fs::weight(j) * fy[static_cast<size_t>(n)] * yk;
                s = s + term;
                ++n;
                if (n > ny) break;
                if (j > 50 && std::fabs(term / s) < fs::stop) break;
            }
        }
        xa[static_cast<size_t>(k - 1)] = x;
        fx[static_cast<size_t>(k - 1)] = s / x;
        x = x * fs::ratio;
        ++i;
        const int32_t prev = i - 1;
        if (prev >= fs::first && prev <= fs::last) {
            for (size_t m = 0; m < 4; ++m) ply[m] = fs::weight(prev) + fs::factor[m] * ply[m];
        }
    }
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
