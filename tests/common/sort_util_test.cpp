/*
 * Checks the sorts, reorders, multi-key searches, order checks, duplicate removal and k-th
 * selection of sort_util. The index sorts leave the data in place and fill a list whose entry i is
 * the 1-based position of the i-th smallest element; the reorder routines apply such a list, and
 * the in-place sorts move the data directly. Random data from fixed seeds are compared with
 * standard library algorithms. Short tables settle what those cannot: the order of ties, arguments
 * out of range, blank padding of texts and the tolerance used for reals.
 */
#include "common/sort_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace sort_util;
using V = std::vector<int32_t>;

// The stable order std::stable_sort gives, as 1-based positions.
template <class T>
V stable_positions(const std::vector<T>& x) {
    // Positions count from 1, as in the lists under test, hence the a - 1 and b - 1 in the
    // comparison.
    V j(x.size());
    std::iota(j.begin(), j.end(), 1);
    std::stable_sort(j.begin(), j.end(), [&](int32_t a, int32_t b) { return x[a - 1] < x[b - 1]; });
    return j;
}

TEST(SortUtil, InsertionSortsEqualStableSortOnRandomData) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = 1 + trial * 3;
        std::vector<int32_t> xi(n);
        std::vector<float> xf(n);
        std::vector<double> xd(n);
        std::vector<std::string> xs(n);
        for (int i = 0; i < n; ++i) {
            xi[i] = static_cast<int32_t>(rng() % 10) - 5;  // many ties
            xf[i] = static_cast<float>(rng() % 7) * 0.5f;
            xd[i] = std::ldexp(static_cast<double>(rng() % 1000), -3);
            // Texts differ in length here, but "A" sorts before "Ab" both by std::string order and
            // when padded with blanks, so the reference stays valid.
            xs[i] = std::string(1, static_cast<char>('A' + rng() % 4)) + (rng() % 2 ? "b" : "");
        }
        V j(n);
        insertsort_i4(n, xi, j);
        EXPECT_EQ(j, stable_positions(xi));
        insertsort_r4(n, xf, j);
        EXPECT_EQ(j, stable_positions(xf));
        // sort2_r4 is held to the same stable order of ties as the insertion sorts.
        sort2_r4(n, xf, j);
        EXPECT_EQ(j, stable_positions(xf));
        insertsort_r8(n, xd, j);
        EXPECT_EQ(j, stable_positions(xd));
        insertsort_cn(n, xs, j);
        EXPECT_EQ(j, stable_positions(xs));
    }
}

TEST(SortUtil, HeapSortsOrderRandomDataAndSortInPlace) {
    std::mt19937 rng(99);
    for (int n : {2, 3, 10, 101, 1000}) {
        std::vector<double> x(n);
        for (auto& v : x) v = std::uniform_real_distribution<double>(-1, 1)(rng);
        V j(n);
        heapsort_r8(n, x, j);
        // The heap sort is not stable, so its list is checked for two properties instead of
        // against a reference: each position occurs once, and the data read through it never
        // decrease.
        V sorted = j;
        std::sort(sorted.begin(), sorted.end());
        V ident(n);
        std::iota(ident.begin(), ident.end(), 1);
        EXPECT_EQ(sorted, ident);  // a permutation
        for (int i = 1; i < n; ++i) EXPECT_LE(x[j[i - 1] - 1], x[j[i] - 1]);
        std::vector<double> y = x;
        sort_inplace_r8(n, y);
        std::vector<double> want = x;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(y, want);
    }
}

