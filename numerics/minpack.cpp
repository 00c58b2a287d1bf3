/*
 * Minimises a sum of squared residuals by the Levenberg-Marquardt method in single precision. The
 * drivers lmder and lmdif check their arguments and hand one shared iteration a closure that fills
 * the Jacobian, analytically or by forward differences. That iteration factorises the Jacobian
 * with column pivoting, has lmpar choose a damping parameter that keeps the scaled step within a
 * trust radius, tries the step and adjusts radius and damping from the gain. The Jacobian's
 * storage is reused in place: first the reflections, then R in the upper triangle with the damped
 * factor below it, so the steps must keep their order.
 */
#include "numerics/minpack.h"

#include <algorithm>
#include <cmath>

namespace minpack {

namespace {

inline std::size_t uz(int32_t i) { return static_cast<std::size_t>(i); }

// Adds y*y to the sum of squares held as scale^2 * sum, scale being the
// largest magnitude so far, so that nothing overflows or underflows.
inline void add_scaled_square(float y, float& sum, float& scale) {
    // Zero must not be passed while scale is still zero, as the other branch would divide 0 by 0;
    // the callers filter it out. Tracing 3 then 4: sum = 1, scale = 3; then q = 0.75, sum = 1 +
    // 0.5625 = 1.5625, scale = 4, and 4 * sqrt(1.5625) = 5.
    if (y > scale) {
        const float q = scale / y;
        sum = 1.0f + sum * (q * q);
        scale = y;
    } else {
        const float q = y / scale;
        sum = sum + q * q;
    }
}

// Scratch of the step computation, sized once per minimiser call so that
// nothing is allocated inside the iteration.
struct step_scratch {
    explicit step_scratch(int32_t n) : wa1(uz(n)), wa2(uz(n)), wa(uz(n)) {}
    std::vector<float> wa1;  // lmpar
    std::vector<float> wa2;  // lmpar
    // The two can share one vector because the factorisation has finished before lmpar starts
    // calling qrsolv.
    std::vector<float> wa;   // qrsolv and qrfac
};

// Householder QR with A P = Q R. On return the strict upper triangle of a holds R without its
// diagonal, which goes to rdiag; the lower trapezoid holds the reflection vectors, which
// lm_iterate needs to form Q^T fvec. acnorm keeps the norms of the input columns in their original
// order, so it is indexed through ipvt after pivoting.
void qrfac_impl(int32_t m, int32_t n, mat_view a, bool pivot, std::span<int32_t> ipvt,
                std::span<float> rdiag, std::span<float> acnorm, std::span<float> wa) {
    for (int32_t j = 1; j <= n; ++j) {
        acnorm[uz(j - 1)] = vecnorm(m, a.seg(1, j, m));
        rdiag[uz(j - 1)] = acnorm[uz(j - 1)];
        // wa remembers the norm as last computed in full, the reference against which the
        // downdated rdiag is judged below.
        wa[uz(j - 1)] = rdiag[uz(j - 1)];
        if (pivot) ipvt[uz(j - 1)] = j;
    }
    const int32_t minmn = std::min(m, n);
    for (int32_t j = 1; j <= minmn; ++j) {
        if (pivot) {
            // Ties keep the lower column number.
            int32_t kmax = j;
            for (int32_t k = j; k <= n; ++k) {
                if (rdiag[uz(k - 1)] > rdiag[uz(kmax - 1)]) kmax = k;
            }
            if (kmax != j) {
                for (int32_t i = 1; i <= m; ++i) std::swap(a(i, j), a(i, kmax));
                // Only one direction is copied: entry j of rdiag is rewritten at the end of this
                // step and entry j of wa is not read again.
                rdiag[uz(kmax - 1)] = rdiag[uz(j - 1)];
                wa[uz(kmax - 1)] = wa[uz(j - 1)];
                std::swap(ipvt[uz(j - 1)], ipvt[uz(kmax - 1)]);
            }
        }
        float ajnorm = vecnorm(m - j + 1, a.seg(j, j, m - j + 1));
        if (ajnorm == 0.0f) {
            // The reduced column is zero already: no reflection, never divided by.
            rdiag[uz(j - 1)] = 0.0f;
            continue;
        }
        // Giving ajnorm the sign of the diagonal makes the scaled diagonal non-negative, so adding
        // 1 cannot cancel and the later division by a(j, j) is by at least 1. For a column (3, 4),
        // ajnorm = 5, the vector becomes (1.6, 0.8) and R's diagonal is -5.
        if (a(j, j) < 0.0f) ajnorm = -ajnorm;
        for (int32_t i = j; i <= m; ++i) a(i, j) = a(i, j) / ajnorm;
        a(j, j) = a(j, j) + 1.0f;

        // Applies the reflection to the columns still to come. With the vector (1.6, 0.8) and a
        // column (3, 4), sum = 8 and temp = 5, leaving (-5, 0).
        for (int32_t k = j + 1; k <= n; ++k) {
            float sum = 0.0f;
            for (int32_t i = j; i <= m; ++i) sum = sum + a(i, j) * a(i, k);
            const float temp = sum / a(j, j);
            for (int32_t i = j; i <= m; ++i) a(i, k) = a(i, k) - temp * a(i, j);
            if (!pivot || rdiag[uz(k - 1)] == 0.0f) continue;
            // Downdate the column norm; recompute it once cancellation has
            // eaten too much of it.
            const float q = a(j, k) / rdiag[uz(k - 1)];
            // Removes row j from the norm: with norm 5 and a(j, k) = 3, q = 0.6 and the rest has
            // norm 5 * sqrt(0.64) = 4. The max guards the root against rounding that takes q just
            // above 1.
            rdiag[uz(k - 1)] = rdiag[uz(k - 1)] * std::sqrt(std::max(0.0f, 1.0f - q * q));
            const float r = rdiag[uz(k - 1)] / wa[uz(k - 1)];
            if (0.05f * (r * r) > epsmch) continue;
            rdiag[uz(k - 1)] = vecnorm(m - j, a.seg(j + 1, k, m - j));
            wa[uz(k - 1)] = rdiag[uz(k - 1)];
        }
        rdiag[uz(j - 1)] = -ajnorm;
    }
}

// Solves the least-squares system made of R P^T x = qtb stacked on D x = 0. The upper triangle of
// r, diagonal included, comes back unchanged, which lets lmpar call this repeatedly on one
// factorisation. The strict lower triangle receives the transpose of the new triangular factor S,
// and sdiag its diagonal.
void qrsolv_impl(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
                 std::span<const float> qtb, std::span<float> x, std::span<float> sdiag,
                 std::span<float> wa) {
    auto X = [&](int32_t i) -> float& { return x[uz(i - 1)]; };
    auto W = [&](int32_t i) -> float& { return wa[uz(i - 1)]; };
    auto SD = [&](int32_t i) -> float& { return sdiag[uz(i - 1)]; };

    // Copy R into the lower triangle, keep its diagonal in x.
    for (int32_t j = 1; j <= n; ++j) {
        // Rotations work on this transposed copy, so r(i, k) with i > k stands for element (k, i)
        // of the factor.
        for (int32_t i = j; i <= n; ++i) r(i, j) = r(j, i);
        X(j) = r(j, j);
        W(j) = qtb[uz(j - 1)];
    }
    // Eliminate the diagonal matrix D row by row with Givens rotations.
    for (int32_t j = 1; j <= n; ++j) {
        // diag is in the original column order while R is in pivoted order, hence the lookup
        // through ipvt.
        const int32_t l = ipvt[uz(j - 1)];
        if (diag[uz(l - 1)] != 0.0f) {
            for (int32_t k = j; k <= n; ++k) SD(k) = 0.0f;
            SD(j) = diag[uz(l - 1)];
            // The row of D starts with a zero right-hand side; the rotations fill it in as they
            // mix it with the elements of Q^T b.
            float qtbpj = 0.0f;
            for (int32_t k = j; k <= n; ++k) {
                // Nothing to eliminate here, and skipping also keeps the quotients below from
                // dividing by a zero SD(k).
                if (SD(k) == 0.0f) continue;
                float fcosr;
                float fsinr;
                // Dividing by the larger of the two keeps |t| <= 1, so t * t cannot overflow. For
                // r(k, k) = 3 and SD(k) = 4, t = 0.75, the sine is 0.5 / 0.625 = 0.8, the cosine
                // 0.6, and the new diagonal 1.8 + 3.2 = 5.
                if (std::fabs(r(k, k)) >= std::fabs(SD(k))) {
                    const float t = SD(k) / r(k, k);
                    fcosr = 0.5f / std::sqrt(0.25f + 0.25f * (t * t));
                    fsinr = fcosr * t;
                } else {
                    const float t = r(k, k) / SD(k);
                    fsinr = 0.5f / std::sqrt(0.25f + 0.25f * (t * t));
                    fcosr = fsinr * t;
                }
                r(k, k) = fcosr * r(k, k) + fsinr * SD(k);
                const float u = fcosr * W(k) + fsinr * qtbpj;
                qtbpj = -fsinr * W(k) + fcosr * qtbpj;
                W(k) = u;
                // The rotation also fills the rest of D's row, which the following values of k
                // then eliminate.
                for (int32_t i = k + 1; i <= n; ++i) {
                    const float ui = fcosr * r(i, k) + fsinr * SD(i);
                    SD(i) = -fsinr * r(i, k) + fcosr * SD(i);
                    r(i, k) = ui;
                }
            }
        }
        // Runs for a zero diag entry as well: S's diagonal moves to sdiag and R's own diagonal is
        // put back from x, which until now was only its store.
        SD(j) = r(j, j);
        r(j, j) = X(j);
    }
    // A singular S gives the basic solution: zero from its first zero pivot on.
    int32_t nsing = n;
    for (int32_t j = 1; j <= n; ++j) {
        if (SD(j) == 0.0f && nsing == n) nsing = j - 1;
        if (nsing < n) W(j) = 0.0f;
    }
    // Back substitution on S, read from the lower triangle as r(i, j) for element (j, i). It
    // covers the leading nsing unknowns; the others stay zero.
    for (int32_t j = nsing; j >= 1; --j) {
        float sum = 0.0f;
        for (int32_t i = j + 1; i <= nsing; ++i) sum = sum + r(i, j) * W(i);
        W(j) = (W(j) - sum) / SD(j);
    }
    // Undoes the pivoting, so x is in the original order of the variables.
    for (int32_t j = 1; j <= n; ++j) X(ipvt[uz(j - 1)]) = W(j);
}

// Finds par such that the step x solving the damped system has ||D x|| within 10% of delta, or par
// = 0 if the undamped step is already short enough. par is also an input: its old value is the
// starting guess. When par ends positive, the lower triangle of r and sdiag hold the damped factor
// S.
void lmpar_impl(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
                std::span<const float> qtb, float delta, float& par, std::span<float> x,
                std::span<float> sdiag, step_scratch& ws) {
    auto X = [&](int32_t i) -> float& { return x[uz(i - 1)]; };
    auto D = [&](int32_t i) { return diag[uz(i - 1)]; };
    auto P = [&](int32_t i) { return ipvt[uz(i - 1)]; };
    auto W1 = [&](int32_t i) -> float& { return ws.wa1[uz(i - 1)]; };
    auto W2 = [&](int32_t i) -> float& { return ws.wa2[uz(i - 1)]; };
    const std::span<const float> wa1(ws.wa1.data(), uz(n));
    const std::span<const float> wa2(ws.wa2.data(), uz(n));

    // Gauss-Newton direction; a zero pivot of R zeroes the right-hand side
    // from there on (basic least-squares solution).
    int32_t nsing = n;
    for (int32_t j = 1; j <= n; ++j) {
        W1(j) = qtb[uz(j - 1)];
        if (r(j, j) == 0.0f && nsing == n) nsing = j - 1;
        if (nsing < n) W1(j) = 0.0f;
    }
    // Column-wise back substitution: once unknown j is known, its share is taken off the equations
    // above it.
    for (int32_t j = nsing; j >= 1; --j) {
        W1(j) = W1(j) / r(j, j);
        const float temp = W1(j);
        for (int32_t i = 1; i <= j - 1; ++i) W1(i) = W1(i) - r(i, j) * temp;
    }
    for (int32_t j = 1; j <= n; ++j) X(P(j)) = W1(j);

    int32_t iter = 0;
    for (int32_t j = 1; j <= n; ++j) W2(j) = D(j) * X(j);
    float dxnorm = vecnorm(n, wa2);
    float fp = dxnorm - delta;
    // The undamped step may exceed the radius by a tenth: with delta = 2, a length up to 2.2 is
    // accepted.
    if (fp <= 0.1f * delta) {
        par = 0.0f;
        return;
    }

    // Lower bound from the Newton step, only for a full-rank R.
    float parl = 0.0f;
    // With phi(par) = ||D x|| - delta, the bound is -phi(0) / phi'(0). The derivative needs a
    // solve with R^T, which divides by each diagonal element, so a singular R keeps the bound at
    // zero.
    if (nsing >= n) {
        for (int32_t j = 1; j <= n; ++j) W1(j) = D(P(j)) * (W2(P(j)) / dxnorm);
        for (int32_t j = 1; j <= n; ++j) {
            float sum = 0.0f;
            for (int32_t i = 1; i <= j - 1; ++i) sum = sum + r(i, j) * W1(i);
            W1(j) = (W1(j) - sum) / r(j, j);
        }
        const float temp = vecnorm(n, wa1);
        // Dividing by temp twice avoids forming its square, which could overflow or underflow.
        parl = ((fp / delta) / temp) / temp;
    }

    // Upper bound from the scaled gradient.
    for (int32_t j = 1; j <= n; ++j) {
        float sum = 0.0f;
        // R^T (Q^T b) gives the gradient J^T b in pivoted order without needing J.
        for (int32_t i = 1; i <= j; ++i) sum = sum + r(i, j) * qtb[uz(i - 1)];
        W1(j) = sum / D(P(j));
    }
    const float gnorm = vecnorm(n, wa1);
    float paru = gnorm / delta;
    if (paru == 0.0f) paru = dwarf / std::min(delta, 0.1f);

    // Clamp to the upper bound first, the lower one last: where rounding leaves
    // parl above paru, parl wins.
    par = std::max(parl, std::min(par, paru));
    // Reached when the incoming par and the lower bound are both zero; the ratio gives a starting
    // value on the problem's own scale.
    if (par == 0.0f) par = gnorm / dxnorm;

    for (;;) {
        ++iter;
        // A zero par would drop D from the system, so a small positive value stands in for it.
        if (par == 0.0f) par = std::max(dwarf, 0.001f * paru);
        const float temp = std::sqrt(par);
        // sqrt(par) * D is the diagonal that qrsolv appends; W1 is free again for the Newton
        // correction once that call returns.
        for (int32_t j = 1; j <= n; ++j) W1(j) = temp * D(j);
        qrsolv_impl(n, r, ipvt, wa1, qtb, x, sdiag, ws.wa);
        for (int32_t j = 1; j <= n; ++j) W2(j) = D(j) * X(j);
        dxnorm = vecnorm(n, wa2);
        const float fp_old = fp;
        fp = dxnorm - delta;
        // Stops within 10% of the radius, after ten trials, or when there is no positive lower
        // bound and the step, already shorter than delta, failed to lengthen. fp starts positive,
        // so that last case needs at least two trials.
        if (std::fabs(fp) <= 0.1f * delta || (parl == 0.0f && fp <= fp_old && fp_old < 0.0f) ||
            iter >= 10) {
            return;
        }
        // Newton correction.
        for (int32_t j = 1; j <= n; ++j) W1(j) = D(P(j)) * (W2(P(j)) / dxnorm);
        // Solves with S^T, using the strict lower triangle and sdiag that the qrsolv call above
        // has just written.
        for (int32_t j = 1; j <= n; ++j) {
            W1(j) = W1(j) / sdiag[uz(j - 1)];
            const float t = W1(j);
            for (int32_t i = j + 1; i <= n; ++i) W1(i) = W1(i) - r(i, j) * t;
        }
        const float t = vecnorm(n, wa1);
        const float parc = ((fp / delta) / t) / t;
        // The step length falls as par grows, so a step that is too long makes par a lower bound
        // and one that is too short makes it an upper bound.
        if (fp > 0.0f) {
            parl = std::max(parl, par);
        } else if (fp < 0.0f) {
            paru = std::min(paru, par);
        }
        // Newton may undershoot; the lower bound stops it from leaving the bracket on that side.
        par = std::max(parl, par + parc);
    }
}

// Forward differences, one fcn call per column. fvec must already hold the residuals at x, and wa
// needs room for m values, which are overwritten.
void fdjac2_impl(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x,
                 std::span<const float> fvec, mat_view fjac, int32_t& iflag, float epsfcn,
                 std::span<float> wa) {
    // epsfcn is the relative error of fcn's values; anything below the machine precision, 0
    // included, is raised to it.
    const float eps = std::sqrt(std::max(epsfcn, epsmch));
    const std::span<const float> xs = x.first(uz(n));
    for (int32_t j = 1; j <= n; ++j) {
        const float temp = x[uz(j - 1)];
        // The step is relative to the variable and positive whatever its sign: with eps = 0.01, x
        // = -3 gives h = 0.03. A zero variable takes eps itself.
        float h = eps * std::fabs(temp);
        if (h == 0.0f) h = eps;
        x[uz(j - 1)] = temp + h;
        fcn(m, n, xs, wa, iflag);
        if (iflag < 0) return;  // x(j) stays displaced; the negative flag tells
        x[uz(j - 1)] = temp;
        for (int32_t i = 1; i <= m; ++i) fjac(i, j) = (wa[uz(i - 1)] - fvec[uz(i - 1)]) / h;
    }
}

bool vector_fits(std::span<const float> v, int32_t n) { return v.size() >= uz(n); }

// What moves the minimiser from one Jacobian to the next: the analytic or the
// forward-difference evaluation at the current point. Receives the flag set to
// the outer iteration number and the free m-vector wa4.
using jacobian_step = std::function<void(int32_t& iflag, std::span<float> wa4)>;

// The Levenberg-Marquardt iteration shared by lmder and lmdif. The caller has
// checked its own arguments and zeroed its counters.
void lm_iterate(const fcn_t& fcn, const jacobian_step& jacobian, int32_t m, int32_t n,
                std::span<float> x, std::span<float> diag, std::span<float> fvec, mat_view fjac,
                float ftol, float xtol, float gtol, int32_t maxfev, bool mode, float factor,
                int32_t nprint, int32_t& info, int32_t& nfev, std::span<int32_t> ipvt, flag_style style,
                const iteration_callback& on_iteration) {
    const bool phase = style == flag_style::phase;
    // The flag of each kind of call in outer iteration `it`.
    auto first_flag = [&] { return phase ? 1 : 0; };
    auto jacobian_flag = [&](int32_t it) { return phase ? 2 : it; };
    auto trial_flag = [&](int32_t it) { return phase ? 1 : it; };
    auto progress_flag = [&](int32_t it) { return phase ? 0 : it; };
    std::vector<float> qtf(uz(n)), wa1(uz(n)), wa2(uz(n)), wa3(uz(n)), wa4(uz(m));
    step_scratch ws(n);
    const std::span<float> xs = x.first(uz(n));
    const std::span<float> fv = fvec.first(uz(m));
    auto X = [&](int32_t j) -> float& { return x[uz(j - 1)]; };
    auto D = [&](int32_t j) -> float& { return diag[uz(j - 1)]; };

    info = 0;
    int32_t iter = 0;  // the closing report of a run stopped at once carries 0
    int32_t iflag = first_flag();
    float fnorm = 0.0f, xnorm = 0.0f, delta = 0.0f, par = 0.0f, gnorm = 0.0f;

    // The starting residuals go straight into fvec; a negative flag here skips the whole iteration
    // and becomes info at the end.
    fcn(m, n, xs, fv, iflag);
    nfev = 1;
    if (iflag >= 0) {
        if (on_iteration) on_iteration(0, xs, fv);
        fnorm = vecnorm(m, fv);
        par = 0.0f;
        iter = 1;
        for (;;) {  // outer iteration: one Jacobian and one factorisation
            iflag = jacobian_flag(iter);
            jacobian(iflag, wa4);
            if (iflag < 0) break;
            // Reporting calls are not counted in nfev. They come after the Jacobian and pass the
            // current point with the live residual vector.
            if (nprint > 0 && (iter - 1) % nprint == 0) {
                iflag = progress_flag(iter);
                fcn(m, n, xs, fv, iflag);
                if (iflag < 0) break;
            }
            // wa1 receives R's diagonal and wa2 the column norms in original order; both are
            // consumed before lmpar overwrites them.
            qrfac_impl(m, n, fjac, true, ipvt, wa1, wa2, ws.wa);

            if (iter == 1) {
                if (mode) {
                    // A zero column gets scale 1, because lmpar divides by the scale factors.
                    for (int32_t j = 1; j <= n; ++j) D(j) = wa2[uz(j - 1)] == 0.0f ? 1.0f : wa2[uz(j - 1)];
                }
                for (int32_t j = 1; j <= n; ++j) wa3[uz(j - 1)] = D(j) * X(j);
                xnorm = vecnorm(n, wa3);
                delta = factor * xnorm;
                // Starting from x = 0 would give a radius of zero and no step at all.
                if (delta == 0.0f) delta = factor;
            }

            // Q^T fvec, its first n elements into qtf; R's diagonal into fjac.
            std::copy(fv.begin(), fv.end(), wa4.begin());
            // Applies the stored reflections to fvec one by one. A diagonal of zero marks a column
            // that had no reflection. Only after reflection j has been used may its diagonal be
            // replaced by R's.
            for (int32_t j = 1; j <= n; ++j) {
                if (fjac(j, j) != 0.0f) {
                    float sum = 0.0f;
                    for (int32_t i = j; i <= m; ++i) sum = sum + fjac(i, j) * wa4[uz(i - 1)];
                    const float temp = -sum / fjac(j, j);
                    for (int32_t i = j; i <= m; ++i) wa4[uz(i - 1)] = wa4[uz(i - 1)] + fjac(i, j) * temp;
                }
                fjac(j, j) = wa1[uz(j - 1)];
                qtf[uz(j - 1)] = wa4[uz(j - 1)];
            }

            // Largest cosine between fvec and the Jacobian's columns.
            gnorm = 0.0f;
            // An exact fit leaves gnorm at zero, so the test below ends the run with info 4 before
            // anything is divided by fnorm.
            if (fnorm != 0.0f) {
                for (int32_t j = 1; j <= n; ++j) {
                    const int32_t l = ipvt[uz(j - 1)];
                    if (wa2[uz(l - 1)] == 0.0f) continue;
                    float sum = 0.0f;
                    for (int32_t i = 1; i <= j; ++i) sum = sum + fjac(i, j) * (qtf[uz(i - 1)] / fnorm);
                    gnorm = std::max(gnorm, std::fabs(sum / wa2[uz(l - 1)]));
                }
            }
            if (gnorm <= gtol) info = 4;
            if (info != 0) break;

            if (mode) {
                // The scale factors can grow but not shrink from one Jacobian to the next.
                for (int32_t j = 1; j <= n; ++j) D(j) = std::max(D(j), wa2[uz(j - 1)]);
            }

            float ratio = 0.0f;
            do {  // inner iteration: trial steps on the same factorisation
                lmpar_impl(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2, ws);
                for (int32_t j = 1; j <= n; ++j) {
                    // lmpar solves J p = fvec in the least-squares sense, so the descent step is
                    // its negative.
                    wa1[uz(j - 1)] = -wa1[uz(j - 1)];
                    wa2[uz(j - 1)] = X(j) + wa1[uz(j - 1)];
                    wa3[uz(j - 1)] = D(j) * wa1[uz(j - 1)];
                }
                const float pnorm = vecnorm(n, wa3);
                // During the first outer iteration the radius is pulled in to the length of the
                // step really taken, as factor * xnorm was only a guess.
                if (iter == 1) delta = std::min(delta, pnorm);

                iflag = trial_flag(iter);
                fcn(m, n, wa2, wa4, iflag);
                ++nfev;
                // x and fvec still hold the last accepted point, since the trial lives in wa2 and
                // wa4.
                if (iflag < 0) break;
                const float fnorm1 = vecnorm(m, wa4);

                // Stays at -1 when the norm has grown tenfold or more, which also avoids squaring
                // a huge quotient.
                float actred = -1.0f;
                if (0.1f * fnorm1 < fnorm) {
                    const float q = fnorm1 / fnorm;
                    actred = 1.0f - q * q;
                }
                // Predicted reduction and directional derivative, scaled.
                for (int32_t j = 1; j <= n; ++j) {
                    wa3[uz(j - 1)] = 0.0f;
                    const float t = wa1[uz(ipvt[uz(j - 1)] - 1)];
                    for (int32_t i = 1; i <= j; ++i) wa3[uz(i - 1)] = wa3[uz(i - 1)] + fjac(i, j) * t;
                }
                const float temp1 = vecnorm(n, wa3) / fnorm;
                const float temp2 = (std::sqrt(par) * pnorm) / fnorm;
                // With temp1 = 0.6 and temp2 = 0.4 the linear model predicts a relative reduction
                // of 0.36 + 0.32 = 0.68, and dirder is -(0.36 + 0.16) = -0.52.
                const float prered = temp1 * temp1 + 2.0f * (temp2 * temp2);
                const float dirder = -(temp1 * temp1 + temp2 * temp2);
                ratio = 0.0f;
                if (prered != 0.0f) ratio = actred / prered;

                // Update the step bound.
                if (ratio <= 0.25f) {
                    // If the residual grew, the shrink factor is the minimiser of a parabola
                    // through the known slope and values: dirder = -0.5 and actred = -1 give 0.25
                    // / 1 = 0.25. It is held to at least 0.1.
                    float temp = actred >= 0.0f ? 0.5f : 0.5f * dirder / (dirder + 0.5f * actred);
                    if (0.1f * fnorm1 >= fnorm || temp < 0.1f) temp = 0.1f;
                    // The radius is cut from at most ten step lengths, and par rises by the
                    // inverse factor to match.
                    delta = temp * std::min(delta, pnorm / 0.1f);
                    par = par / temp;
                } else if (par == 0.0f || ratio >= 0.75f) {
                    delta = 2.0f * pnorm;
                    par = 0.5f * par;
                }

                if (ratio >= 1.0e-4f) {  // the step succeeds
                    for (int32_t j = 1; j <= n; ++j) {
                        X(j) = wa2[uz(j - 1)];
                        // wa2 turns from the trial point into the scaled point, so X(j) must be
                        // set first.
                        wa2[uz(j - 1)] = D(j) * X(j);
                    }
                    std::copy(wa4.begin(), wa4.end(), fv.begin());
                    xnorm = vecnorm(n, wa2);
                    fnorm = fnorm1;
                    // From here iter - 1 is the number of accepted steps, which is what the
                    // callback receives.
                    ++iter;
                    if (on_iteration) on_iteration(iter - 1, xs, fv);
                }

                // These tests run after a rejected step too, since a radius that has shrunk far
                // enough also ends the run. info 3 means that both tests held.
                if (delta <= xtol * xnorm) info = 2;
                if (std::fabs(actred) <= ftol && prered <= ftol && 0.5f * ratio <= 1.0f) {
                    info = info == 2 ? 3 : 1;
                }
                if (info != 0) break;

                // Later lines override earlier ones: a run that uses up maxfev while gnorm is at
                // machine level reports 8, not 5.
                if (nfev >= maxfev) info = 5;
                if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5f * ratio <= 1.0f) info = 6;
                if (delta <= epsmch * xnorm) info = 7;
                if (gnorm <= epsmch) info = 8;
                if (info != 0) break;
            } while (ratio < 1.0e-4f);
            if (iflag < 0 || info != 0) break;
        }
    }

