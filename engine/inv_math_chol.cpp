// Packed symmetric matrices: Cholesky factorisation with reciprocal
// diagonal, solves, inverse, products, and the resistivity errors of an
// inverted model from its Jacobian.
#include "engine/inv_math.h"

#include "common/log_file.h"

#include <cmath>
#include <vector>

namespace engine::inv_math {

namespace {

// Forms normal matrices R'R as packed lower triangles, factors them, and gets inverses, products
// and percentage errors from them. Factoring is left to dllt, which works in place and leaves
// reciprocals on the diagonal, so the solves here multiply by a diagonal element instead of
// dividing. Loops count from 1, and the index helpers turn those positions into storage offsets.
// No state is kept between calls, and output spans must already have their full size because
// nothing here resizes them.
std::size_t at(int32_t position) { return static_cast<std::size_t>(position - 1); }

// Element (i, k) of a full matrix with ld rows.
std::size_t full(int32_t i, int32_t k, int32_t ld) {
    return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ld) + static_cast<std::size_t>(i - 1);
}

int32_t packed_length(int32_t N) { return N > 0 ? N * (N + 1) / 2 : 0; }

}  // namespace

int32_t illt(int32_t N, int32_t NPACK, std::span<float> FASYM, std::span<float> FL) {
    const int32_t n = packed_length(N);
    for (int32_t p = 1; p <= n; ++p) FL[at(p)] = FASYM[at(p)];
    const int32_t status = dllt(N, NPACK, FL);
    std::vector<float> FY(static_cast<std::size_t>(N > 0 ? N : 0));
    // Column i of the inverse solves L L' x = e(i). Forward substitution can start at row i, since
    // the solution is zero above it.
    for (int32_t i = 1; i <= N; ++i) {
        for (int32_t l = 1; l < i; ++l) FY[at(l)] = 0.0f;
        FY[at(i)] = FL[at(ipack(i, i))];
        for (int32_t j = i + 1; j <= N; ++j) {
            float s = 0.0f;
            for (int32_t l = i; l < j; ++l) s += FL[at(ipack(j, l))] * FY[at(l)];
            FY[at(j)] = -s * FL[at(ipack(j, j))];
        }
        // Back substitution stops at row i: by symmetry the elements above are already stored from
        // earlier columns. Overwriting FASYM is harmless here because only FL is read.
        for (int32_t d = N; d >= i; --d) {
            float s = FY[at(d)];
            for (int32_t k = N; k > d; --k) s -= FL[at(ipack(k, d))] * FY[at(k)];
            FY[at(d)] = s * FL[at(ipack(d, d))];
            FASYM[at(ipack(d, i))] = FY[at(d)];
        }
    }
    return status;
}

void sym_mxv(int32_t N, int32_t /*NPACK*/, std::span<const float> FASYM, std::span<const float> FXV,
             std::span<float> FYV) {
    if (N < 1) return;
    FYV[0] = FASYM[0] * FXV[0];
    // One pass over the triangle uses each off-diagonal element twice, for row j and for row k.
    // FYV(k) was assigned when row k ended, so adding to it is valid; FYV must not overlap FXV.
    for (int32_t j = 2; j <= N; ++j) {
        const int32_t row = ipack(j, 0);
        float s = 0.0f;
        for (int32_t k = 1; k < j; ++k) {
            const float sjk = FASYM[at(row + k)];
            s += sjk * FXV[at(k)];
            FYV[at(k)] += sjk * FXV[at(j)];
        }
        FYV[at(j)] = s + FASYM[at(row + j)] * FXV[at(j)];
    }
}

void rfull_to_rtrsym(int32_t NR, int32_t N, std::span<const float> FR, int32_t& NPACK, std::span<float> FRTR) {
    for (int32_t j = 1; j <= N; ++j) {
        for (int32_t k = 1; k <= j; ++k) {
            float s = 0.0f;
            for (int32_t l = 1; l <= NR; ++l) s += FR[full(l, k, NR)] * FR[full(l, j, NR)];
            FRTR[at(ipack(j, k))] = s;
        }
    }
    NPACK = packed_length(N);
}

void rsparse_to_rtrsym(int32_t N, int32_t NS, std::span<const int32_t> IRS, std::span<const float> FRS,
                       int32_t& NPACK, std::span<float> FRTR) {
    const std::size_t n = N > 0 ? static_cast<std::size_t>(N) : 0;
    std::vector<float> FR(n * n, 0.0f);
    for (int32_t k = 1; k <= NS; ++k) {
        const int32_t index = IRS[at(k)];
        // Entries outside the N x N matrix are dropped.
        if (index < 0 || static_cast<std::size_t>(index) >= FR.size()) continue;
        FR[static_cast<std::size_t>(index)] += FRS[at(k)];
    }
    rfull_to_rtrsym(N, N, FR, NPACK, FRTR);
}

int32_t ajac_to_rerr(int32_t M, int32_t N, std::span<const float> FA, std::span<float> FRERR) {
    int32_t status = 0;
    for (int32_t j = 1; j <= N; ++j) FRERR[at(j)] = 1.0f;
    if (N < 1) return status;
    const int32_t npack = packed_length(N);
    std::vector<float> FATA(static_cast<std::size_t>(npack));
    std::vector<float> FWRK1(static_cast<std::size_t>(N));
    float lambda = 0.0f;
    // The matrix is rebuilt on each attempt because dllt overwrites it. Lambda runs 0, 0.1, 1.1.
    for (int32_t failures = 0;;) {
        for (int32_t l = 1; l <= N; ++l) {
            for (int32_t m = 1; m <= l; ++m) {
                float s = 0.0f;
                for (int32_t n = 1; n <= M; ++n) s += FA[full(n, m, M)] * FA[full(n, l, M)];
                FATA[at(ipack(l, m))] = s;
            }
            float& d = FATA[at(ipack(l, l))];
            // The added 1 lifts even a zero diagonal: d = 0 with lambda 0.1 becomes 0.1.
            d = d + lambda * (d + 1.0f);
        }
        if (dllt(N, npack, FATA) == 0) break;
        log_file::logtext("AJac_to_Rerr:WARNING: singular (At*Wd*A+Wp)");
        lambda = 10.0f * lambda + 0.1f;
        if (++failures == 3) {
            status = 1;
            return status;
        }
    }
    for (int32_t l = 1; l <= N; ++l) {
        std::fill(FWRK1.begin(), FWRK1.end(), 0.0f);
        FWRK1[at(l)] = 1.0f;
        bllt(N, npack, FATA, FWRK1);
        const float c = FWRK1[at(l)];
        // c is the variance of a log parameter, so c = 0.01 gives 100*(exp(0.1) - 1), about 10.5
        // percent.
        FRERR[at(l)] = 100.0f * (std::exp(std::sqrt(c)) - 1.0f);
    }
    return status;
}

}  // namespace engine::inv_math
