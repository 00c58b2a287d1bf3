// Euclidean norms, QR factorisation with column pivoting and the damped
// least-squares step (lmpar, qrsolv), against hand-computed cases and
// double-precision references.
#include "numerics/minpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using minpack::mat_view;
using dmat = std::vector<std::vector<double>>;  // dmat[i][j], 0-based

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Small deterministic generator, the same on every platform.
struct lcg {
    // The whole state is this one word. Multiplication and addition wrap modulo 2^64, which is
    // well defined for unsigned types, so a given seed yields the same sequence everywhere.
    uint64_t s;
    double next() {  // uniform in [-1, 1)
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits, which a double holds exactly. Dividing by 2^52 gives a
        // value in [0, 2), and subtracting 1 moves it to [-1, 1).
        return static_cast<double>(s >> 11) / 4503599627370496.0 - 1.0;
    }
};

// Entries are drawn one after another into contiguous storage, which at() reads column by column.
// The same m, n and seed reproduce the same matrix.
std::vector<float> random_matrix(int m, int n, uint64_t seed) {
    lcg g{seed};
    std::vector<float> a(static_cast<std::size_t>(m * n));
    for (auto& v : a) v = static_cast<float>(g.next());
    return a;
}

double at(const std::vector<float>& a, int m, int i, int j) {  // 1-based
    // Storage is column-major with m rows per column: for m = 4, element (2, 3) sits at index 2 *
    // 4 + 2 - 1 = 9. Returning double makes the callers' sums of products accumulate in double.
    return a[static_cast<std::size_t>((j - 1) * m + i - 1)];
}

// Solves the dense system M y = r in double by Gaussian elimination with
// partial pivoting.
std::vector<double> solve(dmat M, std::vector<double> r) {
    // M and r are taken by value because elimination overwrites both. M must be nonsingular, since
    // the pivots are used as divisors.
    const std::size_t n = r.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i) {
            // The strict comparison keeps the upper row on a tie. Choosing the largest magnitude
            // keeps the multipliers f at 1 or below, which limits the growth of rounding errors.
            if (std::fabs(M[i][k]) > std::fabs(M[p][k])) p = i;
        }
        std::swap(M[k], M[p]);
        std::swap(r[k], r[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            // The multiplier has to be taken before the inner loop, which starts at column k and
            // so overwrites M[i][k].
            const double f = M[i][k] / M[k][k];
            for (std::size_t j = k; j < n; ++j) M[i][j] -= f * M[k][j];
            r[i] -= f * r[k];
        }
    }
    std::vector<double> y(n);
    // Testing before decrementing lets the unsigned index run from n - 1 down to 0 without
    // wrapping, and an empty system skips the loop.
    for (std::size_t k = n; k-- > 0;) {
        double s = r[k];
        for (std::size_t j = k + 1; j < n; ++j) s -= M[k][j] * y[j];
        y[k] = s / M[k][k];
    }
    return y;
}

// ---------------------------------------------------------------------------
// Norms

TEST(Vecnorm, ClosedFormsAcrossTheThreeRanges) {
    // A rel of 0 asks for exact equality in float; any other value is a tolerance relative to
    // want.
    struct norm_case { std::vector<float> x; double want; double rel; };
    const norm_case cases[] = {
        {{}, 0.0, 0},
        {{-3.0f}, 3.0, 0},
        {{3.0f, 4.0f}, 5.0, 0},
        {{3e30f, 4e30f}, 5e30, 1e-7},        // no overflow
        {{3e-25f, 4e-25f}, 5e-25, 1e-7},     // no underflow to zero
        {{1e20f, 1e-30f}, 1e20, 0},          // tiny left out beside a large one
        {{1e-21f, 3.0f, 4.0f}, 5.0, 0},
        {{1e-20f, 1e-19f}, 1.00498756e-19, 1e-6},  // sum of squares below the small magnitude
        {{1e-20f, 1e-10f}, 1e-10, 1e-7},           // sum of squares above it
        {{-2e19f, 1.0f, 0.0f}, 2e19, 1e-7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.x.size() << " want " << c.want);
        const float got = minpack::vecnorm(static_cast<int32_t>(c.x.size()), c.x);
        if (c.rel == 0) {
            // want is rounded to float first, because a decimal such as 1e20 has a different
            // nearest value in float than in double and a direct comparison would fail.
            EXPECT_EQ(got, static_cast<float>(c.want));
        } else {
            EXPECT_NEAR(got, c.want, c.rel * c.want);
        }
    }
    // A NaN has to reach the result both among moderate values and beside a large element, where
    // small elements may be left out of the sum.
    const std::vector<float> withnan{1.0f, kNaN, 2.0f};
    EXPECT_TRUE(std::isnan(minpack::vecnorm(3, withnan)));
    const std::vector<float> nanlarge{1e30f, kNaN};
    EXPECT_TRUE(std::isnan(minpack::vecnorm(2, nanlarge)));
    // Only the first n elements are read.
    EXPECT_EQ(minpack::vecnorm(1, withnan), 1.0f);
}

