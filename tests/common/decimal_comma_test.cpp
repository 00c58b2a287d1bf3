// Numbers are written and read the same under every locale. Qt's
// application object sets the process locale from the environment, and in
// most of Europe and South America that has a decimal comma: the formatter,
// the free-format reader and the kit's own number texts must not follow it.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/str_util.h"
#include "kit/render/numbers.h"
#include "tests/common/decimal_comma.h"

namespace {

// Everything a number passes through, as text.
std::vector<std::string> number_texts() {
    std::vector<std::string> out;
    const std::vector<std::pair<const char*, double>> writes{
        {"(F12.3)", -1234.5625},     {"(1P,G14.4E1)", 102.36}, {"(ES12.4)", 1.0e-5},
        {"(F0.2)", 0.375},           {"(E14.5E3)", 6.02e23},   {"(G12.5)", 0.5},
        {"(F5.2)", 123456.0},        {"(ES9.2)", 1.7976931348623157e308},
        {"(1P,G14.7E1)", 16.6667f},  {"(F14.5)", 10.02}};
    for (const auto& [fmt, v] : writes) out.push_back(fortran_format::write(fmt, {v}).value_or("(failed)"));
    out.push_back(str_util::str_write_r4(156.25f, "(1P,G14.7E1)"));
    for (const char* t : {"1.5", "-2.5E-3", "1.0D+2", ".5", "1,5"}) {
        double v = 0;
        int32_t ierr = 0;
        str_util::str_to_r8(t, -1.0, v, ierr);
        out.push_back(std::to_string(ierr) + " " + fortran_format::write("(ES24.16)", {v}).value_or(""));
    }
    out.push_back(kit::render::fixed_text(2.5, 3));
    out.push_back(kit::render::general_text(1.5e8, 4));
    out.push_back(kit::render::general_text(0.25, 4));
    for (const char* t : {"2.75", "2,75", "-1e-3"}) {
        double v = 0;
        out.push_back(kit::render::read_double(t, v) ? kit::render::fixed_text(v, 4) : "unread");
    }
    return out;
}

TEST(DecimalComma, NumbersAreWrittenAndReadAsUnderC) {
    TEM_NEED_DECIMAL_COMMA();
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::vector<std::string> in_c = number_texts();
    ASSERT_NE(std::setlocale(LC_ALL, decimal_comma::kName), nullptr);
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    const std::vector<std::string> in_de = number_texts();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(in_de, in_c);
    // What they are, from C's printf and the formatter's rules.
    ASSERT_EQ(in_c.size(), 22u);
    EXPECT_EQ(in_c[0], "   -1234.562");
    EXPECT_EQ(in_c[1], "      102.4   ");
    EXPECT_EQ(in_c[3], "0.38");
    EXPECT_EQ(in_c[6], "1.2E+05");
    EXPECT_EQ(in_c[9], "      10.02000");
    EXPECT_EQ(in_c[10], "156.25");
    EXPECT_EQ(in_c[11], "0   1.5000000000000000E+00");
    EXPECT_EQ(in_c[15], "0   1.0000000000000000E+00");  // a comma ends a free-format item
    EXPECT_EQ(in_c[16], "2.500");
    EXPECT_EQ(in_c[17], "1.5E+08");
    EXPECT_EQ(in_c[18], "0.25");
    EXPECT_EQ(in_c[19], "2.7500");
    EXPECT_EQ(in_c[20], "unread");
}

}  // namespace
