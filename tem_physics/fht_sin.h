// Sine transform by a 360-weight digital filter in 8-byte arithmetic: the
// engine's layered-earth routines turn each wavenumber's frequency-domain
// kernel into a time-domain step response with it.
//
// How the filter routines here and in fht_math are used: the caller samples
// its kernel f at abscissa 0 (Y[0]) and at x1 * exp(step * (k - 1)),
// k = 1..NY (Y[k]), on the table's own logarithmic step. The routine places its
// outputs on the conjugate grid, at the grid point nearest (in ln) to the
// requested first abscissa and then one step apart, so that every output is a
// plain weighted sum of the samples:
//   F(t) = (1/t) * sum over m of W(m) * f(x(m)/t),  x(m) = exp(step*m - shift).
// Below the first sample f is continued by the quadratic through Y[0], Y[1]
// and Y[2]; above the last sample it counts as zero. The sums are the
// suite's one filter driver's (numerics/filter_lagged.h).
//
// The caller guarantees NY >= 2, x1 > 0, a requested abscissa > 0 and samples
// on the table's step; spans too short for NY + 1 samples or NX outputs make
// the routine write nothing. NX <= 0 writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "numerics/filter_store.h"

namespace tem_physics::fht_sin {

// DWSIN(m), m = DWSIN_FIRST..DWSIN_LAST, is DWSIN[m - DWSIN_FIRST]; it
// approximates sqrt(2/pi) * integral of f(w) sin(w t) dw. Quola's 8-byte sine
// routine uses the same table: the filter store's filter_store::dwsin.
inline constexpr int32_t DWSIN_FIRST = filter_store::dwsin.first;
inline constexpr int32_t DWSIN_LAST = filter_store::dwsin.last;
inline constexpr double DWSIN_STEP = filter_store::dwsin.step;
inline constexpr double DWSIN_SHIFT = filter_store::dwsin.shift;
inline constexpr const std::array<double, 360>& DWSIN = filter_store::DWSIN;
inline constexpr const std::array<double, 360>& DWSINS = filter_store::DWSINS;

// dw1: abscissa of dfy[1]; dfy[0..ny]; dxs: requested first output abscissa;
// dxa[0..nx-1], dfx[0..nx-1]: output abscissae and transforms.
void sin_fht(double dw1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx, std::span<double> dxa,
             std::span<double> dfx);
// The same transform by the half-step twin DWSINS: from the same samples,
// outputs halfway (in ln t) between those of sin_fht; asked for sin_fht's
// first output times e^0.075, its outputs are sin_fht's, each times e^0.075.
void sin_fht_half(double dw1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                  std::span<double> dxa, std::span<double> dfx);

}  // namespace tem_physics::fht_sin
