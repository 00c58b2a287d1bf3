// Fixture of the review-plot tests: the front end's profile, a fixed clock,
// fresh control-file settings and records, a fresh kit with an 800 x 600 main
// window, and the two-sounding control and model files copied into a scratch
// folder.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/front_end/reset_all.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/qcc_plot.h"
#include "review_plots/qcm_plot.h"
#include "tests/inversion_files/ivx_test_support.h"

namespace review_test {

class ReviewTest : public ivx_test::IvxTest {
protected:
    std::string sIvx;  // the scratch copy of two.ivx (two.m1d beside it)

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
        ASSERT_EQ(kaspero_model::read_model(s), 0);
        ASSERT_EQ(ivx_data::NTrn, 2);
    }
    ivx_data::trn_rec& rec(int i) { return ivx_data::hTrn[static_cast<std::size_t>(i - 1)]; }
};

}  // namespace review_test
