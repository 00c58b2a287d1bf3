// Fixture of the review-plot tests: the front end's profile, a fixed clock,
// fresh control-file settings and records, a fresh kit with an 800 x 600 main
// window, and the two-sounding control and model files copied into a scratch
// folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "review_plots/review_store.h"
#include "tests/support/front_end/reset_all.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/qcc_plot.h"
#include "review_plots/qcc_window.h"
#include "review_plots/qcm_plot.h"
#include "screen/qcc_axes.h"
#include "tests/inversion_files/ivx_test_support.h"

namespace review_test {

class ReviewTest : public ivx_test::IvxTest {
protected:
    std::string sIvx;  // the scratch copy of two.ivx (two.m1d beside it)
    kaspero_model::file_marks marks;  // what is known of its files

    void SetUp() override {
        IvxTest::SetUp();
        kit::script::reset();
        kit::WindowOpen(7, -1, -1, 800, 600, 0, "KASPERO");
        front_end::reset_all();
        for (const char* name : {"two.ivx", "two.m1d"})
            std::filesystem::copy_file(std::string(TEM_TEST_DATA_DIR) + "/review/" + name, dir.file(name));
        sIvx = dir.file("two.ivx");
    }
    void TearDown() override {
        kit::script::reset();
        IvxTest::TearDown();
    }

    // Reads the fixture as the front end does.
    void load() {
        std::string s = sIvx;
        ASSERT_EQ(kaspero_model::read_model(cf, marks, s), 0);
        ASSERT_EQ(cf.NTrn, 2);
    }
    ivx_data::trn_rec& rec(int i) { return cf.hTrn[static_cast<std::size_t>(i - 1)]; }

    // Page position of a data value at a window time, from the data panel's
    // extent and ranges (time logarithmic, value in plot units).
    static float gx(float t) {
        auto& win = review_plots::store().qcc_window;
        using namespace screen::qcc_plot;
        return FDATA_X1 + (FDATA_X2 - FDATA_X1) * (std::log10(t) - std::log10(win.FTMIN)) / (std::log10(win.FTMAX) - std::log10(win.FTMIN));
    }
    static float gy(float v) {
        auto& win = review_plots::store().qcc_window;
        using namespace screen::qcc_plot;
        return FDATA_Y1 + (FDATA_Y2 - FDATA_Y1) * (fplot_nv(v) - win.FPVMIN) / (win.FPVMAX - win.FPVMIN);
    }
    // Page height of an apparent resistivity of sounding 1 on its own
    // logarithmic axis, over the whole decades about the sounding's values.
    float gr(float v) {
        using namespace screen::qcc_plot;
        float lo = 1.0E30f, hi = 0.0f;
        for (int j = 0; j < rec(1).NTW; ++j)
            for (const float a : {rec(1).FAROBS[static_cast<std::size_t>(j)], rec(1).FARMOD[static_cast<std::size_t>(j)]})
                if (a > 1.0E-6f) lo = std::min(lo, a), hi = std::max(hi, a);
        resistivity_axis_range(lo, hi);
        return FDATA_Y1 + (FDATA_Y2 - FDATA_Y1) * (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    }
};

}  // namespace review_test
