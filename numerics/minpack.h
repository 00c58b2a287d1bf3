// Levenberg-Marquardt least-squares minimisers (analytic and forward-difference
// Jacobian) with their trust-region step, QR factorisation with column
// pivoting and scaled Euclidean norms, all in single precision.
//
// Indices that cross the interface count from 1 (ipvt, matrix elements).
// The flag handed to the callbacks is the outer iteration number: 0 for the
// first evaluation at the starting point, k for the Jacobian and the trial
// evaluations of outer iteration k. A callback that sets the flag negative
// stops the run, and the status becomes that flag.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace minpack {

// Distance from 1.0 to the next larger float, fixed rather than asked of the
// processor.
inline constexpr float epsmch = 0x1p-23f;
// Smallest positive normal float.
inline constexpr float dwarf = 0x1p-126f;

// A caller's matrix stored by columns: element (i, j), both counted from 1, at
// storage index (j-1)*ld + (i-1). The routines use the leading block that their
// counts name; the view carries the shape so that the block can be checked.
class mat_view {
public:
    mat_view(std::span<float> storage, int32_t ld, int32_t cols)
        : p_(storage.data()), ld_(ld), cols_(cols) {
        assert(ld >= 0 && cols >= 0);
        assert(storage.size() >= static_cast<std::size_t>(ld) * static_cast<std::size_t>(cols));
    }
    float& operator()(int32_t i, int32_t j) const {
        assert(i >= 1 && i <= ld_ && j >= 1 && j <= cols_);
        return p_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld_) +
                  static_cast<std::size_t>(i - 1)];
    }
    // Rows i..i+len-1 of column j.
    std::span<float> seg(int32_t i, int32_t j, int32_t len) const {
        assert(len <= 0 || (i >= 1 && i - 1 + len <= ld_ && j >= 1 && j <= cols_));
        if (len <= 0) return {};
        return {&(*this)(i, j), static_cast<std::size_t>(len)};
    }
    int32_t ld() const { return ld_; }
    int32_t cols() const { return cols_; }
    // The leading rows x cols block exists.
    bool holds(int32_t rows, int32_t cols) const { return rows <= ld_ && cols <= cols_; }

private:
    float* p_;
    int32_t ld_;
    int32_t cols_;
};

// What the flag handed to the callbacks says. iteration: the outer iteration
// number as described above. phase: 1 for the first evaluation and every
// trial step, 2 for the Jacobian (and each difference evaluation inside it),
// 0 for the progress calls.
enum class flag_style { iteration, phase };

// Residual callback: set fvec(i) = f_i(x), i = 1..m. x holds n reals, fvec m.
using fcn_t = std::function<void(int32_t m, int32_t n, std::span<const float> x,
                                 std::span<float> fvec, int32_t& iflag)>;
// Jacobian callback: set fjac(i, j) = d f_i / d x_j at x, i = 1..m, j = 1..n.
using jac_t = std::function<void(int32_t m, int32_t n, std::span<const float> x, mat_view fjac,
                                 int32_t& iflag)>;

// Progress of a fit, for logging and drawing (it cannot change the fit):
// told after the first evaluation (iteration 0) and after every step the
// minimiser accepts (iteration k for the k-th), with x and fvec holding that
// point and its residuals. Trial steps it refuses are not told.
using iteration_callback = std::function<void(int32_t iteration, std::span<const float> x,
                                              std::span<const float> fvec)>;

// Easy driver with analytic Jacobian: ftol = xtol = tol, gtol = 0, scale
// factors from the Jacobian's column norms, step bound factor 100, at most
// 100*(n+1) residual evaluations. info: 0 invalid input, 1-7 as lmder (8 is
// reported as 4), negative when a callback refused.
void lmder1(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x,
            std::span<float> fvec, float tol, int32_t& info, const iteration_callback& on_iteration = {});

// Full driver with analytic Jacobian. On return fjac holds R in the upper
// triangle of its leading n x n block and ipvt the column permutation.
// Arrays too short for m and n count as invalid input (info = 0).
void lmder(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x,
           std::span<float> diag, std::span<float> fvec, mat_view fjac, float ftol, float xtol,
           float gtol, int32_t maxfev, bool mode, float factor, int32_t nprint, int32_t& info,
           int32_t& nfev, int32_t& njev, std::span<int32_t> ipvt,
           flag_style style = flag_style::iteration, const iteration_callback& on_iteration = {});

// Easy driver with a forward-difference Jacobian: as lmder1 with at most
// 200*(n+1) residual evaluations (difference evaluations included).
void lmdif1(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            float tol, int32_t& info);

// Full driver with a forward-difference Jacobian; nfev counts the difference
// evaluations too.
void lmdif(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> diag,
           std::span<float> fvec, float ftol, float xtol, float gtol, int32_t maxfev, float epsfcn,
           bool mode, float factor, int32_t nprint, int32_t& info, int32_t& nfev, mat_view fjac,
           std::span<int32_t> ipvt, flag_style style = flag_style::iteration);

// Forward-difference Jacobian at x with residuals fvec; iflag is handed
// unchanged to every evaluation and comes back negative when one refused
// (x(j) of the refused column is then left displaced).
void fdjac2(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<const float> fvec,
            mat_view fjac, int32_t& iflag, float epsfcn);

// Levenberg-Marquardt parameter for the trust region of radius delta, given R
// (upper triangle of r), the permutation, the scaling and the first n
// elements of Q^T b. Returns par, the step solution x and the diagonal of S.
void lmpar(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float& par, std::span<float> x,
           std::span<float> sdiag);

// Least-squares solution of A x = b, D x = 0 from the QR factors of A; the
// strict lower triangle of r receives S transposed, its upper triangle is kept.
void qrsolv(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag);

// Householder QR of the leading m x n block of a, with optional column
// pivoting: a P = Q R. ipvt is written only when pivoting.
void qrfac(int32_t m, int32_t n, mat_view a, bool pivot, std::span<int32_t> ipvt,
           std::span<float> rdiag, std::span<float> acnorm);

// Euclidean norm of x(1..n) by three sums (small, intermediate, large
// components), without overflow or destructive underflow.
float vecnorm(int32_t n, std::span<const float> x);

// Euclidean norm of x(1..n) by one scaled sum of squares.
float vecnorm0(int32_t n, std::span<const float> x);

}  // namespace minpack
