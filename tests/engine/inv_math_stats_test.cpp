/*
 * Checks how engine::inv_math turns a Jacobian into percentage errors and sensitivities per layer.
 * FixedJacobian stands in for the forward model: the routines call it through callback(), which
 * fills in a stored matrix and can refuse. inv_stats delivers both results, taking errors from
 * every row but sensitivities from the first NTWDATA rows only; inv_rsns and inv_rerr deliver one
 * each by a decomposition of their own. Expected values come from the double-precision helpers
 * normal(), inverse() and jacobi_eigen(), or from matrices built with known singular values.
 */
#include "engine/inv_math.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/reference_algebra.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

using namespace engine_test;
namespace im = engine::inv_math;

// A Jacobian callback that returns a fixed matrix and records its flag.
struct FixedJacobian {
    FixedJacobian(std::vector<float> matrix, int32_t rows) : a(std::move(matrix)), m(rows) {}
    std::vector<float> a;
    // Also the column stride of a: with 7 rows, row 1 of column 2 is a[7]. It must match the
    // matrix given, whatever row count the caller asks for.
    int32_t m = 0;
    int32_t refuse = 0;  // flag to hand back when non-zero
    // Mutable because callback() is const, yet each call appends the flag it was handed.
    mutable std::vector<int32_t> flags;
    im::jac_t callback() const {
        // The lambda keeps a pointer to this object, so the object must outlive the callback, and
        // later changes to a or refuse take effect in it.
        return [this](int32_t rows, int32_t cols, std::span<const float>, minpack::mat_view j, int32_t& flag) {
            // Recorded on entry, before a refusal can overwrite it.
            flags.push_back(flag);
            for (int32_t c = 1; c <= cols; ++c)
                for (int32_t r = 1; r <= rows; ++r) j(r, c) = a[static_cast<std::size_t>((c - 1) * m + (r - 1))];
            if (refuse != 0) flag = refuse;
        };
    }
};

// Seven rows of three layers: four data rows, whose normal matrix has
// eigenvalues on both sides of 1.443, and three constraint rows.
const std::vector<float> kJac{
    3.0f, 1.0f, 0.5f, 0.2f, 1.0f, 0.0f, 0.0f,    // layer 1
    1.0f, 2.0f, -0.4f, 0.1f, -1.0f, 1.0f, 0.0f,  // layer 2
    0.1f, 0.3f, 0.2f, 0.1f, 0.0f, -1.0f, 1.0f,   // layer 3
};

class Statistics : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The first four rows of kJac count as data; the remaining three are constraints.
        inv.NTWDATA = 4;
        // This value must arrive at the callback as its flag.
        inv.ITERJAC = 5;
    }
    FixedJacobian jac{kJac, 7};
    std::vector<float> FPR = std::vector<float>(3, 0.0f);
    // Starting at -1, which no expected result equals, exposes an element that was never written.
    std::vector<float> FRERR = std::vector<float>(3, -1.0f);
    std::vector<float> FRSNS = std::vector<float>(3, -1.0f);
};

TEST_F(Statistics, ErrorsAndSensitivitiesAgainstAnIndependentDecomposition) {
    int32_t status = -1;
    status = im::inv_stats(inv, jac.callback(), 7, 3, FPR, FRERR, FRSNS);
    ASSERT_EQ(status, 0);
    // A single entry also proves that the Jacobian is evaluated once for both results.
    EXPECT_EQ(jac.flags, (std::vector<int32_t>{5}));  // the last iteration's flag

    // Errors from all seven rows.
    const Matrix C = inverse(normal(kJac, 7, 3, 7));
    for (int j = 0; j < 3; ++j) {
        const double e = 100.0 * (std::exp(std::sqrt(C[j][j])) - 1.0);
        EXPECT_NEAR(FRERR[static_cast<std::size_t>(j)], e, 1.0E-4 * e) << j;
    }
    // Sensitivities from the data rows only.
    std::vector<double> w;
    Matrix v;
    // Four rows are summed, while the stride stays at the full seven.
    jacobi_eigen(normal(kJac, 7, 3, 4), w, v);
    int kept = 0;
    for (double x : w) {
        // An eigenvalue near the threshold could fall on different sides in single and double
        // precision, so the test data must keep clear of it.
        ASSERT_GT(std::fabs(x - 1.443), 0.1);  // a clear case on either side
        kept += x > 1.443;
    }
    ASSERT_EQ(kept, 2);
    // A layer's sensitivity is 100 times the sum of its squared components in the kept
    // eigenvectors.
    for (int k = 0; k < 3; ++k) {
        double s = 0.0;
        for (int m = 0; m < 3; ++m)
            if (w[static_cast<std::size_t>(m)] > 1.443) s += v[k][m] * v[k][m];
        EXPECT_NEAR(FRSNS[static_cast<std::size_t>(k)], 100.0 * s, 1.0E-3) << k;
    }
    // Each kept eigenvector has unit length and so contributes 100 over the layers; two are kept.
    EXPECT_NEAR(std::accumulate(FRSNS.begin(), FRSNS.end(), 0.0f), 200.0f, 1.0E-3f);
}

