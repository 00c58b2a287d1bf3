// Shared fixture of the review program's tests: a fresh store, metadata and
// log, the review program's profile and a scratch folder.
#pragma once

#include <filesystem>
#include <string>

#include "../common/common_test_support.h"
#include "../common/unwritable_folder.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"
#include "tests/support/review_app/reset_all.h"
#include "review_app/review_prep.h"
#include "review_app/tmd_avg.h"
#include "review_plots/tmd_data.h"

namespace review_test {

// The immutable folder of the shared helpers.
using common_test::lock_folder;

class ReviewTest : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        prg::set(prg::id::veltris);
        EXPECT_EQ(log_file::log_initialize("veltris"), 0);
        review_app::reset_all();
    }
    void TearDown() override { CommonTest::TearDown(); }
    static std::string data(const std::string& name) {
        return std::string(TEM_TEST_DATA_DIR) + "/review_app/" + name;
    }
    tmd_data::Trn& trn(int i) { return rs.tmd_data.hTrn[static_cast<std::size_t>(i - 1)]; }
    common_test::ScratchDir dir;
    // The store of the test's run, as the program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

}  // namespace review_test