TEST(Vecnorm, MatchesDoubleOnVectorsSpanningTheRange) {
    lcg g{7};
    for (int trial = 0; trial < 50; ++trial) {
        // Lengths cycle through 1 to 17, so the 50 trials cover every length at least twice.
        const int n = 1 + trial % 17;
        std::vector<float> x(static_cast<std::size_t>(n));
        double ref = 0;
        for (auto& v : x) {
            // magnitudes from 1e-30 to 1e30
            v = static_cast<float>(g.next() * std::pow(10.0, 30 * g.next()));
        }
        // Dividing by the largest magnitude makes every ratio at most 1 and one of them exactly 1,
        // so the reference sum lies between 1 and n however widely the elements are spread.
        double scale = 0;
        for (float v : x) scale = std::max(scale, std::fabs(static_cast<double>(v)));
        for (float v : x) ref += (v / scale) * (v / scale);
        ref = scale * std::sqrt(ref);
        EXPECT_NEAR(minpack::vecnorm(n, x), ref, 4e-7 * ref) << "trial " << trial;
        EXPECT_NEAR(minpack::vecnorm0(n, x), ref, 4e-7 * ref) << "trial " << trial;
    }
}

TEST(Vecnorm0, SmallCases) {
    const std::vector<float> empty;
    EXPECT_EQ(minpack::vecnorm0(0, empty), 0.0f);
    // A negative length counts as an empty vector and gives 0.
    EXPECT_EQ(minpack::vecnorm0(-2, empty), 0.0f);
    const std::vector<float> one{-2.5f};
    EXPECT_EQ(minpack::vecnorm0(1, one), 2.5f);
    const std::vector<float> zeros{0.0f, 0.0f};
    EXPECT_EQ(minpack::vecnorm0(2, zeros), 0.0f);
    const std::vector<float> withnan{3.0f, kNaN, 4.0f};  // NaN passed over
    // The two numbers left form a 3-4-5 triangle, so the result is exactly 5. vecnorm differs
    // here: it returns NaN when an element it reads is NaN.
    EXPECT_EQ(minpack::vecnorm0(3, withnan), 5.0f);
    const std::vector<float> big{3e30f, 4e30f};
    // The squares, near 1e61, are far beyond the float range, so this passes only if the sum is
    // scaled or kept in a wider type.
    EXPECT_FLOAT_EQ(minpack::vecnorm0(2, big), 5e30f);
}

// ---------------------------------------------------------------------------
// QR factorisation

struct qr_out {
    // After the factorisation this holds the reflector vectors on and below the diagonal and R
    // strictly above it, column-major with m rows.
    std::vector<float> a;
    // 1-based: entry j names the input column that ended up in position j. It keeps the fill value
    // when pivoting is off.
    std::vector<int32_t> ipvt;
    // rdiag is the diagonal of R, kept apart because the reflectors occupy the diagonal of a.
    // acnorm holds the input column norms in input order, not pivoted order.
    std::vector<float> rdiag, acnorm;
};

qr_out run_qrfac(int m, int n, std::vector<float> a, bool pivot, int32_t ipvt_fill = -7) {
    // Outputs are prefilled with values that no correct result would contain (-7 for an index, -9
    // for a norm), so an entry left unwritten shows up in the comparisons.
    qr_out o{std::move(a), std::vector<int32_t>(static_cast<std::size_t>(n), ipvt_fill),
             std::vector<float>(static_cast<std::size_t>(n), -9.0f),
             std::vector<float>(static_cast<std::size_t>(n), -9.0f)};
    // The factorisation overwrites o.a in place. Since a came in by value, a caller that passes a
    // named matrix still has the original to check against.
    minpack::qrfac(m, n, mat_view(o.a, std::max(m, 0), n), pivot, o.ipvt, o.rdiag, o.acnorm);
    return o;
}

