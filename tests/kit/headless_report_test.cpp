// What a headless run could not answer goes to standard error with its
// words, a script line that matches nothing is an error naming the line,
// and the exit status tells a run that ended early for want of input.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"

namespace {

const bool registered = kit::register_dialog(kit::dlg(
    "headless_report_test", 101, "line10.m1d already exists.", 160, 60,
    {kit::ctl(1001, kit::control_kind::static_text, "Use line10.m1d for starting model?", 5, 5, 150, 10),
     kit::ctl(1005, kit::control_kind::edit, "", 5, 18, 60, 12),
     kit::ctl(1003, kit::control_kind::push_button, "Yes", 5, 40, 40, 14),
     kit::ctl(1002, kit::control_kind::default_button, "No", 50, 40, 40, 14),
     kit::ctl(1004, kit::control_kind::push_button, "Cancel", 95, 40, 40, 14)},
    1002, 1004));

class HeadlessReport : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        kit::set_resource_owner("headless_report_test");
        ::testing::internal::CaptureStderr();
    }
    void TearDown() override {
        if (!taken_) ::testing::internal::GetCapturedStderr();
        kit::script::reset();
    }
    std::string err() {
        taken_ = true;
        return ::testing::internal::GetCapturedStderr();
    }
    // The question shown without holding the program, as a program asks it.
    static void ask() {
        kit::WDialogLoad("headless_report_test", 101);
        kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    }
    static void wait(int32_t& type, kit::message& msg) { kit::WMessage(type, msg); }
    bool taken_ = false;
};

TEST_F(HeadlessReport, UnansweredBoxSelectorAndDialogAreWrittenWithTheirWords) {
    kit::script::set_arguments({"/nowhere/absent"});
    kit::WMessageBox(kit::box_ok_cancel, kit::icon_attention, 1, "QUOLAFwd.ERROR\rNDR=3", "ERROR");
    std::string name;
    kit::WSelectFile2("KASPERO *.ivx file|*.ivx|", kit::sel_prompt, name, "Select KASPERO *.ivx file");
    kit::WDialogLoad("headless_report_test", 101);
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    const std::string e = err();
    EXPECT_NE(e.find("no answer to the box \"ERROR\"; it took OK:\n    QUOLAFwd.ERROR\n    NDR=3\n"), std::string::npos)
        << e;
    EXPECT_NE(e.find("no answer to the file selector \"Select KASPERO *.ivx file\"; it was cancelled"),
              std::string::npos)
        << e;
    EXPECT_NE(e.find("looking for *.ivx (KASPERO *.ivx file)\n"), std::string::npos) << e;
    EXPECT_NE(e.find("command line: \"/nowhere/absent\" (not found)"), std::string::npos) << e;
    EXPECT_NE(e.find("no answer to dialog 101 \"line10.m1d already exists.\"\n    Use line10.m1d for starting "
                     "model?\n    it took its button 1002"),
              std::string::npos)
        << e;
    // Taking a default is not ending early.
    EXPECT_EQ(kit::exit_status(0), 0);
}

// Settings given as NAME=VALUE (Pantero's "CNTVAR=RES PLOT=png") are not
// files the program failed to find; a name with a folder is still a file.
TEST_F(HeadlessReport, SettingsOnTheCommandLineAreNotMissingFiles) {
    kit::script::set_arguments({"/nowhere/line.m1d", "CNTVAR=RES", "PLOT=png", "/nowhere/a=b.m1d"});
    std::string name;
    kit::WSelectFile2("*.mde|*.mde|", kit::sel_prompt, name, "Open *.mde file");
    EXPECT_NE(err().find("command line: \"/nowhere/line.m1d\" (not found) \"CNTVAR=RES\" \"PLOT=png\" "
                         "\"/nowhere/a=b.m1d\" (not found)"),
              std::string::npos)
        << err();
}

TEST_F(HeadlessReport, ScriptedAnswersAreNotReported) {
    kit::script::box(kit::answer_cancel);
    kit::script::file_cancel();
    kit::WMessageBox(kit::box_ok_cancel, kit::icon_attention, 1, "text", "ERROR");
    std::string name;
    kit::WSelectFile2("*.ivx|*.ivx|", kit::sel_prompt, name, "Select");
    EXPECT_EQ(err(), "");
    EXPECT_EQ(kit::exit_status(0), 0);
}

TEST_F(HeadlessReport, DialogLineAnswersAQuestionShownWithoutHoldingTheProgram) {
    ASSERT_TRUE(kit::script::load_text("dialog 101 exit 1003 1005=7\n").empty());
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);  // nothing asked yet: the answer waits
    EXPECT_EQ(type, kit::msg_none);
    ask();
    wait(type, msg);
    EXPECT_EQ(type, kit::msg_button);
    EXPECT_EQ(msg.VALUE1, 1003);
    EXPECT_EQ(msg.VALUE2, 101);
    std::string typed;
    kit::WDialogGetString(1005, typed);
    EXPECT_EQ(typed, "7");
    EXPECT_EQ(err(), "");
    EXPECT_EQ(kit::exit_status(0), 0);
}

TEST_F(HeadlessReport, ButtonForADialogNotYetOpenWaitsForIt) {
    ASSERT_TRUE(kit::script::load_text("button 1003 101\n").empty());
    int32_t type = 0;
    kit::message msg;
    for (int i = 0; i < 3; ++i) {
        kit::WMessagePeek(type, msg);  // a program draining its queue before it asks
        EXPECT_EQ(type, kit::msg_none);
    }
    ask();
    wait(type, msg);
    EXPECT_EQ(type, kit::msg_button);
    EXPECT_EQ(msg.VALUE1, 1003);
}

