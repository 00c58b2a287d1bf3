// Ridge-regression inversion on linear residuals (closed-form minimiser),
// the packed Cholesky solver, the line search, the Broyden update and the
// Golub-Reinsch SVD against the shared LINPACK-style SVD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "inloop_inversion/inv_math.h"
#include "numerics/svd_math.h"
#include "tests/tem_physics/report_capture.h"

namespace {

namespace im = inloop_inversion::inv_math;
using minpack::mat_view;

// Dense solve by Gaussian elimination with pivoting, in double.
std::vector<double> solve(std::vector<double> M, std::vector<double> b, int n) {
    // Both callers pass a Gram matrix with a positive diagonal added, which is positive definite,
    // so the pivots are not zero. M and b are copies, so overwriting them leaves the callers'
    // arrays intact.
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(M[r * n + c]) > std::fabs(M[p * n + c])) p = r;
        for (int k = 0; k < n; ++k) std::swap(M[c * n + k], M[p * n + k]);
        std::swap(b[c], b[p]);
        for (int r = c + 1; r < n; ++r) {
            const double f = M[r * n + c] / M[c * n + c];
            // f is computed before this loop because its first step, k = c, clears the entry f
            // came from.
            for (int k = c; k < n; ++k) M[r * n + k] -= f * M[c * n + k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < n; ++k) s -= M[r * n + k] * x[k];
        x[r] = s / M[r * n + r];
    }
    return x;
}

TEST(InvMath, PackedCholeskySolvesASymmetricSystem) {
    const int n = 5;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> B(n * n), M(n * n, 0.0), b(n);
    for (auto& v : B) v = u(gen);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) M[i * n + j] += B[k * n + i] * B[k * n + j];
    // B^T B alone is only sure to be semi-definite; adding 0.5 lifts each eigenvalue to at least
    // 0.5, so the factorisation has to succeed.
    for (int i = 0; i < n; ++i) M[i * n + i] += 0.5;
    for (auto& v : b) v = u(gen);
    // The lower triangle row by row: 1-based element (i, j) lies at i(i-1)/2 + j - 1, so (3, 2) is
    // at index 4 of 15.
    std::vector<float> packed(n * (n + 1) / 2);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) packed[i * (i - 1) / 2 + j - 1] = static_cast<float>(M[(i - 1) * n + j - 1]);
    int32_t st = -1;
    // Replaces packed by its factor, which bllt0 needs; st starts at -1 so that the 0 must come
    // from this call.
    im::dllt0(n, n * (n + 1) / 2, packed, st);
    ASSERT_EQ(st, 0);
    std::vector<float> y(b.begin(), b.end());
    im::bllt0(n, n * (n + 1) / 2, packed, y);
    const auto ref = solve(M, b, n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(y[i], ref[i], 1.0E-4 * (1.0 + std::fabs(ref[i])));
    // The diagonal holds reciprocals: a 1 x 1 matrix 4 gives 1/2.
    std::vector<float> one{4.0f};
    im::dllt0(1, 1, one, st);
    EXPECT_EQ(one[0], 0.5f);
    // A non-positive pivot stops the factorisation.
    std::vector<float> bad{1.0f, 2.0f, 1.0f};  // [[1, 2], [2, 1]]
    // The first pivot is 1 and element (2, 1) is 2, so the second pivot is 1 - 2*2 = -3. A zero is
    // left in its diagonal place, index 2.
    im::dllt0(2, 3, bad, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(bad[2], 0.0f);
}

// Residuals d = G x - b in the form the inversion calls, with the objective to judge its answer
// by. The function returned by fn() holds a pointer to this object, which must outlive it.
struct linear {
    int m, n;
    std::vector<double> G, b;  // G row-major m x n
    im::resid_t fn() const {
        return [this](int32_t nn, std::span<const float> x, int32_t mm, std::span<float> d) {
            for (int i = 0; i < mm; ++i) {
                double s = -b[i];
                for (int j = 0; j < nn; ++j) s += G[i * n + j] * x[j];
                d[i] = static_cast<float>(s);
            }
        };
    }
    // Half of |G x - b|^2 + sum s_j x_j^2. Its gradient is (G^T G + diag s) x - G^T b, so the
    // normal equations in the ridge test give its minimum.
    double phi(const std::vector<float>& x, const std::vector<float>& s) const {
        double p = 0.0;
        for (int i = 0; i < m; ++i) {
            double r = -b[i];
            for (int j = 0; j < n; ++j) r += G[i * n + j] * x[j];
            p += r * r;
        }
        for (int j = 0; j < n; ++j) p += s[j] * double(x[j]) * x[j];
        return p / 2.0;
    }
};

TEST(InvMath, RidgeRegressionReachesTheClosedFormMinimiser) {
    im::data mem;
    linear L{8, 3, {}, {}};
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < L.m * L.n; ++i) L.G.push_back(u(gen));
    for (int i = 0; i < L.m; ++i) L.b.push_back(3.0 * u(gen));
    const std::vector<float> s{0.1f, 0.2f, 0.05f};
    // (G^T G + diag s) x = G^T b.
    std::vector<double> M(9, 0.0), rhs(3, 0.0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < L.m; ++k) M[i * 3 + j] += L.G[k * 3 + i] * L.G[k * 3 + j];
        M[i * 3 + i] += s[i];
        for (int k = 0; k < L.m; ++k) rhs[i] += L.G[k * 3 + i] * L.b[k];
    }
    const auto xstar = solve(M, rhs, 3);
    std::vector<float> xs(xstar.begin(), xstar.end());
    std::vector<float> x{0.0f, 0.0f, 0.0f}, d(8), A(8 * 3);
    float rms = 0.0f;
    int32_t st = -1;
    im::rr_inverse(mem, L.fn(), 20, 3, x, s, 8, d, mat_view(A, 8, 3), rms, st);
    EXPECT_EQ(st, 0);
    // The stopping rule (a decrease below 1 %) ends near the minimum.
    EXPECT_LT(L.phi(x, s), 1.01 * L.phi(xs, s));
    // The Jacobian of linear residuals is G exactly (steps of 0.1 on the first pass).
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(A[j * 8 + i], L.G[i * 3 + j], 1.0E-5);
    // rms describes the returned model.
    double pd = 0.0, pm = 0.0;
    for (int i = 0; i < 8; ++i) pd += double(d[i]) * d[i];
    for (int j = 0; j < 3; ++j) pm += s[j] * double(x[j]) * x[j];
    // The misfit is averaged over the 8 residuals and the penalty over the 3 parameters before the
    // root is taken.
    EXPECT_NEAR(rms, std::sqrt(pd / 8 + pm / 3), 1.0E-5 * rms);
}