TEST(Qrfac, HandComputedCases) {
    {  // single column (3, 4)
        const auto o = run_qrfac(2, 1, {3, 4}, true);
        EXPECT_EQ(o.acnorm, (std::vector<float>{5}));
        EXPECT_EQ(o.rdiag, (std::vector<float>{-5}));
        EXPECT_EQ(o.ipvt, (std::vector<int32_t>{1}));
        // The column is divided by its norm 5, giving (0.6, 0.8), and 1 is added to the first
        // entry. The diagonal of R takes the opposite sign to the leading entry, hence -5.
        EXPECT_EQ(o.a, (std::vector<float>{1.6f, 0.8f}));
    }
    {  // the larger second column is brought forward
        const auto o = run_qrfac(2, 2, {1, 0, 0, 2}, true);
        EXPECT_EQ(o.ipvt, (std::vector<int32_t>{2, 1}));
        EXPECT_EQ(o.rdiag, (std::vector<float>{-2, 1}));
        EXPECT_EQ(o.acnorm, (std::vector<float>{1, 2}));  // input order
        // Column (0, 2) goes first and becomes (0, 1) + (1, 0) = (1, 1). Reflecting (1, 0) with it
        // gives (0, -1), so R(1, 2) = 0. The remaining -1 is normalised with its own sign to 1,
        // plus 1 makes 2, and rdiag(2) = 1.
        EXPECT_EQ(o.a, (std::vector<float>{1, 1, 0, 2}));
    }
    for (bool pivot : {true, false}) {  // equal columns: the tie keeps the order
        SCOPED_TRACE(pivot);
        const auto o = run_qrfac(2, 2, {1, 0, 1, 0}, pivot);
        EXPECT_EQ(o.rdiag, (std::vector<float>{-1, 0}));
        // The first reflector is (2, 0). Applied to the second column it subtracts (1 * 2) / 2 = 1
        // times the vector, so 1 becomes 1 - 2 = -1 and nothing is left below for a second step.
        EXPECT_EQ(o.a, (std::vector<float>{2, 0, -1, 0}));
        EXPECT_EQ(o.ipvt, (pivot ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{-7, -7}));
    }
    {  // all zero
        // A zero column gets no reflector, so nothing is divided by its zero norm and the zeros
        // stay in place.
        const auto o = run_qrfac(3, 3, std::vector<float>(9, 0.0f), true);
        EXPECT_EQ(o.a, std::vector<float>(9, 0.0f));
        EXPECT_EQ(o.acnorm, std::vector<float>(3, 0.0f));
        EXPECT_EQ(o.rdiag, std::vector<float>(3, 0.0f));
        EXPECT_EQ(o.ipvt, (std::vector<int32_t>{1, 2, 3}));
    }
    {  // one row, two columns: rdiag(2) is bookkeeping, not part of R
        const auto o = run_qrfac(1, 2, {3, 4}, true);
        EXPECT_EQ(o.ipvt, (std::vector<int32_t>{2, 1}));
        EXPECT_EQ(o.rdiag[0], -4.0f);
        // The 4 comes first and is stored as 4/4 + 1 = 2. The other entry becomes 3 - (2 * 3 / 2)
        // * 2 = -3, which is R(1, 2).
        EXPECT_EQ(o.a, (std::vector<float>{2, -3}));
    }
    {  // no columns: nothing written
        const auto o = run_qrfac(2, 0, {5, 6}, true);
        EXPECT_EQ(o.a, (std::vector<float>{5, 6}));
    }
    {  // no rows: zero norms, identity permutation, no step
        std::vector<float> a;
        std::vector<int32_t> ipvt(2, -7);
        std::vector<float> rdiag(2, -9), acnorm(2, -9);
        minpack::qrfac(0, 2, mat_view(a, 0, 2), true, ipvt, rdiag, acnorm);
        EXPECT_EQ(ipvt, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(rdiag, std::vector<float>(2, 0.0f));
        EXPECT_EQ(acnorm, std::vector<float>(2, 0.0f));
    }
}

// Rebuilds Q = H1 ... Hp from the stored reflectors in double.
dmat build_q(const qr_out& o, int m, int n) {
    dmat Q(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(m), 0.0));
    for (int i = 0; i < m; ++i) Q[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
    const int p = std::min(m, n);
    // Q = H1 (H2 (... Hp)): apply the reflectors to the identity from the right.
    for (int j = 1; j <= p; ++j) {
        // Each reflector is H = I - v v^T / v(j), with v stored from row j down, because the
        // stored scaling makes v^T v = 2 v(j). For (1.6, 0.8) that is 3.2 = 2 * 1.6. A zero head
        // marks a column that needed no reflection, so H is the identity.
        const double vjj = at(o.a, m, j, j);
        if (vjj == 0.0) continue;
        for (int r = 0; r < m; ++r) {
            double s = 0;
            for (int i = j; i <= m; ++i) s += Q[static_cast<std::size_t>(r)][static_cast<std::size_t>(i - 1)] * at(o.a, m, i, j);
            // s is the product of row r with v and must be complete before the next loop changes
            // that row.
            const double t = s / vjj;
            for (int i = j; i <= m; ++i) Q[static_cast<std::size_t>(r)][static_cast<std::size_t>(i - 1)] -= t * at(o.a, m, i, j);
        }
    }
    return Q;
}

double r_elem(const qr_out& o, int m, int i, int j) {  // R(i, j), 1-based
    if (i > j) return 0.0;
    // The diagonal has to come from rdiag, as a(j, j) holds the head of the reflector.
    if (i == j) return o.rdiag[static_cast<std::size_t>(j - 1)];
    return at(o.a, m, i, j);
}

void expect_factorisation(int m, int n, const std::vector<float>& a0, const qr_out& o, bool pivot) {
    const auto Q = build_q(o, m, n);
    // The largest input magnitude sets the scale for the reconstruction tolerance below.
    double anorm = 0;
    for (float v : a0) anorm = std::max(anorm, std::fabs(static_cast<double>(v)));
    // Q orthogonal.
    for (int i = 0; i < m; ++i) {
        for (int k = 0; k < m; ++k) {
            double s = 0;
            for (int r = 0; r < m; ++r) s += Q[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] * Q[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
            EXPECT_NEAR(s, i == k ? 1.0 : 0.0, 1e-6);
        }
    }
    // A P = Q R, with R the upper trapezoid of the first min(m, n) rows.
    const int p = std::min(m, n);
    for (int j = 1; j <= n; ++j) {
        // Column j of A P is input column ipvt(j). Without pivoting ipvt still holds its fill
        // value and must not be used as an index.
        const int col = pivot ? o.ipvt[static_cast<std::size_t>(j - 1)] : j;
        for (int i = 1; i <= m; ++i) {
            double s = 0;
            // R is zero below its diagonal and has p rows, so terms beyond min(j, p) contribute
            // nothing.
            for (int k = 1; k <= std::min(j, p); ++k) s += Q[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)] * r_elem(o, m, k, j);
            EXPECT_NEAR(s, at(a0, m, i, col), 2e-6 * anorm * m) << "(" << i << "," << j << ")";
        }
    }
    // Column norms of the input, in input order.
    for (int j = 1; j <= n; ++j) {
        double s = 0;
        for (int i = 1; i <= m; ++i) s += at(a0, m, i, j) * at(a0, m, i, j);
        EXPECT_NEAR(o.acnorm[static_cast<std::size_t>(j - 1)], std::sqrt(s), 4e-7 * std::sqrt(s));
    }
    if (pivot) {
        std::vector<int32_t> sorted = o.ipvt;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the pivot indices must read 1, 2, ..., n; a repeated or missing column would
        // break the sequence.
        for (int j = 1; j <= n; ++j) EXPECT_EQ(sorted[static_cast<std::size_t>(j - 1)], j);
        for (int j = 2; j <= p; ++j) {
            // Greedy pivoting makes the diagonal magnitudes non-increasing, and the factor allows
            // for rounding between nearly equal ones. The check stops at p because later rdiag
            // entries are not part of R.
            EXPECT_GE(std::fabs(o.rdiag[static_cast<std::size_t>(j - 2)]) * (1 + 1e-6), std::fabs(o.rdiag[static_cast<std::size_t>(j - 1)]));
        }
    }
}

TEST(Qrfac, RandomMatricesFactoriseAsAPEqualsQR) {
    struct shape { int m, n; };
    // Tall, square, wide, single-column and single-row shapes; in the wide ones the steps run out
    // of rows before columns.
    const shape shapes[] = {{7, 4}, {5, 5}, {3, 6}, {12, 1}, {1, 3}};
    uint64_t seed = 11;
    for (const auto& s : shapes) {
        for (bool pivot : {true, false}) {
            SCOPED_TRACE(testing::Message() << s.m << "x" << s.n << (pivot ? " pivoting" : ""));
            const auto a0 = random_matrix(s.m, s.n, ++seed);
            const auto o = run_qrfac(s.m, s.n, a0, pivot);
            expect_factorisation(s.m, s.n, a0, o, pivot);
        }
    }
}

// Greedy pivot order and |R(j,j)| of a double-precision Householder QR that
// recomputes every remaining column norm exactly at each step.
void reference_pivoted_qr(int m, int n, const std::vector<float>& a0, std::vector<int32_t>& order,
                          std::vector<double>& rdiag) {
    dmat A(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n)));
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) A[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = at(a0, m, i, j);
    }
    order.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) order[static_cast<std::size_t>(j)] = j + 1;
    // Entries past min(m, n) stay zero, as no step is taken for them.
    rdiag.assign(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < std::min(m, n); ++j) {
        int best = j;
        // Starting below any possible squared norm means that a zero column is still accepted as
        // best, leaving bestnorm at 0 rather than -1 for the square root. The strict comparison
        // gives ties to the leftmost column.
        double bestnorm = -1;
        for (int k = j; k < n; ++k) {
            double s = 0;
            for (int i = j; i < m; ++i) s += A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            if (s > bestnorm) { bestnorm = s; best = k; }
        }
        for (auto& row : A) std::swap(row[static_cast<std::size_t>(j)], row[static_cast<std::size_t>(best)]);
        std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(best)]);
        const double nrm = std::sqrt(bestnorm);
        rdiag[static_cast<std::size_t>(j)] = nrm;
        // The largest remaining norm is zero, so all remaining columns are zero from row j down
        // and vv would be zero as a divisor.
        if (nrm == 0) continue;
        std::vector<double> v(static_cast<std::size_t>(m), 0.0);
        // alpha takes the sign of the pivot entry so that adding it cannot cancel. For (3, 4),
        // alpha = 5 gives v = (8, 4) and vv = 80; then s = 40, and subtracting 2 * 40 / 80 = 1
        // times v leaves (-5, 0).
        const double alpha = A[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] < 0 ? -nrm : nrm;
        for (int i = j; i < m; ++i) v[static_cast<std::size_t>(i)] = A[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        v[static_cast<std::size_t>(j)] += alpha;
        double vv = 0;
        for (int i = j; i < m; ++i) vv += v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
        for (int k = j; k < n; ++k) {
            double s = 0;
            for (int i = j; i < m; ++i) s += v[static_cast<std::size_t>(i)] * A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            for (int i = j; i < m; ++i) A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] -= 2 * s / vv * v[static_cast<std::size_t>(i)];
        }
    }
}

