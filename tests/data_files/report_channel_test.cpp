// The data-file readers log, file and show nothing themselves: every note
// of what they did and every problem they met reaches the caller's
// report_to, marked with where it would go, so that the program decides
// what becomes of it; passed on by the program (log_file::shown) each lands
// where it always did.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "data_files/q_file.h"
#include "data_files/stn_file.h"
#include "inversion_files/ivx_data.h"
#include "readers_test_support.h"
#include "report_channel_support.h"

namespace {

using readers_test::fixture;
using channel = log_file::channel;

class ReportChannel : public readers_test::ReadersTest {
protected:
    void SetUp() override {
        ReadersTest::SetUp();
        ASSERT_EQ(log_file::log_initialize("channel"), 0);
        // A dropped line (no receiver station) and a line read; a station
        // file with a repeated point.
        std::ofstream("drop.avg") << "$Tx.VkrStn = 1\n$Tx.Freq = 25\n$Rx.Area = 100\n$Rx.Cmp = Hz\n"
                                     "TIME MAGNITUDE RX.VKRSTN\n0.1 5 *\n0.1 5 20\n";
        std::ofstream("twice.stn") << "STATION EAST NORTH ELEV\n100 1000 5000 10\n100 1000 5000 10\n"
                                      "200 1100 5000 11\n";
    }
};

TEST_F(ReportChannel, ReadersHandTheirNotesAndProblemsToTheCaller) {
    const std::vector<report_channel::handed_over> cases{
        {"avg count",
         [this](const log_file::report_to& to) { (void)avg_file::avg_count(fp, avg_kept, "drop.avg", to); },
         {{channel::log, "Counting TEM data in file"},
          {channel::error_file, "AVG_File_Input.ERROR: Rx.VkrStn undefined for record 6"},
          {channel::error_file, "Dropping this data record."},
          {channel::log, "Found 1 lines and 1 TEM transients."}}},
        {"q count",
         [this](const log_file::report_to& to) { (void)q_file::q_count(fp, q_kept, fixture("line100.q"), to); },
         {{channel::log, "Counting TEM data in file"},
          {channel::log, "Scanning for beginning of numerical data."},
          {channel::box, "ERROR while reading data from:"},
          {channel::log, "Found 1 line and 3 transients in line100.q"}}},
        {"amr count",
         [this](const log_file::report_to& to) { (void)amr_file::amr_count(cf, fp, fixture("two_lines.tem"), to); },
         {{channel::log, "Counting data in AMIRA TEM file"},
          {channel::log, "Reading header lines."},
          {channel::log, "Counting numerical data."},
          {channel::log, "Found 2 lines and "}}},
        {"stn read",
         [](const log_file::report_to& to) {
             std::string f = "twice.stn";
             std::vector<double> s, x, y, z;
             int32_t n = 0;
             float azm = 0, scale = 0;
             (void)stn_file::stn_read(f, n, s, x, y, z, azm, scale, to);
         },
         {{channel::log, "Searching for file twice.stn"},
          {channel::log, "Reading station location data from"},
          {channel::box, "WARNING: Near zero station separation between"},
          {channel::log, "Dropping (stn,x,y,z) data from twice.stn"},
          {channel::log, "2 points read from twice.stn"}}},
    };
    for (const auto& c : cases) {
        int32_t e = 0;
        mdp_data::mdp_initialize(e);
        fp = tmp_data::first_pass{};
        report_channel::expect_handed_over(c);
    }
}

// Passed on as the program does, the notes are in the log and a dropped
// line is in the error file only, with no box.
TEST_F(ReportChannel, ShownPutsEachWhereItWent) {
    ASSERT_EQ(avg_file::avg_count(fp, avg_kept, "drop.avg", log_file::shown), 0);
    const std::string log = common_test::read_all(log_file::sLogFile), err = error_file();
    EXPECT_NE(log.find("Counting TEM data in file"), std::string::npos) << log;
    EXPECT_NE(log.find("Found 1 lines and 1 TEM transients."), std::string::npos) << log;
    EXPECT_EQ(log.find("Dropping this data record."), std::string::npos) << log;
    EXPECT_NE(err.find("AVG_File_Input.ERROR: Rx.VkrStn undefined for record 6"), std::string::npos) << err;
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
