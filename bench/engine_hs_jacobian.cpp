// One equivalent half-space Jacobian of an in-loop sounding: 30 windows from
// 10 us to 10 ms after a 50 us ramp, 40 layers, receiver near the centre of a
// 100 m loop. Early windows integrate the kernel, late ones sum the series.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/run_state.h"
#include "engine/tem_dbdt.h"

namespace {

void BM_HalfSpaceJacobian(benchmark::State& state) {
    engine::run_state run;
    engine::tem_data::data& td = run.tem_data;
    const int ntw = 30, nl = 40;
    td.FTXLX = td.FTXLY = 100.0f;
    td.FRXX = 2.0f;
    td.FRXY = 1.0f;
    td.FTXRAMP = 5.0E-5f;
    td.NTW = ntw;
    for (int i = 0; i < ntw; ++i) td.FTWC[static_cast<std::size_t>(i)] = 1.0E-5f * std::pow(1000.0f, i / (ntw - 1.0f));
    td.NL = nl;
    float top = 0.0f, h = 2.0f;
    for (int j = 0; j < nl; ++j) {
        const auto l = static_cast<std::size_t>(j);
        td.FTHK[l] = h;
        td.FZDEPTH[l] = top + 0.5f * h;
        td.FRES[l] = j < 10 ? 100.0f : j < 20 ? 10.0f : 300.0f;
        top += h;
        h *= 1.2f;
    }
    run.inv_data.FWD.assign(ntw, 1.0f);
    for (int i = 0; i < ntw; ++i) run.tem_dbdt.FVZMOD[static_cast<std::size_t>(i)] = 1.0E-9f;
    std::vector<float> a(static_cast<std::size_t>(ntw * nl));
    for (auto _ : state) {
        engine::tem_dbdt::vzhalf_ajac(run, minpack::mat_view(a, ntw, nl));
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_HalfSpaceJacobian)->Unit(benchmark::kMillisecond);

}  // namespace
