/*
 * Checks the packed Cholesky routines of engine::inv_math, and the percentage errors built on
 * them, against hand-worked small cases and double-precision references. A reference matrix from
 * normal() goes through pack() into the engine's storage order; dllt then factors it in place and
 * bllt solves with that factor, so the factoring has to come first. illt inverts in place and
 * hands back the same factor separately. The ajac_to_rerr tests follow the longer path from a
 * Jacobian to errors, including the retries with damping when the factoring fails.
 */
#include "engine/inv_math.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/reference_algebra.h"

#include <cmath>
#include <vector>

namespace {

using namespace engine_test;
namespace im = engine::inv_math;

// Stores the lower triangle row by row: s11, s21, s22, s31 and so on. A matrix of order n gives
// n(n+1)/2 values, so order 3 gives 6, the length passed to the routines beside the order.
std::vector<float> pack(const Matrix& s) {
    std::vector<float> p;
    for (std::size_t i = 0; i < s.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j) p.push_back(static_cast<float>(s[i][j]));
    return p;
}

// A 5 x 3 matrix with well-separated columns.
const std::vector<float> kA{1.0f, 0.5f, -0.3f, 2.0f, 0.1f,   // column 1
                            0.2f, -1.0f, 0.7f, 0.4f, 1.5f,   // column 2
                            -0.6f, 0.3f, 1.2f, 0.0f, -0.8f};  // column 3

class Cholesky : public EngineTest {};

TEST_F(Cholesky, TwoByTwoFactorSolveAndInverse) {
    // Packed form of [4 2; 2 5]. Its factor is [2 0; 1 2], but the diagonal is stored as
    // reciprocals, so the result reads 1/2, 1, 1/2 rather than 2, 1, 2.
    std::vector<float> s{4, 2, 5};
    int32_t status = -1;
    status = im::dllt(2, 3, s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s, (std::vector<float>{0.5f, 1.0f, 0.5f}));
    // bllt overwrites the right-hand side with the solution: 4*1 + 2*0 = 4 and 2*1 + 5*0 = 2.
    std::vector<float> x{4, 2};
    im::bllt(2, 3, s, x);
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_NEAR(x[1], 0.0f, 1.0E-7f);
    // illt needs the unfactored matrix, so it is set up afresh. The determinant is 16, which makes
    // the inverse 5/16, -2/16, 4/16.
    std::vector<float> a{4, 2, 5}, l(3);
    status = im::illt(2, 3, a, l);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(l, (std::vector<float>{0.5f, 1.0f, 0.5f}));
    EXPECT_FLOAT_EQ(a[0], 0.3125f);
    EXPECT_FLOAT_EQ(a[1], -0.125f);
    EXPECT_FLOAT_EQ(a[2], 0.25f);
}

TEST_F(Cholesky, FirstPivotNotPositiveChangesNothing) {
    // NaN is listed because a plain test for a pivot at or below zero would let it through.
    for (float first : {0.0f, -1.0f, std::nanf("")}) {
        std::vector<float> s{first, 2, 5};
        const std::vector<float> before = s;
        int32_t status = 0;
        status = im::dllt(2, 3, s);
        EXPECT_EQ(status, 1) << first;
        EXPECT_EQ(s[1], before[1]);
        EXPECT_EQ(s[2], before[2]);
    }
}

TEST_F(Cholesky, SolveAndInverseAgreeWithADoublePrecisionReference) {
    const Matrix S = normal(kA, 5, 3, 5);
    const Matrix C = inverse(S);
    std::vector<float> l = pack(S), inv = pack(S), factor(6);
    int32_t status = -1;
    status = im::illt(3, 6, inv, factor);
    ASSERT_EQ(status, 0);
    status = im::dllt(3, 6, l);
    ASSERT_EQ(status, 0);
    // Exact equality is intended: both routines must arrive at the same factor bit for bit.
    EXPECT_EQ(l, factor);
    for (int i = 0; i < 3; ++i) {
        // ipack takes 1-based row and column and returns a 1-based position, hence the shifts by
        // one. The tolerance scales with the diagonal of the inverse.
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(inv[static_cast<std::size_t>(im::ipack(i + 1, j + 1) - 1)], C[i][j], 1.0E-5 * std::fabs(C[i][i]));
        // Solving for the i-th unit vector yields column i of the inverse, which ties bllt to the
        // same reference as illt.
        std::vector<float> e(3, 0.0f);
        e[static_cast<std::size_t>(i)] = 1.0f;
        im::bllt(3, 6, l, e);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[static_cast<std::size_t>(j)], C[j][i], 1.0E-5 * std::fabs(C[i][i]));
    }
}

