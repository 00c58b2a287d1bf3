// Bearing, length, line-name, version and pitch conversions.
#include "common/missing_value.h"
#include "common/str_util.h"

#include "common_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace str_util;
// The tests pass this as the default and expect it back in the rows that fail, so those rows also
// prove that the default is stored on failure.
constexpr float kMissing = missing_value::FMISSING;

class StrConv : public common_test::CommonTest {};

// The codes are 0 for a value read, 1 for text that cannot be read and -1 for a missing field. A
// bearing counts from its first letter towards its last: S45E is 180 - 45 = 135, S45W is 180 + 45
// = 225 and N45W is 360 - 45 = 315.
TEST_F(StrConv, Azimuths) {
    struct Case {
        const char* text;
        float value;
        int32_t ierr;
    };
    // Plain numbers are not wrapped into 0 to 360, so 450 and -30 pass unchanged. Text after the
    // closing letter is ignored (N45E12 reads as 45), while a decimal point inside a bearing is
    // refused. An asterisk inside the text makes it missing, not unreadable, as in N4*E.
    const Case cases[] = {
        {"45", 45, 0}, {"450", 450, 0}, {"-30", -30, 0}, {"abc", kMissing, 1},
        {"N45E", 45, 0}, {"S45E", 135, 0}, {"S45W", 225, 0}, {"N45W", 315, 0}, {"n45e", 45, 0},
        {"N 45 E", 45, 0}, {"  N45E  ", 45, 0}, {"N05E", 5, 0}, {"N91E", kMissing, 1},
        {"N5E", 5, 0}, {"S5W", 185, 0}, {"N45E12", 45, 0}, {"N45.5E", kMissing, 1},
        {"N123E", kMissing, 1}, {"N45", kMissing, 1}, {"N45S", kMissing, 1},
        {"NE", 45, 0}, {"SW", 225, 0}, {"NORTH", 0, 0}, {"North", 0, 0}, {"WEST", 270, 0},
        {"W", 270, 0}, {"E", 90, 0}, {"S", 180, 0}, {"N", 0, 0}, {"1E2", kMissing, 1},
        // the two-word compass forms are read whole
        {"NORTHEAST", 45, 0}, {"NorthWest", 315, 0}, {"SOUTHEAST", 135, 0}, {"southwest", 225, 0},
        {"", kMissing, -1}, {"   ", kMissing, -1}, {"*", kMissing, -1}, {"N4*E", kMissing, -1},
    };
    for (const auto& c : cases) {
        float v = 0;
        // No row expects 9, so a call that leaves the code unset fails.
        int32_t ierr = 9;
        str_to_r4azimuth(c.text, kMissing, v, ierr);
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ierr, c.ierr) << '"' << c.text << '"';
    }
}

// Every azimuth written as a bearing reads back as its whole degrees.
TEST_F(StrConv, BearingsRoundTrip) {
    // Counting whole tenths and dividing keeps rounding errors from adding up over the sweep from
    // 0.0 to 359.9.
    for (int k = 0; k < 3600; ++k) {
        const float a = static_cast<float>(k) / 10.0f;
        const std::string text = str_write_brg(a);
        float back = -1;
        int32_t ierr = 9;
        str_to_r4azimuth(text, kMissing, back, ierr);
        ASSERT_EQ(ierr, 0) << a << " written " << text;
        EXPECT_EQ(back, std::round(back)) << a << " written " << text;
        // At the top of the sweep, 359.9 has to read back as 360. A writer that wrapped it to
        // north would give 0 and miss by far more than half a degree.
        EXPECT_LE(std::fabs(back - a), 0.5f) << a << " written " << text;
        // halves are the writer's to settle; every other azimuth reads back rounded
        if (std::fabs(a - std::floor(a) - 0.5f) > 1e-3f) {
            EXPECT_EQ(back, std::round(a)) << a << " written " << text;
        }
    }
}

