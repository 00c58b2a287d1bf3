// The working set together with the layered-earth forward model: both agree
// on the windows and layers of a sounding, and the engine's Jacobians agree
// with difference quotients of the forward response.
#include "engine/inv_math.h"
#include "tests/support/engine/inv_math_check.h"
#include "engine/tem_dbdt.h"
#include "tem_physics/tem_dvds.h"
#include "tests/engine/engine_test_support.h"

#include <cmath>
#include <vector>

namespace {

using namespace engine_test;
namespace id = engine::inv_data;
namespace iv = ivx_data;

// An in-loop sounding over a 100 m square loop with a 20 us ramp; its first
// window begins 0.02 us after the end of the turn-off, too early for the
// forward model; the second is marked skipped.
const char* const kSounding = R"(&KASPERO
SurveyType='In-Loop', TEMUnits='nV/Am2', LengthUnits='m'
XTxLength=100, YTxLength=100, TxAzimuth=90, NTxTurn=1, RxArea=100
TxFreq=25, TxRamp=20, NTxWF=4, TxWFT0=10.02
TxWFT=0,0.1,10,10.02
TxWFI=0,1,1,0
ErrorFloor=2, NumStn=4
/
Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,TEMcalc,AResObs,AResCalc
100,1000,5000,10,100,100,0.00005,0.0001,5000,5,1,0,1,,,
100,1000,5000,10,100,100,0.1,0.01,800,1005,0,0,1,,,
100,1000,5000,10,100,100,0.3,0.03,90,5,0,0,1,,,
100,1000,5000,10,100,100,1,0.1,4,5,0,0,1,,,
100,1000,5000,10,100,100,3,0.3,0.2,5,0,0,1,,,
)";

class ForwardLink : public EngineTest {
protected:
    void read() {
        std::string f = write("line.ivx", kSounding);
        ASSERT_EQ(iv::ivx_read(cf, f, log_file::shown), 0);
    }
    // A uniform 100 ohm-m model cut into nl layers growing with depth.
    void uniform(int nl, float ratio = 1.3f) {
        td.NL = nl;
        float top = 0.0f, h = 4.0f;
        for (int j = 0; j < nl; ++j) {
            const auto l = static_cast<std::size_t>(j);
            td.FTHK[l] = h;
            td.FZDEPTH[l] = top + 0.5f * h;
            td.FRES[l] = td.FRES0[l] = 100.0f;
            td.FRERR0[l] = 300.0f;
            td.FDZW[l] = 1.0f;
            top += h;
            h *= ratio;
        }
    }
    std::vector<float> response(const std::array<float, engine::tem_data::MXLAYER>& res) {
        std::vector<float> v(engine::tem_data::MXTW);
        int32_t status = -1;
        status = run.tem_dvds.inl_fwd_vz(td.FTXLX, td.FTXLY, td.FRXX, td.FRXY, td.NL, res, td.FTHK, td.NTW, v);
        EXPECT_EQ(status, 0);
        return v;
    }
};

TEST_F(ForwardLink, WindowsTheForwardModelCannotUseAreLeftOut) {
    read();
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 1);
    ASSERT_EQ(status, 0);
    // Window 2 is marked skipped, window 1 dropped: three windows stay, in
    // step with the forward model's own count.
    ASSERT_EQ(td.NTW, 3);
    EXPECT_EQ(run.tem_dvds.NTW, 3);
    EXPECT_EQ(td.JTWREC[0], 3);
    EXPECT_EQ(td.JTWREC[2], 5);
    EXPECT_FLOAT_EQ(td.FTWC[0], 3.0E-4f);
    EXPECT_FLOAT_EQ(td.FVOBS[2], 0.2E-9f);
    EXPECT_TRUE(td.BZONLY);  // the x weight left with its window
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "FXL_dVdS_Set_TW.Warning");

    // Results go back to the windows they belong to.
    td.FVMOD[0] = 1.0E-10f;
    td.FVMOD[2] = 3.0E-10f;
    status = td.unload_tem_sounding(cf);
    const iv::trn_rec& rec = cf.hTrn[0];
    EXPECT_EQ(rec.FNVMOD[0], -1.0E32f);
    EXPECT_EQ(rec.FNVMOD[1], -1.0E32f);
    EXPECT_FLOAT_EQ(rec.FNVMOD[2], 0.1f);
    EXPECT_FLOAT_EQ(rec.FNVMOD[4], 0.3f);
}

