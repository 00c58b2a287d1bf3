// The engine's development aids, for the tests: difference-quotient
// Jacobians, the check of the Jacobian callback against them, and matrix
// dumps as CSV text (layouts as in engine/inv_math.h).
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "engine/inv_math.h"

namespace engine::inv_math {

// Forward-difference Jacobian: rows 1..NR of the LDA x NP matrix A; DR gets
// the residuals of the last evaluation; PR is restored bit for bit.
void fd_makea(const fcn_t& fcn, int32_t NP, std::span<float> PR, int32_t LDA, int32_t NR, std::span<float> DR,
              std::span<float> A);
// Compares the Jacobian callback's matrix with central differences (step
// 0.1) and logs one statistics line; when an element differs by more than
// 0.1 of its column's scale both matrices go to "FnJac.csv" and "FDJac.csv"
// in the current folder.
void fd_checka(int32_t M, int32_t N, std::span<const float> PR, const fcn_t& fcn, const jac_t& jac);
// M x N matrix as CSV text, one line per row.
void afull_to_csv(const std::string& sFile, int32_t M, int32_t N, std::span<const float> FAFULL);
// Packed symmetric N x N matrix as a full CSV matrix.
void sym_to_csv(const std::string& sFile, int32_t N, int32_t NPACK, std::span<const float> FASYM);
// Sparse N x N matrix as a full CSV matrix.
void rsparse_to_csv(const std::string& sFile, int32_t N, int32_t NS, std::span<const int32_t> IRS,
                    std::span<const float> FRS);
// Packed symmetric matrix in blocks of 20 columns on an open text stream.
void sym_print(std::ostream& out, int32_t N, int32_t NPACK, std::span<const float> FASYM);

}  // namespace engine::inv_math