// Nearly dependent columns: once the pivot column is taken out, what is left of
// its near-twins has cancelled almost entirely, and the cheap norm update alone
// would no longer rank the remaining columns correctly.
TEST(Qrfac, NearlyDependentColumnsArePivotedByTheirTrueRemainingNorms) {
    const int m = 6, n = 4;
    const double c[6] = {1, 2, 3, 4, 5, 6};
    const double d1[6] = {1, -1, 1, -1, 1, -1};
    const double d2[6] = {1, 1, -1, -1, 0, 0};
    const double d3[6] = {0, 0, 1, 1, -1, -1};
    std::vector<float> a0(static_cast<std::size_t>(m * n));
    for (int i = 0; i < m; ++i) {
        // The base column has norm sqrt(91), about 9.5, while the added parts have norm at most
        // 3e-3 * sqrt(6), about 7e-3. Once the common direction is removed, the ranking rests on
        // those small parts.
        a0[static_cast<std::size_t>(i)] = static_cast<float>(c[i]);
        a0[static_cast<std::size_t>(m + i)] = static_cast<float>(c[i] + 3e-3 * d1[i]);
        a0[static_cast<std::size_t>(2 * m + i)] = static_cast<float>(0.9997 * c[i] + 2e-3 * d2[i]);
        a0[static_cast<std::size_t>(3 * m + i)] = static_cast<float>(1.0001 * c[i] + 2.5e-3 * d3[i]);
    }
    std::vector<int32_t> order;
    std::vector<double> rd;
    reference_pivoted_qr(m, n, a0, order, rd);
    const auto o = run_qrfac(m, n, a0, true);
    EXPECT_EQ(o.ipvt, order);
    for (int j = 0; j < n; ++j) {
        // Signs differ between the two factorisations, so magnitudes are compared. The tolerance
        // is loose because float rounding on entries of size 1 to 6 weighs heavily against
        // remainders of a few thousandths.
        EXPECT_NEAR(std::fabs(o.rdiag[static_cast<std::size_t>(j)]), rd[static_cast<std::size_t>(j)], 2e-3 * rd[static_cast<std::size_t>(j)]) << j + 1;
    }
    expect_factorisation(m, n, a0, o, true);
}

