// Index sorts of records with several 4-byte real keys, and bisection
// searches of ascending integer and text lists.
#include <algorithm>
#include <vector>

#include "common/sort_util.h"
#include "common/str_util.h"

namespace sort_util {

namespace {

// Bisection; cmp(mid) is negative, zero or positive as the value is less
// than, equal to or greater than element mid.
template <class Cmp>
void bisect(int32_t n, Cmp&& cmp, int32_t& found, int32_t& upper) {
    found = 0;
    int32_t lo = 0, hi = n + 1;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        const int c = cmp(mid);
        if (c < 0) {
            hi = mid;
        } else if (c > 0) {
            lo = mid;
        } else {
            found = mid;
            break;
        }
    }
    upper = hi;
}

}  // namespace

// Insertion sort: record j moves left only past records it precedes (the
// record order of sortkey_orderr4 is -1), so equal records keep their order
// even though that order is neither symmetric nor transitive.
void r4sort_mkey(int32_t nkey, int32_t n, std::span<const float> rra, std::span<int32_t> jsort) {
    const std::size_t nk = static_cast<std::size_t>(std::max(nkey, 0));
    n = detail::limit(n, jsort);
    if (nk > 0 && n > 0) n = std::min<int64_t>(n, static_cast<int64_t>(rra.size() / nk));
    if (n < 1) return;
    auto record = [&](int32_t j) { return rra.subspan(static_cast<std::size_t>(j - 1) * nk, nk); };
    std::vector<float> sortkey(nk);
    jsort[0] = 1;
    for (int32_t j = 2; j <= n; ++j) {
        std::copy_n(record(j).begin(), nk, sortkey.begin());
        int32_t i = j - 1;
        for (; i >= 1; --i) {
            int32_t order = 0;
            sortkey_orderr4(nkey, sortkey, record(jsort[i - 1]), order);
            if (order != -1) break;
            jsort[i] = jsort[i - 1];
        }
        jsort[i] = j;
    }
}

// The heap sort of records is the multi-key heap sort of this module.
void r4sort1_mkey(int32_t nkey, int32_t n, std::span<const float> rra, std::span<int32_t> jsort) {
    sort_mkey_r4(nkey, n, rra, jsort);
}

void search_i4(int32_t n, std::span<const int32_t> i4array, int32_t value, int32_t& found, int32_t& upper) {
    n = detail::limit(n, i4array);
    bisect(
        n, [&](int32_t mid) { return value < i4array[mid - 1] ? -1 : value > i4array[mid - 1] ? 1 : 0; }, found,
        upper);
}

void search_sn(int32_t n, std::span<const std::string> snarray, std::string_view value, int32_t& found,
               int32_t& upper) {
    n = detail::limit(n, snarray);
    bisect(n, [&](int32_t mid) { return str_util::compare_padded(value, snarray[mid - 1]); }, found, upper);
}

}  // namespace sort_util