    if (iflag < 0) info = iflag;
    // The closing report repeats fcn at the final point; its flag is not looked at, so it cannot
    // change info.
    iflag = progress_flag(iter);
    if (nprint > 0) fcn(m, n, xs, fv, iflag);
}

// Input check common to both full drivers; array shapes too small for m and n
// count as invalid input.
bool lm_input_ok(int32_t m, int32_t n, std::span<const float> x, std::span<const float> diag,
                 std::span<const float> fvec, const mat_view& fjac, float ftol, float xtol,
                 float gtol, int32_t maxfev, bool mode, float factor, std::span<const int32_t> ipvt) {
    if (n <= 0 || m < n || ftol < 0.0f || xtol < 0.0f || gtol < 0.0f || maxfev <= 0 ||
        factor <= 0.0f) {
        return false;
    }
    if (!vector_fits(x, n) || !vector_fits(diag, n) || !vector_fits(fvec, m) ||
        ipvt.size() < uz(n) || !fjac.holds(m, n)) {
        return false;
    }
    // With mode set, the iteration fills diag itself, so the caller's values matter only here.
    if (!mode) {
        for (int32_t j = 0; j < n; ++j) {
            if (diag[uz(j)] <= 0.0f) return false;
        }
    }
    return true;
}

// What an easy driver keeps to itself for one call; gtol = 0 there, so the
// full driver's status 8 is reported as 4.
struct easy_storage {
    // diag can start as zeros because the easy drivers pass mode = true, which fills it at the
    // first Jacobian.
    easy_storage(int32_t m, int32_t n) : fjac(uz(m) * uz(n)), diag(uz(n)), ipvt(uz(n)) {}
    mat_view jacobian(int32_t m, int32_t n) { return mat_view(fjac, m, n); }
    std::vector<float> fjac;
    std::vector<float> diag;
    std::vector<int32_t> ipvt;
    int32_t nfev = 0;
};

// A NaN tol passes, as it does in the full drivers' check.
bool easy_input_ok(int32_t m, int32_t n, float tol) { return !(n <= 0 || m < n || tol < 0.0f); }

}  // namespace