// The units argument matters only when the text names no unit: with units 2, "100" is 100 feet, or
// 30.48 metres, but "100m" stays 100. Units 0 leaves the number alone, and 5 is converted like 2.
TEST_F(StrConv, Lengths) {
    struct Case {
        const char* text;
        int32_t units;
        float value;
        int32_t ierr;
    };
    const Case cases[] = {
        {"100", 1, 100, 0}, {"100", 2, 30.48f, 0}, {"100m", 2, 100, 0}, {"100 ft", 1, 30.48f, 0},
        {"100F", 1, 30.48f, 0}, {"100", 0, 100, 0}, {"100", 5, 30.48f, 0}, {"12 M", 2, 12, 0},
        {"12 meters", 2, 12, 0}, {"12 Metres", 2, 12, 0}, {"12feet", 1, 3.6576f, 0},
        {"12 foot", 1, 3.6576f, 0}, {"1.5E3", 1, 1500, 0}, {"-2.5 m", 2, -2.5f, 0},
        // only whole unit words that are metres or feet
        {"12 km", 1, kMissing, 1}, {"12km", 1, kMissing, 1}, {"12 fathoms", 1, kMissing, 1},
        {"m", 1, kMissing, 1}, {"12x3", 1, kMissing, 1}, {"*", 1, kMissing, -1},
        {"", 1, kMissing, -1},
    };
    for (const auto& c : cases) {
        float v = 0;
        int32_t ierr = 9;
        str_to_r4meters(c.text, c.units, kMissing, v, ierr);
        // Converted values are products such as 12 * 0.3048, so the comparison allows a few units
        // in the last place.
        EXPECT_FLOAT_EQ(v, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ierr, c.ierr) << '"' << c.text << '"';
    }
}

TEST_F(StrConv, LineNamesAndVersions) {
    struct Line {
        const char* text;
        float v4;
        int32_t e4;
        double v8;
        int32_t e8;
    };
    // Both readers return the same code, but their values differ for names without digits: LINE
    // and B leave the default in the real*4 result, while the real*8 one gets 11 and 1 along with
    // code 1. Only a leading asterisk means missing here, since L*10 still reads as 10. Reading
    // stops at the slash in L12/3.
    const Line lines[] = {
        {"L100", 100, 0, 100, 0}, {"100N", 100, 0, 100, 0}, {"L-5", -5, 0, -5, 0},
        {"10.5E", 10.5f, 0, 10.5, 0}, {"L 12", 12, 0, 12, 0}, {"L12/3", 12, 0, 12, 0},
        {"LINE", kMissing, 1, 11, 1}, {"B", kMissing, 1, 1, 1}, {"*L10", kMissing, -1, missing_value::DMISSING, -1},
        {"L*10", 10, 0, 10, 0}, {"", kMissing, -1, missing_value::DMISSING, -1}, {"L-", kMissing, 1, missing_value::DMISSING, 1},
    };
    for (const auto& c : lines) {
        float f = 0;
        double d = 0;
        int32_t ierr = 9;
        str_to_r4line(c.text, kMissing, f, ierr);
        EXPECT_EQ(f, c.v4) << c.text;
        EXPECT_EQ(ierr, c.e4) << c.text;
        str_to_r8line(c.text, missing_value::DMISSING, d, ierr);
        EXPECT_EQ(d, c.v8) << c.text;
        EXPECT_EQ(ierr, c.e8) << c.text;
    }
    struct Version {
        const char* text;
        int32_t value, ierr;
    };
    // The digits are joined and the points dropped, so 5.12k becomes 512 and 1.2.3 becomes 123.
    // Results therefore do not sort as versions: 3.5 gives 35, below the 107 of 1.07b. Eleven
    // digits overflow an int32 and give code 1, whereas text without digits gives the default with
    // code 0.
    const Version versions[] = {
        {"5.12k", 512, 0}, {"1.07b", 107, 0}, {"3.5", 35, 0}, {"1.2.3", 123, 0},
        {"12345678901", -7, 1}, {"abc", -7, 0}, {"TEM", -7, 0}, {"*5.12", -7, -1}, {" ", -7, -1},
    };
    for (const auto& c : versions) {
        int32_t v = 0, ierr = 9;
        str_to_i4version(c.text, -7, v, ierr);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(ierr, c.ierr) << c.text;
    }
}

