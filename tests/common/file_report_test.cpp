#include <gtest/gtest.h>

#include <string>

#include "common/file_report.h"
#include "common/log_file.h"
#include "common_test_support.h"
#include "recording_screen.h"

namespace {

class FileReport : public common_test::CommonTest {};

log_file::message warning(int32_t line) {
    return {{"AVG_Read_Data.WARNING: unreadable value on line " + std::to_string(line), "Record text " +
                                                                                          std::to_string(line)}};
}

// A file with many bad lines is one box, not one per line: the file named,
// the first lines shown, the rest counted, every line in the log and the
// error file, and the box's single button explained.
TEST_F(FileReport, ManyBadLinesAreOneBoxNamingTheFile) {
    common_test::ScratchDir dir;
    ASSERT_EQ(log_file::log_initialize("veltris"), 0);
    common_test::RecordingScreen screen;
    file_report::collector c("/data/bad.avg");
    const log_file::report_to say = c.to();
    for (int32_t i = 1; i <= 7; ++i) say(warning(i));
    say({});  // a message without lines is nothing
    ASSERT_EQ(c.count(), 7);
    EXPECT_FALSE(c.has_errors());
    c.report("The data loaded before are kept.");

    EXPECT_TRUE(screen.boxes.empty());  // no OK/Cancel box that could end the run
    ASSERT_EQ(screen.notices.size(), 1u);
    const std::string& box = screen.notices[0];
    EXPECT_EQ(box.rfind("WARNING: 7 problems reading /data/bad.avg:", 0), 0u) << box;
    EXPECT_NE(box.find("line 3\rRecord text 3"), std::string::npos) << box;
    EXPECT_EQ(box.find("line 4"), std::string::npos) << box;
    EXPECT_NE(box.find("... and 4 more, all of them in the log and the error file"), std::string::npos) << box;
    EXPECT_NE(box.find("\r\rThe data loaded before are kept."), std::string::npos) << box;

    const std::string err = common_test::read_all(log_file::sErrFile);
    const std::string log = common_test::read_all(log_file::sLogFile);
    for (int32_t i = 1; i <= 7; ++i) {
        const std::string l = "unreadable value on line " + std::to_string(i);
        EXPECT_NE(err.find(l), std::string::npos) << i;
        EXPECT_NE(log.find(l), std::string::npos) << i;
    }
}

TEST_F(FileReport, AnErrorTitlesTheBoxErrorAndNothingKeptShowsNothing) {
    common_test::RecordingScreen screen;
    file_report::collector quiet("a.m1d");
    quiet.report("Nothing changes.");
    EXPECT_TRUE(screen.notices.empty());

    // The readers' errors say so in each of their forms.
    for (const char* line : {"ERROR reading real*4 ResInv value from abc", "ERROR: At least 2 stations are required.",
                             "M1D_Read.ERROR: 6 fields"}) {
        file_report::collector e("a.m1d");
        e.add({{line}});
        EXPECT_TRUE(e.has_errors()) << line;
    }
    file_report::collector w("a.m1d");
    w.add({{"WARNING: 3 model values in a.m1d cannot be a resistivity"}});
    EXPECT_FALSE(w.has_errors());

    file_report::collector c("a.m1d");
    c.add({{"M1D_Read.ERROR: 6 fields on line 12 where the labels name 5."}});
    EXPECT_TRUE(c.has_errors());
    c.report("");
    ASSERT_EQ(screen.notices.size(), 1u);
    EXPECT_EQ(screen.notices[0], "ERROR: 1 problem reading a.m1d:\r\rM1D_Read.ERROR: 6 fields on line 12 where the "
                                 "labels name 5.");
}

}  // namespace
