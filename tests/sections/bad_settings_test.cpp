// Settings files with bad records, run through Pantero headless with
// scripted answers: one box per file (naming it, showing its first
// problems, counting the rest, with the one button whose effect it says),
// every problem in the log and the error file; an Open that fails leaves the
// section and the title as they were, and a settings file that cannot be
// read is left as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "section_fixture.h"
#include "sections/pantero.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

struct shown_box {
    std::string title, text;
    int32_t buttons = -1;
};

// The boxes shown, the update questions left out.
std::vector<shown_box> problem_boxes() {
    std::vector<shown_box> out;
    for (const auto& r : kit::script::records_of("box"))
        if (r.text.rfind("Should ", 0) != 0) out.push_back({r.title, r.text, r.flags});
    return out;
}

// Seven bad records among good ones: three values that do not read, a
// bearing that is none, an index that is none, an INCLUDE and a survey
// record the dispatch refuses.
const char* const kBadSettings =
    "\\ Survey information\n"
    "$PANTERO: XScale = abc\n"
    "$PANTERO: CRmin = 0.5\n"
    "$PANTERO: YScale = x1\n"
    "$PANTERO: TBText2b = Report\n"
    "$PANTERO: CRmax = lots\n"
    "$PANTERO: BrgLeft = W\n"
    "$PANTERO: Include = other.mde\n"
    "$PANTERO: YSize = e5x\n";

class BadSettings : public SectionTest {
protected:
    // The limits and annotation dialogs taken as they are.
    static void accept_dialogs() {
        kit::script::push_button(1053, 101);
        kit::script::dialog(102, {}, 1053);
    }
};

TEST_F(BadSettings, ManyBadRecordsAreOneBoxAndTheSectionIsDrawn) {
    section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    const std::string mde = write("ex.mde", kBadSettings);
    ASSERT_EQ(log_file::log_initialize("pantero"), 0);
    kit::script::set_arguments({path("ex.m1d")});
    kit::script::box(kit::answer_ok);  // the one box of ex.mde
    accept_dialogs();
    kit::script::box(kit::answer_no);  // "Should ex.mde be updated?"
    kit::script::idle();
    menu_in(40015, 0);
    EXPECT_STOPS(sections::pantero(S), 0);

    const std::vector<shown_box> b = problem_boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, "ERROR");
    EXPECT_EQ(b[0].buttons, kit::box_ok) << "one button: nothing in the box ends the run";
    const std::string& t = b[0].text;
    EXPECT_EQ(t.rfind("6 problems reading " + mde + ":\r\r"
                      "ERROR: no number in \"$PANTERO: XScale = abc\"\r\r"
                      "ERROR reading number from \"$PANTERO: YScale = x1\"\r\r"
                      "WARNING: error while reading index number from:\r$PANTERO: TBText2b = Report\r"
                      "Keyword value will be added to end of array.\r\r",
                      0),
              0u)
        << t;
    EXPECT_EQ(t.find("CRmax"), std::string::npos) << "only the first three in full: " << t;
    EXPECT_NE(t.find("\r\r... and 3 more, all of them in the log and the error file"), std::string::npos) << t;
    EXPECT_TRUE(t.ends_with("\r\rPantero goes on with the settings that could be read; the others keep their defaults."))
        << t;
    // Every problem logged and filed, and what followed logged after them.
    const std::string log = common_test::read_all(log_file::sLogFile), err = common_test::read_all(log_file::sErrFile);
    for (const char* z : {"XScale = abc", "YScale = x1", "TBText2b = Report", "CRmax = lots",
                          "INCLUDE functionality not implemented", "YSize = e5x"}) {
        EXPECT_NE(log.find(z), std::string::npos) << z;
        EXPECT_NE(err.find(z), std::string::npos) << z;
    }
    EXPECT_GT(log.find("Pantero goes on with the settings that could be read"), log.find("YSize = e5x"));
    // The good records are taken, the bad ones keep their defaults.
    EXPECT_EQ(S.cnt_data.FCRMIN, 0.5f);
    EXPECT_EQ(S.plt_limits.FXSCALE, 10000.0f);
    EXPECT_EQ(S.cnt_data.FCRMAX, 3.0f);
    EXPECT_EQ(S.plt_text.SBRGLEFT, "W");
    EXPECT_GE(S.mod_data.NM, 2);
    EXPECT_EQ(kit::find_window(0)->title, "Pantero 1.00a updated 17/December/2026 model section from ex.m1d");
}

// Without a settings file beside the model, the box names the one chosen.
TEST_F(BadSettings, TheBoxNamesTheSettingsFileChosen) {
    section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    const std::string chosen = write("chosen.mde", kBadSettings);
    kit::script::set_arguments({path("ex.m1d")});
    kit::script::file(chosen);
    kit::script::box(kit::answer_ok);  // chosen.mde
    accept_dialogs();
    kit::script::box(kit::answer_no);  // "Should chosen.mde be updated?"
    kit::script::idle();
    menu_in(40015, 0);
    EXPECT_STOPS(sections::pantero(S), 0);
    const std::vector<shown_box> b = problem_boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text.rfind("6 problems reading " + chosen + ":", 0), 0u) << b[0].text;
    EXPECT_EQ(S.cnt_data.FCRMIN, 0.5f);
}

