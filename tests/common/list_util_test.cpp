/*
 * Checks the list helpers on whole numbers, reals and texts: appending without doubles, inserting
 * in order, exact and nearest search, and finding the interval of a value. A list is a vector
 * whose size is its capacity, with the count in use passed beside it and positions counted from 1,
 * 0 standing for no entry. Adding reports 1 for stored, 0 for already there and 2 for full.
 * Insertion starts from a remembered bracket, so results must not depend on where earlier calls
 * left it.
 */
#include "common/list_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace list_util;
using V = std::vector<int32_t>;
using S = std::vector<std::string>;

// The remembered bracket outlives a call; resetting on both sides keeps one test from steering the
// next.
class ListUtil : public ::testing::Test {
protected:
    void SetUp() override { list_util::reset(); }
    void TearDown() override { list_util::reset(); }
};

TEST_F(ListUtil, Append) {
    V list(3, -99);
    int32_t n = 0, pos = -1, st = -1;
    list_append_i4(4, n, list, pos, st);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(st, 1);
    list_append_i4(7, n, list, pos, st);
    list_append_i4(7, n, list, pos, st);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(st, 0);
    list_append_i4(9, n, list, pos, st);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(n, 3);
    // a full list takes nothing: the last entry keeps its value
    list_append_i4(5, n, list, pos, st);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(list, (V{4, 7, 9}));

    std::vector<float> f = {1.0f, 0};
    n = 1;
    // 1.0000001f is one float step above 1 and within the tolerance, so it counts as the entry
    // already there. A difference of exactly 100 steps of 2^-23 already makes a new value.
    list_append_r4(1.0000001f, n, f, pos, st);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(st, 0);
    list_append_r4(1.0f + 100 * std::ldexp(1.0f, -23), n, f, pos, st);  // the tolerance is strict
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(st, 1);

    S s(3);
    n = 0;
    list_append_sn("abc", n, s, pos, st);
    list_append_sn("ABC", n, s, pos, st);  // append compares case-sensitively
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(st, 1);
    list_append_sn("abc   ", n, s, pos, st);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(st, 0);
    list_append_sn("   ", n, s, pos, st);  // a blank text is added once
    EXPECT_EQ(pos, 3);
    // The list is full by now, yet the empty text gives 0 and not 2: an equal entry is looked for
    // before the lack of room matters.
    list_append_sn("", n, s, pos, st);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(st, 0);
    // line names cut to the list's width
    S lines(2);
    n = 0;
    list_append_sn("LINE_0123456789_A", n, lines, pos, st, 16);
    list_append_sn("LINE_0123456789_B", n, lines, pos, st, 16);
    EXPECT_EQ(lines[0], "LINE_0123456789_");
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(st, 0);
}

TEST_F(ListUtil, Insert) {
    struct Case {
        V list;
        std::size_t cap;
        int32_t value;
        V after;
        int32_t status;
    };
    const Case cases[] = {
        {{1, 3, 7}, 5, 5, {1, 3, 5, 7}, 1}, {{1, 3, 7}, 5, 3, {1, 3, 7}, 0},
        {{1, 3, 7}, 5, 0, {0, 1, 3, 7}, 1}, {{1, 3, 7}, 5, 8, {1, 3, 7, 8}, 1},
        {{1, 3, 7}, 3, 5, {1, 3, 7}, 2},  // full: nothing stored
        {{1, 3, 7}, 3, 9, {1, 3, 7}, 2},   {{}, 2, 4, {4}, 1},
    };
    for (int32_t start : {0, 1, 2, 3, 9}) {
        for (const auto& c : cases) {
            V list = c.list;
            list.resize(c.cap, -1);
            int32_t n = static_cast<int32_t>(c.list.size()), st = -1;
            // leave the remembered bracket somewhere else first
            V other = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
            int32_t n10 = 10, st10;
            // Each start is already among the ten entries, so this call only moves the bracket; 9
            // leaves it beyond the end of the lists in cases, which hold at most three entries.
            list_insert_i4(start, n10, other, st10);
            list_insert_i4(c.value, n, list, st);
            EXPECT_EQ(st, c.status);
            EXPECT_EQ(V(list.begin(), list.begin() + n), c.after);
        }
    }
    // sorted insertion of random values builds the sorted distinct list
    std::mt19937 rng(2);
    std::vector<double> d(64);
    int32_t n = 0, st;
    std::vector<double> want;
    for (int i = 0; i < 200; ++i) {
        // Multiples of 0.25 are exact and at most 50 differ, so the 64 places never run out and
        // plain equality is enough.
        const double x = static_cast<double>(rng() % 50) * 0.25;
        list_insert_r8(x, n, d, st);
        if (std::find(want.begin(), want.end(), x) == want.end()) want.push_back(x);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + n), want);
}

