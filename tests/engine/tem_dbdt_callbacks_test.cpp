// The residual and Jacobian callbacks against each other (difference
// quotients), their refusals and reports, the reuse of stored derivatives,
// and the apparent resistivities of model responses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/inv_data.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "numerics/minpack.h"
#include "tem_physics/tem_dvds.h"
#include "tests/engine/sounding_fixture.h"

namespace {

using engine_test::SoundingTest;

class Callbacks : public SoundingTest {
protected:
    // Vectors of the working model as its own prior, moved off it a little.
    void vectors() {
        engine::inv_data::pv_from_temlayers(run, 1.0f, NP, FPR);
        engine::inv_data::dv_from_temdata(run, NP, NDR, FDR);
        for (int32_t j = 0; j < NP; ++j) FPR[j] = 0.1f * static_cast<float>((j % 3) - 1);
    }
    std::vector<float> residual(const std::vector<float>& x, int32_t flag = 1) {
        std::vector<float> r(NDR, 0.0f);
        engine::tem_dbdt::quolafwd(run, NDR, NP, x, r, flag);
        EXPECT_EQ(flag, 1);
        return r;
    }
    std::vector<float> jacobian(const std::vector<float>& x, int32_t flag) {
        std::vector<float> a(static_cast<std::size_t>(NDR * NP), 0.0f);
        engine::tem_dbdt::quolajac(run, NDR, NP, x, minpack::mat_view(a, NDR, NP), flag);
        EXPECT_GE(flag, 0);
        return a;
    }
    float at(const std::vector<float>& a, int32_t i, int32_t j) const {
        return a[static_cast<std::size_t>((j - 1) * NDR + (i - 1))];
    }
    int iteration_lines() const {
        int n = 0;
        for (const auto& s : log_lines()) n += s.rfind("Iteration:", 0) == 0;
        return n;
    }

