// A model file with bad lines, run through Pantero headless with scripted
// answers: one box for the file (naming it, showing its first problems,
// counting the rest, with the one button the box explains), every problem
// in the log and the error file; and an Open of a file that cannot be loaded
// leaves the section, its data and the title as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "section_fixture.h"
#include "sections/pantero.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

// Five soundings 10 m apart, 21 rows each; the first four rows of station
// 120 hold "abc" where the resistivity goes.
std::string bad_values_m1d() {
    std::ostringstream out;
    out << "Station,East,North,Zinv,ResInv\n\"made-up models\"\n";
    for (int k = 0; k < 5; ++k)
        for (int r = 0; r < 21; ++r)
            out << 100 + 10 * k << "," << 5000 + 10 * k << ",10000," << 250 - 20 * r << ","
                << (k == 2 && r < 4 ? "abc" : "100") << "\n";
    return out.str();
}

struct shown_box {
    std::string title, text;
    int32_t buttons = -1;
};

std::vector<shown_box> shown_boxes() {
    std::vector<shown_box> out;
    for (const auto& r : kit::script::records_of("box")) out.push_back({r.title, r.text, r.flags});
    return out;
}

class BadModel : public SectionTest {};

TEST_F(BadModel, ManyBadLinesAreOneBoxAndThePlotGoesOn) {
    const std::string f = write("bad.m1d", bad_values_m1d());
    ASSERT_EQ(log_file::log_initialize("pantero"), 0);
    kit::script::set_arguments({f});
    kit::script::file_cancel();             // no settings file: none chosen
    kit::script::box(kit::answer_ok);       // the one box of bad.m1d
    kit::script::push_button(1053, 101);    // the limits as they are
    kit::script::dialog(102, {}, 1053);     // the annotation as it is
    kit::script::idle();
    menu_in(40015, 0);                      // Exit
    EXPECT_STOPS(sections::pantero(S), 0);

    const std::vector<shown_box> b = shown_boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, "ERROR");
    EXPECT_EQ(b[0].buttons, kit::box_ok) << "one button: nothing in the box ends the run";
    const std::string& t = b[0].text;
    // Four unreadable values and the count of the blanks they leave.
    EXPECT_EQ(t.rfind("5 problems reading " + f + ":", 0), 0u) << t;
    EXPECT_NE(t.find("120,5020,10000,250,abc"), std::string::npos) << t;
    EXPECT_EQ(t.find("120,5020,10000,190,abc"), std::string::npos) << "only the first three in full: " << t;
    EXPECT_NE(t.find("... and 2 more, all of them in the log and the error file"), std::string::npos) << t;
    EXPECT_TRUE(t.ends_with("\r\rPantero goes on with what could be read.")) << t;
    // Every problem logged and filed; the section drawn from the rest.
    const std::string log = common_test::read_all(log_file::sLogFile), err = common_test::read_all(log_file::sErrFile);
    for (const char* z : {"250,abc", "230,abc", "210,abc", "190,abc"}) {
        EXPECT_NE(log.find(z), std::string::npos) << z;
        EXPECT_NE(err.find(z), std::string::npos) << z;
    }
    EXPECT_NE(err.find("4 model values in bad.m1d cannot be a resistivity"), std::string::npos) << err;
    EXPECT_EQ(S.mod_data.NM, 5);
    EXPECT_NE(kit::find_window(0)->title.find("model section from bad.m1d"), std::string::npos);
}

// A file that cannot be loaded, opened over a section: one box saying that
// the section stays, and it does, with its data, its settings and the title.
TEST_F(BadModel, AFailedOpenLeavesTheSectionAndTheTitle) {
    section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "\\ Survey information\n$PANTERO: XScale = 5000\n");
    const std::string bad = write("one.m1d", "Station,East,North,Zinv,ResInv\n1,5,6,100,10\n1,5,6,90,20\n");
    kit::script::set_arguments({path("ex.m1d")});
    kit::script::push_button(1053, 101);
    kit::script::dialog(102, {}, 1053);
    kit::script::box(kit::answer_no);  // "Should ex.mde be updated?"
    kit::script::idle();
    menu_in(40002, 0);  // Open File
    kit::script::file(bad);
    kit::script::file_cancel();        // no settings file for it
    kit::script::box(kit::answer_ok);  // the box of one.m1d
    kit::script::idle();
    menu_in(40005, 0);  // Export Plot > CSV File: what is loaded now
    kit::script::idle();
    menu_in(40015, 0);
    kit::script::box(kit::answer_no);  // the export chosen is the settings' export type: not saved
    EXPECT_STOPS(sections::pantero(S), 0);
    const int32_t nm = S.mod_data.NM;
    const float xscale = S.plt_limits.FXSCALE;
    const std::string title = kit::find_window(0)->title;

    std::vector<shown_box> b = shown_boxes();
    std::erase_if(b, [](const shown_box& x) { return x.text.rfind("Should ", 0) == 0; });
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].buttons, kit::box_ok);
    EXPECT_EQ(b[0].title, "ERROR");
    EXPECT_EQ(b[0].text, "1 problem reading " + bad + ":\r\rERROR: At least 2 stations are required.\rone.m1d gives 1 "
                         "station.\r\rNo model was loaded: the section of ex.m1d stays as it was.");
    EXPECT_EQ(title, "Pantero 1.00a updated 17/December/2026 model section from ex.m1d");
    EXPECT_EQ(xscale, 5000.0f);  // ex.mde's setting, not the default the failed read began with
    EXPECT_GT(nm, 2);
    // The export after it wrote the kept section under its own name.
    const std::string csv = read("ex_m1d.csv");
    EXPECT_GT(std::count(csv.begin(), csv.end(), '\n'), 10) << csv;
    EXPECT_FALSE(section_test::fs::exists(path("one_m1d.csv")));
}

}  // namespace
