/*
 * Checks how a sounding becomes the vectors of a layered inversion and how the results come back.
 * Resistivities turn into log conductivities relative to their priors, and the same load fills
 * entry lists that hold the prior, first-difference and second-difference constraints as sparse
 * rows. The data step then numbers the rows, windows first and constraints after them, and sets
 * observed values and weights. The way back turns parameters into resistivities and rows into
 * voltages. These calls share the control block, the working sounding and the inversion arrays, so
 * a test loads layers first, then parameters, then data, which needs the parameter count.
 */
#include "tests/engine/engine_test_support.h"

#include <cmath>
#include <vector>

namespace {

using namespace engine_test;
namespace id = engine::inv_data;
namespace iv = ivx_data;

// Turns a 1-based window, layer or entry number into a vector index, so 1 gives 0. An argument of
// 0 would wrap to the largest size_t, so loops over these numbers start at 1.
std::size_t ix(int i) { return static_cast<std::size_t>(i - 1); }

// One sounding record held, loaded as the working sounding: NTW windows and a
// layer model of the given resistivities and priors.
class Vectors : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The records must exist before hTrn[0] is written below, and the maxima MTW and MLayer
        // must be set before inv_data_allocate, which sizes the arrays from them.
        ASSERT_EQ(iv::ivx_allocate_htrn(cf, 16), 0);
        cf.NTrn = 1;
        cf.hTrn[0].NTW = 3;
        cf.MTW = 3;
        cf.MLayer = 4;
        cf.iTemUnit = 2;
        cf.NTxTurn = 1;
        cf.dpWeight = 1.0f;
        cf.dzWeight = 3.0f;
        td.KRx = 1;
        td.NTW = 3;
        for (int k = 1; k <= 3; ++k) {
            td.JTWREC[ix(k)] = k;
            td.FVERR[ix(k)] = 50.0f;
        }
        // One positive, one zero and one negative voltage: a plain logarithm would fail on the
        // last two, the asinh transform does not.
        td.FVOBS[0] = 2.0E-9f;
        td.FVOBS[1] = 0.0f;
        td.FVOBS[2] = -3.0E-12f;
        int32_t status = -1;
        status = inv.inv_data_allocate(cf);
        ASSERT_EQ(status, 0);
    }
    // Loads the layer model; the length of res sets NL, so res0 needs as many values. Prior errors
    // of 100, 200, 300 percent and FDZW of 1, 2, 3 differ from layer to layer, so an entry taken
    // from the wrong layer changes a row's value.
    void layers(std::initializer_list<float> res, std::initializer_list<float> res0) {
        td.NL = static_cast<int32_t>(res.size());
        std::copy(res.begin(), res.end(), td.FRES.begin());
        std::copy(res0.begin(), res0.end(), td.FRES0.begin());
        for (int j = 0; j < td.NL; ++j) {
            td.FRERR0[static_cast<std::size_t>(j)] = 100.0f * static_cast<float>(j + 1);
            td.FDZW[static_cast<std::size_t>(j)] = static_cast<float>(j + 1);
            td.FTHK[static_cast<std::size_t>(j)] = 10.0f;
        }
    }
    // Constraint rows NTW+1..NDR from the entry lists applied to FPR.
    std::vector<float> constraint_rows(int ntw, int ndr, const std::vector<float>& FPR) {
        // Row 1 here is the first row after the data windows. First differences follow the NRDP
        // prior rows. Second-difference entries carry the number of their middle layer, which
        // starts at 2; with four layers the first one lands in row 4 + 2 + 2 = 8, right after the
        // three first differences in rows 5 to 7.
        std::vector<float> rows(static_cast<std::size_t>(ndr - ntw), 0.0f);
        // The checked at() makes a row number outside the constraint block throw instead of
        // writing past the vector.
        auto add = [&](int row, int col, float v) { rows.at(static_cast<std::size_t>(row - 1)) += v * FPR[ix(col)]; };
        for (int t = 1; t <= inv.KRDP; ++t) add(inv.IRDP[ix(t)], inv.JRDP[ix(t)], inv.FRDP[ix(t)]);
        for (int t = 1; t <= inv.KRDZ; ++t) add(inv.NRDP + inv.IRDZ[ix(t)], inv.JRDZ[ix(t)], inv.FRDZ[ix(t)]);
        for (int t = 1; t <= inv.KRDZZ; ++t)
            add(inv.NRDP + inv.NOFFZZ + inv.IRDZZ[ix(t)], inv.JRDZZ[ix(t)], inv.FRDZZ[ix(t)]);
        return rows;
    }
};

