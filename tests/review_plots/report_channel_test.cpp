// The review plots' readers and exports log, file and show nothing
// themselves: every note of what they did and every problem they met
// reaches the caller's report_to, marked with where it would go (an
// automatic read's problems for the error file only), and the program
// decides what becomes of it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "../data_files/report_channel_support.h"
#include "common/log_file.h"
#include "kit/kit.h"
#include "review_plots/cft_data.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/txw_file.h"

namespace {

using channel = log_file::channel;

class ReviewReportChannel : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        ASSERT_EQ(log_file::log_initialize(dir.file("channel")), 0);
        // Two stations on one spot, and an elevation beyond reason twice.
        std::ofstream(dir.file("line.stn")) << "STATION EAST NORTH ELEV\n100 1000 5000 10\n150 1000 5000 10\n"
                                               "200 1100 5000 11\n300 1200 5000 2E13\n400 1300 5000 3E13\n";
        // A loop file whose one loop has two vertices only.
        std::ofstream(dir.file("loops.txw")) << "TX.ID EAST NORTH\n1 0 0\n1 10 0\n";
        // A colour table without one usable point.
        std::ofstream(dir.file("none.clr")) << "ColorMap\n! nothing here\n";
    }
    common_test::ScratchDir dir;
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(ReviewReportChannel, ReadersHandTheirNotesAndProblemsToTheCaller) {
    const std::vector<report_channel::handed_over> cases{
        {"automatic station read",
         [&](const log_file::report_to& to) {
             std::string f = dir.file("line.stn");
             (void)review_plots::stn_file::stn_read(rs.stn_file, rs.cft_data, f, 10.0, {90.0f, 0.0f, 0.0f}, 0,
                                                    true, to);
         },
         {{channel::log, "Searching for file"},
          {channel::log, "Have found correct column labels, now reading numerical data."},
          // The first value beyond reason is for the box in any read, a
          // later one and the repeated point of an automatic read for the
          // error file only.
          {channel::box, "ERROR: |Elevation|"},
          {channel::error_file, "ERROR: |Elevation|"},
          {channel::error_file, "WARNING: Line "},
          {channel::log, "Dropping (stn,x,y,z) data due to near 0 stn separation."},
          {channel::log, "2 distinct points read from line.stn"}}},
        {"automatic loop read",
         [&](const log_file::report_to& to) {
             std::string f = dir.file("loops.txw");
             int32_t ierr = 0;
             txw_file::txw_read(rs.txw_file, f, true, ierr, to);
         },
         {{channel::log, "Counting Tx wire endpoint data in"},
          {channel::box, "Txw_Get_Area.ERROR: Tx loop for Tx.Stn="},
          {channel::log, "Tx wire endpoint coordinates for 1 loops read from loops.txw"}}},
        {"colour table",
         [&](const log_file::report_to& to) { cft_data::cft_initialize(rs.cft_data, dir.file("none.clr"), to); },
         {{channel::log, "Initializing color fill tables"},
          {channel::log, "Reading color-fill RGB values from"},
          {channel::error_file, "CFT_Read.ERROR: Did not find any valid color-fill values in"}}},
    };
    for (const auto& c : cases) report_channel::expect_handed_over(c);
}

}  // namespace
