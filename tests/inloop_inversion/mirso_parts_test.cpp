// The in-loop program's station state, result writers, background model,
// smooth-model set-up and layer editor, on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "inversion_files/m1d_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "inloop_inversion/bkg_model.h"
#include "inloop_inversion/cdi_smth.h"
#include "inloop_inversion/edit_layers.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/m1d_writers.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_inv.h"
#include "inloop_inversion/qcc_review.h"
#include "inloop_inversion/run_state.h"
#include "inloop_inversion/station_plots.h"
#include "kit/kit.h"
#include "tests/inloop_inversion/station_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace pd = inloop_inversion::pyl_data;
namespace iv = inloop_inversion::ivx_data;
namespace cdi = inloop_inversion::cdi_smth;
namespace shared = ::ivx_data;

class MirsoParts : public ::testing::Test {
protected:
    void SetUp() override {
        prg::set(prg::id::mirso);
        kit::script::reset();
        log_file::reset();
        shared::reset(cf);
        md.reset();
        dir_ = fs::temp_directory_path() / ("mirso_parts_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        log_file::reset();
        kit::script::reset();
        shared::reset(cf);
        md.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        prg::set(prg::id::test);
    }
    // n soundings of nw windows each (centres 0.1 ms growing by 1.5), in-loop, metres, nV/Am2.
    void soundings(int n, int nw) {
        shared::ivx_allocate_htrn(cf, n);
        cf.NTrn = n;
        cf.iLengthUnit = 1;
        cf.iTemUnit = 2;
        cf.NTxTurn = 1;
        cf.RxArea = 100.0f;
        cf.XTxLength = cf.YTxLength = 100.0f;
        cf.TxRamp = 20.0f;
        cf.TxFreq = 25.0f;
        cf.ErrorFloor = 1.0f;
        for (int i = 0; i < n; ++i) {
            auto& r = cf.hTrn[static_cast<std::size_t>(i)];
            r.DSRX = r.DRXSTN = r.DTXSTN = 100.0 * (i + 1);
            r.DXRX = 5000.0 + 100.0 * i;
            r.DYRX = 10000.0;
            r.DZRX = 250.0;
            r.NTW = nw;
            float t = 0.1f;
            for (int k = 0; k < nw; ++k, t *= 1.5f) {
                r.FTWC[static_cast<std::size_t>(k)] = t;
                r.FTWW[static_cast<std::size_t>(k)] = 0.25f * t;
                r.FNVOBS[static_cast<std::size_t>(k)] = 1000.0f / t;
                r.FNVERR[static_cast<std::size_t>(k)] = 3.0f;
                r.INVWGT[static_cast<std::size_t>(k)] = {0, 0, 1};
            }
        }
        md.size_to_soundings(cf);
    }
    std::vector<std::string> lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string s; std::getline(in, s);) out.push_back(s);
        return out;
    }
    fs::path dir_;
    inl_test::fresh_run run;
    // The control file and the model arrays of the run.
    ::ivx_data::control_file& cf = run->cf;
    iv::models& md = run->md;
};

TEST_F(MirsoParts, LoadingASoundingLeavesOutTheWindowsMarkedSkipped) {
    soundings(1, 4);
    auto& r = cf.hTrn[0];
    r.FTWC[0] = 1.0f;  // 1 ms / 0.5 ms: the gate 0.7808 .. 1.2808 ms
    r.FTWW[0] = 0.5f;
    r.FTWC[1] = 1.5f;
    r.FNVERR[1] = 999.5f;   // stays, with 999.5 %
    r.FNVERR[2] = 1000.0f;  // skipped: the mark on an error of 0, as a click sets it
    r.FNVERR[3] = 0.5f;     // raised to the floor
    r.FTWC[3] = 3.0f;
    int32_t istat = -1;
    pd::pyl_from_htrn(cf, run.st(), 1, r, istat);
    EXPECT_EQ(istat, 0);
    ASSERT_EQ(run.st().NTW, 3);
    EXPECT_NEAR(run.st().TWBegin[0], 0.7808e-3f, 1e-7f);
    EXPECT_NEAR(run.st().TWEnd[0], 1.2808e-3f, 1e-7f);
    EXPECT_FLOAT_EQ(run.st().fVerr[1], 999.5f);
    EXPECT_FLOAT_EQ(run.st().fVerr[2], 1.0f);
    EXPECT_FLOAT_EQ(run.st().Vobs[0], 1.0E-9f * 10000.0f);
    EXPECT_FLOAT_EQ(run.st().Vcalc[0], run.st().Vobs[0]);  // nV/Am2: the response starts as the data

    // Every window skipped: no data.
    for (int k = 0; k < 4; ++k) r.FNVERR[static_cast<std::size_t>(k)] = 2000.0f;
    pd::pyl_from_htrn(cf, run.st(), 1, r, istat);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(run.st().NTW, 0);
    EXPECT_EQ(log_file::sError[1], "No valid data read from data file.");
}

TEST_F(MirsoParts, CheckReportsEveryBadWindowAndGoesOn) {
    run.st().NTW = 3;
    run.st().TWCenter = {0.05e-6f, 2e-3f, 1e-3f};
    run.st().TWWidth = {1e-4f, 1e-4f, 1e-4f};
    run.st().Vobs = {1.0f, -1.0f, 1.0f};
    run.st().fVerr = {0.5f, 3.0f, 2000.0f};
    int32_t istat = 0;
    pd::pyl_check_data(run.st(), 1, istat);
    EXPECT_EQ(istat, 1);
    EXPECT_FLOAT_EQ(run.st().fVerr[0], 1.0f);
    EXPECT_FLOAT_EQ(run.st().fVerr[2], 1000.0f);
    // Without the data check, negative values pass.
    run.st().TWCenter = {1e-3f, 2e-3f, 3e-3f};
    pd::pyl_check_data(run.st(), 0, istat);
    EXPECT_EQ(istat, 0);
}

