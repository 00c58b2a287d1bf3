/*
 * Factorises a packed symmetric matrix in place and solves with the result by a forward and a
 * backward sweep. bllt multiplies by the diagonal reciprocals that dllt stores, so dllt must have
 * returned 0 on the same array first. The caller's arrays must hold N(N+1)/2 and N elements.
 */
#include "numerics/packed_cholesky.h"

#include <cmath>

namespace packed_cholesky {

namespace {
std::size_t at(int32_t position) { return static_cast<std::size_t>(position - 1); }
}  // namespace

int32_t dllt(int32_t N, int32_t /*NPACK*/, std::span<float> FASYM) {
    for (int32_t i = 1; i <= N; ++i) {
        const int32_t row_i = ipack(i, 0);
        for (int32_t l = 1; l <= i; ++l) {
            const int32_t row_l = ipack(l, 0);
            double c = FASYM[at(row_i + l)];
            for (int32_t k = 1; k < l; ++k) c -= FASYM[at(row_i + k)] * FASYM[at(row_l + k)];
            if (l < i) {
                // Multiplying by the stored reciprocal divides by L(l,l); row l is already
                // finished because l < i.
                FASYM[at(row_i + l)] = static_cast<float>(c * static_cast<double>(FASYM[at(row_l + l)]));
            } else {
                // A NaN pivot fails too: nothing sensible could follow from it.
                if (!(c > 0.0)) return 1;
                FASYM[at(row_i + i)] = static_cast<float>(1.0 / std::sqrt(c));
            }
        }
    }
    return 0;
}

void bllt(int32_t N, int32_t /*NPACK*/, std::span<const float> FL, std::span<float> FX) {
    for (int32_t j = 1; j <= N; ++j) {
        const int32_t row = ipack(j, 0);
        float s = FX[at(j)];
        for (int32_t k = 1; k < j; ++k) s -= FL[at(row + k)] * FX[at(k)];
        FX[at(j)] = s * FL[at(row + j)];
    }
    // This sweep uses L', so column j is read across the rows below it.
    for (int32_t j = N; j >= 1; --j) {
        float s = FX[at(j)];
        for (int32_t k = N; k > j; --k) s -= FL[at(ipack(k, j))] * FX[at(k)];
        FX[at(j)] = s * FL[at(ipack(j, j))];
    }
}

}  // namespace packed_cholesky
