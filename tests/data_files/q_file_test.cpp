// Raw .q files: header scan, fixed columns, soundings by station change,
// values normalised by the z coil area.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "readers_test_support.h"
#include "data_files/q_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace {

using readers_test::fixture;

// Soundings here are checked with numbers worked out by hand, so the fixture fixes the coil areas
// and the station numbering that the reader takes from fp.
class QFile : public readers_test::ReadersTest {
protected:
    void SetUp() override {
        // Must come first: the base SetUp replaces fp with a fresh first_pass, which would wipe
        // the values set below.
        ReadersTest::SetUp();
        fp.fRxArea = {10000.0f, 10000.0f, 10000.0f};
        fp.dStnVkrBeg = 0.0;
        fp.dStnVkrInc = 1.0;
        fp.dStnBeg = 1000.0;
        fp.dStnInc = 25.0;
    }
};

}  // namespace

TEST_F(QFile, CountThenRead) {
    int32_t status = 9;
    mdp_data::MdLine.sName = "l 100";
    status = q_file::q_count(fp, fixture("line100.q"), log_file::shown);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fp.NLineList, 1);
    EXPECT_EQ(fp.CLineList[0], "L100 INL");
    EXPECT_EQ(fp.hLineList[0].iSurveyArray, 3);
    // All three soundings fall in the third slot; the full read below allocates 3 records to
    // match.
    EXPECT_EQ(fp.hLineList[0].nhtrn, (std::array<int32_t, 3>{0, 0, 3}));
    // One box for the unreadable line.
    ASSERT_EQ(boxes().size(), 1u);
    // rfind from position 0 returning 0 is a starts-with test, so the rest of the message is left
    // open.
    EXPECT_EQ(boxes()[0].rfind("ERROR while reading data from:\n 2  1x0.0", 0), 0u);

    // Fewer records than soundings: the first ones stay, one warning.
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 2), 0);
    // Drops the box left by the count, so the last_box check below can only be met by this read.
    kit::script::clear_records();
    status = q_file::q_read(cf, fp, fixture("line100.q"), log_file::shown);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cf.NTrn, 2);
    EXPECT_EQ(last_box(), "WARNING: More than 2 soundings in line100.q\nExcess data will be dropped.");

    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 3), 0);
    status = q_file::q_read(cf, fp, fixture("line100.q"), log_file::shown);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(cf.NTrn, 3);
    const auto& a = cf.hTrn[0];
    // 100 station steps of 25 from the start at 1000 give 3500.
    EXPECT_EQ(a.DSRX, 1000.0 + 100.0 * 25.0);
    EXPECT_EQ(a.NTW, 3);  // the type-1 line does not split the sounding
    EXPECT_FLOAT_EQ(a.FNVOBS[0], 2.5f);  // 25 uV/A over 10000 m^2: 2.5 nV/(A m^2)
    EXPECT_FLOAT_EQ(a.FTWC[2], 0.4f);
    EXPECT_EQ(a.FNVERR[1], 1.0f);
    EXPECT_EQ(a.INVWGT[1][2], 1);
    // Station 19999.0 is data, not the end mark.
    EXPECT_EQ(cf.hTrn[1].NTW, 2);
    // Coming back to the first station opens a third record instead of adding windows to the
    // first.
    EXPECT_EQ(cf.hTrn[2].DSRX, cf.hTrn[0].DSRX);  // a station back again
    EXPECT_EQ(cf.iTemUnit, 2);
    EXPECT_EQ(cf.TemUnits, "nV/Am2");

}

TEST_F(QFile, FailuresAndWindowLimit) {
    int32_t status = 9;
    status = q_file::q_count(fp, fixture("no_type.q"), log_file::shown);
    EXPECT_EQ(status, 1);
    // The specific reason comes first, then the summary for the whole file.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0], "ERROR: Could not find correct data type in no_type.q");
    EXPECT_EQ(boxes()[1], "ERROR while reading no_type.q\nFound no valid data");
    status = q_file::q_count(fp, "missing.q", log_file::shown);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(last_box(), "ERROR: Could not find missing.q");

    std::ofstream out("long.q");
    out << "dbz/dt\niix\n";
    // One station throughout, with times rising from 0.10 to 1.39, so all 130 rows belong to one
    // sounding, two more than the 128 windows kept.
    for (int i = 0; i < 130; ++i) out << " 2     5.0  " << 0.1 + i * 0.01 << "      1.0\n";
    out.close();
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 1), 0);
    status = q_file::q_read(cf, fp, "long.q", log_file::shown);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cf.hTrn[0].NTW, 128);

    // Only the third area changes, and the same file was read with status 0 just before, so the
    // refusal comes from this area alone.
    fp.fRxArea[2] = 0.0f;
    kit::script::clear_records();
    status = q_file::q_read(cf, fp, "long.q", log_file::shown);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxes().front(), "ERROR: Rx.Area undefined in long.q");
    EXPECT_EQ(boxes().size(), 2u);
}
