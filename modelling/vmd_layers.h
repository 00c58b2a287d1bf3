// The field of a vertical magnetic dipole on the surface of a layered earth:
// the TE kernel of one wavenumber (vmdkernel), the frequency-domain fields at
// a logarithmic list of distances (fdvmdlayers, Hankel filters), and the
// step-off -dB/dt tables over distance and time for one receiver height
// (tdvmdlayers, sine filter). zhzkernel and hzkernel_partials are 8-byte
// companions: the surface reflection coefficient and its logarithmic
// derivatives with respect to every layer's conductivity and thickness.
//
// SI units, heights positive upward with the surface at 0. The routines are
// pure: the earth comes in as a layer_model (built and checked by the
// forward driver) and nothing of module scope is read or written.
// Time dependence e^(i w t); u_k^2 = lambda^2 + i w mu0 sigma_k.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>

#include "common/limits.h"

namespace vmd_layers {

using zfloat = std::complex<float>;
using zdouble = std::complex<double>;

inline constexpr int32_t MXLAYER = tem_limits::QUOLA_MXLAYER;

// Layers 1..NL at index k-1 (FZLYR: index k is the bottom of layer k,
// FZLYR[0] = 0 the surface); layer NL is the basement.
struct layer_model {
    int32_t NL = 0;
    std::array<float, MXLAYER> FSIG{};  // S/m
    std::array<float, MXLAYER> FMUR{};  // relative permeability
    std::array<float, MXLAYER> FTHK{};  // m; the basement's is 1e30
    std::array<float, MXLAYER + 1> FZLYR{};
};

// Four-point one-sided first-derivative weights (divide by the step).
inline constexpr std::array<float, 4> FWGTDFDX4 = {-11.0f / 6.0f, 3.0f, -1.5f, 1.0f / 3.0f};

// TE kernels (1/m^2) at wavenumber lambda for a receiver at height z; ZG2[k-1]
// = i w mu0 sigma_k. Above the surface band KR = KZ = e^(-lambda z) lambda^2
// (1 + r_TE); in the earth the down- and upgoing waves of the receiver's
// layer; in the band |z| < 0.05 the layered earth less the half-space of the
// top layer: lambda^2 Gamma_1 (1 - r0^2)/D0.
void vmdkernel(float lambda, float z, const layer_model& earth, std::span<const zfloat> ZG2, zfloat& KR,
               zfloat& KZ);

// Radial (J1) and vertical (J0) fields at FRA[j] = r1 e^(0.1 j), j = 0..NR-1,
// for angular frequency omega: integrals of the kernels tapered by
// e^(-(lambda/100)^2). The field of a dipole of moment m is m/(4 pi) times these.
// With `fine`, the kernels are sampled on half the grid's step (e^0.1) and
// transformed by 8-byte filters of that step and their half-step twins, the
// outputs rounded to these 4-byte tables at 2 NR - 1 distances r1 e^(0.05 j):
// at a receiver some hundreds of metres from a small loop the 0.2-step
// filters leave a few parts in a thousand of the early fields, which are
// there the tails of kernels far larger, and a spline through distances
// e^0.1 apart some parts in ten thousand.
void fdvmdlayers(float omega, float z, float r1, int32_t NR, std::span<float> FRA, std::span<zfloat> ZHRVMD,
                 std::span<zfloat> ZHZVMD, const layer_model& earth, bool fine = false);

// -dB/dt (T/s per A m^2) of a step-off dipole at distances FRA[0..NR-1] and
// times FTA[0..NT-1]; FFVMDR/FFVMDZ[j + NR*k] (distance first). The spectra
// are transformed as they are, without a taper: the ramp is taken exactly
// afterwards, from these step responses. A uniform earth seen from the
// surface band gives zero tables on the grids r1 e^(0.1 j), t1 e^(0.2 k).
// The frequencies are shared among up to 8 threads (the results do not
// depend on how many).
// `fine`: the spectra from fdvmdlayers' finer transform, the tables at its
// 2 NR - 1 distances (tables serving a receiver far from a small loop, see
// quola_fwd).
// `half`: besides, the same tables at 2 NT - 1 times e^0.1 apart, from the
// same frequency samples by the 0.2-step sine filter and its half-step twin
// (tables serving a receiver outside the loop whose layered correction
// cancels most of the half-space early after a step, see quola_fwd); the
// spans hold (2 NT - 1) and nr (2 NT - 1) values.
struct half_step_tables {
    std::span<float> FTA, FFVMDR, FFVMDZ;
};
void tdvmdlayers(float z, float r1, float t1, int32_t NR, int32_t NT, std::span<float> FRA, std::span<float> FTA,
                 std::span<float> FFVMDR, std::span<float> FFVMDZ, const layer_model& earth, bool fine = false,
                 const half_step_tables* half = nullptr);

// The grids both transforms sample on: the wavenumbers of fdvmdlayers
// (kmin = e^(-8 - 0.2 (NR-1))/r1, up to FKRMAX; NK samples, 4..256) and the
// frequencies of tdvmdlayers (NF, 35..256, from e^-10/tmax up to about
// e^10/t1, beyond which the sine filter's weights are below any digit the
// tables keep).
struct wavenumber_grid {
    float kmin, FKRMAX;
    int32_t NK;
};
wavenumber_grid wavenumbers(float z, float r1, int32_t NR);
struct frequency_grid {
    float wmin, wmax;
    int32_t NF;
};
frequency_grid frequencies(float t1, int32_t NT);

// Surface TE reflection coefficient in 8-byte arithmetic, no permeability;
// DTHK[k-1] thickness of layer k (k < NL).
void zhzkernel(zdouble& F, double lambda, int32_t NL, std::span<const zdouble> ZG2, std::span<const double> DTHK);

// The same coefficient (limit 72 on Re 2uh) with sigma_k dF/dsigma_k and
// h_k dF/dh_k in ZDFDS[k-1], ZDFDH[k-1].
void hzkernel_partials(double lambda, int32_t NL, std::span<const zdouble> ZG2, std::span<const double> DTHK,
                       zdouble& F, std::span<zdouble> ZDFDS, std::span<zdouble> ZDFDH);

}  // namespace vmd_layers
