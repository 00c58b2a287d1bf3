// Singular value decomposition: the small cases worked by hand, the job code,
// non-convergence, and random and rank-deficient matrices against an
// independent double-precision one-sided Jacobi SVD.
#include "numerics/svd_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using fv = std::vector<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSentinel = -777.0f;

// Linear congruential generator, so a fixed seed gives the same matrix on every run. The unsigned
// product wraps modulo 2^64 by the rules of the language.
struct lcg {
    uint64_t s;
    double next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits; divided by 2^52 they lie in [0, 2), so the result lies
        // in [-1, 1) and fits a double exactly.
        return static_cast<double>(s >> 11) / 4503599627370496.0 - 1.0;
    }
};

// One call's sizes, input and outputs. The matrices are stored by columns with no gaps, u with n
// rows and v with p rows.
struct svd_run {
    int n, p, job;
    fv x, s, e, u, v, work;
    // Starts at a value no test expects, so a call that fails to set it is noticed.
    int32_t info = -99;
    // Number of columns of u to check, from the tens digit of job: above 1 gives min(n, p),
    // otherwise n. For a 3 x 2 matrix job 21 gives 2 and job 11 gives 3; job 111 also gives 3,
    // because the hundreds are dropped.
    int ncu() const { return (job % 100) / 10 > 1 ? std::min(n, p) : n; }
    // Indices count from 1 as in the formulas: with n = 2, U(1, 2) is element 2 of the array, the
    // top of the second column.
    float U(int i, int j) const { return u[static_cast<std::size_t>((j - 1) * n + i - 1)]; }
    float V(int i, int j) const { return v[static_cast<std::size_t>((j - 1) * p + i - 1)]; }
};

// x is n x p by columns; u and v come filled with a sentinel, u with n
// columns whatever the job, so that untouched columns can be seen.
svd_run run_ssvdc(int n, int p, const fv& x, int job) {
    // The arrays have the smallest sizes that ssvdc accepts. s has min(n + 1, p) entries, one more
    // than there are singular values when p > n.
    svd_run r{n, p, job, x,
              fv(static_cast<std::size_t>(std::min(n + 1, p)), kSentinel),
              fv(static_cast<std::size_t>(p), kSentinel),
              fv(static_cast<std::size_t>(n * n), kSentinel),
              fv(static_cast<std::size_t>(p * p), kSentinel),
              fv(static_cast<std::size_t>(n), 0.0f)};
    // The call works on r's own copy of x, so the caller can still compare the result with the
    // matrix it passed in.
    svd_math::ssvdc(r.x, n, n, p, r.s, r.e, r.u, n, r.v, p, r.work, job, r.info);
    return r;
}

// Strings the columns together into column-major storage: {1, 2, 3} and {4, 5, 7} become a 3 x 2
// matrix whose first row is 1, 4.
fv columns(std::initializer_list<fv> cols) {
    fv out;
    for (const auto& c : cols) out.insert(out.end(), c.begin(), c.end());
    return out;
}

TEST(Ssvdc, OneByOne) {
    const auto r = run_ssvdc(1, 1, {-3}, 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s[0], 3.0f);
    EXPECT_EQ(r.U(1, 1), 1.0f);
    // Singular values are not negative, so the sign goes into v: 1 * 3 * -1 = -3.
    EXPECT_EQ(r.V(1, 1), -1.0f);
}