TEST_F(ListUtil, SearchNearestBracket) {
    const V list = {1, 3, 7};
    int32_t pos = -1;
    for (auto [x, want] : {std::pair{7, 3}, {1, 1}, {4, 0}, {3, 2}, {0, 0}, {8, 0}}) {
        list_search_i4(x, 3, list, pos);
        EXPECT_EQ(pos, want) << x;
    }
    list_search_i4(1, 0, list, pos);
    EXPECT_EQ(pos, 0);

    struct Near {
        int32_t x, pos, dist;
    };
    // Halfway, the lower entry wins: 5 is 2 from both 3 and 7 and gives position 2. Between
    // entries the distance has no sign (6 is 1 from 7); below the first entry it turns negative,
    // as for 0.
    for (const Near c : {Near{4, 2, 1}, {5, 2, 2}, {6, 3, 1}, {9, 3, 2}, {0, 1, -1}, {7, 3, 0}}) {
        int32_t d = 0;
        list_nearest_i4(c.x, 3, list, pos, d);
        EXPECT_EQ(pos, c.pos) << c.x;
        EXPECT_EQ(d, c.dist) << c.x;
    }
    int32_t d = 0;
    list_nearest_i4(4, 0, list, pos, d);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(d, 2147483646);
    float fd = 0;
    list_nearest_r4(4, 0, std::vector<float>{}, pos, fd);
    EXPECT_EQ(fd, 1.0e32f);

    struct Br {
        int32_t x, start, j, lower, upper;
    };
    // Beyond an end the far distance is twice the near one: 9 is 2 above 7, so 2 and 4. On an
    // entry the start decides the side: 7 from 0 ends in interval 2 with upper 0, from 3 in
    // interval 3 with lower 0.
    for (const Br c : {Br{4, 0, 2, 1, 3}, {4, 3, 2, 1, 3}, {9, 1, 3, 2, 4}, {0, 2, 0, -2, -1},
                       {1, 0, 0, -1, 0}, {7, 0, 2, 4, 0}, {7, 3, 3, 0, 1}}) {
        int32_t j = c.start, lo = 0, up = 0;
        list_bracket_i4(c.x, 3, list, j, lo, up);
        EXPECT_EQ(j, c.j) << c.x << " from " << c.start;
        EXPECT_EQ(lo, c.lower) << c.x;
        EXPECT_EQ(up, c.upper) << c.x;
    }
    double dlo, dup;
    int32_t j = 0;
    list_bracket_r8(7.5, 3, std::vector<double>{1, 3, 7}, j, dlo, dup);
    EXPECT_EQ(j, 3);
    EXPECT_EQ(dlo, 0.5);
    EXPECT_EQ(dup, 1.0);
    j = 5;
    list_bracket_r8(7.5, 0, std::vector<double>{}, j, dlo, dup);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(dlo, -1.0);
    EXPECT_EQ(dup, 0.0);
    // a NaN stays inside the list's range and is near no entry
    j = 2;
    list_bracket_r8(std::nan(""), 3, std::vector<double>{1, 3, 7}, j, dlo, dup);
    EXPECT_GE(j, 0);
    EXPECT_LE(j, 3);
    list_search_r8(std::nan(""), 3, std::vector<double>{1, 3, 7}, pos);
    EXPECT_EQ(pos, 0);
    double dd;
    list_nearest_r8(std::nan(""), 3, std::vector<double>{1, 3, 7}, pos, dd);
    EXPECT_GE(pos, 1);
    EXPECT_LE(pos, 3);
}

TEST_F(ListUtil, BracketAgreesWithUpperBoundFromAnyStart) {
    std::vector<float> v(100);
    for (int i = 0; i < 100; ++i) v[i] = static_cast<float>(i * i);
    std::mt19937 rng(4);
    int32_t j = 0;
    float lo, up;
    for (int t = 0; t < 500; ++t) {
        const float x = std::uniform_real_distribution<float>(-10, 10010)(rng);
        // Starts run from -10 to 109, so guesses outside 0 to 100 have to be accepted; in the
        // other rounds the search goes on from its last answer.
        if (t % 7 == 0) j = static_cast<int32_t>(rng() % 120) - 10;
        list_bracket_r4(x, 100, v, j, lo, up);
        EXPECT_EQ(j, std::upper_bound(v.begin(), v.end(), x) - v.begin()) << x;
    }
}

TEST_F(ListUtil, Texts) {
    S list = {"ABC", "XYZ", ""};
    int32_t n = 2, st = -1, pos = -1;
    list_insert_sn("Abc", n, list, st);  // its lower neighbour ABC is at fuzzy distance 0
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 2);
    list_search_sn("Abc", 2, list, pos);
    EXPECT_EQ(pos, 1);
    // Lower case sorts after XYZ, so the exact search has the wrong neighbour beside it and misses
    // ABC, while the nearest search below finds it at distance 0.
    list_search_sn("abc", 2, list, pos);
    EXPECT_EQ(pos, 0);
    int32_t d = -1;
    list_nearest_sn("abc", 2, list, pos, d);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(d, 0);
    // a blank text is at distance 0 from every entry
    list_insert_sn("  ", n, list, st);
    EXPECT_EQ(st, 0);
    list_search_sn("", 2, list, pos);
    EXPECT_EQ(pos, 1);
    list_nearest_sn(" ", 2, list, pos, d);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(d, 0);
    list_insert_sn("abc", n, list, st);  // orders after XYZ, no neighbour matches
    EXPECT_EQ(st, 1);
    EXPECT_EQ(list, (S{"ABC", "XYZ", "abc"}));
    list_nearest_sn("XYQ", 3, list, pos, d);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(d, 1);
    list_nearest_sn("x", 0, list, pos, d);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(d, 2147483646);
    int32_t j = 0, lo, up;
    // AAA lies before ABC and differs in two characters, hence -2, doubled to -4 on the open side.
    // ABD is one character from ABC and three from XYZ.
    list_bracket_sn("AAA", 3, list, j, lo, up);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(up, -2);
    EXPECT_EQ(lo, -4);
    list_bracket_sn("ABD", 3, list, j, lo, up);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(up, 3);
}

}  // namespace
