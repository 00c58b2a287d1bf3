// G editing at its switch-over points, against texts written by an
// independent Fortran compiler (gfortran, WRITE with the same format):
// whether the fixed or the exponent form is chosen is judged after rounding,
// and halves round to even on the exact binary value.
#include <gtest/gtest.h>

#include <string>

#include "common/fortran_format.h"

namespace {

// One value written under one format, with the text expected back. Leading blanks belong to the
// text, so the alignment within the field is compared too.
struct reference_case {
    const char* format;
    double value;
    const char* text;  // without the trailing blanks of the G fixed form
};

// The same twelve values run under each of the three formats. 9999.5 is an exact tie: at four
// digits it rounds to the even 10000, which no longer fits the fixed form, so G12.4 gives
// 0.1000E+05, while 9999.4 stays 9999. in fixed form. Under 1P the exponent form carries one digit
// more, hence 9.9995E+3. The values have enough digits to pin down one double each, which matters
// close to a tie.
constexpr reference_case kReference[] = {
        {"(1P,G14.4E1)", 0.00000000000000000E+00, "      0.000"},
        {"(1P,G14.4E1)", 9.99950000000000000E+03, "     9.9995E+3"},
        {"(1P,G14.4E1)", 9.99939999999999964E+03, "      9999."},
        {"(1P,G14.4E1)", 9.99950000000000000E+04, "     9.9995E+4"},
        {"(1P,G14.4E1)", 1.25000000000000000E-01, "     0.1250"},
        {"(1P,G14.4E1)", 3.75000000000000000E-01, "     0.3750"},
        {"(1P,G14.4E1)", 2.50000000000000000E+00, "      2.500"},
        {"(1P,G14.4E1)", -2.50000000000000000E+00, "     -2.500"},
        {"(1P,G14.4E1)", 9.99950000000000045E+02, "      1000."},
        {"(1P,G14.4E1)", 9.99950000000000045E+01, "      100.0"},
        {"(1P,G14.4E1)", 9.49999999999999956E-01, "     0.9500"},
        {"(1P,G14.4E1)", 9.99900000000000011E-01, "     0.9999"},
        {"(G12.4)", 0.00000000000000000E+00, "   0.000"},
        {"(G12.4)", 9.99950000000000000E+03, "  0.1000E+05"},
        {"(G12.4)", 9.99939999999999964E+03, "   9999."},
        {"(G12.4)", 9.99950000000000000E+04, "  0.1000E+06"},
        {"(G12.4)", 1.25000000000000000E-01, "  0.1250"},
        {"(G12.4)", 3.75000000000000000E-01, "  0.3750"},
        {"(G12.4)", 2.50000000000000000E+00, "   2.500"},
        {"(G12.4)", -2.50000000000000000E+00, "  -2.500"},
        {"(G12.4)", 9.99950000000000045E+02, "   1000."},
        {"(G12.4)", 9.99950000000000045E+01, "   100.0"},
        {"(G12.4)", 9.49999999999999956E-01, "  0.9500"},
        {"(G12.4)", 9.99900000000000011E-01, "  0.9999"},
        {"(1P,G10.3)", 0.00000000000000000E+00, "  0.00"},
        {"(1P,G10.3)", 9.99950000000000000E+03, " 1.000E+04"},
        {"(1P,G10.3)", 9.99939999999999964E+03, " 9.999E+03"},
        {"(1P,G10.3)", 9.99950000000000000E+04, " 1.000E+05"},
        {"(1P,G10.3)", 1.25000000000000000E-01, " 0.125"},
        {"(1P,G10.3)", 3.75000000000000000E-01, " 0.375"},
        {"(1P,G10.3)", 2.50000000000000000E+00, "  2.50"},
        {"(1P,G10.3)", -2.50000000000000000E+00, " -2.50"},
        {"(1P,G10.3)", 9.99950000000000045E+02, " 1.000E+03"},
        {"(1P,G10.3)", 9.99950000000000045E+01, "  100."},
        {"(1P,G10.3)", 9.49999999999999956E-01, " 0.950"},
        {"(1P,G10.3)", 9.99900000000000011E-01, "  1.00"},
};

TEST(FortranFormatReference, GEditingMatchesAnIndependentCompiler) {
    for (const auto& c : kReference) {
        const auto text = fortran_format::write(c.format, {c.value});
        // Stops at a format that yields no text, since the optional is dereferenced on the next
        // line.
        ASSERT_TRUE(text.has_value()) << c.format << " " << c.value;
        // Only trailing blanks go, so this test does not check how many the fixed form leaves. For
        // a text of blanks alone find_last_not_of returns npos, and adding 1 wraps to 0: the
        // result is an empty string that fails the comparison instead of throwing.
        const std::string trimmed = text->substr(0, text->find_last_not_of(' ') + 1);
        EXPECT_EQ(trimmed, c.text) << c.format << " " << c.value;
    }
}

}  // namespace
