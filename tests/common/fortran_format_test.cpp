// Expected texts follow the edit-descriptor rules of ISO/IEC 1539-1 (Fortran
// 2008, 10.7), with the exact binary value rounded to nearest, ties to even,
// and our overflow rule in place of asterisks.
#include "common/fortran_format.h"


#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fortran_format::value;
using fortran_format::write;

struct real_case {
    const char* fmt;
    double x;
    const char* expected;
};

TEST(FortranFormat, RealItemsFollowTheStandard) {
    const real_case cases[] = {
        // Fw.d: right-adjusted, rounded at d decimals, ties to even
        {"(F10.3)", 12.5, "    12.500"},
        {"(F5.2)", 0.125, " 0.12"},
        {"(F5.2)", 0.375, " 0.38"},
        {"(F5.1)", 0.25, "  0.2"},
        {"(F5.1)", 0.35, "  0.3"},  // 0.35 is stored below the tie
        {"(F4.2)", 0.25, "0.25"},
        {"(F3.2)", 0.25, ".25"},  // the optional zero goes when the field is full
        {"(F4.2)", -0.25, "-.25"},
        {"(F6.3)", -0.0001, "-0.000"},  // rounds to zero and keeps its sign
        {"(F5.0)", 3.0, "   3."},
        {"(F5.0)", 2.5, "   2."},
        {"(F0.3)", 0.25, "0.250"},
        {"(F0.3)", 100.0, "100.000"},
        {"(F0.0)", -7.5, "-8."},
        {"(F14.10)", static_cast<double>(0.1f), "  0.1000000015"},  // 4-byte value, exactly
        // Fw.d too wide: scientific form with max(1, w-7) decimals
        {"(F5.2)", 123456.0, "1.2E+05"},
        {"(F14.3)", 1.0e12, " 1.0000000E+12"},
        {"(F8.2)", -123456789.0, "-1.2E+08"},
        // Ew.d: 0.ddddE+xx, the zero kept when there is room
        {"(E12.4)", 1234.5, "  0.1234E+04"},
        {"(E10.4)", 1234.5, "0.1234E+04"},
        {"(E9.4)", 1234.5, ".1234E+04"},
        {"(E12.4)", 0.0, "  0.0000E+00"},
        {"(E12.4)", -1.0e-3, " -0.1000E-02"},
        {"(E12.4E3)", 1234.5, " 0.1234E+004"},
        {"(D12.4)", 1234.5, "  0.1234D+04"},
        // scale factor with E: k digits before the point (0 < k < d+2) or |k| zeros after it
        {"(1P,E12.4)", 1234.5, "  1.2345E+03"},
        {"(2P,E12.4)", 1234.5, "  12.345E+02"},
        {"(-1P,E12.4)", 1234.5, "  0.0123E+05"},
        {"(1PE12.4)", 1234.5, "  1.2345E+03"},
        // ESw.d and ESw.dEe
        {"(ES12.4)", 1234.5, "  1.2345E+03"},
        {"(ES12.4)", 0.0, "  0.0000E+00"},
        {"(ES12.4)", 9.99995e-3, "  1.0000E-02"},  // stored above the tie: carries into the exponent
        {"(ES12.4)", 1.0e100, " 1.0000E+100"},  // a three-digit exponent keeps its letter
        {"(ES12.4E3)", 1234.5, " 1.2345E+003"},
        {"(ES12.4E1)", 1234.5, "   1.2345E+3"},
        {"(ES12.4E1)", 1.0e10, "  1.0000E+10"},  // exponent too wide for e: more digits
        {"(ES9.1)", 2.0e15, "  2.0E+15"},
        {"(ES6.1)", -2.0e-300, "-2.0E-300"},
        // 1P,Gw.dEe: fixed point with d significant digits and e+2 blanks, else scientific
        {"(1P,G14.4E1)", 1.0e-5, "     1.0000E-5"},
        {"(1P,G14.4E1)", 123.456, "      123.5   "},
        {"(1P,G14.4E1)", 0.1, "     0.1000   "},
        {"(1P,G14.4E1)", 9999.4, "      9999.   "},
        {"(1P,G14.4E1)", 9999.6, "     9.9996E+3"},  // rounds to 10**d: scientific, d+1 digits with 1P
        {"(1P,G14.4E1)", 0.099996, "     0.1000   "},  // rounds up into the fixed range
        {"(1P,G14.4E1)", 0.0, "      0.000   "},
        {"(1P,G14.4E1)", 1.0e10, "    1.0000E+10"},
        {"(1P,G14.4E1)", -2.5e-12, "   -2.5000E-12"},
        {"(1P,G15.7)", 150000000.0, "  1.5000000E+08"},
        {"(1P,G12.5)", 123456.0, " 1.23456E+05"},
        // plain Gw.d
        {"(G10.4)", 1.0e5, "0.1000E+06"},
        {"(G12.4)", 0.5, "  0.5000    "},
        {"(G10.3)", 9.9996, "  10.0    "},
        {"(G10.3)", 0.0999, " 0.999E-01"},
        {"(G10.3)", 999.6, " 0.100E+04"},
        // sign control
        {"(SP,F6.2)", 1.5, " +1.50"},
        {"(SP,ES10.2)", 1.5, " +1.50E+00"},
        {"(SP,F6.2,SS,F6.2)", 1.5, " +1.50"},
    };
    for (const auto& c : cases) {
        auto got = write(c.fmt, {c.x});
        ASSERT_TRUE(got.has_value()) << c.fmt << " " << c.x;
        EXPECT_EQ(*got, c.expected) << c.fmt << " of " << c.x;
    }
}

