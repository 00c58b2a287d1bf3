// Reading .avg (current and legacy), .qdb, .q and .mde files into the store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "kit/headless/script.h"
#include "review_app/mde_file.h"
#include "review_app/q_file.h"
#include "review_app/review_input.h"
#include "support.h"
#include "review_plots/review_store.h"

namespace {

using namespace review_app;
using review_test::ReviewTest;

// Joins every message box recorded so far, one per line, so a test can search for a message
// without knowing its position. Boxes from earlier calls in the same test are included.
std::string box_texts() {
    std::string all;
    for (const auto& b : kit::script::records_of("box")) all += b.text + "\n";
    return all;
}

// The error file holds the complaints about single data records; message boxes and the log are
// checked separately.
std::string err_file() { return common_test::read_all(log_file::sErrFile); }

class Readers : public ReviewTest {};

TEST_F(Readers, CurrentAvgWithMissingFieldsWeightsAndForeignRecords) {
    auto& tmd = rs.tmd_data;
    // The same contents are expected under both extensions. The store is not reset between the
    // rounds, so a count of 2 in the second also shows that a read replaces the transients instead
    // of adding to them.
    for (const char* name : {"current.avg", "current.qdb"}) {
        int32_t st = 9;
        review_app::avg_file::kept_lines kept;
        st = review_app::avg_file::avg_read(rs, data(name), log_file::shown, &kept);
        ASSERT_EQ(st, 0) << name;
        ASSERT_EQ(tmd.NTrn, 2);
        const tmd_data::Trn& a = trn(1);
        EXPECT_EQ(a.NTW, 3);
        EXPECT_DOUBLE_EQ(a.dRxVkrStn, 2.0);
        EXPECT_DOUBLE_EQ(a.dRxStn, 1050.0);  // 1000 + (2 - 0) x 25 / 1
        EXPECT_DOUBLE_EQ(a.dTxStn, 1025.0);  // moving loop: rescaled like the receiver
        EXPECT_EQ(a.iRxCmp, 6);
        EXPECT_FLOAT_EQ(a.fTxFreq, 8.0f);
        EXPECT_FLOAT_EQ(a.fTxAmp, 10.0f);
        EXPECT_FLOAT_EQ(a.fRxArea, 100.0f);
        EXPECT_FLOAT_EQ(a.fTWCen[0], 0.1f);
        EXPECT_FLOAT_EQ(a.fTWBeg[1], 0.12f);
        EXPECT_FLOAT_EQ(a.fuVmag[0], 150.0f);
        EXPECT_FLOAT_EQ(a.fuVerr[0], 1.5f);
        EXPECT_FLOAT_EQ(a.fARes[0], 100.0f);
        EXPECT_FLOAT_EQ(a.fBmag[0], 0.2f);
        EXPECT_FALSE(a.bSkip[0]);
        EXPECT_TRUE(a.bSkip[1]);  // weight 0.0: skipped when written
        // "*" fields are missing values, not zeros.
        EXPECT_FLOAT_EQ(a.fARes[1], tmd_data::fMissing);
        EXPECT_FLOAT_EQ(a.fuVmag[2], tmd_data::fMissing);
        EXPECT_FLOAT_EQ(a.fuVpct[2], tmd_data::fMissing);
        const tmd_data::Trn& b = trn(2);
        EXPECT_DOUBLE_EQ(b.dRxVkrStn, 3.0);
        EXPECT_EQ(b.NTW, 2);
        EXPECT_FLOAT_EQ(b.fuVmag[1], 35.0f);
        ASSERT_EQ(kept.sAvgCmt.size(), 1u);  // the program line is not kept
        EXPECT_EQ(kept.sAvgCmt[0], "\\ Survey notes kept by the crew");
        ASSERT_EQ(kept.sAvgMde.size(), 1u);
        EXPECT_EQ(kept.sAvgMde[0], "$ OTHERPRG: Setting = 5");
    }
}

// An older layout must fill the same fields as the current one, including the skip flag and a
// missing resistivity.
TEST_F(Readers, LegacyAvgThroughTheOldLabels) {
    auto& tmd = rs.tmd_data;
    int32_t st = 9;
    // Starts with a comment left from another file. The read has to clear it, or that comment
    // could be carried along with the wrong data; the check at the end expects the list to be
    // empty.
    review_app::avg_file::kept_lines kept{{"a comment of an earlier file"}, {}};
    st = review_app::avg_file::avg_read(rs, data("legacy.avg"), log_file::shown, &kept);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 2);
    const tmd_data::Trn& a = trn(1);
    EXPECT_EQ(a.NTW, 2);
    EXPECT_DOUBLE_EQ(a.dTxVkrStn, 1200.0);
    EXPECT_DOUBLE_EQ(a.dRxVkrStn, 1250.0);
    EXPECT_EQ(a.iRxCmp, 6);
    EXPECT_FLOAT_EQ(a.fTWCen[0], 0.176f);
    EXPECT_FLOAT_EQ(a.fuVmag[0], 123.46f);
    EXPECT_FLOAT_EQ(a.fARes[0], 85.21f);
    EXPECT_FLOAT_EQ(a.fDepth[0], 108.3f);
    EXPECT_FLOAT_EQ(a.fuVpct[0], 5.3f);
    EXPECT_FALSE(a.bSkip[0]);
    EXPECT_TRUE(a.bSkip[1]);  // skp 1
    EXPECT_FLOAT_EQ(a.fARes[1], tmd_data::fMissing);
    EXPECT_DOUBLE_EQ(trn(2).dRxVkrStn, 1275.0);
    EXPECT_TRUE(kept.sAvgCmt.empty());
}

