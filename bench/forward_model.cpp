// Costs of the layered-earth forward model in an inversion: one response
// and one Jacobian (a response, then the derivative of every layer, layer 1
// first) of a 30-window sounding, for an in-loop receiver at the centre of a
// 100 m loop and a fixed-loop receiver inside it, with 3 to 40 layers (first
// argument) on 1 or 8 threads (second); and for a fixed-loop receiver 100 m
// outside the loop (whose fields take the wavenumbers on half the step), a
// coincident loop (the mean over the loop's area) and the centre of a
// 400 m loop from 2 us (which takes finer grids too), with 3 or 30 layers.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "tem_physics/tem_dvds.h"

namespace {

constexpr float kL = 100.0f;

struct layered_model {
    std::vector<float> res, thk;
};

// Thicknesses growing geometrically from 2 m, resistivities alternating
// about 100 ohm-m, as a smooth inversion's model might look.
layered_model make_model(int32_t n) {
    layered_model m;
    float t = 2.0f;
    for (int32_t j = 0; j < n; ++j) {
        m.res.push_back(100.0f * std::pow(3.0f, std::sin(0.7f * float(j))));
        m.thk.push_back(t);
        t *= 1.12f;
    }
    return m;
}

// 30 windows from 10 us to about 10 ms after a 10 us ramp, base frequency 25 Hz,
// for a receiver at (x, y) or for the loop's own area; or from `first`
// about a loop of side L.
void set_up(tem_dvds::sounding& S, float x, float y, bool own_area = false, float L = kL, float first = 1.2E-5f) {
    std::vector<float> tb, te;
    for (int i = 0; i < 30; ++i) {
        const float c = first * std::pow(10.0f, 3.0f * float(i) / 29.0f);
        tb.push_back(c / 1.1f);
        te.push_back(c * 1.1f);
    }
    const std::vector<float> wft{0.0f, 1.0E-5f}, wfi{1.0f, 0.0f};
    float rmin = 0.0f, rmax = 0.0f;
    if (own_area)
        tem_dvds::col_range(L, L, rmin, rmax);
    else
        tem_dvds::loop_range(L, L, x, y, rmin, rmax);
    int32_t kept = 0, ierr = 0;
    std::array<int32_t, 128> index{};
    ierr = S.tem_dvds_allocate(48, rmin, rmax, 30, tb, te, 25.0f, 2, 1.0E-5f, wft, wfi, kept, index);
    if (ierr != 0 || kept != 30) std::abort();
}

// The in-loop response at the centre of a loop of side L, windows from `first`.
void inloop_response(benchmark::State& state, float L = kL, float first = 1.2E-5f) {
    const auto m = make_model(int32_t(state.range(0)));
    tem_dvds::sounding S;
    S.set_threads(int32_t(state.range(1)));
    set_up(S, 0.0f, 0.0f, false, L, first);
    std::array<float, 128> v;
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.inl_fwd_vz(L, L, 0.0f, 0.0f, int32_t(m.res.size()), m.res, m.thk, 30, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}

void BM_inloop_response(benchmark::State& state) { inloop_response(state); }
BENCHMARK(BM_inloop_response)->ArgsProduct({{3, 10, 30, 40}, {1, 8}})->Unit(benchmark::kMillisecond);

void BM_inloop_jacobian(benchmark::State& state) {
    const auto m = make_model(int32_t(state.range(0)));
    tem_dvds::sounding S;
    S.set_threads(int32_t(state.range(1)));
    const auto n = int32_t(m.res.size());
    set_up(S, 0.0f, 0.0f);
    std::array<float, 128> v;
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.inl_fwd_vz(kL, kL, 0.0f, 0.0f, n, m.res, m.thk, 30, v);
        for (int32_t j = 1; j <= n; ++j) st |= S.inl_dvds_vz(kL, kL, 0.0f, 0.0f, n, m.res, m.thk, 30, j, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}
BENCHMARK(BM_inloop_jacobian)->ArgsProduct({{3, 10, 30, 40}, {1, 8}})->Unit(benchmark::kMillisecond);

// A fixed-loop receiver at (x, y): its response, or its Jacobian.
void fixed_loop_response(benchmark::State& state, float x, float y) {
    const auto m = make_model(int32_t(state.range(0)));
    tem_dvds::sounding S;
    S.set_threads(int32_t(state.range(1)));
    set_up(S, x, y);
    std::array<std::array<float, 3>, 128> v;
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.fxl_fwd_vxyz(kL, kL, x, y, int32_t(m.res.size()), m.res, m.thk, 30, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}
void fixed_loop_jacobian(benchmark::State& state, float x, float y) {
    const auto m = make_model(int32_t(state.range(0)));
    tem_dvds::sounding S;
    S.set_threads(int32_t(state.range(1)));
    const auto n = int32_t(m.res.size());
    set_up(S, x, y);
    std::array<std::array<float, 3>, 128> v;
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.fxl_fwd_vxyz(kL, kL, x, y, n, m.res, m.thk, 30, v);
        for (int32_t j = 1; j <= n; ++j) st |= S.fxl_dvds_vxyz(kL, kL, x, y, n, m.res, m.thk, 30, j, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}

void BM_fixed_loop_response(benchmark::State& state) { fixed_loop_response(state, 30.0f, 20.0f); }
BENCHMARK(BM_fixed_loop_response)->ArgsProduct({{3, 10, 30, 40}, {1, 8}})->Unit(benchmark::kMillisecond);

void BM_fixed_loop_jacobian(benchmark::State& state) { fixed_loop_jacobian(state, 30.0f, 20.0f); }
BENCHMARK(BM_fixed_loop_jacobian)->ArgsProduct({{3, 10, 30, 40}, {1, 8}})->Unit(benchmark::kMillisecond);

void BM_outside_response(benchmark::State& state) { fixed_loop_response(state, 150.0f, 0.0f); }
BENCHMARK(BM_outside_response)->ArgsProduct({{3, 30}, {1, 8}})->Unit(benchmark::kMillisecond);

void BM_outside_jacobian(benchmark::State& state) { fixed_loop_jacobian(state, 150.0f, 0.0f); }
BENCHMARK(BM_outside_jacobian)->ArgsProduct({{3, 30}, {1, 8}})->Unit(benchmark::kMillisecond);

void BM_coincident_response(benchmark::State& state) {
    const auto m = make_model(int32_t(state.range(0)));
    tem_dvds::sounding S;
    S.set_threads(int32_t(state.range(1)));
    set_up(S, 0.0f, 0.0f, true);
    std::array<float, 128> v;
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.col_fwd_vz(kL, kL, int32_t(m.res.size()), m.res, m.thk, 30, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}
BENCHMARK(BM_coincident_response)->ArgsProduct({{3, 30}, {1, 8}})->Unit(benchmark::kMillisecond);

void BM_coincident_jacobian(benchmark::State& state) {
    const auto m = make_model(int32_t(state.range(0)));
    tem_dvds::sounding S;
    S.set_threads(int32_t(state.range(1)));
    const auto n = int32_t(m.res.size());
    set_up(S, 0.0f, 0.0f, true);
    std::array<float, 128> v;
    int32_t st = 0;
    for (auto _ : state) {
        st |= S.col_fwd_vz(kL, kL, n, m.res, m.thk, 30, v);
        for (int32_t j = 1; j <= n; ++j) st |= S.col_dvds_vz(kL, kL, n, m.res, m.thk, 30, j, v);
        benchmark::DoNotOptimize(v.data());
    }
    if (st != 0) state.SkipWithError("the forward model failed");
}
BENCHMARK(BM_coincident_jacobian)->ArgsProduct({{3, 30}, {1, 8}})->Unit(benchmark::kMillisecond);

// The centre of a 400 m loop from 2 us: the loop is more than 20 diffusion
// lengths of the top layer wide at the first window, and takes the
// wavenumbers on half the step and the distances a quarter step apart.
void BM_wide_loop_response(benchmark::State& state) { inloop_response(state, 400.0f, 2.0E-6f); }
BENCHMARK(BM_wide_loop_response)->ArgsProduct({{3, 30}, {1, 8}})->Unit(benchmark::kMillisecond);

}  // namespace
