/*
 * Checks the fuzzy match distance in both argument orders, ignoring ASCII case and trailing
 * blanks; a blank text is at distance 0 from anything.
 */
#include "common/str_util.h"

#include <gtest/gtest.h>

namespace {

TEST(StrFuzzy, RestrictedEditDistance) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // CA to ABC costs 3 because a swapped pair may not be edited again; CA, AC, ABC would cost 2.
    const Case cases[] = {
        {"abc", "ACB", 1},        {"STATION", "STATOIN", 1}, {"RECEIVER", "reciever", 1},
        {"LOOP", "pool", 2},      {"EASTING", "NORTHING", 4}, {"CA", "ABC", 3},  // not 2
        {"AB  ", "ab", 0},        {" AB", "AB", 1},           {"LINE", "Line 2", 2},
        {"EAST", "Easting", 3},   {"ABC", "DEF", 3},          {"", "DEF", 0},
        {"   ", "DEF", 0},        {"", "", 0},                {"a\xe9", "A\xc9", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_util::istr_fuzzy_match(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(str_util::istr_fuzzy_match(c.b, c.a), c.expected) << c.b << " / " << c.a;
    }
}

}  // namespace
