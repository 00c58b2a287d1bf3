// Throughput of the number writers that every file writer calls per value.
#include "common/fortran_format.h"
#include "common/str_util.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times three ways of turning numbers into text: str_write_r4, str_write_xyzr8 and a parsed
// Fortran format that writes six values a record. The benchmarks walk the same 1024 inputs, 0 to
// about 23.7, and wrap with & 1023, which works only because the table's length is a power of two.
std::vector<float> values() {
    std::vector<float> v(1024);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) * 1.37e-3f * static_cast<float>(i % 17 + 1);
    return v;
}

void BM_StrWriteR4(benchmark::State& state) {
    const auto v = values();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(str_util::str_write_r4(v[i++ & 1023], "(1P,G14.4E1)"));
    }
}
BENCHMARK(BM_StrWriteR4);

void BM_StrWriteXyz(benchmark::State& state) {
    const auto v = values();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(str_util::str_write_xyzr8(1.0e5 * v[i++ & 1023]));
    }
}
BENCHMARK(BM_StrWriteXyz);

void BM_FormatRecord(benchmark::State& state) {
    const auto v = values();
    // Parsed once, before the loop, so only write is timed.
    const auto f = *fortran_format::format::parse("(I6,3F12.3,1P,2E13.5)");
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = v[i++ & 1023];
        benchmark::DoNotOptimize(f.write({static_cast<int>(i), x, 2 * x, 3 * x, x * 1e-9, x * 1e9}));
    }
}
BENCHMARK(BM_FormatRecord);

}  // namespace