TEST_F(Vectors, AllocationFollowsTheControlFilesMaxima) {
    EXPECT_EQ(inv.NPMAX, 4);
    EXPECT_EQ(inv.NTWMAX, 3);
    // Three windows plus 4 prior, 3 first-difference and 2 second-difference rows make 12. The
    // lists hold two entries per first difference (2 * 3 = 6) and three per second difference (3 *
    // 2 = 6).
    EXPECT_EQ(inv.NDRMAX, 12);
    EXPECT_EQ(inv.FDCALC.size(), 12u);
    EXPECT_EQ(inv.IRDZ.size(), 6u);
    EXPECT_EQ(inv.IRDZZ.size(), 6u);
    EXPECT_EQ(inv.FDVDSAV.size(), 12u);
    // Marks of an earlier run: the allocation must clear them even when it refuses the layer count
    // and returns 1.
    inv.ITERJAC = 5;
    inv.BJACHALF = true;
    cf.MLayer = 0;
    int32_t status = 0;
    status = inv.inv_data_allocate(cf);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(inv.ITERJAC, 0);
    EXPECT_FALSE(inv.BJACHALF);
    cf.MLayer = 1;  // one layer: the difference lists are empty
    status = inv.inv_data_allocate(cf);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(inv.IRDZ.empty());
    EXPECT_TRUE(inv.FRDZZ.empty());
}

TEST_F(Vectors, ConstraintRowsArePriorFirstAndSecondDifferences) {
    layers({100, 10, 1000, 50}, {100, 100, 100, 100});
    std::vector<float> FPR(4, -7.0f);
    int32_t NP = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    ASSERT_EQ(NP, 4);
    EXPECT_EQ(FPR[0], 0.0f);  // at its prior
    // A parameter is ln(prior / resistivity), the log conductivity less that of the prior: ln(100
    // / 10) here, and ln(100 / 1000) = -ln 10 for the third layer.
    EXPECT_NEAR(FPR[1], std::log(10.0f), 1.0E-6f);
    EXPECT_NEAR(FPR[2], -std::log(10.0f), 1.0E-6f);
    EXPECT_NEAR(inv.FP0[0], -std::log(100.0f), 1.0E-6f);
    EXPECT_EQ(inv.FPR0[0], -1.0E32f);
    EXPECT_EQ(inv.NRDP, 4);
    EXPECT_EQ(inv.KRDP, 4);
    EXPECT_EQ(inv.KRDZ, 6);
    EXPECT_EQ(inv.KRDZZ, 6);
    EXPECT_EQ(inv.NOFFZZ, 2);

    int32_t NDR = 0;
    std::vector<float> FDR(12, 9.0f);
    id::dv_from_temdata(run, NP, NDR, FDR);
    ASSERT_EQ(NDR, 3 + 3 * 4 - 3);
    // The rows written out by hand: prior weight |1/ln(1 + e/100)|, layer
    // smoothness d(j) = sqrt(FDZW(j)) * 3, second differences with the mean
    // square of the two weights above the middle layer.
    auto p = [](float e) { return 1.0f / std::log(1.0f + e / 100.0f); };
    auto d = [](int j) { return std::sqrt(static_cast<float>(j)) * 3.0f; };
    auto s = [&](int b) { return std::sqrt((d(b - 1) * d(b - 1) + d(b) * d(b)) * 0.5f); };
    // The rows are linear in the parameters, so the lists can be tried on any vector. Unequal
    // values expose a wrong column or sign: row 5 is 3 * (0.5 + 1) = 4.5, and row 8 is sqrt((9 +
    // 18) / 2) * (-0.5 - 2 - 2), about -16.5.
    const std::vector<float> x{0.5f, -1.0f, 2.0f, 0.25f};
    const std::vector<float> expected{
        p(100) * x[0], p(200) * x[1], p(300) * x[2], p(400) * x[3],
        d(1) * (x[0] - x[1]), d(2) * (x[1] - x[2]), d(3) * (x[2] - x[3]),
        s(2) * (-x[0] + 2 * x[1] - x[2]), s(3) * (-x[1] + 2 * x[2] - x[3]),
    };
    const auto rows = constraint_rows(3, NDR, x);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_NEAR(rows[r], expected[r], 1.0E-5f) << r;
    // The lists are in entry order: (t, t, +d), (t, t+1, -d); (b, b-1), (b, b), (b, b+1).
    EXPECT_EQ(inv.JRDZ[1], 2);
    EXPECT_LT(inv.FRDZ[1], 0.0f);
    EXPECT_EQ(inv.IRDZZ[0], 2);
    EXPECT_EQ(inv.JRDZZ[0], 1);
}

