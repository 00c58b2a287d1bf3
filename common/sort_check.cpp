// Order checks, duplicate removal and k-th selection of sort_util.
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"

#include <cmath>
#include <utility>

namespace sort_util {
namespace {

using detail::limit;

// Equality with the reference value r that sets the tolerance.
bool near(int32_t a, int32_t b, int32_t) { return a == b; }
// The int32_t overload above is not a template, so it wins for integers and this one serves the
// reals. A NaN makes the test false, and so do two equal infinities, whose difference is NaN.
template <class T>
bool near(T a, T b, T r) {
    return std::fabs(a - b) < T(10) * real_util::spacing(r);
}

template <class T>
void check_numbers(int32_t n, std::span<const T> x, int32_t& iOrder) {
    n = limit(n, x);
    iOrder = 0;
    // An equality only notes its position and the scan goes on, because a later descent outranks
    // it: 1,2,2,3,3 ends with -5, while 1,2,2,1 passes through -3 and returns 4. Nearness is
    // tested first, so a real descent within the tolerance counts as an equality.
    for (int32_t i = 2; i <= n; ++i) {
        if (near(x[i - 2], x[i - 1], x[i - 1])) {
            iOrder = -i;
        } else if (x[i - 2] > x[i - 1]) {
            iOrder = i;
            return;
        }
    }
}

template <class T>
void drop_numbers(int32_t& n, std::span<T> x, void (*sort)(int32_t, std::span<T>)) {
    const int32_t m0 = limit(n, x);
    if (m0 < 1) return;
    sort(m0, x);
    int32_t m = 1;
    T v = x[0];
    for (int32_t j = 2; j <= m0; ++j) {
        if (near(x[j - 1], v, v)) continue;  // compared with the value last kept
        ++m;
        v = x[j - 1];
        if (j != m) x[m - 1] = v;
    }
    // Positions beyond the new n keep leftovers of the sort: 2,1,1 becomes 1,2,2 with n = 2.
    n = m;
}

// Median-of-three quickselect; x(l+1) and x(ir) bound the partition scans.
template <class T>
void select(int32_t k, int32_t n, std::span<T> x, int32_t& ierr) {
    ierr = 0;
    // A span shorter than n is refused here instead of limiting n.
    if (n < 1 || k < 1 || k > n || static_cast<std::size_t>(n) > x.size()) {
        ierr = 1;
        return;
    }
    auto at = [&](int32_t i) -> T& { return x[static_cast<std::size_t>(i - 1)]; };
    int32_t l = 1, ir = n;
    for (;;) {
        if (ir - l <= 1) {
            if (ir - l == 1 && at(ir) < at(l)) std::swap(at(l), at(ir));
            return;
        }
        // The exchanges leave x(l+1) <= x(l) <= x(ir), with the median of the first, middle and
        // last element at l as the pivot.
        const int32_t mid = (l + ir) / 2;
        std::swap(at(mid), at(l + 1));
        if (at(l + 1) > at(ir)) std::swap(at(l + 1), at(ir));
        if (at(l) > at(ir)) std::swap(at(l), at(ir));
        if (at(l + 1) > at(l)) std::swap(at(l + 1), at(l));
        int32_t i = l + 1, j = ir;
        const T a = at(l);
        for (;;) {
            // The index bounds are tested before the reads and hold both scans inside l..ir even
            // when a NaN defeats the comparison with the end elements.
            do ++i; while (i < ir && at(i) < a);
            do --j; while (j > l && at(j) > a);
            if (j < i) break;
            std::swap(at(i), at(j));
        }
        at(l) = at(j);
        at(j) = a;
        // The pivot now rests at its final position j, and only the side holding k is kept. With j
        // == k both ends move, ir falls below l, and the next turn returns.
        if (j >= k) ir = j - 1;
        if (j <= k) l = i;
    }
}

}  // namespace

void check_order_i4(int32_t n, std::span<const int32_t> ixa, int32_t& iOrder) {
    check_numbers(n, ixa, iOrder);
}
void check_order_r4(int32_t n, std::span<const float> fxa, int32_t& iOrder) {
    check_numbers(n, fxa, iOrder);
}
void check_order_r8(int32_t n, std::span<const double> dxa, int32_t& iOrder) {
    check_numbers(n, dxa, iOrder);
}
void check_order_cn(int32_t n, std::span<const std::string> sxa, int32_t& iOrder) {
    n = limit(n, sxa);
    iOrder = 0;
    for (int32_t i = 2; i <= n; ++i) {
        const int c = str_util::compare_padded(sxa[i - 2], sxa[i - 1]);
        if (c < 0) continue;
        if (c > 0) {
            iOrder = i;
            return;
        }
        iOrder = -i;
    }
}

void drop_duplicates_i4(int32_t& n, std::span<int32_t> ixa) { drop_numbers(n, ixa, sort_inplace_i4); }
void drop_duplicates_r4(int32_t& n, std::span<float> fxa) { drop_numbers(n, fxa, sort_inplace_r4); }
void drop_duplicates_r8(int32_t& n, std::span<double> dxa) { drop_numbers(n, dxa, sort_inplace_r8); }
void drop_duplicates_cn(int32_t& n, std::span<std::string> sxa) {
    const int32_t m0 = limit(n, sxa);
    if (m0 < 1) return;
    sort_inplace_cn(m0, sxa);
    int32_t m = 1;
    // Texts differing only in trailing blanks count as equal; the one kept is whichever the
    // unstable sort puts first.
    std::string v = sxa[0];
    for (int32_t j = 2; j <= m0; ++j) {
        if (str_util::compare_padded(sxa[j - 1], v) == 0) continue;
        ++m;
        v = sxa[j - 1];
        if (j != m) sxa[m - 1] = v;
    }
    n = m;
}

void selectk_r4(int32_t k, int32_t n, std::span<float> fWrk, int32_t& ierr) { select(k, n, fWrk, ierr); }
void selectk_r8(int32_t k, int32_t n, std::span<double> dWrk, int32_t& ierr) { select(k, n, dWrk, ierr); }
void selectk_i4(int32_t k, int32_t n, std::span<int32_t> iWrk, int32_t& ierr) { select(k, n, iWrk, ierr); }

}  // namespace sort_util
