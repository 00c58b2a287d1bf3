#include "modelling/fht_math.h"

#include <cmath>
#include <vector>

#include "modelling/fht_data.h"
#include "numerics/cspline.h"

namespace modelling::fht_math {

namespace {

namespace fd = modelling::fht_data;

constexpr float GRID_RATIO = 1.2214028f;                                      // e^0.2
constexpr std::array<float, 4> TAIL_FACTOR = {1.0f, 0.81873077f, 0.67032009f, 0.54881167f};  // e^(-0.2 m)
constexpr float TAIL_ABSCISSA = 0.81873077f;

// |a|/(|b| + 1e-14) with the moduli in 8-byte arithmetic, rounded to 4 bytes.
float relative_size(zfloat a, zfloat b) {
    const double ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
    const double ma = std::sqrt(ar * ar + ai * ai), mb = std::sqrt(br * br + bi * bi);
    return static_cast<float>(ma / (mb + 1e-14));
}
float relative_size(float a, float b) { return std::fabs(a) / (std::fabs(b) + 1e-14f); }

// Second derivatives of the sample spline, one real spline per part.
void sample_spline(int32_t ny, std::span<const float> fya, std::span<const float> ffy,
                   const std::array<float, 2>& fyp, std::vector<float>& fypp, int32_t& ierr) {
    fypp.assign(static_cast<size_t>(ny + 1), 0.0f);
    cspline::cspline_set_r4(ny + 1, fya, ffy, fyp[0], fyp[1], fypp, ierr);
}

template <class V>
void filter(int32_t kord, int32_t ny, std::span<const float> fya, std::span<const V> fy,
            std::span<const V> fypp, int32_t kpow, float xbeg, int32_t nx, std::span<float> fxa, std::span<V> fx) {
    const float y1 = fya[1];
    int32_t i = nint_checked(std::log(xbeg * y1) / 0.2f, fd::JLAST + 1);
    float xa = std::exp(0.2f * static_cast<float>(i)) / y1;
    float xb = std::exp(0.2f * static_cast<float>(i) + 0.1f) / y1;
    const auto& w = fd::FWFHT[static_cast<size_t>(kord)];
    const auto& ws = fd::FWFHTS[static_cast<size_t>(kord)];
    auto W = [&](int32_t j) { return w[static_cast<size_t>(j - fd::JFIRST)]; };
    auto WS = [&](int32_t j) { return ws[static_cast<size_t>(j - fd::JFIRST)]; };

    std::array<float, 4> p = fd::FWPLY[static_cast<size_t>(kord)];
    std::array<float, 4> ps = fd::FWPLYS[static_cast<size_t>(kord)];
    for (int32_t j = fd::JFIRST; j <= std::min(i - 1, fd::JLAST); ++j) {
        p[0] = W(j) + p[0];
        ps[0] = WS(j) + ps[0];
        for (size_t m = 1; m < 4; ++m) {
            p[m] = W(j) + TAIL_FACTOR[m] * p[m];
            ps[m] = WS(j) + TAIL_FACTOR[m] * ps[m];
        }
    }
    // The cubic of the first interval [0, y1] in powers of lambda.
    const float h = y1;
    const std::array<V, 4> c = {fy[0], (fy[1] - fy[0]) / h - (2.0f * fypp[0] + fypp[1]) * h / 6.0f,
                                fypp[0] * 0.5f, (fypp[1] - fypp[0]) / (6.0f * h)};
    for (int32_t k = 1; k <= nx; k += 2) {
        V sa{}, sb{};
        int32_t ky1 = 1, jbeg = i;
        bool terms = i <= fd::JLAST;
        if (terms && i < fd::JFIRST) {
            ky1 = -149 - i;
            jbeg = fd::JFIRST;
            terms = ky1 <= ny;
        } else if (terms) {
            const float lam0 = TAIL_ABSCISSA * y1;
            float lm = 1.0f;
            for (int32_t m = 0; m < kpow; ++m) lm *= lam0;
            for (int32_t m = kpow; m <= 3; ++m, lm *= lam0) {
                sa = sa + c[static_cast<size_t>(m - kpow)] * (p[static_cast<size_t>(m)] * lm);
                sb = sb + c[static_cast<size_t>(m - kpow)] * (ps[static_cast<size_t>(m)] * lm);
            }
        }
        if (terms) {
            int32_t n = ky1;
            for (int32_t j = jbeg; j <= fd::JLAST; ++j) {
                const float yp = kpow == 0 ? 1.0f : std::pow(fya[static_cast<size_t>(n)], static_cast<float>(kpow));
                const V q = fy[static_cast<size_t>(n)] * yp;
                const V ta = W(j) * q;
                sa = sa + ta;
                sb = sb + WS(j) * q;
                ++n;
                if (n > ny) break;
                if (j > 50 && relative_size(ta, sa) < 1e-7f) break;
            }
        }
        fx[static_cast<size_t>(k - 1)] = sa / xa;
        fxa[static_cast<size_t>(k - 1)] = xa;
        xa = xa * GRID_RATIO;
        if (k >= nx) break;
        fx[static_cast<size_t>(k)] = sb / xb;
        fxa[static_cast<size_t>(k)] = xb;
        xb = xb * GRID_RATIO;
        ++i;
        const int32_t prev = i - 1;
        if (prev >= fd::JFIRST && prev <= fd::JLAST) {
            p[0] = W(prev) + p[0];
            ps[0] = WS(prev) + ps[0];
            for (size_t m = 1; m < 4; ++m) {
                p[m] = W(prev) + TAIL_FACTOR[m] * p[m];
                ps[m] = WS(prev) + TAIL_FACTOR[m] * ps[m];
            }
        }
    }
}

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

int32_t nint_checked(float v, int32_t fallback) {
    if (!std::isfinite(v) || std::fabs(v) > 1073741824.0f) return fallback;
    return static_cast<int32_t>(std::lround(v));
}

void fht_filter_z4(int32_t KORD, int32_t NY, std::span<const float> FYA, std::span<const zfloat> ZFY,
                   const std::array<zfloat, 2>& ZYP, int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA,
                   std::span<zfloat> ZFX, int32_t& IERR) {
    IERR = 0;
    if (unknown_code(KORD, XBEG, NX, FXA, ZFX)) return;
    const size_t n = static_cast<size_t>(NY + 1);
    std::vector<float> re(n), im(n), ppr, ppi;
    for (size_t k = 0; k < n; ++k) {
        re[k] = ZFY[k].real();
        im[k] = ZFY[k].imag();
    }
    sample_spline(NY, FYA, re, {ZYP[0].real(), ZYP[1].real()}, ppr, IERR);
    sample_spline(NY, FYA, im, {ZYP[0].imag(), ZYP[1].imag()}, ppi, IERR);
    std::vector<zfloat> pp(n);
    for (size_t k = 0; k < n; ++k) pp[k] = zfloat(ppr[k], ppi[k]);
    filter<zfloat>(KORD, NY, FYA, ZFY, pp, KPOW, XBEG, NX, FXA, ZFX);
}

void fht_filter_r4(int32_t KORD, int32_t NY, std::span<const float> FYA, std::span<const float> FFY,
                   const std::array<float, 2>& FYP, int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA,
                   std::span<float> FFX, int32_t& IERR) {
    IERR = 0;
    if (unknown_code(KORD, XBEG, NX, FXA, FFX)) return;
    std::vector<float> pp;
    sample_spline(NY, FYA, FFY, FYP, pp, IERR);
    filter<float>(KORD, NY, FYA, FFY, pp, KPOW, XBEG, NX, FXA, FFX);
}

}  // namespace modelling::fht_math