// Euclidean norm with three accumulators, for tiny, middling and large components, so that
// squaring neither overflows nor loses small values. Only the outer two need the slower scaled
// sum.
float vecnorm(int32_t n, std::span<const float> x) {
    constexpr float rdwarf = 3.834e-20f;
    constexpr float rgiant = 1.304e19f;
    if (n < 1) return 0.0f;
    assert(x.size() >= uz(n));
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
    // Dividing by n bounds the total as well as each square: n components below rgiant / n have
    // squares summing to less than rgiant^2 / n, about 1.7e38 for n = 1, which a float still
    // holds.
    const float agiant = rgiant / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i) {
        const float xabs = std::fabs(x[uz(i)]);
        if (xabs > rdwarf && xabs < agiant) {
            s2 = s2 + xabs * xabs;
        } else if (xabs <= rdwarf) {
            if (xabs != 0.0f) add_scaled_square(xabs, s3, x3max);
        } else {
            // Large components, and NaN, which then carries into the result.
            add_scaled_square(xabs, s1, x1max);
        }
    }
    // Next to a large component the tiny ones are negligible, so s3 is left out.
    if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0.0f) {
        // Compares the sum of squares with the magnitude x3max itself.
        if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
        return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    return x3max * std::sqrt(s3);
}

// The same norm by scaling each nonzero component, with no size classes: slower per element, and
// rounded differently from vecnorm.
float vecnorm0(int32_t n, std::span<const float> x) {
    if (n < 1) return 0.0f;
    assert(x.size() >= uz(n));
    if (n == 1) return std::fabs(x[0]);
    float scale = 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float y = std::fabs(x[uz(i)]);
        if (y > 0.0f) add_scaled_square(y, sum, scale);
    }
    return scale * std::sqrt(sum);
}

