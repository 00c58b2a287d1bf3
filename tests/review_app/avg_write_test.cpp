// The .avg writer: the worked line, optional columns, a failed write, and
// the file read back by the review program's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/clock_util.h"
#include "common/missing_value.h"
#include "support.h"
#include "review_plots/review_store.h"

namespace {

using review_test::ReviewTest;

// Every test starts from the same small store: two transients of three windows with known values,
// one skipped window, one missing dB/dt and one zero resistivity. Tests adjust it as needed, then
// check the text or the file.
class AvgWrite : public ReviewTest {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        ReviewTest::SetUp();
        // The header line carries the current date, so the clock is held at 17 December 2026.
        // TearDown releases it, or later tests would still see this date.
        clock_util::set_fixed({2026, 12, 17, 10, 0, 0});
        tmd_data::TemSurvey& sv = tmd.hTemSurvey;
        // With both scales starting at 0 and stepping by 1, a station keeps its number: 0 + (100 -
        // 0) x 1 / 1 = 100.
        sv.dStnVkrBeg = 0;
        sv.dStnVkrInc = 1;
        sv.dStnBeg = 0;
        sv.dStnInc = 1;
        sv.iTemArray = 2;
        tmd.NTrn = 2;
        for (int i = 1; i <= 2; ++i) {
            tmd_data::Trn& t = trn(i);
            t = tmd_data::Trn{};
            t.dRxVkrStn = 100.0 * i;
            t.dTxVkrStn = 100.0 * i;
            t.fTxFreq = 8.0f;
            t.iRxCmp = 6;
            t.fRxArea = 100.0f;
            t.NTW = 3;
            for (int j = 0; j < 3; ++j) {
                t.fTWCen[j] = 0.0123f * (j + 1);
                t.fTWBeg[j] = 0.0110f * (j + 1);
                t.fTWEnd[j] = 0.0136f * (j + 1);
                t.fuVmag[j] = 152.37f / (j + 1);
                t.fuVerr[j] = 1.52f;
                t.fuVpct[j] = 1.0f;
                t.fARes[j] = 85.21f;
                t.fBmag[j] = 0.004261f;
            }
        }
        // trn() counts from 1 but the window arrays from 0: this skips window 2 of the first
        // transient, and the next lines alter window 3 of the second.
        trn(1).bSkip[1] = true;
        trn(2).fuVmag[2] = tmd_data::fMissing;
        trn(2).fARes[2] = 0.0f;
    }
    void TearDown() override {
        clock_util::clear_fixed();
        ReviewTest::TearDown();
    }
};

TEST_F(AvgWrite, WorkedLineAndLabels) {
    const std::string text = review_app::avg_file::avg_file_text(rs);
    EXPECT_NE(text.find("\\ TEM data reviewed with VELTRIS v" + prg::current().sVersn + " on 17/12/2026\n"),
              std::string::npos);
    EXPECT_NE(text.find("TWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err,dBdt.%Err,dBdt.Wgt,ARes.Mag,"
                        "Depth.Image,B.Mag\n"),
              std::string::npos);
    // The first window of trn(1), field by field. Its depth comes from 28 x sqrt(85.21 x 0.0123) =
    // 28.665, written as 2.867E+1.
    const std::string line =
        " 1, 1.2300E-2, 1.1000E-2, 1.3600E-2, 1.52370E+02, 1.52E+00,    1.0, 1.0,    8.521E+01, 2.867E+1, 4.26100E-03";
    EXPECT_EQ(line.size(), 108u);
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << text;
    // SetUp gives no depth, so this value was put into the store while the text was built:
    // avg_file_text changes rs.
    EXPECT_NEAR(trn(1).fDepth[0], 28.665f, 1e-3f);
    // Missing values and a window without resistivity.
    EXPECT_NE(text.find("           *,"), std::string::npos);
    // Without a resistivity there is no depth either, so both fields hold a star, padded to keep
    // the columns aligned.
    EXPECT_NE(text.find("          *,        *,"), std::string::npos);
}

