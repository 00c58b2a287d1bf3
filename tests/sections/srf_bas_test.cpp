// The Surfer script of a section export: the whole text of the fixture
// section against its golden copy, the lines that depend on the settings
// (page size and orientation, units, titles, quoting, the R/IP lines, the
// scale bar), the text quoting as a table, and a script that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/str_util.h"
#include "sections/plt_data.h"
#include "sections/srf_plot.h"
#include "srf_fixture.h"
#include "sections/store.h"

namespace {

using namespace srf_test;

// Settings of the script fixture on the small section: 1:1000 across (a
// 10 cm section with a scale bar of 2 cycles), 1:2000 down, titles with a
// blank entry, a double quote and a gloss with a blank middle line.
void script_settings(sections::store& S) {
    auto& plt_limits = S.plt_limits;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    plt_limits.FHINC = 5.0f, plt_limits.FELVINC = 50.0f, plt_limits.FXSCALE = 1000.0f, plt_limits.FYSCALE = 2000.0f, plt_limits.FYSIZE = 14.0f;
    S.cnt_data.ICLRDEC = 1;
    S.mod_data.ISTNDEC = 0;
    plt_text.SBRGLEFT = "S45W", plt_text.SBRGRIGHT = "";
    plt_text.SLNTITLE = {std::string(kUnset), "Line 100 \"east\" part"};
    plt_text.SJOBNAME = "Demo survey", plt_text.SLINENAME = "100";
    plt_text.STBGLOSS[0] = "Model from the bundled data.", plt_text.STBGLOSS[1] = "", plt_text.STBGLOSS[2] = "Smooth inversion";
    plt_text.NTBGLOSS = 3;
    plt_text.STBLABEL = {"AUTHOR", "DRAWN", "DATE", "SCALE", "REPORT", "REF:"};
    plt_text.STBTEXT = {"Kelto", "Kelto", "17/12/2026", "1:1000", "Job 7", "fixR.m1d", "", ""};
    plt_text.STBTITLE = {"Client", "Demo survey Line 100", "", std::string(kUnset), "Resistivity section"};
}

// The lines of the script of the current settings.
std::vector<std::string> script(sections::store& S) { return lines_of(srf_plot::srf_bas8_text(S, "s", 0)); }

bool has(const std::vector<std::string>& l, const std::string& line) {
    return std::find(l.begin(), l.end(), line) != l.end();
}
// The line after the first line equal to `line`.
std::string after(const std::vector<std::string>& l, const std::string& line, std::size_t k = 1) {
    const auto it = std::find(l.begin(), l.end(), line);
    return it == l.end() || it + static_cast<std::ptrdiff_t>(k) >= l.end() ? "<none>"
                                                                          : *(it + static_cast<std::ptrdiff_t>(k));
}

TEST_F(SurferExport, ScriptOfTheFixtureSection) {
    small_section(S, true);
    script_settings(S);
    int32_t st = -1;
    srf_plot::srf_write_bas8(S, "", "fixR", S.mod_data.ISTNDEC, st);
    EXPECT_EQ(st, 0);
    expect_golden("fixR.bas", "fixR.bas");
    const std::vector<std::string> l = lines_of(read("fixR.bas"));
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), " End Sub");
    EXPECT_NE(read("pantero.log").find(" Writing SURFER v8 script file fixR.bas"), std::string::npos);
    // The line title's entry moved to the front; the second is blank now.
    EXPECT_EQ(S.plt_text.SLNTITLE[0], "Line 100 \"east\" part");
    EXPECT_TRUE(str_util::is_blank(S.plt_text.SLNTITLE[1]));
}

