/*
 * Tests a check of analytic Jacobians against forward differences, and the routines that write
 * matrices as text. The check evaluates the residuals at the model and with the parameters moved,
 * compares the quotients with the supplied matrix, logs the error figures with the place of the
 * largest, and dumps both matrices when they disagree clearly. The tests feed it residuals whose
 * derivatives are known and read the outcome from the log and the files. Matrices are stored by
 * columns and numbered from 1, and symmetric ones are packed by rows of the lower triangle.
 */
#include "tests/support/engine/inv_math_check.h"
#include "common/str_util.h"
#include "tests/engine/engine_test_support.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

using namespace engine_test;
namespace im = engine::inv_math;

std::size_t ix(int i) { return static_cast<std::size_t>(i - 1); }

class JacobianCheck : public EngineTest {
protected:
    // Gives an empty string when nothing was logged, so that a missing line fails an expectation
    // instead of calling back() on an empty list.
    std::string last_log() const {
        const auto lines = log_lines();
        return lines.empty() ? std::string() : lines.back();
    }
};

TEST_F(JacobianCheck, ForwardDifferenceStepFollowsTheParameter) {
    // f_k = x_k^2: the forward quotient is 2p + step.
    struct Case {
        float p, step;
    };
    // The step has the sign of the parameter and is a tenth of it, but not less than 0.1 in size,
    // so zero and 1.0E-21 still get a usable step.
    const Case cases[] = {{0.0f, 0.1f}, {-3.0f, -0.3f}, {0.5f, 0.1f}, {5.0f, 0.5f}, {1.0E-21f, 0.1f}, {-0.2f, -0.1f}};
    std::vector<float> PR;
    for (const Case& c : cases) PR.push_back(c.p);
    const int n = static_cast<int>(PR.size());
    const std::vector<float> before = PR;
    int calls = 0;
    const im::fcn_t square = [&](int32_t m, int32_t, std::span<const float> x, std::span<float> f, int32_t& flag) {
        ++calls;
        EXPECT_EQ(flag, 1);
        for (int i = 1; i <= m; ++i) f[ix(i)] = x[ix(i)] * x[ix(i)];
    };
    // Column k starts at (k - 1) * lda, so a column has two spare rows here; their fill of -7
    // shows whether the routine writes past row n.
    const int lda = n + 2;  // rows beyond NR stay untouched
    std::vector<float> DR(static_cast<std::size_t>(n)), A(static_cast<std::size_t>(lda * n), -7.0f);
    im::fd_makea(square, n, PR, lda, n, DR, A);
    // One evaluation at the model and one for each parameter.
    EXPECT_EQ(calls, n + 1);
    // Compared bit by bit: taking a step off again after adding it could leave a rounding error in
    // the caller's parameters.
    EXPECT_EQ(std::memcmp(PR.data(), before.data(), PR.size() * sizeof(float)), 0);
    for (int k = 1; k <= n; ++k) {
        const Case& c = cases[ix(k)];
        // For p = 5 and step 0.5 the quotient is (30.25 - 25) / 0.5 = 10.5; less 2p that leaves
        // 0.5, so the matrix itself reveals the step used.
        EXPECT_NEAR(A[ix((k - 1) * lda + k)] - 2.0f * c.p, c.step, 2.0E-5f) << c.p;
        EXPECT_EQ(A[ix((k - 1) * lda + n + 1)], -7.0f);
    }
    // The residuals of the last evaluation: parameter n moved by its step.
    EXPECT_NEAR(DR[ix(n)], (-0.2f - 0.1f) * (-0.2f - 0.1f), 1.0E-6f);
}

// Residuals linear in the parameters: f = B x + c, with B 4 x 3.
const std::vector<float> kB{1.0f, 2.0f, -1.0f, 0.5f, 0.0f, 3.0f, 1.5f, -2.0f, 4.0f, 0.25f, 1.0f, 1.0f};

