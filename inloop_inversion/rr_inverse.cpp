// Ridge-regression inversion with a packed Cholesky solver.
#include <algorithm>
#include <cmath>
#include <vector>

#include "inloop_inversion/inv_math.h"

namespace inloop_inversion::inv_math {

namespace {

// Widens a 1-based or 0-based int32_t subscript for indexing; callers must not let it go negative.
inline std::size_t uz(int32_t i) { return static_cast<std::size_t>(i); }
// Lower triangle stored row by row for 1-based subscripts: (1,1) is 0, (2,1) is 1, (2,2) is 2,
// (3,1) is 3. The larger subscript must come first.
inline std::size_t packed(int32_t i, int32_t j) { return uz(i * (i - 1) / 2 + j - 1); }

}  // namespace

// Forward differences: one run per parameter goes straight into its column of A, then a base run
// fills d and is subtracted from the columns. On return d belongs to the unperturbed x, as
// rr_inverse needs for the gradient.
void fd_makea(const resid_t& fwd, int32_t n, std::span<const float> x, std::span<const float> ref, int32_t m,
              std::span<float> d, mat_view A) {
    std::vector<float> xc(x.begin(), x.begin() + n), h(uz(n));
    for (int32_t j = 1; j <= n; ++j) {
        const float r = ref[uz(j - 1)];
        float step = 0.1f;
        // An eighth of the parameter's last change, with its sign and at least 0.1 in size: -1.6
        // gives -0.2, 0.4 gives 0.1. The zeros of the first iteration take the default above.
        if (std::fabs(r) > 1.0E-20f) step = std::copysign(std::max(std::fabs(r) / 8.0f, 0.1f), r >= 0.0f ? 1.0f : -1.0f);
        h[uz(j - 1)] = step;
        xc[uz(j - 1)] = x[uz(j - 1)] + step;
        fwd(n, xc, m, A.seg(1, j, m));
        xc[uz(j - 1)] = x[uz(j - 1)];
    }
    fwd(n, x.first(uz(n)), m, d.first(uz(m)));
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= m; ++i) A(i, j) = (A(i, j) - d[uz(i - 1)]) / h[uz(j - 1)];
}

// Starts at 1e-4 of the largest diagonal term of A'A, so column sums of squares 4 and 25 give
// 0.0025. The floor keeps the damping positive when A is zero.
void rr_initial_rdamp(int32_t m, int32_t n, mat_view A, float& damping) {
    float big = 0.0f;
    for (int32_t j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int32_t i = 1; i <= m; ++i) s += A(i, j) * A(i, j);
        big = std::max(big, s);
    }
    damping = std::max(1.0E-4f * big, 1.0E-6f);
}

// Gradient A'd + s x of the phi from rr_residual; A must hold the derivatives of this same d.
void rr_get_vgrad(int32_t m, std::span<const float> d, int32_t n, std::span<const float> x,
                  std::span<const float> s, mat_view A, std::span<float> g) {
    for (int32_t j = 1; j <= n; ++j) {
        float sum = s[uz(j - 1)] * x[uz(j - 1)];
        for (int32_t i = 1; i <= m; ++i) sum += A(i, j) * d[uz(i - 1)];
        g[uz(j - 1)] = sum;
    }
}

// phi carries the factor one half that makes rr_get_vgrad its plain gradient. With d = (3, 4), x =
// (2) and s = (1) the sums are 25 and 4, so phi is 14.5 and rms is sqrt(12.5 + 4) = 4.06.
void rr_residual(int32_t m, std::span<const float> d, int32_t n, std::span<const float> x,
                 std::span<const float> s, float& data_rms, float& model_rms, float& rms, float& phi) {
    float pd = 0.0f, pm = 0.0f;
    for (int32_t i = 0; i < m; ++i) pd += d[uz(i)] * d[uz(i)];
    for (int32_t j = 0; j < n; ++j) pm += s[uz(j)] * x[uz(j)] * x[uz(j)];
    phi = (pd + pm) / 2.0f;
    rms = std::sqrt(pd / static_cast<float>(m) + pm / static_cast<float>(n));
    data_rms = std::sqrt(pd / static_cast<float>(m));
    model_rms = std::sqrt(pm / static_cast<float>(n));
}