// A label line without dBdt.Mag costs only the section under it. The two transients read before it
// stay and the status is still 0, so the warning box and the log are what tell of the loss.
TEST_F(Readers, AvgWhoseLastLabelLineFailsKeepsItsTransients) {
    auto& tmd = rs.tmd_data;
    int32_t st = 9;
    st = review_app::avg_file::avg_read(rs, data("lastlabel_bad.avg"), log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(tmd.NTrn, 2);
    EXPECT_NE(box_texts().find("AVG_Read_Labels.WARNING: Could not find required column DBDT.MAG"),
              std::string::npos);
    const std::string log = common_test::read_all(log_file::sLogFile);
    EXPECT_NE(log.find("Missing critical columns, skipping data section beginning at line 30"), std::string::npos);
}

TEST_F(Readers, AvgDropsBadLinesWithTheirMessages) {
    auto& tmd = rs.tmd_data;
    // Five data lines follow a $ record and the labels. Station 1 loses the line with a blank
    // frequency and the one with a starred centre, but keeps the one with a starred component,
    // taken as Hz. That leaves windows 0.1 and 0.3, and station 2 forms the second transient.
    std::ofstream(dir.file("bad.avg")) << "$ Rx.Cmp = Hz\n"
                                          "Rx.VkrStn,Tx.Freq,TWin.Center,dBdt.Mag,Rx.Cmp\n"
                                          "1, 8, 0.1, 5, Hz\n"
                                          "1,  , 0.2, 5, Hz\n"
                                          "1, 8, *, 5, Hz\n"
                                          "1, 8, 0.3, 5, *\n"
                                          "2, 8, 0.1, 5, Hz\n";
    int32_t st = 9;
    st = review_app::avg_file::avg_read(rs, dir.file("bad.avg"), log_file::shown);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 2);
    EXPECT_EQ(trn(1).NTW, 2);
    EXPECT_EQ(trn(1).iRxCmp, 6);
    const std::string err = err_file();
    // Records are numbered by their line in the file, with the $ record and the labels counted:
    // the blank frequency is the second data line, so record 4.
    EXPECT_NE(err.find("AVG_Read_Data.ERROR: Tx.Freq < 1.0E-6 on record 4"), std::string::npos);
    EXPECT_NE(err.find("AVG_Read_Data.ERROR: TWIN.Center < -1.0E32 on record 5"), std::string::npos);
}

