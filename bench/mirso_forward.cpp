// Costs of the in-loop program's forward model: one run for a 5-layer earth
// and a 20-window sounding (100 m loop, 10 us ramp, 25 Hz), and, standing in
// for one pass of a station's layered inversion, one minimiser pass over the
// five log conductivities with the evaluation budget 32(n + 1); and the
// layered inversion of one station in eight passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "common/small_functions.h"
#include "inloop_inversion/minpackr4.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_inv.h"
#include "inloop_inversion/run_state.h"

namespace {

namespace pd = inloop_inversion::pyl_data;
namespace fwd = inloop_inversion::pyl_fwd1d;
using inloop_inversion::run_state;

// A run constructed afresh with the sounding and the earth.
std::unique_ptr<run_state> set_station() {
    auto run = std::make_unique<run_state>();
    auto& s = run->pyl_data;
    s.NTW = 20;
    s.fXTxLength = s.fYTxLength = 100.0f;
    s.fTxArea = 10000.0f;
    s.fTxRamp = 1.0E-5f;
    s.fTxFreq = 25.0f;
    for (int i = 0; i < 20; ++i) {
        const float c = 2.0E-5f * std::pow(500.0f, float(i) / 19.0f);
        const float w = 0.25f * c;
        s.TWCenter[i] = c;
        s.TWWidth[i] = w;
        s.TWBegin[i] = (std::sqrt(4.0f * c * c + w * w) - w) / 2.0f;
    }
    const float res[5] = {100.0f, 20.0f, 300.0f, 10.0f, 100.0f};
    const float thk[4] = {20.0f, 30.0f, 60.0f, 100.0f};
    s.NLayer = 5;
    for (int j = 0; j < 5; ++j) s.fSig[j] = 1.0f / res[j];
    for (int j = 0; j < 4; ++j) s.fThk[j] = thk[j];
    s.fThk[4] = 10000.0f;
    return run;
}

void BM_ForwardRun5Layers20Windows(benchmark::State& state) {
    const auto run = set_station();
    int32_t ier = 0;
    for (auto _ : state) {
        fwd::pylfwd(*run, ier);
        benchmark::DoNotOptimize(run->pyl_data.Vcalc[19]);
    }
}
BENCHMARK(BM_ForwardRun5Layers20Windows)->Unit(benchmark::kMillisecond);

void BM_MinimiserPass5Conductivities(benchmark::State& state) {
    const auto run = set_station();
    auto& st = run->pyl_data;
    int32_t ier = 0;
    fwd::pylfwd(*run, ier);
    std::vector<float> dobs(20);
    for (int i = 0; i < 20; ++i) dobs[i] = fasinh(1.0E9f * st.Vcalc[i]);
    const float derr = std::log(1.05f);
    const inloop_inversion::minpackr4::fcn_t fcn = [&](int32_t m, int32_t n, std::span<const float> x,
                                                       std::span<float> f, int32_t&) {
        for (int j = 0; j < n; ++j) st.fSig[j] = std::exp(x[j]);
        int32_t e = 0;
        fwd::pylfwd(*run, e);
        for (int i = 0; i < m; ++i) f[i] = (fasinh(1.0E9f * st.Vcalc[i]) - dobs[i]) / derr;
    };
    for (auto _ : state) {
        std::vector<float> x(5, std::log(0.02f)), fvec(20);
        std::vector<int32_t> ipvt(5);
        int32_t info = 0;
        st.NFwdCall = 0;
        inloop_inversion::minpackr4::lmdif1(fcn, 20, 5, x, fvec, 1.0E-4f, 1.0E-4f, 32 * 6, info, ipvt);
        state.counters["forward_runs"] = st.NFwdCall;
    }
}
BENCHMARK(BM_MinimiserPass5Conductivities)->Unit(benchmark::kMillisecond);

// The layered inversion of one station as the program runs it: the
// 20-window sounding of the 5-layer earth above, from a 3-layer background
// model with 500 % prior errors (5 free parameters), eight passes.
void BM_LayeredInversionOneStation(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto run = set_station();
        int32_t ier = 0;
        fwd::pylfwd(*run, ier);
        auto& s = run->pyl_data;
        s.Vobs = s.Vcalc;
        s.fVerr.fill(3.0f);
        s.NLayer = 3;
        const float res[3] = {100.0f, 10.0f, 100.0f};
        for (int j = 0; j < 3; ++j) {
            s.fSig[j] = 1.0f / res[j];
            s.fThk[j] = 100.0f;
            s.fSigErr0[j] = s.fThkErr0[j] = std::log(6.0f);
        }
        inloop_inversion::pyl_inv::set_seed(*run, 5489);
        state.ResumeTiming();
        int32_t status = 0;
        inloop_inversion::pyl_inv::inv_stn_to_l1d(*run, status);
        benchmark::DoNotOptimize(s.fRMS);
        state.counters["misfit"] = s.fRMS;
        state.counters["layers"] = s.NLayer;
    }
}
BENCHMARK(BM_LayeredInversionOneStation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