TEST_F(Statistics, RefusedJacobianLeavesTheDefaults) {
    jac.refuse = -1;
    int32_t status = 0;
    status = im::inv_stats(inv, jac.callback(), 7, 3, FPR, FRERR, FRSNS);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(FRERR, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(FRSNS, (std::vector<float>{100, 100, 100}));
    // Cleared so that the 100s below can only come from inv_rsns itself.
    FRSNS.assign(3, 0.0f);
    status = im::inv_rsns(inv, jac.callback(), 7, 3, FPR, FRSNS);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(FRSNS, (std::vector<float>{100, 100, 100}));
    status = im::inv_rerr(inv, jac.callback(), 7, 3, FPR, FRERR);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(FRERR, (std::vector<float>{1, 1, 1}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(Statistics, FailedDecompositionFallsBackToColumnShares) {
    std::vector<float> a = kJac;
    // Row 2 of layer 1, a data row, so errors and sensitivities are both affected.
    a[1] = std::nanf("");  // the decomposition cannot converge
    FixedJacobian j(a, 7);
    int32_t status = 0;
    status = im::inv_stats(inv, j.callback(), 7, 3, FPR, FRERR, FRSNS);
    EXPECT_GT(status, 0);
    // No share can be formed from a total that is no number.
    EXPECT_EQ(FRSNS, (std::vector<float>{0, 0, 0}));
    const auto r = reports();
    // Reports accumulate within the test, so the expected count rises by one with each failing
    // call.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Report{"Inv_Stats.WARNING:",
                            "Error Flag " + std::to_string(status) + " returned from LINPACK SVD s/r SSVDCUXO_RtPR.",
                            "Will use alternative method to estimate model-parameter sensitivity."}));
    status = im::inv_rsns(inv, j.callback(), 7, 3, FPR, FRSNS);
    EXPECT_GT(status, 0);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[1][0], "Inv_Stats.ERROR");
    status = im::inv_rerr(inv, j.callback(), 7, 3, FPR, FRERR);
    EXPECT_GT(status, 0);
    EXPECT_EQ(FRERR, (std::vector<float>{1, 1, 1}));
    ASSERT_EQ(reports().size(), 3u);
    EXPECT_EQ(reports()[2][0], "Inv_Rerr.ERROR");
}

TEST_F(Statistics, NoDataRowsGiveNoSensitivity) {
    // Without data the result is 0, unlike the default of 100 left by a refused Jacobian.
    inv.NTWDATA = 0;
    int32_t status = -1;
    status = im::inv_stats(inv, jac.callback(), 7, 3, FPR, FRERR, FRSNS);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FRSNS, (std::vector<float>{0, 0, 0}));
}

TEST_F(Statistics, WellResolvedLayersAreFullySensitiveAndUnseenOnesNot) {
    // Layer 3 has no data derivative: sensitivity 0; the others 100.
    std::vector<float> a = kJac;
    // Column 3 starts at index 14. Only its data rows are cleared; its constraint entries stay,
    // and must not raise the sensitivity.
    for (int i = 0; i < 4; ++i) a[static_cast<std::size_t>(14 + i)] = 0.0f;
    jac.a = a;
    int32_t status = -1;
    status = im::inv_stats(inv, jac.callback(), 7, 3, FPR, FRERR, FRSNS);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(FRSNS[0], 100.0f, 1.0E-3f);
    EXPECT_NEAR(FRSNS[1], 100.0f, 1.0E-3f);
    EXPECT_NEAR(FRSNS[2], 0.0f, 1.0E-3f);
}