void qrfac(int32_t m, int32_t n, mat_view a, bool pivot, std::span<int32_t> ipvt,
           std::span<float> rdiag, std::span<float> acnorm) {
    if (n < 1) return;
    // A negative m counts as no rows: the norms are then zero and no reflection is made.
    m = std::max(m, 0);
    assert(a.holds(m, n) && rdiag.size() >= uz(n) && acnorm.size() >= uz(n) &&
           (!pivot || ipvt.size() >= uz(n)));
    std::vector<float> wa(uz(n));
    qrfac_impl(m, n, a, pivot, ipvt, rdiag, acnorm, wa);
}

void qrsolv(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
    if (n < 1) return;
    assert(r.holds(n, n) && ipvt.size() >= uz(n) && diag.size() >= uz(n) && qtb.size() >= uz(n) &&
           x.size() >= uz(n) && sdiag.size() >= uz(n));
    std::vector<float> wa(uz(n));
    qrsolv_impl(n, r, ipvt, diag, qtb, x, sdiag, wa);
}

void lmpar(int32_t n, mat_view r, std::span<const int32_t> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float& par, std::span<float> x,
           std::span<float> sdiag) {
    n = std::max(n, 0);
    assert(r.holds(n, n) && ipvt.size() >= uz(n) && diag.size() >= uz(n) && qtb.size() >= uz(n) &&
           x.size() >= uz(n) && sdiag.size() >= uz(n));
    // Standalone calls pay for the scratch here; the minimiser keeps one scratch for its whole
    // run.
    step_scratch ws(n);
    lmpar_impl(n, r, ipvt, diag, qtb, delta, par, x, sdiag, ws);
}

