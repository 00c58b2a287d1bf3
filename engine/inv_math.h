// The engine's matrix algebra: error and sensitivity statistics of an
// inverted model, and Cholesky factorisation and solves on packed symmetric
// matrices. The check of the Jacobian callback against difference quotients
// and the matrix dumps live with the tests (tests/support/engine/).
//
// Matrices hold 4-byte reals. Full matrices are stored by columns: element
// (i, k) of an M x N matrix at index (k-1)*M + (i-1). A packed symmetric
// matrix holds its lower triangle row after row: S(i, j), j <= i, at
// position i(i-1)/2 + j (index one less). A packed Cholesky factor has the
// same layout with the reciprocal of each diagonal element in its place.
// A sparse N x N matrix is a list of (IRS, FRS) entries with IRS =
// (column-1)*N + (row-1); entries of equal index add up.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "engine/inv_data.h"
#include "numerics/minpack.h"
#include "numerics/packed_cholesky.h"

namespace engine::inv_math {

// Residual and Jacobian callbacks in the minimiser's form.
using fcn_t = minpack::fcn_t;
using jac_t = minpack::jac_t;

// Position (1-based) of S(i, j), j <= i, in a packed symmetric matrix.
using packed_cholesky::ipack;

// ---- statistics ---------------------------------------------------------------

// Resistivity error (percent) and sensitivity (0..100) of every layer at the
// final parameter vector, from the Jacobian callback called with the flag
// inv.ITERJAC (its first inv.NTWDATA rows the data rows). Status 0, the
// callback's negative flag, or the failure code of the decomposition. Before
// anything is computed every error is 1 and every sensitivity 100.
[[nodiscard]] int32_t inv_stats(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP,
                                std::span<const float> FPR, std::span<float> FRERR, std::span<float> FRSNS);
// Sensitivity from the decomposition of the data block of the Jacobian.
[[nodiscard]] int32_t inv_rsns(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP,
                               std::span<const float> FPR, std::span<float> FRSNS);
// Resistivity error from the truncated pseudo-inverse of the whole Jacobian.
[[nodiscard]] int32_t inv_rerr(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP,
                               std::span<const float> FPR, std::span<float> FRERR);

// ---- packed symmetric algebra ----------------------------------------------------

// FRERR(j) = 100*(exp(sqrt(C(j,j))) - 1) with C the inverse of FA'FA, FA an
// M x N matrix; a singular normal matrix is damped and tried again twice.
// Status 1 (every error 1.0) when all three attempts fail.
[[nodiscard]] int32_t ajac_to_rerr(int32_t M, int32_t N, std::span<const float> FA, std::span<float> FRERR);
// Cholesky factorisation in place and solves with the factor (numerics).
using packed_cholesky::dllt;
using packed_cholesky::bllt;
// FL := factor of FASYM, FASYM := its inverse; status of the factorisation.
[[nodiscard]] int32_t illt(int32_t N, int32_t NPACK, std::span<float> FASYM, std::span<float> FL);
// FYV := S FXV (N at least 1).
void sym_mxv(int32_t N, int32_t NPACK, std::span<const float> FASYM, std::span<const float> FXV,
             std::span<float> FYV);
// FRTR := R'R of the NR x N matrix FR; NPACK := N(N+1)/2.
void rfull_to_rtrsym(int32_t NR, int32_t N, std::span<const float> FR, int32_t& NPACK, std::span<float> FRTR);
// FRTR := R'R of the sparse N x N matrix R; NPACK := N(N+1)/2.
void rsparse_to_rtrsym(int32_t N, int32_t NS, std::span<const int32_t> IRS, std::span<const float> FRS,
                       int32_t& NPACK, std::span<float> FRTR);

}  // namespace engine::inv_math
