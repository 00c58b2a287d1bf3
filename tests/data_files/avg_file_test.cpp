// Averaged .avg files: line classes, label aliases, line keys, transient
// counts, weighted means of repeated windows and the conversion into
// observed values and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "readers_test_support.h"
#include "data_files/avg_file.h"
#include "common/log_file.h"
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
        status = avg_file::avg_count(fp, avg_kept, file, log_file::shown);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, n), 0);
        status = avg_file::avg_read(cf, fp, avg_kept, file, fp.CLineList[0], log_file::shown);
        EXPECT_EQ(status, 0);
    }
};

}  // namespace

// How a label line names the columns of the data below it: each label, in
// any case, is a variable's name or one of its older labels (a label that
// merely holds a name names nothing), labels take their variables from the
// left and of two naming one variable the first takes it.
TEST_F(Avg, LabelLinesNameTheirColumns) {
    using namespace avg_file;
    struct labelled {
        const char* line;
        std::vector<std::pair<variable, int32_t>> field;  // the field of each variable, 0 none
    };
    const labelled cases[] = {
        {"TWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err,dBdt.%Err,dBdt.Wgt,ARes.Mag,Depth.Image,B.Mag",
         {{vINDEX, 1}, {vCENTER, 2}, {vBEG, 3}, {vEND, 4}, {vMAG, 5}, {vERR, 6}, {vPERR, 7}, {vWGT, 8},
          {vARES, 9}, {vDEPTH, 10}, {vBMAG, 11}, {vSKIP, 0}, {vRXSTN, 0}}},
        {"skip tx.vkrstn RX.VKRSTN Rx.Cmp TX.Freq tx.amp twin.center DBDT.MAG",
         {{vSKIP, 1}, {vTXSTN, 2}, {vRXSTN, 3}, {vCMP, 4}, {vFREQ, 5}, {vAMP, 6}, {vCENTER, 7}, {vMAG, 8}}},
        {"SKP TX STATION CMP FREQ AMPS WIN TIME MAGNITUDE E.ERR %MAG REF.WGT RESISTIVITY DEPTH BMAG",
         {{vSKIP, 1}, {vTXSTN, 2}, {vRXSTN, 3}, {vCMP, 4}, {vFREQ, 5}, {vAMP, 6}, {vINDEX, 7}, {vCENTER, 8},
          {vMAG, 9}, {vERR, 10}, {vPERR, 11}, {vWGT, 12}, {vARES, 13}, {vDEPTH, 14}, {vBMAG, 15}}},
        {"tx-coord amp efield.mag txamp.%err rampappres time", {{vTXSTN, 1}, {vAMP, 2}, {vMAG, 3}, {vPERR, 4},
                                                                  {vARES, 5}, {vCENTER, 6}}},
        {"dBdt.Mag.X,B.Mag,dBdt.Mag,TWin.Center,Station.1", {{vMAG, 3}, {vBMAG, 2}, {vCENTER, 4}, {vRXSTN, 0}}},
        {"TIME MAGNITUDE TWin.Center E.MAG dBdt.Mag", {{vCENTER, 1}, {vMAG, 2}}},
    };
    for (const labelled& c : cases) {
        SCOPED_TRACE(c.line);
        column_spec::reader rd(columns());
        EXPECT_TRUE(avg_read_labels(c.line, rd, 1, log_file::shown).ok());
        for (const auto& [v, f] : c.field) EXPECT_EQ(rd.field_of(v), f) << columns().columns[v].name;
    }

    // Without TWIN.CENTER or DBDT.MAG the line is refused, the missing ones named.
    const std::string warn = "AVG_Read_Labels.WARNING: Could not find required column ";
    const std::pair<const char*, std::vector<std::string>> refused[] = {
        {"Station Value", {warn + "TWIN.CENTER", warn + "DBDT.MAG", "In: Station Value"}},
        {"TWin.Center dBdt.Mag.X", {warn + "DBDT.MAG", "In: TWin.Center dBdt.Mag.X"}},
        {"Magnitude Center Centre", {warn + "TWIN.CENTER", "In: Magnitude Center Centre"}},
    };
    for (const auto& [line, lines] : refused) {
        SCOPED_TRACE(line);
        column_spec::reader rd(columns());
        const column_spec::status st = avg_read_labels(line, rd, 1, log_file::shown);
        EXPECT_EQ(st.code, 1);
        EXPECT_EQ(st.lines, lines);
        EXPECT_FALSE(rd.ready());
    }
    column_spec::reader rd(columns());
    log_file::logerr(avg_read_labels("Station Value", rd, 1, log_file::shown).message());
    EXPECT_EQ(last_box(), "AVG_Read_Labels.WARNING: Could not find required column TWIN.CENTER\n"
                          "AVG_Read_Labels.WARNING: Could not find required column DBDT.MAG\n"
                          "In: Station Value");
}