// ---------------------------------------------------------------------------
// qrsolv and lmpar

// R, its permutation and Q^T b from qrfac, arranged as the minimisers pass
// them: R in the upper triangle with its diagonal from rdiag.
struct step_problem {
    int m, n;
    std::vector<float> a0;   // the matrix A (m x n)
    std::vector<double> b;   // right-hand side (m)
    // Column-major with n rows per column, unlike the m-row storage that qrfac leaves.
    std::vector<float> r;    // n x n
    std::vector<int32_t> ipvt;
    // The first n components of Q^T b, in the order of R's rows.
    std::vector<float> qtb;
};

step_problem make_step_problem(int m, int n, uint64_t seed) {
    // Needs m >= n, since an n x n triangle is read from the factored matrix and n columns of Q
    // are used below.
    step_problem sp{m, n, random_matrix(m, n, seed), {}, {}, {}, {}};
    // A separate seed keeps the right-hand side from repeating the numbers that filled the matrix.
    lcg g{seed + 1000};
    for (int i = 0; i < m; ++i) sp.b.push_back(g.next());
    const auto o = run_qrfac(m, n, sp.a0, true);
    const auto Q = build_q(o, m, n);
    sp.r.assign(static_cast<std::size_t>(n * n), 0.0f);
    for (int j = 1; j <= n; ++j) {
        // Copies R from m-row to n-row storage and puts rdiag on the diagonal. The strict lower
        // triangle stays zero.
        for (int i = 1; i <= j; ++i) sp.r[static_cast<std::size_t>((j - 1) * n + i - 1)] = static_cast<float>(r_elem(o, m, i, j));
    }
    sp.ipvt = o.ipvt;
    for (int j = 0; j < n; ++j) {
        double s = 0;
        for (int i = 0; i < m; ++i) s += Q[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * sp.b[static_cast<std::size_t>(i)];
        sp.qtb.push_back(static_cast<float>(s));
    }
    return sp;
}

// Solution of (A^T A + D D) x = A^T b in double.
std::vector<double> damped_solution(const step_problem& sp, const std::vector<double>& d) {
    // d follows the original parameter order, not the pivoted one, and so does the result. Normal
    // equations square the condition number, which double absorbs for these small problems. With d
    // all zero, A must have full column rank.
    const auto n = static_cast<std::size_t>(sp.n);
    dmat M(n, std::vector<double>(n, 0.0));
    std::vector<double> rhs(n, 0.0);
    for (int j = 1; j <= sp.n; ++j) {
        for (int k = 1; k <= sp.n; ++k) {
            double s = 0;
            for (int i = 1; i <= sp.m; ++i) s += at(sp.a0, sp.m, i, j) * at(sp.a0, sp.m, i, k);
            M[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k - 1)] = s;
        }
        M[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(j - 1)] += d[static_cast<std::size_t>(j - 1)] * d[static_cast<std::size_t>(j - 1)];
        double s = 0;
        for (int i = 1; i <= sp.m; ++i) s += at(sp.a0, sp.m, i, j) * sp.b[static_cast<std::size_t>(i - 1)];
        rhs[static_cast<std::size_t>(j - 1)] = s;
    }
    return solve(M, rhs);
}

