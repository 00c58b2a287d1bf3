// Multi-key real index sorts and the bisection searches of sort_util.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "common/sort_util.h"

using sort_util::r4sort1_mkey;
using sort_util::r4sort_mkey;
using Perm = std::vector<int32_t>;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();

// Both permutations list 1-based record numbers in ascending key order. They differ where keys
// tie, because the heap sort does not keep tied records in input order. An empty heap list means
// that its result is not checked.
struct sort_case {
    const char* name;
    int32_t nkey;
    // The nkey values of a record lie next to each other, so record j starts at index (j - 1) *
    // nkey.
    std::vector<float> rra;  // records by columns
    Perm insertion, heap;
};

TEST(R4SortMkey, Cases) {
    // In the case decided by the second key, record 4 comes first with 0.5. Records 2 and 3 tie on
    // 1 and 1.0000005, so their second keys 5 and 3 put record 3 ahead, and record 1 comes last.
    const sort_case cases[] = {
        {"identical keys", 2, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {"three identical", 1, {5, 5, 5}, {1, 2, 3}, {2, 3, 1}},
        {"second key decides within tolerance", 2, {2, 1, 1, 5, 1.0000005f, 3, 0.5f, 9}, {4, 3, 2, 1}, {4, 3, 2, 1}},
        // 0.999999 precedes 1.0, but 1.0 does not precede 0.999999: both orders sort ascending
        {"tolerance of the first operand", 1, {1.0f, 0.999999f}, {2, 1}, {2, 1}},
        {"tolerance of the first operand, reversed", 1, {0.999999f, 1.0f}, {1, 2}, {1, 2}},
        {"NaN stays in place", 1, {3, nan_f, 1, 2}, {1, 2, 3, 4}, {}},
        {"one record", 3, {7, 8, 9}, {1}, {1}},
        {"no keys", 0, {}, {1, 2, 3, 4}, {2, 3, 4, 1}},
    };
    for (const auto& c : cases) {
        // Without keys rra is empty and tells nothing about the record count, which then comes
        // from the expected permutation.
        const int32_t n = c.nkey > 0 ? int32_t(c.rra.size()) / c.nkey : int32_t(c.insertion.size());
        Perm js(n, -1);
        r4sort_mkey(c.nkey, n, c.rra, js);
        EXPECT_EQ(js, c.insertion) << c.name;
        if (c.heap.empty()) continue;
        // Resetting to -1 keeps the insertion sort's result from passing as the heap sort's.
        js.assign(n, -1);
        r4sort1_mkey(c.nkey, n, c.rra, js);
        EXPECT_EQ(js, c.heap) << c.name;
    }
}

TEST(R4SortMkey, EmptyListLeavesPermutation) {
    Perm js{9, 9};
    std::vector<float> rra{1, 2};
    // A count of zero or below must return before the permutation is initialised, so the 9s
    // survive.
    r4sort_mkey(1, 0, rra, js);
    r4sort1_mkey(1, -2, rra, js);
    EXPECT_EQ(js, (Perm{9, 9}));
}

// Keys far apart (or exactly equal): the insertion sort is std::stable_sort,
// the heap sort some ascending order of the same records.
TEST(R4SortMkey, AgreesWithStableSort) {
    std::mt19937 gen(20261217);
    std::uniform_int_distribution<int> pick(0, 6);
    for (int trial = 0; trial < 20; ++trial) {
        const int32_t nkey = 1 + trial % 3, n = 1 + trial * 7;
        std::vector<float> rra(size_t(nkey) * n);
        // Seven values in steps of 0.25 are exact in binary, so two keys are either equal or far
        // outside the tolerance. So few values also make ties frequent, which exercises stability.
        for (float& v : rra) v = 0.25f * float(pick(gen)) - 0.5f;
        auto key = [&](int32_t j) {
            return std::vector<float>(rra.begin() + size_t(j - 1) * nkey, rra.begin() + size_t(j) * nkey);
        };
        Perm want(n);
        std::iota(want.begin(), want.end(), 1);
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
        Perm js(n);
        r4sort_mkey(nkey, n, rra, js);
        EXPECT_EQ(js, want) << trial;
        r4sort1_mkey(nkey, n, rra, js);
        // The heap order of ties is not fixed, so two properties are checked instead: the sorted
        // copy must be exactly 1 to n, and no record may have a smaller key than the one before
        // it.
        Perm seen = js;
        std::sort(seen.begin(), seen.end());
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[i], i + 1) << trial;
        for (int32_t i = 1; i < n; ++i) EXPECT_FALSE(key(js[i]) < key(js[i - 1])) << trial << " " << i;
    }
}

