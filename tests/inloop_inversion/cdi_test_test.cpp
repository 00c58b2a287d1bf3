// The conductivity-depth calibration study on its six three-layer earths:
// each kernel finds an inner best constant C, and the study's trends hold.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "inloop_inversion/cdi_test.h"
#include "inloop_inversion/run_state.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;
namespace ct = inloop_inversion::cdi_test;

// Runs the calibration study for both response types and checks its fits and the CSV files it
// leaves, then tests the Brent minimiser by itself. The study writes to the current directory, so
// the fixture moves the process into a scratch folder for each test and back again afterwards.
class CdiStudy : public ::testing::Test {
protected:
    void SetUp() override {
        prg::set(prg::id::mirso);
        kit::script::reset();
        log_file::reset();
        here_ = fs::current_path();
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = fs::temp_directory_path() / ("cdi_study_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The process leaves the folder before it is removed, so that it is never left standing in
        // a deleted directory.
        fs::current_path(here_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        log_file::reset();
        prg::set(prg::id::test);
    }
    fs::path here_, dir_;
    std::unique_ptr<inloop_inversion::run_state> run_ = std::make_unique<inloop_inversion::run_state>();
};

TEST_F(CdiStudy, EveryKernelFindsItsConstant) {
    for (bool b : {false, true}) {
        SCOPED_TRACE(b ? "B(t)" : "dB/dt");
        int32_t status = -1;
        b ? ct::cdi_invert_for_bc(*run_, status) : ct::cdi_invert_for_vc(*run_, status);
        const auto& fits = ct::last_fits(*run_);
        // The B(t) study fits three kernels, the dB/dt study four.
        ASSERT_EQ(fits.size(), b ? 3u : 4u);
        for (const auto& f : fits) {
            SCOPED_TRACE(f.name);
            EXPECT_FALSE(f.pegged);
            EXPECT_TRUE(std::isfinite(f.misfit));
        }
        for (int m = 1; m <= 6; ++m) {
            // The two passes write Model1V.csv to Model6V.csv and Model1B.csv to Model6B.csv, so
            // neither overwrites the other.
            EXPECT_TRUE(fs::exists(dir_ / ("Model" + std::to_string(m) + (b ? "B.csv" : "V.csv"))));
        }
        if (b) continue;
        // The linear kernel, the one the smooth model uses with C = 1, fits
        // the dB/dt apparent conductivities best, with a constant near 1.
        for (std::size_t k = 0; k < fits.size(); ++k) {
            if (k != 2) {
                EXPECT_LT(fits[2].misfit, fits[k].misfit) << fits[k].name;
            }
        }
        EXPECT_NEAR(fits[2].C, 1.0f, 0.5f);
    }
}

TEST_F(CdiStudy, BrentFindsTheMinimumOfAParabola) {
    float x = 0.0f;
    int32_t status = -1;
    // The three abscissae bracket the minimum: the function is 3.39 at 0, 0.99 at 1 and 5.79 at 4,
    // so the middle one is lowest.
    const float f = ct::fbrent(0.0f, 1.0f, 4.0f, [](float c) { return (c - 1.7f) * (c - 1.7f) + 0.5f; }, 1.0E-4f, x, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x, 1.7f, 1.0E-3f);
    // Near the minimum an error d in x changes the value by d squared, so 1.0E-3 in x matches
    // 1.0E-6 here.
    EXPECT_NEAR(f, 0.5f, 1.0E-6f);
}

}  // namespace
