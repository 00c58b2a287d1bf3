// Each program's reset_all leaves nothing of a run behind: after reading a
// survey's files, the stores, the metadata and the readers' kept lines are
// those of program start again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../program_fixture.h"
#include "common/missing_value.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "sections/mde_file.h"
#include "sections/reset_all.h"
#include "sections/stn_file.h"
#include "sections/store.h"
#include "tests/support/front_end/reset_all.h"
#include "tests/support/review_app/reset_all.h"

namespace {

const std::string kAvg = "! a comment the writer keeps\n$ Job.Name = Survey\n$ Line.Name = L1\n$ Survey.Array = INL\n"
                         "$ Tx.VkrStn = 1\n$ Tx.Freq = 25\n$ Rx.Area = 1000\n$ Rx.Cmp = Hz\n"
                         "TIME MAGNITUDE STATION\n0.1 25 100\n0.1 20 200\n";
const std::string kStn = "100 1000 5000 10\n200 1100 5000 11\n";

class ResetAll : public program_test::ProgramTest {
protected:
    void SetUp() override {
        enter(prg::id::test, "reset_all");
        write("line.avg", kAvg);
        write("line.stn", kStn);
        write("line.mde", "$ Job.Name = Survey\n");
    }
    void TearDown() override { leave(); }
};

TEST_F(ResetAll, TheReviewProgramStartsAgain) {
    auto& tmd = review_plots::store().tmd_data;
    prg::set(prg::id::veltris);
    review_app::reset_all();
    review_app::avg_file::kept_lines kept;
    ASSERT_EQ(review_app::avg_file::avg_read(path("line.avg"), log_file::shown, &kept), 0);
    std::string stn = path("line.stn");
    ASSERT_EQ(review_plots::stn_file::stn_read(stn, 1.0, {0, 0, 0}, 0, true, log_file::shown), 0);
    ASSERT_GT(tmd.NTrn, 0);
    ASSERT_FALSE(kept.sAvgCmt.empty());
    ASSERT_EQ(mdp_data::MdJob.sName, "Survey");

    review_app::reset_all();
    EXPECT_EQ(tmd.NTrn, 0);
    EXPECT_EQ(review_plots::store().stn_file.NStn, 0);
    EXPECT_TRUE(review_plots::store().stn_file.fStnS.empty());
    EXPECT_TRUE(mdp_data::MdJob.sName.empty());
}

TEST_F(ResetAll, TheFrontEndStartsAgain) {
    prg::set(prg::id::kaspero);
    front_end::reset_all();
    // The records are the control file's, which the program holds and a
    // new one replaces; the rest of the front end starts again here.
    ivx_data::control_file cf;
    tmp_data::first_pass fp;
    ASSERT_EQ(avg_file::avg_count(fp, path("line.avg"), log_file::shown), 0);
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 4), 0);
    ASSERT_EQ(avg_file::avg_read(cf, fp, path("line.avg"), fp.CLineList[0], log_file::shown), 0);
    ASSERT_GT(cf.NTrn, 0);
    ASSERT_GT(fp.NLineList, 0);

    front_end::reset_all();
    cf = ivx_data::control_file{};
    fp = tmp_data::first_pass{};
    EXPECT_TRUE(mdp_data::MdJob.sName.empty());
    // The count's file is forgotten: a read without a count reads the file
    // itself, and starts from the metadata the records give.
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 4), 0);
    fp.iSurveyArray = 3;
    fp.fRxArea = {1000.0f, 1000.0f, 1000.0f};
    fp.dStnVkrInc = fp.dStnInc = 1.0;
    EXPECT_EQ(avg_file::avg_read(cf, fp, path("line.avg"), "L1 INL", log_file::shown), 0);
    EXPECT_EQ(cf.NTrn, 2);
}

TEST_F(ResetAll, TheSectionProgramStartsAgain) {
    prg::set(prg::id::pantero);
    sections::store S;
    EXPECT_EQ(sections::reset_all(S), 0);
    std::string mde = path("line.mde"), stn = path("line.stn");
    ASSERT_EQ(sections::mde_file::mde_read(S, mde), 0);
    ASSERT_EQ(sections::stn_file::stn_read(S, stn, missing_value::FMISSING), 0);
    ASSERT_EQ(mdp_data::MdJob.sName, "Survey");
    ASSERT_EQ(S.stn_file.NSTN, 2);

    EXPECT_EQ(sections::reset_all(S), 0);
    EXPECT_EQ(S.stn_file.NSTN, 0);
    EXPECT_TRUE(S.stn_file.SSTNNAME.empty());
    EXPECT_TRUE(mdp_data::MdJob.sName.empty());
}

}  // namespace
