// The formats the review's writers widen to keep a value's digits: each case
// written with the widened format and compared with the text a user would
// expect to get back.
#include <gtest/gtest.h>

#include <string>

#include "common/fortran_format.h"
#include "common/held_digits.h"

namespace {

struct held_case {
    float v;
    const char* format;
    const char* widened;  // the format the value is written with
    const char* text;     // what that writes
};

TEST(HeldDigits, FormatsShowEveryDigitTheValueHolds) {
    const held_case cases[] = {
        // Digits the format already shows: the format as it is.
        {25.0f, "(1P,G14.4E1)", "(1P,G14.4E1)", "      25.00   "},
        {1.0E-2f, "(ES10.4E1)", "(ES10.4E1)", " 1.0000E-2"},
        {3.0f, "(F7.1)", "(F7.1)", "    3.0"},
        // More digits than the format shows: one more in the width for each.
        {256.41f, "(1P,G14.4E1)", "(1P,G15.5E1)", "      256.41   "},
        {3.04f, "(F7.1)", "(F8.2)", "    3.04"},
        {0.0304f, "(F7.1)", "(F10.4)", "    0.0304"},
        {1.00001E-2f, "(ES10.4E1)", "(ES11.5E1)", " 1.00001E-2"},
        {8009.385f, "(ES12.5)", "(ES13.6)", " 8.009385E+03"},
        // A 4-byte value holds seven digits, not the nine of its exact binary value.
        {1.0f / 3.0f, "(ES9.2)", "(ES13.6)", " 3.333333E-01"},
        {-20.0625f, "(F12.3)", "(F13.4)", "     -20.0625"},
        // G in its exponent form shows the digits as E does: with 1P one
        // before the point and d after it, with 0P all d after it.
        {0.07654321f, "(1P,G14.4E1)", "(1P,G16.6E1)", "     7.654321E-2"},
        {2.4999995E-3f, "(1P,G10.4E1)", "(1P,G12.6E1)", " 2.499999E-3"},
        {1.234567E7f, "(1P,G14.4)", "(1P,G16.6)", "    1.234567E+07"},
        {0.07654321f, "(0P,G12.4E1)", "(0P,G15.7E1)", "   0.7654321E-1"},
        {0.1234567f, "(1P,G14.4E1)", "(1P,G17.7E1)", "     0.1234567   "},
        // Zero, and formats of other kinds, are left alone.
        {0.0f, "(F7.1)", "(F7.1)", "    0.0"},
        {12.5f, "(I8)", "(I8)", nullptr},
    };
    for (const held_case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.v));
        const std::string f = held_digits::format_for(c.v, c.format);
        EXPECT_EQ(f, c.widened);
        if (c.text) {
            EXPECT_EQ(fortran_format::write(f, {c.v}).value_or("?"), c.text);
        }
    }
}

// A record's value: the compact text of the widened format, also where the
// widened field is wider than the compact writer's 16 characters (a 7-digit
// loop area or frequency came out as "*").
TEST(HeldDigits, RecordValuesKeepTheirDigitsPastSixteenCharacters) {
    const struct {
        float v;
        const char* format;
        const char* text;
    } cases[] = {
        {10025.02f, "(1P,G14.4)", "10025.02"},
        {25.00125f, "(1P,G14.4E1)", "25.00125"},
        {100.0625f, "(1P,G14.4)", "100.0625"},
        {1.0E4f, "(1P,G14.4)", "1.0000E+04"},
        {0.07654321f, "(1P,G14.4)", "7.654321E-02"},
        {20.0f, "(F12.3)", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.v));
        EXPECT_EQ(held_digits::compact(c.v, c.format), c.text);
    }
}

}  // namespace
