// Fixed digital filters with an abscissa spacing of 0.2 in ln and four
// transforms on them: complex Hankel transforms of order 0 or 1 at one radius
// (zzconvj01) or tabulated over radii (zconvj01), and sine transforms at one
// time (fconvsin) or tabulated over times (convsin). Each keeps the kernel
// values of earlier abscissae, so a table, or a sequence of calls whose
// argument grows by e^0.2 each time, evaluates each kernel abscissa once.
//   Hankel: int_0^inf f(l) J_n(l r) dl ~ (1/r) sum W_i f(e^(0.2 i)/r),
//           i = -100..119 (the engine's FWJ0, FWJ1);
//   sine:   (2/pi) int_0^inf f(w) sin(w t) dw ~ (1/(t sqrt(pi/2))) sum W_i
//           f(e^(0.2 i - 0.00827968027)/t), i = -100..79 (FWSIN).
// The sums are the suite's one filter driver's (numerics/filter_lagged.h).
// Errors and warnings go through the error log and box. Module state (the
// caches) is one instance; reset() clears it.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>

#include "numerics/filter_store.h"

namespace inloop_inversion::fht_filter {

using zfloat = std::complex<float>;
using zkernel = zfloat (*)(float lambda);
using rkernel = float (*)(float omega);

inline constexpr int32_t SIN_FIRST = filter_store::FWSIN180_FIRST;
inline constexpr int32_t SIN_LAST = filter_store::FWSIN180_LAST;
// sqrt(2/pi) int f(w) sin(w t) dw, held in the filter store
inline constexpr const std::array<float, 180>& FWSIN = filter_store::FWSIN180;
inline constexpr const filter_store::filter<float>& fwsin180 = filter_store::inloop_fwsin;

inline constexpr int32_t MR = 82;   // radii of one zconvj01 table
inline constexpr int32_t MT = 117;  // times of one convsin table

void zzconvj01(zfloat& z, int32_t iOrder, int32_t iNew, zkernel fun, float R);
void zconvj01(int32_t iOrder, int32_t iPow, int32_t iNew, zkernel fun, float Rmin, float Rmax, int32_t& NR,
              int32_t& ier, std::span<float> R, std::span<zfloat> H);
void convsin(rkernel fun, float Tmin, float Tmax, int32_t& NT, std::span<float> T, std::span<float> F, int32_t& ier);
float fconvsin(int32_t iNew, rkernel fun, float t);

void reset();

}  // namespace inloop_inversion::fht_filter
