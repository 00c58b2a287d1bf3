// Sine, cosine and Hankel transforms by 220-weight digital filters in 4-byte
// arithmetic, and the spline integral that stands for the order-0 Hankel
// transform at zero distance. The engine's layered-earth routines use
// jn_fht_r4; the rest belongs to the module for completeness.
//
// The filter routines follow the sampling and output rules described in
// fht_sin.h, with a logarithmic step of 0.2 and no shift:
//   F(t) = (1/t) * sum over m of W(m) * f(x(m)/t),  x(m) = exp(0.2*m).
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>

#include "numerics/filter_store.h"

namespace tem_physics::fht_math {

// W(m), m = FW_FIRST..FW_LAST, is W[m - FW_FIRST]. The Hankel tables carry no
// factor lambda (a caller that needs one puts it into its samples); the sine
// and cosine tables include sqrt(2/pi). They are the filter store's window
// m = -100..119 of the 0.2-step sets Quola uses whole.
inline constexpr int32_t FW_FIRST = filter_store::ENGINE_FIRST;
inline constexpr int32_t FW_LAST = filter_store::ENGINE_LAST;
inline constexpr float FW_STEP = 0.2f;
using weights = std::span<const float, filter_store::ENGINE_SIZE>;
inline constexpr weights FWSIN = filter_store::engine_window<filter_store::SIN>;  // sqrt(2/pi) * integral f(w) sin(w t) dw
inline constexpr weights FWCOS = filter_store::engine_window<filter_store::COS>;  // sqrt(2/pi) * integral f(w) cos(w t) dw
inline constexpr weights FWJ0 = filter_store::engine_window<filter_store::J0>;    // integral f(k) J0(k r) dk
inline constexpr weights FWJ1 = filter_store::engine_window<filter_store::J1>;    // integral f(k) J1(k r) dk
// FWJ0 and FWJ1 half a step on, W(m) at x(m) = exp(0.2*m + 0.1): the same
// window of the store's half-step twins.
inline constexpr weights FWJ0S{filter_store::FWFHTS[filter_store::J0].data() +
                                   (filter_store::ENGINE_FIRST - filter_store::FWFHT_FIRST),
                               filter_store::ENGINE_SIZE};
inline constexpr weights FWJ1S{filter_store::FWFHTS[filter_store::J1].data() +
                                   (filter_store::ENGINE_FIRST - filter_store::FWFHT_FIRST),
                               filter_store::ENGINE_SIZE};

// fx1: abscissa of ffy[1]; ffy[0..ny]; fxs: requested first output abscissa;
// fxa[0..nx-1], ffx[0..nx-1]: output abscissae and transforms.
void sin_fht(float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx, std::span<float> fxa,
             std::span<float> ffx);
void cos_fht(float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx, std::span<float> fxa,
             std::span<float> ffx);

// Order n = 0 uses FWJ0, any other n FWJ1.
void jn_fht_r4(int32_t n, float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx,
               std::span<float> fxa, std::span<float> ffx);
// The same transforms at the abscissae half a step (e^0.1) beyond those
// jn_fht_r4 gives for the request fxs: outputs fxa[j] = (its fxa[j]) e^0.1.
void jn_fht_r4_half(int32_t n, float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx,
                    std::span<float> fxa, std::span<float> ffx);
// The same two transforms in 8 bytes: samples, sums and outputs, with the
// weights of FWJ0 and FWJ1 (and their halves) widened. The layered
// correction's fields near the loop's centre at late times are differences
// of nearly equal parts of each side's field, and 4-byte sums would leave
// them a per cent off.
void jn_fht_r8(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
               std::span<double> dxa, std::span<double> dfx);
void jn_fht_r8_half(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                    std::span<double> dxa, std::span<double> dfx);
// Order 0 or 1 on half the step: samples dfy[k] at dx1 e^(0.1 (k - 1)), the
// 8-byte tables DWJ0F and DWJ1F, outputs e^0.1 apart.
void jn_fht_r8_fine(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                    std::span<double> dxa, std::span<double> dfx);
// The same by the half-step twins DWJ0FS and DWJ1FS: outputs e^0.05 beyond
// those jn_fht_r8_fine gives for the request dxs.
void jn_fht_r8_fine_half(int32_t n, double dx1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                         std::span<double> dxa, std::span<double> dfx);
// Complex samples: both parts go through the same real weights.
void jn_fht_z4(int32_t n, float fx1, int32_t ny, std::span<const std::complex<float>> zfy, float fxs, int32_t nx,
               std::span<float> fxa, std::span<std::complex<float>> zfx);

// Integral from fkra[0] to fkra[n] of ffkr(k) * k^m dk by a natural cubic
// spline through the n + 1 samples in the stretched abscissa asinh(k/a),
// a = fkra[4]; with m = 1 the order-0 Hankel transform at zero distance over
// the sampled range. The caller guarantees n >= 4, fkra[4] != 0 and strictly
// increasing abscissae; fewer than n + 1 values in either span give 0.
float fj0_fht_r0(int32_t n, std::span<const float> fkra, std::span<const float> ffkr, int32_t m);

}  // namespace tem_physics::fht_math