TEST(FortranFormat, NonFiniteRealsAreNamed) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(*write("(F10.3)", {nan}), "       NaN");
    EXPECT_EQ(*write("(F10.3)", {inf}), "  Infinity");
    EXPECT_EQ(*write("(ES8.1)", {-inf}), "    -Inf");
    EXPECT_EQ(*write("(F2.1)", {inf}), "Inf");
    EXPECT_EQ(*write("(F0.1)", {-inf}), "-Infinity");
}

TEST(FortranFormat, IntegerLogicalAndTextItems) {
    struct int_case {
        const char* fmt;
        long long v;
        const char* expected;
    };
    const int_case cases[] = {
        {"(I6)", 42, "    42"},
        {"(I6.4)", -42, " -0042"},
        {"(I2.2)", 5, "05"},
        {"(I2.2)", -5, "-5"},  // too wide for I2.2: all the digits, no asterisks
        {"(I3)", 12345, "12345"},
        {"(I0)", -2147483648LL, "-2147483648"},
        {"(I0)", std::numeric_limits<long long>::min(), "-9223372036854775808"},
        {"(I5.0)", 0, "     "},
        {"(SP,I4)", 7, "  +7"},
        {"(G5.2)", 12, "   12"},
    };
    for (const auto& c : cases) {
        auto got = write(c.fmt, {c.v});
        ASSERT_TRUE(got.has_value()) << c.fmt;
        EXPECT_EQ(*got, c.expected) << c.fmt << " of " << c.v;
    }
    EXPECT_EQ(*write("(A,I0,A)", {"N", 45, "E"}), "N45E");
    EXPECT_EQ(*write("(A3)", {"abcdef"}), "abc");
    EXPECT_EQ(*write("(A5)", {"ab"}), "   ab");
    EXPECT_EQ(*write("(L3,L2)", {true, false}), "  T F");
}

