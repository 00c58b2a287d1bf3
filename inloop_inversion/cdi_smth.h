// Smooth conductivity-depth model of one in-loop sounding: many thin layers
// whose conductivities, averaged through a linear depth kernel scaled by each
// window's diffusion depth, reproduce the observed apparent conductivities.
// Set up per station, then minimised with cdi_mpfwddr as the residual. Its
// state is the cdi_smth part of the program's run_state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "inloop_inversion/ivx_models.h"

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::cdi_smth {

inline constexpr int32_t MTW = tem_limits::MXTW_INL;
inline constexpr int32_t MLAYER = tem_limits::MXLAYER_INL;

struct state {
    int32_t NTW = 0, NL = 0;
    std::array<float, MTW> fSigAObs{}, fZDiff{}, fLnSigAObs{}, fLnErr{}, fSigACalc{}, fLnSigACalc{};
    std::array<float, MLAYER> fLnSigRef{}, fSigLayer{}, fZLayer{}, fWSmooth{};
    float fWDamp = 0.0f;
    std::vector<float> fKernel;  // fKernel[(i - 1) * kernel_rows + (j - 1)]: layer j, window i
    int32_t kernel_rows = 0, kernel_cols = 0;
    float& K(int32_t j, int32_t i) { return fKernel[static_cast<std::size_t>((i - 1) * kernel_rows + (j - 1))]; }
    // The station windows the set-up took, in order (0-based station indices).
    std::array<int32_t, MTW> iWin{};
};

// Uses only the windows of the station state with an apparent resistivity
// set and positive (they are moved to the front). Status 1 with fewer than 2.
void cdi_initialize(run_state& run, float fDamp, float fSmooth, int32_t& status);
void cdi_mpfwddr(state& cs, int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec, int32_t& flag);
void cdi_fwdfs(state& cs, int32_t n, std::span<const float> x, float& objective);
void cdi_get_model(state& cs, int32_t n, std::span<const float> x, std::span<float> depths, std::span<float> res,
                   int32_t count, std::span<float> ares);
void cdi_fwd1dfs(run_state& run, int32_t n, std::span<const float> x, float& objective);
void cdi_thk(int32_t mLayers, int32_t& NL, float& h1, float D, std::span<float> depths, std::span<float> thk);
float fhfwd(float r, int32_t n, float h1, float D);
float fhjac(float r, int32_t n);
float fgrdfilter(float a, float b, float s);
float ferfc(float x);
float ferf(float x);
void cdi_to_hm1d(const run_state& run, ivx_data::hm1d& rec, int32_t& status);

// The line driver of the smooth models and the station inversion.
void inv_line_to_cdi(run_state& run, int32_t& status);
void inv_stn_to_cdi(run_state& run, int32_t& status);

}  // namespace inloop_inversion::cdi_smth
