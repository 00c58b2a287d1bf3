/*
 * Finds, adds and measures values in lists that live in a caller's span, with the count n kept
 * beside it. The exported functions mainly pair a template with int_list, real_list or text_list,
 * which say how entries are compared and subtracted. Insert, search and the numeric nearest go
 * through bracket and so need ascending order, while append and list_nearest_sn scan from the
 * front and accept any order. Positions are 1-based, with 0 for none. Append and insert report
 * istat 0 for a value already held, 1 for one stored and 2 for a full list.
 */
#include "common/list_util.h"

#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"

#include <algorithm>
#include <cmath>

namespace list_util {
namespace {

using sort_util::detail::limit;

// The remembered brackets of insert, search and the numeric nearest.
struct remembered {
    int32_t insert = 0, search = 0, nearest = 0;
};
// One set per element type, shared by every list of that type. A bracket left by another list is
// harmless, because it only chooses where the hunt starts: within 1..n it is hunted from,
// otherwise the whole list is bisected.
remembered mem_i4, mem_r4, mem_r8, mem_sn;

// ---- element types: order, distance and "near zero"

// Integer differences wrap like the 4-byte arithmetic they stand for,
// without the undefined behaviour of a signed overflow.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

struct int_list {
    using value = int32_t;
    using dist = int32_t;
    static bool ge(value x, value v) { return x >= v; }
    static bool lt(value x, value v) { return x < v; }
    static bool gt(value x, value v) { return x > v; }
    static bool same(value entry, value x) { return entry == x; }
    static bool near(dist d, value) { return d == 0; }
    // The subtraction is done in 64 bits and then wrapped: 2147483647 - (-1) gives -2147483648. A
    // wrapped difference is 0 only for equal values, so near stays an exact test.
    static dist diff(value a, value b) { return wrap(int64_t{a} - b); }
    static dist twice(dist d) { return wrap(2 * int64_t{d}); }
    // The 64-bit absolute value matters for a wrapped distance of -2147483648, whose magnitude
    // does not fit in 32 bits.
    static bool abs_le(dist a, dist b) { return std::llabs(a) <= std::llabs(b); }
    // The distance that nearest reports for a list with no entries.
    static constexpr dist none = 2147483646;
};

template <class T>
struct real_list {
    using value = T;
    using dist = T;
    static bool ge(T x, T v) { return x >= v; }
    static bool lt(T x, T v) { return x < v; }
    static bool gt(T x, T v) { return x > v; }
    // The tolerance comes from the value given, not from the entry.
    static bool near(T d, T x) { return std::fabs(d) < T(100) * real_util::spacing(x); }
    static bool same(T entry, T x) { return near(entry - x, x); }
    static T diff(T a, T b) { return a - b; }
    static T twice(T d) { return T(2) * d; }
    static bool abs_le(T a, T b) { return std::fabs(a) <= std::fabs(b); }
    static constexpr T none = T(1.0e32);
};

struct text_list {
    using value = std::string_view;
    using dist = int32_t;
    static bool ge(value x, const std::string& v) { return str_util::compare_padded(x, v) >= 0; }
    static bool lt(value x, const std::string& v) { return str_util::compare_padded(x, v) < 0; }
    static bool gt(value x, const std::string& v) { return str_util::compare_padded(x, v) > 0; }
    static bool near(dist d, value) { return d == 0; }
    static bool same(const std::string& entry, value x) { return str_util::compare_padded(entry, x) == 0; }
    // 0 for texts equal over their widths, else the fuzzy distance.
    static dist distance(value x, const std::string& v) {
        // Equality is settled before the fuzzy match is asked, so equal texts measure exactly 0,
        // which near takes as a match.
        return same(v, x) ? 0 : str_util::istr_fuzzy_match(x, v);
    }
};

// ---- bracket

// Hunts from j with doubling steps, then bisects: v(j) <= x <= v(j + 1).
template <class L, class V>
int32_t bracket_index(typename L::value x, int32_t n, std::span<const V> v, int32_t j) {
    // The result is 0 for a value below the first entry and n for one above the last. A value
    // equal to an entry may come back as that entry's position or the one before, depending on the
    // start: for 20 in {10, 20, 30}, a start of 0 gives 1 and a start of 2 gives 2. Callers
    // therefore have to test both neighbours.
    if (n <= 0) return 0;
    if (n == 1) return L::ge(x, v[0]) ? 1 : 0;
    int32_t h;
    if (j < 1 || j > n) {
        // Without a usable start the bracket is the whole list, with 0 and n + 1 as imaginary
        // entries below and above it.
        j = 0;
        h = n + 1;
    } else {
        int32_t step = 1;
        if (L::ge(x, v[j - 1])) {
            // Upward, j always holds an entry not above x while h runs ahead. From j = 10 in a
            // long list the entries tried are 11, 13, 17 and 25, so a value close to the last one
            // costs few comparisons.
            for (;;) {
                h = j + step;
                if (h > n) {
                    h = n + 1;
                    break;
                }
                if (L::lt(x, v[h - 1])) break;
                j = h;
                step *= 2;
            }
        } else {
            // Downward, the entry just found to be above x becomes h before j steps back: from 10
            // the entries tried are 9, 7 and 3, then j stops at 0.
            for (;;) {
                h = j;
                j = h - step;
                if (j < 1) {
                    j = 0;
                    break;
                }
                if (L::ge(x, v[j - 1])) break;
                step *= 2;
            }
        }
    }
    // The midpoint lies strictly between j and h, so the imaginary ends 0 and n + 1 are never
    // read.
    while (h - j > 1) {
        const int32_t m = (h + j) / 2;
        if (L::gt(x, v[m - 1])) {
            j = m;
        } else {
            h = m;
        }
    }
    return j;
}

template <class L, class V>
void bracket(typename L::value x, int32_t n, std::span<const V> v, int32_t& j,
             typename L::dist& lower, typename L::dist& upper) {
    using D = typename L::dist;
    n = limit(n, v);
    // The caller's j is both the start of the hunt and the result.
    j = bracket_index<L>(x, n, v, j);
    if (n <= 0) {
        lower = D(-1);
        upper = D(0);
    } else if (j >= 1 && j < n) {
        lower = L::diff(x, v[j - 1]);
        upper = L::diff(v[j], x);
    } else if (j == n) {
        lower = L::diff(x, v[n - 1]);
        // Above the list there is no upper neighbour, so a stand-off of twice the lower distance,
        // at least 1, is given. For 13 over a last entry of 10 the pair is 3 and 6, which lets
        // nearest settle on the last entry.
        upper = std::max(L::twice(lower), D(1));
    } else {
        // Below the list the difference is taken the other way round, so it comes out negative: 7
        // under a first entry of 10 gives upper -3 and lower -6. The floor of -1 keeps lower from
        // being 0 when x equals the first entry.
        upper = L::diff(x, v[0]);
        lower = std::min(L::twice(upper), D(-1));
    }
}

// Text distances are never negative; below the list the upper one is negated.
template <>
void bracket<text_list, std::string>(std::string_view x, int32_t n, std::span<const std::string> v,
                                     int32_t& j, int32_t& lower, int32_t& upper) {
    n = limit(n, v);
    j = bracket_index<text_list>(x, n, v, j);
    if (n <= 0) {
        lower = -1;
        upper = 0;
    } else if (j >= 1 && j < n) {
        lower = text_list::distance(x, v[j - 1]);
        // Texts cannot be subtracted, so each neighbour is measured by itself, and the two
        // distances need not add up to anything.
        upper = text_list::distance(x, v[j]);
    } else if (j == n) {
        lower = text_list::distance(x, v[n - 1]);
        upper = std::max(2 * lower, 1);
    } else {
        upper = -text_list::distance(x, v[0]);
        lower = std::min(2 * upper, -1);
    }
}

// ---- operations

template <class L, class V, class Store>
void append(typename L::value x, int32_t& n, std::span<V> list, int32_t& ipos, int32_t& istat,
            Store store) {
    istat = 0;
    ipos = 0;
    const auto cap = static_cast<int32_t>(std::min<std::size_t>(list.size(), INT32_MAX));
    n = std::min(n, cap);
    // The scan comes before the check for room, so a value already held is found even in a full
    // list.
    for (int32_t i = 1; i <= n; ++i) {
        if (L::same(list[i - 1], x)) {
            ipos = i;
            return;
        }
    }
    if (n < 0) n = 0;
    if (n >= cap) {  // full: nothing stored, the caller reports it
        istat = 2;
        return;
    }
    ++n;
    istat = 1;
    ipos = n;
    list[n - 1] = store(x);
}

template <class L, class V, class Store>
void insert(typename L::value x, int32_t& n, std::span<V> list, int32_t& istat, int32_t& jmem,
            Store store) {
    istat = 0;
    const auto cap = static_cast<int32_t>(std::min<std::size_t>(list.size(), INT32_MAX));
    if (n <= 0) {
        if (cap < 1) {
            istat = 2;
            return;
        }
        jmem = 1;
        n = 1;
        list[0] = store(x);
        istat = 1;
        return;
    }
    n = std::min(n, cap);
    typename L::dist lower, upper;
    bracket<L, V>(x, n, std::span<const V>(list), jmem, lower, upper);
    // An equal entry may be on either side of the bracket, hence both tests. They also precede the
    // check for room, so a duplicate in a full list gives 0 and not 2.
    if (L::near(lower, x) || L::near(upper, x)) return;
    if (n >= cap) {
        istat = 2;
        return;
    }
    ++n;
    istat = 1;
    const int32_t p = std::min(jmem + 1, n);
    // Entries move up from the top so that none is overwritten before it is copied. Putting 30
    // into {10, 20, 40} has jmem = 2 and p = 3: 40 goes to place 4, then 30 into place 3.
    for (int32_t k = n; k >= p + 1; --k) list[k - 1] = std::move(list[k - 2]);
    list[p - 1] = store(x);
}

template <class L, class V>
void search(typename L::value x, int32_t n, std::span<const V> list, int32_t& ipos, int32_t& jmem) {
    ipos = 0;
    if (n <= 0) {
        jmem = 1;
        return;
    }
    n = limit(n, list);
    typename L::dist lower, upper;
    bracket<L, V>(x, n, list, jmem, lower, upper);
    if (L::near(lower, x)) {
        // jmem is 0 when x falls just under the first entry, and the floor turns that into
        // position 1.
        ipos = std::max(jmem, 1);
    } else if (L::near(upper, x)) {
        ipos = std::min(jmem + 1, n);
    }
}

template <class L, class V>
void nearest(typename L::value x, int32_t n, std::span<const V> list, int32_t& ipos,
             typename L::dist& dist, int32_t& jmem) {
    ipos = 0;
    dist = L::none;
    if (n <= 0) {
        jmem = 1;
        return;
    }
    n = limit(n, list);
    typename L::dist lower, upper;
    bracket<L, V>(x, n, list, jmem, lower, upper);
    // On a tie the lower entry wins: 15 in {10, 20} gives position 1 and distance 5. The sign of
    // the distance does not tell the side inside the list, since 18 gives position 2 and distance
    // +2; it is negative for a value below the first entry.
    if (!L::abs_le(lower, upper)) {  // also when a distance is not a number
        ipos = std::min(jmem + 1, n);
        dist = upper;
    } else {
        ipos = std::max(jmem, 1);
        dist = lower;
    }
}

auto keep = [](auto x) { return x; };

auto text_store(std::size_t w) {
    return [w](std::string_view x) { return str_util::cut(x, w); };
}

}  // namespace

void list_append_i4(int32_t ivalue, int32_t& n, std::span<int32_t> iList, int32_t& ipos,
                    int32_t& istat) {
    append<int_list>(ivalue, n, iList, ipos, istat, keep);
}
void list_append_r4(float fvalue, int32_t& n, std::span<float> fList, int32_t& ipos,
                    int32_t& istat) {
    append<real_list<float>>(fvalue, n, fList, ipos, istat, keep);
}
void list_append_r8(double dvalue, int32_t& n, std::span<double> dList, int32_t& ipos,
                    int32_t& istat) {
    append<real_list<double>>(dvalue, n, dList, ipos, istat, keep);
}
void list_append_sn(std::string_view svalue, int32_t& n, std::span<std::string> sList,
                    int32_t& ipos, int32_t& istat, std::size_t w) {
    // The value is cut before the comparison, so duplicates are judged on the text as it would be
    // stored.
    const std::string x = str_util::cut(svalue, w);
    append<text_list>(x, n, sList, ipos, istat, text_store(w));
}

void list_insert_i4(int32_t ivalue, int32_t& n, std::span<int32_t> iList, int32_t& istat) {
    insert<int_list>(ivalue, n, iList, istat, mem_i4.insert, keep);
}
void list_insert_r4(float fvalue, int32_t& n, std::span<float> fList, int32_t& istat) {
    insert<real_list<float>>(fvalue, n, fList, istat, mem_r4.insert, keep);
}
void list_insert_r8(double dvalue, int32_t& n, std::span<double> dList, int32_t& istat) {
    insert<real_list<double>>(dvalue, n, dList, istat, mem_r8.insert, keep);
}
void list_insert_sn(std::string_view svalue, int32_t& n, std::span<std::string> sList,
                    int32_t& istat, std::size_t w) {
    // Besides matching the stored form, the copy keeps the text valid if svalue views an entry of
    // sList, since insert moves entries before it stores x.
    const std::string x = str_util::cut(svalue, w);
    insert<text_list>(x, n, sList, istat, mem_sn.insert, text_store(w));
}

void list_search_i4(int32_t ivalue, int32_t n, std::span<const int32_t> iList, int32_t& ipos) {
    search<int_list>(ivalue, n, iList, ipos, mem_i4.search);
}
void list_search_r4(float fvalue, int32_t n, std::span<const float> fList, int32_t& ipos) {
    search<real_list<float>>(fvalue, n, fList, ipos, mem_r4.search);
}
void list_search_r8(double dvalue, int32_t n, std::span<const double> dList, int32_t& ipos) {
    search<real_list<double>>(dvalue, n, dList, ipos, mem_r8.search);
}
void list_search_sn(std::string_view svalue, int32_t n, std::span<const std::string> sList,
                    int32_t& ipos) {
    // No width is given here, so the text is compared as passed, without the cut that append and
    // insert apply.
    search<text_list>(svalue, n, sList, ipos, mem_sn.search);
}

void list_nearest_i4(int32_t ivalue, int32_t n, std::span<const int32_t> iList, int32_t& ipos,
                     int32_t& iDist) {
    nearest<int_list>(ivalue, n, iList, ipos, iDist, mem_i4.nearest);
}
void list_nearest_r4(float fvalue, int32_t n, std::span<const float> fList, int32_t& ipos,
                     float& fDist) {
    nearest<real_list<float>>(fvalue, n, fList, ipos, fDist, mem_r4.nearest);
}
void list_nearest_r8(double dvalue, int32_t n, std::span<const double> dList, int32_t& ipos,
                     double& dDist) {
    nearest<real_list<double>>(dvalue, n, dList, ipos, dDist, mem_r8.nearest);
}

// A plain scan by fuzzy distance: the list need not be sorted; the first of
// several entries at the smallest distance wins.
void list_nearest_sn(std::string_view svalue, int32_t n, std::span<const std::string> sList,
                     int32_t& ipos, int32_t& iDist) {
    ipos = 0;
    iDist = 2147483646;
    n = limit(n, sList);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t d = str_util::istr_fuzzy_match(svalue, sList[i - 1]);
        // The first entry is taken whatever its distance, so a list with entries always yields a
        // position.
        if (i == 1 || d < iDist) {
            iDist = d;
            ipos = i;
        }
    }
}

