// The largest section Pantero grids and draws: 4096 soundings of 128 model
// pixels (524,288 pixels) on the largest grid (4096 x 512 cells), filled, contoured and
// annotated on the screen's display list and written to a PNG page.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "common/log_file.h"
#include "common/prg.h"
#include "kit/kit.h"
#include "review_plots/cft_data.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/reset_all.h"
#include "sections/scrn_plot.h"
#include "sections/store.h"

namespace {

// Fills a store with a synthetic section and times gridding it, drawing it in the window and
// writing it as a PNG. Each benchmark makes its own store and calls make_section first, which also
// resets state kept outside the store (program id, kit, log), sets the model columns, plot limits
// and colour range, and opens the window. The two drawing benchmarks then call
// plt_initialize_section once before the loop; the PNG one begins and ends a page in every
// iteration.
void make_section(sections::store& S) {
    prg::set(prg::id::pantero);
    kit::script::reset();
    log_file::reset();
    // Nothing to measure without the defaults.
    if (sections::reset_all(S) != 0) std::abort();
    cft_data::cft_initialize(S.cft_data, "cftable.clr", log_file::shown);
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    const int ncol = 4096, npix = 128;
    mod_data.NM = mod_data.NPM = mod_data.NPSTN = ncol;
    int32_t p = 0;
    for (int k = 0; k < ncol; ++k) {
        const auto c = static_cast<std::size_t>(k);
        const float h = 10.0f * static_cast<float>(k);
        mod_data.FSM[c] = mod_data.FSPSTN[c] = h;
        mod_data.FHM[c] = mod_data.FHPM[c] = mod_data.FXPSTN[c] = h;
        mod_data.FXM[c] = h;
        mod_data.FYM[c] = 0.0f;
        mod_data.FZM[c] = 20.0f * std::sin(0.002f * h);
        // The pixel ranges count from 1 and include both ends, while p counts from 0: the first
        // column gets 1 to 128, the second 129 to 256.
        mod_data.IJBEG[c] = p + 1;
        for (int q = 0; q < npix; ++q, ++p) {
            // Pixels go down in steps of 40, so the last lies 127 * 40 = 5080 below the surface.
            // The surface stays within 20 of zero, so FELVMIN at -5100 takes in every pixel.
            const float z = mod_data.FZM[c] - 40.0f * static_cast<float>(q);
            mod_data.FZPM[static_cast<std::size_t>(p)] = z;
            // A band of value 5, 600 thick, dips from a centre at -1500 under the first column to
            // about -3548 under the last; outside it the value swings between 100 and 300.
            const float layer = -1500.0f - 0.05f * h;
            mod_data.FCNTA[static_cast<std::size_t>(p)] =
                std::fabs(z - layer) < 300.0f ? 5.0f : 200.0f * (1.0f + 0.5f * std::sin(0.01f * h + 0.002f * z));
        }
        mod_data.IJEND[c] = p;
        mod_data.NYP[c] = npix;
    }
    mod_data.NPXL = p;
    mod_data.BTOPOGRAPHY = true;
    auto& plt_limits = S.plt_limits;
    plt_limits.FHLEFT = 0.0f, plt_limits.FHRIGHT = 40950.0f, plt_limits.FHINC = 10.0f;
    plt_limits.FELVMIN = -5100.0f, plt_limits.FELVMAX = 30.0f, plt_limits.FELVINC = 500.0f;
    plt_limits.FXSCALE = 50000.0f, plt_limits.FYSCALE = 20000.0f, plt_limits.FYSIZE = 14.0f;
    plt_limits.IPOSTSTEP = 64;
    S.cnt_data.BCNTRES = true;
    S.cnt_data.IMODTYPE = 1;
    S.cnt_data.FCNTMIN = 0.5f, S.cnt_data.FCNTMAX = 2.6f;
    S.cnt_data.FCLRMIN = 0.0f, S.cnt_data.FCLRMAX = 3.0f, S.cnt_data.FCLRINC = 0.05f;
    S.grd_data.IGRIDSPLIT = 8;
    kit::WindowOpen(7, -1, -1, 1600, 900, 0, "section");
}

void BM_grid_section(benchmark::State& state) {
    sections::store S;
    make_section(S);
    for (auto _ : state) {
        int32_t st = 0;
        grd_data::grd_grid_data(S, st);
        benchmark::DoNotOptimize(S.grd_data.FZG.data());
    }
    state.counters["columns"] = S.grd_data.NXG;
    state.counters["rows"] = S.grd_data.NYG;
    state.SetItemsProcessed(state.iterations() * int64_t(S.grd_data.NXG) * S.grd_data.NYG);
}
BENCHMARK(BM_grid_section)->Unit(benchmark::kMillisecond);

void BM_draw_section(benchmark::State& state) {
    sections::store S;
    make_section(S);
    int32_t st = 0;
    scrn_plot::plt_initialize_section(S, st);
    for (auto _ : state) {
        kit::WindowClear();
        scrn_plot::plt_model_section(S, st);
    }
    // This benchmark does not call grd_grid_data itself; NXG and NYG are read as the plot calls
    // leave them.
    state.SetItemsProcessed(state.iterations() * int64_t(S.grd_data.NXG) * S.grd_data.NYG);
}
BENCHMARK(BM_draw_section)->Unit(benchmark::kMillisecond);

void BM_section_png(benchmark::State& state) {
    sections::store S;
    make_section(S);
    int32_t st = 0;
    scrn_plot::plt_initialize_section(S, st);
    const auto path = (std::filesystem::temp_directory_path() / "pantero_bench_section.png").string();
    for (auto _ : state) {
        // Every iteration writes to the same path, so one file is left to remove at the end. The
        // time takes in setting up and ending the page as well as drawing it.
        scrn_plot::plt_initialize_hardcopy(S, 3, path, "section.png", st);
        scrn_plot::plt_model_section(S, st);
        kit::IGrHardcopy("S");
    }
    std::filesystem::remove(path);
    state.counters["page_cm"] = S.plt_limits.FXPLOT;
}
BENCHMARK(BM_section_png)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