// An Open whose model cannot be loaded, its settings file bad too: a box for
// each file, each saying that the section before stays, and it does, with
// its settings and the title.
TEST_F(BadSettings, AFailedOpenLeavesTheSectionAndTheTitle) {
    section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "$PANTERO: XScale = 5000\n");
    const std::string bad = write("one.m1d", "Station,East,North,Zinv,ResInv\n1,5,6,100,10\n1,5,6,90,20\n");
    const std::string badMde = write("one.mde", kBadSettings);
    kit::script::set_arguments({path("ex.m1d")});
    accept_dialogs();
    kit::script::box(kit::answer_no);  // "Should ex.mde be updated?"
    kit::script::idle();
    menu_in(40002, 0);  // Open File
    kit::script::file(bad);
    kit::script::box(kit::answer_ok);  // one.mde
    kit::script::box(kit::answer_ok);  // one.m1d
    kit::script::idle();
    menu_in(40015, 0);
    EXPECT_STOPS(sections::pantero(S), 0);

    const std::vector<shown_box> b = problem_boxes();
    ASSERT_EQ(b.size(), 2u);
    const std::string sKept = "\r\rNo model was loaded: the section of ex.m1d stays as it was.";
    EXPECT_EQ(b[0].text.rfind("6 problems reading " + badMde + ":", 0), 0u) << b[0].text;
    EXPECT_TRUE(b[0].text.ends_with(sKept)) << b[0].text;
    EXPECT_EQ(b[1].text.rfind("1 problem reading " + bad + ":", 0), 0u) << b[1].text;
    EXPECT_TRUE(b[1].text.ends_with(sKept)) << b[1].text;
    for (const shown_box& x : b) EXPECT_EQ(x.buttons, kit::box_ok);
    EXPECT_EQ(S.plt_limits.FXSCALE, 5000.0f);  // ex.mde's, not one.mde's default
    EXPECT_EQ(S.cnt_data.FCRMIN, 0.0f) << "one.mde's CRmin = 0.5 is not taken";
    EXPECT_EQ(kit::find_window(0)->title, "Pantero 1.00a updated 17/December/2026 model section from ex.m1d");
}

// Settings files Pantero cannot read (UTF-16 saved without its byte-order
// mark): one box, whose OK draws the section with the default settings and
// leaves the file as it is (no update question, no second box when writing
// into it fails).
TEST_F(BadSettings, AnUnreadableSettingsFileIsOneBoxAndLeftAsItIs) {
    section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    std::string utf16;
    for (char c : std::string("$PANTERO: XScale = 5000\r\n")) utf16 += std::string{c, '\0'};
    const std::string mde = write("ex.mde", utf16);
    kit::script::set_arguments({path("ex.m1d")});
    kit::script::box(kit::answer_ok);  // ex.mde
    accept_dialogs();
    kit::script::idle();
    menu_in(40015, 0);
    EXPECT_STOPS(sections::pantero(S), 0);

    const std::vector<shown_box> b = problem_boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "1 problem reading " + mde + ":\r\r"
                         "ERROR: ex.mde is UTF-16 (Unicode) text, which Pantero cannot read:\r"
                         "save it as plain text (ASCII or UTF-8).\r\r"
                         "Pantero goes on with the default settings and leaves ex.mde as it is.");
    EXPECT_EQ(b[0].buttons, kit::box_ok);
    EXPECT_EQ(kit::script::records_of("box").size(), 1u) << "no update question";
    EXPECT_EQ(read("ex.mde"), utf16);
    EXPECT_EQ(S.plt_limits.FXSCALE, 10000.0f);
    EXPECT_EQ(kit::find_window(0)->title, "Pantero 1.00a updated 17/December/2026 model section from ex.m1d");
}

// The configuration file's bad values are one box too.
TEST_F(BadSettings, TheConfigurationFileIsOneBox) {
    write("pantero.cfg", "$PANTERO: SurferVersion = abc\n$PANTERO: PageUnits = cm\n$PANTERO: SurferVersion = x9\n");
    kit::script::box(kit::answer_ok);
    int32_t st = 0;
    sections::mde_file::cfg_read(S, st);
    EXPECT_EQ(st, 0);
    const std::vector<shown_box> b = problem_boxes();
    ASSERT_EQ(b.size(), 1u);
    // Found in the current folder, the name as it was looked for.
    EXPECT_EQ(b[0].text, "2 problems reading pantero.cfg:\r\r"
                         "ERROR: no number in \"$PANTERO: SurferVersion = abc\"\r\r"
                         "ERROR reading number from \"$PANTERO: SurferVersion = x9\"\r\r"
                         "Pantero goes on with the configuration that could be read.");
    EXPECT_EQ(S.surfer_cfg.IPAGEUNIT, 2);
}

}  // namespace
