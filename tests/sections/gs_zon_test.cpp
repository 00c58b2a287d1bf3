// Zone levels, zone files and contour control files of the Geosoft export,
// against worked values and exact texts.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "review_plots/cft_data.h"
#include "sections/store.h"
#include "sections/gs_plot.h"
#include "section_fixture.h"

namespace {

using section_test::SectionTest;

// Checks the text that the Geosoft writers produce and the level values behind it. The level tests
// work on arrays alone, while the file tests send a writer to a path from the fixture, read the
// result back and compare it with literal text, including its CR LF line ends. Expected colour
// columns are not literals: row() looks them up in the same S.cft_data that the writers receive,
// so the table has to be loaded before a test body runs. Outcomes come back through st, where 0 is
// success and 2 a file that could not be opened.
class GeosoftZones : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        cft_data::cft_initialize(S.cft_data, "no such table.clr", log_file::shown);  // the built-in table
    }
    // Builds one expected zone row from a finished level text and a position p on the colour scale
    // in percent. The file's columns are cyan, magenta and yellow, so each is 255 less the
    // matching red, green or blue: pure red (255, 0, 0) gives 0, 255, 255, each right-aligned in
    // five characters.
    std::string row(const std::string& level, float p) const {
        int32_t r = 0, g = 0, b = 0;
        cft_data::cft_get(S.cft_data, p, r, g, b);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%5d%5d%5d", 255 - r, 255 - g, 255 - b);
        return level + buf + "\r\n";
    }
};

TEST_F(GeosoftZones, LevelsFromColourRangeAndGridStatistics) {
    std::array<float, 32> z{};
    int32_t n = 0, st = -1;
    // Levels are evenly spaced in log10 but returned as plain values: 0 to 3 by 0.5 gives 3 / 0.5
    // + 1 = 7 levels, from 10^0 to 10^3.
    gs_plot::gs_set_zcl(1, 0.5f, 0.0f, 3.0f, 0.2f, 2.8f, 1.5f, 0.4f, n, z, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(n, 7);
    const float want[] = {1.0f, 3.16228f, 10.0f, 31.6228f, 100.0f, 316.228f, 1000.0f};
    // The tolerance scales with the level because the values span three decades.
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(z[i], want[i], want[i] * 1e-5f) << i;

    // A zero interval counts as 0.01; 0..4 then needs 401 levels, so the
    // step doubles until 32 or fewer fit (0.16: 26 levels).
    gs_plot::gs_set_zcl(0, 0.0f, 0.0f, 4.0f, 1.0f, 2.0f, 1.5f, 0.1f, n, z, st);
    // Four doublings are needed: 0.08 would still give 4 / 0.08 + 1 = 51 levels, while 0.16 gives
    // 25 + 1 = 26.
    EXPECT_EQ(n, 26);
    EXPECT_FLOAT_EQ(z[1], 0.16f);

    // A range too wide for 20 passes: the count is held to the capacity.
    std::array<float, 2> small{-1.0f, -1.0f};
    // Twenty doublings bring 0.01 to about 10486, which would still need more than 9000 levels for
    // this range. The array holds two, so n must stop there and nothing may be written past its
    // end. The -1 it starts with shows that both elements were set.
    gs_plot::gs_set_zcl(0, 0.01f, 0.0f, 1.0e8f, 0.0f, 1.0f, 0.5f, 0.1f, n, small, st);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(small[0], 0.0f);
    EXPECT_GT(small[1], 0.0f);
}

TEST_F(GeosoftZones, ZoneFileRowsAndRangeClip) {
    const float levels[] = {0.5f, 1.0f, 100.0f, 1000.0f, 2000.0f};
    int32_t st = -1;
    // Colour scale 0..3 (log10); 1000 lies exactly at the top and is kept, 0.5 and 2000 are outside.
    gs_plot::gs_write_zon(S, path("a.zon"), 1, true, false, true, 0.0f, 3.0f, 5, levels, st);
    // The colour position runs backwards here: 1 lies at log10 = 0 and gets 100 percent, 100 lies
    // at 2 and gets 100 - 200/3 = 33.3, and 1000 lies at 3 and gets 0. Level texts are 14
    // characters wide in both the fixed and the scientific form, which keeps the colour columns
    // aligned.
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("a.zon"), "{    zone       cyn  mag  yel}\r\n" + row("     1.000    ", 100.0f) +
                                 row("     100.0    ", 100.0f - 200.0f / 3.0f) + row("     1000.    ", 0.0f));
    // Small levels take the scientific form.
    const float tiny[] = {0.01f};
    gs_plot::gs_write_zon(S, path("b.zon"), 0, false, false, false, 0.0f, 0.01f, 1, tiny, st);
    EXPECT_EQ(read("b.zon"), "{    zone       cyn  mag  yel}\r\n" + row("    1.0000E-02", 100.0f));
}