void lmder(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x,
           std::span<float> diag, std::span<float> fvec, mat_view fjac, float ftol, float xtol,
           float gtol, int32_t maxfev, bool mode, float factor, int32_t nprint, int32_t& info,
           int32_t& nfev, int32_t& njev, std::span<int32_t> ipvt, flag_style style,
           const iteration_callback& on_iteration) {
    info = 0;
    nfev = 0;
    njev = 0;
    // Refused input returns with info = 0 and both counters zero, before fcn is called or x is
    // touched.
    if (!lm_input_ok(m, n, x, diag, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, ipvt)) return;
    const std::span<const float> xs = x.first(uz(n));
    // The scratch vector is unused, as jac writes directly into fjac. The count includes a call
    // that asks to stop.
    const jacobian_step step = [&](int32_t& iflag, std::span<float>) {
        jac(m, n, xs, fjac, iflag);
        ++njev;
    };
    lm_iterate(fcn, step, m, n, x, diag, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint,
               info, nfev, ipvt, style, on_iteration);
}

void lmder1(const fcn_t& fcn, const jac_t& jac, int32_t m, int32_t n, std::span<float> x,
            std::span<float> fvec, float tol, int32_t& info, const iteration_callback& on_iteration) {
    info = 0;
    if (!easy_input_ok(m, n, tol)) return;
    easy_storage st(m, n);
    int32_t njev = 0;
    // The evaluation limit grows with the number of variables: n = 3 allows 400 calls. The zero
    // after the step factor turns the reports off.
    lmder(fcn, jac, m, n, x, st.diag, fvec, st.jacobian(m, n), tol, tol, 0.0f, 100 * (n + 1), true,
          100.0f, 0, info, st.nfev, njev, st.ipvt, flag_style::iteration, on_iteration);
    if (info == 8) info = 4;
}