TEST(InvMath, IterationLimitOneOnlyEvaluatesAndSizesAreChecked) {
    linear L{2, 1, {1.0, 2.0}, {1.0, 1.0}};
    int calls = 0;
    const im::resid_t f = [&](int32_t n, std::span<const float> x, int32_t m, std::span<float> d) {
        ++calls;
        L.fn()(n, x, m, d);
    };
    std::vector<float> x{2.0f}, s{0.0f}, d(2), A(2);
    float rms = 0.0f;
    int32_t st = -1;
    im::data mem;
    im::rr_inverse(mem, f, 1, 1, x, s, 2, d, mat_view(A, 2, 1), rms, st);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(st, 0);
    // At x = 2 the residuals are 2 - 1 = 1 and 4 - 1 = 3; s = 0 removes the penalty.
    EXPECT_FLOAT_EQ(rms, std::sqrt((1.0f + 9.0f) / 2.0f));
    EXPECT_EQ(x[0], 2.0f);
    // Cleared so that the count below belongs to the refused call alone.
    calls = 0;
    im::rr_inverse(mem, f, 5, 1, x, s, 3, d, mat_view(A, 2, 1), rms, st);  // m above A's rows
    EXPECT_EQ(st, 1);
    EXPECT_EQ(calls, 0);
}

TEST(InvMath, BacktrackQuadraticThenCubic) {
    im::data mem;
    // phi(l) = 1 - l + 2 l^2 along the step: slope -1, phi(1) = 2.
    float l1 = 0.0f;
    // The quadratic's minimum is -slope / (2 (phi(1) - phi(0) - slope)) = 1 / (2 (2 - 1 + 1)) =
    // 0.25.
    im::rr_backtrack(mem, 1, 1.0f, -1.0f, 1.0f, 2.0f, l1);
    EXPECT_FLOAT_EQ(l1, 0.25f);  // the quadratic's minimum, inside [0.1, 0.5]
    // A cubic through phi(1) = 2 and phi(0.25) = 1.2 with slope -1: its minimiser.
    float l2 = 0.0f;
    // The earlier point, phi(1) = 2, is not an argument here; it is carried over in mem, so this
    // call has to follow the first one.
    im::rr_backtrack(mem, 2, 1.0f, -1.0f, 0.25f, 1.2f, l2);
    const double r1 = 1.2 - 1.0 + 0.25, r2 = 2.0 - 1.0 + 1.0;
    const double a = (r1 / 0.0625 - r2 / 1.0) / (0.25 - 1.0);
    const double b = (0.25 * r2 / 1.0 - 1.0 * r1 / 0.0625) / (0.25 - 1.0);
    // With r1 = 0.45 and r2 = 2, a is about -6.93 and b about 8.93, which gives t near 0.060. That
    // lies inside the bounds below, so the clamp leaves it unchanged.
    const double t = (-b + std::sqrt(std::fabs(b * b + 3.0 * a))) / (3.0 * a);
    EXPECT_NEAR(l2, std::max(std::min(t, 0.8), 0.025), 1.0E-6);
}