void expect_upper_unchanged(const std::vector<float>& before, const std::vector<float>& after, int n) {
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= j; ++i) {
            const auto k = static_cast<std::size_t>((j - 1) * n + i - 1);
            // Comparing bits also catches a zero that changed sign, which a floating-point
            // comparison would let through. The strict lower triangle is left out because qrsolv
            // stores its own factor there.
            EXPECT_EQ(std::bit_cast<uint32_t>(after[k]), std::bit_cast<uint32_t>(before[k])) << "(" << i << "," << j << ")";
        }
    }
}

TEST(Qrsolv, SolvesTheDampedProblemAndKeepsR) {
    // Moderate damping, nearly none, and a mix in which two parameters are undamped and need no
    // elimination.
    const std::vector<std::vector<float>> diags = {
        {0.5f, 1.0f, 2.0f, 0.25f}, {1e-3f, 1e-3f, 1e-3f, 1e-3f}, {3.0f, 0.0f, 1.0f, 0.0f}};
    for (const auto& diag : diags) {
        SCOPED_TRACE(testing::Message() << "diag " << diag[0] << " " << diag[1]);
        const auto sp = make_step_problem(9, 4, 41);
        // qrsolv writes into the matrix it is given, so it works on a copy and sp.r stays as the
        // reference.
        auto r = sp.r;
        std::vector<float> x(4), sdiag(4);
        minpack::qrsolv(4, mat_view(r, 4, 4), sp.ipvt, diag, sp.qtb, x, sdiag);
        expect_upper_unchanged(sp.r, r, 4);
        const auto ref = damped_solution(sp, {diag.begin(), diag.end()});
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[static_cast<std::size_t>(j)], ref[static_cast<std::size_t>(j)], 2e-5 * (1 + std::fabs(ref[static_cast<std::size_t>(j)])));
        // S^T S = R^T R + P^T D D P, S from sdiag and the strict lower triangle.
        auto S = [&](int i, int j) -> double {  // S(i, j), upper triangular
            if (i > j) return 0.0;
            if (i == j) return sdiag[static_cast<std::size_t>(i - 1)];
            return r[static_cast<std::size_t>((i - 1) * 4 + j - 1)];  // r(j, i)
        };
        auto R = [&](int i, int j) -> double { return i > j ? 0.0 : sp.r[static_cast<std::size_t>((j - 1) * 4 + i - 1)]; };
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 4; ++j) {
                double sts = 0, rtr = 0;
                for (int k = 1; k <= 4; ++k) {
                    sts += S(k, i) * S(k, j);
                    rtr += R(k, i) * R(k, j);
                }
                if (i == j) {
                    // Position i in pivoted order belongs to parameter ipvt(i), so that
                    // parameter's damping is the one that enters the diagonal of P^T D D P.
                    const double d = diag[static_cast<std::size_t>(sp.ipvt[static_cast<std::size_t>(i - 1)] - 1)];
                    rtr += d * d;
                }
                EXPECT_NEAR(sts, rtr, 1e-5 * (1 + std::fabs(rtr))) << "(" << i << "," << j << ")";
            }
        }
    }
}