TEST(Ssvdc, OneRowIsDeflated) {
    const auto r = run_ssvdc(1, 2, {3, 4}, 11);
    EXPECT_EQ(r.info, 0);
    // s has min(2, 2) = 2 entries although one row has a single singular value; the second must
    // end as 0. The first is sqrt(9 + 16) = 5, and 5 * (0.6, 0.8) gives the row back.
    EXPECT_EQ(r.s, (fv{5, 0}));
    EXPECT_EQ(r.e, (fv{0, 0}));
    EXPECT_EQ(r.U(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(r.V(1, 1), 0.6f);
    EXPECT_FLOAT_EQ(r.V(2, 1), 0.8f);
    EXPECT_FLOAT_EQ(r.V(1, 2), -0.8f);
    EXPECT_FLOAT_EQ(r.V(2, 2), 0.6f);
}

TEST(Ssvdc, OneColumn) {
    const auto r = run_ssvdc(2, 1, {3, 4}, 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s[0], 5.0f);
    // The signs of u and v belong together: 5 * -0.6 * -1 = 3 and 5 * -0.8 * -1 = 4. Job 11 also
    // fills the second column of u, at right angles to the first.
    EXPECT_FLOAT_EQ(r.U(1, 1), -0.6f);
    EXPECT_FLOAT_EQ(r.U(2, 1), -0.8f);
    EXPECT_FLOAT_EQ(r.U(1, 2), -0.8f);
    EXPECT_FLOAT_EQ(r.U(2, 2), 0.6f);
    EXPECT_EQ(r.V(1, 1), -1.0f);
}

TEST(Ssvdc, IdentityOfOrderFour) {
    fv x(16, 0.0f);
    for (int i = 0; i < 4; ++i) x[static_cast<std::size_t>(i * 5)] = 1.0f;
    const auto r = run_ssvdc(4, 4, x, 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s, (fv{1, 1, 1, 1}));
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            // A pair of singular vectors is fixed only up to a common sign, so this pins the signs
            // that the routine gives. They agree in u and v and cancel in the product, which is
            // the identity again.
            const float want = i != j ? 0.0f : (i == 4 ? 1.0f : -1.0f);
            EXPECT_EQ(r.U(i, j), want) << i << "," << j;
            EXPECT_EQ(r.V(i, j), want) << i << "," << j;
        }
    }
}

TEST(Ssvdc, DiagonalIsSortedWithItsVectors) {
    const auto r = run_ssvdc(3, 3, columns({{-2, 0, 0}, {0, 5, 0}, {0, 0, -3}}), 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s, (fv{5, 3, 2}));
    // Each column moves with its value: 5 belongs to row 2, 3 to row 3 and 2 to row 1. The
    // negative entries come back through opposite signs, as in 3 * 1 * -1 = -3 and 2 * -1 * 1 =
    // -2.
    const fv u = columns({{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}});
    const fv v = columns({{0, -1, 0}, {0, 0, -1}, {1, 0, 0}});
    EXPECT_EQ(fv(r.u.begin(), r.u.begin() + 9), u);
    EXPECT_EQ(r.v, v);
}