// Smoothness acts on the departures from the prior, not on the resistivities themselves: 30, 40
// and 50 differ from layer to layer, yet the difference rows vanish because each layer sits at its
// prior.
TEST_F(Vectors, ModelAtItsPriorHasZeroConstraintRows) {
    layers({30, 40, 50}, {30, 40, 50});
    std::vector<float> FPR(4);
    int32_t NP = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(FPR[static_cast<std::size_t>(j)], 0.0f);
    EXPECT_EQ(FPR[3], 0.0f);  // beyond NL, written too
    for (float r : constraint_rows(3, 3 + 6, FPR)) EXPECT_EQ(r, 0.0f);
}

TEST_F(Vectors, WeightMultiplierScalesEveryConstraintBySquareRoot) {
    layers({30, 40, 50}, {20, 20, 20});
    std::vector<float> FPR(3);
    int32_t NP = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    // Copies, because the second load fills the same lists again. The factor 16 belongs to the
    // squared misfit, so the entries of the rows grow by its root, 4.
    const auto prior = inv.FRDP, first = inv.FRDZ, second = inv.FRDZZ;
    id::pv_from_temlayers(run, 16.0f, NP, FPR);
    for (int t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(inv.FRDP[ix(t + 1)], 4.0f * prior[ix(t + 1)]);
    for (int t = 0; t < 4; ++t) EXPECT_FLOAT_EQ(inv.FRDZ[ix(t + 1)], 4.0f * first[ix(t + 1)]);
    for (int t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(inv.FRDZZ[ix(t + 1)], 4.0f * second[ix(t + 1)]);
}

// Two layers are the smallest model with a difference row: 2 prior rows and 1 first difference
// follow the 3 windows. NOFFZZ, which is NL - 2, falls to 0.
TEST_F(Vectors, TwoLayersHaveOneDifferenceRowAndNoSecondDifference) {
    layers({30, 40}, {30, 30});
    std::vector<float> FPR(2), FDR(12);
    int32_t NP = 0, NDR = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);
    EXPECT_EQ(inv.KRDP, 2);
    EXPECT_EQ(inv.KRDZ, 2);
    EXPECT_EQ(inv.KRDZZ, 0);
    EXPECT_EQ(inv.NOFFZZ, 0);
    EXPECT_EQ(NDR, 3 + 3);
}

TEST_F(Vectors, LogConductivitiesAreClamped) {
    // Resistivities of 1e-5 and 1e7 ohm-m, priors missing, zero and negative.
    layers({1.0E-5f, 1.0E7f, 100, 100}, {-1.0E32f, 0.0f, -5.0f, 1.0f});
    std::vector<float> FPR(4);
    int32_t NP = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    // A prior that is missing, zero or negative has no logarithm and takes the upper limit 9.21,
    // as NaN does below.
    for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(inv.FP0[ix(j)], 9.21f) << j;
    // Adding the prior back gives the absolute log conductivity. Unclamped it would be about 11.5
    // for 1e-5 ohm-m and -16.1 for 1e7 ohm-m, so each meets one of the limits.
    EXPECT_FLOAT_EQ(FPR[0] + inv.FP0[0], 9.21f);
    EXPECT_FLOAT_EQ(FPR[1] + inv.FP0[1], -13.81f);
    EXPECT_EQ(id::fclamp_lnsig(std::nanf("")), 9.21f);
}

TEST_F(Vectors, ObservedRowsAreWeightedAsinhOfTheScaledData) {
    layers({30, 40, 50}, {30, 40, 50});
    td.FVERR[1] = 10.0f;
    std::vector<float> FPR(3), FDR(12, 5.0f);
    int32_t NP = 0, NDR = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);
    EXPECT_EQ(inv.NTWDATA, 3);
    // The whole vector is cleared from its fill of 5, including the entries past the 9 rows in
    // use.
    for (float r : FDR) EXPECT_EQ(r, 0.0f);
    // Data errors enter the weight doubled, unlike the prior errors: 50 percent gives 1 / ln(1 + 2
    // * 0.5) and 10 percent gives 1 / ln(1.2).
    const float w50 = 1.0f / std::log(2.0f);
    EXPECT_FLOAT_EQ(inv.FWD[0], w50);
    EXPECT_FLOAT_EQ(inv.FWD[1], 1.0f / std::log(1.2f));
    EXPECT_NEAR(inv.FDOBS[0], w50 * std::asinh(2000.0f), 1.0E-5f);
    EXPECT_EQ(inv.FDOBS[1], 0.0f);
    EXPECT_NEAR(inv.FDOBS[2], -w50 * std::asinh(3.0f), 1.0E-5f);
    // Constraint rows aim at zero and have weight 1, since their weights are already in the list
    // entries.
    for (int k = 4; k <= NDR; ++k) {
        EXPECT_EQ(inv.FDOBS[ix(k)], 0.0f);
        EXPECT_EQ(inv.FWD[ix(k)], 1.0f);
    }
}