TEST_F(GeosoftZones, LogZoneFileStartsTwoStepsBelowTheData) {
    float inc = 0.5f;
    int32_t st = -1;
    // The levels stay in log units here. The lowest datum, 1.23, lies in the step that starts at
    // 1.0, and two steps of 0.5 below that is 0.0.
    gs_plot::gs_write_logzon(S, path("l.zon"), false, true, false, 0.0f, 3.0f, inc, 1.23f, 2.0f, st);
    EXPECT_EQ(st, 0);
    const std::string got = read("l.zon");
    // n = 1 + 7 = 8 levels from 0.0 up by 0.5.
    std::string want = "{    zone       cyn  mag  yel}\r\n" + row("     0.000    ", 0.0f);
    const char* texts[] = {"    0.5000    ", "     1.000    ", "     1.500    ", "     2.000    ",
                           "     2.500    ", "     3.000    ", "     3.500    "};
    // Level i lies at 0.5 * i on a scale of 0 to 3. The last one, 3.5, is above the scale's top
    // and is still written; its position of about 116.7 percent goes to the colour lookup
    // unchanged.
    for (int i = 1; i < 8; ++i) want += row(texts[i - 1], 100.0f * 0.5f * static_cast<float>(i) / 3.0f);
    EXPECT_EQ(got, want);

    // inc is passed by reference, so an interval of zero is replaced in the caller's variable too:
    // data from 1.0 to 1.001 bring back 0.001.
    inc = 0.0f;
    gs_plot::gs_write_logzon(S, path("m.zon"), false, true, false, 0.0f, 3.0f, inc, 1.0f, 1.001f, st);
    EXPECT_FLOAT_EQ(inc, 0.001f);
}

