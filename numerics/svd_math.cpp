/*
 * Finds the singular values of a matrix, and on request its singular vectors, in two phases.
 * Householder transformations first bring x to upper bidiagonal form in s and e, leaving their
 * vectors in u and v, from which the starting bases are built backwards. An implicit-shift QR loop
 * then shrinks the bidiagonal matrix from its lower end and applies its rotations to u and v as
 * well. x, e and work are overwritten on the way, and info tells the caller whether s is complete.
 */
#include "numerics/svd_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace svd_math {

namespace {

// Limit for a single singular value, since iter goes back to 0 when one converges.
constexpr int32_t kMaxQrSteps = 30;

// 1-based column-major access to a caller's array with leading dimension ld.
struct colmat {
    std::span<float> a;
    int32_t ld;
    float& operator()(int32_t i, int32_t j) const {
        return a[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld) +
                 static_cast<std::size_t>(i - 1)];
    }
    // Rows i..i+len-1 of column j, for the kernels.
    std::span<float> seg(int32_t i, int32_t j, int32_t len) const {
        return std::span<float>(&(*this)(i, j), static_cast<std::size_t>(std::max(len, 0)));
    }
};

inline std::size_t need(int32_t ld, int32_t rows, int32_t cols) {
    return static_cast<std::size_t>(cols - 1) * static_cast<std::size_t>(ld) +
           static_cast<std::size_t>(rows);
}

}  // namespace