TEST(Ssvdc, ZeroMatrix) {
    const auto r = run_ssvdc(3, 3, fv(9, 0.0f), 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s, (fv{0, 0, 0}));
    // The first two zeros are negative zeros. They compare equal to 0, so the test above cannot
    // see this and signbit is needed. They must not count as negative values either, or columns of
    // v would change sign.
    EXPECT_TRUE(std::signbit(r.s[0]));
    EXPECT_TRUE(std::signbit(r.s[1]));
    const fv eye = columns({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(r.u, eye);
    EXPECT_EQ(r.v, eye);
}

TEST(Ssvdc, JobCodeSelectsTheVectors) {
    const fv x = columns({{1, 2, 3}, {4, 5, 7}});
    const auto ref = run_ssvdc(3, 2, x, 11);
    struct job_case { int job; bool u_written, v_written; };
    // The units digit asks for v and the tens digit for u; the hundreds digit of 111 changes
    // nothing.
    const job_case cases[] = {{0, false, false}, {1, false, true}, {10, true, false}, {11, true, true},
                              {111, true, true}, {21, true, true}};
    for (const auto& jc : cases) {
        SCOPED_TRACE(jc.job);
        const auto r = run_ssvdc(3, 2, x, jc.job);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.s, ref.s);  // the values do not depend on the vectors
        const bool u_untouched = std::all_of(r.u.begin(), r.u.end(), [](float f) { return f == kSentinel; });
        const bool v_untouched = std::all_of(r.v.begin(), r.v.end(), [](float f) { return f == kSentinel; });
        EXPECT_EQ(u_untouched, !jc.u_written);
        EXPECT_EQ(v_untouched, !jc.v_written);
        if (jc.v_written) {
            EXPECT_EQ(r.v, ref.v);
        }
    }
    // With n > p, job 21 fills p columns of u and job 11 all n.
    const auto r21 = run_ssvdc(3, 2, x, 21);
    // The first 6 entries are the 2 columns of 3 rows that job 21 writes; the third column must
    // still hold the sentinel.
    EXPECT_TRUE(std::all_of(r21.u.begin() + 6, r21.u.end(), [](float f) { return f == kSentinel; }));
    EXPECT_EQ(fv(r21.u.begin(), r21.u.begin() + 6), fv(ref.u.begin(), ref.u.begin() + 6));
    EXPECT_TRUE(std::none_of(ref.u.begin(), ref.u.end(), [](float f) { return f == kSentinel; }));
}

TEST(Ssvdc, WideMatrixLeavesTheReductionsValuesBeyondTheBidiagonal) {
    lcg g{3};
    fv x(14);
    for (auto& v : x) v = static_cast<float>(g.next());
    const auto r = run_ssvdc(2, 7, x, 11);
    EXPECT_EQ(r.info, 0);
    // With n = 2 and p = 7, s has min(3, 7) = 3 entries, of which the third is the extra one and
    // ends as 0.
    EXPECT_EQ(r.s[2], 0.0f);
    EXPECT_GT(r.s[0], r.s[1]);
    EXPECT_EQ(r.e[0], 0.0f);
    EXPECT_EQ(r.e[1], 0.0f);
    EXPECT_EQ(r.e[2], 0.0f);
    // These entries are written but not cleared, so their values are left open and just the loss
    // of the sentinel is checked.
    for (int k = 3; k < 7; ++k) EXPECT_NE(r.e[static_cast<std::size_t>(k)], kSentinel);
}

// A NaN is never found negligible: the QR steps run out and the whole
// unconverged part is reported.
TEST(Ssvdc, NaNEndsAfterThirtyStepsWithTheOrder) {
    for (int at = 0; at < 9; ++at) {
        SCOPED_TRACE(at);
        fv x = columns({{4, 1, 0.5f}, {1, 3, 0.25f}, {0.5f, 0.25f, 2}});
        x[static_cast<std::size_t>(at)] = kNaN;
        const auto r = run_ssvdc(3, 3, x, 11);
        // info is the number of values that did not converge, here the full order 3, wherever in
        // the matrix the NaN stands.
        EXPECT_EQ(r.info, 3);
        for (float s : r.s) EXPECT_TRUE(std::isnan(s));
    }
    // A single element has no off-diagonal part that must become negligible, so the call ends
    // normally and the NaN simply comes out as the value.
    const auto one = run_ssvdc(1, 1, {kNaN}, 11);
    EXPECT_EQ(one.info, 0);
    EXPECT_TRUE(std::isnan(one.s[0]));
}

TEST(Ssvdc, UnusableSizesAreRefusedBeforeAnythingIsWritten) {
    struct bad { const char* what; int n, p, ldx, ldu, ldv, job; std::size_t xlen, slen, elen, ulen, vlen, wlen; };
    // Each row spoils one condition of a valid 2 x 2 call, so a refusal can be traced to that
    // condition. The lengths in the valid fields are the exact minimum.
    const bad cases[] = {
        {"n = 0", 0, 2, 1, 1, 2, 11, 4, 2, 2, 4, 4, 2},
        {"p = 0", 2, 0, 2, 2, 1, 11, 4, 2, 2, 4, 4, 2},
        {"ldx < n", 2, 2, 1, 2, 2, 11, 4, 2, 2, 4, 4, 2},
        {"ldu < n", 2, 2, 2, 1, 2, 11, 4, 2, 2, 4, 4, 2},
        {"ldv < p", 2, 2, 2, 2, 1, 11, 4, 2, 2, 4, 4, 2},
        {"x short", 2, 2, 2, 2, 2, 11, 3, 2, 2, 4, 4, 2},
        {"s short", 2, 2, 2, 2, 2, 11, 4, 1, 2, 4, 4, 2},
        {"e short", 2, 2, 2, 2, 2, 11, 4, 2, 1, 4, 4, 2},
        {"u short", 2, 2, 2, 2, 2, 11, 4, 2, 2, 3, 4, 2},
        {"v short", 2, 2, 2, 2, 2, 11, 4, 2, 2, 4, 3, 2},
        {"work short", 2, 2, 2, 2, 2, 11, 4, 2, 2, 4, 4, 1},
    };
    for (const auto& b : cases) {
        SCOPED_TRACE(b.what);
        fv x(b.xlen, 1.0f), s(b.slen, kSentinel), e(b.elen, kSentinel), u(b.ulen, kSentinel),
            v(b.vlen, kSentinel), w(b.wlen, kSentinel);
        // Starts at neither 0 nor -1, so the refusal has to be written by the call.
        int32_t info = 5;
        svd_math::ssvdc(x, b.ldx, b.n, b.p, s, e, u, b.ldu, v, b.ldv, w, b.job, info);
        EXPECT_EQ(info, -1);
        EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float f) { return f == 1.0f; }));
        for (const fv* a : {&s, &e, &u, &v, &w}) {
            EXPECT_TRUE(std::all_of(a->begin(), a->end(), [](float f) { return f == kSentinel; }));
        }
    }
    // Without vectors their leading dimensions and arrays do not matter.
    fv x{1, 2, 3, 4}, s(2), e(2), w(2), none;
    int32_t info = 5;
    svd_math::ssvdc(x, 2, 2, 2, s, e, none, 0, none, 0, w, 0, info);
    EXPECT_EQ(info, 0);
}