TEST(FortranFormat, ListsRecordsLiteralsAndPositions) {
    EXPECT_EQ(*write("(3F5.1)", {1.0, 2.0, 3.0}), "  1.0  2.0  3.0");
    EXPECT_EQ(*write("(I3,2(1X,F4.1))", {1, 2.0, 3.0}), "  1  2.0  3.0");
    // values left at the end of the format: a new record from the last group
    EXPECT_EQ(*write("(2(I3,','))", {1, 2, 3}), "  1,  2,\n  3,");
    EXPECT_EQ(*write("('n=',I2,/,(F4.1))", {2, 1.0, 2.0}), "n= 2\n 1.0\n 2.0");
    EXPECT_EQ(*write("(I3/I3)", {1, 2}), "  1\n  2");
    EXPECT_EQ(*write("('x=',F5.2)", {1.25}), "x= 1.25");
    EXPECT_EQ(*write("('a''b',\"c\"\"d\")", {}), "a'bc\"d");
    EXPECT_EQ(*write("(I3,:,' tail')", {1}), "  1");
    EXPECT_EQ(*write("(I3,' tail')", {1}), "  1 tail");
    EXPECT_EQ(*write("(T5,I2)", {7}), "     7");
    EXPECT_EQ(*write("(I2,TL1,I2)", {11, 22}), "122");
    EXPECT_EQ(*write("(I1,3X,I1)", {1, 2}), "1   2");
    EXPECT_EQ(*write("(I1,3X)", {1}), "1");  // positioning alone writes nothing
    EXPECT_EQ(*write("(F10.3)", {}), "");
    // the scale factor stays in force and scales a later F item
    EXPECT_EQ(*write("(1P,E10.2,F6.1)", {1.0, 1.5}), "  1.00E+00  15.0");
    EXPECT_EQ(*write("(1p,g12.4e1)", {1.0e20}), "  1.0000E+20");
    EXPECT_EQ(*write(" ( F 10 . 3 ) ", {1.0}), "     1.000");
}

TEST(FortranFormat, BadFormatsAndMismatchedValuesFail) {
    const char* bad[] = {"abc", "F10.3", "(F10)", "(Q5)", "(F10.3", "F10.3)", "(I3,'abc)",
                         "(EN12.3)", "(E0.3)", "(2HAB)", "(0F5.1)", "(I3.4)", "(F10.3))", "()x"};
    for (const char* f : bad) {
        EXPECT_FALSE(fortran_format::valid(f)) << f;
        EXPECT_FALSE(write(f, {1.0}).has_value()) << f;
    }
    EXPECT_FALSE(write("(I5)", {1.5}).has_value());
    EXPECT_FALSE(write("(F5.1)", {3}).has_value());
    EXPECT_FALSE(write("(A)", {3.0}).has_value());
    EXPECT_FALSE(write("('abc')", {1}).has_value());  // no item to take the value
    EXPECT_FALSE(write("(3P,E10.1)", {1.0}).has_value());  // scale factor does not suit d
}

TEST(FortranFormat, ParsedFormatIsReusable) {
    auto f = fortran_format::format::parse("(F8.3,1X,I4)");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(*f->write({1.0, 2}), "   1.000    2");
    EXPECT_EQ(*f->write({-1.0, -2}), "  -1.000   -2");
}

}  // namespace

namespace {

// Edges the fuzzer of the formatter ran into: every text written reads back
// as a number, and no format can make the writer take without bound.
TEST(FortranFormat, EveryWrittenNumberReadsBackAndRecordsAreBounded) {
    EXPECT_EQ(*write("(F1.0)", {0.0}), "0");
    EXPECT_EQ(*write("(F1.0)", {0.3}), "0");
    EXPECT_EQ(*write("(F2.0)", {0.0}), "0.");
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(*write("(ES9.2)", {big}), "1.79E+308");
    EXPECT_EQ(*write("(ES9.2)", {-big}), "-1.79E+308");
    EXPECT_EQ(*write("(1P,G9.2)", {big}), "1.79E+308");
    EXPECT_EQ(*write("(ES9.2)", {1.7949e308}), "1.79E+308");  // rounds down anyway
    EXPECT_EQ(*write("(ES9.2)", {1.6e308}), "1.60E+308");
    for (const char* f : {"(F1.0)", "(F3.1)", "(ES9.2)", "(E9.1)", "(G8.1)", "(1P,G14.4E1)"}) {
        for (const double x : {0.0, -0.0, big, -big, 0.04, -0.04, 1.0E-300}) {
            const std::string t = *write(f, {x});
            char* end = nullptr;
            const double back = std::strtod(t.c_str(), &end);
            EXPECT_TRUE(std::isfinite(back)) << f << ' ' << x << " -> " << t;
            EXPECT_NE(t.find_first_of("0123456789"), std::string::npos) << f << ' ' << x << " -> " << t;
        }
    }
    EXPECT_FALSE(write("(100000(1000000X),A)", {"x"}).has_value());
    EXPECT_FALSE(write("(T1000000,A)", {"x"}).has_value());
    EXPECT_EQ(write("(T60000,A)", {"x"})->size(), 60000u);
}

}  // namespace
