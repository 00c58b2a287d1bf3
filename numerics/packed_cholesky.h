// Cholesky factorisation and solves on packed symmetric matrices of 4-byte
// reals: the lower triangle row after row, element (i, j), j <= i, at
// position i(i-1)/2 + j (index one less). The factor L of A = L L' has the
// same layout with the reciprocal of each diagonal element in its place.
// Shared by the inversion engine and the robust line fit.
#pragma once

#include <cstdint>
#include <span>

namespace packed_cholesky {

inline constexpr int32_t ipack(int32_t i, int32_t j) { return i * (i - 1) / 2 + j; }

// Factorises in place; status 1 at the first pivot that is not positive
// (a NaN pivot included), 0 otherwise.
[[nodiscard]] int32_t dllt(int32_t N, int32_t NPACK, std::span<float> FASYM);
// Solves (L L') x = b with the packed factor; FX holds b on entry, x on return.
void bllt(int32_t N, int32_t NPACK, std::span<const float> FL, std::span<float> FX);

}  // namespace packed_cholesky
