// Averaged .avg files: line classes, label aliases, line keys, transient
// counts, weighted means of repeated windows and the conversion into
// observed values and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "readers_test_support.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace {

using readers_test::fixture;

class Avg : public readers_test::ReadersTest {
protected:
    // Counts the file, then reads its first line into a table of n soundings.
    void count_and_read_first_line(const std::string& file, int32_t n) {
        int32_t status = 9;
        status = avg_file::avg_count(file);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(ivx_data::ivx_allocate_htrn(n), 0);
        status = avg_file::avg_read(file, tmp_data::CLineList[0]);
        EXPECT_EQ(status, 0);
    }
};

}  // namespace

TEST_F(Avg, AliasTableSortedAndReachingVariables) {
    for (std::size_t i = 1; i < avg_file::CALIASAVG.size(); ++i)
        EXPECT_LT(str_util::compare_padded(avg_file::CALIASAVG[i - 1][0], avg_file::CALIASAVG[i][0]), 0);
    for (const auto& row : avg_file::CALIASAVG)
        EXPECT_NE(std::find(avg_file::CID.begin(), avg_file::CID.end(), row[1]), avg_file::CID.end())
            << row[1];
    avg_file::column_maps m;
    int32_t st = 9;
    avg_file::avg_read_labels("time  Magnitude  dbdt.mag", m, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(m.KCOL[7], 1);   // TWIN.CENTER
    EXPECT_EQ(m.KCOL[10], 2);  // DBDT.MAG: the first column naming it
    avg_file::avg_read_labels("Station Value", m, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(last_box(), "AVG_Read_Labels.WARNING: Could not find required column TWIN.CENTER\n"
                          "AVG_Read_Labels.WARNING: Could not find required column DBDT.MAG\n"
                          "In: Station Value");
}

TEST_F(Avg, CountThenReadTheChosenLine) {
    int32_t status = 9;
    status = avg_file::avg_count(fixture("two_lines.avg"));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(tmp_data::NLineList, 2);
    EXPECT_EQ(tmp_data::CLineList[0], "L100 INL");
    EXPECT_EQ(tmp_data::CLineList[1], "L200 INL");
    EXPECT_EQ(tmp_data::hLineList[0].nhtrn, (std::array<int32_t, 3>{1, 0, 3}));
    EXPECT_EQ(tmp_data::hLineList[1].nhtrn, (std::array<int32_t, 3>{1, 0, 0}));
    EXPECT_EQ(tmp_data::fRxArea[2], 10000.0f);
    EXPECT_EQ(tmp_data::dStnBeg, 1000.0);

    ASSERT_EQ(ivx_data::ivx_allocate_htrn(3), 0);
    status = avg_file::avg_read(fixture("two_lines.avg"), "L100 INL");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ivx_data::NTrn, 2);
    const auto& a = ivx_data::hTrn[0];
    EXPECT_EQ(a.DSRX, 1000.0 + 100 * 10);
    EXPECT_EQ(a.NTW, 2);
    EXPECT_FLOAT_EQ(a.FNVOBS[0], 2.5f);  // 25 uV/A over 10000 m^2
    EXPECT_EQ(a.INVWGT[0], (std::array<int32_t, 3>{0, 0, 1}));
    EXPECT_GE(a.FNVERR[0], 1.0f);
    EXPECT_LT(a.FNVERR[0], 1.0001f);
    const auto& b = ivx_data::hTrn[1];
    // Repeats of window 0.1 with equal errors: the plain mean of 30 and 20.
    EXPECT_FLOAT_EQ(b.FNVOBS[0], 1000.0f * 25.0f / 10000.0f);
    // A "*" error is no error: 1 % of the value; the window is skipped.
    EXPECT_FLOAT_EQ(b.FNVOBS[1], 1.5f);
    EXPECT_NEAR(b.FNVERR[1], 1001.0f, 1e-3);
    EXPECT_EQ(ivx_data::TemUnits, "nV/Am2");
}

TEST_F(Avg, NoDataAndMissingFile) {
    std::ofstream("empty.avg") << "! nothing\nStation Value\n1 2\n";
    int32_t status = 9;
    status = avg_file::avg_count("empty.avg");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(last_box(), "AVG_Count.WARNING: found no TEM data\nFound 0 lines and 0 TEM transients.");
    status = avg_file::avg_count("absent.avg");
    EXPECT_EQ(status, 1);
}

TEST_F(Avg, ListFullAndBlankComponent) {
    // A 33rd line is reported once and not counted into the 32nd.
    std::ofstream out("many.avg");
    out << "$Tx.VkrStn = 1\n$Rx.VkrStn = 5\n$Rx.Cmp = Hz\nTIME MAGNITUDE\n";
    for (int i = 1; i <= 33; ++i) out << "$Line.Name = L" << i << "\n$Rx.VkrStn = " << i << "\n0.1 5\n";
    out.close();
    int32_t status = 9;
    status = avg_file::avg_count("many.avg");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tmp_data::NLineList, 32);
    EXPECT_EQ(tmp_data::CLineList[31], "L32 INL");
    EXPECT_EQ(tmp_data::hLineList[31].nhtrn[2], 1);
    EXPECT_EQ(last_box(), "WARNING: More than 32 survey lines in many.avg; further lines are ignored.");

    // A "*" component drops that line (reported to the file), not the rest of the file.
    std::ofstream("cmp.avg") << "$Tx.VkrStn = 1\n$Tx.Freq = 25\n$Rx.Area = 100\n$Stn.VkrInc = 1\n"
                                "$Stn.Inc = 1\n$Stn.VkrBeg = 0\n$Stn.Beg = 0\n"
                                "TIME MAGNITUDE RX.VKRSTN RX.CMP\n0.1 5 10 *\n0.1 5 20 Hz\n";
    count_and_read_first_line("cmp.avg", 2);
    EXPECT_EQ(ivx_data::NTrn, 1);
    EXPECT_EQ(ivx_data::hTrn[0].DSRX, 20.0);
    EXPECT_NE(error_file().find("AVG_Read_Data.ERROR: Rx.Cmp undefined for record 9"), std::string::npos);
}

