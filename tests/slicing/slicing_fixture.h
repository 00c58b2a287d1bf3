// Shared set-up of the slicing tests: the Lumdra profile with its log open,
// the store and reader memory cleared, on the common program fixture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../program_fixture.h"
#include "common/log_file.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

namespace slicing_test {

namespace fs = std::filesystem;

class SlicingTest : public program_test::ProgramTest {
protected:
    void SetUp() override {
        enter(prg::id::lumdra, "slicing_test");
        Z = {};
        EXPECT_EQ(log_file::log_initialize("lumdra"), 0);
    }
    void TearDown() override {
        log_file::log_close();
        leave();
    }
    // A fixture of tests/data/slicing copied into the test's folder.
    std::string fixture(const std::string& name) {
        fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / name, dir_ / name,
                      fs::copy_options::overwrite_existing);
        return path(name);
    }
    // Reads the files as "&Open" does; returns the status.
    int32_t open(const std::vector<std::string>& files) {
        int32_t ist = 0;
        slicing::zmap_data_read(Z, static_cast<int32_t>(files.size()), files, ist);
        return ist;
    }
    // The run's store, new for each test.
    slicing::zmap_data::store Z;
};

// 10^((1-t) log10 r0 + t log10 r1) at depth d between pixels at d0 and d1.
inline double log_linear(double d0, double r0, double d1, double r1, double d) {
    const double t = (d - d0) / (d1 - d0);
    return std::pow(10.0, (1 - t) * std::log10(r0) + t * std::log10(r1));
}

}  // namespace slicing_test
