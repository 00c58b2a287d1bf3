// Small helpers on reals that several modules need: the spacing of the
// floating-point numbers at a value (the scale of every real tolerance of
// the suite) and real-to-integer conversions that refuse NaN and values out
// of the integer's range instead of invoking undefined behaviour.
#pragma once

#include <cstdint>
#include <optional>

namespace real_util {

// Distance from |x| to the next larger number of its type: 2**(e-23) for a
// 4-byte real and 2**(e-52) for an 8-byte real, x = m * 2**e with 1 <= |m| < 2;
// never less than the smallest normal number (also the spacing of 0 and of
// subnormals). NaN for NaN and infinities.
float spacing(float x);
double spacing(double x);

// Nearest whole number, halves away from zero (0.5 -> 1, -2.5 -> -3);
// std::nullopt for NaN and for results outside the integer type.
std::optional<std::int32_t> nint_i4(double x);
std::optional<std::int64_t> nint_i8(double x);

// Largest whole number not above x; std::nullopt as above.
std::optional<std::int32_t> floor_i4(double x);

}  // namespace real_util
