// Golub-Reinsch singular value decomposition: Householder bidiagonalisation,
// accumulation of the right- and left-hand transformations, implicit-shift
// QR sweeps on the bidiagonal.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/limits.h"
#include "common/log_file.h"
#include "inloop_inversion/inv_math.h"

namespace inloop_inversion::inv_math {

namespace {

inline float sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

// One Householder reflection of the segment x(k), k = lo..hi, taken with the
// sign opposite to x(lo) after scaling by the sum of the segment's
// magnitudes (added to scale, which the caller zeroes); a segment of zeros
// is left alone. update(h) applies the reflection to the rest of the matrix
// while the segment is still scaled. Returns the reflected leading value g.
template <typename Seg, typename Update>
float reflect(Seg&& x, int32_t lo, int32_t hi, float& scale, Update&& update) {
    float g = 0.0f, s = 0.0f;
    for (int32_t k = lo; k <= hi; ++k) scale += std::fabs(x(k));
    if (scale == 0.0f) return g;
    for (int32_t k = lo; k <= hi; ++k) {
        x(k) /= scale;
        s += x(k) * x(k);
    }
    const float f = x(lo);
    g = -sign(std::sqrt(s), f);
    const float h = f * g - s;
    x(lo) = f - g;
    update(h);
    for (int32_t k = lo; k <= hi; ++k) x(k) *= scale;
    return g;
}

// The matrices of one decomposition, 1-based as the algorithm is written:
// A (m x n, leading dimension mp) becomes U, W the singular values, V
// (n x n, leading dimension np), E the superdiagonal of the bidiagonal form
// (entry i at [i]).
struct svd_work {
    std::span<float> a, w, v;
    int32_t m, n, mp, np;
    std::array<float, tem_limits::MXSVD_INL + 1> rv1{};
    float& A(int32_t i, int32_t j) { return a[static_cast<std::size_t>((j - 1) * mp + (i - 1))]; }
    float& V(int32_t i, int32_t j) { return v[static_cast<std::size_t>((j - 1) * np + (i - 1))]; }
    float& W(int32_t i) { return w[static_cast<std::size_t>(i - 1)]; }
    float& E(int32_t i) { return rv1[static_cast<std::size_t>(i)]; }
};

// Householder reduction to bidiagonal form: column i below the diagonal,
// then row i right of it. Returns the norm the later tests of negligible
// values go by.
float bidiagonalise(svd_work& q) {
    const int32_t m = q.m, n = q.n;
    float g = 0.0f, scale = 0.0f, anorm = 0.0f;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t l = i + 1;
        q.E(i) = scale * g;
        scale = 0.0f;
        g = reflect([&](int32_t k) -> float& { return q.A(k, i); }, i, m, scale, [&](float h) {
            for (int32_t j = l; j <= n; ++j) {
                float sum = 0.0f;
                for (int32_t k = i; k <= m; ++k) sum += q.A(k, i) * q.A(k, j);
                const float fk = sum / h;
                for (int32_t k = i; k <= m; ++k) q.A(k, j) += fk * q.A(k, i);
            }
        });
        q.W(i) = scale * g;
        g = scale = 0.0f;
        if (i != n) {
            g = reflect([&](int32_t k) -> float& { return q.A(i, k); }, l, n, scale, [&](float h) {
                for (int32_t k = l; k <= n; ++k) q.E(k) = q.A(i, k) / h;
                for (int32_t j = l; j <= m; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = l; k <= n; ++k) sum += q.A(j, k) * q.A(i, k);
                    for (int32_t k = l; k <= n; ++k) q.A(j, k) += sum * q.E(k);
                }
            });
        }
        anorm = std::max(anorm, std::fabs(q.W(i)) + std::fabs(q.E(i)));
    }
    return anorm;
}

// Right-hand transformations, accumulated into V.
void accumulate_right(svd_work& q) {
    const int32_t n = q.n;
    float g = 0.0f;
    int32_t l = n + 1;
    for (int32_t i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0f) {
                for (int32_t j = l; j <= n; ++j) q.V(j, i) = (q.A(i, j) / q.A(i, l)) / g;
                for (int32_t j = l; j <= n; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = l; k <= n; ++k) sum += q.A(i, k) * q.V(k, j);
                    for (int32_t k = l; k <= n; ++k) q.V(k, j) += sum * q.V(k, i);
                }
            }
            for (int32_t j = l; j <= n; ++j) q.V(i, j) = q.V(j, i) = 0.0f;
        }
        q.V(i, i) = 1.0f;
        g = q.E(i);
        l = i;
    }
}

