/*
 * Tests how message boxes and file selectors behave when a script answers instead of a user. A
 * test queues answers, shows a dialog and then asks WInfoDialog for the button that closed it;
 * script records tell afterwards what was shown or refused. With nothing queued, a message box
 * takes its default button and a file selector is cancelled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

class Boxes : public ::testing::Test {
protected:
    // The script's answers and records outlive a single test, so leftovers would otherwise answer
    // the next test's boxes.
    void SetUp() override { kit::script::reset(); }
};

TEST_F(Boxes, DefaultButtonAnswersWhenNothingIsScripted) {
    struct Case {
        int buttons, default_button, answer;
    };
    const Case cases[] = {
        {kit::box_ok_cancel, 1, kit::answer_ok},       {kit::box_ok_cancel, 2, kit::answer_cancel},
        {kit::box_yes_no, 2, kit::answer_no},          {kit::box_yes_no_cancel, 3, kit::answer_cancel},
        {kit::box_ok, 1, kit::answer_ok},
    };
    for (const auto& c : cases) {
        kit::WMessageBox(c.buttons, kit::icon_attention, c.default_button, "line one\rline two", "ERROR");
        // The result is that of the latest dialog, so it must be read before the next box is
        // shown.
        EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), c.answer) << c.buttons << "/" << c.default_button;
    }
    auto rec = kit::script::records_of("box");
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[0].text, "line one\rline two");
    EXPECT_EQ(rec[0].title, "ERROR");
    EXPECT_FALSE(rec[0].scripted);
}

TEST_F(Boxes, ScriptedAnswersAndFrameClose) {
    kit::script::box(kit::answer_cancel);
    kit::script::box(kit::answer_no);
    // Answers loaded from text join the same queue behind those set by calls, and each box takes
    // the next one.
    kit::script::load_text("box close\nbox no\n");
    kit::WMessageBox(kit::box_ok_cancel, 2, 1, "x", "ERROR");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
    kit::WMessageBox(kit::box_yes_no_cancel, 2, 1, "Save?", "");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_no);
    kit::WMessageBox(kit::box_yes_no, 3, 1, "Exit program?", "ESC key was pressed");
    // Closing the frame counts as cancel even here, in a box that has no cancel button.
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
    // "No" is not a button of an OK/Cancel box: the default answers.
    kit::WMessageBox(kit::box_ok_cancel, 2, 1, "x", "ERROR");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_ok);
}

// The queued menu message stands for input that the box must not swallow. The box returns at once
// with its default, and the peek afterwards still finds the message.
TEST_F(Boxes, BoxShownWhileAMessageWaitsTakesTheDefaultAndLeavesTheMessage) {
    kit::script::menu(40005);
    kit::WMessageBox(kit::box_ok_cancel, 2, 1, "x", "ERROR");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_ok);
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_menu);
}

TEST_F(Boxes, FileSelectorCancelsUnlessScripted) {
    std::string name;
    kit::WSelectFile2("KASPERO *.ivx file|*.ivx|", 10, name, "Select KASPERO *.ivx file");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
    EXPECT_EQ(name, "");

    const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_boxes_test";
    fs::create_directories(dir);
    const fs::path f = dir / "line 1.IVX";
    std::ofstream(f) << "x\n";
    // Two answers are queued: the first selector takes the existing file, the second the missing
    // one.
    kit::script::file(f.string());
    kit::script::file((dir / "missing.ivx").string());
    kit::WSelectFile2("KASPERO *.ivx file|*.ivx|", kit::sel_prompt, name, "t");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_ok);
    EXPECT_EQ(name, f.string());
    // Open mode with "must exist": a missing file cannot be chosen.
    std::string other = "kept";
    kit::WSelectFile2("KASPERO *.ivx file|*.ivx|", kit::sel_must_exist, other, "t");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
    // A refused choice acts like a cancel: the caller's name stays as it was, and the script keeps
    // a record of the refusal.
    EXPECT_EQ(other, "kept");
    EXPECT_EQ(kit::script::records_of("refused").size(), 1u);
}

TEST_F(Boxes, SaveModeAppendsTheExtensionAndMultiSelectJoinsWithNul) {
    const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_boxes_test";
    fs::create_directories(dir);
    std::string name;
    kit::script::file((dir / "model").string());
    kit::WSelectFile("QUOLA model files|*.in;*.mod|", kit::sel_save | kit::sel_prompt, name, "Save");
    // The typed name has no extension, so it gets that of the first pattern in the filter, .in and
    // not .mod.
    EXPECT_EQ(name, (dir / "model.in").string());

    kit::script::file(std::vector<std::string>{(dir / "a.m1d").string(), (dir / "b.m1d").string()});
    kit::WSelectFile2("Inversion model file(s)|*.m1d|", kit::sel_multiple, name, "t");
    // Several files come back as one string: the folder once, then the bare names, with a NUL
    // between the parts. It must be split by its length, since a C string would end after the
    // folder.
    EXPECT_EQ(name, dir.string() + std::string(1, '\0') + "a.m1d" + std::string(1, '\0') + "b.m1d");
}

TEST(Filter, PatternsMatchCaseBlind) {
    const char* filter = "TEM data file|*.avg;*.q;*.tem|Other|*.dat|";
    EXPECT_TRUE(kit::filter_matches(filter, "/x/LINE1.AVG"));
    EXPECT_TRUE(kit::filter_matches(filter, "a.Dat"));
    // A pattern has to match up to the end of the name, so a longer extension does not pass.
    EXPECT_FALSE(kit::filter_matches(filter, "a.avgx"));
    // The descriptions between the bars are no patterns, even when a name equals one of them.
    EXPECT_FALSE(kit::filter_matches(filter, "TEM data file"));
}

}  // namespace
