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

// Magnitude of a with the sign of b, where a zero b counts as positive.
inline float sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

// One Householder reflection of the segment x(k), k = lo..hi, taken with the
// sign opposite to x(lo) after scaling by the sum of the segment's
// magnitudes (added to scale, which the caller zeroes); a segment of zeros
// is left alone. update(h) applies the reflection to the rest of the matrix
// while the segment is still scaled. Returns the reflected leading value g.
template <typename Seg, typename Update>
float reflect(Seg&& x, int32_t lo, int32_t hi, float& scale, Update&& update) {
    // For the segment (3, 4) scale is 7, g is -5/7 and h is -40/49. The segment ends as the
    // reflection vector (8, 4), not as the reflected column, and the caller gets the new leading
    // value as scale * g = -5.
    float g = 0.0f, s = 0.0f;
    for (int32_t k = lo; k <= hi; ++k) scale += std::fabs(x(k));
    if (scale == 0.0f) return g;
    for (int32_t k = lo; k <= hi; ++k) {
        x(k) /= scale;
        s += x(k) * x(k);
    }
    const float f = x(lo);
    // With the sign opposite to f, f - g adds two magnitudes, so no digits cancel and h cannot be
    // zero.
    g = -sign(std::sqrt(s), f);
    const float h = f * g - s;
    x(lo) = f - g;
    update(h);
    for (int32_t k = lo; k <= hi; ++k) x(k) *= scale;
    return g;
}

}  // namespace

