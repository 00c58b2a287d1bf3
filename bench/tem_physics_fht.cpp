// The digital-filter transforms, each family of the one filter driver at
// the sizes its callers use: the engine's per sounding (a sine transform per
// wavenumber, up to 229 frequencies to 128 times; a Hankel transform per
// window, up to 183 wavenumbers to 72 distances), Quola's per frequency of
// its dipole kernel (257 wavenumbers to 40 distances, both halves of the
// twin) and per distance of its spectrum (220 frequencies to 40 times), and
// Mirso's fixed sine filter over its time table (35 times, each kernel value
// called once).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "inloop_inversion/fht_filter.h"
#include "modelling/fht_math.h"
#include "modelling/fht_sin.h"
#include "tem_physics/fht_math.h"
#include "tem_physics/fht_sin.h"

namespace {

void BM_SineTransform8(benchmark::State& state) {
    const int nf = 228, nts = 128;
    const double ts_min = 1e-6, dw1 = std::exp(-10.0) / (ts_min * std::exp(0.15 * (nts - 1)));
    std::vector<double> y(nf + 1), t(nts), v(nts);
    for (int k = 1; k <= nf; ++k) {
        double w = dw1 * std::exp(0.15 * (k - 1)) * 1e-3;
        y[k] = w / (1 + w * w);
    }
    for (auto _ : state) {
        tem_physics::fht_sin::sin_fht(dw1, nf, y, ts_min, nts, t, v);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SineTransform8);

void BM_HankelTransform4(benchmark::State& state) {
    const int nkr = 182, nrs = 72;
    const float r_min = 0.01f, k_min = 2.0611537E-9f / (r_min * std::exp(0.2f * (nrs - 1)));
    std::vector<float> y(nkr + 1, 1.0f), r(nrs), v(nrs);
    for (int k = 1; k <= nkr; ++k) y[k] = std::exp(-k_min * std::exp(0.2f * (k - 1)));
    for (auto _ : state) {
        tem_physics::fht_math::jn_fht_r4(1, k_min, nkr, y, r_min, nrs, r, v);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_HankelTransform4);

// Samples e^(-lambda) at 0 and on the 0.2 grid from y1, as Quola takes them.
std::vector<float> quola_grid(float y1, int n) {
    std::vector<float> y(n + 1, 0.0f);
    y[1] = y1;
    for (int k = 2; k <= n; ++k) y[k] = y[k - 1] * 1.2214028f;
    return y;
}

void BM_QuolaHankelTransform4(benchmark::State& state) {
    const int nk = 256, nr = 40;
    const float r1 = 1.0f, k1 = std::exp(-8.0f - 0.2f * (nr - 1)) / r1;
    const std::vector<float> ya = quola_grid(k1, nk);
    std::vector<std::complex<float>> y(nk + 1), h(nr);
    for (int k = 0; k <= nk; ++k) y[k] = {std::exp(-ya[k]), -0.5f * std::exp(-2.0f * ya[k])};
    const std::array<std::complex<float>, 2> ends{std::complex<float>(1e30f, 1e30f), {1e30f, 1e30f}};
    std::vector<float> r(nr);
    for (auto _ : state) {
        int32_t ierr = 0;
        modelling::fht_math::fht_filter_z4(1, nk, ya, y, ends, 0, r1, nr, r, h, ierr);
        benchmark::DoNotOptimize(h.data());
    }
}
BENCHMARK(BM_QuolaHankelTransform4);

void BM_QuolaSineTransform4(benchmark::State& state) {
    const int nf = 220, nt = 40;
    const float t1 = 1e-5f, w1 = 4.539993e-5f / (t1 * std::exp(0.2f * (nt - 1)));
    const std::vector<float> wa = quola_grid(w1, nf);
    std::vector<float> y(nf + 1), t(nt), v(nt);
    for (int k = 0; k <= nf; ++k) y[k] = wa[k] * 1e-3f / (1.0f + wa[k] * wa[k] * 1e-6f);
    for (auto _ : state) {
        int32_t ierr = 0;
        modelling::fht_sin::sin_fhtr4(nf, wa, y, {1e30f, 1e30f}, 0, t1, nt, t, v, ierr);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_QuolaSineTransform4);

float exp_minus(float w) { return std::exp(-w); }

void BM_InloopSineTable(benchmark::State& state) {
    std::vector<float> t(117), f(117);
    for (auto _ : state) {
        int32_t n = 0, ier = 0;
        inloop_inversion::fht_filter::convsin(exp_minus, 0.01f, 10.0f, n, t, f, ier);
        benchmark::DoNotOptimize(f.data());
    }
}
BENCHMARK(BM_InloopSineTable);

}  // namespace