// Page size and orientation from the plot size: the page is the plot plus
// 2 cm, raised to the next paper size, in page units, up to a half.
TEST_F(SurferExport, ScriptPageSizeAndUnits) {
    struct page_case {
        int32_t unit;          // 1 inch, 2 cm
        float width, height;   // plot size in cm
        const char* xpage;
        const char* ypage;
        const char* orientation;
    };
    const page_case cases[] = {
        {1, 19.0f, 14.0f, " xpagemax#=8.50 ' (inch)", " ypagemax#=8.50 ' (inch)", " PageOrientation%=srfLandscape"},
        {2, 30.0f, 50.0f, " xpagemax#=35.50 ' (cm)", " ypagemax#=52.00 ' (cm)", " PageOrientation%=srfPortrait"},
        {2, 40.0f, 40.0f, " xpagemax#=43.50 ' (cm)", " ypagemax#=43.50 ' (cm)", " PageOrientation%=srfLandscape"},
        {2, 25.0f, 25.5f, " xpagemax#=28.00 ' (cm)", " ypagemax#=28.00 ' (cm)", " PageOrientation%=srfPortrait"},
        {1, 60.0f, 14.0f, " xpagemax#=24.50 ' (inch)", " ypagemax#=8.50 ' (inch)", " PageOrientation%=srfLandscape"},
    };
    for (const page_case& c : cases) {
        small_section(S, true);
        script_settings(S);
        auto& plt_limits = S.plt_limits;
        S.surfer_cfg.IPAGEUNIT = c.unit;
        // A 1 cm section; the right margin and the minimum height make the rest.
        plt_limits.FHLEFT = 0.0f, plt_limits.FHRIGHT = 100.0f, plt_limits.FXSCALE = 10000.0f, plt_limits.FXMARGINL = 0.0f, plt_limits.FXMARGINR = c.width - 1.0f;
        plt_limits.FYMARGINB = plt_limits.FYMARGINT = 0.0f, plt_limits.FYSIZE = c.height;
        const auto l = script(S);
        EXPECT_TRUE(has(l, c.xpage)) << c.xpage;
        EXPECT_TRUE(has(l, c.ypage)) << c.ypage;
        EXPECT_TRUE(has(l, c.orientation)) << c.width << " x " << c.height;
        EXPECT_TRUE(has(l, c.unit == 1 ? " puscale#=2.540 ' (cm/pu)" : " puscale#=1.000 ' (cm/pu)"));
        EXPECT_TRUE(has(l, c.unit == 1 ? "' Plot margins (inch)" : "' Plot margins (cm)"));
    }
    // Feet at 1:6000 on an inch page: 500 map feet per inch.
    small_section(S, true);
    script_settings(S);
    S.plt_limits.ILENGTHUNIT = 2, S.plt_limits.FXSCALE = 6000.0f;
    const auto l = script(S);
    EXPECT_TRUE(has(l, " xscale#=      500.00 ' (ft/inch)"));
    EXPECT_TRUE(has(l, " LengthUnits$= \"ft\""));
    EXPECT_TRUE(has(l, " xmin#=          0.00"));
    EXPECT_TRUE(has(l, " xmax#=        100.00"));
}

TEST_F(SurferExport, ScriptTitlesAndNames) {
    small_section(S, true);
    script_settings(S);
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    // Both line-title entries blank: one blank line.
    plt_text.SLNTITLE = {" ", std::string(kUnset)};
    auto l = script(S);
    EXPECT_EQ(after(l, " sLnTitle$ = _"), "   \" \"");
    EXPECT_EQ(after(l, " sLnTitle$ = _", 2), " sJobName$ = \"Demo survey\"");
    // Both set: two lines, the first continued.
    plt_text.SLNTITLE = {"Top", "Bottom"};
    l = script(S);
    EXPECT_EQ(after(l, " sLnTitle$ = _"), "   \"Top\" & vbCrLf & _");
    EXPECT_EQ(after(l, " sLnTitle$ = _", 2), "   \"Bottom\"");
    // The gloss: three lines with a blank middle one; no gloss: one blank.
    EXPECT_EQ(after(l, " sTbGloss$ = _", 2), "   \" \" & vbCrLf & _");
    EXPECT_EQ(after(l, " sTbGloss$ = _", 3), "   \"Smooth inversion\"");
    plt_text.NTBGLOSS = 0;
    EXPECT_TRUE(has(script(S), " sTbGloss$ = \" \""));
    // Blank job and line names: blank strings, and no text objects for them.
    plt_text.SJOBNAME = "   ", plt_text.SLINENAME = "";
    l = script(S);
    EXPECT_TRUE(has(l, " sJobName$ = \" \""));
    EXPECT_TRUE(has(l, " sLineName$ = \" \""));
    EXPECT_EQ(after(l, "' Draw line-title text in title block"), " ");
    EXPECT_FALSE(has(l, "   .Name = \"sJobName\""));
    // Only the line name: its eight lines alone.
    plt_text.SLINENAME = "7";
    l = script(S);
    EXPECT_TRUE(has(l, " sLineName$ = \"Line 7\""));
    EXPECT_EQ(after(l, "' Draw line-title text in title block", 2), " yc#= fYPgMax# - 2.2/puscale#");
    EXPECT_EQ(after(l, "' Draw line-title text in title block", 9), " ");
    // A double quote stays inside its string; a line break becomes a blank.
    plt_text.SBRGRIGHT = "N\"E", plt_text.STBTEXT[7] = "a\r\nb";
    l = script(S);
    EXPECT_TRUE(has(l, " sBrgRight$=\"N\"\"E\""));
    EXPECT_TRUE(has(l, " sTbText$(8)=\"a  b\""));
    // Decimals beyond one digit are brought into 0..9.
    S.cnt_data.ICLRDEC = 12;
    l = lines_of(srf_plot::srf_bas8_text(S, "s", -1));
    EXPECT_TRUE(has(l, " NCntDec%=9"));
    EXPECT_TRUE(has(l, " NSDec%=0"));
}