// ---------------------------------------------------------------------------
// Against a double-precision reference

// Singular values by one-sided Jacobi rotations in double (Hestenes): the
// columns are made mutually orthogonal, their norms are the singular values.
std::vector<double> jacobi_singular_values(int n, int p, const fv& x) {
    // A wide matrix is worked on as its transpose, which has the same singular values. There are
    // then min(n, p) columns to rotate, and as many values are returned.
    const bool tall = n >= p;
    const int rows = tall ? n : p, cols = tall ? p : n;
    std::vector<std::vector<double>> w(static_cast<std::size_t>(cols), std::vector<double>(static_cast<std::size_t>(rows)));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < p; ++j) {
            const double v = x[static_cast<std::size_t>(j * n + i)];
            if (tall) w[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
            else w[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
        }
    }
    for (int sweep = 0; sweep < 60; ++sweep) {
        // Largest cosine between two columns met in this sweep. Once it is below 1e-15 the columns
        // count as orthogonal and the sweeps end; 60 is the upper limit.
        double off = 0;
        for (int i = 0; i < cols; ++i) {
            for (int j = i + 1; j < cols; ++j) {
                auto& a = w[static_cast<std::size_t>(i)];
                auto& b = w[static_cast<std::size_t>(j)];
                double alpha = 0, beta = 0, gamma = 0;
                for (int k = 0; k < rows; ++k) {
                    alpha += a[static_cast<std::size_t>(k)] * a[static_cast<std::size_t>(k)];
                    beta += b[static_cast<std::size_t>(k)] * b[static_cast<std::size_t>(k)];
                    gamma += a[static_cast<std::size_t>(k)] * b[static_cast<std::size_t>(k)];
                }
                // Skips pairs that are already orthogonal. The test for 0 also covers a column of
                // zeros, which would otherwise lead to a division by 0 in the next two statements.
                if (gamma == 0 || std::fabs(gamma) <= 1e-17 * std::sqrt(alpha * beta)) continue;
                off = std::max(off, std::fabs(gamma) / std::sqrt(alpha * beta));
                const double zeta = (beta - alpha) / (2 * gamma);
                // Smaller root of t^2 + 2 * zeta * t - 1 = 0, so the angle is at most 45 degrees.
                // With alpha = 1, beta = 2 and gamma = 1, zeta is 0.5 and t is 0.618, and the new
                // dot product is proportional to 0.618 + 0.618 - 1.236 = 0.
                const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
                const double c = 1 / std::sqrt(1 + t * t), s = c * t;
                for (int k = 0; k < rows; ++k) {
                    // Both old elements are needed for both new ones, so they are saved before
                    // either is overwritten.
                    const double ak = a[static_cast<std::size_t>(k)], bk = b[static_cast<std::size_t>(k)];
                    a[static_cast<std::size_t>(k)] = c * ak - s * bk;
                    b[static_cast<std::size_t>(k)] = s * ak + c * bk;
                }
            }
        }
        if (off < 1e-15) break;
    }
    std::vector<double> sv;
    for (const auto& col : w) {
        double s = 0;
        for (double v : col) s += v * v;
        sv.push_back(std::sqrt(s));
    }
    // Sorting through reverse iterators puts the largest first, the order in which ssvdc returns
    // its values.
    std::sort(sv.rbegin(), sv.rend());
    return sv;
}

