// AMIRA data files: logical records and the count pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "readers_test_support.h"
#include "data_files/amr_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace {

using readers_test::fixture;

using AmrCount = readers_test::ReadersTest;

}  // namespace

// A logical record runs on while its physical lines end in "&". The first one here takes "a &",
// the blank line, "b&" and "c": the blank line does not end the continuation, but it counts in
// iLine, hence 4.
TEST_F(AmrCount, LogicalRecords) {
    std::istringstream in("a &\n\nb&\nc\nlast &");
    // ios starts at a value the reader is not expected to return, so the 0 below must have been
    // written by the call.
    int32_t iLine = 0, ios = 9;
    std::string rec;
    amr_file::amr_get_line(in, iLine, rec, ios);
    EXPECT_EQ(ios, 0);
    EXPECT_EQ(str_util::trim_right(rec), "abc");  // joined after the last non-blank character
    EXPECT_EQ(iLine, 4);
    amr_file::amr_get_line(in, iLine, rec, ios);
    EXPECT_EQ(ios, 0);  // continued into the end of the file: still used
    EXPECT_EQ(str_util::trim_right(rec), "last");
    // The end of the file is reported one call late: the record cut short by it came back with 0,
    // and the call that finds nothing more gives -1.
    amr_file::amr_get_line(in, iLine, rec, ios);
    EXPECT_EQ(ios, -1);
}

// The count pass fills the line list and the header values that the read pass needs later. Each
// line's nhtrn holds its transients by component in the order x, y, z, so {1, 0, 1} is one x and
// one z.
TEST_F(AmrCount, CountsPerLineAndComponent) {
    int32_t status = 9;
    status = amr_file::amr_count(cf, fp, fixture("two_lines.tem"), log_file::shown);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(fp.NLineList, 2);
    EXPECT_EQ(fp.CLineList[0], "100 FXL");
    EXPECT_EQ(fp.CLineList[1], "200 FXL");
    EXPECT_EQ(fp.hLineList[0].nhtrn, (std::array<int32_t, 3>{1, 0, 1}));
    // Z, C (as z), A not counted, and the last record ending in "&" at the end.
    EXPECT_EQ(fp.hLineList[1].nhtrn, (std::array<int32_t, 3>{0, 0, 3}));
    EXPECT_EQ(fp.fRxArea[2], 500.0f);
    EXPECT_EQ(amr_file::state.FTXLENGTH, (std::array<float, 2>{100.0f, 100.0f}));
    EXPECT_EQ(amr_file::state.CURRENT, 10.0f);
    // The last 13 characters are exactly "two_lines.chn", so a folder in front of the name does
    // not matter. A shorter name would make the unsigned subtraction wrap and substr throw.
    EXPECT_EQ(amr_file::state.CHANNELFILE.substr(amr_file::state.CHANNELFILE.size() - 13), "two_lines.chn");
    EXPECT_EQ(cf.SurveyType, "Fixed-Loop");
    EXPECT_TRUE(boxes().empty());
}

// Three ways for the count to end with status 1: a label line without CH1, a data type that is not
// TEM, and a file that does not exist.
TEST_F(AmrCount, MissingLabelsAndForeignData) {
    std::ofstream("nolabel.tem") << "title\nSTATION LINE COMP\n100 1 Z\n";
    int32_t status = 9;
    status = amr_file::amr_count(cf, fp, "nolabel.tem", log_file::shown);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(last_box(), "WARNING: Could not find CH1 column.\nIn: STATION LINE COMP");
    std::ofstream("volts.tem") << "title\n/DATATYPE:RESISTIVITY\nSTATION CH1\n100 1\n";
    status = amr_file::amr_count(cf, fp, "volts.tem", log_file::shown);
    EXPECT_EQ(status, 1);
    const auto b = boxes();
    // The whole list of boxes is searched, so the test does not depend on this box being the first
    // or the last.
    EXPECT_NE(std::find(b.begin(), b.end(), "AMR_Count.WARNING: found no TEM data\nFound 0 lines and 0 TEM transients."),
              b.end());
    status = amr_file::amr_count(cf, fp, "absent.tem", log_file::shown);
    EXPECT_EQ(status, 1);
}

