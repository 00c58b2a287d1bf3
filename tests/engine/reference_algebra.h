// Dense linear algebra in double precision, written plainly: the references
// the engine's single-precision packed routines are measured against.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine_test {

using Matrix = std::vector<std::vector<double>>;

// Inverse by Gauss-Jordan elimination with partial pivoting.
inline Matrix inverse(Matrix a) {
    // The argument is a copy and is reduced to the identity while the same row operations build
    // the inverse. The matrix must be invertible, since each pivot is divided by.
    const std::size_t n = a.size();
    Matrix inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        std::swap(inv[c], inv[p]);
        // Saved because the loop overwrites a[c][c] when k reaches c; f below is saved for the
        // same reason.
        const double d = a[c][c];
        for (std::size_t k = 0; k < n; ++k) {
            a[c][k] /= d;
            inv[c][k] /= d;
        }
        // Clearing the rows above as well as below the pivot makes back substitution unnecessary.
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (std::size_t k = 0; k < n; ++k) {
                a[r][k] -= f * a[c][k];
                inv[r][k] -= f * inv[c][k];
            }
        }
    }
    return inv;
}

// A' A over the first `rows` rows of an m x n matrix stored by columns.
inline Matrix normal(const std::vector<float>& a, int m, int n, int rows) {
    // m is the column stride and rows the number summed, so rows may be smaller than m but not
    // larger.
    Matrix s(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < rows; ++i)
                s[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] +=
                    static_cast<double>(a[static_cast<std::size_t>(j * m + i)]) * a[static_cast<std::size_t>(k * m + i)];
    return s;
}

// Eigenvalues and eigenvectors (columns of v) of a symmetric matrix by
// cyclic Jacobi rotations.
inline void jacobi_eigen(Matrix a, std::vector<double>& w, Matrix& v) {
    const std::size_t n = a.size();
    v.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
        // Stops once the off-diagonal part is negligible; the bound is absolute, not relative to
        // the matrix.
        if (off < 1e-30) break;
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                // Already zero, and theta would divide by it.
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // Takes the smaller root, so the rotation is at most 45 degrees. For [2 1; 1 2]
                // theta is 0 and t is 1, giving eigenvalues 1 and 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    // Both old values are copied first, as each new one needs the pair. Columns
                    // are rotated here and rows next, which keeps the matrix symmetric.
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // Applying the same rotation to v accumulates the eigenvectors in its columns.
                for (std::size_t k = 0; k < n; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    w.resize(n);
    // The eigenvalues are not sorted; w[i] belongs to column i of v.
    for (std::size_t i = 0; i < n; ++i) w[i] = a[i][i];
}

}  // namespace engine_test
