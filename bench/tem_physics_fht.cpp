// The digital-filter transforms at the sizes of one engine sounding: a sine
// transform per wavenumber (up to 229 frequencies to 128 times) and a Hankel
// transform per window (up to 183 wavenumbers to 72 distances).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

}  // namespace