void list_bracket_i4(int32_t ivalue, int32_t n, std::span<const int32_t> iList, int32_t& j,
                     int32_t& iDV1, int32_t& iDV2) {
    bracket<int_list>(ivalue, n, iList, j, iDV1, iDV2);
}
void list_bracket_r4(float fvalue, int32_t n, std::span<const float> fList, int32_t& j,
                     float& fDV1, float& fDV2) {
    bracket<real_list<float>>(fvalue, n, fList, j, fDV1, fDV2);
}
void list_bracket_r8(double dvalue, int32_t n, std::span<const double> dList, int32_t& j,
                     double& dDV1, double& dDV2) {
    bracket<real_list<double>>(dvalue, n, dList, j, dDV1, dDV2);
}
void list_bracket_sn(std::string_view svalue, int32_t n, std::span<const std::string> sList,
                     int32_t& j, int32_t& iDV1, int32_t& iDV2) {
    bracket<text_list>(svalue, n, sList, j, iDV1, iDV2);
}

// With zeros remembered, the next call of each kind bisects the whole list, so its outcome no
// longer depends on earlier calls. The j of the list_bracket functions belongs to the caller and
// is not touched.
void reset() { mem_i4 = mem_r4 = mem_r8 = mem_sn = remembered{}; }

}  // namespace list_util