TEST(SortUtil, TieOrdersAndSmallCases) {
    struct Case {
        V x, insert, heap;
    };
    // The insert column keeps equal entries in their original order; the heap column has the fixed
    // but unstable order of the heap sort, such as {2, 1} for two equal values. A change to the
    // heap steps can break these rows while the data still come out sorted.
    const Case cases[] = {
        {{3, 1, 2}, {2, 3, 1}, {2, 3, 1}},
        {{5, 5}, {1, 2}, {2, 1}},
        {{5, 5, 5}, {1, 2, 3}, {2, 3, 1}},
        {{5, 5, 5, 5}, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {{2, 1, 2, 1}, {2, 4, 1, 3}, {2, 4, 3, 1}},
        {{1, 1, 2, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{7}, {1}, {1}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.x.size());
        V j(n, 0);
        insertsort_i4(n, c.x, j);
        EXPECT_EQ(j, c.insert);
        heapsort_i4(n, c.x, j);
        EXPECT_EQ(j, c.heap);
        // The real version must resolve ties exactly as the integer version does.
        std::vector<float> xf(c.x.begin(), c.x.end());
        heapsort_r4(n, xf, j);
        EXPECT_EQ(j, c.heap);
    }
    V j = {9, 9};
    heapsort_i4(0, V{}, j);
    insertsort_i4(0, V{}, j);
    EXPECT_EQ(j, (V{9, 9}));  // n = 0 leaves JSort alone
    V x = {3, 1, 2};
    sort_inplace_i4(3, x);
    EXPECT_EQ(x, (V{1, 2, 3}));
}

TEST(SortUtil, TextOrderIsByteOrderWithBlanks) {
    // Byte order puts capitals first: B is 66, a is 97 and b is 98, giving positions 2, 3, 1.
    const std::vector<std::string> letters = {"b", "B", "a"};
    V j(3);
    insertsort_cn(3, letters, j);
    EXPECT_EQ(j, (V{2, 3, 1}));
    heapsort_cn(3, letters, j);
    EXPECT_EQ(j, (V{2, 3, 1}));
    // A blank is 32 and "!" is 33, so the text with the blank comes first.
    const std::vector<std::string> blank = {"AB!", "AB "};
    V k(2);
    insertsort_cn(2, blank, k);
    EXPECT_EQ(k, (V{2, 1}));
    const std::vector<std::string> trimmed = {"AB!", "AB"};  // "AB" is "AB " at width 3
    insertsort_cn(2, trimmed, k);
    EXPECT_EQ(k, (V{2, 1}));
    // Comparison must use unsigned bytes: as a signed char, 233 would be -23 and sort before the
    // letters.
    std::vector<std::string> s = {"b", "\xe9", "a"};  // byte 233 after every ASCII letter
    sort_inplace_cn(3, s);
    EXPECT_EQ(s, (std::vector<std::string>{"a", "b", "\xe9"}));
}

TEST(SortUtil, Reorder) {
    std::vector<int32_t> a = {10, 20, 30};
    // Element i receives the old element at position js[i]: list 2, 3, 1 turns 10, 20, 30 into 20,
    // 30, 10.
    reorder_i4(3, V{2, 3, 1}, a);
    EXPECT_EQ(a, (V{20, 30, 10}));
    std::vector<std::string> s = {"b", "c", "a"};
    reorder_cn(3, V{2, 3, 1}, s);
    EXPECT_EQ(s, (std::vector<std::string>{"c", "a", "b"}));
    // The lists are a cycle of three, a swap around a fixed middle, and the identity.
    for (const V& js : {V{3, 1, 2}, V{3, 2, 1}, V{1, 2, 3}}) {
        // The value at position p is 6 + p, so after the reorder entry i must read 6 + js[i].
        std::vector<double> d = {7, 8, 9};
        std::vector<std::string> t = {"7", "8", "9"};
        reorder_r8(3, js, d);
        reorder_cn(3, js, t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d[i], 6 + js[i]);
            EXPECT_EQ(t[i], std::to_string(6 + js[i]));
        }
    }
    std::vector<float> f = {10, 20, 30};
    reorder_r4(3, V{2, 2, 1}, f);  // a repeated entry copies the same element
    EXPECT_EQ(f, (std::vector<float>{20, 20, 10}));
    // entries outside 1..n, or no permutation for texts: nothing changes
    std::vector<int32_t> b = {1, 2, 3};
    // The 4 is outside 1..3; the list is refused as a whole, not applied up to the bad entry.
    reorder_i4(3, V{1, 4, 2}, b);
    EXPECT_EQ(b, (V{1, 2, 3}));
    std::vector<std::string> u = {"x", "y", "z"};
    reorder_cn(3, V{2, 2, 1}, u);
    EXPECT_EQ(u, (std::vector<std::string>{"x", "y", "z"}));
    reorder_i4(0, V{}, b);
    std::vector<bool> l = {true, false, false};
    reorder_l4(3, V{3, 1, 2}, l);
    EXPECT_EQ(l, (std::vector<bool>{false, true, false}));
    std::vector<std::complex<float>> z = {{1, 2}, {3, 4}};
    reorder_z4(2, V{2, 1}, z);
    EXPECT_EQ(z[0], std::complex<float>(3, 4));
    // a long random permutation, texts against numbers
    std::mt19937 rng(5);
    V perm(200);
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<std::string> texts(200);
    std::vector<int32_t> nums(200);
    for (int i = 0; i < 200; ++i) {
        texts[i] = std::to_string(i);
        nums[i] = i;
    }
    reorder_cn(200, perm, texts);
    reorder_i4(200, perm, nums);
    // texts and nums start in step, so they agree afterwards only if both routines apply the
    // permutation alike.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(texts[i], std::to_string(nums[i]));
}

TEST(SortUtil, Swaps) {
    float a = 2.5f, b = -1.0f;
    swap_r4(a, b);
    EXPECT_EQ(a, -1.0f);
    EXPECT_EQ(b, 2.5f);
    std::string s1 = "ABCDE", s2 = "XY";
    // Each text keeps its own length: the five-character one is padded with blanks, and the
    // two-character one receives only "AB".
    swap_cn(s1, s2);
    EXPECT_EQ(s1, "XY   ");
    EXPECT_EQ(s2, "AB");
}

TEST(SortUtil, MultiKeySortAndRecordOrder) {
    // records (2,1), (1,5), (1,2)
    const std::vector<double> keys = {2, 1, 1, 5, 1, 2};
    V j(3);
    // The first two arguments are keys per record and number of records. Ascending order is (1,2),
    // (1,5), (2,1), that is records 3, 2, 1.
    sort_mkey_r8(2, 3, keys, j);
    EXPECT_EQ(j, (V{3, 2, 1}));
    V k(2);
    sort_mkey_r4(2, 2, std::vector<float>{1, 1, 1, 1}, k);
    // Equal records come out as 2, 1, so this sort is not stable either.
    EXPECT_EQ(k, (V{2, 1}));
    // a table with a wider leading extent: the third key of each record is ignored
    const std::vector<int32_t> wide = {2, 1, 99, 1, 5, 0, 1, 2, -7};
    sort_mkey_i4(2, 3, wide, j, 3);
    EXPECT_EQ(j, (V{3, 2, 1}));
    V untouched = {4, 4};
    // With no records the list is not written.
    sort_mkey_r8(2, 0, keys, untouched);
    EXPECT_EQ(untouched, (V{4, 4}));

    auto order4 = [](std::vector<float> a, std::vector<float> b) {
        int32_t o = 9;
        sortkey_orderr4(static_cast<int32_t>(a.size()), a, b, o);
        return o;
    };
    // The distance from 1.0f to the next larger float, used as the unit for the tolerance cases
    // below.
    const float u = std::ldexp(1.0f, -23);
    EXPECT_EQ(order4({1, 2}, {1, 3}), -1);
    EXPECT_EQ(order4({1, 2}, {1, 2}), 0);
    EXPECT_EQ(order4({2}, {1}), 1);
    EXPECT_EQ(order4({1}, {1 + 5 * u}), 0);
    EXPECT_EQ(order4({1}, {1 + 10 * u}), -1);  // the tolerance test is strict
    // This is 1 - 6u, and floats just below 1 are only u/2 apart. Ten spacings of the first
    // operand make 5u when a comes first, less than the difference of 6u, but 10u when 1 comes
    // first. The same pair is therefore unequal one way round and equal the other.
    const float a = 1 - 12 * std::ldexp(1.0f, -24);
    EXPECT_EQ(order4({a}, {1}), -1);  // tolerance of the first operand
    EXPECT_EQ(order4({1}, {a}), 0);
    // A NaN on either side gives 1, so swapping the operands does not swap the sign.
    EXPECT_EQ(order4({NAN}, {1}), 1);
    EXPECT_EQ(order4({1}, {NAN}), 1);
    EXPECT_EQ(order4({}, {}), 0);
    int32_t o = 0;
    sortkey_orderi4(2, V{1, 2}, V{1, 1}, o);
    EXPECT_EQ(o, 1);
}

TEST(SortUtil, MultiKeySortsAgreeWithStableOrderWithoutTies) {
    std::mt19937 rng(7);
    const int n = 300;
    std::vector<double> keys(2 * n);
    for (int r = 0; r < n; ++r) {
        keys[2 * r] = static_cast<double>(rng() % 20);
        // Two records could share this key only if 1.5 times their distance were 1000 or 2000, but
        // it is at most 448.5. Without ties the unstable sort has one possible answer.
        keys[2 * r + 1] = r * 1.5 - static_cast<double>(rng() % 3) * 1000;  // distinct
    }
    V j(n);
    sort_mkey_r8(2, n, keys, j);
    V want(n);
    std::iota(want.begin(), want.end(), 1);
    std::sort(want.begin(), want.end(), [&](int a, int b) {
        // Record a holds its keys at indices 2a - 2 and 2a - 1, because a counts from 1.
        return std::pair(keys[2 * a - 2], keys[2 * a - 1]) < std::pair(keys[2 * b - 2], keys[2 * b - 1]);
    });
    EXPECT_EQ(j, want);
}

TEST(SortUtil, HuntBracketMultiKey) {
    const std::vector<float> table = {1, 2, 3, 4, 5};
    struct Case {
        float key;
        int32_t start, jlo, order;
    };
    // For a key between two records the sign of order depends on which record it was compared
    // with: 3.5 gives 1 and 2.5 gives -1, both from start 1. Only zero has a fixed meaning, a
    // match with record jlo.
    const Case cases[] = {
        {3, 1, 3, 0},    {3.5f, 1, 3, 1}, {2.5f, 1, 2, -1}, {1.5f, 3, 1, 1}, {0, 1, 0, -1},
        {6, 1, 5, 1},    {3, 0, 3, 0},    {3, 9, 3, 0},
    };
    for (const auto& c : cases) {
        int32_t jlo = c.start, order = 7;
        hunt_bracket_mkeyr4(1, 5, table, std::vector<float>{c.key}, jlo, order);
        EXPECT_EQ(jlo, c.jlo) << c.key << " from " << c.start;
        EXPECT_EQ(order, c.order) << c.key << " from " << c.start;
    }
    const std::vector<double> one = {2};
    // In a one-record table the starts -3, 0 and 5 are all out of range or before the record, and
    // must not change the result.
    for (int32_t start : {-3, 0, 1, 5}) {
        int32_t jlo = start, order = 7;
        hunt_bracket_mkeyr8(1, 1, one, std::vector<double>{1}, jlo, order);
        EXPECT_EQ(jlo, 0);
        EXPECT_EQ(order, -1);
        jlo = start;
        hunt_bracket_mkeyr8(1, 1, one, std::vector<double>{2}, jlo, order);
        EXPECT_EQ(jlo, 1);
        EXPECT_EQ(order, 0);
        jlo = start;
        hunt_bracket_mkeyr8(1, 1, one, std::vector<double>{3}, jlo, order);
        EXPECT_EQ(jlo, 1);
        EXPECT_EQ(order, 1);
    }
    int32_t jlo = 4, order = 7;
    hunt_bracket_mkeyr8(1, 0, one, one, jlo, order);
    // An empty table gives order 0 although nothing matched, so a caller has to look at jlo as
    // well.
    EXPECT_EQ(jlo, 0);
    EXPECT_EQ(order, 0);
    // a table without equal keys: the bracket is that of upper_bound
    std::vector<double> big(500);
    for (int i = 0; i < 500; ++i) big[i] = i * 2.0;
    std::mt19937 rng(3);
    // j is not reset between searches: each one starts its hunt from the previous answer.
    int32_t j = 0;
    for (int t = 0; t < 200; ++t) {
        // The table runs over even numbers from 0 to 998, so keys from -5 to 1005 also fall off
        // both ends.
        const double key = std::uniform_real_distribution<double>(-5, 1005)(rng);
        hunt_bracket_mkeyr8(1, 500, big, std::vector<double>{key}, j, order);
        const auto want = std::upper_bound(big.begin(), big.end(), key) - big.begin();
        EXPECT_EQ(j, want) << key;
    }
}

TEST(SortUtil, OrderChecks) {
    auto check = [](V x) {
        int32_t o = 99;
        check_order_i4(static_cast<int32_t>(x.size()), x, o);
        return o;
    };
    // The result encodes three outcomes. 0 means strictly ascending; a negative value gives the
    // position of the last entry equal to its predecessor, so 1, 2, 2, 3, 3 yields -5; a positive
    // value gives the position of an entry smaller than its predecessor.
    EXPECT_EQ(check({1, 2, 2, 3}), -3);
    EXPECT_EQ(check({1, 3, 2, 2}), 3);
    EXPECT_EQ(check({1, 2, 2, 3, 3}), -5);
    // A descent outweighs a tie: the equal pair at position 2 is not reported once position 3 goes
    // down.
    EXPECT_EQ(check({2, 2, 1}), 3);
    EXPECT_EQ(check({1}), 0);
    EXPECT_EQ(check({}), 0);
    auto check4 = [](std::vector<float> x) {
        int32_t o = 99;
        check_order_r4(static_cast<int32_t>(x.size()), x, o);
        return o;
    };
    const float u = std::ldexp(1.0f, -23);
    EXPECT_EQ(check4({1, std::nextafter(1.0f, 2.0f)}), -2);
    // Reals within the tolerance count as equal even when the second is slightly smaller, so this
    // is a tie and not a descent.
    EXPECT_EQ(check4({1, std::nextafter(1.0f, 0.0f)}), -2);
    EXPECT_EQ(check4({1, 1 + 9 * u, 2}), -2);
    // The bound itself is excluded: 9 spacings still make a tie, 10 make two distinct values.
    EXPECT_EQ(check4({1, 1 + 10 * u, 2}), 0);
    // 2^-18 is 32 spacings of 2^-23, well past the tolerance, so the step down is reported at
    // position 2.
    EXPECT_EQ(check4({1, 1 - std::ldexp(1.0f, -18), 2}), 2);
    int32_t o = 0;
    check_order_r8(3, std::vector<double>{1, 1, 0.5}, o);
    EXPECT_EQ(o, 3);
    auto checks = [](std::vector<std::string> x) {
        int32_t r = 99;
        check_order_cn(static_cast<int32_t>(x.size()), x, r);
        return r;
    };
    EXPECT_EQ(checks({"b", "a"}), 2);
    EXPECT_EQ(checks({"A", "a"}), 0);
    // Trailing blanks do not distinguish texts, so these two tie.
    EXPECT_EQ(checks({"ab", "ab  "}), -2);
}

TEST(SortUtil, DropDuplicates) {
    V i = {3, 1, 2, 3, 1};
    int32_t n = 5;
    // n goes in as the length and comes back as the number of distinct values, which stand sorted
    // at the front. Only those first n entries are checked, since the vector itself keeps its
    // size.
    drop_duplicates_i4(n, i);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(V(i.begin(), i.begin() + n), (V{1, 2, 3}));
    std::vector<std::string> s = {"b", "a", "b"};
    n = 3;
    drop_duplicates_cn(n, s);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(s[0], "a");
    EXPECT_EQ(s[1], "b");
    std::vector<float> f(21);
    // Values one spacing apart would collapse to a single one if neighbours were compared.
    // Comparing with the last value kept lets 1, 1 + 10 and 1 + 20 spacings survive, as a
    // difference of 10 is no longer a tie.
    for (int m = 0; m <= 20; ++m) f[m] = 1.0f + m * std::ldexp(1.0f, -23);
    std::reverse(f.begin(), f.end());
    n = 21;
    drop_duplicates_r4(n, f);
    ASSERT_EQ(n, 3);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(f[m], 1.0f + 10 * m * std::ldexp(1.0f, -23));
    std::vector<double> one = {4.0};
    n = 1;
    drop_duplicates_r8(n, one);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one[0], 4.0);
    n = 0;
    drop_duplicates_r8(n, one);
    EXPECT_EQ(n, 0);
}

