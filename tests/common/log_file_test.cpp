/*
 * Checks the log and error files through what lands on disk, in the shared buffers and on the
 * screen. log_initialize derives both file names from one stem and clears old files; the first
 * line written then creates the file with a header naming the program. Screen lines are kept in a
 * bounded log area, sTextBuffer with its count NTextBuffer, and error texts are taken from sError
 * or from a message handed over. This state is global, so the tests run on the CommonTest fixture,
 * and those that write files do so in a ScratchDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common_test_support.h"
#include "tests/common/recording_screen.h"

using common_test::read_all;
using common_test::read_lines;
using Lines = std::vector<std::string>;

class LogFile : public common_test::CommonTest {};

TEST_F(LogFile, StemsNameTheTwoFiles) {
    common_test::ScratchDir dir;
    const std::string cwd = dir.path().string() + "/";
    std::filesystem::create_directories(dir.path() / "run.2");
    struct Case { std::string stem, dirpath, name; };
    // A stem without a folder lands in the current one, which is that of dir here. The folder data
    // is not created by the test, yet the call returns 0: the names are worked out without it.
    const Case cases[] = {
        {"kaspero ", cwd, "kaspero"},
        {"model.ivx", cwd, "model"},
        {cwd + "line3.ivx", cwd, "line3"},
        {cwd + "run.2/line3", cwd + "run.2/", "line3"},  // a dot in a folder name stays
        {"data\\Line3.IVX", "data/", "Line3"},             // case kept, "\" read as a separator
    };
    for (const auto& c : cases) {
        int32_t ierr = 9;
        ierr = log_file::log_initialize(c.stem);
        EXPECT_EQ(ierr, 0) << c.stem;
        EXPECT_EQ(log_file::sDirPath, c.dirpath) << c.stem;
        EXPECT_EQ(log_file::sFileName, c.name) << c.stem;
        EXPECT_EQ(log_file::sLogFile, c.dirpath + c.name + ".log") << c.stem;
        EXPECT_EQ(log_file::sErrFile, c.dirpath + c.name + ".err") << c.stem;
    }
}

TEST_F(LogFile, HeaderLinesAndFreshStart) {
    prg::set(prg::id::kaspero);
    common_test::ScratchDir dir;
    // Stand for the files of an earlier run; the call has to remove both, and a new log appears
    // only with the first line written.
    common_test::touch(dir.path() / "kaspero.log");
    common_test::touch(dir.path() / "kaspero.err");
    int32_t ierr = 9;
    ierr = log_file::log_initialize("kaspero ");
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("kaspero.log")));  // old files go
    EXPECT_FALSE(std::filesystem::exists(dir.file("kaspero.err")));

    log_file::logtext("first line   ");
    log_file::logtext("");
    log_file::logtext_file("file only");
    EXPECT_TRUE(log_file::log_is_open());
    // Read while the log is still open, so each line must reach the file without waiting for a
    // close. Trailing blanks are dropped, and an empty text still gives a line.
    EXPECT_EQ(read_all(dir.file("kaspero.log")),
              "kaspero v4.00j updated 17/December/2026\nfirst line\n\nfile only\n");

    // Called again, the current log is closed and deleted.
    ierr = log_file::log_initialize("kaspero");
    EXPECT_FALSE(log_file::log_is_open());
    EXPECT_FALSE(std::filesystem::exists(dir.file("kaspero.log")));
}

TEST_F(LogFile, LinesBeforeInitialisationGoToTheProgramLog) {
    prg::set(prg::id::quola);
    common_test::ScratchDir dir;
    // Without log_initialize the log takes its name from the program that was set, here quola.
    log_file::logtext("early");
    log_file::log_close();
    EXPECT_EQ(read_lines(dir.file("quola.log")), (Lines{"quola v1.00a updated 17/December/2026", "early"}));
}

TEST_F(LogFile, LogAreaKeepsTheLast48Lines) {
    for (int i = 1; i <= 49; ++i) log_file::logtext_screen("line " + std::to_string(i));
    EXPECT_EQ(log_file::NTextBuffer, 48);
    EXPECT_EQ(log_file::sTextBuffer[0], "line 2");
    EXPECT_EQ(log_file::sTextBuffer[47], "line 49");
    log_file::logtext_screen(std::string(200, 'w'));
    EXPECT_EQ(log_file::sTextBuffer[47], std::string(128, 'w'));
    log_file::logtext_reset();
    EXPECT_EQ(log_file::NTextBuffer, 0);
    log_file::logtext_screen("after reset");
    EXPECT_EQ(log_file::NTextBuffer, 1);
    EXPECT_EQ(log_file::sTextBuffer[0], "after reset");
}

TEST_F(LogFile, ErrorBlocksAndTheFileOnlyCap) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("line3.ivx"), 0);

    // A block is a line with one blank followed by its texts, each with a leading blank; the
    // header comes once, before the first block.
    log_file::sError = {"A   ", "B", "C", "D", "E"};
    log_file::logerr_file(2);
    // No texts, but still the blank line in the file and a call that counts: this is call 2, and
    // the seven lines below are call 3.
    log_file::logerr_file(0);
    std::string want = " temtest v1.00a\n \n A\n B\n \n";
    EXPECT_EQ(read_all(dir.file("line3.err")), want);

    // Seven lines asked for: five written; a longer line is cut at 128.
    const std::vector<std::string> seven = {"1", "2", "3", "4", std::string(130, 'x'), "6", "7"};
    log_file::logerr_file(7, seven);
    want += " \n 1\n 2\n 3\n 4\n " + std::string(128, 'x') + "\n";
    EXPECT_EQ(read_all(dir.file("line3.err")), want);

    // Calls 4..127 write, the 128th writes the notice, later ones nothing.
    log_file::sError = {"m", "", "", "", ""};
    for (int call = 4; call <= 130; ++call) {
        log_file::logerr_file(1);
        if (call <= 127) want += " \n m\n";
        if (call == 128)
            want += "\n More than 128 error messages, no further messages will be logged.\n";
    }
    // The count goes on past the cap, though calls 129 and 130 wrote nothing.
    EXPECT_EQ(log_file::NErr, 130);
    EXPECT_EQ(read_all(dir.file("line3.err")), want);

    // Boxed messages are never capped.
    log_file::sError = {"boxed", "", "", "", ""};
    log_file::logerr(1);
    want += " \n boxed\n";
    EXPECT_EQ(read_all(dir.file("line3.err")), want);
}

TEST_F(LogFile, UnwritableFolderIsReportedNotFatal) {
    common_test::ScratchDir dir;
    int32_t ierr = 0;
    // The folder is not there, so neither file can be opened; this shows at the first write and
    // not in the result of this call.
    ierr = log_file::log_initialize(dir.file("missing/run.ivx"));
    EXPECT_EQ(ierr, 0);
    log_file::logtext("goes nowhere");
    log_file::logtext("still fine");
    log_file::sError[0] = "an error";
    log_file::logerr_file(1);
    EXPECT_FALSE(log_file::log_is_open());
    // The log area names the file once, then carries on with the lines.
    int reports = 0;
    // rfind at position 0 tests how the line starts. The second failed write to the log must not
    // be reported again.
    for (int i = 0; i < log_file::NTextBuffer; ++i)
        if (log_file::sTextBuffer[i].rfind("Cannot write the log file", 0) == 0) ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(log_file::sTextBuffer[log_file::NTextBuffer - 2], "still fine");
    EXPECT_EQ(log_file::sTextBuffer[log_file::NTextBuffer - 1],
              "Cannot write the error file " + dir.file("missing/run.err"));
}

// A message a library handed back is reported as the same lines filled in
// sError would be (and then stands there); one without lines says nothing.
TEST_F(LogFile, AHandedBackMessageIsReportedAsTheBufferIs) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("handed"), 0);
    log_file::logerr(log_file::message{});
    EXPECT_FALSE(std::filesystem::exists(dir.file("handed.err")));

    const std::vector<std::string> seven = {"1", "2", "3", "4", std::string(130, 'x'), "6", "7"};
    log_file::shown(log_file::message{seven});
    const std::string block = " \n 1\n 2\n 3\n 4\n " + std::string(128, 'x') + "\n";
    EXPECT_EQ(read_all(dir.file("handed.err")), " temtest v1.00a\n" + block);
    EXPECT_EQ(log_file::sError[0], "1");
    // The buffer keeps all 130 characters; the cut to 128 applies to what goes into the file.
    EXPECT_EQ(log_file::sError[4], std::string(130, 'x'));

    // The same five lines given through the buffer must add an identical block, without a second
    // header.
    log_file::sError = {"1", "2", "3", "4", std::string(130, 'x')};
    log_file::logerr(5);
    EXPECT_EQ(read_all(dir.file("handed.err")), " temtest v1.00a\n" + block + block);
}

// What the programs hand the libraries sends each message where its channel
// says: a box and the error file, the log (file and log area), the log file
// alone, the error file alone.
TEST_F(LogFile, ShownSendsEachMessageWhereItsChannelSays) {
    using log_file::channel;
    const struct {
        channel to;
        bool box, log, area, err;
    } cases[] = {
        {channel::box, true, false, false, true},
        {channel::log, false, true, true, false},
        {channel::log_file, false, true, false, false},
        {channel::error_file, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.to));
        common_test::ScratchDir dir;
        common_test::RecordingScreen screen;
        EXPECT_EQ(log_file::log_initialize("routed"), 0);
        // Emptied so that a count of 2 below can come only from the two lines of this message.
        log_file::NTextBuffer = 0;
        log_file::shown({{"first line", "second line"}, c.to});
        const std::string log = read_all(dir.file("routed.log"));
        EXPECT_EQ(!screen.boxes.empty(), c.box);
        EXPECT_EQ(log.find("first line\nsecond line") != std::string::npos, c.log) << log;
        EXPECT_EQ(log_file::NTextBuffer == 2, c.area);
        EXPECT_EQ(read_all(dir.file("routed.err")).find(" first line\n second line") != std::string::npos, c.err);
        // dir ends with this pass, so the log is closed first and the next case starts with its
        // own.
        log_file::log_close();
    }
}
