// NaN and finiteness tests on the stored IEEE 754 bit pattern.
//
// The engine's callbacks screen every trial parameter with sisnan before any
// forward computation. The tests look at the bits with integer operations only,
// so they raise no floating-point exception (signalling NaNs included) and
// give the same answer under flush-to-zero or finite-math compiler options.
#pragma once

#include <bit>
#include <cstdint>

namespace nan_util {

namespace detail {
inline constexpr std::uint32_t kSExp = 0x7F800000u;
inline constexpr std::uint32_t kSFrac = 0x007FFFFFu;
inline constexpr std::uint64_t kDExp = 0x7FF0000000000000ull;
inline constexpr std::uint64_t kDFrac = 0x000FFFFFFFFFFFFFull;
}  // namespace detail

// True for quiet and signalling NaNs of either sign.
inline bool sisnan(const float& f) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return (bits & detail::kSExp) == detail::kSExp && (bits & detail::kSFrac) != 0;
}

inline bool disnan(const double& d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    return (bits & detail::kDExp) == detail::kDExp && (bits & detail::kDFrac) != 0;
}

// True for zeros, subnormal and normal numbers of either sign.
inline bool sisfinite(const float& f) {
    return (std::bit_cast<std::uint32_t>(f) & detail::kSExp) != detail::kSExp;
}

inline bool disfinite(const double& d) {
    return (std::bit_cast<std::uint64_t>(d) & detail::kDExp) != detail::kDExp;
}

}  // namespace nan_util