// Cholesky factor in place, with reciprocals on the diagonal so that bllt0 multiplies instead of
// dividing: rows (4), (2, 5) become (0.5), (1, 0.5). A pivot of zero or less ends it with status 1
// and the matrix partly overwritten.
void dllt0(int32_t n, int32_t nn, std::span<float> a, int32_t& status) {
    status = 0;
    (void)nn;
    for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = 1; j <= i; ++j) {
            double sum = a[packed(i, j)];
            for (int32_t k = 1; k < j; ++k) sum -= static_cast<double>(a[packed(i, k)]) * a[packed(j, k)];
            if (i == j) {
                if (sum <= 0.0) {
                    status = 1;
                    a[packed(i, i)] = 0.0f;
                    return;
                }
                a[packed(i, i)] = static_cast<float>(1.0 / std::sqrt(sum));
            } else {
                a[packed(i, j)] = static_cast<float>(sum * a[packed(j, j)]);
            }
        }
    }
}

// Overwrites b with the solution, forward through dllt0's factor and then back through its
// transpose. With the factor (0.5), (1, 0.5), b = (8, 8) becomes (4, 2) and then (1.5, 1).
void bllt0(int32_t n, int32_t nn, std::span<const float> a, std::span<float> b) {
    (void)nn;
    for (int32_t i = 1; i <= n; ++i) {
        float sum = b[uz(i - 1)];
        for (int32_t k = 1; k < i; ++k) sum -= a[packed(i, k)] * b[uz(k - 1)];
        b[uz(i - 1)] = sum * a[packed(i, i)];
    }
    for (int32_t i = n; i >= 1; --i) {
        float sum = b[uz(i - 1)];
        for (int32_t k = i + 1; k <= n; ++k) sum -= a[packed(k, i)] * b[uz(k - 1)];
        b[uz(i - 1)] = sum * a[packed(i, i)];
    }
}

// Solves (A'A + s + damping) delta = -g and adds delta to x. H is rebuilt for each attempt because
// dllt0 overwrites it, and a raised damping stays with the caller. If no attempt factors, x is
// unchanged and delta is zero.
void rr_step(int32_t m, int32_t n, std::span<float> x, float& damping, std::span<const float> s, mat_view A,
             std::span<const float> g, std::span<float> delta, int32_t& status) {
    const int32_t nn = n * (n + 1) / 2;
    std::vector<float> H(uz(nn));
    for (int32_t attempt = 1; attempt <= 17; ++attempt) {
        if (attempt > 1) damping = std::max(10.0f * damping, 1.0E-8f);
        for (int32_t i = 1; i <= n; ++i) {
            for (int32_t j = 1; j <= i; ++j) {
                float sum = 0.0f;
                for (int32_t k = 1; k <= m; ++k) sum += A(k, i) * A(k, j);
                if (i == j) sum += s[uz(i - 1)] + damping;
                H[packed(i, j)] = sum;
            }
        }
        dllt0(n, nn, H, status);
        if (status == 0) {
            for (int32_t j = 0; j < n; ++j) delta[uz(j)] = -g[uz(j)];
            bllt0(n, nn, H, delta);
            for (int32_t j = 0; j < n; ++j) x[uz(j)] += delta[uz(j)];
            return;
        }
    }
    status = 1;
    std::fill(delta.begin(), delta.begin() + n, 0.0f);
}

void rr_backtrack(data& mem, int32_t trial, float phi0, float slope, float lambda, float phi, float& lambda_new) {
    float t;
    // First trial: minimum of the parabola through phi0, slope and phi. With phi0 = 10, slope =
    // -4, lambda = 1 and phi = 12, t is 2 / 6 = 0.33, inside the bounds 0.1 and 0.5.
    if (trial <= 1) {
        t = -0.5f * lambda * lambda * slope / (phi - phi0 - lambda * slope);
        lambda_new = std::max(std::min(0.5f * lambda, t), 0.1f * lambda);
    } else {
        // Later trials fit a cubic that also passes through the previous trial, kept in mem, so
        // trial 1 of the same search must have run before.
        const float l2 = mem.lambda2;
        const float r1 = phi - phi0 - lambda * slope;
        const float r2 = mem.phi2 - phi0 - l2 * slope;
        const float a = (r1 / (lambda * lambda) - r2 / (l2 * l2)) / (lambda - l2);
        const float b = (lambda * r2 / (l2 * l2) - l2 * r1 / (lambda * lambda)) / (lambda - l2);
        const float spacing = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
        // A vanishing cubic term would make the other branch divide by zero.
        if (std::fabs(a) < 100.0f * spacing) {
            t = -0.5f * slope / b;
        } else {
            t = (-b + std::sqrt(std::fabs(b * b - 3.0f * a * slope))) / (3.0f * a);
        }
        lambda_new = std::max(std::min(t, 0.8f), 0.1f * lambda);
    }
    mem.lambda2 = lambda;
    mem.phi2 = phi;
}

