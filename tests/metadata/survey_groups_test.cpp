// Survey, job, line, grid and station-numbering groups: their keywords,
// message forms and the program variants.
#include <gtest/gtest.h>

#include <string>

#include "common/missing_value.h"
#include "md_test_support.h"
#include "kit/kit.h"
#include "metadata/grid_mdata.h"
#include "metadata/job_mdata.h"
#include "metadata/line_mdata.h"
#include "metadata/stn_mdata.h"
#include "metadata/survey_mdata.h"

namespace {

// Calls the readers of five groups directly, each through a small wrapper that passes the keyword,
// value, priority and the matching structure. The tests check how texts are cut, how numbers are
// limited, which records outrank others and what the warnings say. The structures keep values and
// warning counters between calls, so several checks depend on the lines before them. Where a box
// is expected, the group is initialised first or the warning is the first on its counter.
class Groups : public md_test::MdTest {
protected:
    mdd_data::Survey_MD s;
    mdd_data::Job_MD j;
    mdd_data::Line_MD l;
    mdd_data::Grid_MD g;
    mdd_data::Stn_MD n;
    int32_t survey(std::string_view k, std::string_view v, int32_t p = 1) {
        return md_test::call(survey_mdata::survey_md_read, k, v, p, s);
    }
    int32_t job(std::string_view k, std::string_view v, int32_t p = 1) {
        return md_test::call(job_mdata::job_md_read, k, v, p, j);
    }
    int32_t line(std::string_view k, std::string_view v, int32_t p = 1) {
        return md_test::call(line_mdata::line_md_read, k, v, p, l);
    }
    int32_t grid(std::string_view k, std::string_view v, int32_t p = 1) {
        return md_test::call(grid_mdata::grid_md_read, k, v, p, g);
    }
    int32_t stn(std::string_view k, std::string_view v, int32_t p = 1) {
        return md_test::call(stn_mdata::stn_md_read, k, v, p, n);
    }
};

}  // namespace

TEST_F(Groups, SurveyTypeVersionArrayZone) {
    struct Case { const char* value; const char* sType; int32_t iType, iVersion; };
    const Case cases[] = {{"amt", "AMT", 4, 0}, {"LOTEM", "LOTEM", 1, 0}, {"TEM2", "TEM2", 2, 2},
                          {"tem", "TEM", 2, 2}, {"CSAMT", "CSAMT", 3, 2}};
    // The structure is not reset between cases, so their order matters: TEM2 sets version 2, which
    // tem and CSAMT then still show, while amt and LOTEM run earlier and show 0.
    for (const auto& c : cases) {
        // A type without a version number ("TEM", as data files write it) is
        // no error: the version stays as it was.
        EXPECT_EQ(survey("Survey.Type", c.value), 0) << c.value;
        EXPECT_EQ(s.sType, c.sType);
        EXPECT_EQ(s.iType, c.iType) << c.value;
        EXPECT_EQ(s.iVersion, c.iVersion) << c.value;
    }
    EXPECT_TRUE(kit::script::records_of("dialog").empty());

    survey_mdata::survey_md_initialize(s, true);
    survey("Survey.Array", "inl");
    EXPECT_EQ(s.iTemArray, 3);
    EXPECT_EQ(s.sArray, "inl");
    // The survey type decides where an array name is stored. After TDIP, P-D goes to iIPArray and
    // the earlier iTemArray stays 3.
    survey("Survey.Type", "TDIP");
    survey("Survey.Array", "P-D");
    EXPECT_EQ(s.iIPArray, 2);
    EXPECT_EQ(s.iTemArray, 3);

    struct Zone { const char* value; int32_t zone; bool warns; };
    // The sign is kept, and the limit applies to the absolute value. A written 0 warns, but an
    // empty value leaves 0 without a warning.
    const Zone zones[] = {{"61", 0, true}, {"-61", 0, true}, {"-33", -33, false},
                          {"0", 0, true}, {"", 0, false}};
    for (const auto& z : zones) {
        survey_mdata::survey_md_initialize(s, true);
        survey("Survey.UTMZone", z.value);
        EXPECT_EQ(s.iUTMZone, z.zone) << z.value;
        EXPECT_EQ(s.NErrUTMZone, z.warns ? 1 : 0) << z.value;
    }
    kit::script::clear_records();
    // The last loop pass ended with a fresh counter, so this is its first warning and opens a box.
    survey("Survey.UTMZone", "61");
    EXPECT_EQ(last_box(), "Survey_MD_Read.WARNING: at record 7\nSurvey.UTMZone = abs|61| < 1 or > "
                          "60\nSurvey.UTMZone will be set = 0");
    EXPECT_EQ(survey("Survey.Direction", "anything"), 0);
    EXPECT_EQ(survey("Survey.Colour", "red"), 0);  // reported, no status
    EXPECT_EQ(s.NErrUnknown, 1);
    // One box for the zone and one for the unknown keyword; Survey.Direction is accepted without
    // any.
    EXPECT_EQ(boxes().size(), 2u);

    prg::set(prg::id::pantero);
    survey_mdata::survey_md_initialize(s, false);
    EXPECT_EQ(s.iAcqMethod, 5);
    EXPECT_EQ(s.sType, "CR");
    EXPECT_EQ(s.iType, 6);
    // Initialising with false clears the counter too, which was 1 from Survey.Colour.
    EXPECT_EQ(s.NErrUnknown, 0);
    survey("Survey.UTMZone", "11");
    // Pantero does not know this keyword: the zone stays 0 and the record is counted as unknown.
    EXPECT_EQ(s.iUTMZone, 0);
    EXPECT_EQ(s.NErrUnknown, 1);
}