TEST_F(GeosoftZones, ContourControlFiles) {
    const float levels[] = {100.0f};
    int32_t st = -1;
    // The folder is put in front of the file name exactly as given. Its backslashes are already
    // doubled and it ends in a separator, so the writer must add neither.
    gs_plot::gs_write_zcn(S, path("_r.con"), "C:\\\\data\\\\", "L100R.mdf", 1, levels, 1, 0, 0, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("_r.con"),
              "\"C:\\\\data\\\\L100R.mdf\" / mdf file\r\n"
              ",0,-1,,2,,/ border,LOWTIC,smooth,SUPPOP,nth,gtitle\r\n"
              ",,,,/pdef,ptick,pxval,pframe,psidel\r\n"
              ",,,,,/hlb,hlt,hcr,htk,hxv,hxl\r\n"
              ",,,,,,/ominl,cminl,skipa,skipb,skipc,skipd,skipe,skipf\r\n"
              ",,,/xval,digxv,minxv,markxv\r\n"
              "1,,,1,,0,-1 /LEVOPT,conbeg,conend,LBUP,lbmult,LOGOPT=no,LABELCOL=none\r\n"
              "1.0000E+02,1,,0,,1,, / ZCNT,LINTYPE,catt,LABEL,dense,DIGITS,conlo,conhi\r\n");
    // Label decimals: 0 gives -1 for IP, 2 gives 3, 5 gives 4.
    for (auto [ndec, digits] : {std::pair{0, "-1"}, {2, "3"}, {5, "4"}}) {
        gs_plot::gs_write_zcn(S, path("_p.con"), "", "L100P.mdf", 1, levels, 0, 0, ndec, st);
        // The search text takes in the commas on both sides, so the whole DIGITS field has to
        // match; a 3 would not be found inside -3.
        EXPECT_NE(read("_p.con").find(std::string(",,") + digits + ",, / ZCNT"), std::string::npos) << ndec;
    }

    // The four intervals double from 2.5 to 20, and the limits of each lie ten intervals either
    // side of zero: 2.5 gives -25 to 25, 20 gives -200 to 200.
    gs_plot::gs_write_logzcn(S, path("_l.con"), "", "L100P.mdf", 2.5f, 0, 0, 0, st);
    EXPECT_EQ(read("_l.con"),
              "\"L100P.mdf\" / mde file\r\n"
              "0,0,-1,,,, / BORDER,LOWTIC,SMOOTH,suppop,nth,gtitle\r\n"
              ",,,, /pdef,ptick,pxval,pframe,psidel\r\n"
              ",,,,, /hlb,hlt,hcr,htk,hxv,hxl\r\n"
              ",,,,,, /ominl,cminl,skipa,skipb,skipc,skipd,skipe,skipf\r\n"
              ",,, /xval,digxv,minxv,markxv\r\n"
              "0,,,1,,0,1 /LEVOPT,conbeg,conend,LBUP,lbmult,LOGOPT=no,labelcol\r\n"
              "2.50,1,,0,,-1,-25.00,25.00 / 1st level: CINT,LINTYPE,catt,LABEL,dense,DIGITS,CONLO,CONHI\r\n"
              "5.00,1,,0,,-1,-50.00,50.00 / 2nd level\r\n"
              "10.00,1,,0,,-1,-100.00,100.00 / 3rd level\r\n"
              "20.00,1,,0,,-1,-200.00,200.00 / 4th level\r\n");
    // The logarithmic form has a fine interval of 0.25, four steps to a decade, and a second level
    // of 1 that falls on the whole decades.
    gs_plot::gs_write_logzcn(S, path("_m.con"), "", "L100R.mdf", 0.25f, 1, 3, 0, st);
    const std::string r = read("_m.con");
    EXPECT_NE(r.find("0,,,1,,1,1 /LEVOPT,conbeg,conend,LBUP,lbmult,LOGOPT=yes,labelcol\r\n"
                     "0.25,1,,1,,1,, / 1st level: CINT,LINTYPE,catt,LABEL,dense,DIGITS,conlo,conhi\r\n"
                     "1,1,,1,,-1,, / 2nd level for 1,10,100,...\r\n"),
              std::string::npos);
}

TEST_F(GeosoftZones, FailedWritesAreReportedAndLeaveNoFile) {
    const float levels[] = {1.0f};
    float inc = 0.5f;
    int32_t st = 0;
    gs_plot::gs_write_zon(S, path("none/a.zon"), 0, false, false, false, 0, 1, 1, levels, st);
    EXPECT_EQ(st, 2);
    gs_plot::gs_write_logzon(S, path("none/b.zon"), false, true, false, 0, 1, inc, 0, 1, st);
    EXPECT_EQ(st, 2);
    gs_plot::gs_write_zcn(S, path("none/_a.con"), "", "a.mdf", 1, levels, 0, 0, 0, st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR in opening"));
    // This writer words its message differently from gs_write_zcn, so the box found above cannot
    // satisfy the check below.
    gs_plot::gs_write_logzcn(S, path("none/_b.con"), "", "a.mdf", 0.5f, 0, 0, 0, st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR while opening"));
    // A writer must not create the missing folder on its own.
    EXPECT_FALSE(std::filesystem::exists(path("none")));
}

}  // namespace
