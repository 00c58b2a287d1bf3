/*
 * Feeds text scripts to the kit's scripted front end and checks that ordinary kit calls receive
 * the scripted input in place of a user's. Loading a script queues its good lines and returns a
 * problem text for the bad ones; the program side then takes the queue through WMessage,
 * WMessagePeek, the file selector, message boxes and dialogs, and answers leave records behind.
 * Queue and records belong to the process, not to a test object, so they have to be cleared
 * between scripts. The last test goes in through environment variables instead, in a child
 * process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

// Runs during static initialisation, so dialog 110 is known before a test body loads it. The ids
// matter to the script below: 1048 and 1001 are filled in by it, 1090 is the button it leaves by,
// and 1060 is read-only and set by the program.
const bool registered = kit::register_dialog(
    kit::dlg("script_test", 110, "Verify line azimuth", 120, 60,
             {kit::ctl(1060, kit::control_kind::integer, "", kit::ctl_read_only),
              kit::ctl(1048, kit::control_kind::integer), kit::ctl(1001, kit::control_kind::edit),
              kit::ctl(1090, kit::control_kind::default_button, "Continue")},
             1090));

class ScriptText : public ::testing::Test {
protected:
    // Without this, items or records left by an earlier test would shift the record indexes and
    // the pending counts checked here.
    void SetUp() override { kit::script::reset(); }
};

TEST_F(ScriptText, WholeRunScriptDrivesMessagesAnswersAndDialogs) {
    const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_script_test";
    fs::create_directories(dir);
    // The calls further down must come in the order of these lines, since each takes the next
    // item. The file path is quoted because its name holds a space, and the text after # on the
    // box line is dropped.
    const auto problems = kit::script::load_text(
        "# a scripted run\n"
        "menu 40002\n"
        "file \"" + (dir / "a b.ivx").string() + "\"\n"
        "box cancel   # answer of the ERROR box\n"
        "dialog 110 exit 1090 1048=45 1001=\"two words\"\n"
        "key escape\n"
        "mouse 3 1.5 2.5\n"
        "screenshot " + (dir / "shot.png").string() + "\n"
        "message 12 7\n");
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();

    int32_t type = 0;
    kit::message msg;
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_menu);
    EXPECT_EQ(msg.VALUE1, 40002);
    std::string name;
    kit::WSelectFile2("x|*.ivx|", 0, name, "Open");
    EXPECT_EQ(name, (dir / "a b.ivx").string());
    // The box takes its answer from the script, and WInfoDialog reads that answer back afterwards,
    // so the two calls belong together.
    kit::WMessageBox(kit::box_ok_cancel, 2, 1, "bad", "ERROR");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
    kit::WDialogLoad(110);
    kit::WDialogPutInteger(1060, 30);
    // The modal show returns with the script's values already in the controls: 1048 holds 45 and
    // 1001 holds the two words without their quotes. They are read before the unload.
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    int32_t az = 0;
    std::string text;
    kit::WDialogGetInteger(1048, az);
    kit::WDialogGetString(1001, text);
    EXPECT_EQ(az, 45);
    EXPECT_EQ(text, "two words");
    kit::WDialogUnload();
    kit::WMessage(type, msg);
    EXPECT_EQ(msg.VALUE1, kit::key_escape);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_mouse_down);
    // The mouse line gives button, x and y, so its last number, 2.5, arrives in GY.
    EXPECT_FLOAT_EQ(msg.GY, 2.5f);
    kit::WMessage(type, msg);  // the screenshot is taken on the way
    EXPECT_EQ(type, 12);
    EXPECT_EQ(msg.VALUE1, 7);
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    // With the script used up, WMessage reports a close request, which lets a program's message
    // loop end.
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_close);

    const auto& rec = kit::script::records();
    // An assertion, not an expectation, as the lines below index into the records.
    ASSERT_GE(rec.size(), 4u);
    // The menu line was delivered first, yet the first record is the file answer: a delivered menu
    // message leaves none.
    EXPECT_EQ(rec[0].kind, "file");
    EXPECT_EQ(rec[1].kind, "box");
    EXPECT_EQ(rec[2].kind, "dialog");
    // Control 1060 is not named in the script, so its record shows the 30 the program put there,
    // as text.
    EXPECT_EQ(rec[2].values[0], (std::pair<int, std::string>{1060, "30"}));
}

// A computation polls the queue between its steps and drops what it does
// not handle (a menu command among them); a command the user gives once the
// program is back in its loop waits behind an idle mark until then.
TEST_F(ScriptText, IdleHoldsLaterLinesUntilTheProgramWaits) {
    const auto problems = kit::script::load_text("key a\nidle\nmenu 40002\n");
    EXPECT_TRUE(problems.empty());
    int32_t type = 0;
    kit::message msg;
    kit::WMessagePeek(type, msg);
    EXPECT_EQ(type, kit::msg_key);
    // Several polls show that peeking does not use up the idle mark; one poll alone would not tell
    // a held line from a delayed one.
    for (int poll = 0; poll < 3; ++poll) {
        kit::WMessagePeek(type, msg);
        EXPECT_EQ(type, kit::msg_none) << "poll " << poll;
    }
    // The waiting call passes the mark and delivers the menu command in one go, leaving nothing
    // pending.
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_menu);
    EXPECT_EQ(msg.VALUE1, 40002);
    EXPECT_EQ(kit::script::pending(), 0u);
    EXPECT_TRUE(kit::script::records_of("skipped").empty());
}

TEST_F(ScriptText, BadLinesAreReportedAndIgnored) {
    // Only "key x" is well formed, so five lines give four problems and one queued item.
    auto problems = kit::script::load_text("menu\nbogus 1\nkey x\nbox maybe\ndialog 101 1082\n");
    ASSERT_EQ(problems.size(), 4u);
    // rfind with position 0 is a prefix test; lines are counted from 1.
    EXPECT_EQ(problems[0].rfind("line 1:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 2:", 0), 0u);
    EXPECT_EQ(kit::script::pending(), 1u);
}

// Every command's wrong forms, each with the problem it is reported by
// (nothing is queued for it), beside a right form that queues one item.
TEST_F(ScriptText, EachCommandChecksItsArgumentsAndNamesTheProblem) {
    // Some rows differ by small things. A mouse line with a bad or absent button, x or y gets the
    // short message, while a bad optional value gets the full syntax. A dialog id of * is accepted
    // by dialog but not by set, and exit belongs to dialog alone. "Menu" shows that a capital is
    // accepted in a command name.
    const struct {
        const char* line;
        const char* problem;  // "" for a line that queues one item
    } cases[] = {
        {"key escape", ""},
        {"key", "key needs one key code or name"},
        {"key a b", "key needs one key code or name"},
        {"menu 40002", ""},
        {"menu x", "menu needs one command number"},
        {"button 1003 101", ""},
        {"button", "button needs a control id [dialog id]"},
        {"changed 1003 x", "changed needs a control id [dialog id]"},
        {"changed 1 2 3", "changed needs a control id [dialog id]"},
        {"mouse 1 2.5 3 4 5", ""},
        {"mouse 1 2", "mouse needs button x y"},
        {"mouse x 2 3", "mouse needs button x y"},
        {"mouse 1 2 3 4 5 6", "mouse button x y [value3 [window]]"},
        {"mouse 1 2 3 x", "mouse button x y [value3 [window]]"},
        {"release 1 2 3 4", ""},
        {"release 1 2 y", "release needs button x y"},
        {"release 1 2 3 4 5", "release button x y [window]"},
        {"move 1 2 3", ""},
        {"move 1", "move x y [window]"},
        {"move 1 2 w", "move x y [window]"},
        {"expose", ""},
        {"close 1 2", "close takes at most a window"},
        {"expose w", "expose takes at most a window"},
        {"resize 640 480", ""},
        {"resize 640", "resize width height [window]"},
        {"timer", ""},
        {"timer 1 2", "timer [id]"},
        {"message 12 1 2 3 4 1.5 2.5 1", ""},
        {"message", "message type [v1 v2 v3 v4 gx gy window]"},
        {"message 1 2 3 4 5 6 7 8 9", "message type [v1 v2 v3 v4 gx gy window]"},
        {"message 1 x", "message values must be integers"},
        {"message 1 2 3 4 5 g", "message gx gy must be numbers"},
        {"message 1 2 3 4 5 1 2 w", "message gx gy must be numbers"},
        {"box close", ""},
        {"box 7", ""},
        {"box", "box needs one answer"},
        {"box maybe", "box answer must be ok, yes, no, cancel, close or a number"},
        {"file a.ivx b.ivx", ""},
        {"file", "file needs a path (file-cancel for Cancel)"},
        {"file-cancel", ""},
        {"file-cancel anything", ""},
        {"dialog * exit close 1001=x 102:1016[1,2]=y", ""},
        {"set 110 1001=x", ""},
        {"dialog", "dialog needs a dialog id"},
        {"set *", "bad dialog id *"},
        {"dialog 110 exit", "exit needs a control id, default or close"},
        {"dialog 110 exit sideways", "bad exit sideways"},
        {"set 110 exit 1", "bad field entry exit"},
        {"dialog 110 1001", "bad field entry 1001"},
        {"dialog 110 1001[1]=x", "bad field entry 1001[1]=x"},
        {"state 3 1", ""},
        {"state 4", "state 0..3 [window]"},
        {"state", "state 0..3 [window]"},
        {"idle", ""},
        {"idle 1", "idle takes no arguments"},
        {"screenshot a.png 1", ""},
        {"screenshot", "screenshot path [window]"},
        {"screenshot a.png w", "screenshot path [window]"},
        {"Menu 40002", ""},
        {"bogus 1", "unknown command bogus"},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty queue, so pending() counts that row alone.
        kit::script::reset();
        const auto problems = kit::script::load_text(c.line);
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.empty()) << c.line << ": " << (problems.empty() ? "" : problems[0]);
            EXPECT_EQ(kit::script::pending(), 1u) << c.line;
        } else {
            // Stops the whole test on a wrong count, because the next line reads problems[0].
            ASSERT_EQ(problems.size(), 1u) << c.line;
            EXPECT_EQ(problems[0], std::string("line 1: ") + c.problem) << c.line;
            EXPECT_EQ(kit::script::pending(), 0u) << c.line;
        }
    }
}

TEST_F(ScriptText, MissingScriptFileIsReported) {
    EXPECT_FALSE(kit::script::load_file((fs::path(TEM_BINARY_DIR) / "no such.kit").string()).empty());
}

// A whole-program run: WInitialise reads TEM_KIT_SCRIPT, records go to
// TEM_KIT_RECORD and the main window is saved on closing (in a child
// process, since a process initialises the kit once).
TEST(ScriptEnvironment, InitialiseReadsTheScriptAndWritesRecords) {
    const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_script_env";
    // Records or a picture from an earlier run would otherwise satisfy the checks at the end.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the child reads it.
    std::ofstream(dir / "run.kit") << "menu 40005\nbox cancel\n";
    // In this style the child starts the test program afresh and runs this test from its top, so
    // the folder and script are made again there before the kit is initialised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's findings reach the parent only as its exit status, so they are gathered in one
    // flag: 0 means both the menu command and the cancel answer arrived. The variables are set in
    // the child and leave the parent's environment alone.
    EXPECT_EXIT(
        {
            setenv("TEM_KIT_SCRIPT", (dir / "run.kit").c_str(), 1);
            setenv("TEM_KIT_RECORD", (dir / "records.txt").c_str(), 1);
            setenv("TEM_KIT_SCREENSHOT", (dir / "main.png").c_str(), 1);
            kit::WInitialise("");
            kit::WindowOpen(7, -1, -1, 300, 200, 0, "run");
            int32_t type = 0;
            kit::message msg;
            kit::WMessage(type, msg);
            bool ok = type == kit::msg_menu && msg.VALUE1 == 40005;
            kit::WMessageBox(kit::box_ok_cancel, 2, 1, "bad\rworse", "ERROR");
            ok = ok && kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_cancel;
            kit::WindowClose();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream rec(dir / "records.txt");
    std::string line;
    ASSERT_TRUE(std::getline(rec, line));
    // Fields are separated by tabs, and the carriage return in the box text has become a space,
    // which keeps the record on one line.
    EXPECT_EQ(line, "box\t2\tERROR\tbad worse\t0\tscripted");
    EXPECT_TRUE(fs::exists(dir / "main.png"));
}

}  // namespace