void fdjac2(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<const float> fvec,
            mat_view fjac, int32_t& iflag, float epsfcn) {
    if (n < 1 || m < 1) return;
    assert(x.size() >= uz(n) && fvec.size() >= uz(m) && fjac.holds(m, n));
    std::vector<float> wa(uz(m));
    fdjac2_impl(fcn, m, n, x, fvec, fjac, iflag, epsfcn, wa);
}

void lmdif(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> diag,
           std::span<float> fvec, float ftol, float xtol, float gtol, int32_t maxfev, float epsfcn,
           bool mode, float factor, int32_t nprint, int32_t& info, int32_t& nfev, mat_view fjac,
           std::span<int32_t> ipvt, flag_style style) {
    info = 0;
    nfev = 0;
    if (!lm_input_ok(m, n, x, diag, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, ipvt)) return;
    const std::span<const float> fv = fvec.first(uz(m));
    const jacobian_step step = [&](int32_t& iflag, std::span<float> wa4) {
        fdjac2_impl(fcn, m, n, x, fv, fjac, iflag, epsfcn, wa4);
        // Differencing costs n evaluations per Jacobian, so they count towards maxfev; the full n
        // is added even if fcn stopped partway.
        nfev += n;
    };
    lm_iterate(fcn, step, m, n, x, diag, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint,
               info, nfev, ipvt, style, {});
}

void lmdif1(const fcn_t& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            float tol, int32_t& info) {
    info = 0;
    if (!easy_input_ok(m, n, tol)) return;
    easy_storage st(m, n);
    // The limit is twice lmder1's because the differences use it up too. The 0.0 for epsfcn
    // selects machine precision as the error of fcn.
    lmdif(fcn, m, n, x, st.diag, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, true, 100.0f, 0, info,
          st.nfev, st.jacobian(m, n), st.ipvt);
    if (info == 8) info = 4;
}

}  // namespace minpack
