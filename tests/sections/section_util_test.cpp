// The small routines of the section program against closed forms and the
// worked cases of their descriptions.
#include <cmath>

#include "common/missing_value.h"
#include "kit/kit.h"
#include "sections/section_util.h"
#include "section_fixture.h"

namespace section_test {
namespace {

using namespace sections;

// Each row gives a record, the most values to take, the expected values and the status. In the
// first row "*", a blank field and the unreadable "abc" all yield the default -9, but only the row
// with "abc" expects a nonzero status. A leading comma makes an empty first field, whereas a
// trailing comma adds none.
TEST(GetColumnR8, FieldsDefaultsAndFailures) {
    struct c {
        std::string rec;
        int32_t mx;
        std::vector<double> want;
        int32_t status;
    };
    const double d = -9.0;
    const c cases[] = {
        {"1.5, *, ,abc 2", 10, {1.5, d, d, d, 2.0}, 4},
        {",7", 10, {d, 7.0}, 0},
        {"7,", 10, {7.0}, 0},
        {"1 2 3", 2, {1.0, 2.0}, 0},
        {"  4.5D2 ,  -1E-3", 10, {450.0, -0.001}, 0},
        {"", 10, {}, 0},
    };
    for (const auto& k : cases) {
        std::string rec = k.rec;
        std::vector<double> v;
        int32_t n = 0, st = 0;
        getcolumnr8(rec, static_cast<float>(d), k.mx, n, v, st);
        // The count is asserted before the loop below indexes v, so a short result stops the test
        // instead of reading past the end.
        ASSERT_EQ(n, static_cast<int32_t>(k.want.size())) << k.rec;
        for (std::size_t i = 0; i < k.want.size(); ++i) EXPECT_DOUBLE_EQ(v[i], k.want[i]) << k.rec << " " << i;
        EXPECT_EQ(st, k.status) << k.rec;
    }
}

TEST(Azmth2Brg, QuadrantBearings) {
    // The angle is measured from the nearer of north and south and rounded to whole degrees: 269.6
    // is 89.6 past south, so S90W. The quadrant is chosen before rounding, which is why 90.4 stays
    // S90E while 89.5 is N90E. 0 and 360 differ in their last letter, and 400 is out of range.
    const std::pair<float, std::string> cases[] = {
        {45, "N45E"},   {135, "S45E"},  {225, "S45W"},  {315, "N45W"},  {0, "N00E"},   {360, "N00W"},
        {-90, "N90W"},  {269.6f, "S90W"}, {89.5f, "N90E"}, {90.4f, "S90E"}, {400, ""}, {5, "N05E"}};
    for (const auto& [az, want] : cases) EXPECT_EQ(bearing_text(az), want) << az;
    // Starting from old text shows that an azimuth out of range clears the string instead of
    // leaving it.
    std::string b = "old";
    azmth2brg(400, b);
    EXPECT_EQ(b, "");
}

TEST(Dist2Line, PointToSegment) {
    EXPECT_FLOAT_EQ(dist2line(0, 1, -1, 0, 1, 0), 1.0f);
    // The foot of the perpendicular lies outside the segment, so the nearer end (2, 0) counts:
    // sqrt(2² + 1²). An endless line would give 1. The next case has both ends at one point.
    EXPECT_FLOAT_EQ(dist2line(0, 1, 2, 0, 3, 0), std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(dist2line(0, 1, 2, 0, 2, 0), std::sqrt(5.0f));
}

TEST(Asinh10, AgainstTheLibraryAsinh) {
    for (float x : {0.0f, 2.0f, -2.0f, 1.0e-3f, 17.5f, -3.0e4f, 1.0e30f}) {
        const double want = std::asinh(static_cast<double>(x) / 2.0) / std::log(10.0);
        // The tolerance is absolute for results up to 1 and relative above: for 1.0e30 the result
        // is about 30, so 6e-5 is allowed.
        EXPECT_NEAR(asinh10(x), want, 2e-6 * std::max(1.0, std::fabs(want))) << x;
    }
    EXPECT_NEAR(asinh10(2.0f), 0.3828, 1e-4);
    EXPECT_NEAR(sinh10(asinh10(2.0f)), 2.0f, 1e-5);
    // Ten to the power 50 does not fit in a float, so large arguments must level off at a common
    // value.
    EXPECT_EQ(sinh10(50.0f), sinh10(35.0f));
    EXPECT_NEAR(sinh10(0.5f), 2.0 * std::sinh(0.5 * std::log(10.0)), 1e-5);
}

TEST(CheckLUnitAndQuotes, Texts) {
    EXPECT_EQ(checklunit("  feet"), 2);
    EXPECT_EQ(checklunit("Ft"), 2);
    EXPECT_EQ(checklunit("m"), 1);
    EXPECT_EQ(checklunit("metres"), 1);
    EXPECT_EQ(checklunit(""), 1);
    std::string s = "It''s \"X\"";
    strip_apostrophies(s);
    EXPECT_EQ(s, "Its X");
}

TEST(Numbers, DecimalsOffsetsAndDistances) {
    // Truncation toward zero, as integer division.
    EXPECT_EQ(coordinate_offset(12345.0), 10000);
    // Rounding down would give -20000 here.
    EXPECT_EQ(coordinate_offset(-12345.0), -10000);
    EXPECT_EQ(coordinate_offset(9999.5), 0);
    EXPECT_EQ(coordinate_offset(missing_value::DMISSING), 0);
    EXPECT_EQ(coordinate_offset(1.0e20), 0);
    // Three significant figures, never finer than 0.01.
    EXPECT_EQ(distance_text(456.7f), "457");
    EXPECT_EQ(distance_text(56.78f), "56.8");
    EXPECT_EQ(distance_text(987.6f), "988");
    EXPECT_EQ(distance_text(45.678f), "45.7");
    EXPECT_EQ(distance_text(0.123f), "0.1");
    EXPECT_EQ(distance_text(123456.0f), "123000");
    EXPECT_EQ(distance_text(0.0f), "0");
}

class GetFile : public SectionTest {};

TEST_F(GetFile, ExtensionsTriedInOrder) {
    // Both .ipm and .mtm exist, so only the order of ext decides which is returned.
    write("line5.ipm", "x");
    write("line5.mtm", "x");
    kit::script::set_arguments({"line5"});
    constexpr std::string_view ext[] = {".m1d", ".mod", ".ipm", ".mtm"};
    std::string name;
    EXPECT_EQ(get_file(true, ext, name), 0);
    EXPECT_EQ(fs::path(name).filename(), "line5.ipm");
    EXPECT_TRUE(kit::script::records_of("file").empty());
}

// Searching the whole path for a dot would take ".smith/line5" as an extension and never try .m1d.
TEST_F(GetFile, DotInFolderIsNoExtension) {
    fs::create_directory(dir_ / "j.smith");
    write("j.smith/line5.m1d", "x");
    kit::script::set_arguments({path("j.smith/line5")});
    constexpr std::string_view ext[] = {".m1d", ".mod"};
    std::string name;
    EXPECT_EQ(get_file(true, ext, name), 0);
    EXPECT_EQ(name, path("j.smith/line5.m1d"));
}

TEST_F(GetFile, OptionArgumentOpensSelector) {
    kit::script::set_arguments({"-CNTVAR=IP"});
    // The cancel must be scripted before get_file runs, as it answers the selector and leads to
    // the status 1 expected below.
    kit::script::file_cancel();
    constexpr std::string_view ext[] = {".m1d", ".mod", ".ipm", ".mtm"};
    std::string name;
    EXPECT_EQ(get_file(true, ext, name), 1);
    const auto f = kit::script::records_of("file");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text, "Input (*.m1d;*.mod;*.ipm;*.mtm) files |*.m1d;*.mod;*.ipm;*.mtm|");
    EXPECT_EQ(f[0].title, "Select input file");
    EXPECT_EQ(f[0].flags, 138);
}

}  // namespace
}  // namespace section_test
