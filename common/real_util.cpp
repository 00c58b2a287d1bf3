#include "common/real_util.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "common/fortran_format.h"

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

// 3 less the zeros that end the value's text in the fixed form given.
std::int32_t decimals_in(std::string_view form, std::size_t width, double value) {
    const std::optional<std::string> text = fortran_format::write(form, {value});
    // A value that does not fit the field (asterisks, or an exponent form) or
    // is not a number needs all three.
    if (!text || text->size() != width || text->find_first_of("EeNn*") != std::string::npos) return 3;
    const std::string& s = *text;
    if (s[width - 1] != '0') return 3;
    if (s[width - 2] != '0') return 2;
    if (s[width - 3] != '0') return 1;
    return 0;
}

}  // namespace

std::int32_t nreqdec(float value) { return decimals_in("(F15.3)", 15, value); }
std::int32_t nreqdecr8(double value) { return decimals_in("(F16.3)", 16, value); }

std::optional<std::int32_t> nint_i4(double x) { return checked<std::int32_t>(std::round(x)); }
std::optional<std::int64_t> nint_i8(double x) { return checked<std::int64_t>(std::round(x)); }
std::optional<std::int32_t> floor_i4(double x) { return checked<std::int32_t>(std::floor(x)); }

}  // namespace real_util