TEST_F(Groups, JobTexts) {
    job("Job.Name", std::string(140, 'x'));
    EXPECT_EQ(j.sName.size(), 128u);
    job("Job.Number", "12345678901234567890");
    // Cut to 16 characters, so the last four digits are lost.
    EXPECT_EQ(j.sNumber, "1234567890123456");
    job("Job.Comment", "first, second");
    // An unquoted comma ends the text; the quotes in the next record keep it inside.
    EXPECT_EQ(j.sComment, "first");
    job("Job.Comment", "\"first, second\"");
    EXPECT_EQ(j.sComment, "first, second");
    job("Job.Area", "North", 2);
    job("Job.Area", "South", 1);
    EXPECT_EQ(j.sArea, "North");
    job("Job.Area", "*", 2);
    // For a text field a lone asterisk is a value and replaces North, unlike the numeric fields,
    // where it counts as blank.
    EXPECT_EQ(j.sArea, "*");
    EXPECT_EQ(job("job.colour", "red"), 3);
    EXPECT_EQ(last_box(), "Job_MD_Read.WARNING:\nDid not recognize keyword job.colour in record # 7\n"
                          "$job.colour = red");
}

TEST_F(Groups, LineNumberAzimuthType) {
    line("Line.Number", "12.5");
    EXPECT_EQ(l.dNumber, 12.5);
    line("Line.Number", "2.0E10");
    EXPECT_EQ(l.dNumber, 9.9E9);
    // Quadrant bearings and compass words (surveying convention).
    struct Brg { const char* text; float deg; };
    // Quadrant bearings become clockwise degrees from north: S30E is 180 - 30 = 150, S30W is 180 +
    // 30 = 210 and N30W is 360 - 30 = 330.
    const Brg brgs[] = {{"N45E", 45}, {"S30E", 150}, {"S30W", 210}, {"N30W", 330},
                        {"NE", 45},   {"WEST", 270}, {"NORTHEAST", 45}};
    for (const auto& b : brgs) {
        line("Line.Azimuth", b.text);
        EXPECT_EQ(l.fAzimuth, b.deg) << b.text;
    }
    kit::script::clear_records();
    line("Line.Azimuth", "-400");
    // The angle is limited, not wrapped, so -400 becomes -360 and not -40.
    EXPECT_EQ(l.fAzimuth, -360.0f);
    EXPECT_EQ(last_box(), "Line_MD_Read.WARNING:\nLine.Azimuth = -4.0000E+02 <  -3.6000E+02 or >   "
                          "3.6000E+02\nLine.Azimuth will be set = -360.0");
    line("Line.Type", "meander");
    EXPECT_EQ(l.iType, 2);
    line("Line.Name", "L100-North-Extension-2");
    EXPECT_EQ(l.sName, "L100-North-Exten");
    EXPECT_EQ(line("Line.Number", "", 2), -1);
    // The empty record at priority 2 leaves the old priority, so later records at 1 can still
    // write.
    EXPECT_EQ(l.lNumber, 1);
}

