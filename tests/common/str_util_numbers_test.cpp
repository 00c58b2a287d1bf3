/*
 * Checks how text becomes numbers, logicals and indexes, in three layers. The item readers take
 * the first item of a text and only say whether it could be read. The str_to functions add a
 * status, 0 for read, -1 for missing and 1 for unreadable, and fall back on a default unless the
 * status is 0. The fld_to functions further report an unreadable field, together with its record,
 * in the error file. Tables of texts drive the first two layers, and the fixture cases compare the
 * file written by the third.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/missing_value.h"
#include "common/str_util.h"
#include "common_test_support.h"

namespace {
constexpr float kMiss = missing_value::FMISSING;
}

// List-directed input of a Fortran compiler is the outside reference for the
// forms the readers of the system's files meet.
TEST(FreeFormatReader, ReadsTheFirstItemOnly) {
    // value counts only where ok is true. A blank, comma or slash ends the item, so "3/4" reads 3,
    // but a comma or slash in front leaves no item to read. A malformed item such as "1.2.3" is
    // refused whole, not read up to the fault.
    struct Case { const char* text; bool ok; double value; };
    const Case reals[] = {
        {"12 m", true, 12}, {"1,5", true, 1}, {"3/4", true, 3}, {"1.5D3", true, 1500},
        {"1.5d3", true, 1500}, {"1.5E3", true, 1500}, {"-.5", true, -0.5}, {"5.", true, 5},
        {"2e-4", true, 2e-4}, {"+7", true, 7}, {"\t 8", true, 8}, {"1.5E+3", true, 1500},
        {"1.e2", true, 100},
        // unreadable forms
        {",5", false, 0}, {"/5", false, 0}, {"", false, 0}, {"  ", false, 0}, {"NAN", false, 0},
        {"100+50", false, 0}, {"0x1A", false, 0}, {"\"5\"", false, 0}, {".", false, 0},
        {"1e", false, 0}, {"1e+", false, 0}, {"-", false, 0}, {"1.2.3", false, 0},
        {"1E400", false, 0}, {"abc", false, 0},
    };
    for (const auto& c : reals) {
        // 99 is in none of the readable cases, so it proves that a failed read did not write.
        double d = 99;
        EXPECT_EQ(str_util::read_item_r8(c.text, d), c.ok) << c.text;
        EXPECT_EQ(d, c.ok ? c.value : 99) << c.text;  // untouched when unreadable
    }
}

TEST(FreeFormatReader, RealsRoundOnceToTheirType) {
    float f = 0;
    ASSERT_TRUE(str_util::read_item_r4("0.1", f));
    EXPECT_EQ(f, 0.1f);
    // Halfway between two floats after a double rounding would go wrong.
    ASSERT_TRUE(str_util::read_item_r4("1.00000005960464477539062500001", f));
    // The text lies just above the midpoint between 1 and the next float. Rounded to double first,
    // it would become that midpoint exactly and then go to the even neighbour, 1.
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    EXPECT_FALSE(str_util::read_item_r4("1E39", f));  // beyond 4-byte range
    ASSERT_TRUE(str_util::read_item_r4("-1E-50", f));  // below: the nearest it holds
    EXPECT_EQ(f, 0.0f);
    // Negative zero compares equal to zero, so the sign needs this check of its own.
    EXPECT_TRUE(std::signbit(f));
    ASSERT_TRUE(str_util::read_item_r4("1E-40", f));  // subnormal
    EXPECT_GT(f, 0.0f);
    double d = 0;
    // The same text failed as a 4-byte real above; the range is that of the target type.
    ASSERT_TRUE(str_util::read_item_r8("1E39", d));
    EXPECT_EQ(d, 1e39);
}

TEST(FreeFormatReader, Integers) {
    // The whole item must be an integer: "1.5", "1E3" and "12abc" fail, while "-12 m" ends at the
    // blank. 2147483648 is one beyond the 4-byte range and is refused, not wrapped.
    struct Case { const char* text; bool ok; int64_t value; };
    const Case cases[] = {
        {"42", true, 42}, {"+7", true, 7}, {"-12 m", true, -12}, {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL}, {"2147483648", false, 0}, {"1.5", false, 0},
        {"12abc", false, 0}, {"1E3", false, 0}, {",5", false, 0}, {"", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 99;
        EXPECT_EQ(str_util::read_item_i4(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
    }
    int64_t v8 = 0;
    EXPECT_TRUE(str_util::read_item_i8("9223372036854775807", v8));
    EXPECT_EQ(v8, std::numeric_limits<int64_t>::max());
    // One more than the largest 8-byte integer.
    EXPECT_FALSE(str_util::read_item_i8("9223372036854775808", v8));
}

TEST(StrToValue, StatusConvention) {
    // An asterisk makes a text missing even behind digits, so "3*1.5" is not taken as a repeat
    // count. A value is expected to be the default whenever ierr is not 0.
    struct Case { std::string text; float value; int32_t ierr; };
    const Case reals[] = {
        {"  12.5", 12.5f, 0}, {"", kMiss, -1}, {"*", kMiss, -1}, {"12*", kMiss, -1},
        {"3*1.5", kMiss, -1}, {"inf", kMiss, -1}, {"-INF", kMiss, -1}, {"Infinity", kMiss, -1},
        {"1.5e3", 1500.0f, 0}, {"abc", kMiss, 1}, {",5", kMiss, 1},
        {std::string(32, ' ') + "7", kMiss, 1},  // the digits start after the scratch
    };
    for (const auto& c : reals) {
        float v = 0;
        // 9 is no status, so each call has to set it.
        int32_t ierr = 9;
        str_util::str_to_r4(c.text, kMiss, v, ierr);
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        EXPECT_EQ(ierr, c.ierr) << "'" << c.text << "'";
        double d = 0;
        str_util::str_to_r8(c.text, missing_value::DMISSING, d, ierr);
        // The readable values in the table are exact in both types, which lets one column serve
        // the 4-byte and the 8-byte reader.
        EXPECT_EQ(d, c.ierr == 0 ? static_cast<double>(c.value) : missing_value::DMISSING) << c.text;
        EXPECT_EQ(ierr, c.ierr) << "'" << c.text << "'";
    }

    // "Info" counts as missing just as "INF" does, whereas "1.5" and a number beyond 4 bytes are
    // unreadable. Unlike the reals, an integer behind 32 blanks is still found.
    struct ICase { std::string text; int32_t value; int32_t ierr; };
    const ICase ints[] = {
        {"42", 42, 0}, {"+7", 7, 0}, {"1.5", 0, 1}, {"99999999999", 0, 1}, {"12 m", 12, 0},
        {"Info", 0, -1}, {"", 0, -1}, {"*", 0, -1},
        {std::string(32, ' ') + "7", 7, 0},  // integers read the whole text
    };
    for (const auto& c : ints) {
        int32_t v = 5, ierr = 9;
        str_util::str_to_i4(c.text, 0, v, ierr);
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        EXPECT_EQ(ierr, c.ierr) << "'" << c.text << "'";
    }
    int64_t v8 = 0;
    int32_t ierr = 0;
    // The number refused as a 4-byte integer above fits in 8 bytes.
    str_util::str_to_i8("99999999999", -1, v8, ierr);
    EXPECT_EQ(v8, 99999999999LL);
    EXPECT_EQ(ierr, 0);
}

TEST(StrToValue, Logicals) {
    // Words and numbers are both accepted, in any case: "10" is true, "0.5" false. "INF" is
    // unreadable here, not missing as it is for numbers, and the dotted form ".TRUE." is not
    // accepted.
    struct Case { const char* text; bool value; int32_t ierr; };
    const Case cases[] = {
        {"yes", true, 0}, {"Yes", true, 0}, {"TRUE", true, 0}, {"t", true, 0}, {"10", true, 0},
        {"  1", true, 0}, {"N", false, 0}, {"No", false, 0}, {"false", false, 0},
        {"0.5", false, 0}, {"maybe", true, 1}, {"*", true, -1}, {"", true, -1},
        {"INF", true, 1}, {".TRUE.", true, 1}, {"ON", true, 1},
    };
    for (const auto& c : cases) {
        bool v = false;
        int32_t ierr = 9;
        str_util::str_to_l4(c.text, true, v, ierr);  // default true shows where it is kept
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(ierr, c.ierr) << c.text;
    }
}

TEST(StrToValue, TrailingIndex) {
    // The last group of digits is the index, even with a letter behind it: "A1B2" gives 2 and
    // "CH12X" gives 12. Without digits the index is 1 with status -1; a group too large for 4
    // bytes also gives 1, but with status 1.
    struct Case { const char* key; int32_t index; int32_t ierr; };
    const Case cases[] = {
        {"XYZ3", 3, 0}, {"TX.UTM2", 2, 0}, {"CH[5]", 5, 0}, {"A1B2", 2, 0}, {"RX.XYZ8", 8, 0},
        {"CH12X", 12, 0}, {"XYZ", 1, -1}, {"TX.CENTER", 1, -1}, {"", 1, -1},
        {"CH99999999999", 1, 1},
    };
    for (const auto& c : cases) {
        int32_t i = 0, ierr = 9;
        str_util::str_to_i4index(c.key, i, ierr);
        EXPECT_EQ(i, c.index) << c.key;
        EXPECT_EQ(ierr, c.ierr) << c.key;
    }
}

// Separate from StrToValue because a fixture suite cannot share its name with plain TEST cases.
class FldToValue : public common_test::CommonTest {};

TEST_F(FldToValue, UnreadableFieldsAreReportedInThreeLines) {
    common_test::ScratchDir dir;
    int32_t ierr = 0;
    ierr = log_file::log_initialize("fld");
    const std::string rec = "17 12x 3";

    float f = 0;
    // The blanks behind the field and the name do not appear in the report, while the value falls
    // back on 2.5.
    str_util::fld_to_r4(17, rec, "12x   ", "TX.FREQ  ", 2.5f, f, ierr, log_file::shown);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(ierr, 1);
    int64_t i8 = 0;
    str_util::fld_to_i8(3, "a 1.5", "1.5", "NUMBER", -4, i8, ierr, log_file::shown);
    EXPECT_EQ(i8, -4);
    EXPECT_EQ(ierr, 1);
    bool b = false;
    // Logicals have their own wording in the report, which lists the accepted answers.
    str_util::fld_to_l4(4, "x maybe", "maybe", "Rx.On", true, b, ierr, log_file::shown);
    EXPECT_TRUE(b);
    EXPECT_EQ(ierr, 1);
    int32_t i4 = 0;
    str_util::fld_to_i4(5, "rec", "x", "N", 1, i4, ierr, log_file::shown);
    double d = 0;
    str_util::fld_to_r8(6, "rec", "y", "Z", 1.0, d, ierr, log_file::shown);

    // Missing values are no error and write nothing.
    str_util::fld_to_r8(7, "rec", "   ", "Z", 9.0, d, ierr, log_file::shown);
    // The default of 9.0 replaces the 1.0 left by the call before, so a missing field does store
    // its default.
    EXPECT_EQ(d, 9.0);
    EXPECT_EQ(ierr, -1);
    str_util::fld_to_i4(8, "rec", "INF", "N", 3, i4, ierr, log_file::shown);
    EXPECT_EQ(ierr, -1);

    // Seven calls give five reports, since the two missing values are silent. The heading comes
    // once, a blank line stands between reports, and both integer sizes are called "integer".
    const std::vector<std::string> want = {
        " temtest v1.00a", " ",
        " ERROR reading real*4 TX.FREQ value from 12x", " Record number 17", " 17 12x 3", " ",
        " ERROR reading integer NUMBER value from 1.5", " Record number 3", " a 1.5", " ",
        " ERROR reading Rx.On Yes/No, True/False or 1/0 response from maybe",
        " Record number 4", " x maybe", " ",
        " ERROR reading integer N value from x", " Record number 5", " rec", " ",
        " ERROR reading real*8 Z value from y", " Record number 6", " rec"};
    EXPECT_EQ(common_test::read_lines(dir.file("fld.err")), want);
}

// For this program the line with the record number is left out, so record 9 is not mentioned. The
// program is set before the log opens, as the heading shows its name.
TEST_F(FldToValue, LumdraReportsTwoLines) {
    prg::set(prg::id::lumdra);
    common_test::ScratchDir dir;
    int32_t ierr = 0;
    ierr = log_file::log_initialize("lumdra");
    float f = 0;
    str_util::fld_to_r4(9, "1 2 zz", "zz", "ELEV", 0.0f, f, ierr, log_file::shown);
    EXPECT_EQ(common_test::read_lines(dir.file("lumdra.err")),
              (std::vector<std::string>{" lumdra v1.00a", " ",
                                        " ERROR reading real*4 ELEV value from zz", " 1 2 zz"}));
}