TEST_F(Cholesky, ProductsOfPackedAndSparseMatrices) {
    // The filler value shows that the product replaces y and is not added to it.
    std::vector<float> y(3, -9.0f);
    const std::vector<float> s = pack(normal(kA, 5, 3, 5)), x{1.0f, -2.0f, 0.5f};
    im::sym_mxv(3, 6, s, x, y);
    const Matrix S = normal(kA, 5, 3, 5);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[static_cast<std::size_t>(i)], S[i][0] * 1.0 - S[i][1] * 2.0 + S[i][2] * 0.5, 1.0E-5);
    std::vector<float> one{3.0f}, y1{0.0f}, x1{2.0f};
    im::sym_mxv(1, 1, one, x1, y1);
    EXPECT_EQ(y1[0], 6.0f);

    std::vector<float> rtr(6, -1.0f);
    int32_t npack = 0;
    im::rfull_to_rtrsym(5, 3, kA, npack, rtr);
    EXPECT_EQ(npack, 6);
    for (std::size_t p = 0; p < 6; ++p) EXPECT_NEAR(rtr[p], pack(S)[p], 1.0E-5f);

    // Entries of equal index add up; an empty list gives zeros.
    const std::vector<int32_t> irs{1, 1, 2};
    // Counted from zero down the columns of R, index 1 is row 2, column 1 and receives 3 + 4 = 7.
    // The sum must be formed before squaring: 49, not 9 + 16 = 25.
    const std::vector<float> frs{3.0f, 4.0f, 1.0f};
    std::vector<float> sp(3, -1.0f);
    im::rsparse_to_rtrsym(2, 3, irs, frs, npack, sp);  // R = [0 1; 7 0]
    EXPECT_EQ(npack, 3);
    EXPECT_EQ(sp, (std::vector<float>{49.0f, 0.0f, 1.0f}));
    im::rsparse_to_rtrsym(2, 0, {}, {}, npack, sp);
    EXPECT_EQ(sp, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(npack, 3);
}

TEST_F(Cholesky, ResistivityErrorsFromTheInverseNormalMatrix) {
    const Matrix C = inverse(normal(kA, 5, 3, 5));
    std::vector<float> err(3, 0.0f);
    int32_t status = -1;
    status = im::ajac_to_rerr(5, 3, kA, err);
    EXPECT_EQ(status, 0);
    for (int j = 0; j < 3; ++j) {
        const double expected = 100.0 * (std::exp(std::sqrt(C[j][j])) - 1.0);
        EXPECT_NEAR(err[static_cast<std::size_t>(j)], expected, 1.0E-4 * expected) << j;
    }
    // One row, one parameter of 2: normal matrix 4, inverse 0.25.
    std::vector<float> a{2.0f}, e1{0.0f};
    status = im::ajac_to_rerr(1, 1, a, e1);
    EXPECT_NEAR(e1[0], 64.87f, 0.01f);
    EXPECT_TRUE(log_lines().size() <= 1);  // no warning
}

TEST_F(Cholesky, SingularNormalMatrixIsDampedAndTriedAgain) {
    // Parameter 2 does not enter any row: the first attempt fails, the second
    // (damping 0.1) gives its diagonal 0.1 and the others d*1.1 + 0.1.
    const std::vector<float> a{1.0f, 2.0f, 0.0f, 0.0f, 0.5f, -1.0f};  // 2 x 3, column 2 zero
    std::vector<float> err(3, 0.0f);
    int32_t status = -1;
    // Undamped, the second diagonal element is 0. With damping it is 0.1, so the variance is 10
    // and the error about 2262 percent.
    status = im::ajac_to_rerr(2, 3, a, err);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(err[1], 100.0 * (std::exp(std::sqrt(10.0)) - 1.0), 0.5);
    Matrix damped = normal(a, 2, 3, 2);
    for (int i = 0; i < 3; ++i) damped[i][i] = damped[i][i] * 1.1 + 0.1;
    const Matrix C = inverse(damped);
    EXPECT_NEAR(err[0], 100.0 * (std::exp(std::sqrt(C[0][0])) - 1.0), 1.0E-3);
    int warnings = 0;
    for (const auto& s : log_lines()) warnings += s.find("AJac_to_Rerr:WARNING: singular (At*Wd*A+Wp)") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(Cholesky, ThreeFailuresLeaveTheErrorsAtOne) {
    // The NaN survives any damping of the diagonal, so every attempt fails, each logging one
    // warning, and the errors keep the value 1.
    const std::vector<float> a{std::nanf(""), 1.0f};
    std::vector<float> err(2, 0.0f);
    int32_t status = 0;
    status = im::ajac_to_rerr(1, 2, a, err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, (std::vector<float>{1.0f, 1.0f}));
    int warnings = 0;
    for (const auto& s : log_lines()) warnings += s.find("AJac_to_Rerr:WARNING") != std::string::npos;
    EXPECT_EQ(warnings, 3);
    // No parameters: nothing to do.
    status = im::ajac_to_rerr(0, 0, {}, {});
    EXPECT_EQ(status, 0);
}

}  // namespace
