// The in-loop program's single-precision Levenberg-Marquardt minimiser.
// Its numerical core is the shared minimiser of numerics/minpack (MINPACK-1
// in 4-byte reals with single-precision machine constants); what differs is
// the drivers' argument lists, the scaling mode (0: the caller's diag, any
// other value: from the Jacobian's column norms) and the flag the residual
// callback receives: 1 for the first evaluation and every trial step, 2 for
// the evaluations of the difference Jacobian, 0 for progress calls. A
// callback that sets the flag negative stops the run with that status.
// Vectors and matrix elements count from 1 where indices cross the interface.
#pragma once

#include <cstdint>
#include <span>

#include "numerics/minpack.h"

namespace inloop_inversion::minpackr4 {

using minpack::fcn_t;
using minpack::jac_t;
using minpack::mat_view;

// The entry the program uses. Status 0 without any evaluation unless n > 0,
// m >= n and both tolerances are >= 0; otherwise lmdif with gradient
// tolerance 0, the caller's evaluation limit, difference step from the
// machine precision, scaling from the Jacobian, step bound factor 100, no
// progress calls; status 8 is returned as 4.
void lmdif1(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec, float ftol,
            float xtol, int32_t maxfev, int32_t& info, std::span<int32_t> ipvt);

// The full minimiser (note diag before fvec).
void lmdif(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> diag,
           std::span<float> fvec, float ftol, float xtol, float gtol, int32_t maxfev, float epsfcn, int32_t mode,
           float factor, int32_t nprint, int32_t& info, int32_t& nfev, mat_view fjac, std::span<int32_t> ipvt);

// Variant with an analytic Jacobian (flag 2 for the Jacobian callback):
// both tolerances tol, at most 100(n + 1) residual evaluations.
void lmder1(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            mat_view fjac, float tol, int32_t& info, std::span<int32_t> ipvt);
void lmder(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x, std::span<float> diag,
           std::span<float> fvec, mat_view fjac, float ftol, float xtol, float gtol, int32_t maxfev, int32_t mode,
           float factor, int32_t nprint, int32_t& info, int32_t& nfev, int32_t& njev, std::span<int32_t> ipvt);

// The shared routines, unchanged.
void fdjac2(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<const float> fvec, mat_view fjac,
            int32_t& iflag, float epsfcn);
void lmpar(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float& par, std::span<float> x, std::span<float> sdiag);
void qrfac(int32_t m, int32_t n, mat_view a, bool pivot, std::span<int32_t> ipvt, std::span<float> rdiag,
           std::span<float> acnorm);
void qrsolv(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag);
float vecnorm(int32_t n, std::span<const float> x);
float vecnorm0(int32_t n, std::span<const float> x);

}  // namespace inloop_inversion::minpackr4
