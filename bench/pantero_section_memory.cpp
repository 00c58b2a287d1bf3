// Peak memory of a long line's section picture. A line of N soundings of the
// example earth's smooth models (15 pixels from the surface at 250 m down to
// about -140 m), 100 m apart, drawn at the example's 1:2000 and written as
// Pantero's PNG hardcopy; and the kit's PNG hardcopy of a page of the same
// size with a grid fill over the whole of it, whatever its size.
//
// The counter peak_rss_MB is the process's largest resident set so far
// (getrusage): run one size per process to read it for that size, e.g.
//   bench_pantero_section_memory --benchmark_filter='section_png/3000'
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <vector>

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

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::string temp_png(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The example's smooth model under station 100 (elevation, ohm-m), with a
// gentle change along the line.
void make_line(sections::store& S, int nstn) {
    prg::set(prg::id::pantero);
    kit::script::reset();
    log_file::reset();
    // Nothing to measure without the defaults.
    if (sections::reset_all(S) != 0) std::abort();
    cft_data::cft_initialize(S.cft_data, "cftable.clr", log_file::shown);
    static const float z[] = {250, 237.5, 212.4, 187, 161.4, 135.5, 109.4, 83, 56.4, 29.4, 2.2, -25.3, -53, -81, -109.5};
    static const float r[] = {98.6, 98.6, 122.7, 68.6, 23.4, 9.6, 8.3, 12.9, 19.5, 25.5, 29.3, 31.3, 32.3, 32.6, 32.8};
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    mod_data.NM = mod_data.NPM = mod_data.NPSTN = nstn;
    int32_t p = 0;
    for (int k = 0; k < nstn; ++k) {
        const auto c = static_cast<std::size_t>(k);
        const float h = 100.0f * static_cast<float>(k);
        mod_data.FSM[c] = mod_data.FSPSTN[c] = h;
        mod_data.FHM[c] = mod_data.FHPM[c] = mod_data.FXPSTN[c] = h;
        mod_data.FXM[c] = 5000.0f + h;
        mod_data.FYM[c] = 10000.0f;
        mod_data.FZM[c] = 250.0f;
        mod_data.IJBEG[c] = p + 1;
        for (int q = 0; q < 15; ++q, ++p) {
            mod_data.FZPM[static_cast<std::size_t>(p)] = z[q];
            mod_data.FCNTA[static_cast<std::size_t>(p)] = r[q] * (1.0f + 0.2f * std::sin(0.003f * h + 0.01f * z[q]));
        }
        mod_data.IJEND[c] = p;
        mod_data.NYP[c] = 15;
    }
    mod_data.NPXL = p;
    auto& plt_limits = S.plt_limits;
    plt_limits.FHLEFT = -25.0f, plt_limits.FHRIGHT = 100.0f * static_cast<float>(nstn - 1) + 25.0f, plt_limits.FHINC = 100.0f;
    plt_limits.FSTNLEFT = plt_limits.FHLEFT, plt_limits.FSTNRIGHT = plt_limits.FHRIGHT, plt_limits.FSTNINC = 100.0f;
    plt_limits.FELVMIN = -150.0f, plt_limits.FELVMAX = 300.0f, plt_limits.FELVINC = 50.0f;
    plt_limits.FXSCALE = 2000.0f, plt_limits.FYSCALE = 2000.0f, plt_limits.FYSIZE = 14.0f;
    plt_limits.IPOSTSTEP = 1;
    S.cnt_data.BCNTRES = true;
    S.cnt_data.IMODTYPE = 1;
    S.cnt_data.FCNTMIN = 0.85f, S.cnt_data.FCNTMAX = 2.15f;
    S.cnt_data.FCLRMIN = 0.0f, S.cnt_data.FCLRMAX = 3.0f, S.cnt_data.FCLRINC = 0.1f;
    S.grd_data.IGRIDSPLIT = 8;
    kit::WindowOpen(7, -1, -1, 1600, 900, 0, "section");
}

// Pantero's PNG export of the line, as the menu's "PNG File" writes it.
void BM_section_png(benchmark::State& state) {
    sections::store S;
    make_line(S, static_cast<int>(state.range(0)));
    int32_t st = 0;
    scrn_plot::plt_initialize_section(S, st);
    const auto path = temp_png("pantero_bench_long_section.png");
    for (auto _ : state) {
        scrn_plot::plt_initialize_hardcopy(S, 3, path, "long_section.png", st);
        scrn_plot::plt_model_section(S, st);
        kit::IGrHardcopy("S");
    }
    state.counters["page_cm"] = S.plt_limits.FXPLOT;
    state.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1.0e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
    std::filesystem::remove(path);
}
BENCHMARK(BM_section_png)->Arg(3)->Arg(300)->Arg(3000)->Unit(benchmark::kSecond)->Iterations(1);

// The kit's PNG hardcopy of a page of width x height pixels that a grid
// fill covers whole, with a frame and a text: the memory the page takes
// whatever asked for it.
void BM_page_png(benchmark::State& state) {
    prg::set(prg::id::pantero);
    kit::script::reset();
    kit::WindowOpen(7, -1, -1, 800, 600, 0, "page");
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int nx = 4096, ny = 64;
    std::vector<float> x(nx), y(ny), zv(static_cast<std::size_t>(nx) * ny);
    for (int i = 0; i < nx; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i) / (nx - 1);
    for (int j = 0; j < ny; ++j) y[static_cast<std::size_t>(j)] = static_cast<float>(j) / (ny - 1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            zv[static_cast<std::size_t>(j) * nx + i] = std::sin(0.01f * static_cast<float>(i)) + 0.05f * static_cast<float>(j);
    std::vector<float> levels;
    for (int k = 0; k < 40; ++k) levels.push_back(-1.0f + 0.1f * static_cast<float>(k));
    const auto path = temp_png("kit_bench_page.png");
    for (auto _ : state) {
        kit::IGrHardcopySelect(1, 6);
        kit::IGrHardcopyOptions(1, w);
        kit::IGrHardcopyOptions(2, h);
        kit::IGrHardcopyOptions(27, 150);
        kit::IGrHardcopy(path, "page.png");
        kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
        kit::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
        kit::IPgArea(0.05f, 0.05f, 0.95f, 0.95f);
        kit::IPgUnits(0.0f, 0.0f, 1.0f, 1.0f);
        kit::pg_new_contour_plot(static_cast<int>(levels.size()), nx, ny);
        for (int k = 1; k <= static_cast<int>(levels.size()); ++k) kit::IPgStyle(k, 4, 2, 3, 0x00FF00 + 5 * k, 0);
        kit::pg_filled_contours(zv.data(), nx, ny, levels.data(), static_cast<int>(levels.size()), x.data(), y.data());
        kit::IGrColour("BLACK");
        kit::IGrRectangle(0.05f, 0.05f, 0.95f, 0.95f);
        kit::WGrTextString(0.5f, 0.5f, "page");
        kit::IGrHardcopy("S");
    }
    state.counters["Mpixels"] = static_cast<double>(w) * h / 1.0e6;
    state.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1.0e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
    std::filesystem::remove(path);
}
// The pages of the 300- and 3000-station lines at 150 dpi.
BENCHMARK(BM_page_png)->Args({89410, 1594})->Args({886650, 1594})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
