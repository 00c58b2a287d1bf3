// The progress plot's picture of a sounding record: axes from the sounding
// alone, skip marks and error bars, the calculated curve, the value ticks;
// and the layer table that trackmod logs instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/inv_data.h"
#include "engine/inv_plot.h"
#include "engine/tem_data.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "kit/render/display_list.h"
#include "screen/qcc_axes.h"
#include "tests/engine/sounding_fixture.h"

namespace {

using engine_test::EngineTest;
using screen::qcc_plot::fplot_nv;

class ProgressPlot : public EngineTest {
protected:
    // One record: windows at the given centres (ms) with observed values,
    // errors and calculated values; layers by mid-depth and resistivity.
    ivx_data::trn_rec& record(const std::vector<float>& t, const std::vector<float>& obs,
                              const std::vector<float>& calc = {}) {
        // Runs on every call, so use the reference returned by the latest call and not one kept
        // from before.
        ivx_data::ivx_allocate_htrn(cf, 16);
        cf.NTrn = 1;
        auto& r = cf.hTrn[0];
        r.NTW = static_cast<int32_t>(t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            r.FTWC[i] = t[i];
            r.FNVOBS[i] = obs[i];
            r.FNVERR[i] = 5.0f;
            // A window without a calculated value is marked missing, which is the state of a
            // sounding not yet modelled.
            r.FNVMOD[i] = i < calc.size() ? calc[i] : ivx_data::fMissing;
        }
        return r;
    }
    // Writes into the record's own arrays, so record() has to come first. Depths are negative
    // downwards.
    static void layers(ivx_data::trn_rec& r, const std::vector<float>& z, const std::vector<float>& res) {
        r.NLAYER = static_cast<int32_t>(z.size());
        for (size_t k = 0; k < z.size(); ++k) {
            r.FZDEPTH[k] = z[k];
            r.FRES[k] = res[k];
        }
    }
};

TEST_F(ProgressPlot, TimeAxisSpansAtLeastFourDecadesFromTheFirstWindow) {
    struct Case {
        float t1, t2, tmin, tmax;
    };
    // The axis starts at the decade at or below the first window: 0.05 gives 0.01. It ends four
    // decades later, here 100, unless the last window is later still; then it ends exactly there,
    // so 200 is not rounded up to 1000.
    for (const Case c : {Case{0.05f, 20.0f, 0.01f, 100.0f}, Case{0.5f, 2.0f, 0.1f, 1000.0f},
                         Case{0.01f, 200.0f, 0.01f, 200.0f}}) {
        record({c.t1, c.t2}, {100.0f, 10.0f});
        ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
        EXPECT_FLOAT_EQ(run.inv_plot.TMIN, c.tmin) << c.t1;
        EXPECT_FLOAT_EQ(run.inv_plot.TMAX, c.tmax) << c.t2;
    }
}

TEST_F(ProgressPlot, ValueAxisFromObservedAndCalculatedValues) {
    // Positive values only: from 0 up to at least 10^4, no negative ticks.
    record({0.1f, 1.0f, 10.0f}, {800.0f, 50.0f, 3.0f}, {700.0f, 60.0f, 4.0f});
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
    EXPECT_EQ(run.inv_plot.PMIN, 0.0f);
    // Limits are held in plotted units, so the expected values pass through fplot_nv too. The
    // largest value, 800, would need only 1000; the minimum of 10^4 decides.
    EXPECT_FLOAT_EQ(run.inv_plot.PMAX, fplot_nv(1e4f));
    EXPECT_EQ(run.inv_plot.NM, 3);

    // Down to -30 and up to 500: from -100 to 1000 with labels at every decade.
    auto& r = record({0.1f, 1.0f, 10.0f}, {500.0f, 20.0f, -30.0f});
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
    EXPECT_FLOAT_EQ(run.inv_plot.PMIN, fplot_nv(-100.0f));
    // Once negative values are present the 10^4 minimum no longer applies, and 500 rounds up to
    // the next decade.
    EXPECT_FLOAT_EQ(run.inv_plot.PMAX, fplot_nv(1000.0f));
    EXPECT_EQ(run.inv_plot.hTicks.labels,
              (std::vector<std::string>{"-100", "-10", "-1", "0", "1", "10", "100", "1000"}));
    EXPECT_EQ(run.inv_plot.NM, 0);

    // A calculated value beyond the observed ones widens the axis.
    r.FNVMOD[0] = 2.0e5f;
    // The layout must be computed again after the record changes. 2e5 rounds up to 1e6.
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
    EXPECT_FLOAT_EQ(run.inv_plot.PMAX, fplot_nv(1e6f));
}

TEST_F(ProgressPlot, SkippedWindowsAreMarkedAndStillShapeTheAxes) {
    auto& r = record({0.1f, 1.0f, 10.0f}, {5.0e4f, 20.0f, 1.0f}, {4.0e4f, 25.0f, 2.0f});
    // In percent; it replaces the error of a window whose stored error is nothing but the skip
    // mark.
    cf.ErrorFloor = 1.0f;
    // Adding 1000 to a window's error marks it as skipped, and what remains after subtracting 1000
    // is the error itself.
    r.FNVERR[0] = 1005.0f;  // skipped, 5 %
    r.FNVERR[1] = 1000.0f;  // skipped, no error of its own: the floor
    r.FNVERR[2] = 10.0f;
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
    EXPECT_TRUE(run.inv_plot.BSKP[0]);
    EXPECT_TRUE(run.inv_plot.BSKP[1]);
    EXPECT_FALSE(run.inv_plot.BSKP[2]);
    // Bars are logarithmic and span twice the error: ln(1 + 2*0.05) = 0.0953. The floor of 1
    // percent gives ln(1.02), and 10 percent gives ln(1.2).
    EXPECT_NEAR(run.inv_plot.FPVERR[0], 0.0953f, 1e-4f);
    EXPECT_NEAR(run.inv_plot.FPVERR[1], std::log(1.02f), 1e-6f);
    EXPECT_NEAR(run.inv_plot.FPVERR[2], std::log(1.2f), 1e-6f);
    EXPECT_FLOAT_EQ(run.inv_plot.PMAX, fplot_nv(1e5f));  // the skipped window's value counts
    EXPECT_EQ(run.inv_plot.NM, 3);
    // The calculated value of a skipped window is still converted for plotting.
    EXPECT_FLOAT_EQ(run.inv_plot.FPVMOD[0], fplot_nv(4.0e4f));
}

TEST_F(ProgressPlot, ModelAxesFromTheTrialModel) {
    auto& r = record({0.1f, 1.0f}, {100.0f, 10.0f});
    // With no layers the axes fall back to fixed defaults, so the plot can be laid out before the
    // first model exists.
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);  // no model yet
    EXPECT_EQ(run.inv_plot.ZMIN, -100.0f);
    EXPECT_EQ(run.inv_plot.ZMAX, 0.0f);
    EXPECT_EQ(run.inv_plot.RMIN, 1.0f);
    EXPECT_EQ(run.inv_plot.RMAX, 1000.0f);

