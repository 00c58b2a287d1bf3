// Coefficients of the interpolating polynomial through N points, its
// evaluation, and Lagrange interpolation of the value or the slope; all in
// 4-byte reals, the coefficients also in 8. A span shorter than n limits n,
// so nothing outside the arrays is read or written.
#include <algorithm>
#include <vector>

#include "common/pn_intrp.h"

namespace common::pn_intrp {

namespace {
template <class... S>
int32_t limit(int32_t n, const S&... s) {
    const std::size_t smallest = std::min({s.size()...});
    return n > 0 && static_cast<std::size_t>(n) > smallest ? static_cast<int32_t>(smallest) : n;
}
}  // namespace

namespace {

template <class R>
void polycoef(int32_t n, std::span<const R> fxp, std::span<const R> fyp, std::span<R> fcp) {
    n = limit(n, fxp, fyp, fcp);
    if (n < 1) return;  // nothing to fit: the coefficients stay as they were
    // s holds the master polynomial P(x) = prod (x - x_i) = x^n + s_n x^(n-1) + ... + s_1
    std::vector<R> fsa(static_cast<std::size_t>(n), R(0));
    auto s = [&](int32_t k) -> R& { return fsa[k - 1]; };
    auto c = [&](int32_t k) -> R& { return fcp[k - 1]; };
    for (int32_t k = 1; k <= n; ++k) c(k) = R(0);
    s(n) = -fxp[0];
    for (int32_t i = 2; i <= n; ++i) {
        const R xi = fxp[i - 1];
        for (int32_t j = n - i + 1; j <= n - 1; ++j) s(j) -= xi * s(j + 1);
        s(n) -= xi;
    }
    for (int32_t j = 1; j <= n; ++j) {
        const R xj = fxp[j - 1];
        R phi = R(n);  // P'(x_j)
        for (int32_t k = n - 1; k >= 1; --k) phi = R(k) * s(k + 1) + xj * phi;
        const R f = fyp[j - 1] / phi;
        R b = R(1);  // coefficients of P(x)/(x - x_j), highest power first
        for (int32_t k = n; k >= 1; --k) {
            c(k) += b * f;
            b = s(k) + xj * b;
        }
    }
}

}  // namespace

void pn_polycoef(int32_t n, std::span<const float> fxp, std::span<const float> fyp, std::span<float> fcp) {
    polycoef<float>(n, fxp, fyp, fcp);
}

void pn_polycoef_r8(int32_t n, std::span<const double> dxp, std::span<const double> dyp, std::span<double> dcp) {
    polycoef<double>(n, dxp, dyp, dcp);
}

float fpn_polyvalue(int32_t n, std::span<const float> fcp, float x) {
    n = limit(n, fcp);
    float v = 0.0f;
    for (int32_t k = n; k >= 1; --k) v = fcp[k - 1] + x * v;
    return v;
}

void pn_lagrange(int32_t n, std::span<const float> fxp, std::span<const float> ffp, int32_t ideriv, float x,
                 float& result) {
    result = 0.0f;
    n = limit(n, fxp, ffp);
    if (n <= 0) return;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float xi = fxp[i];
        if (ideriv == 0) {
            float t = ffp[i];
            for (int32_t j = 0; j < n; ++j)
                if (j != i) t = t * (x - fxp[j]) / (xi - fxp[j]);
            sum += t;
        } else {
            float d = 1.0f, s = 0.0f;
            for (int32_t j = 0; j < n; ++j) {
                if (j == i) continue;
                d *= xi - fxp[j];
                float p = 1.0f;
                for (int32_t k = 0; k < n; ++k)
                    if (k != i && k != j) p *= x - fxp[k];
                s += p;
            }
            sum += ffp[i] * s / d;
        }
    }
    result = sum;
}

}  // namespace common::pn_intrp