TEST(SortUtil, SelectKAgreesWithNthElement) {
    std::vector<float> a = {5, 1, 4, 2, 3};
    int32_t ierr = 9;
    selectk_r4(3, 5, a, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5}));
    std::vector<float> b = {7, 6, 5, 4, 3, 2, 1};
    selectk_r4(4, 7, b, ierr);
    // The full arrangement is pinned here, which is stricter than selection needs: it would be
    // enough that 4 stands fourth with nothing larger before it and nothing smaller after it.
    EXPECT_EQ(b, (std::vector<float>{3, 1, 2, 4, 6, 5, 7}));
    std::vector<double> c = {8};
    selectk_r8(1, 1, c, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(c[0], 8);
    std::vector<double> d = {2, 1};
    // k = 3 exceeds the two entries; the call reports 1 and does not touch the data.
    selectk_r8(3, 2, d, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(d, (std::vector<double>{2, 1}));
    selectk_r8(0, 2, d, ierr);
    EXPECT_EQ(ierr, 1);

    std::mt19937 rng(11);
    for (int t = 0; t < 200; ++t) {
        const int n = 1 + static_cast<int>(rng() % 60);
        const int k = 1 + static_cast<int>(rng() % n);
        std::vector<double> x(n);
        for (auto& v : x) v = static_cast<double>(rng() % 25);  // ties included
        std::vector<double> want = x;
        std::nth_element(want.begin(), want.begin() + (k - 1), want.end());
        selectk_r8(k, n, x, ierr);
        // The k-th value is unique even with ties, but the arrangement around it is not, so the
        // two sides are checked only against that value.
        ASSERT_EQ(x[k - 1], want[k - 1]);
        for (int i = 0; i < k - 1; ++i) EXPECT_LE(x[i], x[k - 1]);
        for (int i = k; i < n; ++i) EXPECT_GE(x[i], x[k - 1]);
    }
}

}  // namespace

// Without keys every record compares equal and no key is read: the table may
// be empty (no storage at all). The heap sort gives some permutation.
TEST(SortUtil, MultiKeySortWithoutKeysReadsNoKey) {
    const std::vector<int32_t> all{1, 2, 3, 4};
    // Zero is not a valid position, so a call that left the list unwritten would fail the
    // permutation check; the fills below restore that state before each further call.
    std::vector<int32_t> j(4, 0);
    sort_util::sort_mkey_r4(0, 4, std::span<const float>(), j, 0);
    EXPECT_TRUE(std::is_permutation(j.begin(), j.end(), all.begin()));
    std::fill(j.begin(), j.end(), 0);
    sort_util::sort_mkey_r8(0, 4, std::span<const double>(), j, 0);
    EXPECT_TRUE(std::is_permutation(j.begin(), j.end(), all.begin()));
    std::fill(j.begin(), j.end(), 0);
    // This variant takes no leading extent, unlike the two calls above.
    sort_util::r4sort_mkey(0, 4, std::span<const float>(), j);
    EXPECT_TRUE(std::is_permutation(j.begin(), j.end(), all.begin()));
}