// Left-hand transformations, over all n columns, accumulated into A.
void accumulate_left(svd_work& q) {
    const int32_t m = q.m, n = q.n;
    for (int32_t i = n; i >= 1; --i) {
        const int32_t l = i + 1;
        float g = q.W(i);
        for (int32_t j = l; j <= n; ++j) q.A(i, j) = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int32_t j = l; j <= n; ++j) {
                float sum = 0.0f;
                for (int32_t k = l; k <= m; ++k) sum += q.A(k, i) * q.A(k, j);
                const float fk = (sum / q.A(i, i)) * g;
                for (int32_t k = i; k <= m; ++k) q.A(k, j) += fk * q.A(k, i);
            }
            for (int32_t j = i; j <= m; ++j) q.A(j, i) *= g;
        } else {
            for (int32_t j = i; j <= m; ++j) q.A(j, i) = 0.0f;
        }
        q.A(i, i) += 1.0f;
    }
}

// W(nm) is negligible: rotate E(l) .. E(k) away.
void cancel_superdiagonal(svd_work& q, int32_t l, int32_t k, int32_t nm, float anorm) {
    float c = 0.0f, s = 1.0f;
    for (int32_t i = l; i <= k; ++i) {
        const float f = s * q.E(i);
        q.E(i) = c * q.E(i);
        if (std::fabs(f) + anorm == anorm) break;
        const float g = q.W(i);
        float h = std::sqrt(f * f + g * g);
        q.W(i) = h;
        h = 1.0f / h;
        c = g * h;
        s = -f * h;
        for (int32_t j = 1; j <= q.m; ++j) {
            const float y = q.A(j, nm), z = q.A(j, i);
            q.A(j, nm) = y * c + z * s;
            q.A(j, i) = z * c - y * s;
        }
    }
}

// One implicit-shift QR sweep over W(l) .. W(k), its shift from the trailing
// 2 x 2 block.
void qr_sweep(svd_work& q, int32_t l, int32_t k) {
    const int32_t m = q.m, n = q.n;
    float z = q.W(k);
    float x = q.W(l);
    const int32_t nm = k - 1;
    float y = q.W(nm);
    float g = q.E(nm);
    float h = q.E(k);
    float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
    g = std::sqrt(f * f + 1.0f);
    f = ((x - z) * (x + z) + h * ((y / (f + sign(g, f))) - h)) / x;
    float c = 1.0f, s = 1.0f;
    for (int32_t j = l; j <= nm; ++j) {
        const int32_t i = j + 1;
        g = q.E(i);
        y = q.W(i);
        h = s * g;
        g = c * g;
        z = std::sqrt(f * f + h * h);
        q.E(j) = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (int32_t jj = 1; jj <= n; ++jj) {
            const float xv = q.V(jj, j), zv = q.V(jj, i);
            q.V(jj, j) = xv * c + zv * s;
            q.V(jj, i) = zv * c - xv * s;
        }
        z = std::sqrt(f * f + h * h);
        q.W(j) = z;
        if (z != 0.0f) {
            z = 1.0f / z;
            c = f * z;
            s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int32_t jj = 1; jj <= m; ++jj) {
            const float ya = q.A(jj, j), za = q.A(jj, i);
            q.A(jj, j) = ya * c + za * s;
            q.A(jj, i) = za * c - ya * s;
        }
    }
    q.E(l) = 0.0f;
    q.E(k) = f;
    q.W(k) = x;
}

// Diagonalisation of the bidiagonal form, last value first.
void diagonalise(svd_work& q, float anorm) {
    for (int32_t k = q.n; k >= 1; --k) {
        for (int32_t its = 1; its <= 30; ++its) {
            bool cancel = true;
            int32_t nm = 0, l = k;
            for (; l >= 1; --l) {
                nm = l - 1;
                if (std::fabs(q.E(l)) + anorm == anorm) {  // E(1) is always 0
                    cancel = false;
                    break;
                }
                if (std::fabs(q.W(nm)) + anorm == anorm) break;
            }
            if (cancel) cancel_superdiagonal(q, l, k, nm, anorm);
            if (l == k) {
                const float z = q.W(k);
                if (z < 0.0f) {
                    q.W(k) = -z;
                    for (int32_t j = 1; j <= q.n; ++j) q.V(j, k) = -q.V(j, k);
                }
                break;
            }
            if (its == 30) {
                log_file::sError[0] = "SVDCMP.WARING:";
                log_file::sError[1] = "No convergence in 30 iterations";
                log_file::logerr(2);
            }
            qr_sweep(q, l, k);
        }
    }
}

}  // namespace

void svdcmp(std::span<float> a, int32_t m, int32_t n, int32_t mp, int32_t np, std::span<float> w,
            std::span<float> v) {
    if (n < 1 || n > tem_limits::MXSVD_INL || m < n || mp < m || np < n) {
        log_file::sError[0] = "SVDCMP.ERROR:";
        log_file::sError[1] = "M=" + std::to_string(m) + ", N=" + std::to_string(n) + " (N must be 1..20, M >= N)";
        log_file::logerr(2);
        return;
    }
    svd_work q{a, w, v, m, n, mp, np};
    const float anorm = bidiagonalise(q);
    accumulate_right(q);
    accumulate_left(q);
    diagonalise(q, anorm);
}

}  // namespace inloop_inversion::inv_math