// Values at or below 0 V: one box for the run, naming each station and its
// windows (a skipped window not among them) and saying what OK and Cancel
// do; the station's own check later says nothing more on screen.
TEST_F(MirsoParts, BadObservedValuesAreListedInOneBoxPerRun) {
    soundings(3, 4);
    cf.hTrn[0].FNVOBS[2] = -1.796E-10f;
    cf.hTrn[2].FNVOBS[0] = 0.0f;
    cf.hTrn[2].FNVOBS[3] = -5.0f;
    cf.hTrn[1].FNVOBS[1] = -1.0f;
    cf.hTrn[1].FNVERR[1] = 2000.0f;  // skipped: never inverted, never said
    EXPECT_EQ(pd::pyl_check_observed_all(cf, run.st(), 1), 2);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "ERROR");
    EXPECT_EQ(boxes[0].text,
              "PYL_Check_Data.ERROR: 2 stations have observed values at or below 0 V, which cannot be inverted:\r"
              "Station 100 (window 3 at 0.2250 ms); station 300 (windows 1 at 0.1000 ms, 4 at 0.3375 ms)\r"
              "OK: invert the other stations and leave these out. Cancel: end the run.");
    // Loading a listed station fails without another box.
    int32_t istat = 0;
    pd::pyl_from_htrn(cf, run.st(), 1, cf.hTrn[0], istat);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(kit::script::records_of("box").size(), 1u);
    // Without the data check nothing is asked.
    kit::script::reset();
    EXPECT_EQ(pd::pyl_check_observed_all(cf, run.st(), 0), 0);
    EXPECT_TRUE(kit::script::records_of("box").empty());
    // Cancel ends the run.
    kit::script::box(kit::answer_cancel);
    EXPECT_THROW(pd::pyl_check_observed_all(cf, run.st(), 1), run_ended);
}

TEST_F(MirsoParts, ParametersAreNumberedAndClampedLayerByLayer) {
    soundings(1, 3);
    iv::hm1d m;
    m.NLayer = 3;
    for (int j = 0; j < 3; ++j) {
        m.fRes[static_cast<std::size_t>(j)] = 100.0f;
        m.fThk[static_cast<std::size_t>(j)] = 100.0f;
        m.fRerr0[static_cast<std::size_t>(j)] = 500.0f;
        m.fTerr0[static_cast<std::size_t>(j)] = 500.0f;
    }
    m.fTerr0[1] = 0.0f;  // layer 2's thickness fixed
    int32_t istat = 0, NP = 0;
    pd::pyl_from_hm1d(cf, run.st(), m, istat);
    ASSERT_EQ(istat, 0);
    pd::par_array e{}, lo{}, hi{};
    pd::pyl_initialize_p0(run.st(), NP, e, lo, hi, istat);
    EXPECT_EQ(NP, 4);  // thickness 1, conductivity 1, conductivity 2, conductivity 3
    EXPECT_EQ(run.st().iThkPar[0], 1);
    EXPECT_EQ(run.st().iSigPar[0], 2);
    EXPECT_EQ(run.st().iThkPar[1], 0);
    EXPECT_EQ(run.st().iSigPar[2], 4);
    EXPECT_NEAR(run.st().fParWgt[0], 1.0f / std::pow(std::log(6.0f), 2.0f), 1e-6f);
    const float pr[4] = {0.0f, 20.0f, 0.0f, 0.0f};
    pd::pyl_from_pr(run.st(), 4, pr);
    EXPECT_FLOAT_EQ(run.st().fSig[0], std::exp(2.3f));
    EXPECT_FLOAT_EQ(run.st().fThk[2], 10000.0f);

    // A bad record is refused; 17 free parameters too.
    m.fRes[1] = -1.0f;
    pd::pyl_from_hm1d(cf, run.st(), m, istat);
    EXPECT_EQ(istat, 1);
    m.fRes[1] = 100.0f;
    m.NLayer = 9;
    for (int j = 0; j < 9; ++j) {
        m.fRes[static_cast<std::size_t>(j)] = m.fThk[static_cast<std::size_t>(j)] = 100.0f;
        m.fRerr0[static_cast<std::size_t>(j)] = m.fTerr0[static_cast<std::size_t>(j)] = 100.0f;
    }
    pd::pyl_from_hm1d(cf, run.st(), m, istat);
    pd::pyl_initialize_p0(run.st(), NP, e, lo, hi, istat);
    EXPECT_EQ(istat, 1);
}

TEST_F(MirsoParts, FeetGoThereAndBack) {
    soundings(1, 3);
    cf.iLengthUnit = 2;
    iv::hm1d m;
    m.NLayer = 2;
    m.fRes = {100.0f, 10.0f};
    m.fThk = {100.0f, 1.0f};
    int32_t istat = 0;
    pd::pyl_from_hm1d(cf, run.st(), m, istat);
    EXPECT_NEAR(run.st().fThk[0], 30.48f, 1e-4f);
    pd::pyl_from_htrn(cf, run.st(), 1, cf.hTrn[0], istat);
    iv::hm1d out;
    run.st().fRMS = 1.5f;
    pd::pyl_to_hm1d(cf, run.st(), out, istat);
    EXPECT_NEAR(out.fThk[0], 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out.fMisfit, 1.5f);
    EXPECT_NEAR(out.fCalc[0], 1000.0f / 0.1f, 1.0f);  // nV/Am2 back in the file's unit
}

TEST_F(MirsoParts, StepModelStopsAtOneAndAHalfDiffusionDepths) {
    soundings(1, 1);
    auto& r = md.hL1D[0];
    r.NLayer = 3;
    r.fRes = {100.0f, 100.0f, 100.0f};
    r.fThk = {10.0f, 20.0f, 10000.0f};
    r.NTW = 1;
    r.fTime[0] = 10.0f;
    md.NL1D = 1;
    int32_t istat = -1;
    iv::m1d_write_stepmodel(cf, md, (dir_ / "a.m1d").string(), istat);
    ASSERT_EQ(istat, 0);
    const auto l = lines(dir_ / "a.m1d");
    ASSERT_EQ(l.size(), 8u);  // labels, origin, two rows per layer
    EXPECT_EQ(l[0], "Station,East,North,Zinv,ResInv,fRes0,fRerr0,fdzW,fRerr,fRsns");
    EXPECT_EQ(l[2].substr(0, 20), "100,5000,10000,250,1");
    EXPECT_EQ(l[3].substr(0, 20), "100,5000,10000,239.9");
    // The half-space's top at 220 and its cut 1.466 * 885.4 m lower.
    const double delta = 28.0 * std::sqrt(1000.0);
    const double cut = 220.0 - (1.5 - 30.0 / delta) * delta - 0.005;
    EXPECT_NEAR(std::stod(l[7].substr(15, l[7].find(',', 15) - 15)), cut, 0.01);

    // Nothing to write: no file.
    md.hL1D[0].NLayer = 0;
    iv::m1d_write_stepmodel(cf, md, (dir_ / "b.m1d").string(), istat);
    EXPECT_EQ(istat, 1);
    EXPECT_FALSE(fs::exists(dir_ / "b.m1d"));
}

