// Small helpers on reals that several modules need: the spacing of the
// floating-point numbers at a value (the scale of every real tolerance of
// the suite) and real-to-integer conversions that refuse NaN and values out
// of the integer's range instead of invoking undefined behaviour.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

namespace real_util {

// Distance from |x| to the next larger number of its type: 2**(e-23) for a
// 4-byte real and 2**(e-52) for an 8-byte real, x = m * 2**e with 1 <= |m| < 2;
// never less than the smallest normal number (also the spacing of 0 and of
// subnormals). NaN for NaN and infinities.
// Inline and bit-based: the splines call it in the forward model's inner loops.
namespace detail {
template <class T, class U, int MantBits, int ExpBits>
inline T spacing_bits(T x) {
    constexpr U exp_mask = (U(1) << ExpBits) - 1;
    const U e = (std::bit_cast<U>(x) >> MantBits) & exp_mask;
    if (e == exp_mask) return std::numeric_limits<T>::quiet_NaN();
    // Zero, subnormals and values whose spacing would be subnormal: the
    // smallest normal number.
    if (e <= U(MantBits)) return std::numeric_limits<T>::min();
    return std::bit_cast<T>(U(e - U(MantBits)) << MantBits);
}
}  // namespace detail

inline float spacing(float x) { return detail::spacing_bits<float, std::uint32_t, 23, 8>(x); }
inline double spacing(double x) { return detail::spacing_bits<double, std::uint64_t, 52, 11>(x); }

// Nearest whole number, halves away from zero (0.5 -> 1, -2.5 -> -3);
// std::nullopt for NaN and for results outside the integer type.
std::optional<std::int32_t> nint_i4(double x);
std::optional<std::int64_t> nint_i8(double x);

// Largest whole number not above x; std::nullopt as above.
std::optional<std::int32_t> floor_i4(double x);

// Decimals (0 to 3) a value needs when shown with at most three: 3 less the
// zeros that end its fixed form with three decimals, "(F15.3)" for a 4-byte
// and "(F16.3)" for an 8-byte real; 3 for a value that does not fit the field
// or is no number.
std::int32_t nreqdec(float value);
std::int32_t nreqdecr8(double value);

}  // namespace real_util
