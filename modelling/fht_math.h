// Quola's digital-filter Hankel, sine and cosine transforms (a module of its
// own, apart from the engine's fht_math): a function of wavenumber sampled
// on a logarithmic grid becomes its transform at a logarithmic list of
// distances in one call, by lagged convolution with the fht_data weights and
// their half-step twins, two outputs per filter step.
//
// For the kernel code KORD (0 J0, 1 J1, 2 sqrt(2/pi) sin, 3 sqrt(2/pi) cos)
// and power p = KPOW every output is
//   T(x) = integral lambda^p F(lambda) K(lambda x) dlambda
//        = (1/x) sum_j W_j lambda_j^p F(lambda_j),  lambda_j = e^(0.2 j)/x.
// Samples: FYA[0] = 0 and FYA[k] = FYA[1] e^(0.2 (k-1)), k = 1..NY, values
// ZFY[0..NY]; below FYA[1] the spline's first cubic stands for F, beyond
// FYA[NY] nothing is added. Outputs FXA[0..NX-1]: the grid point nearest
// XBEG in ln x, then steps of e^0.1. ZYP holds the end slopes dF/dlambda at
// FYA[0] and FYA[NY] (magnitude above 9.9e19: natural end). IERR is the
// spline set-up's status. The caller guarantees its samples lie on the grid.
// The convolution is the suite's one filter driver (numerics/filter_lagged.h).
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>

namespace modelling::fht_math {

using zfloat = std::complex<float>;

void fht_filter_z4(int32_t KORD, int32_t NY, std::span<const float> FYA, std::span<const zfloat> ZFY,
                   const std::array<zfloat, 2>& ZYP, int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA,
                   std::span<zfloat> ZFX, int32_t& IERR);

void fht_filter_r4(int32_t KORD, int32_t NY, std::span<const float> FYA, std::span<const float> FFY,
                   const std::array<float, 2>& FYP, int32_t KPOW, float XBEG, int32_t NX, std::span<float> FXA,
                   std::span<float> FFX, int32_t& IERR);

// Nearest integer of a 4-byte real, halves away from zero; a value that is
// not finite or beyond +-2^30 gives the fallback.
int32_t nint_checked(float v, int32_t fallback);

}  // namespace modelling::fht_math