    layers(r, {-0.5f, -1.5f, -3.0f}, {20.0f, 90.0f, 45.0f});
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
    // The layers span only 2.5 units, so the lower limit is the top one less 10: -0.5 - 10 =
    // -10.5.
    EXPECT_FLOAT_EQ(run.inv_plot.ZMIN, -10.5f);  // at least 10 length units
    EXPECT_FLOAT_EQ(run.inv_plot.ZMAX, -0.5f);
    EXPECT_FLOAT_EQ(run.inv_plot.RMIN, 10.0f);  // whole decades, two at least
    // 20 and 90 fit between 10 and 100, but that is a single decade, so the upper limit moves to
    // 1000.
    EXPECT_FLOAT_EQ(run.inv_plot.RMAX, 1000.0f);

    layers(r, {-10.0f, -300.0f}, {3.0f, 5000.0f});
    ASSERT_EQ(run.inv_plot.review_plot_layout(cf, 1), 0);
    EXPECT_FLOAT_EQ(run.inv_plot.ZMIN, -300.0f);
    EXPECT_FLOAT_EQ(run.inv_plot.RMIN, 1.0f);
    EXPECT_FLOAT_EQ(run.inv_plot.RMAX, 10000.0f);
}

TEST_F(ProgressPlot, NothingToShowWithoutASoundingOrWindows) {
    EXPECT_EQ(run.inv_plot.review_plot_layout(cf, 1), 1);
    // Empty lists give a record with zero windows, which is refused just like a missing record.
    record({}, {});
    EXPECT_EQ(run.inv_plot.review_plot_layout(cf, 1), 1);
    // Soundings are numbered from 1, so 0 names none.
    EXPECT_EQ(run.inv_plot.review_plot_layout(cf, 0), 1);
}