void ssvdc(std::span<float> xs, int32_t ldx, int32_t n, int32_t p, std::span<float> s,
           std::span<float> e, std::span<float> us, int32_t ldu, std::span<float> vs, int32_t ldv,
           std::span<float> work, int32_t job, int32_t& info) {
    // C++ integer division and remainder truncate toward zero, as the job code
    // is read.
    const int32_t jobu = (job % 100) / 10;
    const bool wantu = jobu != 0;
    const bool wantv = job % 10 != 0;

    // Unusable sizes would address storage that is not there; refuse them
    // before anything is written.
    info = -1;
    if (n < 1 || p < 1 || ldx < n) return;
    const int32_t ncu = jobu > 1 ? std::min(n, p) : n;
    if (xs.size() < need(ldx, n, p)) return;
    if (s.size() < static_cast<std::size_t>(std::min(n + 1, p))) return;
    if (e.size() < static_cast<std::size_t>(p)) return;
    if (work.size() < static_cast<std::size_t>(n)) return;
    if (wantu && (ldu < n || us.size() < need(ldu, n, ncu))) return;
    if (wantv && (ldv < p || vs.size() < need(ldv, p, p))) return;

    info = 0;
    const colmat x{xs, ldx};
    const colmat u{us, ldu};
    const colmat v{vs, ldv};
    // s, e and work counted from 1.
    auto S = [&](int32_t i) -> float& { return s[static_cast<std::size_t>(i - 1)]; };
    auto E = [&](int32_t i) -> float& { return e[static_cast<std::size_t>(i - 1)]; };
    auto eseg = [&](int32_t i, int32_t len) {
        return e.subspan(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(len));
    };
    auto wseg = [&](int32_t i, int32_t len) {
        return work.subspan(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(len));
    };

    // Numbers of column and row transformations. n = 5, p = 3 gives nct = 3 and nrt = 1; n = 3, p
    // = 5 gives nct = 2 and nrt = 3. Either can be the larger, so the loop runs to lu.
    const int32_t nct = std::min(n - 1, p);
    const int32_t nrt = std::max(0, std::min(p - 2, n));
    const int32_t lu = std::max(nct, nrt);

    // Householder reduction to upper bidiagonal form: column transformations
    // put the diagonal into s, row transformations the superdiagonal into e.
    for (int32_t l = 1; l <= lu; ++l) {
        const int32_t lp1 = l + 1;
        if (l <= nct) {
            S(l) = snrm2(n - l + 1, x.seg(l, l, n - l + 1), 1);
            if (S(l) != 0.0f) {
                // The norm takes the sign of x(l,l), so the scaled x(l,l) is not negative and
                // adding 1 loses nothing to cancellation. The sum then serves as a divisor below.
                if (x(l, l) != 0.0f) S(l) = x(l, l) > 0.0f ? std::fabs(S(l)) : -std::fabs(S(l));
                sscal(n - l + 1, 1.0f / S(l), x.seg(l, l, n - l + 1), 1);
                x(l, l) = 1.0f + x(l, l);
            }
            S(l) = -S(l);
        }
        for (int32_t j = lp1; j <= p; ++j) {
            if (l <= nct && S(l) != 0.0f) {
                const float t = -sdot(n - l + 1, x.seg(l, l, n - l + 1), 1, x.seg(l, j, n - l + 1), 1) /
                                x(l, l);
                saxpy(n - l + 1, t, x.seg(l, l, n - l + 1), 1, x.seg(l, j, n - l + 1), 1);
            }
            E(j) = x(l, j);
        }
        if (wantu && l <= nct) {
            for (int32_t i = l; i <= n; ++i) u(i, l) = x(i, l);
        }
        if (l <= nrt) {
            E(l) = snrm2(p - l, eseg(lp1, p - l), 1);
            if (E(l) != 0.0f) {
                if (E(lp1) != 0.0f) E(l) = E(lp1) > 0.0f ? std::fabs(E(l)) : -std::fabs(E(l));
                sscal(p - l, 1.0f / E(l), eseg(lp1, p - l), 1);
                E(lp1) = 1.0f + E(lp1);
            }
            E(l) = -E(l);
            if (lp1 <= n && E(l) != 0.0f) {
                // work gathers the product of the trailing rows of x with the vector in e; the
                // second loop subtracts multiples of it from the columns. Both loops walk x along
                // its columns.
                for (int32_t i = lp1; i <= n; ++i) work[static_cast<std::size_t>(i - 1)] = 0.0f;
                for (int32_t j = lp1; j <= p; ++j) {
                    saxpy(n - l, E(j), x.seg(lp1, j, n - l), 1, wseg(lp1, n - l), 1);
                }
                for (int32_t j = lp1; j <= p; ++j) {
                    saxpy(n - l, -E(j) / E(lp1), wseg(lp1, n - l), 1, x.seg(lp1, j, n - l), 1);
                }
            }
            if (wantv) {
                for (int32_t i = lp1; i <= p; ++i) v(i, l) = E(i);
            }
        }
    }

    // The bidiagonal matrix of order m.
    int32_t m = std::min(p, n + 1);
    const int32_t nctp1 = nct + 1;
    const int32_t nrtp1 = nrt + 1;
    // Elements that no transformation reached are copied from x. For n = 3, p = 5 the order m is
    // 4: s(3) comes from x(3,3) and s(4) is 0, as x has no fourth row.
    if (nct < p) S(nctp1) = x(nctp1, nctp1);
    if (n < m) S(m) = 0.0f;
    if (nrtp1 < m) E(nrtp1) = x(nrtp1, m);
    // The rotations below read e(m) as the element past the block, so it must be 0. When m falls,
    // the new e(m) is the one the negligibility test has just zeroed.
    E(m) = 0.0f;

    if (wantu) {
        for (int32_t j = nctp1; j <= ncu; ++j) {
            for (int32_t i = 1; i <= n; ++i) u(i, j) = 0.0f;
            u(j, j) = 1.0f;
        }
        // Runs backwards because column l still holds its own transformation vector: it is applied
        // to the columns on its right and only then replaced by column l of the basis.
        for (int32_t l = nct; l >= 1; --l) {
            if (S(l) != 0.0f) {
                for (int32_t j = l + 1; j <= ncu; ++j) {
                    const float t =
                        -sdot(n - l + 1, u.seg(l, l, n - l + 1), 1, u.seg(l, j, n - l + 1), 1) / u(l, l);
                    saxpy(n - l + 1, t, u.seg(l, l, n - l + 1), 1, u.seg(l, j, n - l + 1), 1);
                }
                // Transformation l turns unit vector l into that vector minus the stored one,
                // hence the sign change and the added 1.
                sscal(n - l + 1, -1.0f, u.seg(l, l, n - l + 1), 1);
                u(l, l) = 1.0f + u(l, l);
                for (int32_t i = 1; i <= l - 1; ++i) u(i, l) = 0.0f;
            } else {
                for (int32_t i = 1; i <= n; ++i) u(i, l) = 0.0f;
                u(l, l) = 1.0f;
            }
        }
    }

    if (wantv) {
        for (int32_t l = p; l >= 1; --l) {
            const int32_t lp1 = l + 1;
            if (l <= nrt && E(l) != 0.0f) {
                for (int32_t j = lp1; j <= p; ++j) {
                    const float t =
                        -sdot(p - l, v.seg(lp1, l, p - l), 1, v.seg(lp1, j, p - l), 1) / v(lp1, l);
                    saxpy(p - l, t, v.seg(lp1, l, p - l), 1, v.seg(lp1, j, p - l), 1);
                }
            }
            for (int32_t i = 1; i <= p; ++i) v(i, l) = 0.0f;
            v(l, l) = 1.0f;
        }
    }

    // Implicit-shift QR on the bidiagonal matrix. The negligibility tests rely
    // on single-precision sums: an element is negligible when adding its
    // magnitude leaves the sum of its neighbours' magnitudes unchanged.
    const int32_t mm = m;
    int32_t iter = 0;
    while (m > 0) {
        if (iter >= kMaxQrSteps) {
            info = m;
            return;
        }
        int32_t l = 0;
        for (int32_t ll = m - 1; ll >= 1; --ll) {
            const float test = std::fabs(S(ll)) + std::fabs(S(ll + 1));
            const float ztest = test + std::fabs(E(ll));
            if (ztest == test) {
                E(ll) = 0.0f;
                l = ll;
                break;
            }
        }
        // Case 4 means e(m-1) is negligible and s(m) stands alone. Otherwise s is searched from
        // the bottom: a negligible value at m is case 1, one higher up is case 2, and none means a
        // QR step, case 3.
        int32_t kase;
        if (l == m - 1) {
            kase = 4;
        } else {
            int32_t ls = l;
            for (int32_t k = m; k >= l + 1; --k) {
                float test = 0.0f;
                if (k != m) test = test + std::fabs(E(k));
                if (k != l + 1) test = test + std::fabs(E(k - 1));
                const float ztest = test + std::fabs(S(k));
                if (ztest == test) {
                    S(k) = 0.0f;
                    ls = k;
                    break;
                }
            }
            if (ls == l) {
                kase = 3;
            } else if (ls == m) {
                kase = 1;
            } else {
                kase = 2;
                l = ls;
            }
        }
        // l is now the first row of the block to work on. In case 4 it equals m, and in case 2 the
        // negligible value sits at l-1.
        l = l + 1;

        float cs;
        float sn;
        switch (kase) {
        // Rotates column m against columns m-1 up to l, pushing e(m-1) upwards until it leaves the
        // block. Only columns are combined, so v changes and u does not.
        case 1: {  // deflate the negligible s(m)
            float f = E(m - 1);
            E(m - 1) = 0.0f;
            for (int32_t k = m - 1; k >= l; --k) {
                float t1 = S(k);
                srotg(t1, f, cs, sn);
                S(k) = t1;
                if (k != l) {
                    f = -sn * E(k - 1);
                    E(k - 1) = cs * E(k - 1);
                }
                if (wantv) srot(p, v.seg(1, k, p), 1, v.seg(1, m, p), 1, cs, sn);
            }
            break;
        }
        case 2: {  // split at the negligible s(l-1)
            float f = E(l - 1);
            E(l - 1) = 0.0f;
            for (int32_t k = l; k <= m; ++k) {
                float t1 = S(k);
                srotg(t1, f, cs, sn);
                S(k) = t1;
                f = -sn * E(k);
                E(k) = cs * E(k);
                if (wantu) srot(n, u.seg(1, k, n), 1, u.seg(1, l - 1, n), 1, cs, sn);
            }
            break;
        }
        case 3: {  // one QR step
            // Dividing by the largest magnitude keeps the squares below in range. scale cannot be
            // 0, as a zero s(m) would have gone to case 1.
            const float scale = std::max({std::fabs(S(m)), std::fabs(S(m - 1)), std::fabs(E(m - 1)),
                                          std::fabs(S(l)), std::fabs(E(l))});
            const float sm = S(m) / scale;
            const float smm1 = S(m - 1) / scale;
            const float emm1 = E(m - 1) / scale;
            const float sl = S(l) / scale;
            const float el = E(l) / scale;
            const float b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) * 0.5f;
            const float c = (sm * emm1) * (sm * emm1);
            float shift = 0.0f;
            // The root takes the sign of b, so the divisor does not cancel: b = 3, c = 16 gives 16
            // / (3 + 5) = 2, and b = -3 gives -2. With both zero it would be 0 / 0, so the shift
            // stays 0.
            if (!(b == 0.0f && c == 0.0f)) {
                shift = std::sqrt(b * b + c);
                if (b < 0.0f) shift = -shift;
                shift = c / (b + shift);
            }
            // The shift enters with a minus sign: the step is shifted by the
            // mirror image of the nearer eigenvalue about sm^2. It converges,
            // sometimes in more steps.
            float f = (sl + sm) * (sl - sm) - shift;
            float g = sl * el;
            // f and g carry the unwanted element down the block: the first rotation combines
            // columns k and k+1, the second rows k and k+1, and the last f becomes e(m-1).
            for (int32_t k = l; k <= m - 1; ++k) {
                srotg(f, g, cs, sn);
                if (k != l) E(k - 1) = f;
                f = cs * S(k) + sn * E(k);
                E(k) = cs * E(k) - sn * S(k);
                g = sn * S(k + 1);
                S(k + 1) = cs * S(k + 1);
                if (wantv) srot(p, v.seg(1, k, p), 1, v.seg(1, k + 1, p), 1, cs, sn);
                srotg(f, g, cs, sn);
                S(k) = f;
                f = cs * E(k) + sn * S(k + 1);
                S(k + 1) = cs * S(k + 1) - sn * E(k);
                g = sn * E(k + 1);
                E(k + 1) = cs * E(k + 1);
                // With n < p the block can have order n + 1, but u has no column n + 1, so k = n
                // is left out.
                if (wantu && k < n) srot(n, u.seg(1, k, n), 1, u.seg(1, k + 1, n), 1, cs, sn);
            }
            E(m - 1) = f;
            iter = iter + 1;
            break;
        }
        default: {  // s(l) converged: make it non-negative and sort it into place
            if (S(l) < 0.0f) {
                S(l) = -S(l);
                if (wantv) sscal(p, -1.0f, v.seg(1, l, p), 1);
            }
            // The values below are already in descending order, so moving the new one down until
            // it fits keeps them sorted. l != mm is tested first to keep s(l+1) within the
            // computed values.
            while (l != mm && S(l) < S(l + 1)) {
                std::swap(S(l), S(l + 1));
                if (wantv && l < p) sswap(p, v.seg(1, l, p), 1, v.seg(1, l + 1, p), 1);
                if (wantu && l < n) sswap(n, u.seg(1, l, n), 1, u.seg(1, l + 1, n), 1);
                l = l + 1;
            }
            iter = 0;
            m = m - 1;
            break;
        }
        }
    }
}

}  // namespace svd_math