TEST(Qrsolv, ZeroDiagonalPerformsNoRotation) {
    // R with a zero pivot in row 2: components from there on are zero.
    std::vector<float> r{2, 0, 0,   //
                         1, 0, 0,   //
                         4, 5, 3};  // columns of the upper triangle
    const std::vector<float> before = r;
    const std::vector<int32_t> ipvt{3, 1, 2};
    const std::vector<float> diag(3, 0.0f), qtb{4, 1, 1};
    std::vector<float> x(3, -1), sdiag(3, -1);
    minpack::qrsolv(3, mat_view(r, 3, 3), ipvt, diag, qtb, x, sdiag);
    // Without damping S equals R, so sdiag is simply R's diagonal. The zero in position 2 also
    // discards position 3, although its own diagonal is 3, which leaves 2 y1 = 4.
    EXPECT_EQ(sdiag, (std::vector<float>{2, 0, 3}));
    // y = (2, 0, 0): x(ipvt(j)) = y(j)
    EXPECT_EQ(x, (std::vector<float>{0, 0, 2}));
    expect_upper_unchanged(before, r, 3);

    // Full rank: plain back substitution of R y = qtb.
    std::vector<float> r2{2, 0, 1, 4};
    const std::vector<float> qtb2{4, 8};
    std::vector<float> x2(2), sd2(2);
    // Back substitution gives 4 y2 = 8 and then 2 y1 + 2 = 4. The permutation {2, 1} sends y1 to
    // x(2) and y2 to x(1).
    minpack::qrsolv(2, mat_view(r2, 2, 2), std::vector<int32_t>{2, 1}, std::vector<float>{0, 0}, qtb2, x2, sd2);
    EXPECT_EQ(x2, (std::vector<float>{2, 1}));  // y = (1, 2) permuted back
}

TEST(Qrsolv, EqualMagnitudesTakeTheTangentBranch) {
    // |r(1,1)| = |diag|: t = 1, cos = sin = 0.5/sqrt(0.5).
    std::vector<float> r{2};
    std::vector<float> x(1), sdiag(1);
    minpack::qrsolv(1, mat_view(r, 1, 1), std::vector<int32_t>{1}, std::vector<float>{2}, std::vector<float>{1}, x, sdiag);
    const float c = 0.5f / std::sqrt(0.5f);
    // The expected value repeats the rotation cos * r + sin * diag in float, so it can be compared
    // exactly.
    EXPECT_EQ(sdiag[0], c * 2.0f + c * 2.0f);
    EXPECT_EQ(x[0], c / sdiag[0]);
    EXPECT_NEAR(x[0], 0.25, 1e-7);  // (4 + 4) x = 2
    // The rotated diagonal goes to sdiag, and R must have its own diagonal back afterwards.
    EXPECT_EQ(r[0], 2.0f);
}

TEST(Lmpar, NoParametersGiveZero) {
    std::vector<float> r, x, sdiag;
    float par = 3.0f;
    minpack::lmpar(0, mat_view(r, 0, 0), std::vector<int32_t>{}, std::vector<float>{}, std::vector<float>{}, 1.0f, par, x, sdiag);
    // The incoming 3 must be replaced even though there is nothing to solve.
    EXPECT_EQ(par, 0.0f);
}

TEST(Lmpar, GaussNewtonStepInsideTheRegionNeedsNoDamping) {
    const auto sp = make_step_problem(8, 3, 5);
    const std::vector<float> diag{1.0f, 2.0f, 0.5f};
    // The starting estimate must not matter here: 5 has to be dropped to 0 as soon as the undamped
    // step fits the radius.
    for (float par_in : {0.0f, 5.0f}) {
        auto r = sp.r;
        // Mark the strict lower triangle and sdiag to see that they stay.
        for (int j = 1; j <= 3; ++j) {
            for (int i = j + 1; i <= 3; ++i) r[static_cast<std::size_t>((j - 1) * 3 + i - 1)] = 77.0f;
        }
        const auto before = r;
        std::vector<float> x(3), sdiag(3, 55.0f);
        float par = par_in;
        minpack::lmpar(3, mat_view(r, 3, 3), sp.ipvt, diag, sp.qtb, 1e6f, par, x, sdiag);
        EXPECT_EQ(par, 0.0f);
        // Both marks survive only if no damped solve ran, since qrsolv would write the strict
        // lower triangle and sdiag.
        EXPECT_EQ(r, before);
        EXPECT_EQ(sdiag, std::vector<float>(3, 55.0f));
        const auto ref = damped_solution(sp, {0, 0, 0});  // plain least squares
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[static_cast<std::size_t>(j)], ref[static_cast<std::size_t>(j)], 2e-5 * (1 + std::fabs(ref[static_cast<std::size_t>(j)])));
    }
}

