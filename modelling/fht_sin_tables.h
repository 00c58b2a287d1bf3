// Weight tables of Quola's sine transforms (module fht_sin), held in the
// filter store (numerics/filter_store.h).
//
// FWSIN[j - FWSIN_FIRST] stands at exp(0.2*j - 0.025161229), j = -150..89,
// and approximates sqrt(2/pi) * integral f(w) sin(w t) dw; below its first
// index it continues geometrically with the ratio e^0.4 per step. The 8-byte
// routine uses the engine's table tem_physics::fht_sin::DWSIN (exp(0.15*j - 0.03721558149596),
// j = -250..109, ratio e^0.3).
//
// The tail constants are those continuations' sums for the power m = 0..3 of
// the frequency, seen from the index below the first: W(first) / (q - r^m),
// q the ratio, r one grid step down (e^-0.2; 1/1.16183424272828 for DWSIN).
#pragma once

#include <array>
#include <cstdint>

#include "numerics/filter_store.h"

namespace modelling::fht_sin {

inline constexpr int32_t FWSIN_FIRST = filter_store::FWSIN240_FIRST;
inline constexpr int32_t FWSIN_LAST = filter_store::FWSIN240_LAST;
inline constexpr const std::array<float, 240>& FWSIN = filter_store::FWSIN240;
using filter_store::FWSIN_TAIL;  // sin_fhtr4
using filter_store::DWSIN_TAIL;  // sin_fhtr8

}  // namespace modelling::fht_sin
