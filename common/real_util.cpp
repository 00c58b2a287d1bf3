#include "common/real_util.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace real_util {

namespace {

template <class T>
T spacing_of(T x, int mantissa_bits, T smallest_normal) {
    if (!std::isfinite(x)) return std::numeric_limits<T>::quiet_NaN();
    if (x == 0 || std::fabs(x) < smallest_normal) return smallest_normal;
    const T s = std::ldexp(T(1), std::ilogb(x) - mantissa_bits);
    return s < smallest_normal ? smallest_normal : s;
}

// Range checks against the integer bounds as reals: 2**31 and 2**63 are
// exact in double, and every double below them converts without overflow.
template <class I>
std::optional<I> checked(double r) {
    constexpr double hi = -static_cast<double>(std::numeric_limits<I>::min());  // 2**(bits-1)
    if (std::isnan(r) || r >= hi || r < -hi) return std::nullopt;
    return static_cast<I>(r);
}

}  // namespace

float spacing(float x) { return spacing_of(x, FLT_MANT_DIG - 1, FLT_MIN); }
double spacing(double x) { return spacing_of(x, DBL_MANT_DIG - 1, DBL_MIN); }

std::optional<std::int32_t> nint_i4(double x) { return checked<std::int32_t>(std::round(x)); }
std::optional<std::int64_t> nint_i8(double x) { return checked<std::int64_t>(std::round(x)); }
std::optional<std::int32_t> floor_i4(double x) { return checked<std::int32_t>(std::floor(x)); }

}  // namespace real_util