// A magnitude written as "*" (or left out of a short line) is missing: the
// window is kept skipped, without a value, and never read as a zero with
// full weight; a repeat of it that has a value gives the window that value.
TEST_F(Avg, MissingMagnitudesAreSkippedWindowsWithoutAValue) {
    std::ofstream("missing.avg") << "$Tx.VkrStn = 1\n$Tx.Freq = 25\n$Rx.Area = 100\n$Rx.Cmp = Hz\n"
                                    "$Stn.VkrBeg = 0\n$Stn.VkrInc = 1\n$Stn.Beg = 0\n$Stn.Inc = 1\n"
                                    "$Rx.VkrStn = 10\n"
                                    "TWin.Center,dBdt.Err,dBdt.Wgt,dBdt.Mag\n"
                                    "0.1, 0.2, 1.0, 20.0\n"
                                    "0.2, 0.1, 1.0, *\n"   // not skipped, no value
                                    "0.4, 0.1, 1.0, *\n"
                                    "0.8, 0.1, 1.0\n"      // the magnitude column left out
                                    "0.4, 0.1, 1.0, 8.0\n";  // a repeat of 0.4 with a value
    count_and_read_first_line("missing.avg", 2);
    ASSERT_EQ(ivx_data::NTrn, 1);
    const auto& r = ivx_data::hTrn[0];
    ASSERT_EQ(r.NTW, 4);
    const std::array<float, 4> centre{0.1f, 0.2f, 0.4f, 0.8f};
    for (int w = 0; w < 4; ++w) EXPECT_FLOAT_EQ(r.FTWC[w], centre[w]);
    // 20 and 8 uV/A over 100 m^2 in nV/(A m^2), errors 1 % and 1.25 %.
    EXPECT_FLOAT_EQ(r.FNVOBS[0], 200.0f);
    EXPECT_NEAR(r.FNVERR[0], 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(r.FNVOBS[2], 80.0f);
    EXPECT_NEAR(r.FNVERR[2], 1.25f, 1e-4);
    for (int w : {1, 3}) {
        SCOPED_TRACE("window " + std::to_string(w + 1));
        EXPECT_FALSE(ivx_data::is_set(r.FNVOBS[w])) << r.FNVOBS[w];
        EXPECT_GE(r.FNVERR[w], 1000.0f);
        EXPECT_EQ(r.INVWGT[w], (std::array<int32_t, 3>{0, 0, 1}));
    }
}
