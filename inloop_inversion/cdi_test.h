// The conductivity-depth calibration study: six three-layer earths and one
// in-loop survey; exact responses from the layered forward model turned into
// apparent conductivities, and for each depth kernel the constant C of its
// time-to-depth scaling that reproduces them best. Writes Model<n>B.csv or
// Model<n>V.csv into the current folder and its results to the log. Also the
// approximate forward model that rests on the same kernels. Nothing in the
// program's working path calls these. The study works on the run's station
// and keeps what it found in the cdi_test part of the run_state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "inloop_inversion/pyl_data.h"

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::cdi_test {

// The study's result for one kernel (also logged).
struct kernel_fit {
    std::string name;
    float C = 0.0f, misfit = 0.0f;
    bool pegged = false;
};

inline constexpr int NMODEL = 6;
enum class family { b, v };
// Per model: retained windows, observed apparent conductivities, exact dB/dt,
// estimates of the last iteration and the approximate dB/dt.
struct model_data {
    int32_t ntw = 0;
    std::array<float, pyl_data::MTW> sigA{}, vExact{}, sEst{}, vApprox{}, t{};
};
// The study under way: its models, the kernel family and kernel being
// fitted, and the fits so far.
struct data {
    std::array<model_data, NMODEL> md;
    family fam = family::v;
    int kernel = 1;
    std::vector<kernel_fit> fits;
};

void cdi_invert_for_bc(run_state& run, int32_t& status);
void cdi_invert_for_vc(run_state& run, int32_t& status);
// Fits of the last study run, in kernel order.
const std::vector<kernel_fit>& last_fits(const run_state& run);

float ffcfwdbarn(run_state& run, float C);
float ffcfwdvarn(run_state& run, float C);
float ffcfwdbar(run_state& run, float C, int32_t model);
float ffcfwdvar(run_state& run, float C, int32_t model);
float ffcfwdn(run_state& run, float C);
float ffcfwd(run_state& run, float C, int32_t model);

// The apparent-conductivity iteration of the dB/dt Frechet kernel at the
// times t(1..n) for the layered model of the station state.
void iterate_vfrechet(const pyl_data::station& st, float C, int32_t n, const float* t, float* S);

// Brent's minimisation on the bracket (a, b, c); xmin the minimiser; returns
// its function value; status 1 after 100 iterations.
float fbrent(float a, float b, float c, const std::function<float(float)>& f, float tol, float& xmin, int32_t& status);

}  // namespace inloop_inversion::cdi_test

namespace inloop_inversion::cdi_fwd1d {

// Residuals of the approximate dB/dt forward model for x(1..n), m = NTW + n.
void cdi_fwd1ddr(pyl_data::station& st, int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                 int32_t& flag);

}  // namespace inloop_inversion::cdi_fwd1d