TEST_F(MirsoParts, ObsMatchesWindowsByTimeAndLeavesSkippedOnesBlank) {
    soundings(1, 20);
    auto& t = cf.hTrn[0];
    auto& r = md.hL1D[0];
    r.NLayer = 1;
    r.fRes[0] = 100.0f;
    for (int k = 0, n = 0; k < 20; ++k) {
        if (k % 4 == 1) continue;  // 5 skipped windows
        r.fTime[static_cast<std::size_t>(n)] = t.FTWC[static_cast<std::size_t>(k)];
        r.fCalc[static_cast<std::size_t>(n++)] = 0.9f * t.FNVOBS[static_cast<std::size_t>(k)];
        r.NTW = n;
    }
    t.FNVOBS[0] = -1.0f;
    r.fCalc[0] = 1.0f;
    int32_t istat = -1;
    inloop_inversion::obs_file::obs_write(cf, (dir_ / "a.obs").string(), 1, md.hL1D, istat);
    ASSERT_EQ(istat, 0);
    const auto l = lines(dir_ / "a.obs");
    ASSERT_EQ(l.size(), 22u);
    EXPECT_EQ(l[1].rfind("\"From MIRSO v1.00a Date:", 0), 0u);
    int blank = 0;
    for (size_t i = 2; i < l.size(); ++i) blank += l[i].size() > 2 && l[i].substr(l[i].size() - 2) == ",,";
    EXPECT_EQ(blank, 5);
    // -1 against 1 gives -200 %, the others 100 - 90 over 100: 10 %.
    EXPECT_NE(l[2].find(",-2.00000E+02"), std::string::npos) << l[2];
    EXPECT_NE(l[4].find(",1.00000E+01"), std::string::npos) << l[4];

    // A file that cannot be put in place is reported; no half file is left.
    fs::create_directories(dir_ / "c.obs");
    inloop_inversion::obs_file::obs_write(cf, (dir_ / "c.obs").string(), 1, md.hL1D, istat);
    EXPECT_EQ(istat, 2);
    EXPECT_EQ(log_file::sError[0], "OBS_Write.ERROR:");
}

TEST_F(MirsoParts, BackgroundModelFromTheMedianLayerCount) {
    soundings(4, 1);
    const int counts[4] = {5, 5, 6, 40};
    std::vector<iv::hm1d> rec(4);
    for (int k = 0; k < 4; ++k) {
        rec[static_cast<std::size_t>(k)].NLayer = counts[k];
        for (int j = 0; j < counts[k]; ++j) {
            rec[static_cast<std::size_t>(k)].fRes[static_cast<std::size_t>(j)] = k == 0 ? 100.0f : 10000.0f;
            rec[static_cast<std::size_t>(k)].fThk[static_cast<std::size_t>(j)] = 10.0f * (k + 1);
        }
    }
    int32_t istat = -1;
    iv::ivx_m1d_avg_to_bkg_model(cf, 2, rec, istat);  // two models: layer resistivity 1000 (geometric mean)
    ASSERT_EQ(istat, 0);
    // Five layers of equal conductivity: no break, one layer down to 1.0E6.
    EXPECT_EQ(cf.NumLayer, 1);
    EXPECT_NEAR(cf.Res0Layer[0], 1000.0f, 0.1f);
    EXPECT_FLOAT_EQ(cf.Thk0Layer[0], 1.0E6f);
    EXPECT_FLOAT_EQ(cf.Res0Error[0], 1000.0f);

    // More than half without layers: refused, namelist unchanged.
    rec[0].NLayer = rec[1].NLayer = rec[2].NLayer = 0;
    iv::ivx_m1d_avg_to_bkg_model(cf, 4, rec, istat);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(cf.NumLayer, 1);

    // Three layers are copied; an alternating model stops at eight.
    const float res3[3] = {100.0f, 10.0f, 300.0f}, thk3[3] = {50.0f, 60.0f, 70.0f};
    iv::ivx_bkg_model(cf, 3, res3, thk3, istat);
    EXPECT_EQ(cf.NumLayer, 3);
    EXPECT_FLOAT_EQ(cf.Res0Layer[2], 300.0f);
    std::vector<float> res(40), thk(40, 10.0f);
    for (int j = 0; j < 40; ++j) res[static_cast<std::size_t>(j)] = j % 3 == 0 ? 10.0f : (j % 3 == 1 ? 100.0f : 30.0f);
    iv::ivx_bkg_model(cf, 40, res, thk, istat);
    EXPECT_EQ(cf.NumLayer, 8);
    EXPECT_GT(cf.Thk0Layer[7], 1.0E5f);
}