// The reader reports where it meets them: a refused label line before the
// unreadable field of a later section, that field under the file's label;
// a line shorter than its labels leaves the variables beyond it unset.
TEST_F(Avg, OneReadingReportsInFileOrder) {
    EXPECT_EQ(log_file::log_initialize("avgtest"), 0);
    std::ofstream("order.avg") << "TIME VALUE\n0.1 5\nTWin.Center,Skip,dBdt.Mag\n0.1,x,abc\n0.2\n";
    std::vector<std::string> reported;
    const avg_file::table t = avg_file::read_table("order.avg", [&](const log_file::message& s) {
        reported.insert(reported.end(), s.lines.begin(), s.lines.end());
        log_file::logerr(s);
    });
    ASSERT_EQ(t.entries.size(), 4u);
    EXPECT_FALSE(std::get<avg_file::label_line>(t.entries[0]).usable);
    EXPECT_TRUE(std::get<avg_file::label_line>(t.entries[1]).usable);
    const auto& d = std::get<avg_file::data_line>(t.entries[2]);
    EXPECT_EQ(d.f[avg_file::vCENTER].status, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(d.f[avg_file::vCENTER].value), 0.1f);
    EXPECT_EQ(d.f[avg_file::vSKIP].status, 1);
    EXPECT_EQ(d.f[avg_file::vMAG].status, 1);
    EXPECT_EQ(d.f[avg_file::vMAG].text, "abc");
    const auto& shorter = std::get<avg_file::data_line>(t.entries[3]);
    EXPECT_TRUE(shorter.f[avg_file::vCENTER].mapped);
    EXPECT_FALSE(shorter.f[avg_file::vMAG].mapped);
    // The refused label line (2 lines) and both unreadable fields (3 each)
    // come to the caller's report.
    ASSERT_EQ(reported.size(), 8u);
    EXPECT_EQ(reported[2], "ERROR reading integer Skip value from x");
    EXPECT_EQ(reported[5], "ERROR reading real*4 dBdt.Mag value from abc");
    const std::string err = error_file();
    const auto warned = err.find("Could not find required column DBDT.MAG");
    const auto skip = err.find("ERROR reading integer Skip value from x");
    const auto mag = err.find("dBdt.Mag value from abc");
    ASSERT_NE(warned, std::string::npos) << err;
    ASSERT_NE(skip, std::string::npos) << err;
    ASSERT_NE(mag, std::string::npos) << err;
    EXPECT_LT(warned, skip);
    EXPECT_LT(skip, mag);
}

// A line is read whole: the review's columns after 32 others of another
// program, past the 256th character, are found and read as written.
TEST_F(Avg, ColumnsPastTheThirtySecondFieldAndLongLinesAreReadWhole) {
    std::string labels, values;
    for (int c = 0; c < 32; ++c) {
        labels += "Stack." + std::to_string(c) + ",";
        values += std::to_string(1000000 + c) + ".25,";
    }
    std::ofstream("wide.avg") << labels << "TWin.Center,dBdt.Mag\n" << values << "0.125,7.92000E+03\n";
    const avg_file::table t = avg_file::read_table("wide.avg", log_file::shown);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_TRUE(std::get<avg_file::label_line>(t.entries[0]).usable);
    const auto& d = std::get<avg_file::data_line>(t.entries[1]);
    ASSERT_GT(d.text.size(), 256u);
    EXPECT_EQ(d.f[avg_file::vMAG].status, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(d.f[avg_file::vMAG].value), 7920.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(d.f[avg_file::vCENTER].value), 0.125f);
    ASSERT_EQ(d.others.size(), 32u);
    EXPECT_EQ(d.others.back(), "1000031.25");
}

