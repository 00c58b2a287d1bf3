// Lagged convolution of a spline-sampled function with a digital filter: a
// function of the wavenumber (or frequency) sampled on a logarithmic grid
// becomes its transform at a logarithmic list of distances (or times) in one
// call, one output per filter step, or two where the filter has a half-step
// twin. Quola's Hankel, sine and cosine routines are instances of it, at 4
// and 8 bytes, on real and complex samples.
//
// For the weights W_j at abscissae e^(step j - shift), j = first..last, and
// the power p every output is
//   T(x) = (1/x) sum_j W_j lambda_j^p F(lambda_j),  lambda_j = e^(step j - shift)/x.
// Samples: ya[0] = 0 and ya[k] = ya[1] e^(step (k-1)), k = 1..ny, values
// fy[0..ny] with the spline's second derivatives fypp[0..ny]. Below ya[1] the
// spline's first cubic stands for F and meets the weights' geometric
// continuation below `first` through the tail sums (one per power 0..3 of
// the abscissa); beyond ya[ny] nothing is added. Outputs xa[0..nx-1], fx: the
// grid point nearest xbeg in ln x, then steps of e^step (of e^(step/2) with a
// twin, whose outputs fall halfway).
//
// The routine's traits F fix what differs between its instances, the order
// of the products included, so that each instance rounds as it always has:
//   R                     the precision of abscissae, weights and sums;
//   first, last, step, shift, ratio (e^step), factor[m] (e^(-step m), m = 0..3);
//   weight(j), tail()     the weights and their tail sums;
//   twin                  whether a half-step set gives a second output per step,
//                         with half_weight(j), half_tail() and half (step/2);
//   head(c, t, lm)        the product of a cubic coefficient, a tail sum and
//                         a power of the tail's abscissa;
//   term(w, f, yp)        the product of a weight, a sample and its abscissa's
//                         power;
//   settled(t, s)         whether a term t no longer counts against the sum s
//                         (tested from the 51st weight on).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace filter_lagged {

// Nearest integer, halves away from zero; a value that is not finite or
// beyond +-2^30 gives the fallback.
template <class R>
int32_t nearest_index(R v, int32_t fallback) {
    if (!std::isfinite(v) || std::fabs(v) > R(1073741824)) return fallback;
    return static_cast<int32_t>(std::lround(v));
}

template <class F, class V, class R = typename F::R>
void transform(const F& fs, int32_t ny, std::span<const R> ya, std::span<const V> fy, std::span<const V> fypp,
               int32_t kpow, R xbeg, int32_t nx, std::span<R> xa, std::span<V> fx) {
    const R y1 = ya[1];
    int32_t i = nearest_index<R>((std::log(xbeg * y1) + F::shift) / F::step, F::last + 1);
    R x = std::exp(F::step * static_cast<R>(i) - F::shift) / y1;
    R xh{};
    if constexpr (F::twin) xh = std::exp(F::step * static_cast<R>(i) - F::shift + F::half) / y1;

    // The tail sums seen from the weight below the first output's first sample.
    std::array<R, 4> ply = fs.tail();
    std::array<R, 4> plyh{};
    if constexpr (F::twin) plyh = fs.half_tail();
    auto advance = [&](int32_t j) {
        const R w = fs.weight(j);
        for (std::size_t m = 0; m < 4; ++m) ply[m] = w + F::factor[m] * ply[m];
        if constexpr (F::twin) {
            const R wh = fs.half_weight(j);
            for (std::size_t m = 0; m < 4; ++m) plyh[m] = wh + F::factor[m] * plyh[m];
        }
    };
    for (int32_t j = F::first; j <= std::min(i - 1, F::last); ++j) advance(j);

    // The cubic of the first interval [0, y1] in powers of lambda.
    const R h = y1;
    const std::array<V, 4> c = {fy[0], (fy[1] - fy[0]) / h - (R(2) * fypp[0] + fypp[1]) * h / R(6),
                                fypp[0] * R(0.5), (fypp[1] - fypp[0]) / (R(6) * h)};
    constexpr int32_t per_step = F::twin ? 2 : 1;
    for (int32_t k = 1; k <= nx; k += per_step) {
        V s{}, sh{};
        int32_t ky1 = 1, jbeg = i;
        bool terms = i <= F::last;
        if (terms && i < F::first) {
            ky1 = (F::first + 1) - i;
            jbeg = F::first;
            terms = ky1 <= ny;
        } else if (terms) {
            const R lam0 = F::factor[1] * y1;
            R lm = 1;
            for (int32_t m = 0; m < kpow; ++m) lm *= lam0;
            for (int32_t m = kpow; m <= 3; ++m, lm *= lam0) {
                const V& cm = c[static_cast<std::size_t>(m - kpow)];
                s = s + F::head(cm, ply[static_cast<std::size_t>(m)], lm);
                if constexpr (F::twin) sh = sh + F::head(cm, plyh[static_cast<std::size_t>(m)], lm);
            }
        }
        if (terms) {
            int32_t n = ky1;
            for (int32_t j = jbeg; j <= F::last; ++j) {
                const auto nn = static_cast<std::size_t>(n);
                const R yp = kpow == 0 ? R(1) : std::pow(ya[nn], static_cast<R>(kpow));
                const V t = F::term(fs.weight(j), fy[nn], yp);
                s = s + t;
                if constexpr (F::twin) sh = sh + F::term(fs.half_weight(j), fy[nn], yp);
                ++n;
                if (n > ny) break;
                if (j > 50 && F::settled(t, s)) break;
            }
        }
        fx[static_cast<std::size_t>(k - 1)] = s / x;
        xa[static_cast<std::size_t>(k - 1)] = x;
        x = x * F::ratio;
        if constexpr (F::twin) {
            if (k >= nx) break;
            fx[static_cast<std::size_t>(k)] = sh / xh;
            xa[static_cast<std::size_t>(k)] = xh;
            xh = xh * F::ratio;
        }
        ++i;
        const int32_t prev = i - 1;
        if (prev >= F::first && prev <= F::last) advance(prev);
    }
}

}  // namespace filter_lagged
