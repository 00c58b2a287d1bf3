// Filled contours of a section grid of the largest size the section program
// makes (4096 x 512 cells): the fill keeps the grid (it costs a copy), the
// screen's repaint and the metafile sample it at their own resolution.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kit/kit.h"
#include "kit/render/raster.h"
#include "kit/render/wmf_writer.h"

namespace {

// Builds a synthetic grid of smooth waves and times three stages of drawing it: the fill, the
// raster image and the metafile. The section holds the arrays; layout resets the kit, opens a
// window and sets units and styles, and runs before fill, which hands the arrays to the kit. The
// last two benchmarks fill once and then read the display list in every iteration, so the fill is
// not in their time.
struct section {
    int nx, ny;
    std::vector<float> x, y, z, levels;
    section(int cols, int rows, int nlevels) : nx(cols), ny(rows), x(cols), y(rows), z(size_t(cols) * rows) {
        for (int i = 0; i < nx; ++i) x[i] = float(i);
        for (int j = 0; j < ny; ++j) y[j] = float(j);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                z[size_t(j) * nx + i] = float(2 + std::sin(i * 0.01) + std::cos(j * 0.03) + 0.3 * std::sin(i * 0.1 + j * 0.2));
        // The levels start at 0 and stop one step short of 4.6; z stays within -0.3 and 4.3.
        for (int k = 0; k < nlevels; ++k) levels.push_back(float(k) * 4.6f / float(nlevels));
    }
    void layout() const {
        kit::script::reset();
        kit::WindowOpen(7, -1, -1, 1600, 400, 0, "section");
        kit::IGrArea(0, 0, 1, 1);
        kit::IGrUnits(0, 0, 1, 1);
        kit::IPgArea(0, 0, 1, 1);
        kit::IPgUnits(0, 0, float(nx - 1), float(ny - 1));
        // Style numbers start at 1. Red climbs and blue falls by 4 a level, so the colours repeat
        // after 64 levels: 256 levels go round four times.
        for (size_t k = 0; k < levels.size(); ++k)
            kit::IPgStyle(int(k) + 1, 4, 2, 3, kit::rgb_pack(int(k * 4) % 256, 128, 255 - int(k * 4) % 256));
    }
    void fill() const {
        kit::pg_new_contour_plot(int(levels.size()), nx, ny);
        kit::pg_filled_contours(z.data(), nx, ny, levels.data(), int(levels.size()), x.data(), y.data());
    }
};

void BM_filled_contours(benchmark::State& state) {
    const section s(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    s.layout();
    for (auto _ : state) {
        // The clearing is timed too; it lets each fill start from a cleared window.
        kit::WindowClear();
        s.fill();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.nx) * s.ny);
}
BENCHMARK(BM_filled_contours)->Args({512, 64, 64})->Args({4096, 512, 64})->Args({4096, 512, 256})->Unit(benchmark::kMillisecond);

void BM_contours_on_screen(benchmark::State& state) {
    const section s(4096, 512, 64);
    s.layout();
    s.fill();
    for (auto _ : state) {
        auto img = kit::render::rasterise(kit::window_display_list(0), int(state.range(0)), int(state.range(1)));
        benchmark::DoNotOptimize(img.pixels.data());
    }
}
BENCHMARK(BM_contours_on_screen)->Args({1600, 400})->Args({3543, 1772})->Unit(benchmark::kMillisecond);

void BM_contours_to_metafile(benchmark::State& state) {
    const section s(int(state.range(0)), int(state.range(1)), 64);
    s.layout();
    s.fill();
    for (auto _ : state) {
        // The output arguments are the same for both grids, so the two runs differ only in the
        // grid.
        auto bytes = kit::render::encode_wmf(kit::window_display_list(0), 9000, 3000, 72);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_contours_to_metafile)->Args({512, 64})->Args({4096, 512})->Unit(benchmark::kMillisecond);

}  // namespace
