// The in-loop program's own inversion mathematics (not the engine's module
// of that name): a ridge-regression inversion by damped Gauss-Newton steps
// with a forward-difference Jacobian, its packed Cholesky solver and line
// search, a Broyden update, and a Golub-Reinsch singular value
// decomposition. All 4-byte reals except the Cholesky sums; vectors and
// matrices count from 1 (matrices stored by columns).
//
// The line-search memory of rr_backtrack persists from call to call: it is
// the inv_math part of the program's run_state, handed to rr_inverse.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "numerics/minpack.h"

namespace inloop_inversion::inv_math {

using minpack::mat_view;

// Line-search memory of rr_backtrack: the previous fraction and objective.
struct data {
    float lambda2 = 0.0f;
    float phi2 = 0.0f;
};

// Residual routine: fills d(1..m) for the parameters x(1..n).
using resid_t = std::function<void(int32_t n, std::span<const float> x, int32_t m, std::span<float> d)>;

// Minimises (sum d_i^2 + sum s_j x_j^2)/2. On return x holds the final
// parameters, d the residuals of the returned model, A the last Jacobian, rms
// sqrt(sum d^2/m + sum s x^2/n); status 0, or 1 for rejected sizes (n, m
// below 1, A too small) or a step that could not be factorised.
void rr_inverse(data& mem, const resid_t& fwd, int32_t maxit, int32_t n, std::span<float> x, std::span<const float> s,
                int32_t m, std::span<float> d, mat_view A, float& rms, int32_t& status);

// Forward-difference Jacobian: step sign(r_j) max(|r_j|/8, 0.1), 0.1 when
// |r_j| <= 1E-20; n + 1 evaluations; d holds the residuals at x afterwards.
void fd_makea(const resid_t& fwd, int32_t n, std::span<const float> x, std::span<const float> ref, int32_t m,
              std::span<float> d, mat_view A);
// max(1E-4 max_j sum_i A(i,j)^2, 1E-6).
void rr_initial_rdamp(int32_t m, int32_t n, mat_view A, float& damping);
// g_j = s_j x_j + sum_i A(i,j) d_i.
void rr_get_vgrad(int32_t m, std::span<const float> d, int32_t n, std::span<const float> x,
                  std::span<const float> s, mat_view A, std::span<float> g);
// Data rms, model rms, overall rms and the objective phi.
void rr_residual(int32_t m, std::span<const float> d, int32_t n, std::span<const float> x,
                 std::span<const float> s, float& data_rms, float& model_rms, float& rms, float& phi);
// Solves (A^T A + diag(s) + damping I) delta = -g and moves x by delta;
// damping grows (to at least 1E-8, tenfold per attempt, at most 17
// attempts) while the factorisation fails; status 1 and delta 0 when none succeeds.
void rr_step(int32_t m, int32_t n, std::span<float> x, float& damping, std::span<const float> s, mat_view A,
             std::span<const float> g, std::span<float> delta, int32_t& status);
// Next fraction of a rejected step (quadratic on the first trial, cubic later).
void rr_backtrack(data& mem, int32_t trial, float phi0, float slope, float lambda, float phi, float& lambda_new);
void rr_backupmodel(int32_t m, int32_t n, std::span<const float> d, std::span<const float> x,
                    std::span<const float> g, float phi, std::span<float> d2, std::span<float> x2,
                    std::span<float> g2, float& phi2);

// Packed symmetric matrix: element (i, j), j <= i, at position i(i-1)/2 + j.
// In-place Cholesky factor with reciprocal diagonal; status 1 at the first
// non-positive pivot (stored as 0).
void dllt0(int32_t n, int32_t nn, std::span<float> a, int32_t& status);
// Solves L L^T y = b in place.
void bllt0(int32_t n, int32_t nn, std::span<const float> a, std::span<float> b);

// A(i, .) += (dy_i - A(i, .) dx) dx^T / (dx . dx); dx must not be zero.
void broyden_update(int32_t n, std::span<const float> dx, int32_t m, std::span<const float> dy, mat_view A);

// a (leading dimension mp) = U diag(w) V^T: U into a, V (not transposed)
// into v (leading dimension np). n 1..20 and m >= n, else refused with a
// message and nothing changed. w unsorted; a value not converged after 30
// sweeps is reported and returned as it stands.
void svdcmp(std::span<float> a, int32_t m, int32_t n, int32_t mp, int32_t np, std::span<float> w,
            std::span<float> v);

}  // namespace inloop_inversion::inv_math