TEST_F(ProgressPlot, TrackmodListsEveryFewLayersAboveTheHalfSpace) {
    struct Case {
        int32_t nl;
        std::vector<int32_t> listed;
    };
    std::vector<int32_t> by2, by3;
    // Stops at 18 because layer 20 is the half-space, which is left out although it is a multiple
    // of 2.
    for (int32_t k = 2; k <= 18; k += 2) by2.push_back(k);
    for (int32_t k = 3; k <= 39; k += 3) by3.push_back(k);
    for (const Case& c : {Case{5, {1, 2, 3, 4}}, Case{20, by2}, Case{40, by3}}) {
        SCOPED_TRACE(c.nl);
        ivx_data::ivx_allocate_htrn(cf, 16);
        cf.NTrn = 1;
        td.KRx = 1;
        td.NTW = 1;
        td.NL = c.nl;
        // The layer and window maxima are set before inv_data_allocate is called with cf, and the
        // layer arrays are filled only after it.
        cf.MLayer = c.nl;
        cf.MTW = 1;
        EXPECT_EQ(inv.inv_data_allocate(cf), 0);
        for (int32_t j = 0; j < c.nl; ++j) {
            // Layer j+1 gets a resistivity of 10(j+1) and a mid-depth of 10j + 5, so layer 2 has
            // 20 and 15, the numbers looked for in the table below.
            td.FRES[j] = td.FRES0[j] = 10.0f * static_cast<float>(j + 1);
            td.FTHK[j] = 10.0f;
            td.FZDEPTH[j] = 10.0f * static_cast<float>(j) + 5.0f;
            td.FRERR0[j] = 100.0f;
            td.FDZW[j] = 1.0f;
        }
        int32_t NP = 0, NDR = 0;
        std::vector<float> FPR(48), FDR(269);
        // The parameter vector is built first, since the count it sets in NP is an input to the
        // data vector; trackmod needs both.
        engine::inv_data::pv_from_temlayers(run, 1.0f, NP, FPR);
        engine::inv_data::dv_from_temdata(run, NP, NDR, FDR);
        engine::inv_plot::trackmod(run, 3, NP, FPR, NDR, FDR, 1.5f, 0.75f);

        const auto log = log_lines();
        // The log may still hold tables from earlier cases, so the search runs backwards to find
        // the newest heading.
        const auto last = std::find(log.rbegin(), log.rend(), "Layer     Depth   Resistivity");
        ASSERT_NE(last, log.rend());
        // base() of a reverse iterator points one past the element found; stepping back gives the
        // heading line itself.
        const auto head = last.base() - 1;
        EXPECT_EQ(*(head - 3), "Tx.Stn=0, Rx.Stn=0  Iteration=3");
        EXPECT_EQ(*(head - 2), "Data Residual=1.5,  Minimization Residual=0.75");
        std::vector<int32_t> listed;
        // Rows begin two lines below the heading and must run to the end of the log, as stoi
        // throws on text that is no number. It skips the leading blank of a one-digit layer
        // number.
        for (auto it = head + 2; it != log.end(); ++it) listed.push_back(std::stoi(it->substr(3, 2)));
        EXPECT_EQ(listed, c.listed);
        // Mid-depth and resistivity of layer 2.
        if (c.nl == 5) {
            EXPECT_EQ(*(head + 3), "    2       15.0        20.0");
        }
    }
}

}  // namespace

namespace {

class ProgressPlotDrawing : public engine_test::SoundingTest {
protected:
    // Takes a sounding through loading, model, parameter vector and data vector to the drawing, in
    // that order because each step uses what the earlier ones set. The caller opens the window
    // first. The last two residuals are fixed at 0.25 and 1.75, which the text test expects to
    // read back.
    void trial(int32_t iflag, float fdmis) {
        load(false);
        model({100.0f, 30.0f, 100.0f}, {40.0f, 40.0f});
        engine::inv_data::pv_from_temlayers(run, 1.0f, NP, FPR);
        engine::inv_data::dv_from_temdata(run, NP, NDR, FDR);
        int32_t status = -1;
        status = engine::inv_plot::review_plot(run, iflag, NP, FPR, NDR, FDR, fdmis, 0.25f, 1.75f);
        EXPECT_EQ(status, 0);
    }
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        // The display list mixes item kinds; get_if returns null for those that are not text, and
        // they are passed over.
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(t->text);
        return out;
    }
    int32_t NP = 0, NDR = 0;
    std::vector<float> FPR = std::vector<float>(48, 0.0f);
    std::vector<float> FDR = std::vector<float>(269, 0.0f);
};

TEST_F(ProgressPlotDrawing, TextBlocksNameTheSoundingAndTheMisfits) {
    kit::WindowOpen(7, -1, -1, 1000, 750, 0, "progress");
    trial(1, 2.5f);
    const auto t = texts();
    for (const char* s : {"Engine test", "Line 7", "Rx.Stn 100", "Iteration 1", "Data Residual 2.500",
                          "Smooth-Model Curve", "Constraint Residual 0.250", "Minimization Residual 1.750",
                          "Time (msec)", "dB/dt (nV/Am2)", "Model Resistivity (ohm-m)", "Depth (m)"})
        EXPECT_NE(std::find(t.begin(), t.end(), s), t.end()) << s;
    // rfind limited to position 0 returns 0 only if the text starts with the prefix.
    for (const auto& s : t) EXPECT_NE(s.rfind("Tx.Stn", 0), 0u);  // not a moving-loop sounding
}

TEST_F(ProgressPlotDrawing, CloseRequestWaitingEndsTheProgramBeforeDrawing) {
    // The steps of trial() are repeated here because trial() expects review_plot to return, which
    // it must not do in this test.
    load(false);
    model({100.0f, 30.0f, 100.0f}, {40.0f, 40.0f});
    engine::inv_data::pv_from_temlayers(run, 1.0f, NP, FPR);
    engine::inv_data::dv_from_temdata(run, NP, NDR, FDR);
    // Queued ahead of the close request, so the request has to be noticed even when another event
    // comes before it.
    kit::script::expose();
    kit::script::close();
    EXPECT_STOPS((void)engine::inv_plot::review_plot(run, 1, NP, FPR, NDR, FDR, 1.0f, 1.0f, 1.0f), 1);
}

}  // namespace