TEST_F(ForwardLink, SoundingWithoutAModelledWindowIsRefused) {
    read();
    for (int k = 0; k < 5; ++k) {  // every window too early
        cf.hTrn[0].FTWC[static_cast<std::size_t>(k)] = 5.0E-5f;
        cf.hTrn[0].FTWW[static_cast<std::size_t>(k)] = 1.0E-4f;
    }
    int32_t status = 0;
    status = engine::tem_data::load_tem_sounding(run, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(reports().back(), (Report{"TEM_dVdS_Allocate.ERROR",
                                        "No time window begins 1.0E-7 s or more after the Tx turn-off end"}));
}

TEST_F(ForwardLink, ModelLargerThanTheLayerEstimateHasItsDerivatives) {
    read();
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 1);
    ASSERT_EQ(status, 0);
    EXPECT_LT(td.NL, 48);
    uniform(48, 1.1f);
    std::vector<float> d(engine::tem_data::MXTW);
    for (int j : {1, 48}) {
        status =
            run.tem_dvds.inl_dvds_vz(td.FTXLX, td.FTXLY, td.FRXX, td.FRXY, td.NL, td.FRES, td.FTHK, td.NTW, j, d);
        EXPECT_EQ(status, 0) << j;
    }
}

TEST_F(ForwardLink, HalfSpaceJacobianAgainstCentralDifferencesOfTheLayeredResponse) {
    // Over a uniform earth the equivalent half-space is exact but for the
    // loop's shape and the window averaging: each layer's column follows the
    // central differences of the layered response in ln(sigma).
    read();
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    ASSERT_EQ(td.NTW, 3);
    uniform(24);
    inv.FWD.assign(engine::tem_data::MXTW, 1.0f);
    run.tem_dbdt.FVZMOD.fill(0.0f);
    std::vector<float> a(static_cast<std::size_t>(td.NTW * td.NL));
    engine::tem_dbdt::vzhalf_ajac(run, minpack::mat_view(a, td.NTW, td.NL));

    const float e = 0.05f;
    std::vector<std::vector<double>> cd(static_cast<std::size_t>(td.NL));
    for (int j = 0; j < td.NL; ++j) {
        auto up = td.FRES, down = td.FRES;
        up[static_cast<std::size_t>(j)] *= std::exp(-e);  // conductivity raised
        down[static_cast<std::size_t>(j)] *= std::exp(e);
        const auto vu = response(up), vd = response(down);
        for (int i = 0; i < td.NTW; ++i) cd[static_cast<std::size_t>(j)].push_back((vu[i] - vd[i]) / (2.0 * e));
    }
    for (int i = 0; i < td.NTW; ++i) {
        double peak = 0.0, sum_cd = 0.0, sum_a = 0.0;
        for (int j = 0; j < td.NL; ++j) peak = std::max(peak, std::fabs(cd[static_cast<std::size_t>(j)][i]));
        for (int j = 0; j < td.NL; ++j) {
            const double aj = a[static_cast<std::size_t>(j * td.NTW + i)] / 1.0E12;
            EXPECT_NEAR(aj, cd[static_cast<std::size_t>(j)][i], 0.04 * peak) << "window " << i + 1 << " layer " << j + 1;
            sum_cd += cd[static_cast<std::size_t>(j)][i];
            sum_a += aj;
        }
        EXPECT_NEAR(sum_a, sum_cd, 0.03 * std::fabs(sum_cd)) << "window " << i + 1;
    }
}

