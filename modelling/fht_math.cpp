/*
 * Splines the samples, then lets the shared filter driver convolve that spline with the chosen
 * kernel's weights. Both transforms clear IERR, leave early through unknown_code for a kernel code
 * outside 0..3, get second derivatives from sample_spline and pass a hankel_set to
 * transform_spline. That set is the driver's view of the weight tables, tail sums and rounding
 * order. The complex routine splines its two parts separately but convolves them together.
 */
#include "modelling/fht_math.h"

#include <cmath>
#include <vector>

#include "modelling/fht_data.h"
#include "numerics/cspline.h"
#include "numerics/filter_lagged.h"

namespace modelling::fht_math {

namespace {

namespace fd = modelling::fht_data;

constexpr float GRID_RATIO = 1.2214028f;                                      // e^0.2
// One grid step down multiplies the abscissa by e^-0.2, so its power m shrinks by entry m:
// 0.81873077 squared gives 0.67032009 for m = 2. These values belong to GRID_RATIO and must change
// with it.
constexpr std::array<float, 4> TAIL_FACTOR = {1.0f, 0.81873077f, 0.67032009f, 0.54881167f};  // e^(-0.2 m)

// |a|/(|b| + 1e-14) with the moduli in 8-byte arithmetic, rounded to 4 bytes.
float relative_size(zfloat a, zfloat b) {
    // Squares of large 4-byte parts would overflow in 4-byte arithmetic: 1e30 squared is beyond
    // float but not double.
    const double ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
    const double ma = std::sqrt(ar * ar + ai * ai), mb = std::sqrt(br * br + bi * bi);
    return static_cast<float>(ma / (mb + 1e-14));
}
float relative_size(float a, float b) { return std::fabs(a) / (std::fabs(b) + 1e-14f); }

// Second derivatives of the sample spline, one real spline per part.
void sample_spline(int32_t ny, std::span<const float> fya, std::span<const float> ffy,
                   const std::array<float, 2>& fyp, std::vector<float>& fypp, int32_t& ierr) {
    // ny is the last sample's index, so the spline has ny + 1 knots, the one at zero included. The
    // vector must have its full size before the spline writes into it.
    fypp.assign(static_cast<size_t>(ny + 1), 0.0f);
    cspline::cspline_set_r4(ny + 1, fya, ffy, fyp[0], fyp[1], fypp, ierr);
}

// The 0.2-step sets of one kernel code with their half-step twins, as
// fht_filter_z4 and fht_filter_r4 multiply: the sample by its abscissa's
// power first, then by the weight.
struct hankel_set {
    using R = float;
    static constexpr int32_t first = fd::JFIRST, last = fd::JLAST;
    static constexpr float step = 0.2f, shift = 0.0f, half = 0.1f, ratio = GRID_RATIO;
    static constexpr std::array<float, 4> factor = TAIL_FACTOR;
    static constexpr bool twin = true;
    size_t kord;
    float weight(int32_t j) const { return fd::FWFHT[kord][static_cast<size_t>(j - first)]; }
    float half_weight(int32_t j) const { return fd::FWFHTS[kord][static_cast<size_t>(j - first)]; }
    const std::array<float, 4>& tail() const { return fd::FWPLY[kord]; }
    const std::array<float, 4>& half_tail() const { return fd::FWPLYS[kord]; }
    template <class V>
    static V head(const V& c, float t, float lm) { return c * (t * lm); }
    // The brackets matter to the last digits: (w * f) * yp can round differently in 4-byte
    // arithmetic.
    template <class V>
    static V term(float w, const V& f, float yp) { return w * (f * yp); }
    // The limit lies just under the 4-byte spacing at 1, about 1.19e-7, so a smaller term hardly
    // moves the sum. A zero term on a zero sum gives 0 / 1e-14 = 0 and counts as settled.
    template <class V>
    static bool settled(const V& t, const V& s) { return relative_size(t, s) < 1e-7f; }
};

// Keeps a code without a weight table from being used as an index. It sets the nx outputs to zero
// and returns true, which tells the caller to stop there.
template <class V>
bool unknown_code(int32_t kord, float xbeg, int32_t nx, std::span<float> fxa, std::span<V> fx) {
    if (kord >= 0 && kord <= 3) return false;
    float x = xbeg;
    for (int32_t k = 0; k < nx; ++k) {
        fxa[static_cast<size_t>(k)] = x;
        fx[static_cast<size_t>(k)] = V{};
        x = x * GRID_RATIO;
    }
    return true;
}

}  // namespace

int32_t nint_checked(float v, int32_t fallback) { return filter_lagged::nearest_index(v, fallback); }

void fht_filter_z4(int32_t KORD, int32_t NY, std::span<const float> FYA, std::span<const zfloat> ZFY,
                   const std::array<zfloat, 2>& ZYP, int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA,
                   std::span<zfloat> ZFX, int32_t& IERR) {
    IERR = 0;
    if (unknown_code(KORD, XBEG, NX, FXA, ZFX)) return;
    const size_t n = static_cast<size_t>(NY + 1);
    std::vector<float> re(n), im(n), ppr, ppi;
    // The spline routine takes real ordinates. A spline is linear in its ordinates and end slopes,
    // so splining the parts separately gives the same curve as splining the complex samples.
    for (size_t k = 0; k < n; ++k) {
        re[k] = ZFY[k].real();
        im[k] = ZFY[k].imag();
    }
    sample_spline(NY, FYA, re, {ZYP[0].real(), ZYP[1].real()}, ppr, IERR);
    sample_spline(NY, FYA, im, {ZYP[0].imag(), ZYP[1].imag()}, ppi, IERR);
    std::vector<zfloat> pp(n);
    // The driver wants second derivatives in the sample type, so the parts are joined again, entry
    // k belonging to knot FYA[k].
    for (size_t k = 0; k < n; ++k) pp[k] = zfloat(ppr[k], ppi[k]);
    filter_lagged::transform_spline<hankel_set, zfloat>(hankel_set{static_cast<size_t>(KORD)}, NY, FYA, ZFY, pp, KPOW,
                                                        XBEG, NX, FXA, ZFX);
}

void fht_filter_r4(int32_t KORD, int32_t NY, std::span<const float> FYA, std::span<const float> FFY,
                   const std::array<float, 2>& FYP, int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA,
                   std::span<float> FFX, int32_t& IERR) {
    IERR = 0;
    if (unknown_code(KORD, XBEG, NX, FXA, FFX)) return;
    std::vector<float> pp;
    sample_spline(NY, FYA, FFY, FYP, pp, IERR);
    filter_lagged::transform_spline<hankel_set, float>(hankel_set{static_cast<size_t>(KORD)}, NY, FYA, FFY, pp, KPOW, XBEG,
                                                       NX, FXA, FFX);
}

}  // namespace modelling::fht_math