TEST_F(Groups, GridPointsPairsAndAzimuth) {
    grid("Grid.Ref1", "1000:2000, 500000:6000000, BaseA");
    EXPECT_EQ(g.dRef1[0], (std::array<double, 2>{1000, 2000}));
    // A colon joins the two coordinates of a pair, and commas separate the pairs and the name.
    EXPECT_EQ(g.dRef1[1], (std::array<double, 2>{500000, 6000000}));
    EXPECT_EQ(g.sRef1, "BaseA");
    mdd_data::Grid_MD commas;
    // After the swap g is a fresh structure and commas holds the result of the colon form, against
    // which the comma form is compared below.
    std::swap(g, commas);
    grid("Grid.Ref1", "1000, 2000, 500000, 6000000, BaseA");
    EXPECT_EQ(g.dRef1, commas.dRef1);
    EXPECT_EQ(g.sRef1, "BaseA");

    grid("Grid.Ref2", "5, 6");
    EXPECT_EQ(g.dRef2[0], (std::array<double, 2>{5, 6}));
    // Coordinates that are not given are stored as 0.
    EXPECT_EQ(g.dRef2[1], (std::array<double, 2>{0, 0}));
    grid("Grid.Calc", "3");
    EXPECT_EQ(grid("Grid.Calc", "*, 7, 8, 9"), 0);
    EXPECT_EQ(g.dCalc[0][0], 3.0);  // the blank sub-field leaves its element
    // The asterisk still uses up a position: 7, 8 and 9 go to elements two to four, so 9 is the
    // last.
    EXPECT_EQ(g.dCalc[1][1], 9.0);

    kit::script::clear_records();
    grid("Grid.XYOffset", "1.0E10, 3, Shift");
    EXPECT_EQ(g.dXYOffset, (std::array<double, 2>{9.9E9, 3}));
    EXPECT_EQ(g.sXYOffset, "Shift");
    EXPECT_EQ(last_box(), "Grid_MD_Read.WARNING:\nGrid.XYOffset[1] =  1.00000E+10 < -9.90000E+09 or > "
                          " 9.90000E+09\nGrid.XYOffset[1] will be set =   9.9000E+09");
    grid("Grid.XAzimuth", "400");
    EXPECT_EQ(g.fXAzimuth, 360.0f);
    EXPECT_NE(last_box().find("will be set = 360.0"), std::string::npos);
    EXPECT_EQ(grid("Grid.XAzimuth", ""), -1);
    EXPECT_EQ(g.fXAzimuth, 360.0f);
    const std::size_t shown = boxes().size();
    // A keyword with an index in brackets returns 3 quietly, with no box and no count of unknown
    // keywords.
    EXPECT_EQ(grid("Grid.Ref1[1,2]", "5"), 3);
    EXPECT_EQ(boxes().size(), shown);
    EXPECT_EQ(g.NErrUnknown, 0);
}

TEST_F(Groups, StationNumberingClasses) {
    stn_mdata::stn_md_initialize(n, true);
    EXPECT_EQ(n.dStnVkrEnd, 1.0E32);
    EXPECT_EQ(n.dStnVkrBeg, missing_value::DMISSING);
    // The member pointer lets one loop check different fields. A null line2 means that the message
    // is not compared for that case.
    struct Case { const char* key; const char* value; double mdd_data::Stn_MD::*field; double v; const char* line2; };
    // The increment keeps its sign and only its size is limited, so -0.0000001 becomes -1.0E-6.
    // The unit scale loses its sign, so -5 becomes 5, and 0 is raised to 1.0E-6.
    const Case cases[] = {
        {"Stn.VkrInc", "-2", &mdd_data::Stn_MD::dStnVkrInc, -2, nullptr},
        {"Stn.VkrInc", "0", &mdd_data::Stn_MD::dStnVkrInc, 1.0E-6,
         "Abs|Stn.VkrInc| =   0.0000E+00 <   1.0000E-06 or >   9.9000E+09"},
        {"Stn.VkrInc", "-0.0000001", &mdd_data::Stn_MD::dStnVkrInc, -1.0E-6, nullptr},
        {"Stn.UnitScale", "-5", &mdd_data::Stn_MD::dStnUnit, 5,
         "Stn.UnitScale = -5.0000E+00 <   1.0000E-06 or >   9.9000E+09 m/stn#"},
        {"Stn.UnitScale", "0", &mdd_data::Stn_MD::dStnUnit, 1.0E-6, nullptr},
        {"Stn.Beg", "1E12", &mdd_data::Stn_MD::dStnBeg, 9.9E9,
         "Stn.Beg =  1.0000E+12 <  -9.9000E+09 or >   9.9000E+09"},
        {"Stn.Left", "1E12", &mdd_data::Stn_MD::dStnLeft, 9.9E9,
         "Stn.Left =   1.0000E+12 <  -9.9000E+09 or >   9.9000E+09"},
    };
    for (const auto& c : cases) {
        // Restarts the warning counters, so a warning in this case opens a box even if an earlier
        // case used the same keyword.
        stn_mdata::stn_md_initialize(n, true);
        kit::script::clear_records();
        stn(c.key, c.value);
        EXPECT_EQ(n.*c.field, c.v) << c.key << " " << c.value;
        if (c.line2) {
            ASSERT_EQ(boxes().size(), 1u) << c.key;
            // The line breaks on both sides make this match a whole line, blanks included.
            EXPECT_NE(last_box().find(std::string("\n") + c.line2 + "\n"), std::string::npos)
                << last_box();
        }
    }
    stn_mdata::stn_md_initialize(n, true);
    EXPECT_EQ(stn("Stn.VkrInc", "*"), -1);
    // A value of only an asterisk counts as empty: status -1, and the field keeps its missing
    // marker.
    EXPECT_EQ(n.dStnVkrInc, missing_value::DMISSING);
    stn("Stn.Name", "Station-Name-Longer-Than-16, 2");
    // The name ends at 16 characters, and the field after the comma is ignored.
    EXPECT_EQ(n.sName, "Station-Name-Lon");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stn("Stn.Colour", "red"), 3);
    EXPECT_EQ(n.NErrUnknown, 4);
}