// Forward differences of a linear function are exact for any step apart from rounding, so a
// deviation beyond that comes from the matrix under test. The offset 0.1 * i cancels in the
// differences.
im::fcn_t linear() {
    return [](int32_t m, int32_t n, std::span<const float> x, std::span<float> f, int32_t&) {
        for (int i = 1; i <= m; ++i) {
            float s = 0.1f * static_cast<float>(i);
            for (int k = 1; k <= n; ++k) s += kB[ix((k - 1) * m + i)] * x[ix(k)];
            f[ix(i)] = s;
        }
    };
}

// Wraps a matrix stored by columns as a Jacobian callback. It keeps its own copy of b, so the
// callback stays valid after the argument is gone.
im::jac_t matrix(std::vector<float> b) {
    return [b](int32_t m, int32_t n, std::span<const float>, minpack::mat_view j, int32_t& flag) {
        EXPECT_EQ(flag, 1);
        for (int k = 1; k <= n; ++k)
            for (int i = 1; i <= m; ++i) j(i, k) = b[ix((k - 1) * m + i)];
    };
}

TEST_F(JacobianCheck, ExactJacobianAgreesAndWritesNoFiles) {
    const std::vector<float> PR{0.3f, -1.2f, 2.5f};
    im::fd_checka(4, 3, PR, linear(), matrix(kB));
    const std::string line = last_log();
    EXPECT_EQ(line.rfind("FD_CheckA: RMS(Error)=", 0), 0u) << line;
    float rms = 1.0f, avg = 1.0f, emax = 1.0f;
    int row = 0, col = 0;
    // All five fields must convert, which also pins the wording of the log line. The start values
    // of 1 could not pass the limits below if they were left unset.
    ASSERT_EQ(std::sscanf(line.c_str(), "FD_CheckA: RMS(Error)=%g, Avg(Error)=%g, Max(Error) at A(%d,%d)=%g", &rms,
                          &avg, &row, &col, &emax),
              5)
        << line;
    EXPECT_LT(rms, 1.0E-5f);
    EXPECT_LT(emax, 1.0E-5f);
    EXPECT_FALSE(exists("FnJac.csv"));
    EXPECT_FALSE(exists("FDJac.csv"));
}

TEST_F(JacobianCheck, WrongElementIsNamedAndBothMatricesDumped) {
    // Element (2,3) is entry 10 of the column order, 0.25 in kB, and becomes 1.25. The log must
    // name this place, FnJac.csv must show the supplied 1.25, and FDJac.csv the 0.25 found by
    // differences.
    std::vector<float> wrong = kB;
    wrong[ix((3 - 1) * 4 + 2)] += 1.0f;  // element (2, 3)
    im::fd_checka(4, 3, std::vector<float>{0.0f, 0.0f, 0.0f}, linear(), matrix(wrong));
    const std::string line = last_log();
    EXPECT_NE(line.find("Max(Error) at A(2,3)="), std::string::npos) << line;
    ASSERT_TRUE(exists("FnJac.csv"));
    ASSERT_TRUE(exists("FDJac.csv"));
    const auto fn = common_test::read_lines(file("FnJac.csv"));
    const auto fd = common_test::read_lines(file("FDJac.csv"));
    ASSERT_EQ(fn.size(), 4u);
    ASSERT_EQ(fd.size(), 4u);
    EXPECT_EQ(fn[1], "2,3,1.25");
    float d1 = 0, d2 = 0, d3 = 0;
    ASSERT_EQ(std::sscanf(fd[1].c_str(), "%g,%g,%g", &d1, &d2, &d3), 3) << fd[1];
    EXPECT_NEAR(d1, 2.0f, 1.0E-5f);
    EXPECT_NEAR(d2, 3.0f, 1.0E-5f);
    EXPECT_NEAR(d3, 0.25f, 1.0E-5f);
}