// Saves a state, or restores it when the caller swaps the two groups of arguments.
void rr_backupmodel(int32_t m, int32_t n, std::span<const float> d, std::span<const float> x,
                    std::span<const float> g, float phi, std::span<float> d2, std::span<float> x2,
                    std::span<float> g2, float& phi2) {
    std::copy_n(d.begin(), m, d2.begin());
    std::copy_n(x.begin(), n, x2.begin());
    std::copy_n(g.begin(), n, g2.begin());
    phi2 = phi;
}

// Rank-one change after which A dx equals dy; dx must not be all zeros. For A = 2, dx = 0.5 and dy
// = 2, c is 4 and A becomes 4.
void broyden_update(int32_t n, std::span<const float> dx, int32_t m, std::span<const float> dy, mat_view A) {
    float dd = 0.0f;
    for (int32_t j = 0; j < n; ++j) dd += dx[uz(j)] * dx[uz(j)];
    for (int32_t i = 1; i <= m; ++i) {
        float ax = 0.0f;
        for (int32_t j = 1; j <= n; ++j) ax += A(i, j) * dx[uz(j - 1)];
        const float c = (dy[uz(i - 1)] - ax) / dd;
        for (int32_t j = 1; j <= n; ++j) A(i, j) += c * dx[uz(j - 1)];
    }
}

void rr_inverse(data& mem, const resid_t& fwd, int32_t maxit, int32_t n, std::span<float> x, std::span<const float> s,
                int32_t m, std::span<float> d, mat_view A, float& rms, int32_t& status) {
    status = 0;
    rms = 0.0f;
    // Cleared ahead of the size check, so a call refused with status 1 still leaves zeros in d and
    // A.
    std::fill(d.begin(), d.begin() + std::min<std::size_t>(d.size(), uz(std::max(m, 0))), 0.0f);
    for (int32_t j = 1; j <= A.cols(); ++j)
        for (int32_t i = 1; i <= A.ld(); ++i) A(i, j) = 0.0f;
    if (n < 1 || m < 1 || m > A.ld() || n > A.cols()) {
        status = 1;
        return;
    }
    std::vector<float> delta(uz(n), 0.0f), g(uz(n)), ds(uz(m)), xs(uz(n)), gs(uz(n));
    float phi = 0.0f, phis = 0.0f, drms = 0.0f, mrms = 0.0f, damping = 0.0f;
    fwd(n, x.first(uz(n)), m, d.first(uz(m)));
    rr_residual(m, d, n, x, s, drms, mrms, rms, phi);
    if (maxit <= 1) return;
    for (int32_t iter = 1; iter <= maxit; ++iter) {
        fd_makea(fwd, n, x, delta, m, d, A);
        if (iter == 1) rr_initial_rdamp(m, n, A, damping);
        rr_get_vgrad(m, d, n, x, s, A, g);
        rr_backupmodel(m, n, d, x, g, phi, ds, xs, gs, phis);
        float lambda = 1.0f;
        bool restored = false;
        for (int32_t trial = 1; trial <= 5; ++trial) {
            int32_t st = 0;
            rr_step(m, n, x, damping, s, A, g, delta, st);
            if (st != 0) status = 1;
            float ss = 0.0f;
            for (float v : delta) ss += v * v;
            // A failed solve leaves here too, since its delta is zero.
            if (std::sqrt(ss / static_cast<float>(n)) < 0.01f) return;
            float slope = 0.0f;
            for (int32_t j = 0; j < n; ++j) slope += delta[uz(j)] * g[uz(j)];
            fwd(n, x.first(uz(n)), m, d.first(uz(m)));
            rr_residual(m, d, n, x, s, drms, mrms, rms, phi);
            if (phi < 0.999f * phis) {
                restored = false;
                break;
            }
            float lnew = 0.0f;
            rr_backtrack(mem, trial, phis, slope, lambda, phi, lnew);
            // Back to the saved model, so that the next trial does not build on the rejected step.
            rr_backupmodel(m, n, ds, xs, gs, phis, d, x, g, phi);
            restored = true;
            // The shorter length acts through the damping, not by scaling delta. As slope is
            // negative, a smaller lnew raises it: lambda 1, lnew 0.333 and slope -4 add about 8.
            damping = damping + (1.0f / lambda - 1.0f / lnew) * slope;
            lambda = lnew;
        }
        // The rms values still describe the rejected trial. Once recomputed, phi equals phis and
        // the next test ends the run.
        if (restored) rr_residual(m, d, n, x, s, drms, mrms, rms, phi);
        if ((phis - phi) / phis < 0.01f || drms < 0.01f) return;
        damping = 0.5f * damping;
    }
}

}  // namespace inloop_inversion::inv_math