    int32_t NP = 0, NDR = 0;
    std::vector<float> FPR = std::vector<float>(48, 0.0f);
    std::vector<float> FDR = std::vector<float>(269, 0.0f);
};

// The windows the forward model marks as not computed (under a 10 m cover
// of 64 ohm-m over 98,700 ohm-m the late ones are the difference of parts
// thousands of times the response) are not fitted: their residuals and
// Jacobian rows are 0, and the record keeps no model value for them; the
// others are fitted as before.
TEST_F(Callbacks, WindowsTheForwardModelCannotComputeAreNotFitted) {
    load(false);
    model({64.0f, 98700.0f, 0.28f}, {10.0f, 9900.0f});
    vectors();
    inv.BJACHALF = false;
    std::vector<float> x(FPR.begin(), FPR.begin() + NP);
    const auto r = residual(x);
    const int32_t marked = run.tem_dvds.windows_not_computed();
    ASSERT_GT(marked, 0);
    ASSERT_LT(marked, td.NTW);
    const auto a = jacobian(x, 1);
    for (int32_t i = 1; i <= td.NTW; ++i) {
        if (!run.tem_dvds.BNOTCOMPUTED[i - 1]) {
            EXPECT_NE(r[i - 1], 0.0f) << "window " << i;
            continue;
        }
        EXPECT_EQ(r[i - 1], 0.0f) << "window " << i;
        for (int32_t j = 1; j <= NP; ++j) EXPECT_EQ(at(a, i, j), 0.0f) << "window " << i << " parameter " << j;
    }
    // The response kept for the record has no value there (not the observed
    // one its zero residual would give back).
    engine::inv_data::dv_to_temdata(run, NDR, r);
    for (int32_t i = 1; i <= td.NTW; ++i)
        EXPECT_EQ(td.FVMOD[i - 1] < -9.9E31f, run.tem_dvds.BNOTCOMPUTED[i - 1]) << "window " << i;
}

TEST_F(Callbacks, JacobianMatchesDifferenceQuotientsOfTheResidual) {
    for (const bool fixed_loop : {false, true}) {
        SCOPED_TRACE(fixed_loop ? "fixed loop, x and z" : "in-loop, vertical");
        load(fixed_loop);
        model({100.0f, 10.0f, 300.0f, 30.0f}, {50.0f, 60.0f, 120.0f});
        vectors();
        inv.BJACHALF = false;  // the layered-earth derivatives themselves
        std::vector<float> x(FPR.begin(), FPR.begin() + NP);
        residual(x);
        const auto a = jacobian(x, 1);

        const float h = 0.01f;
        for (int32_t j = 1; j <= NP; ++j) {
            auto xp = x, xm = x;
            xp[j - 1] += h;
            xm[j - 1] -= h;
            const auto rp = residual(xp), rm = residual(xm);
            float scale = 0.0f;
            for (int32_t i = 1; i <= td.NTW; ++i) scale = std::max(scale, std::abs(at(a, i, j)));
            ASSERT_GT(scale, 0.0f) << "layer " << j;
            for (int32_t i = 1; i <= NDR; ++i) {
                const float fd = (rp[i - 1] - rm[i - 1]) / (2.0f * h);
                const float tol = i <= td.NTW ? 0.02f * scale : 1e-3f * std::max(1.0f, std::abs(fd));
                EXPECT_NEAR(at(a, i, j), fd, tol) << "row " << i << " layer " << j;
            }
        }
    }
}

TEST_F(Callbacks, StoredDerivativesServeFromTheThirdJacobianOn) {
    load(true);
    model({100.0f, 10.0f, 300.0f}, {50.0f, 60.0f});
    vectors();
    std::vector<float> x(FPR.begin(), FPR.begin() + NP);
    residual(x, 1);
    jacobian(x, 1);
    const auto a2 = jacobian(x, 2);
    const auto a3 = jacobian(x, 3);
    for (int32_t j = 1; j <= NP; ++j)
        for (int32_t i = 1; i <= NDR; ++i) EXPECT_NEAR(at(a3, i, j), at(a2, i, j), 1e-4f * std::abs(at(a2, i, j)) + 1e-6f);

    // Every conductivity doubled: each stored derivative counts twice, only
    // the asinh factor of the new response changes besides.
    auto factor = [&](int32_t w) {
        float s = 0.0f;
        for (int c = 0; c < 3; ++c)
            if (td.ITWCMP[w - 1][c] != 0) s += run.tem_dbdt.FVXYZMOD[w - 1][c] * run.tem_dbdt.FVXYZMOD[w - 1][c];
        const float v = 1.0e12f * std::sqrt(s);
        return std::sqrt(v * v + 1.0f) / inv.FWD[w - 1];
    };
    std::vector<float> before(static_cast<std::size_t>(td.NTW));
    for (int32_t w = 1; w <= td.NTW; ++w) before[w - 1] = factor(w);
    auto y = x;
    for (auto& v : y) v += std::log(2.0f);
    int32_t flag = 3;
    std::vector<float> r(NDR);
    engine::tem_dbdt::quolafwd(run, NDR, NP, y, r, flag);
    const auto a3y = jacobian(y, 3);
    for (int32_t w = 1; w <= td.NTW; ++w)
        for (int32_t j = 1; j <= NP; ++j)
            EXPECT_NEAR(at(a3y, w, j) * factor(w), 2.0f * at(a2, w, j) * before[w - 1],
                        1e-3f * std::abs(at(a2, w, j) * before[w - 1]))
                << "window " << w << " layer " << j;
}

TEST_F(Callbacks, AWindowWithoutWeightedComponentsGivesAZeroRow) {
    load(true);
    cf.hTrn[0].INVWGT[2] = {0, 0, 0};
    int32_t status = 0;
    status = engine::tem_data::load_tem_sounding(run, 1);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(td.BZONLY);
    model({100.0f, 10.0f, 300.0f}, {50.0f, 60.0f});
    vectors();
    std::vector<float> x(FPR.begin(), FPR.begin() + NP);
    const auto r = residual(x);
    EXPECT_EQ(r[2], -inv.FDOBS[2]);  // computed row asinh(0) = 0
    for (const int32_t flag : {1, 2, 3}) {
        const auto a = jacobian(x, flag);
        for (int32_t j = 1; j <= NP; ++j) EXPECT_EQ(at(a, 3, j), 0.0f) << "flag " << flag;
    }
}

// The residual callback computes and writes no line; the program's observer,
// told the iteration, logs its number and the three misfits.
TEST_F(Callbacks, ProgressLineCarriesTheIterationAndTheThreeMisfits) {
    load(false);
    model({100.0f, 30.0f, 100.0f}, {40.0f, 40.0f});
    vectors();
    std::vector<float> x(FPR.begin(), FPR.begin() + NP);
    std::vector<float> r(NDR);
    int32_t flag = 0;  // the minimiser's first evaluation
    engine::tem_dbdt::quolafwd(run, NDR, NP, x, r, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(iteration_lines(), 0);
    engine::tem_dbdt::report_iteration(run, 0, NP, x, NDR, r);
    EXPECT_EQ(iteration_lines(), 1);

    double sd = 0, sm = 0;
    for (int32_t k = 1; k <= NDR; ++k) (k <= td.NTW ? sd : sm) += double(r[k - 1]) * r[k - 1];
    const double data = std::sqrt(sd / td.NTW), cons = std::sqrt(sm / (NDR - td.NTW)),
                 all = std::sqrt((sd + sm) / NDR);
    const std::string line = log_lines().back();
    ASSERT_EQ(line.rfind("Iteration:  0, Data Residual: ", 0), 0u) << line;
    float d = 0, c = 0, t = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Iteration: %*d, Data Residual: %f, Model-Constraint: %f, Inversion Residual: %f",
                          &d, &c, &t),
              3)
        << line;
    EXPECT_NEAR(d, data, 0.006 * data);
    EXPECT_NEAR(c, cons, 0.006 * cons);
    EXPECT_NEAR(t, all, 0.006 * all);
    // The record holds the trial model and its response.
    EXPECT_NEAR(cf.hTrn[0].FRES[1], td.FRES[1], 1e-4f * td.FRES[1]);
    EXPECT_TRUE(ivx_data::is_set(cf.hTrn[0].FNVMOD[0]));
}