// The labels here name neither a station nor a frequency, and no transient results. The caller
// gets the same status, 1, as for a file that does not exist.
TEST_F(Readers, AvgWithoutRecordsReadsNothing) {
    auto& tmd = rs.tmd_data;
    std::ofstream(dir.file("plain.avg")) << "TWin.Center,dBdt.Mag\n0.1, 5\n";
    int32_t st = 0;
    st = review_app::avg_file::avg_read(rs, dir.file("plain.avg"), log_file::shown);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(tmd.NTrn, 0);
    st = review_app::avg_file::avg_read(rs, dir.file("absent.avg"), log_file::shown);
    EXPECT_EQ(st, 1);
}

TEST_F(Readers, QFileBlocksRecordsAndConfirmation) {
    auto& tmd = rs.tmd_data;
    // The answers are queued before the read because q_read opens one dialog per block while it
    // runs and takes them in order.
    kit::script::dialog(106, {});  // first block as found: dB/dt, Hz
    kit::script::dialog(106, {});  // second block as found: skipped
    int32_t st = 9;
    st = review_app::q_file::q_read(rs, data("raw.q"));
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 2);
    const tmd_data::Trn& a = trn(1);
    EXPECT_EQ(a.NTW, 3);  // the type-3 record is ignored
    EXPECT_EQ(a.iRxCmp, 6);
    EXPECT_FLOAT_EQ(a.fTxFreq, 32.0f);  // from the header record
    EXPECT_FALSE(a.bSkip[0]);
    EXPECT_TRUE(a.bSkip[2]);
    EXPECT_FLOAT_EQ(a.fuVmag[1], 400.0f);
    EXPECT_FLOAT_EQ(a.fuVpct[0], 5.0f);
    // The error is a root of summed squares: sqrt(1 + 75 x 75) = 75.007, where 75 is the share
    // from the 5 % error.
    EXPECT_NEAR(a.fuVerr[0], std::sqrt(1.0f + 75.0f * 75.0f), 1e-3f);
    const tmd_data::Trn& b = trn(2);
    EXPECT_EQ(b.NTW, 2);
    EXPECT_FLOAT_EQ(b.fuVmag[1], 2300.0f);
    // The same form again: 5 % of 2300 is 115, and sqrt(1 + 115 x 115) = 115.004.
    EXPECT_NEAR(b.fuVerr[1], 115.004f, 1e-3f);
    // A data line that cannot be read is reported in a box, yet the read goes on and ends with
    // status 0.
    EXPECT_NE(box_texts().find("Q_Read.ERROR while reading data from line 12"), std::string::npos);
    const auto dialogs = kit::script::records_of("dialog");
    ASSERT_GE(dialogs.size(), 2u);
}

// Three ways for a .q read to end early: Cancel in the block dialog (button 1010), a header that
// runs past 16 lines, and a file that is not there. The first must leave no transients behind.
TEST_F(Readers, QFileCancelAndHeaderErrors) {
    auto& tmd = rs.tmd_data;
    kit::script::dialog(106, {}, 1010);
    int32_t st = 0;
    st = review_app::q_file::q_read(rs, data("raw.q"));
    EXPECT_EQ(st, 1);
    EXPECT_EQ(tmd.NTrn, 0);
    st = review_app::q_file::q_read(rs, data("noiix.q"));
    EXPECT_EQ(st, 1);
    const std::string boxes = box_texts();
    EXPECT_NE(boxes.find("Q_Read.ERROR: More than 16 header lines."), std::string::npos);
    EXPECT_NE(boxes.find("ERROR while reading " + data("noiix.q")), std::string::npos);
    st = review_app::q_file::q_read(rs, dir.file("none.q"));
    EXPECT_NE(box_texts().find("ERROR: Could not find " + dir.file("none.q")), std::string::npos);
}