TEST_F(Statistics, DataBlockSensitivityThresholdsTheBlocksOwnSingularValues) {
    // Data-block singular values 5 and 1.3: the normal matrix keeps both
    // (25 and 1.69), the block itself only the first.
    std::vector<float> a(21, 0.0f);
    a[0] = 5.0f;
    a[7 + 1] = 1.3f;
    a[14 + 2] = 0.5f;  // a constraint row only
    FixedJacobian j(a, 7);
    // Rows 1 and 2 are data, which leaves the 0.5 in row 3 outside the block.
    inv.NTWDATA = 2;
    int32_t status = -1;
    status = im::inv_stats(inv, j.callback(), 7, 3, FPR, FRERR, FRSNS);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(FRSNS[0], 100.0f, 1.0E-3f);
    EXPECT_NEAR(FRSNS[1], 100.0f, 1.0E-3f);
    EXPECT_NEAR(FRSNS[2], 0.0f, 1.0E-3f);
    // The same threshold of 1.443 now meets 1.3 instead of its square 1.69, so layer 2 drops out.
    status = im::inv_rsns(inv, j.callback(), 7, 3, FPR, FRSNS);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(FRSNS[0], 100.0f, 1.0E-3f);
    EXPECT_NEAR(FRSNS[1], 0.0f, 1.0E-3f);
    EXPECT_NEAR(FRSNS[2], 0.0f, 1.0E-3f);
}

TEST_F(Statistics, DataBlockWithFewerRowsThanLayers) {
    // Two data rows for three layers: the block is padded with a zero row.
    inv.NTWDATA = 2;
    int32_t status = -1;
    status = im::inv_rsns(inv, jac.callback(), 7, 3, FPR, FRSNS);
    ASSERT_EQ(status, 0);
    std::vector<double> w;
    Matrix v;
    // The nonzero eigenvalues are about 13.15 and 1.95. Their roots, 3.63 and 1.40, are what is
    // compared with 1.443, so one direction is kept. The third eigenvalue is zero in theory and
    // may round below it, hence the clamp before the root.
    jacobi_eigen(normal(kJac, 7, 3, 2), w, v);
    for (int k = 0; k < 3; ++k) {
        double s = 0.0;
        for (int m = 0; m < 3; ++m)
            if (std::sqrt(std::max(w[static_cast<std::size_t>(m)], 0.0)) > 1.443) s += v[k][m] * v[k][m];
        EXPECT_NEAR(FRSNS[static_cast<std::size_t>(k)], 100.0 * s, 1.0E-3) << k;
    }
}

TEST_F(Statistics, PseudoInverseErrorsDropTinySingularValues) {
    // A = U diag(10, 1, 1e-6) V' with orthonormal columns U (4 x 3) and V.
    const double c = std::cos(0.3), s = std::sin(0.3);
    const Matrix V{{c, -s, 0.0}, {s, c, 0.0}, {0.0, 0.0, 1.0}};
    const Matrix U{{0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}};
    // The smallest value lies far below the largest and has to be dropped. If it were kept, layer
    // 3 would get a variance of 1e12 and its exponential would overflow.
    const double sv[3] = {10.0, 1.0, 1.0E-6};
    std::vector<float> a(12);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) {
            double x = 0.0;
            for (int m = 0; m < 3; ++m) x += U[i][m] * sv[m] * V[k][m];
            a[static_cast<std::size_t>(k * 4 + i)] = static_cast<float>(x);
        }
    FixedJacobian j{a, 4};
    int32_t status = -1;
    status = im::inv_rerr(inv, j.callback(), 4, 3, FPR, FRERR);
    ASSERT_EQ(status, 0);
    for (int k = 0; k < 3; ++k) {
        // Only the first two singular values enter. Layer 3 has no component in either direction,
        // so its expected error is 0; layer 1 comes to about 36.4 percent.
        const double q = std::pow(V[k][0] / 10.0, 2) + std::pow(V[k][1] / 1.0, 2);
        EXPECT_NEAR(FRERR[static_cast<std::size_t>(k)], 100.0 * (std::exp(std::sqrt(q)) - 1.0), 1.0E-2) << k;
    }
}

}  // namespace