TEST(SearchI4, FoundAndUpper) {
    const std::vector<int32_t> list{1, 3, 5, 7};
    // An absent value gives found 0 and the position of the first greater element: 4 gives 3, and
    // 9 gives 5, one past the end. For a present value upper need not be the next position: 5 is
    // found at 3 with upper 5, although 7 stands at 4.
    struct search_case {
        int32_t value, found, upper;
    } cases[] = {{5, 3, 5}, {4, 0, 3}, {0, 0, 1}, {9, 0, 5}, {1, 1, 2}, {7, 4, 5}};
    for (const auto& c : cases) {
        int32_t found = -1, upper = -1;
        sort_util::search_i4(4, list, c.value, found, upper);
        EXPECT_EQ(found, c.found) << c.value;
        EXPECT_EQ(upper, c.upper) << c.value;
    }
    int32_t found = -1, upper = -1;
    sort_util::search_i4(0, list, 3, found, upper);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(upper, 1);
    // absent values: upper is the 1-based upper bound; present: an equal
    // element, with a greater one (or the end) at upper
    const std::vector<int32_t> runs{-4, -4, 0, 2, 2, 2, 8, 11};
    // The range runs past both ends and takes in gaps and repeated values.
    for (int32_t v = -6; v <= 12; ++v) {
        sort_util::search_i4(8, runs, v, found, upper);
        // The library offset is 0-based, hence the + 1: for v = 1 the first greater element has
        // index 3, so upper is 4.
        auto ub = int32_t(std::upper_bound(runs.begin(), runs.end(), v) - runs.begin()) + 1;
        if (std::binary_search(runs.begin(), runs.end(), v)) {
            // This has to be an ASSERT, since found = 0 would make the next line index before the
            // start.
            ASSERT_GE(found, 1);
            EXPECT_EQ(runs[found - 1], v);
            EXPECT_GT(upper, found);
            EXPECT_TRUE(upper == 9 || runs[upper - 1] > v) << v;  // the bracket's upper end
        } else {
            EXPECT_EQ(found, 0) << v;
            EXPECT_EQ(upper, ub) << v;
        }
    }
}

TEST(SearchSn, BlankPaddedByteOrder) {
    // The shorter string compares as if padded with blanks, so BETA matches with or without
    // trailing ones. ALPHAB falls after ALPHA because a blank precedes B.
    const std::vector<std::string> words{"ALPHA", "BETA ", "GAMMA"};
    struct search_case {
        std::string value;
        int32_t found, upper;
    } cases[] = {
        {"BETA  ", 2, 4}, {"BETA", 2, 4}, {"beta", 0, 4},    // every capital precedes every small letter
        {" BETA", 0, 1},  {"GAMMA", 3, 4}, {"ALPHAB", 0, 2},  // leading blanks count
        {"B", 0, 2},
    };
    for (const auto& c : cases) {
        int32_t found = -1, upper = -1;
        sort_util::search_sn(3, words, c.value, found, upper);
        EXPECT_EQ(found, c.found) << '"' << c.value << '"';
        EXPECT_EQ(upper, c.upper) << '"' << c.value << '"';
    }
    const std::vector<std::string> high{"A", "\xe9t\xe9"};  // bytes above 127 sort last
    int32_t found, upper;
    // Compared as signed chars, the byte 0xE9 would be negative and sort before z, giving upper 3
    // instead of 2.
    sort_util::search_sn(2, high, "z", found, upper);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(upper, 2);
}

}  // namespace
