// The filter sum shared by the transforms of fht_sin and fht_math (internal).
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

namespace fht_detail {

// A weight table with its grid: weight m stands at exp(step*m - shift).
// Real is the precision of the routine; the quadratic's constants are the
// ones the routine holds (q = e^step, q2 = q*q, kq = 1/(q*(q - 1))).
template <typename Real>
struct filter_table {
    const Real* w;
    int32_t first, last;
    Real step, shift;
    float step4;  // the step as a 4-byte real, for the start of the quadratic's run
    Real q, q2, kq;
};

// Writes nx outputs: abscissae xa[j] and transforms fx[j] of the samples
// y[0..ny], y[k] at x1*q^(k-1) for k >= 1 (see fht_sin.h).
template <typename Real, typename Sample>
void filter_sum(const filter_table<Real>& tab, Real x1, int32_t ny, std::span<const Sample> y, Real xs, int32_t nx,
                std::span<Real> xa, std::span<Sample> fx) {
    if (nx <= 0 || ny < 2 || y.size() < static_cast<size_t>(ny) + 1 || xa.size() < static_cast<size_t>(nx) ||
        fx.size() < static_cast<size_t>(nx))
        return;

    // Quadratic through y[0] at w = 0, y[1] at w = 1 and y[2] at w = q, w = x/x1.
    const Sample d1 = y[1] - y[0];
    const Sample d2 = y[2] - y[0];
    const Sample c0 = y[0];
    const Sample c1 = -tab.kq * (d2 - tab.q2 * d1);
    const Sample c2 = -tab.kq * (tab.q * d1 - d2);

    // Output grid index of the first output: the grid point nearest to xs.
    const Real index = (std::log(xs * x1) + tab.shift) / tab.step;
    if (!std::isfinite(index) || std::fabs(index) > Real(1.0e8)) {
        // No grid index to be had: no weight meets the samples.
        Real t = xs;
        for (int32_t j = 0; j < nx; ++j) {
            xa[j] = t;
            fx[j] = Sample(0);
            t *= tab.q;
        }
        return;
    }
    const int64_t i0 = std::lround(index);  // halves away from zero
    Real t = std::exp(tab.step * static_cast<Real>(i0) - tab.shift) / x1;

    const int64_t first = tab.first, last = tab.last;
    for (int32_t j = 0; j < nx; ++j) {
        const int64_t i = i0 + j;  // the weight that meets sample 1
        Sample sum(0);
        if (i + ny >= first && i <= last) {
            int64_t k, m;
            if (i > first) {
                // Weights below the first sample take the quadratic.
                Real w = static_cast<Real>(std::exp(static_cast<float>(first - i) * tab.step4));
                for (m = first; m < i; ++m) {
                    sum += (c0 + w * (c1 + w * c2)) * tab.w[m - first];
                    w *= tab.q;
                }
                k = 1;
                m = i;
            } else {
                k = first - i + 1;
                m = first;
            }
            const int64_t kend = i + ny < last + 1 ? ny : last + 1 - i;
            for (; k <= kend; ++k, ++m) sum += y[k] * tab.w[m - first];
        }
        xa[j] = t;
        fx[j] = sum / t;
        t *= tab.q;
    }
}

}  // namespace fht_detail
