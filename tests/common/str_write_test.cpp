/*
 * Checks the writers that turn values into short texts for files and screens. Real writers take a
 * Fortran format, drop needless zeros and blanks, and give an asterisk for a missing value or an
 * unusable format. The other writers have fixed rules for coordinates, integers, bearings, pitch
 * angles and NMEA degrees. Each case compares the exact text, so sign, padding and rounding all
 * count.
 */
#include "common/missing_value.h"
#include "common/str_util_conv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace str_util;

// The format gives a first text that is then made compact: 12.5 in F12.3 is 12.500 behind blanks
// and ends as "12.5". A value too wide for its field is rewritten in scientific form with as many
// digits as fit, and a text beyond 16 characters becomes an asterisk.
TEST(StrWrite, RealWriterCompactsFormattedText) {
    struct Case {
        double x;
        const char* fmt;
        const char* expected;
    };
    const Case cases[] = {
        {missing_value::DMISSING, "(F12.3)", "*"},
        {missing_value::DSET_ABOVE, "(F12.3)", "*"},  // the threshold itself is missing
        {12.5, "(F12.3)", "12.5"},
        {100.0, "(F0.3)", "100"},
        {0.25, "(F0.3)", "0.25"},
        {-0.25, "(F0.3)", "-0.25"},
        {0.0, "(F0.3)", "0"},
        {-0.0001, "(F10.3)", "-0"},
        {1.0e-5, "(1P,G14.4E1)", "1.0000E-5"},  // exponent forms keep their zeros
        {123.456, "(1P,G14.4E1)", "123.5"},
        {0.5, "(F3.2)", "0.5"},  // ".50" gets its zero back
        {-0.5, "(F4.2)", "-0.5"},
        {123456.0, "(F5.2)", "1.2E+05"},  // too wide: scientific, not asterisks
        {1.0e10, "(1P,G14.4E1)", "1.0000E+10"},
        {1.0e-12, "(1P,G14.4E1)", "1.0000E-12"},
        {1.0, "(F20.3)", "*"},  // more than 16 characters
        {1.0e20, "(F16.3)", "1.000000000E+20"},
        {-1.0e20, "(F8.3)", "-1.0E+20"},
        {1.0, "no format", "*"},
        {1.0, "(I5)", "*"},  // item does not suit a real
        {1.0, "(F5.1/F5.1)", "*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_write_r8(c.x, c.fmt), c.expected) << c.fmt << " of " << c.x;
    }
    // A value that is not a number is written like a missing one.
    EXPECT_EQ(str_write_r8(std::nan(""), "(F10.3)"), "*");
    EXPECT_EQ(str_write_r4(missing_value::FMISSING, "(F10.3)"), "*");
    EXPECT_EQ(str_write_r4(missing_value::FSET_ABOVE, "(F10.3)"), "*");
    // Ten decimals show the 4-byte value itself, which lies slightly above 0.1.
    EXPECT_EQ(str_write_r4(0.1f, "(F14.10)"), "0.1000000015");
    EXPECT_EQ(str_write_r4(2.5f, "(1P,G14.4E1)"), "2.5");
}

// The result starts at the left and is padded to the old length. Zeros go only behind a decimal
// point, so "100" stays, and texts with an exponent are left alone. A bare point, with or without
// a minus, becomes "0".
TEST(StrWrite, TrimZeros) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"12.500  ", "12.5    "}, {"12.     ", "12      "}, {"100     ", "100     "},
        {"1.500E+03 ", "1.500E+03 "}, {"  3.000 ", "3       "}, {".   ", "0   "},
        {"-.  ", "0   "}, {"-0.000  ", "-0      "}, {"0.000 ", "0     "},
        {"12.500", "12.500"},  // a number that fills the text keeps its zeros
    };
    for (const auto& c : cases) {
        const std::string got = str_trim0(c.in);
        EXPECT_EQ(got, c.out) << '"' << c.in << '"';
        // Callers get back a text of the same length, blanks included.
        EXPECT_EQ(got.size(), std::string(c.in).size());
    }
}

TEST(StrWrite, Coordinates) {
    // Ordinary coordinates get three decimals; larger ones switch to seven decimals with an
    // exponent, and the largest to one decimal.
    EXPECT_EQ(str_write_xyzr4(1234.5678f), "1234.568");
    EXPECT_EQ(str_write_xyzr8(1234.5678), "1234.568");
    EXPECT_EQ(str_write_xyzr4(150000000.0f), "1.5000000E+08");
    EXPECT_EQ(str_write_xyzr8(150000000.0), "1.5000000E+08");
    EXPECT_EQ(str_write_xyzr4(2.0e15f), "2.0E+15");
    EXPECT_EQ(str_write_xyzr8(2.0e15), "2.0E+15");
    // The switch to the shortest form falls between these two neighbours. The upper one,
    // 999999986991104, is the 4-byte real nearest to 1E15.
    EXPECT_EQ(str_write_xyzr8(999999986991103.0), "9.9999999E+14");
    EXPECT_EQ(str_write_xyzr8(999999986991104.0), "1.0E+15");
    EXPECT_EQ(str_write_xyzr4(missing_value::FMISSING), "*");
    // A large negative value is still a number and not a missing one.
    EXPECT_EQ(str_write_xyzr4(-9.8e31f), "-9.8E+31");
    EXPECT_EQ(str_write_xyzr8(std::nan("")), "*");
}