// Factors a into U W V': a is overwritten by U, w receives the singular values, not negative but
// in no sorted order, and v receives V, not its transpose. With sizes out of range it logs an
// error and returns with all three untouched.
void svdcmp(std::span<float> a, int32_t m, int32_t n, int32_t mp, int32_t np, std::span<float> w,
            std::span<float> v) {
    if (n < 1 || n > tem_limits::MXSVD_INL || m < n || mp < m || np < n) {
        log_file::sError[0] = "SVDCMP.ERROR:";
        log_file::sError[1] = "M=" + std::to_string(m) + ", N=" + std::to_string(n) + " (N must be 1..20, M >= N)";
        log_file::logerr(2);
        return;
    }
    // Matrices are stored by column with leading dimensions mp and np, which may exceed the m and
    // n in use.
    auto A = [&](int32_t i, int32_t j) -> float& { return a[static_cast<std::size_t>((j - 1) * mp + (i - 1))]; };
    auto V = [&](int32_t i, int32_t j) -> float& { return v[static_cast<std::size_t>((j - 1) * np + (i - 1))]; };
    auto W = [&](int32_t i) -> float& { return w[static_cast<std::size_t>(i - 1)]; };
    // Superdiagonal of the bidiagonal form (entry i at [i]).
    std::array<float, tem_limits::MXSVD_INL + 1> rv1{};
    auto E = [&](int32_t i) -> float& { return rv1[static_cast<std::size_t>(i)]; };

    float g = 0.0f, scale = 0.0f, anorm = 0.0f, s = 0.0f, f = 0.0f, h = 0.0f;
    int32_t l = 0;
    // Householder reduction to bidiagonal form: column i below the diagonal,
    // then row i right of it.
    for (int32_t i = 1; i <= n; ++i) {
        l = i + 1;
        // g and scale still come from the row reflection of the previous pass; both start at zero,
        // which makes E(1) zero.
        E(i) = scale * g;
        scale = 0.0f;
        g = reflect([&](int32_t k) -> float& { return A(k, i); }, i, m, scale, [&](float h) {
            for (int32_t j = l; j <= n; ++j) {
                float sum = 0.0f;
                for (int32_t k = i; k <= m; ++k) sum += A(k, i) * A(k, j);
                const float fk = sum / h;
                for (int32_t k = i; k <= m; ++k) A(k, j) += fk * A(k, i);
            }
        });
        W(i) = scale * g;
        g = scale = 0.0f;
        if (i != n) {
            g = reflect([&](int32_t k) -> float& { return A(i, k); }, l, n, scale, [&](float h) {
                // E beyond i serves as scratch here; each entry gets its real value at the start
                // of its own pass.
                for (int32_t k = l; k <= n; ++k) E(k) = A(i, k) / h;
                for (int32_t j = l; j <= m; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = l; k <= n; ++k) sum += A(j, k) * A(i, k);
                    for (int32_t k = l; k <= n; ++k) A(j, k) += sum * E(k);
                }
            });
        }
        // The largest column sum of the bidiagonal form, the yardstick for what counts as
        // negligible below.
        anorm = std::max(anorm, std::fabs(W(i)) + std::fabs(E(i)));
    }
    // Right-hand transformations.
    for (int32_t i = n; i >= 1; --i) {
        // l and g were left by the pass before, as i + 1 and E(i + 1), so the loop must run
        // downwards.
        if (i < n) {
            if (g != 0.0f) {
                // Divided twice, rather than by the product A(i, l) * g, which could underflow.
                for (int32_t j = l; j <= n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
                for (int32_t j = l; j <= n; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = l; k <= n; ++k) sum += A(i, k) * V(k, j);
                    for (int32_t k = l; k <= n; ++k) V(k, j) += sum * V(k, i);
                }
            }
            for (int32_t j = l; j <= n; ++j) V(i, j) = V(j, i) = 0.0f;
        }
        V(i, i) = 1.0f;
        g = E(i);
        l = i;
    }
    // Left-hand transformations, over all n columns.
    for (int32_t i = n; i >= 1; --i) {
        l = i + 1;
        g = W(i);
        // Wipes the row reflection vectors stored right of the diagonal, so the right-hand
        // transformations must be finished by now.
        for (int32_t j = l; j <= n; ++j) A(i, j) = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int32_t j = l; j <= n; ++j) {
                float sum = 0.0f;
                for (int32_t k = l; k <= m; ++k) sum += A(k, i) * A(k, j);
                const float fk = (sum / A(i, i)) * g;
                for (int32_t k = i; k <= m; ++k) A(k, j) += fk * A(k, i);
            }
            for (int32_t j = i; j <= m; ++j) A(j, i) *= g;
        } else {
            // A zero singular value has no reflection to apply; the column becomes a unit vector
            // once 1 is added below.
            for (int32_t j = i; j <= m; ++j) A(j, i) = 0.0f;
        }
        A(i, i) += 1.0f;
    }
    // Diagonalisation of the bidiagonal form, last value first.
    for (int32_t k = n; k >= 1; --k) {
        for (int32_t its = 1; its <= 30; ++its) {
            bool cancel = true;
            int32_t nm = 0;
            // Looks upwards for the start l of a block that ends at k. A negligible E(l) splits
            // the block off as it is; a negligible W(l - 1) means E(l) must be rotated away first.
            // Negligible means that adding it to anorm changes nothing in float. E is tested
            // first, so the search ends at l = 1 before W(0) is read.
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (std::fabs(E(l)) + anorm == anorm) {  // E(1) is always 0
                    cancel = false;
                    break;
                }
                if (std::fabs(W(nm)) + anorm == anorm) break;
            }
            if (cancel) {
                // W(nm) is negligible: rotate E(l) away.
                float c = 0.0f;
                s = 1.0f;
                for (int32_t i = l; i <= k; ++i) {
                    f = s * E(i);
                    // c is 0 on the first pass, which clears E(l); the rotations then push what it
                    // held down the block.
                    E(i) = c * E(i);
                    if (std::fabs(f) + anorm == anorm) break;
                    g = W(i);
                    h = std::sqrt(f * f + g * g);
                    W(i) = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    for (int32_t j = 1; j <= m; ++j) {
                        const float y = A(j, nm), z = A(j, i);
                        A(j, nm) = y * c + z * s;
                        A(j, i) = z * c - y * s;
                    }
                }
            }
            float z = W(k);
            // A block of one value has converged. Its sign is moved into the column of V, which
            // leaves the product U W V' unchanged.
            if (l == k) {
                if (z < 0.0f) {
                    W(k) = -z;
                    for (int32_t j = 1; j <= n; ++j) V(j, k) = -V(j, k);
                }
                break;
            }
            // The message is logged before the last permitted sweep, which still runs; then the
            // loop goes on to the next k.
            if (its == 30) {
                log_file::sError[0] = "SVDCMP.WARING:";
                log_file::sError[1] = "No convergence in 30 iterations";
                log_file::logerr(2);
            }
            // Shift from the trailing 2 x 2 block.
            float x = W(l);
            nm = k - 1;
            float y = W(nm);
            g = E(nm);
            h = E(k);
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = std::sqrt(f * f + 1.0f);
            // sign(g, f) gives g the sign of f, so the sum is at least 1 in size: f = -0.75 has g
            // = 1.25 and a divisor of -2.
            f = ((x - z) * (x + z) + h * ((y / (f + sign(g, f))) - h)) / x;
            float c = 1.0f;
            s = 1.0f;
            // Each pass makes two rotations of neighbours j and j + 1, the first applied to the
            // columns of V and the second to those of A, chasing the unwanted element down to the
            // end of the block.
            for (int32_t j = l; j <= nm; ++j) {
                const int32_t i = j + 1;
                g = E(i);
                y = W(i);
                h = s * g;
                g = c * g;
                z = std::sqrt(f * f + h * h);
                E(j) = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                for (int32_t jj = 1; jj <= n; ++jj) {
                    const float xv = V(jj, j), zv = V(jj, i);
                    V(jj, j) = xv * c + zv * s;
                    V(jj, i) = zv * c - xv * s;
                }
                z = std::sqrt(f * f + h * h);
                W(j) = z;
                // With z zero any rotation will do, so c and s keep their values from the rotation
                // of V.
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int32_t jj = 1; jj <= m; ++jj) {
                    const float ya = A(jj, j), za = A(jj, i);
                    A(jj, j) = ya * c + za * s;
                    A(jj, i) = za * c - ya * s;
                }
            }
            // The first pass stored its z in E(l), which lies outside the block and must be zero
            // again. E(k) takes the remainder that the next sweep tests.
            E(l) = 0.0f;
            E(k) = f;
            W(k) = x;
        }
    }
}

}  // namespace inloop_inversion::inv_math