TEST_F(HeadlessReport, ScriptLinesThatMatchNothingAreErrorsNamingTheLine) {
    struct Case {
        const char* script;
        const char* named;
    };
    const Case cases[] = {
        {"key a\ndialog 101 exit 1003\n", "line 2 (dialog 101 exit 1003): no open box, selector or dialog took it"},
        {"button 1003 102\n", "line 1 (button 1003 102): dialog 102 is not open"},
        {"box yes\n", "line 1 (box yes): no open box"},
        {"set 115 1081=7\nkey a\n", "line 1 (set 115 1081=7): dialog 115 is not loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        kit::script::reset();
        ASSERT_TRUE(kit::script::load_text(c.script).empty());
        int32_t type = 0;
        kit::message msg;
        do wait(type, msg);
        while (type != kit::msg_close);
        EXPECT_EQ(kit::exit_status(0), 2);
        EXPECT_EQ(kit::exit_status(1), 1);
    }
    const std::string e = err();
    for (const auto& c : cases) EXPECT_NE(e.find("kit script error: " + std::string(c.named)), std::string::npos) << e;
}

TEST_F(HeadlessReport, FieldTheDialogDoesNotHaveIsAnError) {
    ASSERT_TRUE(kit::script::load_text("dialog 101 exit 1003 1999=4\n").empty());
    ask();
    int32_t type = 0;
    kit::message msg;
    wait(type, msg);
    EXPECT_EQ(msg.VALUE1, 1003);
    EXPECT_NE(err().find("kit script error: line 1 (dialog 101 exit 1003 1999=4):"), std::string::npos);
    EXPECT_EQ(kit::exit_status(0), 2);
}

TEST_F(HeadlessReport, QuestionLeftToItsTimerIsReportedAndTheRunGoesOn) {
    ask();
    kit::WMessageTimer(30000, 1);
    int32_t type = 0;
    kit::message msg;
    wait(type, msg);
    EXPECT_EQ(type, kit::msg_timer);
    const std::string e = err();
    EXPECT_NE(e.find("no answer to dialog 101 \"line10.m1d already exists.\"\n    Use line10.m1d for starting "
                     "model?\n    its time ran out"),
              std::string::npos)
        << e;
    EXPECT_EQ(kit::exit_status(0), 0);
}

TEST_F(HeadlessReport, CloseRequestMadeUpForAnEmptyScriptEndsTheRunEarly) {
    int32_t type = 0;
    kit::message msg;
    wait(type, msg);
    EXPECT_EQ(type, kit::msg_close);
    wait(type, msg);
    const std::string e = err();
    EXPECT_NE(e.find("no more input: the program is asked to close"), std::string::npos) << e;
    EXPECT_EQ(e.find("no more input", e.find("no more input") + 1), std::string::npos) << "said once";
    EXPECT_EQ(kit::exit_status(0), 2);
    EXPECT_EQ(kit::exit_status(1), 1);

    // A close the script asks for is an ordinary end.
    kit::script::reset();
    kit::script::close();
    wait(type, msg);
    EXPECT_EQ(type, kit::msg_close);
    EXPECT_EQ(kit::exit_status(0), 0);
}

// A modal dialog that refuses what it was answered with and comes back
// with the same fields (a refusal shown in between) would take its default
// for ever once the script has run dry: the second time it is closed, said
// as other unanswered questions are, and the run has ended early. A
// question the program keeps asking unchanged, with no input between, ends
// the run after max_repeats (status 3).
TEST_F(HeadlessReport, AQuestionThatComesBackUnchangedDoesNotHoldTheRunForEver) {
    kit::WDialogLoad("headless_report_test", 101);
    std::vector<int> exits;
    for (int k = 0; k < 5; ++k) {
        kit::WDialogShow(-1, -1, 0, kit::show_modal);
        exits.push_back(kit::WInfoDialog(1));
        if (exits.back() != 1002) break;  // the program gives up on anything but its default
        kit::WMessageBox(kit::box_ok, kit::icon_attention, 1, "Refused: try again.", "Refused");
    }
    EXPECT_EQ(exits, (std::vector<int>{1002, 1004}));
    const std::string e = err();
    EXPECT_NE(e.find("no answer to dialog 101 \"line10.m1d already exists.\"\n    Use line10.m1d for starting "
                     "model?\n    it came back as it was answered; it was closed (button 1004)"),
              std::string::npos)
        << e;
    const auto dialogs = kit::script::records_of("dialog");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[1].scripted);
    EXPECT_EQ(dialogs[1].answer, 1004);
    EXPECT_EQ(kit::exit_status(0), 2);

    // Shown anew with other fields, or after input was taken, it is a new question.
    kit::script::reset();
    kit::set_resource_owner("headless_report_test");
    kit::WDialogLoad("headless_report_test", 101);
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    kit::WDialogPutString(1005, "other");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(1), 1002);
    kit::script::menu(40001);
    int32_t type = 0;
    kit::message msg;
    wait(type, msg);
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(1), 1002);
    EXPECT_EQ(kit::exit_status(0), 0);
}

TEST_F(HeadlessReport, ABoxAskedOverAndOverWithNoInputEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    (void)err();  // the dying run's standard error is the death test's to read
    EXPECT_EXIT(
        {
            for (int k = 0; k < 5000; ++k)
                kit::WMessageBox(kit::box_retry_cancel, kit::icon_attention, 1, "The disk is full.", "Retry?");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "the same question took its default 1000 times with no input between");
}

}  // namespace