TEST(StrWrite, Integers) {
    EXPECT_EQ(str_write_i4(42), "42");
    EXPECT_EQ(str_write_i4(-7), "-7");
    EXPECT_EQ(str_write_i4(-2147483646), "*");
    EXPECT_EQ(str_write_i4(-2147483647 - 1), "*");
    // One above -2147483646, which is written as missing, and therefore the lowest value here that
    // gets digits.
    EXPECT_EQ(str_write_i4(-2147483645), "-2147483645");
    EXPECT_EQ(str_write_i4(2147483647), "2147483647");
    EXPECT_EQ(str_write_i4f22(5), "05");
    EXPECT_EQ(str_write_i4f22(0), "00");
    EXPECT_EQ(str_write_i4f22(-5), "**");  // the two-character field overflows
    EXPECT_EQ(str_write_i4f22(-1), "**");
    EXPECT_EQ(str_write_i4f22(-9), "**");
    // From -10 downwards the number is written at its full length, so only the negative one-digit
    // values overflow.
    EXPECT_EQ(str_write_i4f22(-10), "-10");
    EXPECT_EQ(str_write_i4f22(99), "99");
    EXPECT_EQ(str_write_i4f22(100), "100");
    EXPECT_EQ(str_write_i4f22(-2147483646), "*");
    // Sixteen characters are the limit; the next value has seventeen and gives an asterisk.
    EXPECT_EQ(str_write_i8(1234567890123456LL), "1234567890123456");
    EXPECT_EQ(str_write_i8(12345678901234567LL), "*");
    EXPECT_EQ(str_write_i8(-9223372036854775807LL), "*");
    EXPECT_EQ(str_write_i8(-123), "-123");
    EXPECT_EQ(str_write_l4(true), "Yes");
    EXPECT_EQ(str_write_l4(false), "No");
}

// The angle is measured from the nearer of north and south: 135 is 180 - 135 = 45 east of south,
// and 315 is 45 west of north. The axis names cover a small range above the axis but not below, so
// 90.4 is "East" and 89.6 is "N90E". Outside 0 to 360 a plain number shifted by one turn is
// written: -90 gives 270 and -400 gives -40.
TEST(StrWrite, Bearings) {
    struct Case {
        float a;
        const char* expected;
    };
    const Case cases[] = {
        {45, "N45E"}, {135, "S45E"}, {225, "S45W"}, {315, "N45W"}, {0, "North"}, {0.4f, "North"},
        {90, "East"}, {90.4f, "East"}, {180.2f, "South"}, {270, "West"}, {89.6f, "N90E"},
        // degrees in two digits so that the bearing reads back
        {0.6f, "N01E"}, {5, "N05E"}, {359.7f, "N00W"}, {175, "S05E"}, {185, "S05W"},
        {360, "0"}, {-90, "270"}, {-400, "-40"}, {missing_value::FMISSING, "*"},
    };
    for (const auto& c : cases) EXPECT_EQ(str_write_brg(c.a), c.expected) << c.a;
    EXPECT_EQ(str_write_brg(std::nanf("")), "*");
    EXPECT_EQ(str_write_brg(std::numeric_limits<float>::infinity()), "*");
}

// The words also cover angles slightly off: 90.3 is "Up", and 0.4 and -0.3 are both "Hrz". Just
// below 90 the number is written instead, so 89.6 gives "90". Halves round away from zero, 2.5 to
// 3 and -2.5 to -3.
TEST(StrWrite, Pitch) {
    struct Case {
        float p;
        const char* expected;
    };
    const Case cases[] = {
        {90, "Up"}, {90.3f, "Up"}, {-90, "Down"}, {0, "Hrz"}, {0.4f, "Hrz"}, {-0.3f, "Hrz"},
        {45, "45"}, {89.6f, "90"}, {180, "180"}, {2.5f, "3"}, {-2.5f, "-3"}, {missing_value::FMISSING, "*"},
        {1.0e30f, "*"},  // no whole number of that size
    };
    for (const auto& c : cases) EXPECT_EQ(str_write_pitch(c.p), c.expected) << c.p;
    EXPECT_EQ(str_write_pitch(std::nanf("")), "*");
}

// Whole degrees are followed directly by two-digit minutes with six decimals: 12.5 is 12 degrees
// and 30 minutes, hence "1230.000000". A full turn of 360 is still written, and anything beyond it
// on either side gives an asterisk.
TEST(StrWrite, NmeaDegrees) {
    struct Case {
        double d;
        const char* expected;
    };
    const Case cases[] = {
        {12.5, "1230.000000"}, {0.1, "006.000000"}, {360, "36000.000000"}, {360.5, "*"},
        {-360.5, "*"}, {-123.75, "-12345.000000"},
        {-0.5, "-030.000000"},  // the sign is kept below one degree
        {45.0 + 59.9999996 / 60.0, "4560.000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(str_write_nmea_r8deg(c.d), c.expected) << c.d;
}

}  // namespace