TEST_F(Readers, QCountMatchesTheRead) {
    // Counting opens the same block dialogs as reading, so it needs the same two answers.
    kit::script::dialog(106, {});
    kit::script::dialog(106, {});
    std::vector<std::string> names(4), keys(4);
    // Filled with 7 so that the zero expected in counts[1] must have been written by q_count,
    // which clears the entries past the last line found.
    std::vector<int32_t> counts(4, 7);
    int32_t nline = 0, st = 9;
    st = review_app::q_file::q_count(rs, data("raw.q"), nline, names, keys, counts);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(nline, 1);
    EXPECT_GE(counts[0], 2);
    EXPECT_EQ(counts[1], 0);
}

TEST_F(Readers, MdeReadAndStationDefaults) {
    // The Vkr increment is a divisor when stations are rescaled, so a value as near zero as 5.0E-7
    // is replaced by 1. The increment and Vkr begin that are not given become 1 and 0, while the
    // given begin of 100 stays.
    std::ofstream(dir.file("s.mde")) << "\\ a comment\n$ Stn.VkrInc = 5.0E-7\n$ Stn.Beg = 100\n";
    std::string name = dir.file("s.mde");
    EXPECT_EQ(review_app::mde_file::mde_read(name), 0);
    EXPECT_DOUBLE_EQ(mdp_data::MdStn.dStnVkrInc, 1.0);
    EXPECT_DOUBLE_EQ(mdp_data::MdStn.dStnInc, 1.0);
    EXPECT_DOUBLE_EQ(mdp_data::MdStn.dStnBeg, 100.0);
    EXPECT_DOUBLE_EQ(mdp_data::MdStn.dStnVkrBeg, 0.0);
    // Queued for the absent file below: the file choice is cancelled, and the read then returns 1.
    kit::script::file_cancel();
    name = dir.file("absent.mde");
    EXPECT_EQ(review_app::mde_file::mde_read(name), 1);
}

// Works on text alone, without a file or a question. New records come first in the order given,
// then the surviving old lines in their old order. A record can go although its key is not in the
// list passed, as Line.Name under VELTRIS and JobNumb under TREVA do, while Key under Other stays.
// The scaling comment and the $ line without an equals sign go too; other comments and plain text
// stay.
TEST_F(Readers, MdeUpdateKeepsOtherProgramsAndDropsReplacedRecords) {
    const std::string old = "$ Job.Name = Old job\n"
                            "$ Other: Key = 1\n"
                            "$ VELTRIS: Line.Name = x\n"
                            "$VELTRIS: Keep = 1\n"
                            "$ TREVA: JobNumb = 7\n"
                            "$ TREVA: DATA = 9\n"
                            "$ Stn.UnitScale = 2.5\n"
                            "$ Time = 12:30:00\n"
                            "\\ Vkr-to-final stn # scaling\n"
                            "\\ kept comment\n"
                            "$ NoEquals\n"
                            "plain text line\n";
    const std::string out = review_app::mde_file::mde_updated_text(old, {"Job.Name", "Stn.Left"}, {"New job", "5"});
    EXPECT_EQ(out,
              "$ Job.Name = New job\n"
              "$ Stn.Left = 5\n"
              "$ Other: Key = 1\n"
              "$VELTRIS: Keep = 1\n"
              "$ TREVA: DATA = 9\n"
              "$ Stn.UnitScale = 2.5\n"
              "$ Time = 12:30:00\n"
              "\\ kept comment\n"
              "plain text line\n");
}

