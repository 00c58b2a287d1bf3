// Costs of Quola's forward engine for what users model: a fixed-loop survey
// of 20 surface receivers on a line across a 100 m loop (three components,
// 30 windows, a five-layer earth) and one in-loop sounding at the loop's
// centre; beside it the inversion engine's in-loop forward model on the same
// sounding.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/prg.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_fwd.h"
#include "tem_physics/tem_dvds.h"

namespace {

namespace md = m1d_data;

const std::array<float, 5> kRes = {80.0f, 20.0f, 300.0f, 8.0f, 150.0f};
const std::array<float, 5> kThk = {15.0f, 30.0f, 60.0f, 50.0f, 0.0f};
constexpr float kRamp = 20.0f;  // microseconds

// 30 windows from 20 us to about 10 ms, each +-10 % about its centre. The
// survey line runs at y = 10 m from x = -230 to 245 m, 25 m apart (no
// receiver on a wire).
void windows(std::vector<float>& tb, std::vector<float>& te) {
    for (int i = 0; i < 30; ++i) {
        const float c = 2.0e-5f * std::pow(10.0f, 2.7f * float(i) / 29.0f);
        tb.push_back(c / 1.1f);
        te.push_back(c * 1.1f);
    }
}

void set_model(md::model& m, int32_t nrx) {
    prg::set(prg::id::quola);
    int32_t st = 0;
    md::initmodel(m, st);
    m.NLAYER = 5;
    for (size_t k = 0; k < 5; ++k) {
        m.LAYERRES[k] = kRes[k];
        m.LAYERTHK[k] = kThk[k];
    }
    m.TXRAMP = kRamp;
    std::vector<float> tb, te;
    windows(tb, te);
    m.NTIMES = 30;
    for (size_t k = 0; k < 30; ++k) {
        m.TWBEG[k] = tb[k] * 1e3f;
        m.TWEND[k] = te[k] * 1e3f;
    }
    m.NRX = nrx;
    for (int32_t i = 0; i < nrx; ++i) {
        m.XRX[static_cast<size_t>(i)] = nrx == 1 ? 0.0f : -230.0f + 25.0f * float(i);
        m.YRX[static_cast<size_t>(i)] = nrx == 1 ? 0.0f : 10.0f;
        m.ZRX[static_cast<size_t>(i)] = 0.0f;
    }
}

void BM_quola_fixed_loop_survey(benchmark::State& state) {
    md::model m;
    modelling::tem_data::data td;
    set_model(m, 20);
    for (auto _ : state) {
        int32_t st = 0;
        quola_fwd::quolafwd(m, td, st);
        if (st != 0) std::abort();
        benchmark::DoNotOptimize(td.HRX[19].UVMOD[29][2]);
    }
}
BENCHMARK(BM_quola_fixed_loop_survey)->Unit(benchmark::kMillisecond);

void BM_quola_inloop_sounding(benchmark::State& state) {
    md::model m;
    modelling::tem_data::data td;
    set_model(m, 1);
    for (auto _ : state) {
        int32_t st = 0;
        quola_fwd::quolafwd(m, td, st);
        if (st != 0) std::abort();
        benchmark::DoNotOptimize(td.HRX[0].UVMOD[29][2]);
    }
}
BENCHMARK(BM_quola_inloop_sounding)->Unit(benchmark::kMillisecond);

// The engine's in-loop forward model on the same sounding: set-up once per
// sounding (as the engine does), then one response.
void BM_engine_inloop_sounding(benchmark::State& state) {
    std::vector<float> tb, te;
    windows(tb, te);
    const std::vector<float> wft{0.0f, kRamp * 1e-6f}, wfi{1.0f, 0.0f};
    int32_t kept = 0, ierr = 0;
    std::array<int32_t, 128> index{};
    float rmin = 0.0f, rmax = 0.0f;
    tem_dvds::loop_range(100.0f, 100.0f, 0.0f, 0.0f, rmin, rmax);
    tem_dvds::sounding S;
    ierr = S.tem_dvds_allocate(48, rmin, rmax, 30, tb, te, 25.0f, 2, kRamp * 1e-6f, wft, wfi, kept, index);
    if (ierr != 0 || kept != 30) std::abort();
    std::array<float, 128> v{};
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.inl_fwd_vz(100.0f, 100.0f, 0.0f, 0.0f, 5, kRes, kThk, 30, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}
BENCHMARK(BM_engine_inloop_sounding)->Unit(benchmark::kMillisecond);

}  // namespace