TEST_F(Avg, CountThenReadTheChosenLine) {
    int32_t status = 9;
    status = avg_file::avg_count(fp, avg_kept, fixture("two_lines.avg"), log_file::shown);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(fp.NLineList, 2);
    EXPECT_EQ(fp.CLineList[0], "L100 INL");
    EXPECT_EQ(fp.CLineList[1], "L200 INL");
    EXPECT_EQ(fp.hLineList[0].nhtrn, (std::array<int32_t, 3>{1, 0, 3}));
    EXPECT_EQ(fp.hLineList[1].nhtrn, (std::array<int32_t, 3>{1, 0, 0}));
    EXPECT_EQ(fp.fRxArea[2], 10000.0f);
    EXPECT_EQ(fp.dStnBeg, 1000.0);

    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 3), 0);
    status = avg_file::avg_read(cf, fp, avg_kept, fixture("two_lines.avg"), "L100 INL", log_file::shown);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(cf.NTrn, 2);
    const auto& a = cf.hTrn[0];
    EXPECT_EQ(a.DSRX, 1000.0 + 100 * 10);
    EXPECT_EQ(a.NTW, 2);
    EXPECT_FLOAT_EQ(a.FNVOBS[0], 2.5f);  // 25 uV/A over 10000 m^2
    EXPECT_EQ(a.INVWGT[0], (std::array<int32_t, 3>{0, 0, 1}));
    EXPECT_GE(a.FNVERR[0], 1.0f);
    EXPECT_LT(a.FNVERR[0], 1.0001f);
    const auto& b = cf.hTrn[1];
    // Repeats of window 0.1 with equal errors: the plain mean of 30 and 20.
    EXPECT_FLOAT_EQ(b.FNVOBS[0], 1000.0f * 25.0f / 10000.0f);
    // A "*" error is no error: 1 % of the value; the window is skipped.
    EXPECT_FLOAT_EQ(b.FNVOBS[1], 1.5f);
    EXPECT_NEAR(b.FNVERR[1], 1001.0f, 1e-3);
    EXPECT_EQ(cf.TemUnits, "nV/Am2");
}

TEST_F(Avg, NoDataAndMissingFile) {
    std::ofstream("empty.avg") << "! nothing\nStation Value\n1 2\n";
    int32_t status = 9;
    status = avg_file::avg_count(fp, avg_kept, "empty.avg", log_file::shown);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(last_box(), "AVG_Count.WARNING: found no TEM data\nFound 0 lines and 0 TEM transients.");
    status = avg_file::avg_count(fp, avg_kept, "absent.avg", log_file::shown);
    EXPECT_EQ(status, 1);
}

TEST_F(Avg, ListFullAndBlankComponent) {
    // A 33rd line is reported once and not counted into the 32nd.
    std::ofstream out("many.avg");
    out << "$Tx.VkrStn = 1\n$Rx.VkrStn = 5\n$Rx.Cmp = Hz\nTIME MAGNITUDE\n";
    for (int i = 1; i <= 33; ++i) out << "$Line.Name = L" << i << "\n$Rx.VkrStn = " << i << "\n0.1 5\n";
    out.close();
    int32_t status = 9;
    status = avg_file::avg_count(fp, avg_kept, "many.avg", log_file::shown);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fp.NLineList, 32);
    EXPECT_EQ(fp.CLineList[31], "L32 INL");
    EXPECT_EQ(fp.hLineList[31].nhtrn[2], 1);
    EXPECT_EQ(last_box(), "WARNING: More than 32 survey lines in many.avg; further lines are ignored.");

    // A "*" component drops that line (reported to the file), not the rest of the file.
    std::ofstream("cmp.avg") << "$Tx.VkrStn = 1\n$Tx.Freq = 25\n$Rx.Area = 100\n$Stn.VkrInc = 1\n"
                                "$Stn.Inc = 1\n$Stn.VkrBeg = 0\n$Stn.Beg = 0\n"
                                "TIME MAGNITUDE RX.VKRSTN RX.CMP\n0.1 5 10 *\n0.1 5 20 Hz\n";
    count_and_read_first_line("cmp.avg", 2);
    EXPECT_EQ(cf.NTrn, 1);
    EXPECT_EQ(cf.hTrn[0].DSRX, 20.0);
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
    ASSERT_EQ(cf.NTrn, 1);
    const auto& r = cf.hTrn[0];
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