TEST_F(Vectors, ParametersBackToResistivitiesReportTheDeepestClampedLayer) {
    layers({30, 40, 50}, {1, 1, 1});
    std::vector<float> FPR(3);
    int32_t NP = 0, status = -1;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    // With priors of 1 ohm-m these are absolute log conductivities. Layers 1 and 3 pass the upper
    // and lower limits; the status names only the deeper one, and 0 means that no layer was
    // clamped.
    FPR = {12.0f, -0.5f, -20.0f};
    status = id::pv_to_temlayers(run, NP, FPR);
    EXPECT_EQ(status, 3);
    EXPECT_FLOAT_EQ(td.FRES[0], std::exp(-9.21f));
    EXPECT_FLOAT_EQ(td.FRES[1], std::exp(0.5f));
    EXPECT_FLOAT_EQ(td.FRES[2], std::exp(13.81f));
    // Stored in the record as well.
    EXPECT_EQ(cf.hTrn[0].NLAYER, 3);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FRES[1], std::exp(0.5f));
    FPR = {0.0f, 0.0f, 0.0f};
    status = id::pv_to_temlayers(run, NP, FPR);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(td.FRES[2], 1.0f);
}

TEST_F(Vectors, ParameterCountOtherThanLayerCountEndsTheRun) {
    layers({30, 40, 50, 60}, {1, 1, 1, 1});
    std::vector<float> FPR(5);
    // The mismatch ends the run, which reaches the test as a run_ended exception with a nonzero
    // status; coming back from the call is the failure.
    try {
        EXPECT_EQ(id::pv_to_temlayers(run, 5, FPR), 0);
        FAIL() << "the run goes on";
    } catch (const run_ended& s) {
        EXPECT_NE(s.status, 0);
    }
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Report{"PV_to_TEMLayers.ERROR:", "NP=5 /= NL=4"}));
}

TEST_F(Vectors, ZeroResidualGivesBackTheObservedResponse) {
    layers({30, 40, 50}, {30, 40, 50});
    std::vector<float> FPR(3), FDR(12);
    int32_t NP = 0, NDR = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);
    id::dv_to_temdata(run, NDR, FDR);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(td.FVMOD[ix(k)], td.FVOBS[ix(k)], 1.0E-6f * 2.0E-9f) << k;
    EXPECT_NEAR(cf.hTrn[0].FNVMOD[0], 2.0f, 1.0E-5f);  // nV/Am2 again
    // A residual moves the computed rows: FDCALC = FDR + FDOBS.
    FDR[0] = 1.0f;
    id::dv_to_temdata(run, NDR, FDR);
    EXPECT_FLOAT_EQ(inv.FDCALC[0], inv.FDOBS[0] + 1.0f);
    EXPECT_NEAR(td.FVMOD[0], 1.0E-12f * std::sinh(inv.FDCALC[0] / inv.FWD[0]), 1.0E-15f);
}

TEST_F(Vectors, ModelLargerThanTheAllocationStillFindsRoom) {
    // Room for two layers only, then a model of four: the arrays have to grow during the load, to
    // 4 parameters and at least the 12 rows in use.
    cf.MLayer = 2;
    EXPECT_EQ(inv.inv_data_allocate(cf), 0);
    layers({30, 40, 50, 60}, {30, 40, 50, 60});
    std::vector<float> FPR(4), FDR(12);
    int32_t NP = 0, NDR = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);
    EXPECT_EQ(inv.NPMAX, 4);
    EXPECT_GE(inv.NDRMAX, NDR);
    EXPECT_EQ(inv.KRDZZ, 6);
}

}  // namespace