TEST_F(StrConv, FieldFormsReportUnreadableFields) {
    // The directory has to exist before the log is initialized, because temtest.err is read back
    // from it below.
    common_test::ScratchDir dir;
    int32_t ierr = 0;
    ierr = log_file::log_initialize("temtest");

    float f = 0;
    // The default of 2 differs from the starting 0, so the check shows that the default was stored
    // and not that the variable was left alone.
    fld_to_r4meters(7, "TX.LOOP=12x3", "12x3", "Tx.Size", 1, 2.0f, f, ierr, log_file::shown);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(ierr, 1);
    fld_to_r4azimuth(8, "GRID.AZ=N95E", "N95E", "Grid.Azimuth", 0.0f, f, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    fld_to_r4pitch(9, "RX.PITCH=E45", "E45", "Rx.Pitch", 3.0f, f, ierr, log_file::shown);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(ierr, 1);
    int32_t v = 0;
    fld_to_i4version(10, "SURVEY.VERSION=123456789012", "123456789012", "Survey.Version", 1, v, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    double d = 0;
    // The real*8 form stores 11 instead of the default 0 and still reports an error, so a caller
    // has to look at the code and not only at the value.
    fld_to_r8line(11, "LINE=LINE", "LINE", "Line.Name", 0.0, d, ierr, log_file::shown);
    EXPECT_EQ(d, 11);
    EXPECT_EQ(ierr, 1);
    fld_to_r4line(12, "LINE=LINE", "LINE", "Line.Name", 0.0f, f, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    // readable fields and missing ones report nothing
    fld_to_r4azimuth(13, "rec", "abc*", "Grid.Azimuth", 0.0f, f, ierr, log_file::shown);
    EXPECT_EQ(ierr, -1);
    fld_to_r4pitch(14, "rec", "Down", "Rx.Pitch", 0.0f, f, ierr, log_file::shown);
    EXPECT_EQ(f, -90);
    EXPECT_EQ(ierr, 0);

    // The whole file is compared, so a stray line from records 13 or 14 would fail too. Each
    // report is a blank line, the message, the record number and the record, in the order of the
    // calls.
    const auto lines = common_test::read_lines(dir.file("temtest.err"));
    const std::vector<std::string> want = {
        " temtest v1.00a",
        " ",
        " ERROR reading real*4 Tx.Size value from 12x3",
        " Record number 7",
        " TX.LOOP=12x3",
        " ",
        " ERROR reading azimuth or bearing Grid.Azimuth value from N95E",
        " Record number 8",
        " GRID.AZ=N95E",
        " ",
        " ERROR reading pitch Rx.Pitch value from E45",
        " Record number 9",
        " RX.PITCH=E45",
        " ",
        " ERROR reading numeric Survey.Version value from 123456789012",
        " Record number 10",
        " SURVEY.VERSION=123456789012",
        " ",
        " ERROR reading numeric Line.Name value from LINE",
        " Record number 11",
        " LINE=LINE",
        " ",
        " ERROR reading numeric Line.Name value from LINE",
        " Record number 12",
        " LINE=LINE",
    };
    EXPECT_EQ(lines, want);
}

TEST_F(StrConv, Pitch) {
    struct Case {
        const char* text;
        float value;
        int32_t ierr;
    };
    // Words count by their first letter in either case: Upper and u read like Up, DN like down.
    // The default 5 matches no readable row, so a missing field cannot pass for a value.
    const Case cases[] = {
        {"Up", 90, 0}, {"down", -90, 0}, {"Hrz", 0, 0}, {"45", 45, 0}, {"-30.5", -30.5f, 0},
        {"Upper", 90, 0}, {"u", 90, 0}, {"DN", -90, 0}, {"  H", 0, 0}, {"*", 5, -1}, {"", 5, -1},
    };
    for (const auto& c : cases) {
        float v = 0;
        int32_t ierr = 9;
        fld_to_r4pitch(1, "rec", c.text, "Pitch", 5.0f, v, ierr, log_file::shown);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(ierr, c.ierr) << c.text;
    }
}

}  // namespace