TEST_F(Callbacks, RefusedVectorsStopTheMinimiserAndLeaveZeros) {
    load(false);
    model({100.0f, 30.0f, 100.0f}, {40.0f, 40.0f});
    struct Case {
        float value;
        bool model_changed;  // passed the parameter check (then clamped)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{40.0f, true}, Case{-40.0f, true}, Case{std::nextafter(40.0f, 50.0f), false},
                         Case{-40.00001f, false}, Case{nan, false}}) {
        SCOPED_TRACE(c.value);
        vectors();
        const float before = td.FRES[1];
        const int lines = iteration_lines();
        std::vector<float> x(FPR.begin(), FPR.begin() + NP);
        x[1] = c.value;

        std::vector<float> r(NDR, 7.0f);
        int32_t flag = 2;
        engine::tem_dbdt::quolafwd(run, NDR, NP, x, r, flag);
        EXPECT_EQ(flag, -1);
        EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(td.FRES[1] != before, c.model_changed);

        std::vector<float> a(static_cast<std::size_t>(NDR * NP), 7.0f);
        flag = 2;
        engine::tem_dbdt::quolajac(run, NDR, NP, x, minpack::mat_view(a, NDR, NP), flag);
        EXPECT_EQ(flag, -1);
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(iteration_lines(), lines);  // no progress line for a refused vector
    }
}

TEST_F(Callbacks, ModelTheForwardModelRefusesIsRefusedLikeABadVector) {
    // A top layer thinner than the forward model takes: its response would
    // come back all zero, and residuals against zero must not score it.
    for (const bool fixed_loop : {false, true}) {
        SCOPED_TRACE(fixed_loop ? "fixed loop" : "in-loop");
        load(fixed_loop);
        model({100.0f, 30.0f, 100.0f}, {0.05f, 40.0f});
        vectors();
        const int lines = iteration_lines();
        const std::size_t before = reports().size();
        std::vector<float> x(FPR.begin(), FPR.begin() + NP);

        std::vector<float> r(NDR, 7.0f);
        int32_t flag = 1;
        engine::tem_dbdt::quolafwd(run, NDR, NP, x, r, flag);
        EXPECT_EQ(flag, -1);
        EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(iteration_lines(), lines);

        // The Jacobian of that vector has no response to build on either.
        std::vector<float> a(static_cast<std::size_t>(NDR * NP), 7.0f);
        flag = 2;
        engine::tem_dbdt::quolajac(run, NDR, NP, x, minpack::mat_view(a, NDR, NP), flag);
        EXPECT_EQ(flag, -1);
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float v) { return v == 0.0f; }));

        const auto rep = reports();
        ASSERT_EQ(rep.size(), before + 2);
        for (std::size_t k = before; k < rep.size(); ++k)
            EXPECT_EQ(rep[k], (engine_test::Report{"TEM_Fwd_Layers.ERROR",
                                                   "LayerThk(1)=  5.0000E-02 <   1.0000E-01 or >   1.0000E+05 m"}));
    }
}

