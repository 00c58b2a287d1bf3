// Quola's digital-filter weight sets for the Hankel, sine and cosine
// transforms of its layered-earth dipole kernel (constant data only), held in
// the filter store (numerics/filter_store.h) with the engine's window of them.
//
// One set per kernel code KORD: 0 J0, 1 J1, 2 sqrt(2/pi) sin, 3 sqrt(2/pi) cos.
// FWFHT[KORD][j - JFIRST] stands at the abscissa exp(0.2*j), its half-step
// twin FWFHTS[KORD][j - JFIRST] at exp(0.2*j + 0.1), j = JFIRST..JLAST. Below
// JFIRST the weights continue geometrically with the ratio e^0.2 (codes 0
// and 3) or e^0.4 (codes 1 and 2) per step; FWPLY[KORD][m] (FWPLYS for the
// twin) is that continuation's sum for the power m = 0..3 of the abscissa,
// seen from index JFIRST - 1: W(JFIRST) / (ratio - e^(-0.2*m)).
#pragma once

#include <array>
#include <cstdint>

#include "numerics/filter_store.h"

namespace modelling::fht_data {

inline constexpr int32_t JFIRST = filter_store::FWFHT_FIRST;
inline constexpr int32_t JLAST = filter_store::FWFHT_LAST;

using filter_store::FWFHT;
using filter_store::FWFHTS;
using filter_store::FWPLY;
using filter_store::FWPLYS;

}  // namespace modelling::fht_data
