/*
 * Gives the in-loop inversion its own entry points to the shared minpack routines; no numerical
 * work is done here. lmdif1 and lmder1 check their input, supply workspace and fixed settings, and
 * go through lmdif and lmder, which turn the integer scaling mode into a bool and add the flag
 * style. The other functions hand their arguments on unchanged. No state is kept between calls:
 * results come back through the caller's references, spans and matrix views.
 */
#include "inloop_inversion/minpackr4.h"

#include <vector>

namespace inloop_inversion::minpackr4 {

namespace {

// Both full minimisers must pass this same style, because a residual callback may tell trial steps
// from Jacobian evaluations by its flag.
constexpr auto kPhase = minpack::flag_style::phase;

inline std::size_t uz(int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

void lmdif(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> diag,
           std::span<float> fvec, float ftol, float xtol, float gtol, int32_t maxfev, float epsfcn, int32_t mode,
           float factor, int32_t nprint, int32_t& info, int32_t& nfev, mat_view fjac, std::span<int32_t> ipvt) {
    // Any nonzero mode becomes true, so 2 selects Jacobian scaling just as 1 does.
    minpack::lmdif(fcn, m, n, x, diag, fvec, ftol, xtol, gtol, maxfev, epsfcn, mode != 0, factor, nprint, info, nfev,
                   fjac, ipvt, kPhase);
}

void lmder(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x, std::span<float> diag,
           std::span<float> fvec, mat_view fjac, float ftol, float xtol, float gtol, int32_t maxfev, int32_t mode,
           float factor, int32_t nprint, int32_t& info, int32_t& nfev, int32_t& njev, std::span<int32_t> ipvt) {
    minpack::lmder(fcn, jac, m, n, x, diag, fvec, fjac, ftol, xtol, gtol, maxfev, mode != 0, factor, nprint, info,
                   nfev, njev, ipvt, kPhase);
}

void lmdif1(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec, float ftol,
            float xtol, int32_t maxfev, int32_t& info, std::span<int32_t> ipvt) {
    // Set before the checks, so that a refused call returns 0 with x and fvec untouched.
    info = 0;
    // No refusal of evaluation limits below 2m: a refused call would leave the
    // start point standing as a result its callers take for a fit.
    if (n <= 0 || m < n || ftol < 0.0f || xtol < 0.0f) return;
    // The sizes are widened before they are multiplied, so m times n cannot overflow 32 bits.
    std::vector<float> fjac(uz(m) * uz(n)), diag(uz(n), 1.0f);
    int32_t nfev = 0;
    lmdif(fcn, m, n, x, diag, fvec, ftol, xtol, 0.0f, maxfev, 0.0f, 1, 100.0f, 0, info, nfev, mat_view(fjac, m, n),
          ipvt);
    // Statuses 4 and 8 are both gradient stops, so callers need to know only 4.
    if (info == 8) info = 4;
}

void lmder1(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            mat_view fjac, float tol, int32_t& info, std::span<int32_t> ipvt) {
    info = 0;
    if (n <= 0 || m < n || tol < 0.0f) return;
    std::vector<float> diag(uz(n), 1.0f);
    int32_t nfev = 0, njev = 0;
    // The limit grows with the unknowns: n = 3 allows 400 residual evaluations.
    lmder(fcn, jac, m, n, x, diag, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, 0, info, nfev, njev, ipvt);
    if (info == 8) info = 4;
}

void fdjac2(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<const float> fvec, mat_view fjac,
            int32_t& iflag, float epsfcn) {
    minpack::fdjac2(fcn, m, n, x, fvec, fjac, iflag, epsfcn);
}
void lmpar(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float& par, std::span<float> x, std::span<float> sdiag) {
    minpack::lmpar(n, r, ipvt, diag, qtb, delta, par, x, sdiag);
}
void qrfac(int32_t m, int32_t n, mat_view a, bool pivot, std::span<int32_t> ipvt, std::span<float> rdiag,
           std::span<float> acnorm) {
    minpack::qrfac(m, n, a, pivot, ipvt, rdiag, acnorm);
}
void qrsolv(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
    minpack::qrsolv(n, r, ipvt, diag, qtb, x, sdiag);
}
float vecnorm(int32_t n, std::span<const float> x) { return minpack::vecnorm(n, x); }
float vecnorm0(int32_t n, std::span<const float> x) { return minpack::vecnorm0(n, x); }

}  // namespace inloop_inversion::minpackr4