// rank: how many singular values are non-zero in exact arithmetic.
void expect_decomposition(int n, int p, const fv& x, int job, int rank) {
    const auto r = run_ssvdc(n, p, x, job);
    // A failure here leaves just this helper; the calling test goes on with its next matrix.
    ASSERT_EQ(r.info, 0);
    const int k = std::min(n, p);
    const auto ref = jacobi_singular_values(n, p, x);
    const double s1 = ref[0];
    for (int i = 0; i < k; ++i) {
        const double want = ref[static_cast<std::size_t>(i)];
        const double got = r.s[static_cast<std::size_t>(i)];
        EXPECT_GE(got, 0.0);
        if (i > 0) {
            EXPECT_LE(got, r.s[static_cast<std::size_t>(i - 1)]);
        }
        // Relative to the value itself; values that are zero in exact
        // arithmetic can only be resolved relative to the largest one.
        if (i < rank) {
            EXPECT_NEAR(got, want, 1e-5 * want) << "s(" << i + 1 << ")";
        } else {
            EXPECT_LE(got, 2e-6 * s1) << "s(" << i + 1 << ")";
        }
    }
    // Columns of u beyond this number still hold the sentinel and would fail the test below.
    const int ncu = r.ncu();
    // Orthonormal columns of U and V.
    for (int a = 1; a <= ncu; ++a) {
        // The dot product is symmetric, so b starts at a. The pair a, a checks for unit length,
        // the others for right angles.
        for (int b = a; b <= ncu; ++b) {
            double d = 0;
            for (int i = 1; i <= n; ++i) d += static_cast<double>(r.U(i, a)) * r.U(i, b);
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 2e-6 * n) << "U " << a << "," << b;
        }
    }
    // v is checked in all its p columns, also for n < p, where those beyond min(n, p) have no
    // singular value of their own.
    for (int a = 1; a <= p; ++a) {
        for (int b = a; b <= p; ++b) {
            double d = 0;
            for (int i = 1; i <= p; ++i) d += static_cast<double>(r.V(i, a)) * r.V(i, b);
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 2e-6 * p) << "V " << a << "," << b;
        }
    }
    // X = sum of s(j) u_j v_j^T.
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= p; ++j) {
            double sum = 0;
            // Summed in double, so that the check adds hardly any rounding of its own to the float
            // results.
            for (int l = 1; l <= k; ++l) sum += static_cast<double>(r.s[static_cast<std::size_t>(l - 1)]) * r.U(i, l) * r.V(j, l);
            EXPECT_NEAR(sum, x[static_cast<std::size_t>((j - 1) * n + i - 1)], 2e-6 * s1 * std::max(n, p)) << i << "," << j;
        }
    }
}