TEST_F(MirsoParts, SmoothModelSetUpKernelAndFilter) {
    run.st().NTW = 10;
    run.st().fTxArea = 10000.0f;
    for (int k = 0; k < 10; ++k) {
        run.st().TWCenter[static_cast<std::size_t>(k)] = 1e-5f * std::pow(2.0f, static_cast<float>(k));
        run.st().fARes[static_cast<std::size_t>(k)] = 10.0f * (k + 1);
        run.st().fVerr[static_cast<std::size_t>(k)] = 5.0f;
    }
    run.st().fARes[3] = missing_value::FMISSING;  // no apparent resistivity: left out
    int32_t status = -1;
    cdi::cdi_initialize(*run, 0.05f, 1.0f, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run->cdi_smth.NTW, 9);
    // The thicknesses add up to the last diffusion depth; each kernel column sums to 1.
    EXPECT_NEAR(run->cdi_smth.fZLayer[static_cast<std::size_t>(run->cdi_smth.NL - 1)], run->cdi_smth.fZDiff[8], 0.02f * run->cdi_smth.fZDiff[8]);
    for (int i = 1; i <= run->cdi_smth.NTW; ++i) {
        float s = 0.0f;
        for (int j = 1; j <= run->cdi_smth.NL; ++j) s += run->cdi_smth.K(j, i);
        EXPECT_NEAR(s, 1.0f, 1e-5f);
    }
    // Parameters 0: every window sees the geometric-mean conductivity.
    std::vector<float> x(static_cast<std::size_t>(run->cdi_smth.NL), 0.0f), f(static_cast<std::size_t>(run->cdi_smth.NL + 9 - 1));
    int32_t flag = 0;
    cdi::cdi_mpfwddr(run->cdi_smth, static_cast<int32_t>(f.size()), run->cdi_smth.NL, x, f, flag);
    EXPECT_NEAR(run->cdi_smth.fSigACalc[0], std::exp(run->cdi_smth.fLnSigRef[0]), 1e-6f);
    EXPECT_FLOAT_EQ(f.back(), 0.0f);
    EXPECT_FLOAT_EQ(cdi::fgrdfilter(1.0f, 1.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(cdi::fgrdfilter(1.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_NEAR(cdi::fgrdfilter(1.0e6f, 0.0f, 1.0f), 0.01f, 1e-6f);
    EXPECT_NEAR(cdi::fgrdfilter(-1.0e6f, 0.0f, 1.0f), 100.0f, 1e-3f);
    // A wrong parameter count ends the run.
    EXPECT_THROW(cdi::cdi_mpfwddr(run->cdi_smth, 3, run->cdi_smth.NL + 1, x, f, flag), run_ended);

    // Fewer than two usable windows: no set-up.
    for (int k = 1; k < 10; ++k) run.st().fARes[static_cast<std::size_t>(k)] = missing_value::FMISSING;
    cdi::cdi_initialize(*run, 0.05f, 1.0f, status);
    EXPECT_EQ(status, 1);
}

TEST_F(MirsoParts, CompressKeepsOrderedValuesWithinBounds) {
    std::vector<float> v{5.0f, missing_value::FMISSING, std::nanf(""), 7.0f, 2.0E9f, 3.0f};
    int32_t n = 0;
    inloop_inversion::edit_layers_ns::compress_r4list(6, n, v, 0.1f, 1.0E9f, missing_value::FMISSING);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(v, (std::vector<float>{5.0f, 7.0f, 3.0f, missing_value::FMISSING, missing_value::FMISSING, missing_value::FMISSING}));
}

TEST_F(MirsoParts, LayerEditorWritesTheSegmentAndMarksChangedModels) {
    soundings(3, 2);
    for (auto& r : md.hL1D) {
        r.NLayer = 3;
        r.fRes = r.fRes0 = {100.0f, 10.0f, 100.0f};
        r.fThk = r.fThk0 = {100.0f, 100.0f, 100.0f};
        r.fRerr0 = r.fTerr0 = {500.0f, 500.0f, 500.0f};
        r.fMisfit = 2.0f;
        r.fCalc[0] = 5.0f;
    }
    namespace ks = kit::script;
    using F = ks::field;
    struct edit_case {
        const char* what;
        std::vector<F> fields;
        int nl;
        float res1, thk_last;
        bool changed;
    };
    const std::vector<edit_case> cases{
        {"no change", {}, 3, 100.0f, 100.0f, false},
        {"resistivity 0 is stored as 1.0E-4", {F{1114, "0", 1, 1, 0}}, 3, 1.0E-4f, 100.0f, true},
        {"the bottom thickness cleared: a half-space", {F{1114, "", 2, 3, 0}}, 3, 100.0f, 1.0E6f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run.st().kTrn = 2;
        run.st().dStnBeg = 300.0;  // reversed: swapped
        run.st().dStnEnd = 200.0;
        for (auto& r : md.hL1D) r.fMisfit = 2.0f;
        ks::set(111, c.fields);
        ks::field_changed(1114, 111);
        ks::push_button(1090, 111);
        int32_t status = -1;
        inloop_inversion::edit_layers_ns::edit_layers(cf, md, run.st(), status);
        ASSERT_EQ(status, 0);
        EXPECT_DOUBLE_EQ(run.st().dStnBeg, 200.0);
        EXPECT_EQ(cf.NumLayer, c.nl);
        EXPECT_FLOAT_EQ(md.hL1D[1].fRes[0], c.res1);
        EXPECT_FLOAT_EQ(md.hL1D[1].fThk[2], c.thk_last);
        EXPECT_EQ(md.hL1D[1].fMisfit == 1.0E32f, c.changed);
        EXPECT_FLOAT_EQ(md.hL1D[0].fMisfit, 2.0f);  // outside the segment
        // Back to the start model for the next case.
        for (auto& r : md.hL1D) {
            r.fRes = {100.0f, 10.0f, 100.0f};
            r.fThk = r.fThk0 = {100.0f, 100.0f, 100.0f};
            r.fTerr0 = {500.0f, 500.0f, 500.0f};
        }
    }
    // Cancel and a close request.
    ks::push_button(1084, 111);
    int32_t status = -1;
    inloop_inversion::edit_layers_ns::edit_layers(cf, md, run.st(), status);
    EXPECT_EQ(status, 1);
    ks::close();
    inloop_inversion::edit_layers_ns::edit_layers(cf, md, run.st(), status);
    EXPECT_EQ(status, 3);
    // Continue with no usable row keeps the dialog open.
    ks::set(111, {F{1114, "", 1, 1, 0}, F{1114, "", 1, 2, 0}, F{1114, "", 1, 3, 0}});
    ks::field_changed(1114, 111);
    ks::push_button(1090, 111);
    ks::push_button(1084, 111);
    inloop_inversion::edit_layers_ns::edit_layers(cf, md, run.st(), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(log_file::sError[1], "At least one complete layer row is needed.");
}

TEST_F(MirsoParts, RandomRestartsFollowTheSeed) {
    inloop_inversion::pyl_inv::set_seed(*run, 5489);
    std::mt19937 g;  // default seed
    const float a = inloop_inversion::pyl_inv::draw_uniform(*run);
    EXPECT_FLOAT_EQ(a, static_cast<float>(g() >> 8) * 0x1.0p-24f);
    inloop_inversion::pyl_inv::set_seed(*run, 5489);
    EXPECT_FLOAT_EQ(inloop_inversion::pyl_inv::draw_uniform(*run), a);
    inloop_inversion::pyl_inv::set_seed(*run, 1);
    EXPECT_NE(inloop_inversion::pyl_inv::draw_uniform(*run), a);
}

TEST_F(MirsoParts, SmoothModelsStopAtTheDeepestLayerTheDataSee) {
    // The engine's model file: every layer, those below what the data see
    // marked Seen 0. The smooth models (and the background model made of
    // them) stop where a model file cut there stopped; a file without the
    // column gives every layer.
    soundings(2, 8);
    cf.iSurveyType = 3;
    const std::string labels = "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns";
    const struct {
        const char* name;
        std::string text;
        int32_t layers100, layers200;
    } cases[] = {
        {"marked", labels + ",Seen\n\"From BRAXENOL\"\n"
                   "100,100,100,0,0,250,10,10,100,1,10,60,1\n100,100,100,0,0,245,10,10,100,1,10,60,1\n"
                   "100,100,100,0,0,230,20,20,100,1,10,3,1\n100,100,100,0,0,200,300,300,100,1,10,0.5,0\n"
                   "200,200,200,0,0,250,15,15,100,1,10,80,1\n200,200,200,0,0,245,15,15,100,1,10,80,1\n"
                   "200,200,200,0,0,220,900,900,100,1,10,0.9,0\n",
         2, 1},
        {"older", labels + "\n\"From BRAXENOL\"\n"
                  "100,100,100,0,0,250,10,10,100,1,10,60\n100,100,100,0,0,245,10,10,100,1,10,60\n"
                  "100,100,100,0,0,230,20,20,100,1,10,3\n100,100,100,0,0,200,300,300,100,1,10,0.5\n"
                  "200,200,200,0,0,250,15,15,100,1,10,80\n200,200,200,0,0,245,15,15,100,1,10,80\n",
         3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        md.reset();
        md.size_to_soundings(cf);
        const fs::path f = dir_ / "line.m1d";
        std::ofstream(f) << c.text;
        ASSERT_EQ(iv::m1d_read(cf, md, f.string()), 0);
        EXPECT_EQ(md.hS1D[0].NLayer, c.layers100);
        EXPECT_EQ(md.hS1D[1].NLayer, c.layers200);
    }
}

TEST_F(MirsoParts, LineDriverContinuesOneRandomSequenceWhateverTheWorkers) {
    namespace pi = inloop_inversion::pyl_inv;
    // Four soundings, the second without a window it could use; a one-layer
    // start model with one free parameter (its conductivity).
    const auto line = [&] {
        soundings(4, 8);
        cf.hTrn[1].NTW = 0;
        for (auto& m : md.hL1D) {
            m.NLayer = 1;
            m.fRes[0] = 50.0f;
            m.fRerr0[0] = 100.0f;
        }
        run.st().dStnBeg = 100.0;
        run.st().dStnEnd = 400.0;
    };
    EXPECT_EQ(log_file::log_initialize((dir_ / "mirso").string()), 0);
    pi::set_pass_observer(*run, {});
    struct line_run {
        std::vector<iv::hm1d> models;
        int32_t NL1D = 0;
        float next = 0.0f;  // the draw after the line
    };
    const auto invert = [&](const char* workers) {
        setenv("TEM_WORKERS", workers, 1);
        pi::set_seed(*run, 11);
        int32_t status = 9;
        pi::inv_line_segment_to_l1d(*run, status);
        unsetenv("TEM_WORKERS");
        EXPECT_EQ(status, 0);
        return line_run{md.hL1D, md.NL1D, pi::draw_uniform(*run)};
    };
    line();
    const line_run all = invert("4");
    line();
    const line_run one = invert("1");
    EXPECT_EQ(all.NL1D, 4);
    EXPECT_EQ(one.NL1D, 4);
    EXPECT_EQ(all.next, one.next);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all.models[i].NLayer, one.models[i].NLayer);
        EXPECT_EQ(all.models[i].fRes, one.models[i].fRes);
        EXPECT_EQ(all.models[i].fCalc, one.models[i].fCalc);
        EXPECT_EQ(all.models[i].fMisfit, one.models[i].fMisfit);
    }
    EXPECT_EQ(one.models[1].fMisfit, iv::fNotComputed);  // passed over
    // The third sounding alone, after the draws of the first (one parameter,
    // eight passes) taken by hand: the result of the whole line's run.
    line();
    pi::set_seed(*run, 11);
    for (int d = 0; d < pi::NPASS; ++d) pi::draw_uniform(*run);
    run.st().dStnBeg = run.st().dStnEnd = 300.0;
    int32_t status = 9;
    pi::inv_line_segment_to_l1d(*run, status);
    EXPECT_EQ(md.hL1D[2].fRes, one.models[2].fRes);
    EXPECT_EQ(md.hL1D[2].fMisfit, one.models[2].fMisfit);
    // After the line the program's sequence stands three soundings on.
    pi::set_seed(*run, 11);
    for (int d = 0; d < 3 * pi::NPASS; ++d) pi::draw_uniform(*run);
    EXPECT_EQ(pi::draw_uniform(*run), one.next);
    log_file::log_close();
}

}  // namespace

namespace {

namespace mp = inloop_inversion::m1d_plot;

TEST(MirsoModelPlot, ColourTableAndInterpolation) {
    int32_t r = 0, g = 0, b = 0;
    mp::cft_get(12.5f, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 128);
    EXPECT_EQ(mp::icft_color(-50.0f), 256 * 255);       // green below the table
    EXPECT_EQ(mp::icft_color(1.0E34f), 255);            // a misfit not computed is red
    EXPECT_EQ(mp::icft_color(75.0f), 255 + 256 * 255);  // yellow
    const std::vector<float> x{1, 2, 4, 8}, y{10, 20, 40, 80};
    const std::vector<float> s{0.0f, 1.0E6f};
    EXPECT_FLOAT_EQ(mp::p1intrp(4, x, y, s, 3.0f), 30.0f);
    EXPECT_FLOAT_EQ(mp::p1intrp(4, x, y, s, 0.0f), 10.0f);   // slope 0 below
    EXPECT_FLOAT_EQ(mp::p1intrp(4, x, y, s, 10.0f), 100.0f); // last interval extended
    // The hunt from any guess ends in the interval of Press et al.'s hunt.
    for (int guess : {0, 1, 2, 3, 4, 7}) {
        for (float xi : {0.5f, 1.0f, 1.5f, 4.0f, 7.9f, 8.0f, 9.0f}) {
            int32_t j = guess;
            mp::hunt_bracket(4, x, xi, j);
            const int32_t want = xi < 1 ? 0 : xi < 2 ? 1 : xi < 4 ? 2 : xi < 8 ? 3 : 4;
            EXPECT_EQ(j, want) << "guess " << guess << " xi " << xi;
        }
    }
}

}  // namespace

TEST_F(MirsoParts, ModelPlotRangesAndPicture) {
    soundings(1, 12);
    md.fDiffDepth[0] = 500.0f;
    std::vector<iv::hm1d> e(3);
    for (int m = 0; m < 3; ++m) {
        auto& r = e[static_cast<std::size_t>(m)];
        r.iTrn = 1;
        r.NLayer = 3;
        r.fRes = {100.0f, 10.0f + 5.0f * m, 100.0f};
        r.fThk = {80.0f, 120.0f, 10000.0f};
        r.NTW = 12;
        for (int k = 0; k < 12; ++k) {
            r.fTime[static_cast<std::size_t>(k)] = cf.hTrn[0].FTWC[static_cast<std::size_t>(k)];
            r.fCalc[static_cast<std::size_t>(k)] = cf.hTrn[0].FNVOBS[static_cast<std::size_t>(k)] * (1.0f + 0.1f * m);
        }
        r.fMisfit = 1.0f + 10.0f * m;
    }
    int32_t istat = -1;
    mp::m1d_plot_show(cf, md, run->m1d_plot, 3, e, istat);
    EXPECT_EQ(istat, 0);
    EXPECT_FLOAT_EQ(run->m1d_plot.rg.tmin, 0.1f);
    EXPECT_FLOAT_EQ(run->m1d_plot.rg.tmax, 1000.0f);  // four decades at least
    EXPECT_FLOAT_EQ(run->m1d_plot.rg.resmin, 10.0f);
    EXPECT_FLOAT_EQ(run->m1d_plot.rg.resmax, 1000.0f);
    EXPECT_FLOAT_EQ(run->m1d_plot.rg.zmax, 220.0f);  // 1.1 x 200 m, below the diffusion depth
    EXPECT_FLOAT_EQ(run->m1d_plot.rg.ymin, 0.0f);
    kit::save_window_png(0, (dir_ / "plot.png").string());
    EXPECT_TRUE(fs::exists(dir_ / "plot.png"));
    if (const char* keep = std::getenv("MIRSO_PLOT_PNG")) fs::copy_file(dir_ / "plot.png", keep, fs::copy_options::overwrite_existing);
    mp::m1d_plot_show(cf, md, run->m1d_plot, 0, e, istat);
    EXPECT_EQ(istat, 1);

    // The observer the program installs draws the pass with the sounding's
    // place in the line under the title; a close request waiting ends the
    // inversion (3), for its caller to settle, instead of the program.
    const auto observer = mp::pass_plotter(cf, md, run->m1d_plot);
    EXPECT_EQ(observer(3, e, {2, 5}), 0);
    std::vector<std::string> texts;
    for (const auto& it : kit::window_display_list(0).items)
        if (const auto* t = std::get_if<kit::render::text_item>(&it)) texts.push_back(t->text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Sounding 2 of 5"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Layered-Model TEM Inversion"), texts.end());
    kit::script::close();
    EXPECT_EQ(observer(3, e, {1, 1}), 3);
}

// The observed points of the model plot: a window whose error carries the
// skip mark (1000 or more: exactly 1000 is the mark on an error of 0) is
// drawn red, the others black.
TEST_F(MirsoParts, ModelPlotDrawsTheWindowsMarkedSkippedInRed) {
    soundings(1, 4);
    cf.hTrn[0].FNVERR = {};
    for (const auto& [k, err] : {std::pair{0, 3.0f}, std::pair{1, 999.5f}, std::pair{2, 1000.0f}, std::pair{3, 1003.0f}})
        cf.hTrn[0].FNVERR[static_cast<std::size_t>(k)] = err;
    std::vector<iv::hm1d> e(1);
    e[0].iTrn = 1;
    e[0].NTW = 4;
    for (std::size_t k = 0; k < 4; ++k) {
        e[0].fTime[k] = cf.hTrn[0].FTWC[k];
        e[0].fCalc[k] = cf.hTrn[0].FNVOBS[k];
    }
    int32_t istat = -1;
    mp::m1d_plot_show(cf, md, run->m1d_plot, 1, e, istat);
    ASSERT_EQ(istat, 0);
    std::vector<bool> red;
    for (const auto& it : kit::window_display_list(0).items)
        if (const auto* m = std::get_if<kit::render::marker_item>(&it); m && m->type == 1)
            red.push_back(m->p.colour == kit::render::rgb_of(255, 0, 0));
    EXPECT_EQ(red, (std::vector<bool>{false, false, true, true}));
}

// The review's legend names each model with its residual where it has one;
// a model read from a file has none (1.0E32) and is named alone, never with
// the missing value as a number.
TEST_F(MirsoParts, ReviewLegendShowsOnlyResidualsThatExist) {
    kit::WInitialise();
    kit::WindowOpen(7, -1, -1, 0, 0, 0, "MIRSO");
    soundings(1, 8);
    auto model = [](float misfit) {
        iv::hm1d r;
        r.iTrn = 1;
        r.NLayer = 2;
        r.fRes = {100.0f, 10.0f};
        r.fThk = {50.0f, 10000.0f};
        r.fMisfit = misfit;
        return r;
    };
    md.hS1D[0] = model(1.0E32f);
    md.hCDI[0] = model(0.85f);
    md.hL1D[0] = model(0.5f);
    ASSERT_EQ(inloop_inversion::qcc_plot::qcc_plot_show(*run, 1, "line.ivx"), 0);
    std::vector<std::string> texts;
    for (const auto& it : kit::window_display_list(0).items) {
        if (std::holds_alternative<kit::render::clear_item>(it)) texts.clear();
        if (const auto* t = std::get_if<kit::render::text_item>(&it)) texts.push_back(t->text);
    }
    auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
    EXPECT_TRUE(has("Smooth model (file)"));
    EXPECT_TRUE(has("Smooth model residual 0.85"));
    EXPECT_TRUE(has("Layered model residual 0.5"));
    for (const auto& t : texts) EXPECT_EQ(t.find("E+32"), std::string::npos) << t;
}

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(MirsoParts, ReviewEditsSkipFlagsAndWritesThemBackOnlyWhenAsked) {
    namespace ks = kit::script;
    namespace qp = inloop_inversion::qcc_plot;
    kit::WInitialise();
    kit::WindowOpen(7, -1, -1, 0, 0, 0, "MIRSO");
    soundings(3, 6);
    cf.iSurveyType = 3;
    std::string sFile = (dir_ / "line.ivx").string();
    ASSERT_EQ(shared::ivx_write(cf, sFile, log_file::shown), 0);
    const std::string original = slurp(sFile);
    ASSERT_EQ(iv::ivx_read(cf, md, sFile), 0);
    const auto all_skipped = [this](int k) {
        const auto& r = cf.hTrn[static_cast<std::size_t>(k - 1)];
        for (int i = 0; i < r.NTW; ++i)
            if (r.FNVERR[static_cast<std::size_t>(i)] < 1000.0f) return false;
        return true;
    };

    // A box over the whole data panel skips every window of the sounding on
    // show; "N" twice moves to the last, a third stays there; Exit Review writes.
    // (The review's log reset takes the first key or mouse message waiting:
    // a "P" on the first sounding goes there.)
    ks::key('P');
    ks::mouse_down(1, 1.0f, 1.6f);
    ks::mouse_up(1, 11.4f, 17.4f);
    ks::key('N');
    ks::key('N');
    ks::key('N');
    ks::push_button(1075, 102);
    int32_t status = -1;
    qp::qcc_review(*run, sFile, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(all_skipped(1));
    EXPECT_FALSE(all_skipped(2));
    EXPECT_EQ(run.st().kTrn, 3);
    EXPECT_NE(slurp(sFile), original);
    // The window it leaves says so, last.
    ASSERT_GT(log_file::NTextBuffer, 0);
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)],
              "Skip-flag edits written to line.ivx.");

    // Edits then Escape asks about them; No: the file is read again and
    // stays as it was.
    ASSERT_EQ(shared::ivx_write(cf, sFile, log_file::shown), 0);
    const std::string second = slurp(sFile);
    ASSERT_EQ(shared::m1d_write(cf, (dir_ / "line.m1d").string(), log_file::shown), 0);  // the model file the re-read needs
    ks::key('P');
    ks::mouse_down(3, 1.0f, 1.6f);
    ks::mouse_up(3, 11.4f, 17.4f);
    ks::key(27);
    ks::box(kit::answer_no);
    const std::size_t boxes_before = ks::records_of("box").size();
    qp::qcc_review(*run, sFile, status);
    ASSERT_GT(ks::records_of("box").size(), boxes_before);
    EXPECT_EQ(ks::records_of("box")[boxes_before].text, "Save skip-flag edits to line.ivx?");
    EXPECT_EQ(slurp(sFile), second);

    // A close request after edits asks first: Cancel stays in the review,
    // No keeps the file.
    ks::key('P');
    ks::mouse_down(1, 1.0f, 1.6f);
    ks::mouse_up(1, 11.4f, 17.4f);
    ks::close();
    ks::box(kit::answer_cancel);
    ks::close();
    ks::box(kit::answer_no);
    qp::qcc_review(*run, sFile, status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(slurp(sFile), second);
    const auto boxes = ks::records_of("box");
    ASSERT_GE(boxes.size(), 2u);
    for (std::size_t b = boxes.size() - 2; b < boxes.size(); ++b) {
        EXPECT_EQ(boxes[b].text, "Save skip-flag edits to line.ivx?");
        EXPECT_EQ(boxes[b].flags, kit::box_yes_no_cancel);
    }

    // Escape when the model file is gone: the review ends with the
    // soundings and models it held and a box naming the file.
    fs::remove(dir_ / "line.m1d");
    md.hL1D[1].NLayer = 2;
    ks::key('P');
    ks::key(27);
    qp::qcc_review(*run, sFile, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cf.NTrn, 3);
    EXPECT_EQ(md.hL1D[1].NLayer, 2);
    const auto last = ks::records_of("box").back();
    EXPECT_NE(last.text.find("ERROR: Could not find required input file\r" + (dir_ / "line.m1d").string()),
              std::string::npos)
        << last.text;
    EXPECT_EQ(slurp(sFile), second);

    // No soundings: nothing opens.
    cf.NTrn = 0;
    qp::qcc_review(*run, sFile, status);
    EXPECT_EQ(status, 1);
}

// The review's rewrite of the control file it read is refused when that
// read left out windows beyond the 64th of a sounding (the rewrite would
// lose them): a warning, status 1, the file byte for byte as it was. A
// sounding of 64 windows is all kept, and its skip edit is written.
TEST_F(MirsoParts, ASkipSaveIsRefusedWhereTheReadLeftWindowsOut) {
    namespace qp = inloop_inversion::qcc_plot;
    for (const int nw : {64, 65}) {
        SCOPED_TRACE(nw);
        kit::script::reset();
        shared::reset(cf);
        soundings(2, nw);
        cf.iSurveyType = 3;
        std::string sFile = (dir_ / "long.ivx").string();
        ASSERT_EQ(shared::ivx_write(cf, sFile, log_file::shown), 0);
        ASSERT_EQ(iv::ivx_read(cf, md, sFile), 0);
        ASSERT_EQ(cf.hTrn[0].NTW, nw);
        const std::string before = slurp(sFile);
        // The first window of the first sounding skipped, as a click does.
        cf.hTrn[0].FNVERR[0] += 1000.0f;
        int32_t status = -1;
        qp::write_back(cf, md, sFile, status);
        const auto boxes = kit::script::records_of("box");
        if (nw == 64) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(boxes.empty());
            std::string again = sFile;
            ASSERT_EQ(iv::ivx_read(cf, md, again), 0);
            EXPECT_EQ(cf.hTrn[0].FNVERR[0], 1003.0f);
            EXPECT_EQ(cf.hTrn[0].FNVERR[1], 3.0f);
        } else {
            EXPECT_EQ(status, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "QCC_Review.WARNING: skip-flag edits not saved:\r"
                                     "the control file holds more data than this program keeps.");
            EXPECT_EQ(slurp(sFile), before);
        }
    }
}

// Which of the three model arrays a model file fills: a name ending in
// "CDI.M1D" (any case) the conductivity-depth models, an origin line (the
// second) of this program's own step models the layered ones, whatever the
// name ends in; any other file the smooth models a layered inversion
// starts from.
TEST_F(MirsoParts, AModelFilesArrayIsToldByItsNameAndItsOriginLine) {
    soundings(2, 8);
    cf.iSurveyType = 3;
    const std::string labels = "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns\n";
    // A surface row, then one per layer.
    const std::string rows = "100,100,100,0,0,250,10,10,100,1,10,60\n100,100,100,0,0,245,10,10,100,1,10,60\n"
                             "100,100,100,0,0,230,20,20,100,1,10,50\n200,200,200,0,0,250,15,15,100,1,10,80\n"
                             "200,200,200,0,0,245,15,15,100,1,10,80\n200,200,200,0,0,220,30,30,100,1,10,40\n";
    enum which { smooth, cdi, layered };
    const struct {
        const char* name;
        const char* origin;
        which into;
    } cases[] = {
        {"line5L.m1d", "\"From MIRSO v1.00a  Date:17/12/2026  Time:12:00:00\"", layered},
        {"line5.m1d", "\"From MIRSO v1.00a  Date:17/12/2026  Time:12:00:00\"", layered},
        {"line5.m1d", "\"from Mirso v1.00a  Date:17/12/2026  Time:12:00:00\"", layered},
        // Names that merely end in "l": the engine's smooth models.
        {"channel.m1d", "\"From BRAXENOL v4.00j  Date:17/12/2026  Time:12:00:00\"", smooth},
        {"LEVEL.M1D", "\"From KASPERO v4.00j  Date:17/12/2026  Time:12:00:00\"", smooth},
        {"line5CDI.m1d", "\"From KASPERO v4.00j  Date:17/12/2026  Time:12:00:00\"", cdi},
        {"line5cdi.M1D", "\"From KASPERO v4.00j  Date:17/12/2026  Time:12:00:00\"", cdi},
        // The words elsewhere than at the head of the origin line.
        {"line5.m1d", "\"Inverted again; from MIRSO v1.00a\"", smooth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.origin);
        md.reset();
        md.size_to_soundings(cf);
        const fs::path f = dir_ / c.name;
        std::ofstream(f, std::ios::binary) << labels << c.origin << "\n" << rows;
        ASSERT_EQ(iv::m1d_read(cf, md, f.string()), 0);
        EXPECT_EQ(md.NS1D, c.into == smooth ? 2 : 0);
        EXPECT_EQ(md.NCDI, c.into == cdi ? 2 : 0);
        EXPECT_EQ(md.NL1D, c.into == layered ? 2 : 0);
        const auto& arr = c.into == smooth ? md.hS1D : c.into == cdi ? md.hCDI : md.hL1D;
        EXPECT_EQ(arr[1].NLayer, 2);
        EXPECT_EQ(arr[1].fRes[0], 15.0f);
        fs::remove(f);
    }
}

TEST_F(MirsoParts, ExportDialogChoosesTheType) {
    namespace ks = kit::script;
    int32_t type = 7, status = -1;
    ks::dialog(110, {{1074, "3"}}, 1090);
    inloop_inversion::qcc_plot::qcc_plot_export_dialog(type, 10, 10, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(type, 3);
    ks::dialog(110, {}, 1084);
    inloop_inversion::qcc_plot::qcc_plot_export_dialog(type, 10, 10, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(type, 3);
}

TEST_F(MirsoParts, StationPlotsDrawTheSmoothModelState) {
    kit::WInitialise();
    kit::WindowOpen(7, -1, -1, 0, 0, 0, "MIRSO");
    run.st().NTW = 8;
    run.st().fTxArea = 10000.0f;
    run.st().dStation = 100.0;
    for (int k = 0; k < 8; ++k) {
        run.st().TWCenter[static_cast<std::size_t>(k)] = 1e-5f * std::pow(2.0f, static_cast<float>(k));
        run.st().fARes[static_cast<std::size_t>(k)] = 20.0f + 5.0f * k;
        run.st().fVerr[static_cast<std::size_t>(k)] = 5.0f;
    }
    run.st().NLayer = 2;
    run.st().fSig = {0.01f, 0.05f};
    run.st().fThk = {50.0f, 10000.0f};
    int32_t status = -1;
    cdi::cdi_initialize(*run, 0.05f, 1.0f, status);
    ASSERT_EQ(status, 0);
    std::vector<float> x(static_cast<std::size_t>(run->cdi_smth.NL), 0.0f);
    inloop_inversion::cdi_plot::cdi_plot_pr(*run, run->cdi_smth.NL, x, status);
    EXPECT_EQ(status, 0);
    inloop_inversion::cdi_plot::cdi_plot_pr(*run, run->cdi_smth.NL + 1, x, status);
    EXPECT_EQ(status, 1);
    inloop_inversion::pyl_plot::pyl_plot_pr(*run, 0, {}, status);
    EXPECT_EQ(status, 0);
    // The layered model through the kernel: deep enough windows see both layers.
    EXPECT_GT(run.st().fAResCalc[7], 20.0f);
    EXPECT_LT(run.st().fAResCalc[7], 100.0f);
    EXPECT_NEAR(run.st().fAResCalc[0], 100.0f, 1.0f);
    if (const char* keep = std::getenv("MIRSO_PLOT_PNG")) kit::save_window_png(0, keep);
}
