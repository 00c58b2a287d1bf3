// The settings value getters: numbers that stop before a comment, the
// logical window, bearings, key indexes, lists and export codes.
#include "sections/mde_file.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections::mde_file;

// Tests the functions that pick one value out of a settings record. Each test builds a record,
// points the getter at a position in it and compares the value, the status and, for some faults,
// the message shown. Positions are counted from 1. The result variables start with a value that
// cannot pass for the right answer or that must survive a failure, so a getter that wrongly writes
// or fails to write is noticed.
class Getters : public SectionTest {};

// Value start: the position after the first "=".
int32_t after_eq(const std::string& r) { return static_cast<int32_t>(r.find('=')) + 2; }

TEST_F(Getters, RealsAndIntegers) {
    struct c {
        std::string rec;
        float want;
        int32_t status;
    };
    // Status 1 means that no number was there at all, status 2 that something with a digit in it
    // could not be read. In both cases v keeps its 7. A comma or the text of a trailing comment
    // ends the number.
    const c reals[] = {
        {"$PANTERO: XScale =  0.1000E+05   Horizontal scale  (plot X-axis)", 10000.0f, 0},
        {"$PANTERO: YSize = 12.5", 12.5f, 0},
        {"$PANTERO: YSize = abc", 7.0f, 1},
        {"$PANTERO: YSize = x1", 7.0f, 2},
        {"$PANTERO: YSize = -3.5e1, more", -35.0f, 0},
    };
    for (const auto& k : reals) {
        float v = 7.0f;
        int32_t st = 0;
        mde_get_real(k.rec, after_eq(k.rec), v, st);
        EXPECT_EQ(st, k.status) << k.rec;
        EXPECT_FLOAT_EQ(v, k.want) << k.rec;
    }
    EXPECT_TRUE(box_holds("ERROR: no number in \"$PANTERO: YSize = abc\""));
    EXPECT_TRUE(box_holds("ERROR reading number from \"$PANTERO: YSize = x1\""));

    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. The digits in the trailing "(0 to 3)"
    // must not be taken for the value.
    const std::pair<std::string, int32_t> ints[] = {
        {"$PANTERO: StnDec   =      2      # station-number decimals (0 to 3)", 2},
        {"$X = 2.5", 3}, {"$X = -2.5", -3}, {"$X = 7.4", 7}};
    for (const auto& [rec, want] : ints) {
        int32_t v = 0, st = 0;
        mde_get_integer(rec, after_eq(rec), v, st);
        EXPECT_EQ(st, 0) << rec;
        EXPECT_EQ(v, want) << rec;
    }
    int32_t big = 5, st = 0;
    // 9e12 is a valid number but beyond the int32_t limit of 2147483647, so it is refused and big
    // keeps its 5.
    mde_get_integer("$X = 9e12", 5, big, st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(big, 5);
}

TEST_F(Getters, LogicalWindow) {
    // Only the start of the value is looked at: a yes after six blanks counts, one after eight
    // comes too late, and the "not" in a later comment has no effect. Within that window a leading
    // no does not decide, as "no, not" shows.
    const std::pair<std::string, bool> cases[] = {
        {"yes", true},  {"Yes", true},     {"TRUE", true}, {".T.", true},  {"1", true},
        {"no, not", true}, {"no", false}, {"FALSE", false}, {"0", false}, {"off", false},
        {"        yes", false}, {"      yes    Draw line", true}, {"      no     Do not draw line", false}};
    for (const auto& [value, want] : cases) {
        // No blank follows the "=" here, because the blanks in the table are counted from that
        // point.
        const std::string rec = "$PANTERO: DrawTopo =" + value;
        bool b = !want;
        mde_get_logical(rec, after_eq(rec), b);
        EXPECT_EQ(b, want) << value;
    }
}

TEST_F(Getters, Azimuths) {
    // Quadrant bearings are measured from north or south towards east or west: S30E is 180 - 30 =
    // 150 and N30W is 360 - 30 = 330. Lower case and inner blanks are accepted.
    const std::pair<std::string, float> good[] = {{"NORTH", 0},  {"WEST", 270}, {"SW", 225},     {"S30E", 150},
                                                  {"N30W", 330}, {"S00W", 180}, {"123.5", 123.5f}, {"n 05 w", 355},
                                                  {"N45E", 45}};
    for (const auto& [value, want] : good) {
        const std::string rec = "$Line.Azimuth = " + value;
        float az = -1;
        int32_t st = 0;
        mde_get_azm(rec, after_eq(rec), az, st);
        EXPECT_EQ(st, 0) << value;
        EXPECT_FLOAT_EQ(az, want) << value;
    }
    // Refused are an angle above 90, a bearing that starts from east, a single-digit angle, an
    // empty value and a number followed by a word. az keeps its -1.
    for (const std::string value : {"N95E", "E45N", "N5E", "", "45 degrees"}) {
        const std::string rec = "$Line.Azimuth = " + value;
        float az = -1;
        int32_t st = 0;
        mde_get_azm(rec, after_eq(rec), az, st);
        EXPECT_EQ(st, 1) << value;
        EXPECT_FLOAT_EQ(az, -1) << value;
    }
    EXPECT_TRUE(box_holds("WARNING: could not reading bearing from"));
}

TEST_F(Getters, KeywordIndexes) {
    // The index is the number at the end of the key. 0 stands for a key without one and also for
    // one that cannot be read, such as "2b", which brings the warning as well.
    const std::pair<std::string, int32_t> cases[] = {
        {"$PANTERO: TBText3 = x", 3}, {"$PANTERO: TBText = x", 0}, {"$PANTERO: TBGLOSS12 = x", 12},
        {"$PANTERO: TBText2b = x", 0}};
    for (const auto& [rec, want] : cases) {
        int32_t n = -1;
        // The two positions are those of the ":" and the "=" themselves, and the key lies between
        // them.
        mde_get_keyword_index(rec, static_cast<int32_t>(rec.find(':')) + 1, static_cast<int32_t>(rec.find('=')) + 1, n);
        EXPECT_EQ(n, want) << rec;
    }
    EXPECT_TRUE(box_holds("WARNING: error while reading index number from:"));
    EXPECT_TRUE(box_holds("Keyword value will be added to end of array."));
}

TEST_F(Getters, ListsAndExportCodes) {
    // The list entries are tried in order and may match anywhere in the value, so "cm, not inch"
    // gives entry 1 although cm comes first in the text. The last value matches neither, which
    // leaves r at 9 with status 1.
    const std::pair<std::string, int32_t> units[] = {{"inches", 1}, {"cm", 2}, {"cm, not inch", 1}, {"millimetres", 9}};
    for (const auto& [value, want] : units) {
        const std::string rec = "$PageUnits = " + value;
        int32_t r = 9, st = 0;
        mde_get_list(rec, after_eq(rec), 2, surfer_cfg::SPAGEUNIT, r, st, 4);
        EXPECT_EQ(r, want) << value;
        EXPECT_EQ(st, want == 9 ? 1 : 0) << value;
    }
    // 7 is the value set beforehand, so it marks the cases where nothing was recognised. PNG
    // behind a long stretch of blanks lies outside the part that is searched.
    const std::pair<std::string, int32_t> exports[] = {
        {"Surfer", 4}, {"GeoSoft grid", 5}, {"wmf", 2}, {"PNG", 3}, {"Printer", 1}, {"CSV", 7},
        {"                    PNG", 7}};
    for (const auto& [value, want] : exports) {
        const std::string rec = "$PANTERO: PlotExport =" + value;
        S.run_options.IEXPORT = 7;
        int32_t st = 0;
        // This getter takes the position of the "=" itself, one less than after_eq gives.
        mde_get_iexport(S, rec, static_cast<int32_t>(rec.find('=')) + 1, st);
        EXPECT_EQ(S.run_options.IEXPORT, want) << value;
        EXPECT_EQ(st, want == 7 ? 1 : 0) << value;
    }
    EXPECT_TRUE(box_holds("ERROR reading plot type from: \"$PANTERO: PlotExport =CSV\""));
}

}  // namespace
}  // namespace section_test