TEST(Ssvdc, RandomMatricesAgainstDoublePrecision) {
    struct shape { int n, p; };
    const shape shapes[] = {{6, 4}, {4, 6}, {8, 8}, {10, 3}, {3, 10}, {2, 2}, {1, 5}, {5, 1}, {20, 12}};
    uint64_t seed = 100;
    for (const auto& sh : shapes) {
        for (int job : {11, 21}) {
            SCOPED_TRACE(testing::Message() << sh.n << "x" << sh.p << " job " << job);
            // The seed moves on for each shape and each job, so jobs 11 and 21 are run on
            // different matrices.
            lcg g{++seed};
            fv x(static_cast<std::size_t>(sh.n * sh.p));
            for (auto& v : x) v = static_cast<float>(g.next());
            expect_decomposition(sh.n, sh.p, x, job, std::min(sh.n, sh.p));
        }
    }
}

// X = B C with B n x rank and C rank x p: the trailing values vanish.
TEST(Ssvdc, RankDeficientMatricesAgainstDoublePrecision) {
    struct shape { int n, p, rank; };
    const shape shapes[] = {{7, 5, 3}, {5, 5, 2}, {4, 9, 1}, {9, 6, 4}, {6, 6, 5}};
    uint64_t seed = 500;
    for (const auto& sh : shapes) {
        SCOPED_TRACE(testing::Message() << sh.n << "x" << sh.p << " rank " << sh.rank);
        lcg g{++seed};
        std::vector<double> B(static_cast<std::size_t>(sh.n * sh.rank)), C(static_cast<std::size_t>(sh.rank * sh.p));
        for (auto& v : B) v = g.next();
        for (auto& v : C) v = g.next();
        fv x(static_cast<std::size_t>(sh.n * sh.p));
        for (int i = 0; i < sh.n; ++i) {
            for (int j = 0; j < sh.p; ++j) {
                double s = 0;
                for (int l = 0; l < sh.rank; ++l) s += B[static_cast<std::size_t>(l * sh.n + i)] * C[static_cast<std::size_t>(j * sh.rank + l)];
                // Rounding to float lifts the rank slightly, so the trailing values need not be
                // exactly 0. This is why expect_decomposition measures them against the largest
                // value.
                x[static_cast<std::size_t>(j * sh.n + i)] = static_cast<float>(s);
            }
        }
        expect_decomposition(sh.n, sh.p, x, 11, sh.rank);
    }
}

// The engine's use: job 1 on the symmetric normal matrix of a fit, order 48.
TEST(Ssvdc, NormalMatrixOfOrderFortyEight) {
    const int m = 120, n = 48;
    lcg g{77};
    std::vector<double> J(static_cast<std::size_t>(m * n));
    for (int j = 0; j < n; ++j) {
        // Column j is scaled by 10^(-j/24), from 1 down to about 0.011 for the last. The products
        // of columns then spread over about four powers of ten, which tests the small values too.
        for (int i = 0; i < m; ++i) J[static_cast<std::size_t>(j * m + i)] = g.next() * std::pow(10.0, -j / 24.0);
    }
    fv x(static_cast<std::size_t>(n * n));
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            double s = 0;
            // Element a, b is the dot product of columns a and b of J, so x is J^T J.
            for (int i = 0; i < m; ++i) s += J[static_cast<std::size_t>(a * m + i)] * J[static_cast<std::size_t>(b * m + i)];
            x[static_cast<std::size_t>(b * n + a)] = static_cast<float>(s);
        }
    }
    const auto r = run_ssvdc(n, n, x, 1);
    EXPECT_EQ(r.info, 0);
    EXPECT_TRUE(std::all_of(r.u.begin(), r.u.end(), [](float f) { return f == kSentinel; }));
    const auto ref = jacobi_singular_values(n, n, x);
    for (int i = 0; i < n; ++i) {
        // The reference starts from the same rounded float matrix, so the rounding of x does not
        // count as an error. The tolerance is relative to each value, the smallest included.
        EXPECT_NEAR(r.s[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], 1e-5 * ref[static_cast<std::size_t>(i)]) << i + 1;
    }
}

}  // namespace