TEST_F(Readers, MdeUpdateAsksAndLeavesTheFileOnNo) {
    auto& tmd = rs.tmd_data;
    const std::string name = dir.file("l.mde");
    std::ofstream(name) << "$ Other: Key = 1\n";
    tmd.hTemSurvey.sJobName = "Job A";
    // The update asks before it writes. No must give status 1 and leave the file as it was; the
    // second call, answered with OK, writes the new records and keeps the other program's line.
    kit::script::box(kit::answer_no);
    int32_t st = 0;
    review_app::mde_file::mde_update(rs, name, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(common_test::read_all(name), "$ Other: Key = 1\n");
    kit::script::box(kit::answer_ok);
    review_app::mde_file::mde_update(rs, name, st);
    EXPECT_EQ(st, 0);
    const std::string text = common_test::read_all(name);
    EXPECT_NE(text.find("$ Job.Name = "), std::string::npos);
    EXPECT_NE(text.find("$ Other: Key = 1\n"), std::string::npos);
    EXPECT_EQ(tmd.hTemSurvey.iTimeUnit, 2);
}

// The whole path a file takes when opened: the extension picks the reader, the .mde beside it
// supplies survey values, and window edges, B and ranges are then ready for use. Four reads share
// one store, so each also shows what becomes of the data before it.
TEST_F(Readers, ReadDataPreparesTheStore) {
    auto& tmd = rs.tmd_data;
    std::filesystem::copy_file(data("current.avg"), dir.file("line.avg"));
    // Each input gets an .mde of the same base name, so no file choice has to be scripted as for
    // the absent one in MdeReadAndStationDefaults.
    std::ofstream(dir.file("line.mde")) << "$ Stn.Beg = 1000\n";
    std::string name = dir.file("line.avg");
    int32_t st = 9;
    review_app::avg_file::kept_lines kept;
    tem_read_data(rs, name, st, log_file::shown, kept);
    ASSERT_EQ(tmd.NTrn, 2);
    const tmd_data::Trn& a = trn(1);
    EXPECT_GT(a.fTWEnd[2], 0.0f);
    EXPECT_GT(a.fBmag[0], 0.0f);
    EXPECT_DOUBLE_EQ(a.dRxStn, 1050.0);
    // The minimum comes from window 2 although it is skipped: window 1 holds 150 and window 3 is
    // missing. Skipped windows count in the range, missing values do not.
    EXPECT_EQ(a.fuVmin, 40.0f);

    std::ofstream(dir.file("data.xyz")) << "x\n";
    name = dir.file("data.xyz");
    std::ofstream(dir.file("data.mde")) << "\n";
    tem_read_data(rs, name, st, log_file::shown, kept);
    // The two transients of the previous read are gone as well: a file that cannot be read leaves
    // an empty store, not the old data.
    EXPECT_EQ(tmd.NTrn, 0);
    EXPECT_NE(box_texts().find("Read_TEM_Data.ERROR: Unknown file extension on input data file data.xyz"),
              std::string::npos);

    std::filesystem::copy_file(data("raw.q"), dir.file("raw.q"));
    std::ofstream(dir.file("raw.mde")) << "\n";
    kit::script::dialog(106, {});
    kit::script::dialog(106, {});
    name = dir.file("raw.q");
    tem_read_data(rs, name, st, log_file::shown, kept);
    EXPECT_EQ(tmd.NTrn, 2);
    // The name is changed by the call: data from a .q file is from then on known by an .avg name.
    // It must therefore be set again before the next read.
    EXPECT_EQ(name, dir.file("raw.avg"));

    name = dir.file("line.avg");
    // The callback gets the status by reference and can stop the read. Setting it to 2 here
    // empties the store, although line.avg itself was read without trouble above.
    tem_read_data(rs, name, st, log_file::shown, kept, [](int32_t& s) { s = 2; });
    EXPECT_EQ(tmd.NTrn, 0);
    EXPECT_NE(common_test::read_all(log_file::sLogFile).find("Data input aborted."), std::string::npos);
}

}  // namespace

namespace {

using review_test::ReviewTest;
class Counting : public ReviewTest {};

TEST_F(Counting, AvgCountFindsTheLineAndItsTransients) {
    // avg_count_tem takes the keys before the names, q_count the names before the keys. Both are
    // vectors of strings, so swapping them would still compile.
    std::vector<std::string> keys(4), names(4);
    std::vector<int32_t> counts(4);
    int32_t nline = 0, st = 9;
    // Counts straight from the file, without being given a store. The 2 expected for line L100
    // agrees with the number of transients avg_read finds in the same file.
    st = review_app::avg_file::avg_count_tem(data("current.avg"), nline, keys, names, counts);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(nline, 1);
    EXPECT_EQ(names[0], "L100");
    EXPECT_EQ(counts[0], 2);
}

}  // namespace
