// Spline costs in the forward model's inner loops: an equal-spacing
// evaluation costs the same whatever the table length; a general-abscissa
// evaluation of nearby points reuses its remembered bracket.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numerics/cspline.h"

namespace {

// Fits splines to a falling double exponential and times lookups, fits and integrals. Each
// benchmark builds its own table, and a set call must fill m before get or quad reads it. The
// equal-spacing calls never get x, so their literals -6 and 0.2 must match it. DoNotOptimize on
// the sum keeps the calls from being removed.
struct table {
    int32_t n;
    std::vector<float> x, y, m;
    explicit table(int32_t count) : n(count), x(count), y(count), m(count) {
        for (int32_t k = 0; k < n; ++k) {
            x[k] = -6.0f + 0.2f * float(k);
            y[k] = std::exp(-std::exp(2.0f * x[k] / float(n) * 40.0f));
        }
    }
};

void BM_csplinedx_get(benchmark::State& state) {
    table t(int32_t(state.range(0)));
    cspline::csplinedx_set_r4(t.n, 0.2f, t.y, 1.0E30f, 1.0E30f, t.m);
    float span = 0.2f * float(t.n - 1), u = 0.0f, sum = 0.0f;
    for (auto _ : state) {
        // Steps of 0.618034, modulo 1, scatter the lookups over the table: u runs 0.618, 0.236,
        // 0.854.
        u += 0.618034f;
        if (u > 1.0f) u -= 1.0f;
        sum += cspline::fcsplinedx_get(t.n, -6.0f, 0.2f, t.y, t.m, -6.0f + u * span);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_csplinedx_get)->Arg(64)->Arg(4096);

void BM_cspline_get_sweep(benchmark::State& state) {
    table t(int32_t(state.range(0)));
    int32_t st;
    cspline::cspline_set_r4(t.n, t.x, t.y, 1.0E30f, 1.0E30f, t.m, st);
    // With 64 nodes a step is 0.0126, so about 16 successive lookups share an interval; with 4096
    // it is 0.819, about four intervals a lookup.
    float step = 0.2f * float(t.n - 1) / 1000.0f, sum = 0.0f;
    int i = 0;
    for (auto _ : state) {
        sum += cspline::fcspline_get(t.n, t.x, t.y, t.m, -6.0f + step * float(i), 0);
        i = (i + 1) % 1000;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_cspline_get_sweep)->Arg(64)->Arg(4096);

void BM_csplinedx_set_and_quad(benchmark::State& state) {
    table t(int32_t(state.range(0)));
    float sum = 0.0f;
    for (auto _ : state) {
        cspline::csplinedx_set_r4(t.n, 0.2f, t.y, 1.0E30f, 1.0E30f, t.m);
        // Both limits lie outside the table: with 64 nodes the integral runs from -6.5 to 6.8, the
        // nodes from -6 to 6.6.
        sum += cspline::fcsplinedx_quad(t.n, -6.0f, 0.2f, t.y, t.m, -6.5f, -6.0f + 0.2f * float(t.n));
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_csplinedx_set_and_quad)->Arg(64);

}  // namespace

namespace {
void BM_csplinedx_quad(benchmark::State& state) {
    table t(int32_t(state.range(0)));
    cspline::csplinedx_set_r4(t.n, 0.2f, t.y, 1.0E30f, 1.0E30f, t.m);
    float sum = 0.0f;
    for (auto _ : state)
        sum += cspline::fcsplinedx_quad(t.n, -6.0f, 0.2f, t.y, t.m, -6.5f, -6.0f + 0.2f * float(t.n));
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_csplinedx_quad)->Arg(64);
}  // namespace
