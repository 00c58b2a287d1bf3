// The conductivity-depth calibration study: six three-layer earths and one
// in-loop survey; exact responses from the layered forward model turned into
// apparent conductivities, and for each depth kernel the constant C of its
// time-to-depth scaling that reproduces them best. Writes Model<n>B.csv or
// Model<n>V.csv into the current folder and its results to the log. Also the
// approximate forward model that rests on the same kernels. Nothing in the
// program's working path calls these.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace inloop_inversion::cdi_test {

// The study's result for one kernel (also logged).
struct kernel_fit {
    std::string name;
    float C = 0.0f, misfit = 0.0f;
    bool pegged = false;
};

void cdi_invert_for_bc(int32_t& status);
void cdi_invert_for_vc(int32_t& status);
// Fits of the last study run, in kernel order.
const std::vector<kernel_fit>& last_fits();

float ffcfwdbarn(float C);
float ffcfwdvarn(float C);
float ffcfwdbar(float C, int32_t model);
float ffcfwdvar(float C, int32_t model);
float ffcfwdn(float C);
float ffcfwd(float C, int32_t model);

// The apparent-conductivity iteration of the dB/dt Frechet kernel at the
// times t(1..n) for the layered model of the station state.
void iterate_vfrechet(float C, int32_t n, const float* t, float* S);

// Brent's minimisation on the bracket (a, b, c); xmin the minimiser; returns
// its function value; status 1 after 100 iterations.
float fbrent(float a, float b, float c, const std::function<float(float)>& f, float tol, float& xmin, int32_t& status);

}  // namespace inloop_inversion::cdi_test

namespace inloop_inversion::cdi_fwd1d {

// Residuals of the approximate dB/dt forward model for x(1..n), m = NTW + n.
void cdi_fwd1ddr(int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec, int32_t& flag);

}  // namespace inloop_inversion::cdi_fwd1d