TEST(Lmpar, RankDeficientRGivesTheBasicSolution) {
    // n = 4, r(3,3) = 0: the permuted components 3 and 4 of the step are zero.
    std::vector<float> r{2, 0, 0, 0,   //
                         1, 3, 0, 0,   //
                         1, 1, 0, 0,   //
                         1, 1, 1, 1};
    const std::vector<int32_t> ipvt{2, 4, 1, 3};
    const std::vector<float> diag(4, 1.0f), qtb{1, 3, 1, 1};
    std::vector<float> x(4), sdiag(4);
    float par = 0;
    // With unit scaling the basic step has length 1, well inside the radius of 100, so it is
    // accepted undamped.
    minpack::lmpar(4, mat_view(r, 4, 4), ipvt, diag, qtb, 100.0f, par, x, sdiag);
    EXPECT_EQ(par, 0.0f);
    EXPECT_EQ(x[0], 0.0f);  // x(ipvt(3))
    EXPECT_EQ(x[2], 0.0f);  // x(ipvt(4))
    // y = (0, 1) from the leading 2 x 2 block: 3 y2 = 3, 2 y1 + y2 = 1.
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_EQ(x[3], 1.0f);
}

TEST(Lmpar, ZeroRightHandSideGivesZeroStep) {
    const auto sp = make_step_problem(5, 2, 9);
    auto r = sp.r;
    std::vector<float> x(2, 9), sdiag(2);
    float par = 4;
    // x starts at 9 to show that the zero step is really written, and the incoming par of 4 must
    // fall to 0.
    minpack::lmpar(2, mat_view(r, 2, 2), sp.ipvt, std::vector<float>{1, 1}, std::vector<float>{0, 0}, 0.5f, par, x, sdiag);
    EXPECT_EQ(par, 0.0f);
    EXPECT_EQ(x, (std::vector<float>{0, 0}));
}

// A small region forces damping: the returned par and x belong together, and
// the scaled step length lies within 10 % of the radius.
TEST(Lmpar, DampedStepMeetsTheRadius) {
    const auto sp = make_step_problem(10, 4, 23);
    const std::vector<float> diag{1.0f, 3.0f, 0.5f, 2.0f};
    for (float delta : {0.5f, 0.05f, 1e-3f}) {
        // Estimates that are absent, moderate and far too large must all end in the accepted band.
        // The final par may differ between them, so x is checked against the solution for the par
        // returned with it.
        for (float par_in : {0.0f, 1.0f, 1e3f}) {
            SCOPED_TRACE(testing::Message() << "delta " << delta << " par " << par_in);
            auto r = sp.r;
            std::vector<float> x(4), sdiag(4);
            float par = par_in;
            minpack::lmpar(4, mat_view(r, 4, 4), sp.ipvt, diag, sp.qtb, delta, par, x, sdiag);
            // Stops the test if no damping was applied, because the checks below assume a step
            // held at the radius.
            ASSERT_GT(par, 0.0f);
            expect_upper_unchanged(sp.r, r, 4);
            double dx = 0;
            // The radius bounds the scaled length |D x|, not |x|, so every component is weighted
            // by its diag entry.
            for (int j = 0; j < 4; ++j) dx += std::pow(double{diag[static_cast<std::size_t>(j)]} * x[static_cast<std::size_t>(j)], 2);
            EXPECT_NEAR(std::sqrt(dx), delta, 0.1 * delta);
            std::vector<double> d;
            // damped_solution squares its d, so scaling diag by sqrt(par) yields the system (A^T A
            // + par D D) x = A^T b.
            for (float v : diag) d.push_back(std::sqrt(static_cast<double>(par)) * v);
            const auto ref = damped_solution(sp, d);
            // Adding delta to the tolerance keeps it in proportion to the step, which shrinks with
            // the radius, and keeps it above zero for components close to zero.
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[static_cast<std::size_t>(j)], ref[static_cast<std::size_t>(j)], 1e-4 * (std::fabs(ref[static_cast<std::size_t>(j)]) + delta));
        }
    }
}

}  // namespace