// The inversion's rows around the layered forward model: data rows
// w*asinh(1e12 V) and the constraint rows of the entry lists, with the
// analytic derivatives of the forward model in the Jacobian.
TEST_F(ForwardLink, AnalyticJacobianOfTheLayeredModelPassesTheCheck) {
    read();
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    cf.MLayer = 6;
    EXPECT_EQ(inv.inv_data_allocate(cf), 0);
    uniform(6);
    for (int j = 0; j < 6; ++j) td.FRES[static_cast<std::size_t>(j)] = j % 2 ? 30.0f : 200.0f;
    std::vector<float> FPR(6), FDR(static_cast<std::size_t>(inv.NDRMAX));
    int32_t NP = 0, NDR = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);

    const int32_t ntw = td.NTW;
    auto constraints = [&](std::span<const float> x, auto&& add) {
        const auto at = [](int t) { return static_cast<std::size_t>(t - 1); };
        for (int t = 1; t <= inv.KRDP; ++t) add(ntw + inv.IRDP[at(t)], inv.JRDP[at(t)], inv.FRDP[at(t)], x);
        for (int t = 1; t <= inv.KRDZ; ++t)
            add(ntw + inv.NRDP + inv.IRDZ[at(t)], inv.JRDZ[at(t)], inv.FRDZ[at(t)], x);
        for (int t = 1; t <= inv.KRDZZ; ++t)
            add(ntw + inv.NRDP + inv.NOFFZZ + inv.IRDZZ[at(t)], inv.JRDZZ[at(t)], inv.FRDZZ[at(t)], x);
    };
    const minpack::fcn_t fcn = [&](int32_t m, int32_t n, std::span<const float> x, std::span<float> f, int32_t&) {
        EXPECT_EQ(id::pv_to_temlayers(run, n, x), 0);
        const auto v = response(td.FRES);
        std::fill(f.begin(), f.begin() + m, 0.0f);
        for (int i = 1; i <= td.NTW; ++i) {
            const auto w = static_cast<std::size_t>(i - 1);
            f[w] = std::asinh(1.0E12f * v[w]) * inv.FWD[w] - inv.FDOBS[w];
        }
        constraints(x, [&](int row, int col, float value, std::span<const float> p) {
            f[static_cast<std::size_t>(row - 1)] += value * p[static_cast<std::size_t>(col - 1)];
        });
    };
    const minpack::jac_t jac = [&](int32_t m, int32_t n, std::span<const float> x, minpack::mat_view j, int32_t&) {
        EXPECT_EQ(id::pv_to_temlayers(run, n, x), 0);
        const auto v = response(td.FRES);
        for (int c = 1; c <= n; ++c)
            for (int r = 1; r <= m; ++r) j(r, c) = 0.0f;
        std::vector<float> d(engine::tem_data::MXTW);
        for (int c = 1; c <= n; ++c) {
            EXPECT_EQ(run.tem_dvds.inl_dvds_vz(td.FTXLX, td.FTXLY, td.FRXX, td.FRXY, td.NL, td.FRES, td.FTHK,
                                            td.NTW, c, d),
                      0);
            for (int i = 1; i <= td.NTW; ++i) {
                const auto w = static_cast<std::size_t>(i - 1);
                j(i, c) = inv.FWD[w] * 1.0E12f * d[w] / std::sqrt(1.0E24f * v[w] * v[w] + 1.0f);
            }
        }
        constraints(x, [&](int row, int col, float value, std::span<const float>) { j(row, col) += value; });
    };
    engine::inv_math::fd_checka(NDR, NP, FPR, fcn, jac);
    const std::string line = log_lines().back();
    float rms = 1.0f, avg = 1.0f, emax = 1.0f;
    int row = 0, col = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "FD_CheckA: RMS(Error)=%g, Avg(Error)=%g, Max(Error) at A(%d,%d)=%g", &rms,
                          &avg, &row, &col, &emax),
              5)
        << line;
    EXPECT_LT(emax, 0.1f) << line;
    EXPECT_FALSE(exists("FnJac.csv"));
    EXPECT_FALSE(exists("FDJac.csv"));
}