// The callbacks compute into their outputs: the trials of a fit leave the
// sounding record (model, response, apparent resistivities) and the
// working response as they were; the run takes the accepted model's.
TEST_F(Callbacks, TrialsLeaveTheRecordAndTheWorkingResponseAlone) {
    load(false);
    model({100.0f, 30.0f, 100.0f}, {40.0f, 40.0f});
    vectors();
    const ivx_data::trn_rec before = cf.hTrn[0];
    const auto fvmod = td.FVMOD;
    std::vector<float> x(FPR.begin(), FPR.begin() + NP);
    for (float step : {0.0f, 0.3f, -0.5f}) {
        for (auto& v : x) v += step;
        residual(x);
        jacobian(x, 1);
    }
    const ivx_data::trn_rec& after = cf.hTrn[0];
    EXPECT_EQ(after.FNVMOD, before.FNVMOD);
    EXPECT_EQ(after.FARMOD, before.FARMOD);
    EXPECT_EQ(after.FRES, before.FRES);
    EXPECT_EQ(after.NLAYER, before.NLAYER);
    EXPECT_EQ(td.FVMOD, fvmod);
}

// A call whose row count is not the working set's is a refused step: the
// flag comes back -1, the matrix and the residuals all zero, and the
// routine's report goes to the run (its error file).
TEST_F(Callbacks, RowCountOffTheWorkingSetIsRefusedAndReported) {
    load(false);
    model({100.0f, 30.0f, 100.0f}, {40.0f, 40.0f});
    vectors();
    std::vector<float> x(FPR.begin(), FPR.begin() + NP);
    const int32_t n = NDR + 1;
    const std::string line2 = "NDR=" + std::to_string(n) + " /= NTW+3*NL-3=" + std::to_string(NDR);
    const std::string line3 = "NTW=" + std::to_string(td.NTW) + ",  NL=3";

    std::vector<float> a(static_cast<std::size_t>(n * NP), 7.0f);
    int32_t flag = 1;
    engine::tem_dbdt::quolajac(run, n, NP, x, minpack::mat_view(a, n, NP), flag);
    EXPECT_EQ(flag, -1);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float v) { return v == 0.0f; }));

    std::vector<float> r(n, 7.0f);
    flag = 1;
    engine::tem_dbdt::quolafwd(run, n, NP, x, r, flag);
    EXPECT_EQ(flag, -1);
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(run.reported.size(), 2u);
    const auto rep = reports();
    ASSERT_EQ(rep.size(), 2u);
    EXPECT_EQ(rep[0], (engine_test::Report{"QUOLAJac.ERROR", line2, line3}));
    EXPECT_EQ(rep[1], (engine_test::Report{"QUOLAFwd.ERROR", line2, line3}));
}

TEST_F(Callbacks, ApparentResistivityOfAHalfSpaceResponseIsItsResistivity) {
    for (const bool fixed_loop : {false, true}) {
        SCOPED_TRACE(fixed_loop ? "fixed loop" : "in-loop");
        // A short ramp and a long period: a step response in every window.
        load(fixed_loop, 12, 2.0f, 2.5f);
        model({50.0f, 50.0f}, {30.0f});
        vectors();
        std::vector<float> x(NP, 0.0f);
        engine::inv_data::dv_to_working_response(run, NDR, residual(x));
        td.FARMOD.fill(-5.0f);
        EXPECT_EQ(engine::tem_dbdt::update_armod(td), 0);
        for (int32_t i = 0; i < td.NTW; ++i) EXPECT_NEAR(td.FARMOD[i], 50.0f, 0.25f) << "window " << i + 1;
        for (int32_t i = td.NTW; i < 128; ++i) EXPECT_EQ(td.FARMOD[i], 0.0f);

        td.FAROBS.fill(-5.0f);
        (void)engine::tem_dbdt::update_arobs(td);  // the entries beyond the windows, whatever the values
        for (int32_t i = td.NTW; i < 128; ++i) EXPECT_EQ(td.FAROBS[i], 0.0f);
    }
}

TEST_F(Callbacks, ARejectedTransientIsReportedByTheEngine) {
    load(false, 12, 2.0f, 2.5f);
    model({50.0f, 50.0f}, {30.0f});
    vectors();
    const size_t before = reports().size();
    td.FTXLX = 0.05f;
    EXPECT_EQ(engine::tem_dbdt::update_arobs(td), 1);
    const auto rep = reports();
    ASSERT_EQ(rep.size(), before + 1);
    EXPECT_EQ(rep.back(), (engine_test::Report{"ARes_dBdt.ERROR", "X Tx Length=    5.0000E-02 is < 0.1 or > 1.0E5 m"}));
}

}  // namespace
