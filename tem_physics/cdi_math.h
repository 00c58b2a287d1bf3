// Conductivity-depth imaging: a layered model seen at each time as a
// half-space whose conductivity is a depth-weighted mean of the layer
// conductivities (a Gaussian weighting whose width grows with time and
// shrinks with that mean). The module tabulates that conductivity on a
// logarithmic time grid, returns the fixed-loop half-space response at it,
// and the derivative of the response with respect to ln sigma of each layer
// by the chain rule.
//
// Conventions of the half-space routines: SI units, responses in T/s per
// ampere, derivatives sigma * dV/dsigma, the loop frame of hs_dbdt. All
// arithmetic is 4-byte. The routines check nothing: the caller keeps
// 1 <= N <= 48, positive resistivities, thicknesses and times, f > 0 and
// 0 <= IL <= NLYR.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/limits.h"

namespace cdi_math {

inline constexpr int32_t MLYR = tem_limits::MXLAYER;
inline constexpr int32_t MT = tem_limits::MXTW;

// The model and its CDI conductivity on the time grid, as cdi_lyr_initialize
// leaves them for cdi_fxl_vxyz.
struct cdi_model {
    int32_t NLYR = 0;                         // layers of the model
    std::array<float, MLYR> FSIGLYR{};        // layer conductivities (entry i at [i - 1])
    std::array<float, MLYR + 1> FZLAYER{};    // depth of each layer's bottom, [0] = 0
    float TMAX = 0.0f, TMIN = 0.0f;           // last and first grid time, s
    int32_t NT = 0;                           // grid times, t_i = TMIN e^(0.2 (i-1))
    std::array<float, MT> FSIGCDI0{};         // CDI conductivity at the grid times
    std::array<float, MT> FSIGCDI2{};         // its spline's second derivatives over ln(t/TMIN)
};

// Tabulates the CDI conductivity of the model into M (N layers; the last thickness
// unused) between 0.25/f (or the time the top layer's diffusion depth
// reaches sqrt(0.8) of its thickness, if earlier) and 8/f. status 0.
void cdi_lyr_initialize(cdi_model& M, int32_t N, std::span<const float> FRES, std::span<const float> FTHK, float f,
                        int32_t& status);
// The x, y, z half-space response at the CDI conductivity of time t of the
// model M (IL 0),
// or its derivative with respect to ln sigma of layer IL. status 0.
void cdi_fxl_vxyz(const cdi_model& M, float x, float y, float Lx, float Ly, float t, int32_t IL,
                  std::array<float, 3>& FV, int32_t& status);
// CDI conductivity of the model at time t: a thickness-weighted start over
// the diffusion depth, then at most 10 fixed-point passes.
float fcdi_sigma(int32_t N, std::span<const float> FSIG, std::span<const float> FTHK, float t);
// (4u^4 + 4u^2 - 1) erfc(u) - (2/sqrt(pi)) u (2u^2 + 1) e^(-u^2), with its
// small-u series; -1 below 1E-4 and 0 above 8.
float fvmd_vfrechet(float u);
// The engine's complementary error function (the same function).
float ferfc(float x);

}  // namespace cdi_math
