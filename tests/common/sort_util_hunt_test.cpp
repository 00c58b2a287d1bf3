// The hunt searches and the integer selection of sort_util, against the
// standard library's upper_bound and nth_element.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/sort_util.h"

namespace {

TEST(SortUtilHunt, WorkedValues) {
    // The same four values in both directions, because the search takes either order of table.
    const std::vector<float> up{1, 2, 4, 8}, down{8, 4, 2, 1};
    struct Case {
        float x;
        int32_t want;
    };
    // On an ascending table the result is the number of entries not greater than x: for x = 4
    // these are 1, 2 and 4, giving 3. Zero means before the first entry and 4 past the last.
    for (const Case c : {Case{4, 3}, Case{0.5f, 0}, Case{8, 4}, Case{9, 4}, Case{1, 1}, Case{3.9f, 2}})
        for (int32_t guess = -1; guess <= 6; ++guess) {
            // The incoming jlo is only a starting guess. Guesses of -1, 5 and 6 lie outside 0..4
            // and must still lead to the same answer.
            int32_t jlo = guess;
            sort_util::hunt_bracket_r4(4, up, c.x, jlo);
            EXPECT_EQ(jlo, c.want) << c.x << " from " << guess;
        }
    int32_t jlo = 1;
    sort_util::hunt_bracket_r4(4, down, 3.0f, jlo);
    EXPECT_EQ(jlo, 2);
    jlo = 3;
    sort_util::hunt_bracket_r4(4, down, 4.0f, jlo);
    EXPECT_EQ(jlo, 1);  // an equal entry of a descending table gives the index before it
    // With a single entry the answer is 1 on either side, even for -5, which lies below the entry
    // 1.
    for (const float x : {-5.0f, 5.0f}) {
        jlo = 0;
        sort_util::hunt_bracket_r4(1, up, x, jlo);
        EXPECT_EQ(jlo, 1);
    }
}

TEST(SortUtilHunt, AgreesWithUpperBound) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 2 + trial % 40;
        std::vector<double> a(static_cast<std::size_t>(n));
        // Rounding to whole numbers produces repeated entries and exact hits, the cases where an
        // off-by-one bracket would show.
        for (auto& v : a) v = std::round(u(rng));
        std::sort(a.begin(), a.end());
        // A table whose ends are equal has no direction; raising the last entry makes it clearly
        // ascending.
        if (a.front() == a.back()) a.back() += 1.0;
        std::vector<double> d(a.rbegin(), a.rend());
        std::vector<float> f(a.begin(), a.end());
        std::vector<int32_t> perm(static_cast<std::size_t>(n));
        std::vector<float> shuffled(f);
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        // perm lists the positions of shuffled in ascending order, which lets the jsort variant
        // search data that are not themselves sorted.
        sort_util::heapsort_r4(n, shuffled, perm);
        for (int k = 0; k < 20; ++k) {
            // Odd k adds a half and so falls between entries; the factor 1.1 reaches beyond both
            // ends. Whole and half numbers of this size are exact in float, so one expected value
            // serves both precisions.
            const double x = std::round(u(rng) * 1.1) + (k % 2 ? 0.5 : 0.0);
            const auto want = static_cast<int32_t>(std::upper_bound(a.begin(), a.end(), x) - a.begin());
            // Starting guesses run from -1 to n + 1, one step beyond the valid range 0..n on each
            // side.
            int32_t jlo = static_cast<int32_t>(rng() % static_cast<unsigned>(n + 3)) - 1;
            int32_t j8 = jlo, jd = jlo, js = jlo;
            sort_util::hunt_bracket_r8(n, a, x, j8);
            EXPECT_EQ(j8, want) << x;
            sort_util::hunt_bracket_r8(n, d, x, jd);
            // Descending: the count of entries greater than x.
            const auto greater = static_cast<int32_t>(std::count_if(d.begin(), d.end(), [&](double v) { return v > x; }));
            EXPECT_EQ(jd, greater) << x;
            sort_util::hunt_bracket_jsortr4(n, shuffled, perm, static_cast<float>(x), js);
            EXPECT_EQ(js, want) << x;
        }
    }
}

TEST(SortUtilHunt, IntegerTuples) {
    // Three records of two keys, stored one after the other: (1,1), (1,5), (2,0). The second key
    // decides only when the first is equal.
    const std::vector<int32_t> list{1, 1, 1, 5, 2, 0};
    struct Case {
        std::vector<int32_t> key;
        int32_t jlo;
        bool exact;
    };
    // (1,7) follows (1,5) and precedes (2,0), so it gives 2 without a match, while (1,5) gives 2
    // with one.
    for (const Case& c : {Case{{1, 5}, 2, true}, Case{{1, 7}, 2, false}, Case{{0, 9}, 0, false},
                          Case{{2, 0}, 3, true}, Case{{3, 0}, 3, false}, Case{{1, 1}, 1, true}})
        for (int32_t guess : {0, 1, 2, 3, 4}) {
            int32_t jlo = guess, iOrder = 99;
            sort_util::hunt_bracket_mkeyi4(2, 3, list, c.key, jlo, iOrder);
            EXPECT_EQ(jlo, c.jlo) << c.key[0] << "," << c.key[1] << " from " << guess;
            // Only zero against nonzero is checked, as zero is what marks an exact match.
            EXPECT_EQ(iOrder == 0, c.exact) << c.key[0] << "," << c.key[1];
        }
    int32_t jlo = 5, iOrder = 9;
    sort_util::hunt_bracket_mkeyi4(2, 1, list, std::vector<int32_t>{0, 0}, jlo, iOrder);
    EXPECT_EQ(jlo, 0);
}

TEST(SortUtilSelect, IntegerKthAgreesWithNthElement) {
    std::vector<int32_t> w{9, 1, 7, 3, 5};
    int32_t ierr = 9;
    sort_util::selectk_i4(3, 5, w, ierr);
    EXPECT_EQ(ierr, 0);
    // k counts from 1, so the third smallest of 1, 3, 5, 7, 9 lands at index 2.
    EXPECT_EQ(w[2], 5);
    EXPECT_LE(std::max(w[0], w[1]), 3);
    EXPECT_GE(std::min(w[3], w[4]), 7);

    std::mt19937 rng(3);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + trial % 37;
        std::vector<int32_t> a(static_cast<std::size_t>(n));
        // Only 20 distinct values occur, so the longer arrays must contain ties.
        for (auto& v : a) v = static_cast<int32_t>(rng() % 20) - 10;
        const int k = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        std::vector<int32_t> ref(a);
        std::nth_element(ref.begin(), ref.begin() + (k - 1), ref.end());
        sort_util::selectk_i4(k, n, a, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_EQ(a[static_cast<std::size_t>(k - 1)], ref[static_cast<std::size_t>(k - 1)]);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(i < k - 1 ? a[static_cast<std::size_t>(i)] <= a[static_cast<std::size_t>(k - 1)]
                                  : a[static_cast<std::size_t>(i)] >= a[static_cast<std::size_t>(k - 1)]);
    }
    std::vector<int32_t> keep{4, 2};
    // A k below 1 or above n, or an empty range, sets ierr to 1 and leaves the array as it was.
    for (const auto& [k, n] : {std::pair{0, 2}, std::pair{3, 2}, std::pair{1, 0}}) {
        sort_util::selectk_i4(k, n, keep, ierr);
        EXPECT_EQ(ierr, 1);
        EXPECT_EQ(keep, (std::vector<int32_t>{4, 2}));
    }
}

}  // namespace
