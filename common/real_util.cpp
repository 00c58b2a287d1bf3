#include "common/real_util.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace real_util {

namespace {

// Range checks against the integer bounds as reals: 2**31 and 2**63 are
// exact in double, and every double below them converts without overflow.
template <class I>
std::optional<I> checked(double r) {
    constexpr double hi = -static_cast<double>(std::numeric_limits<I>::min());  // 2**(bits-1)
    if (std::isnan(r) || r >= hi || r < -hi) return std::nullopt;
    return static_cast<I>(r);
}

}  // namespace

std::optional<std::int32_t> nint_i4(double x) { return checked<std::int32_t>(std::round(x)); }
std::optional<std::int64_t> nint_i8(double x) { return checked<std::int64_t>(std::round(x)); }
std::optional<std::int32_t> floor_i4(double x) { return checked<std::int32_t>(std::floor(x)); }

}  // namespace real_util
