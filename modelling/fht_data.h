// Quola's digital-filter weight sets for the Hankel, sine and cosine
// transforms of its layered-earth dipole kernel (constant data only).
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

namespace modelling::fht_data {

inline constexpr int32_t JFIRST = -150;
inline constexpr int32_t JLAST = 119;

extern const std::array<std::array<float, 270>, 4> FWFHT;
extern const std::array<std::array<float, 270>, 4> FWFHTS;
extern const std::array<std::array<float, 4>, 4> FWPLY;
extern const std::array<std::array<float, 4>, 4> FWPLYS;

}  // namespace modelling::fht_data