TEST(InvMath, BroydenUpdateMeetsTheSecantEquation) {
    std::vector<float> A{1, 2, 3, 4, 5, 6};  // 3 x 2
    const std::vector<float> dx{0.5f, -1.0f}, dy{1.0f, 2.0f, -1.0f};
    // A is stored by columns, (1, 2, 3) and (4, 5, 6). Before the update A dx is (-3.5, -4, -4.5),
    // far from dy, so each row has to change.
    im::broyden_update(2, dx, 3, dy, mat_view(A, 3, 2));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(A[i] * dx[0] + A[3 + i] * dx[1], dy[i], 1.0E-6);
}

class Svdcmp : public tem_test::ReportTest {};

TEST_F(Svdcmp, AgreesWithTheSharedSvd) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (auto [m, n] : {std::pair{6, 4}, std::pair{5, 5}, std::pair{20, 20}, std::pair{9, 1}}) {
        SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n));
        std::vector<float> a0(m * n);
        for (auto& v : a0) v = u(gen);
        // svdcmp overwrites a with U, so a0 is kept for the shared SVD and for the reconstruction
        // check.
        std::vector<float> a = a0, w(n), v(n * n);
        im::svdcmp(a, m, n, m, n, w, v);
        // The shared SVD's singular values (sorted) as the set.
        std::vector<float> x = a0, s(std::min(m + 1, n)), e(n), uu(m * m), vv(n * n), work(m);
        int32_t info = -1;
        svd_math::ssvdc(x, m, m, n, s, e, uu, m, vv, n, work, 0, info);
        ASSERT_EQ(info, 0);
        // w comes in no fixed order, and w[k] belongs to column k of a and v. A copy is sorted so
        // that this pairing survives for the product below.
        std::vector<float> ws = w;
        std::sort(ws.begin(), ws.end(), std::greater<>());
        for (int k = 0; k < n; ++k) {
            EXPECT_GE(w[k], 0.0f);
            EXPECT_NEAR(ws[k], s[k], 1.0E-5f * s[0]) << k;
        }
        // U diag(w) V^T = A; U and V have orthonormal columns.
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j) {
                double r = 0.0;
                // Both factors are column-major: a[k * m + i] is U(i, k) and v[k * n + j] is V(j,
                // k).
                for (int k = 0; k < n; ++k) r += double(a[k * m + i]) * w[k] * v[k * n + j];
                EXPECT_NEAR(r, a0[j * m + i], 1.0E-5 * s[0]);
            }
        for (int p = 0; p < n; ++p)
            for (int q = 0; q < n; ++q) {
                double uu2 = 0.0, vv2 = 0.0;
                for (int i = 0; i < m; ++i) uu2 += double(a[p * m + i]) * a[q * m + i];
                for (int i = 0; i < n; ++i) vv2 += double(v[p * n + i]) * v[q * n + i];
                EXPECT_NEAR(uu2, p == q ? 1.0 : 0.0, 1.0E-5);
                EXPECT_NEAR(vv2, p == q ? 1.0 : 0.0, 1.0E-5);
            }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Svdcmp, RankDeficientAndZeroMatrices) {
    // Rank 1: one non-zero singular value; unsorted order is allowed.
    std::vector<float> a{1, 2, 3, 2, 4, 6, -1, -2, -3}, w(3), v(9);
    im::svdcmp(a, 3, 3, 3, 3, w, v);
    std::sort(w.begin(), w.end());
    EXPECT_NEAR(w[2], std::sqrt(14.0f * 6.0f), 1.0E-5f);
    EXPECT_NEAR(w[0], 0.0f, 1.0E-5f);
    EXPECT_NEAR(w[1], 0.0f, 1.0E-5f);
    // wz starts at -1, so the zeros checked below must have been written by the call.
    std::vector<float> z(4, 0.0f), wz(2, -1.0f), vz(4);
    im::svdcmp(z, 2, 2, 2, 2, wz, vz);
    EXPECT_EQ(wz[0], 0.0f);
    EXPECT_EQ(wz[1], 0.0f);
}

TEST_F(Svdcmp, SizesOutsideItsStorageAreRefused) {
    // The fill values 1 and 7 show afterwards that a refused call left a and w untouched. The
    // first call exceeds 20 columns; the second has fewer rows than columns.
    std::vector<float> a(21 * 21, 1.0f), w(21, 7.0f), v(21 * 21, 7.0f);
    im::svdcmp(a, 21, 21, 21, 21, w, v);
    im::svdcmp(a, 2, 3, 2, 3, w, v);
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (std::vector<std::string>{"SVDCMP.ERROR:", "M=21, N=21 (N must be 1..20, M >= N)"}));
    EXPECT_EQ(r[1][1], "M=2, N=3 (N must be 1..20, M >= N)");
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(w[0], 7.0f);
}

}  // namespace