TEST_F(AmrCount, ReadPassCombinesComponents) {
    int32_t status = 9;
    const std::string path = fixture("two_lines.tem");
    status = amr_file::amr_count(cf, fp, path, log_file::shown);
    ASSERT_EQ(status, 0);
    // The read pass fills records in cf.hTrn, so they are allocated beforehand. Three are enough
    // for both lines: "100 FXL" uses one and "200 FXL" all three.
    cf.hTrn.clear();
    cf.MTrn = 0;
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 3), 0);
    status = amr_file::amr_read(cf, fp, path, "100 FXL", log_file::shown);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(cf.NTrn, 1);
    const auto& h = cf.hTrn[0];
    EXPECT_EQ(h.NTW, 3);
    // x in uV/A over 10000 m^2, z over 500 m^2 (the header's RXAREAZ); a
    // fixed loop keeps the magnitude of the field vector.
    const float x = 1000.0f * 1.0f / 10000.0f, z = 1000.0f * 1.0f / 500.0f;
    // With x = 1000 * 1 / 10000 = 0.1 and z = 1000 * 1 / 500 = 2, the expected magnitude is the
    // root of 4.01, about 2.0025.
    EXPECT_FLOAT_EQ(h.FNVOBS[0], std::sqrt(x * x + z * z));
    // Marks the components that went into the value, here x and z.
    EXPECT_EQ(h.INVWGT[0], (std::array<int32_t, 3>{1, 0, 1}));
    // Logarithmic centre of 0.09 .. 0.11 ms.
    EXPECT_FLOAT_EQ(h.FTWC[0], std::sqrt(0.09f * 0.11f));
    EXPECT_EQ(h.FNVERR[2], 1.0f);

    status = amr_file::amr_read(cf, fp, path, "200 FXL", log_file::shown);
    EXPECT_EQ(status, 0);
    // Still 3 and not 4: a second read starts its records over instead of adding to those of the
    // line before.
    ASSERT_EQ(cf.NTrn, 3);  // stations 200, 210 (C as z) and 230
    const auto& last = cf.hTrn[2];
    EXPECT_EQ(last.DSRX, 230.0);
    EXPECT_EQ(last.NTW, 2);  // its third channel never came: the window goes
    // The z value 0.5 in uV/A over 500 m^2 gives 1000 * 0.5 / 500 = 1.
    EXPECT_FLOAT_EQ(last.FNVOBS[1], 1000.0f * 0.5f / 500.0f);
}

TEST_F(AmrCount, InLoopSignAndUnsetCurrent) {
    // Station 5 has one x row and two z repeats, (-4, *) and (-2, 6). There is no LINE column,
    // which is why the line is listed as "0 INL".
    std::ofstream("inl.tem") << "title\nCONFIG:INLOOP UNITS:(nV/Am2) CHANNELFILE:\n/TIMES(ms)=0.1,0.2\nSTATION COMPONENT CH1 CH2\n"
                                "5 X 3 3\n5 Z -4 *\n5 Z -2 6\n";
    int32_t status = 9;
    status = amr_file::amr_count(cf, fp, "inl.tem", log_file::shown);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fp.CLineList[0], "0 INL");
    cf.hTrn.clear();
    cf.MTrn = 0;
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 1), 0);
    status = amr_file::amr_read(cf, fp, "inl.tem", "0 INL", log_file::shown);
    EXPECT_EQ(status, 0);
    const auto& h = cf.hTrn[0];
    EXPECT_EQ(h.NTW, 2);
    // (-4 + -2) / 2 = -3. A magnitude, as taken for the fixed loop, would have lost the sign.
    EXPECT_FLOAT_EQ(h.FNVOBS[0], -3.0f);  // mean of the z repeats, sign kept, x unused
    EXPECT_EQ(h.INVWGT[0], (std::array<int32_t, 3>{0, 0, 1}));
    EXPECT_FLOAT_EQ(h.FNVOBS[1], 6.0f);  // the "*" channel left window 2 to the other repeat

    std::ofstream("nt.tem") << "title\nUNITS:(nT/sec) CHANNELFILE: CURRENT:0\n/TIMES(ms)=0.1\nSTATION CH1\n5 3\n6 4\n";
    status = amr_file::amr_count(cf, fp, "nt.tem", log_file::shown);
    // Drops what was recorded so far, so that front() below is a box of the read pass.
    kit::script::clear_records();
    status = amr_file::amr_read(cf, fp, "nt.tem", fp.CLineList[0], log_file::shown);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxes().front(), "WARNING: Tx current undefined, nT/sec data skipped in nt.tem");
    // Both stations of the file are affected, yet the error file holds the warning once.
    EXPECT_EQ(count_of(error_file(), "Tx current undefined"), 1);
}