// A single 20 m loop sounding ("Coincident-Loop") over a 100 ohm-m earth with
// a 10 ohm-m layer: the engine models the loop's own flux, the vertical
// response averaged over its area, in its residuals and in its Jacobian; at
// the earliest windows that lies well below the response at the loop's
// centre.
const char* const kSingleLoop = R"(&KASPERO
SurveyType='Coincident-Loop', TEMUnits='nV/Am2', LengthUnits='m'
XTxLength=20, YTxLength=20, TxAzimuth=90, NTxTurn=1, RxArea=400
TxFreq=25, TxRamp=2, NTxWF=4, TxWFT0=10.002
TxWFT=0,0.1,10,10.002
TxWFI=0,1,1,0
ErrorFloor=2, NumStn=3
/
Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,TEMcalc,AResObs,AResCalc
100,1000,5000,10,100,100,0.005,0.001,5000,5,0,0,1,,,
100,1000,5000,10,100,100,0.03,0.006,800,5,0,0,1,,,
100,1000,5000,10,100,100,0.2,0.04,4,5,0,0,1,,,
)";

TEST_F(ForwardLink, CoincidentLoopIsModelledOverItsArea) {
    std::string f = write("single.ivx", kSingleLoop);
    ASSERT_EQ(iv::ivx_read(cf, f, log_file::shown), 0);
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 1);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(td.NTW, 3);
    float rmin = 0.0f, rmax = 0.0f;
    tem_dvds::col_range(20.0f, 20.0f, rmin, rmax);
    EXPECT_FLOAT_EQ(run.tem_dvds.Rmin, rmin);
    cf.MLayer = 3;
    status = inv.inv_data_allocate(cf);
    uniform(3);
    td.FRES[1] = 10.0f;
    std::vector<float> FPR(3), FDR(static_cast<std::size_t>(inv.NDRMAX));
    int32_t NP = 0, NDR = 0, iflag = 1;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);
    engine::tem_dbdt::quolafwd(run, NDR, NP, FPR, FDR, iflag);
    ASSERT_EQ(iflag, 1);
    id::dv_to_working_response(run, NDR, FDR);
    std::vector<float> mean(engine::tem_data::MXTW), centre(engine::tem_data::MXTW);
    status = run.tem_dvds.col_fwd_vz(td.FTXLX, td.FTXLY, td.NL, td.FRES, td.FTHK, td.NTW, mean);
    status = run.tem_dvds.inl_fwd_vz(td.FTXLX, td.FTXLY, 0.0f, 0.0f, td.NL, td.FRES, td.FTHK, td.NTW, centre);
    for (int i = 0; i < td.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        EXPECT_NEAR(td.FVMOD[w], mean[w], 1e-6 * mean[w]) << "window " << i + 1;
    }
    EXPECT_LT(mean[0], 0.95f * centre[0]);

    // The Jacobian's column of the top layer against a central difference of
    // the mean in ln(sigma).
    std::vector<float> a(static_cast<std::size_t>(inv.NDRMAX * NP));
    engine::tem_dbdt::quolajac(run, NDR, NP, FPR, minpack::mat_view(a, inv.NDRMAX, NP), iflag);
    const float e = 0.01f;
    auto up = td.FRES, down = td.FRES;
    up[0] *= std::exp(-e);
    down[0] *= std::exp(e);
    std::vector<float> vu(engine::tem_data::MXTW), vd(engine::tem_data::MXTW);
    status = run.tem_dvds.col_fwd_vz(td.FTXLX, td.FTXLY, td.NL, up, td.FTHK, td.NTW, vu);
    status = run.tem_dvds.col_fwd_vz(td.FTXLX, td.FTXLY, td.NL, down, td.FTHK, td.NTW, vd);
    for (int i = 0; i < td.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        const double d = (vu[w] - vd[w]) / (2.0 * e);
        const double want = inv.FWD[w] * 1.0E12 * d / std::sqrt(1.0E24 * mean[w] * mean[w] + 1.0);
        EXPECT_NEAR(a[w], want, 0.01 * std::fabs(want)) << "window " << i + 1;
    }
}

}  // namespace