TEST_F(JacobianCheck, ColumnZeroInBothMatricesStaysOutOfTheFigures) {
    std::vector<float> b = kB;
    // Entries 5 to 8 are column 2. With both matrices zero there, a relative error would be 0/0,
    // and one NaN would spoil the averages of the other columns.
    for (int i = 0; i < 4; ++i) b[ix(4 + i + 1)] = 0.0f;  // column 2
    const im::fcn_t f = [&b](int32_t m, int32_t n, std::span<const float> x, std::span<float> out, int32_t&) {
        for (int i = 1; i <= m; ++i) {
            float s = 0.0f;
            for (int k = 1; k <= n; ++k) s += b[ix((k - 1) * m + i)] * x[ix(k)];
            out[ix(i)] = s;
        }
    };
    im::fd_checka(4, 3, std::vector<float>{1.0f, 1.0f, 1.0f}, f, matrix(b));
    const std::string line = last_log();
    EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
    EXPECT_FALSE(exists("FnJac.csv"));
    // Nothing differs at all: no position is named.
    const std::vector<float> zero(12, 0.0f);
    // Constant residuals give a zero difference matrix, equal to the zero Jacobian; with no
    // largest error to place, the position stays (0,0).
    const im::fcn_t none = [](int32_t m, int32_t, std::span<const float>, std::span<float> out, int32_t&) {
        for (int i = 1; i <= m; ++i) out[ix(i)] = 1.0f;
    };
    im::fd_checka(4, 3, std::vector<float>{1.0f, 1.0f, 1.0f}, none, matrix(zero));
    EXPECT_NE(last_log().find("Max(Error) at A(0,0)="), std::string::npos) << last_log();
}

// An inversion-shaped problem: four data rows w*asinh(1e12 V) of a response
// that depends smoothly on three log-conductivities, and the analytic
// derivatives of those rows. At a model away from the data the check agrees
// and leaves no files.
TEST_F(JacobianCheck, AnalyticJacobianOfTransformedDataRowsAgrees) {
    const float times[4] = {1.0E-4f, 3.0E-4f, 1.0E-3f, 3.0E-3f};
    const float depth[3] = {0.2f, 1.0f, 3.0f};
    // Returns the sum of three exponentials and, when dv is given, its derivative for each
    // parameter. The residuals pass nullptr because they need the value only.
    auto response = [&](int i, std::span<const float> x, float* dv) {
        float v = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float g = std::exp(-depth[k] * 1.0E-3f / times[i]) * 1.0E-9f;
            v += g * std::exp(0.5f * x[static_cast<std::size_t>(k)]);
            if (dv) dv[k] = 0.5f * g * std::exp(0.5f * x[static_cast<std::size_t>(k)]);
        }
        return v;
    };
    const float w = 1.0f / std::log(1.1f);
    const im::fcn_t fcn = [&](int32_t m, int32_t, std::span<const float> x, std::span<float> f, int32_t&) {
        for (int i = 0; i < m; ++i) f[static_cast<std::size_t>(i)] = w * std::asinh(1.0E12f * response(i, x, nullptr)) - 3.0f;
    };
    const im::jac_t jac = [&](int32_t m, int32_t n, std::span<const float> x, minpack::mat_view j, int32_t&) {
        for (int i = 0; i < m; ++i) {
            float dv[3];
            const float v = response(i, x, dv);
            // Chain rule for w * asinh(1e12 v): the derivative is w * 1e12 * v' / sqrt((1e12 v)^2
            // + 1). The constant 3 taken off the residuals drops out.
            for (int k = 0; k < n; ++k) j(i + 1, k + 1) = w * 1.0E12f * dv[k] / std::sqrt(1.0E24f * v * v + 1.0f);
        }
    };
    im::fd_checka(4, 3, std::vector<float>{0.4f, -0.3f, 1.0f}, fcn, jac);
    float rms = 1.0f, avg = 1.0f, emax = 1.0f;
    int row = 0, col = 0;
    ASSERT_EQ(std::sscanf(last_log().c_str(), "FD_CheckA: RMS(Error)=%g, Avg(Error)=%g, Max(Error) at A(%d,%d)=%g",
                          &rms, &avg, &row, &col, &emax),
              5);
    // The residuals are curved, so forward differences with steps of 0.1 miss the true slope
    // slightly. The error must therefore be above zero, which shows that something was compared,
    // yet small enough to leave no files.
    EXPECT_LT(emax, 0.1f);
    EXPECT_GT(emax, 0.0f) << last_log();
    EXPECT_FALSE(exists("FnJac.csv"));
}

