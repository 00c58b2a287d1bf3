/*
 * Checks how records are cut into fields and how the small text helpers treat case, blanks, quotes
 * and odd bytes. Three splitters are compared: one that separates at blanks, tabs and commas, one
 * that separates at commas only, and one that takes its separators from the caller. The local
 * helpers run a splitter and keep just the fields it counted, so that tables of records can be
 * compared directly. The overflow case also follows a warning into the error file and the message
 * box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/str_util.h"
#include "tests/common/recording_screen.h"
#include "common_test_support.h"

using Fields = std::vector<std::string>;

namespace {

// Returns the first n fields, since the array itself can be longer than the count. n starts at -7,
// which is no valid count, so the splitter has to set it.
Fields parse(const std::string& rec, int32_t mfld = 64, std::size_t width = str_util::kAnyWidth) {
    Fields f;
    int32_t n = -7;
    str_util::str_parse_fld(rec, mfld, n, f, width);
    return Fields(f.begin(), f.begin() + n);
}

Fields csv(const std::string& rec, int32_t mfld = 64) {
    Fields f;
    int32_t n = -7;
    str_util::csv_to_fld(rec, mfld, n, f, log_file::shown);
    // The array always comes back with mfld entries, however few fields the record had.
    EXPECT_EQ(f.size(), static_cast<std::size_t>(mfld));
    return Fields(f.begin(), f.begin() + n);
}

}  // namespace

// A run of blanks or tabs is one separator, and blanks around a comma belong to it, so "a , , b"
// has one empty field and not three. A comma at the end closes a field without opening another:
// "a,b," gives two fields and "," gives one.
TEST(StrParseFld, SeparatorsAndEmptyFields) {
    struct Case { std::string rec; Fields want; };
    const Case cases[] = {
        {"1, 2,3", {"1", "2", "3"}},
        {"1  2\t3", {"1", "2", "3"}},
        {"a,,b", {"a", "", "b"}},
        {"a , , b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},
        {",", {""}},
        {"   ", {}},
        {"", {}},
        {"  lead   trail  ", {"lead", "trail"}},
        {"\t1 2", {"1", "2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.rec), c.want) << "record '" << c.rec << "'";
}

// Separators inside double quotes are ordinary text. Quotes at the ends of a field vanish, while
// inner ones turn into blanks, as in ab"c d"e, which reads "ab c d e".
TEST(StrParseFld, QuotesGroupAndVanish) {
    struct Case { std::string rec; Fields want; };
    const Case cases[] = {
        {"x \"two words\" y", {"x", "two words", "y"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"1,5\"", {"1,5"}},
        {"ab\"c d\"e", {"ab c d e"}},
        {"a,\"b,c", {"a"}},  // never closed: the rest is passed over
        {"'single' quote", {"'single'", "quote"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.rec), c.want) << "record '" << c.rec << "'";
}

TEST(StrParseFld, LimitsOnCountAndWidth) {
    EXPECT_EQ(parse("1 2 3", 2), (Fields{"1", "2"}));
    EXPECT_EQ(parse("1 2 3", 0), Fields{});
    // The width shortens only the stored text; the splitter still passes over all of "abcdefgh"
    // before it finds "12".
    EXPECT_EQ(parse("abcdefgh 12", 64, 4), (Fields{"abcd", "12"}));
    // The cut comes before the quotes go, so a quote counts towards the width.
    EXPECT_EQ(parse("\"abcdef\"", 64, 4), (Fields{"abc"}));

    // A larger array is blanked in full, beyond mfld too.
    Fields f(10, "old");
    int32_t n = 0;
    str_util::str_parse_fld("a b", 3, n, f);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(f.size(), 10u);
    for (std::size_t i = 2; i < f.size(); ++i) EXPECT_EQ(f[i], "") << i;
}

class CsvToFld : public common_test::CommonTest {};

// A blank does not separate here, so "b c" stays one field; blanks and tabs at the ends of a field
// are still removed.
TEST_F(CsvToFld, CommaOnlySplitting) {
    struct Case { std::string rec; Fields want; };
    const Case cases[] = {
        {"a, b c ,d", {"a", "b c", "d"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {"\"x,y\",w", {"x,y", "w"}},
        {"\ta\t,b", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(csv(c.rec), c.want) << "record '" << c.rec << "'";
}

TEST_F(CsvToFld, TooManyFieldsAreDroppedWithAWarning) {
    common_test::ScratchDir dir;
    common_test::RecordingScreen screen;
    EXPECT_EQ(log_file::log_initialize("temtest"), 0);

    EXPECT_EQ(csv("1,2,3", 3), (Fields{"1", "2", "3"}));
    // This check has to come before the overflowing call: the error file does not exist until
    // something is reported.
    EXPECT_FALSE(std::filesystem::exists(dir.file("temtest.err")));

    EXPECT_EQ(csv("1,2,3,4", 3), (Fields{"1", "2", "3"}));
    const auto err = common_test::read_lines(dir.file("temtest.err"));
    // The first two lines are the program heading and a blank one, so the warning starts at index
    // 2.
    ASSERT_EQ(err.size(), 4u);
    EXPECT_EQ(err[2], " WARNING: more than 3 columns in csv file.");
    EXPECT_EQ(err[3], " Extra columns will be dropped.");
    const auto& boxes = screen.boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "WARNING: more than 3 columns in csv file.\rExtra columns will be dropped.");
}

TEST(StrToFld, CallerSeparators) {
    Fields f;
    int32_t n = 0;
    str_util::str_to_fld("12:30:5", ":", 3, n, f, log_file::shown);
    EXPECT_EQ(Fields(f.begin(), f.begin() + n), (Fields{"12", "30", "5"}));
    // Each character of the separator text counts by itself, in whatever order it is given.
    str_util::str_to_fld("1;2,3", ",;", 128, n, f, log_file::shown);
    EXPECT_EQ(Fields(f.begin(), f.begin() + n), (Fields{"1", "2", "3"}));
    // Only the colon separates, so the blank in "N 45" survives, and the quotes protect the second
    // colon.
    str_util::str_to_fld("N 45:\"a:b\"", ":", 3, n, f, log_file::shown, 16);
    EXPECT_EQ(Fields(f.begin(), f.begin() + n), (Fields{"N 45", "a:b"}));
}

TEST(StrTextHelpers, CaseBlanksQuotesBytesAndMaps) {
    using str_util::str_upcase;
    EXPECT_EQ(str_upcase("abc-xyz 1"), "ABC-XYZ 1");
    EXPECT_EQ(str_upcase("\xe9t\xe9"), "\xe9T\xe9");  // bytes above 127 stay
    EXPECT_EQ(str_util::str_downcase("MiXed Z9"), "mixed z9");
    EXPECT_EQ(str_util::str_squish(" a b\tc"), "abc");
    EXPECT_EQ(str_util::str_squish("N 45 E"), "N45E");

    struct Strip { std::string in, out; };
    for (const Strip& c : {Strip{"\"abc\"", "abc"}, Strip{"a\"b", "a b"},
                           Strip{"it's", "it's"}, Strip{"\t x", "x"}}) {
        // The helper changes its argument in place, hence the copy of the constant input.
        std::string s = c.in;
        str_util::str_strip_quotes(s);
        EXPECT_EQ(s, c.out) << c.in;
    }

    // The length is given because the text would otherwise end at the null byte when the string is
    // built.
    std::string nul("abc\0def", 7);
    str_util::str_trim_null_bytes(nul);
    EXPECT_EQ(nul, "abc");
    // The literal is split because "c" and "d" are hex digits and would be read as part of the
    // escape. The byte 0xC8 ends the text as a null does; the tab and 0x7F below do not.
    std::string high = "ab\xc8" "cd";
    str_util::str_trim_null_bytes(high);
    EXPECT_EQ(high, "ab");
    std::string ctl = "a\tb\x7f";
    str_util::str_trim_null_bytes(ctl);
    EXPECT_EQ(ctl, "a\tb\x7f");

    EXPECT_EQ(str_util::str_map("ab", "xy", "abba c"), "xyyx c");
    // When a character is listed twice, its first place decides: "a" becomes "x" and never "y".
    EXPECT_EQ(str_util::str_map("aa", "xy", "banana"), "bxnxnx");
    EXPECT_EQ(str_util::str_map("", "xy", "abc"), "abc");
}

TEST(StrPaddedTexts, TrailingBlanksNeverCount) {
    EXPECT_EQ(str_util::len_trim("ab  "), 2u);
    EXPECT_EQ(str_util::compare_padded("AMP", "AMP  "), 0);
    EXPECT_LT(str_util::compare_padded("AMP", "AMPS"), 0);    // blank sorts before S
    EXPECT_GT(str_util::compare_padded("AMP!", "AMP"), 0);  // "!" (33) after blank (32)
    EXPECT_LT(str_util::compare_padded("AM\x01", "AM"), 0);   // a control byte sorts before blank
    EXPECT_GT(str_util::compare_padded("\xe9", "z"), 0);       // bytes compare unsigned
    EXPECT_EQ(str_util::cut("abcdef  ", 4), "abcd");
    // The cut leaves "ab" and two blanks, and the blanks are dropped after it.
    EXPECT_EQ(str_util::cut("ab  cd", 4), "ab");
}
