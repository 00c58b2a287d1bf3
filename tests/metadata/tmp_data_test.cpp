/*
 * Runs tmp_verify against scripted dialog answers and checks what it shows, what it stores in
 * first_pass and which code it returns. A dialog test fills the shared fp, queues an answer with
 * kit::script::dialog and then calls verify(); the answer has to be queued first, because
 * tmp_verify runs the dialog during that call. What was shown is read back through last_dialog().
 * Later steps of a test reuse the fp left by earlier ones, so their order matters. The last test
 * exercises the two initialisers without a dialog.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/fortran_format.h"
#include "kit/kit.h"
#include "metadata/tmp_data.h"
#include "tests/common/common_test_support.h"
#include "screen/kit_screen.h"

using common_test::shown;

class TmpVerify : public common_test::CommonTest {
protected:
    tmp_data::first_pass fp;
    void SetUp() override {
        CommonTest::SetUp();
        fortran_format::register_with_kit();  // as every program does at start
        fp = tmp_data::first_pass{};
    }
    void list_lines(int n) {
        fp.NLineList = n;
        for (int i = 0; i < n; ++i) {
            fp.CLineList[i] = "L" + std::to_string(100 * (i + 1)) + " FXL";
            fp.hLineList[i].sLineName = "L" + std::to_string(100 * (i + 1));
            fp.hLineList[i].iSurveyArray = i + 1;
        }
    }
    // ierr starts at 9, a value no test expects, so a 0 or 2 must have been written by tmp_verify.
    int32_t verify() {
        int32_t ierr = 9;
        tmp_data::tmp_verify(fp, ierr, log_file::shown);
        return ierr;
    }
    // Records pile up over a test, so the latest is taken; with none recorded, a default record
    // avoids reading the back of an empty list.
    kit::script::record last_dialog() {
        const auto d = kit::script::records_of("dialog");
        return d.empty() ? kit::script::record{} : d.back();
    }
};

TEST_F(TmpVerify, LineBroughtIntoRangeAndChosenLineSetsTheArray) {
    list_lines(3);
    fp.iLineList = 5;
    kit::script::dialog(101, {{1082, "2"}}, 1090);
    EXPECT_EQ(verify(), 0);
    const auto d = last_dialog();
    EXPECT_EQ(d.id, 101);
    EXPECT_EQ(d.title, "Verify data input parameters.");
    EXPECT_EQ(shown(d, 1082), "3");  // line 3 preselected
    EXPECT_EQ(fp.iLineList, 2);
    EXPECT_EQ(fp.iSurveyArray, 2);  // of the line chosen, not the one preselected

    fp.iLineList = 0;
    kit::script::dialog(101, {}, 1090);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(shown(last_dialog(), 1082), "1");
    EXPECT_EQ(fp.iSurveyArray, 1);
}

TEST_F(TmpVerify, ShownLimitsAndStoredValues) {
    list_lines(1);
    // 0 rises to 1.0E-6 and 5.0E10 falls to 9.9E9, while 250 lies inside the limits and must pass
    // unchanged.
    fp.fRxArea = {0.0f, 5.0E10f, 250.0f};
    fp.dStnVkrInc = 0.0;
    fp.dStnInc = -0.0001;
    // Continue without changes: the limited values come back and are stored.
    kit::script::dialog(101, {}, 1090);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(fp.fRxArea[0], 1.0E-6f);
    EXPECT_EQ(fp.fRxArea[1], 9.9E9f);
    EXPECT_EQ(fp.fRxArea[2], 250.0f);
    EXPECT_EQ(fp.dStnVkrInc, 0.01);  // shown 0.001, kept at 0.01 at least
    EXPECT_EQ(shown(last_dialog(), 1119), "-0.00");  // -0.001, still negative
    EXPECT_EQ(fp.dStnInc, -0.01);

    // Typed increments below 0.01 keep their sign; a typed zero or negative
    // area is not taken (the area shown stays), so no later division fails.
    kit::script::dialog(101, {{1083, "0.0"}, {1116, "-5"}, {1114, "12.5"}, {1115, "0.005"},
                              {1118, "1000"}, {1119, "-0.004"}},
                        1090);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(fp.fRxArea[0], 1.0E-6f);
    EXPECT_EQ(fp.fRxArea[1], 9.9E9f);
    EXPECT_EQ(fp.dStnVkrBeg, 12.5);
    EXPECT_EQ(fp.dStnVkrInc, 0.01);
    EXPECT_EQ(fp.dStnBeg, 1000.0);
    EXPECT_EQ(fp.dStnInc, -0.01);

    // An unreadable field keeps the value shown.
    kit::script::dialog(101, {{1114, "abc"}, {1117, "75.5"}}, 1090);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(fp.dStnVkrBeg, 12.5);
    EXPECT_EQ(fp.fRxArea[2], 75.5f);
}

TEST_F(TmpVerify, CancelAndOtherExitsStoreNothing) {
    list_lines(2);
    fp.iLineList = 7;
    // Exit 1084 gives 2, whereas 1090 in the tests above stores the fields and gives 0.
    kit::script::dialog(101, {{1082, "1"}, {1083, "5"}}, 1084);
    EXPECT_EQ(verify(), 2);
    EXPECT_EQ(fp.iLineList, 2);  // brought into range, not chosen
    EXPECT_EQ(fp.fRxArea[0], 10000.0f);
    EXPECT_EQ(fp.iSurveyArray, 0);

    // Closing returns 0 just as accepting does, yet the typed 5 is not stored, so the code alone
    // does not tell a caller that values changed.
    kit::script::dialog(101, {{1083, "5"}}, kit::script::exit_close);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(fp.fRxArea[0], 10000.0f);
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 0);  // unloaded
}

TEST_F(TmpVerify, EmptyLineListIsReportedWithoutTheDialog) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("tmp"), 0);
    EXPECT_EQ(verify(), 2);
    EXPECT_TRUE(kit::script::records_of("dialog").empty());
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "TMP_Verify.ERROR: no survey line found in file");
}

TEST_F(TmpVerify, InitialisersRestoreDefaults) {
    list_lines(3);
    fp.iLineList = 2;
    fp.fRxArea[1] = 3.0f;
    fp.dStnBeg = 7.0;
    int32_t ierr = 9;
    tmp_data::linelist_initialize(fp, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(fp.NLineList, 0);
    EXPECT_EQ(fp.iLineList, 0);
    EXPECT_EQ(fp.CLineList[0], "");
    EXPECT_EQ(fp.hLineList[2].iSurveyArray, 0);
    EXPECT_EQ(fp.fRxArea[1], 3.0f);  // settings are not the list's
    tmp_data::tmp_initialize(fp);
    EXPECT_EQ(fp.fRxArea[1], 10000.0f);
    EXPECT_EQ(fp.dStnBeg, 0.0);
}