class MatrixDumps : public EngineTest {};

TEST_F(MatrixDumps, FullMatrixOneLinePerRow) {
    const std::vector<float> a{1.5f, -1.0E32f, 2.0E-8f};
    // The value -1.0E32 is written as an asterisk, not as a number.
    im::afull_to_csv(file("a.csv"), 3, 1, a);
    EXPECT_EQ(common_test::read_lines(file("a.csv")),
              (std::vector<std::string>{"1.5", "*", str_util::str_write_r4(2.0E-8f, "(1P,G15.7)")}));
    // More than 128 columns continue on a second line.
    std::vector<float> wide(130);
    for (int k = 0; k < 130; ++k) wide[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
    im::afull_to_csv(file("w.csv"), 1, 130, wide);
    const auto lines = common_test::read_lines(file("w.csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 6), "1,2,3,");
    // The comma stays at the end of the broken line, so the row continues on the next one: 128
    // values, then 129 and 130.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), "128,");
    EXPECT_EQ(lines[1], "129,130");
}

TEST_F(MatrixDumps, PackedAndSparseMatricesAsFullOnes) {
    // Packed order is (1,1), (2,1), (2,2), and the 3 is the packed length. The 2 appears on both
    // sides of the diagonal of the full matrix.
    im::sym_to_csv(file("s.csv"), 2, 3, std::vector<float>{4, 2, 5});
    EXPECT_EQ(common_test::read_lines(file("s.csv")), (std::vector<std::string>{"4,2", "2,5"}));
    // Both entries fall on element (2,1) and are added, 3 + 4 = 7, rather than the later one
    // replacing the earlier.
    im::rsparse_to_csv(file("r.csv"), 2, 2, std::vector<int32_t>{1, 1}, std::vector<float>{3, 4});
    EXPECT_EQ(common_test::read_lines(file("r.csv")), (std::vector<std::string>{"0,0", "7,0"}));
}

TEST_F(MatrixDumps, UnwritableFileIsReported) {
    // The folder does not exist, so the file cannot be opened. The call must return normally and
    // leave exactly one report.
    im::afull_to_csv(file("no/such/folder/a.csv"), 1, 1, std::vector<float>{1.0f});
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "AFull_to_CSV.ERROR");
}

TEST_F(MatrixDumps, PackedMatrixPrintedInBlocksOfTwentyColumns) {
    auto print = [](int n) {
        std::vector<float> s(static_cast<std::size_t>(n * (n + 1) / 2));
        // Each element spells its own position, row before the point and column after it, so 21.05
        // would be row 21, column 5, and a misplaced value can be recognised in the print.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) s[ix(im::ipack(i, j))] = static_cast<float>(i) + 0.01f * static_cast<float>(j);
        std::ostringstream out;
        im::sym_print(out, n, static_cast<int32_t>(s.size()), s);
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    const auto l25 = print(25);
    // The first block has all 25 rows with up to 20 columns. The second starts at row 21, since
    // the rows above have nothing in columns 21 to 25. A line with one blank closes each block.
    ASSERT_EQ(l25.size(), 25u + 1u + 5u + 1u);
    EXPECT_EQ(l25[0], "   1.01");
    EXPECT_EQ(l25[24].size(), 1u + 20u * 6u);  // row 25, columns 1..20
    EXPECT_EQ(l25[25], " ");
    EXPECT_EQ(l25[26], "  21.21");                        // row 21, column 21
    EXPECT_EQ(l25[30], "  25.21 25.22 25.23 25.24 25.25");  // row 25, columns 21..25
    EXPECT_EQ(l25[31], " ");
    const auto l20 = print(20);
    // An order that is a multiple of 20 still gets a further block without rows, which prints only
    // its closing line. That makes 20 + 1 + 1 lines here, and a single blank line for order 0.
    ASSERT_EQ(l20.size(), 22u);
    EXPECT_EQ(l20[20], " ");
    EXPECT_EQ(l20[21], " ");
    EXPECT_EQ(print(0), (std::vector<std::string>{" "}));
}

}  // namespace