TEST_F(SurferExport, ScriptOfAnIpSection) {
    small_section(S, false);
    script_settings(S);
    const auto l = script(S);
    EXPECT_TRUE(has(l, "' Surfer script for contouring and posting smooth-model IP."));
    EXPECT_FALSE(has(l, "' Surfer script for contouring and posting smooth-model resistivity."));
    EXPECT_TRUE(has(l, " With Shapes.AddText(x:=xc#+cswidth#*0.3, y:=yc#+csheight#+0.1/puscale#, "
                       "Text:=\"Model IP\"& vbCrLf & \"(mrad)\")"));
}

// The scale bar: left out below 7 cm of section, else 1 to 4 cycles of one
// tick increment, about one per page centimetre.
TEST_F(SurferExport, ScriptScaleBar) {
    struct bar_case {
        float scale, inc, right;
        const char* cycles;  // nullptr: no scale bar
    };
    const bar_case cases[] = {
        {5000.0f, 100.0f, 400.0f, "1"},  // 2 cm per increment
        {5000.0f, 25.0f, 400.0f, "2"},   // 0.5 cm
        {5000.0f, 10.0f, 400.0f, "4"},   // 0.2 cm: 5, at most 4
        {5000.0f, 0.0f, 400.0f, "4"},    // no increment
        {5000.0f, -0.0f, 400.0f, "1"},   // a negative one
        {5000.0f, -25.0f, 400.0f, "1"},
        {5000.0f, 10.0f, 349.5f, nullptr},  // 6.99 cm
        {5000.0f, 10.0f, 350.0f, "4"},      // 7 cm
    };
    for (const bar_case& c : cases) {
        small_section(S, true);
        script_settings(S);
        S.plt_limits.FXSCALE = c.scale, S.plt_limits.FHINC = c.inc, S.plt_limits.FHRIGHT = c.right;
        const auto l = script(S);
        if (c.cycles == nullptr) {
            EXPECT_FALSE(has(l, "' Draw length scale bar")) << c.right;
            EXPECT_EQ(after(l, "' Turn left-axis ticks and tick labels on.", 6), "' Draw color scale bar");
        } else {
            EXPECT_TRUE(has(l, "   .CycleSpacing = " + std::string(c.cycles) + "*xinc#")) << c.inc;
            EXPECT_TRUE(has(l, "   .LabelIncrement = " + std::string(c.cycles) + "*xinc#")) << c.inc;
        }
        EXPECT_NEAR(S.plt_limits.FXSECTION, c.right / 50.0f, 1e-4f);
    }
}

TEST_F(SurferExport, ScriptTextQuoting) {
    struct quote_case {
        std::string text, quoted;
    };
    const quote_case cases[] = {
        {"Line 100", "\"Line 100\""},
        {"trailing   ", "\"trailing\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\rb\nc", "\"a b c\""},
        {std::string("nul\0x", 5), "\"nul x\""},
        {"tab\there\x7f", "\"tab here \""},
        {"C:\\data\\line7R", "\"C:\\data\\line7R\""},
    };
    for (const quote_case& c : cases) EXPECT_EQ(srf_plot::bas_quote(c.text), c.quoted) << c.text;
}

TEST_F(SurferExport, ScriptThatCannotBeWritten) {
    small_section(S, true);
    script_settings(S);
    int32_t st = 0;
    srf_plot::srf_write_bas8(S, path("missing") + "/", "s", 0, st);
    EXPECT_NE(st, 0);
    EXPECT_TRUE(box_holds("ERROR in opening"));
    EXPECT_TRUE(box_holds(path("missing") + "/s.bas"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
