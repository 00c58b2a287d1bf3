// Index sorts, in-place sorts, reordering and swapping of sort_util.
#include "common/sort_util.h"

#include <limits>

#include "common/real_util.h"
#include "common/str_util.h"

#include <cmath>
#include <utility>

namespace sort_util {
namespace {

using detail::limit;

struct less_plain {
    template <class T>
    bool operator()(const T& a, const T& b) const { return a < b; }
};
struct less_text {
    bool operator()(const std::string& a, const std::string& b) const {
        return str_util::compare_padded(a, b) < 0;
    }
};
// With a NaN on either side the test is false, so an insertion moves on past a NaN, and a NaN
// being inserted moves to the front.
struct not_greater_plain {
    template <class T>
    bool operator()(const T& a, const T& b) const { return a <= b; }
};
struct not_greater_text {
    bool operator()(const std::string& a, const std::string& b) const {
        return str_util::compare_padded(a, b) <= 0;
    }
};

// The new element stops behind the first element, searching from the right,
// that is not greater than it: equal elements keep their order.
template <class T, class NotGreater>
void insertion_index(int32_t n, std::span<const T> x, std::span<int32_t> J, NotGreater le) {
    n = limit(n, x, J);
    if (n < 1) return;
    J[0] = 1;
    // Positions 1..i-1 of J already list the earlier elements in order. For x = (3,1,2), J grows
    // from (1) to (2,1), then 2 passes the 3 and stops behind the 1, giving (2,3,1).
    for (int32_t i = 2; i <= n; ++i) {
        const T key = x[i - 1];
        int32_t j = i - 1;
        // The bound on j must be tested first, as J[j - 1] would otherwise be read before the
        // start of J.
        while (j >= 1 && !le(x[J[j - 1] - 1], key)) {
            J[j] = J[j - 1];
            --j;
        }
        J[j] = i;
    }
}

// Heap sort on the 1-based positions in J: take(p) holds the element at
// position p, held_before(q) tells whether the held element comes before the
// one at q, before(p, q) orders two elements. On a tie the left child is
// taken and the held element stays above a child equal to it; this fixes
// the order of equal elements.
template <class Take, class HeldBefore, class Before>
void heap_positions(int32_t n, std::span<int32_t> J, Take take, HeldBefore held_before,
                    Before before) {
    // While l > 1 the loop builds a heap with the largest element on top, from the last parent n /
    // 2 down. Once l is 1, each turn moves the top behind the shrinking heap. Callers must pass n
    // >= 2: with n = 1, ir would drop to 0 and miss the exit test.
    int32_t l = n / 2 + 1;
    int32_t ir = n;
    for (;;) {
        int32_t jt;
        if (l > 1) {
            --l;
            jt = J[l - 1];
        } else {
            jt = J[ir - 1];
            J[ir - 1] = J[0];
            // The last element left is the smallest and needs no sifting. For three equal elements
            // J runs (1,2,3), (3,2,1), (2,3,1), which shows how ties lose their input order.
            if (--ir == 1) {
                J[0] = jt;
                return;
            }
        }
        take(jt);
        int32_t i = l, j = 2 * l;
        while (j <= ir) {
            // Picks the greater child; j < ir keeps the comparison off the sorted tail that begins
            // at ir + 1.
            if (j < ir && before(J[j - 1], J[j])) ++j;
            if (!held_before(J[j - 1])) break;
            // The child moves up into the gap and the held position is written only once, after
            // the descent ends.
            J[i - 1] = J[j - 1];
            i = j;
            j *= 2;
        }
        J[i - 1] = jt;
    }
}

template <class T, class Less>
void heap_index(int32_t n, std::span<const T> x, std::span<int32_t> J, Less less) {
    n = limit(n, x, J);
    if (n < 1) return;
    for (int32_t k = 1; k <= n; ++k) J[k - 1] = k;
    // heap_positions needs at least two elements, so a single one is finished here.
    if (n == 1) return;
    // Shared by the two lambdas: take copies the held value here and the second compares against
    // it, so take has to run before each descent.
    T key{};
    heap_positions(
        n, J, [&](int32_t jt) { key = x[jt - 1]; },
        [&](int32_t q) { return less(key, x[q - 1]); },
        [&](int32_t p, int32_t q) { return less(x[p - 1], x[q - 1]); });
}

// The same steps on the values themselves.
template <class T, class Less>
void heap_inplace(int32_t n, std::span<T> x, Less less) {
    n = limit(n, x);
    // As in heap_positions, the exit test ir == 1 works only from two elements up.
    if (n < 2) return;
    int32_t l = n / 2 + 1;
    int32_t ir = n;
    for (;;) {
        T held;
        if (l > 1) {
            --l;
            held = x[l - 1];
        } else {
            // The moved-from slot is filled from the top in the next statement, so no text is read
            // in its moved-from state.
            held = std::move(x[ir - 1]);
            x[ir - 1] = x[0];
            if (--ir == 1) {
                x[0] = std::move(held);
                return;
            }
        }
        int32_t i = l, j = 2 * l;
        while (j <= ir) {
            if (j < ir && less(x[j - 1], x[j])) ++j;
            if (!less(held, x[j - 1])) break;
            x[i - 1] = x[j - 1];
            i = j;
            j *= 2;
        }
        x[i - 1] = std::move(held);
    }
}

// Every JSort entry within 1..n.
bool entries_in_range(int32_t n, std::span<const int32_t> J) {
    // n must not exceed the size of J; callers limit it first. Repeated entries pass, so gather
    // may copy one element to several places, while reorder_cn looks for repeats itself.
    for (int32_t i = 0; i < n; ++i)
        if (J[i] < 1 || J[i] > n) return false;
    return true;
}

// A is the container type rather than a span of T, so that std::vector<bool>, whose packed bits no
// span can view, goes through the same code.
template <class A>
void gather(int32_t n, std::span<const int32_t> J, A& a) {
    if (n < 1 || !entries_in_range(n, J)) return;
    // A separate copy is needed because a target may still be a source: J = (3,1,2) turns
    // (10,20,30) into (30,10,20), and writing directly would lose the 10 before it is read.
    std::vector<typename A::value_type> work(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) work[i] = a[J[i] - 1];
    for (int32_t i = 0; i < n; ++i) a[i] = work[i];
}

// ---- multi-key records

// Integer keys are equal when identical; real keys a (first operand) and b
// when |a - b| < 10 * spacing(a): not symmetric, and never with a NaN.
bool key_equal(int32_t a, int32_t b) { return a == b; }
// Two equal infinities have a NaN difference and therefore do not count as equal.
template <class T>
bool key_equal(T a, T b) {
    return std::fabs(a - b) < T(10) * real_util::spacing(a);
}

// -1 when record a comes before record b, 0 when all keys are equal, else +1.
template <class T>
int32_t record_order(int32_t nkey, const T* a, const T* b) {
    // The first key that differs decides, so (1,5) against (1,3) gives +1 from the second key. A
    // NaN key is neither equal nor less and gives +1 whichever operand holds it; the sorts act
    // only on -1 and so treat it as not coming before.
    for (int32_t k = 0; k < nkey; ++k) {
        if (key_equal(a[k], b[k])) continue;
        return a[k] < b[k] ? -1 : 1;
    }
    return 0;
}

// A key table seen as records of nkey keys, ld apart.
template <class T>
struct key_table {
    // ld is raised to at least nkey, so that records cannot overlap, and to at least 1, so that
    // records() can divide by it. A negative nkey counts as 0.
    std::span<const T> keys;
    int32_t nkey;
    int32_t ld;
    key_table(std::span<const T> k, int32_t nk, int32_t ldkey)
        : keys(k), nkey(std::max(nk, 0)), ld(std::max(ldkey > 0 ? ldkey : nk, std::max(nk, 1))) {}
    // Records that lie wholly inside the table.
    int32_t records() const {
        if (nkey == 0) return INT32_MAX;  // nothing is read
        // Without this test the unsigned subtraction below would wrap round to a huge count.
        if (keys.size() < static_cast<std::size_t>(nkey)) return 0;
        // The last record needs only its nkey keys, not a full ld: 8 values with nkey = 2 and ld =
        // 3 give (8 - 2) / 3 + 1 = 3 records, the third at offsets 6 and 7.
        const std::size_t r = (keys.size() - static_cast<std::size_t>(nkey)) / static_cast<std::size_t>(ld) + 1;
        return static_cast<int32_t>(std::min<std::size_t>(r, INT32_MAX));
    }
    // Without keys nothing is read, and the table may have no storage at all:
    // no offset is then added to its (null) start.
    const T* record(int32_t r) const {
        if (nkey == 0) return keys.data();
        // The offset is widened before the multiplication, so a large table does not overflow 32
        // bits.
        return keys.data() + static_cast<std::size_t>(r - 1) * ld;
    }
};

template <class T>
void sort_records(int32_t nkey, int32_t n, std::span<const T> table, std::span<int32_t> J,
                  int32_t ldkey) {
    const key_table<T> t(table, nkey, ldkey);
    // With nkey = 0 the table sets no limit and all records are equal, so J still receives a
    // permutation, in the order the heap gives to ties.
    n = std::min(limit(n, J), t.records());
    if (n < 1) return;
    for (int32_t r = 1; r <= n; ++r) J[r - 1] = r;
    if (n == 1) return;
    std::vector<T> held(static_cast<std::size_t>(t.nkey));
    heap_positions(
        n, J, [&](int32_t r) { std::copy_n(t.record(r), t.nkey, held.begin()); },
        [&](int32_t q) { return record_order(t.nkey, held.data(), t.record(q)) == -1; },
        [&](int32_t p, int32_t q) { return record_order(t.nkey, t.record(p), t.record(q)) == -1; });
}

template <class T>
void order_of_records(int32_t nkey, std::span<const T> a, std::span<const T> b, int32_t& iOrder) {
    // A key list shorter than nkey shortens the comparison; with no keys to compare the result is
    // 0.
    nkey = std::min({nkey, static_cast<int32_t>(a.size()), static_cast<int32_t>(b.size())});
    iOrder = record_order(nkey, a.data(), b.data());
}

// Hunts with doubling steps from jlo, then bisects; cmp(j) compares the
// sought key (first operand) with record j.
template <class T>
void hunt_records(int32_t nkey, int32_t n, std::span<const T> table, std::span<const T> key,
                  int32_t& jlo, int32_t& iOrder, int32_t ldkey) {
    const key_table<T> t(table, nkey, ldkey);
    // A key with fewer than nkey values is matched on its leading keys alone.
    const int32_t nk = std::min(t.nkey, static_cast<int32_t>(key.size()));
    n = std::min(n, t.records());
    auto cmp = [&](int32_t j) { return record_order(nk, key.data(), t.record(j)); };

    iOrder = 0;
    if (n < 2) {
        // An empty table gives jlo = 0 with iOrder = 0, so callers that read iOrder 0 as a match
        // must also look at jlo. A single record is compared once, and jlo is 1 unless the key
        // comes before it.
        jlo = std::max(n, 0);
        if (n == 1) {
            iOrder = cmp(1);
            if (iOrder == -1) jlo = 0;
        }
        return;
    }
    int32_t jhi;
    // An unusable guess brackets the whole table; 0 and n + 1 stand for its ends and are never
    // read as records.
    if (jlo < 1 || jlo > n) {
        jlo = 0;
        jhi = n + 1;
    } else {
        int32_t inc = 1;
        iOrder = cmp(jlo);
        if (iOrder == 0) return;
        if (iOrder == -1) {
            // The key comes before the guess, so the bracket walks down. With records 1..10
            // holding their own number, key 3.5 and guess 8, it tries 7, 5 and 1, stops with the
            // bracket 1..5, and the bisection ends at jlo = 3.
            jhi = jlo;
            for (;;) {
                jlo = jhi - inc;
                if (jlo < 1) {
                    jlo = 0;
                    break;
                }
                iOrder = cmp(jlo);
                if (iOrder == 0) return;
                if (iOrder == 1) break;
                jhi = jlo;
                inc *= 2;
            }
        } else {
            // The mirror case walks up. A match is found at jhi here, so jlo has to be moved onto
            // it before returning.
            for (;;) {
                jhi = jlo + inc;
                if (jhi > n) {
                    jhi = n + 1;
                    break;
                }
                iOrder = cmp(jhi);
                if (iOrder == 0) {
                    jlo = jhi;
                    return;
                }
                if (iOrder == -1) break;
                jlo = jhi;
                inc *= 2;
            }
        }
    }
    // Record jlo comes before the key and record jhi after it throughout. Without a match iOrder
    // keeps the sign of the last comparison made, which may be either one, so it tells only that
    // the key is absent and not on which side of jlo it lies.
    while (jhi - jlo >= 2) {
        const int32_t jm = (jlo + jhi) / 2;
        iOrder = cmp(jm);
        if (iOrder == 0) {
            jlo = jm;
            return;
        }
        if (iOrder == -1) {
            jhi = jm;
        } else {
            jlo = jm;
        }
    }
}

}  // namespace

void insertsort_i4(int32_t n, std::span<const int32_t> ixa, std::span<int32_t> JSort) {
    insertion_index(n, ixa, JSort, not_greater_plain{});
}
void insertsort_r4(int32_t n, std::span<const float> fxa, std::span<int32_t> JSort) {
    insertion_index(n, fxa, JSort, not_greater_plain{});
}
void insertsort_r8(int32_t n, std::span<const double> dxa, std::span<int32_t> JSort) {
    insertion_index(n, dxa, JSort, not_greater_plain{});
}
void insertsort_cn(int32_t n, std::span<const std::string> sxa, std::span<int32_t> JSort) {
    insertion_index(n, sxa, JSort, not_greater_text{});
}

void heapsort_i4(int32_t n, std::span<const int32_t> ixa, std::span<int32_t> JSort) {
    heap_index(n, ixa, JSort, less_plain{});
}
void heapsort_r4(int32_t n, std::span<const float> fxa, std::span<int32_t> JSort) {
    heap_index(n, fxa, JSort, less_plain{});
}
void heapsort_r8(int32_t n, std::span<const double> dxa, std::span<int32_t> JSort) {
    heap_index(n, dxa, JSort, less_plain{});
}
void heapsort_cn(int32_t n, std::span<const std::string> sxa, std::span<int32_t> JSort) {
    heap_index(n, sxa, JSort, less_text{});
}

void sort_inplace_i4(int32_t n, std::span<int32_t> ixa) { heap_inplace(n, ixa, less_plain{}); }
void sort_inplace_r4(int32_t n, std::span<float> fxa) { heap_inplace(n, fxa, less_plain{}); }
void sort_inplace_r8(int32_t n, std::span<double> dxa) { heap_inplace(n, dxa, less_plain{}); }
void sort_inplace_cn(int32_t n, std::span<std::string> sxa) { heap_inplace(n, sxa, less_text{}); }

// The entries are checked against the limited n: JSort = (3,1,2) with an array of two elements has
// an entry beyond 2 and changes nothing.
void reorder_i4(int32_t n, std::span<const int32_t> JSort, std::span<int32_t> I4Array) {
    gather(limit(n, JSort, I4Array), JSort, I4Array);
}
void reorder_l4(int32_t n, std::span<const int32_t> JSort, std::span<bool> L4Array) {
    gather(limit(n, JSort, L4Array), JSort, L4Array);
}
void reorder_l4(int32_t n, std::span<const int32_t> JSort, std::vector<bool>& L4Array) {
    gather(limit(n, JSort, L4Array), JSort, L4Array);
}
void reorder_r4(int32_t n, std::span<const int32_t> JSort, std::span<float> R4Array) {
    gather(limit(n, JSort, R4Array), JSort, R4Array);
}
void reorder_r8(int32_t n, std::span<const int32_t> JSort, std::span<double> R8Array) {
    gather(limit(n, JSort, R8Array), JSort, R8Array);
}
void reorder_z4(int32_t n, std::span<const int32_t> JSort, std::span<std::complex<float>> zxa) {
    gather(limit(n, JSort, zxa), JSort, zxa);
}

// In place with n - 1 exchanges: iRank(p) is the target of the text now at
// p, iSort(t) where the text wanted at t now stands.
void reorder_cn(int32_t n, std::span<const int32_t> JSort, std::span<std::string> sxa) {
    n = limit(n, JSort, sxa);
    if (n < 1 || !entries_in_range(n, JSort)) return;
    std::vector<int32_t> iRank(static_cast<std::size_t>(n), 0), iSort(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        // A zero rank marks a position not yet named. Since the entries are in range, n of them
        // without a repeat form a permutation, and nothing has been moved when a repeat is found.
        if (iRank[JSort[i - 1] - 1] != 0) return;  // not a permutation
        iRank[JSort[i - 1] - 1] = i;
        iSort[i - 1] = JSort[i - 1];
    }
    // For JSort = (3,1,2) and texts a,b,c, step 1 swaps positions 1 and 3 to c,b,a, and step 2
    // swaps 2 and 3 to c,a,b. The last text then already stands in its place.
    for (int32_t i = 1; i <= n - 1; ++i) {
        const int32_t f = iSort[i - 1];
        std::swap(sxa[i - 1], sxa[f - 1]);
        // The text pushed out of position i now stands at f. Both tables must follow it, or a
        // later step would fetch from its old place; entries for position i itself are no longer
        // needed.
        iSort[iRank[i - 1] - 1] = f;
        iRank[f - 1] = iRank[i - 1];
    }
}

void swap_i4(int32_t& a, int32_t& b) { std::swap(a, b); }
void swap_l4(bool& a, bool& b) { std::swap(a, b); }
void swap_r4(float& a, float& b) { std::swap(a, b); }
void swap_r8(double& a, double& b) { std::swap(a, b); }
void swap_z4(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }

void swap_cn(std::string& a, std::string& b) {
    // Both widths are taken before the move, after which the length of a is unspecified.
    const std::size_t w1 = a.size(), w2 = b.size();
    std::string held = std::move(a);
    a = b;
    a.resize(w1, ' ');
    held.resize(w2, ' ');
    b = std::move(held);
}

void sort_mkey_i4(int32_t nkey, int32_t n, std::span<const int32_t> iSortKey,
                  std::span<int32_t> JSort, int32_t ldkey) {
    sort_records(nkey, n, iSortKey, JSort, ldkey);
}
void sort_mkey_r4(int32_t nkey, int32_t n, std::span<const float> fSortKey,
                  std::span<int32_t> JSort, int32_t ldkey) {
    sort_records(nkey, n, fSortKey, JSort, ldkey);
}
void sort_mkey_r8(int32_t nkey, int32_t n, std::span<const double> dSortKey,
                  std::span<int32_t> JSort, int32_t ldkey) {
    sort_records(nkey, n, dSortKey, JSort, ldkey);
}

void sortkey_orderi4(int32_t nkey, std::span<const int32_t> iSortKey1,
                     std::span<const int32_t> iSortKey2, int32_t& iOrder) {
    order_of_records(nkey, iSortKey1, iSortKey2, iOrder);
}
void sortkey_orderr4(int32_t nkey, std::span<const float> fSortKey1,
                     std::span<const float> fSortKey2, int32_t& iOrder) {
    order_of_records(nkey, fSortKey1, fSortKey2, iOrder);
}
void sortkey_orderr8(int32_t nkey, std::span<const double> dSortKey1,
                     std::span<const double> dSortKey2, int32_t& iOrder) {
    order_of_records(nkey, dSortKey1, dSortKey2, iOrder);
}

void hunt_bracket_mkeyr4(int32_t nkey, int32_t n, std::span<const float> fSortKey,
                         std::span<const float> fkey, int32_t& jlo, int32_t& iOrder,
                         int32_t ldkey) {
    hunt_records(nkey, n, fSortKey, fkey, jlo, iOrder, ldkey);
}
void hunt_bracket_mkeyr8(int32_t nkey, int32_t n, std::span<const double> dSortKey,
                         std::span<const double> dkey, int32_t& jlo, int32_t& iOrder,
                         int32_t ldkey) {
    hunt_records(nkey, n, dSortKey, dkey, jlo, iOrder, ldkey);
}

void hunt_bracket_mkeyi4(int32_t nkey, int32_t n, std::span<const int32_t> iTupleList,
                         std::span<const int32_t> iTupleValue, int32_t& jlo, int32_t& iOrder, int32_t ldkey) {
    hunt_records(nkey, n, iTupleList, iTupleValue, jlo, iOrder, ldkey);
}

namespace {

// at(j) is entry j (1-based); `up` tells whether x lies on the ascending
// side of a value.
template <class At, class Up>
void hunt_values(int32_t nx, At at, Up up, int32_t& jlo) {
    // No comparison is made here, so a one-entry table gives 1 even for a value before that entry.
    if (nx < 2) {
        jlo = nx;
        return;
    }
    int32_t jhi;
    if (jlo < 1 || jlo > nx) {
        jlo = 0;
        jhi = nx + 1;
    } else if (up(at(jlo))) {
        // The guess lies at or before the sought place, so jlo climbs with steps 1, 2, 4 until an
        // entry fails the test or the table ends.
        for (int32_t step = 1;; step *= 2) {
            jhi = jlo + step;
            if (jhi > nx) {
                jhi = nx + 1;
                break;
            }
            if (!up(at(jhi))) break;
            jlo = jhi;
        }
    } else {
        // The guess lies too far along; each failed entry becomes the new upper end before the
        // step doubles.
        for (int32_t step = 1;; step *= 2) {
            jhi = jlo;
            jlo = jhi - step;
            if (jlo < 1) {
                jlo = 0;
                break;
            }
            if (up(at(jlo))) break;
        }
    }
    // The test holds at jlo and fails at jhi, with 0 and nx + 1 as unread ends. In the descending
    // table 9,7,4,1 with x = 7 and guess 0, the bracket 0..5 shrinks to 0..2 and then 1..2, so jlo
    // = 1.
    while (jhi - jlo > 1) {
        const int32_t jm = (jlo + jhi) / 2;
        (up(at(jm)) ? jlo : jhi) = jm;
    }
}

template <class T>
void hunt_table(int32_t nx, std::span<const T> xa, T x, int32_t& jlo) {
    nx = limit(nx, xa);
    // nx > 1 guards the two reads. A table with equal ends counts as descending. A NaN for x fails
    // either test at each entry and ends at 0 when there are two entries or more.
    const bool ascending = nx > 1 && xa[static_cast<std::size_t>(nx - 1)] > xa[0];
    hunt_values(
        nx, [&](int32_t j) { return xa[static_cast<std::size_t>(j - 1)]; },
        [&](T v) { return ascending ? x >= v : x < v; }, jlo);
}

}  // namespace

void hunt_bracket_r4(int32_t nx, std::span<const float> fXA, float fXX, int32_t& jlo) { hunt_table(nx, fXA, fXX, jlo); }
void hunt_bracket_r8(int32_t nx, std::span<const double> dXP, double dXX, int32_t& jlo) {
    hunt_table(nx, dXP, dXX, jlo);
}

void hunt_bracket_jsortr4(int32_t nx, std::span<const float> fXA, std::span<const int32_t> JSort, float fXX,
                          int32_t& jlo) {
    // Only JSort limits nx; its entries are checked against the size of fXA one by one when read.
    nx = limit(nx, JSort);
    // An index outside the table reads as +infinity, so no read leaves fXA.
    auto at = [&](int32_t j) {
        const int32_t i = JSort[static_cast<std::size_t>(j - 1)];
        return i >= 1 && static_cast<std::size_t>(i) <= fXA.size() ? fXA[static_cast<std::size_t>(i - 1)]
                                                                   : std::numeric_limits<float>::infinity();
    };
    // There is no test of direction: JSort must list fXA in ascending order, as the index sorts
    // leave it.
    hunt_values(nx, at, [&](float v) { return fXX >= v; }, jlo);
}

}  // namespace sort_util
