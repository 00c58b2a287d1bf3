// The engine's sizes: one lmder1 pass with 48 parameters and 269 residuals,
// and the SVD of a 48 x 48 normal matrix. The minimiser's own work (QR,
// step computation) is measured with a cheap residual model so that it is
// not hidden behind a forward model.
#include "numerics/minpack.h"
#include "numerics/svd_math.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times the minimiser and the singular value decomposition on one synthetic problem, which model
// builds outside the timed loops. Its basis holds decaying exponentials by columns, entry (i, j)
// at j * kM + i, and both benchmarks rely on that layout. The first fits x from residuals and
// exact derivatives; the second decomposes the basis's normal matrix.
constexpr int kN = 48;
constexpr int kM = 269;

// Smooth exponential-sum residuals: f_i = sum_j exp(-t_i * j / n) x_j^2 - y_i.
struct model {
    std::vector<float> basis = std::vector<float>(static_cast<std::size_t>(kM * kN));
    std::vector<float> y = std::vector<float>(static_cast<std::size_t>(kM));
    model() {
        for (int i = 0; i < kM; ++i) {
            const float t = 0.05f * static_cast<float>(i + 1);
            float yi = 0;
            for (int j = 0; j < kN; ++j) {
                const float b = std::exp(-t * static_cast<float>(j + 1) / kN);
                basis[static_cast<std::size_t>(j * kM + i)] = b;
                // The data are made with every x_j squared equal to 0.25, so x_j = 0.5 or -0.5
                // brings the residuals to zero, up to rounding.
                yi += b * 0.25f;
            }
            y[static_cast<std::size_t>(i)] = yi;
        }
    }
};

void BM_Lmder1EngineSize(benchmark::State& state) {
    const model md;
    auto fcn = [&](int32_t m, int32_t n, std::span<const float> x, std::span<float> f, int32_t&) {
        for (int i = 0; i < m; ++i) {
            float s = -md.y[static_cast<std::size_t>(i)];
            for (int j = 0; j < n; ++j) s += md.basis[static_cast<std::size_t>(j * m + i)] * x[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
            f[static_cast<std::size_t>(i)] = s;
        }
    };
    auto jac = [&](int32_t m, int32_t n, std::span<const float> x, minpack::mat_view J, int32_t&) {
        for (int j = 0; j < n; ++j) {
            // J counts from 1. The derivative of b * x_j^2 is 2 * b * x_j, which at the starting
            // point x_j = 1 is 2 * b.
            for (int i = 0; i < m; ++i) J(i + 1, j + 1) = 2 * md.basis[static_cast<std::size_t>(j * m + i)] * x[static_cast<std::size_t>(j)];
        }
    };
    for (auto _ : state) {
        // Made afresh, or later iterations would start from the previous solution.
        std::vector<float> x(kN, 1.0f), fvec(kM);
        int32_t info;
        minpack::lmder1(fcn, jac, kM, kN, x, fvec, 0.1f, info);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_Lmder1EngineSize)->Unit(benchmark::kMillisecond);

void BM_SsvdcNormalMatrix48(benchmark::State& state) {
    const model md;
    std::vector<float> a(static_cast<std::size_t>(kN * kN));
    for (int p = 0; p < kN; ++p) {
        for (int q = 0; q < kN; ++q) {
            float s = 0;
            for (int i = 0; i < kM; ++i) s += md.basis[static_cast<std::size_t>(p * kM + i)] * md.basis[static_cast<std::size_t>(q * kM + i)];
            // Neighbouring exponentials are nearly alike, so the bare matrix is close to singular;
            // 1e-3 on the diagonal lifts its eigenvalues.
            a[static_cast<std::size_t>(q * kN + p)] = s + (p == q ? 1e-3f : 0.0f);
        }
    }
    std::vector<float> s(kN), e(kN), v(kN * kN), work(kN), none;
    for (auto _ : state) {
        // ssvdc overwrites its input, hence a copy for each iteration.
        auto x = a;
        int32_t info;
        // Job 1 asks for the right singular vectors only, so the left ones can be an empty vector.
        svd_math::ssvdc(x, kN, kN, kN, s, e, none, kN, v, kN, work, 1, info);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_SsvdcNormalMatrix48)->Unit(benchmark::kMicrosecond);

}  // namespace
