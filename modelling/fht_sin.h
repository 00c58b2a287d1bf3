// Quola's digital-filter sine transforms (apart from the engine's fht_sin):
// a spectrum sampled on a logarithmic frequency grid becomes its Fourier
// sine transform at a logarithmic list of times in one call,
//   T(t) = sqrt(2/pi) integral w^p F(w) sin(w t) dw
//        = (1/t) sum_j W_j w_j^p F(w_j),  w_j = e^(a_j)/t,
// by lagged convolution, one output per filter step.
//
// sin_fhtr4: FWSIN (4-byte), grid step 0.2, abscissae e^(0.2 j - 0.025161229).
// sin_fhtr8: DWSIN (8-byte, the engine's table), step 0.15, shift
// 0.03721558149596.
// Samples FYA[0] = 0, FYA[k] = FYA[1] e^(step (k-1)), values FFY[0..NY];
// FYP: end slopes at FYA[0] and FYA[NY] (magnitude above 9.9e19: natural).
// Outputs FXA[0..NX-1] start at the grid time nearest XBEG in ln t and rise
// by e^step. IERR: the spline set-up's status. The convolution is
// the suite's one filter driver's (numerics/filter_lagged.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "modelling/fht_sin_tables.h"

namespace modelling::fht_sin {

void sin_fhtr4(int32_t NY, std::span<const float> FYA, std::span<const float> FFY, const std::array<float, 2>& FYP,
               int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA, std::span<float> FFX, int32_t& IERR);

void sin_fhtr8(int32_t NY, std::span<const double> DYA, std::span<const double> DFY,
               const std::array<double, 2>& DYP, int32_t KPOW, double XBEG, int32_t NX, std::span<double> DXA,
               std::span<double> DFX, int32_t& IERR);

}  // namespace modelling::fht_sin
