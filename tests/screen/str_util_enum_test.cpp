/*
 * Checks how a typed label is matched to an entry of a list and answered with the entry's 1-based
 * position, by comparing text first and by asking in dialog 106 when no entry fits. The tests
 * script the dialog's answer before the call, then compare the value, the error code and the
 * number of dialogs recorded. Answers are remembered between calls, so the order of calls within a
 * test decides which of them ask.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/str_util.h"
#include "kit/kit.h"
#include "tests/common/common_test_support.h"

using common_test::shown;
using SV = std::string_view;

namespace {

const std::vector<SV> kUnits = {"UV/A", "NV/AM2", "NT/SEC"};

struct Answer {
    int32_t value, ierr;
};

Answer match(std::string_view text, const std::vector<SV>& list, int32_t start = 0,
             std::string_view label = "Unit.TEM") {
    // The code starts at 9, which no case expects, so a 0, -1 or 2 afterwards was set by the call.
    Answer a{start, 9};
    str_util::str_to_ienumeration(text, label, list, a.value, a.ierr);
    return a;
}

std::size_t dialogs_shown() { return kit::script::records_of("dialog").size(); }

}  // namespace

class Enumeration : public common_test::CommonTest {};

TEST_F(Enumeration, ExactThenContained) {
    struct Case { const char* text; std::vector<SV> list; int32_t value, ierr; };
    const Case cases[] = {
        {"nv/am2", kUnits, 2, 0},
        {"uV/A rms", kUnits, 1, 0},
        {"  nt/sec ", kUnits, 3, 0},
        {"mv", {"V", "MV"}, 2, 0},        // equality wins over an earlier containment
        {"anything", {"X", ""}, 2, 0},    // a blank entry occurs in every text
        {"   ", kUnits, 7, -1},
        {"*", kUnits, 7, -1},
        {"uv/a*", kUnits, 7, -1},
    };
    for (const auto& c : cases) {
        // The start of 7 lies beyond every list here, so a 7 that comes back shows a blank or
        // starred text left the value alone.
        const Answer a = match(c.text, c.list, 7);
        EXPECT_EQ(a.value, c.value) << c.text;
        EXPECT_EQ(a.ierr, c.ierr) << c.text;
    }
    EXPECT_EQ(dialogs_shown(), 0u);
}

TEST_F(Enumeration, DialogAnswerIsRememberedForTheRun) {
    kit::script::dialog(106, {{1092, "3"}}, 1090);
    Answer a = match("ohm-m", kUnits, 9);
    EXPECT_EQ(a.value, 3);
    EXPECT_EQ(a.ierr, 0);
    ASSERT_EQ(dialogs_shown(), 1u);
    const auto d = kit::script::records_of("dialog")[0];
    EXPECT_EQ(d.title, "Select matching label");
    EXPECT_EQ(shown(d, 1061), "Match this Unit.TEM label");
    EXPECT_EQ(shown(d, 1091), "OHM-M");
    EXPECT_EQ(shown(d, 1092), "3");  // 9 clamped into the list

    // Case and leading blanks do not matter to the remembered answer: the value is 3 again, not
    // the start of 1.
    a = match("  Ohm-M", kUnits, 1);
    EXPECT_EQ(a.value, 3);
    EXPECT_EQ(a.ierr, 0);
    EXPECT_EQ(dialogs_shown(), 1u);

    // Cancel is remembered too, whatever list asks later.
    kit::script::dialog(106, {}, 1084);
    // After a cancel each call keeps its own start, 2 here and 1 below, with code 2.
    a = match("furlongs", kUnits, 2);
    EXPECT_EQ(a.ierr, 2);
    EXPECT_EQ(a.value, 2);
    a = match("FURLONGS", {"A", "B"}, 1);
    EXPECT_EQ(a.ierr, 2);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(dialogs_shown(), 2u);

    // Closed by its frame: neither button; the preselection stands.
    kit::script::dialog(106, {{1092, "2"}}, kit::script::exit_close);
    // The start of 0 is raised to 1, and the scripted 2 is not taken because no button confirmed
    // it.
    a = match("parsec", kUnits, 0);
    EXPECT_EQ(a.ierr, 0);
    EXPECT_EQ(a.value, 1);
}

TEST_F(Enumeration, RememberedIndexBeyondAShorterListAsksAgain) {
    kit::script::dialog(106, {{1092, "3"}}, 1090);
    EXPECT_EQ(match("gauss", kUnits).value, 3);
    // A two-entry list cannot take entry 3: matched anew and answered for it.
    kit::script::dialog(106, {{1092, "2"}}, 1090);
    const Answer a = match("gauss", {"X", "Y"});
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(a.ierr, 0);
    EXPECT_EQ(dialogs_shown(), 2u);
    // Both answers stay, each for the list it fits.
    EXPECT_EQ(match("gauss", kUnits).value, 3);
    EXPECT_EQ(match("gauss", {"X", "Y"}).value, 2);
    EXPECT_EQ(dialogs_shown(), 2u);
}

TEST_F(Enumeration, ThirtyTwoPlacesAndSixtyFourCharacters) {
    for (int i = 1; i <= 33; ++i) {
        kit::script::dialog(106, {{1092, "1"}}, 1090);
        match("word" + std::to_string(i), kUnits);
    }
    EXPECT_EQ(dialogs_shown(), 33u);
    match("word33", kUnits);
    // Asked before word1, whose new answer needs a place of its own and could push word2 out.
    match("word2", kUnits);
    EXPECT_EQ(dialogs_shown(), 33u);
    match("word1", kUnits);  // dropped by the 33rd: asks again (default answer)
    EXPECT_EQ(dialogs_shown(), 34u);

    // With 70 characters the text is too long to be remembered, so both calls ask: 34 + 2 = 36.
    const std::string long_text(70, 'q');
    match(long_text, kUnits);
    match(long_text, kUnits);
    EXPECT_EQ(dialogs_shown(), 36u);
}

TEST_F(Enumeration, VeltrisAsksEveryTime) {
    prg::set(prg::id::veltris);
    match("ohm-m", kUnits);
    match("ohm-m", kUnits);
    EXPECT_EQ(dialogs_shown(), 2u);
}

TEST_F(Enumeration, TheDialogBeforeIsCurrentAgain) {
    kit::register_dialog(kit::dlg("test", 900, "Outer", 100, 50,
                                  {kit::ctl(1, kit::control_kind::default_button, "OK", 4, 4, 40, 14)}, 1));
    // Loaded first so that dialog 106 opens on top of it; once that is answered, 900 must be the
    // current dialog again.
    kit::WDialogLoad("test", 900);
    kit::script::dialog(106, {{1092, "1"}}, 1090);
    EXPECT_EQ(match("volts", kUnits).value, 1);
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 900);
    kit::WDialogUnload();
}