// The three optional columns go when no window has a usable value, here zero resistivity and a B
// of -1. Labels and data lines must both end at the weight, or they would no longer match.
TEST_F(AvgWrite, EightColumnsWithoutResistivityOrB) {
    for (int i = 1; i <= 2; ++i) {
        trn(i).fARes.fill(0.0f);
        trn(i).fBmag.fill(-1.0f);
    }
    const std::string text = review_app::avg_file::avg_file_text(rs);
    EXPECT_NE(text.find("dBdt.%Err,dBdt.Wgt\n"), std::string::npos);
    EXPECT_NE(text.find(",    1.0, 1.0\n"), std::string::npos);
}

TEST_F(AvgWrite, WrittenFileReadsBackWithItsSkipsAndMissingValues) {
    auto& tmd = rs.tmd_data;
    const std::string name = dir.file("out.avg");
    int32_t st = 9;
    review_app::avg_file::avg_write(rs, name, st);
    ASSERT_EQ(st, 0);
    // A copy, since the store is initialized before the file is read. It counts from 0, hence
    // trn(i + 1) beside before[i].
    const std::vector<tmd_data::Trn> before(tmd.hTrn.begin(), tmd.hTrn.begin() + 2);
    tmd_data::tmd_initialize(rs.tmd_data, st);
    mdp_data::mdp_initialize(st);
    st = review_app::avg_file::avg_read(rs, name, log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 2);
    for (int i = 0; i < 2; ++i) {
        const tmd_data::Trn& a = before[static_cast<std::size_t>(i)];
        const tmd_data::Trn& b = trn(i + 1);
        EXPECT_DOUBLE_EQ(b.dRxVkrStn, a.dRxVkrStn);
        EXPECT_EQ(b.NTW, 3);
        EXPECT_FLOAT_EQ(b.fTxFreq, 8.0f);
        EXPECT_FLOAT_EQ(b.fRxArea, 100.0f);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(b.bSkip[j], a.bSkip[j]) << i << j;
            // The tolerances follow the digits written: five for the centre (1.2300E-2), six for
            // dB/dt (1.52370E+02).
            EXPECT_NEAR(b.fTWCen[j], a.fTWCen[j], 1e-4f * a.fTWCen[j]);
            if (a.fuVmag[j] > missing_value::FSET_ABOVE) EXPECT_NEAR(b.fuVmag[j], a.fuVmag[j], 1e-5f * a.fuVmag[j]);
            else EXPECT_FLOAT_EQ(b.fuVmag[j], tmd_data::fMissing);
        }
    }
    // A resistivity of 0 does not come back as 0: it was written as a star, which reads as
    // missing.
    EXPECT_FLOAT_EQ(trn(2).fARes[2], tmd_data::fMissing);
}

TEST_F(AvgWrite, FailedWriteLeavesTheOldFileAndEmptyStoreWritesNothing) {
    auto& tmd = rs.tmd_data;
    const std::string folder = dir.file("ro");
    std::filesystem::create_directory(folder);
    const std::string name = folder + "/x.avg";
    std::ofstream(name) << "old\n";
    ASSERT_TRUE(review_test::lock_folder(folder, true));
    int32_t st = 0;
    review_app::avg_file::avg_write(rs, name, st);
    // Unlocked before the checks, so the folder is writable again even if one of them fails.
    review_test::lock_folder(folder, false);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(common_test::read_all(name), "old\n");
    // The folder can be written now, so it is the empty store that keeps the old text in place.
    tmd.NTrn = 0;
    review_app::avg_file::avg_write(rs, name, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(common_test::read_all(name), "old\n");
}

}  // namespace

namespace {

TEST_F(AvgWrite, AWriteThatCannotHappenReportsAndEmptyStoreWritesNothing) {
    auto& tmd = rs.tmd_data;
    // The folder "missing" is not created, so the file cannot be opened for writing. The writer
    // must report this with status 1 and not leave a file behind.
    const std::string name = dir.file("missing/x.avg");
    int32_t st = 0;
    review_app::avg_file::avg_write(rs, name, st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(std::filesystem::exists(name));
    const std::string old = dir.file("old.avg");
    std::ofstream(old) << "old\n";
    tmd.NTrn = 0;
    review_app::avg_file::avg_write(rs, old, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(common_test::read_all(old), "old\n");
}

}  // namespace
