// Inverting one in-loop sounding of 30 windows from 0.02 to 10 ms, as the
// engine does it for a sounding without a model: starting model (22
// layers, eight per decade of time), background and final inversion to
// convergence, statistics and the progress plot of every trial model. The
// data are the response of a four-layer earth with 3 % errors. The argument
// is the number of threads of the forward model.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/log_file.h"
#include "common/prg.h"
#include "engine/braxenol.h"
#include "engine/inv_plot.h"
#include "engine/run_state.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "tem_physics/tem_dvds.h"

namespace {

constexpr int kWindows = 30;

// Writes the control file and reads it; the observed values are the
// forward response of the four-layer earth at the loaded sounding.
bool prepare(engine::run_state& run, const std::filesystem::path& dir) {
    std::ostringstream s;
    s << " &KASPERO\n SurveyType='In-Loop', XTxLength=100, YTxLength=100, LengthUnits='m', TEMUnits='nV/Am2'\n"
         " TxRamp=20, TxFreq=25, RxArea=100, ErrorFloor=1, NumStn=16\n /\n"
         "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ\n";
    for (int i = 0; i < kWindows; ++i) {
        const double t = 0.02 * std::pow(500.0, i / double(kWindows - 1));
        s << "100,5000,10000,0,100,100," << t << ',' << 0.25 * t << ",1,3,0,0,1\n";
    }
    std::string file = (dir / "bench.ivx").string();
    std::ofstream(file) << s.str();
    if (ivx_data::ivx_read(run.cf, file, log_file::shown) != 0) return false;

    const engine::tem_data::data& td = run.tem_data;
    if (engine::tem_data::load_tem_sounding(run, 1) != 0) return false;
    const std::array<float, 4> res{100.0f, 10.0f, 300.0f, 30.0f};
    const std::array<float, 4> thk{60.0f, 60.0f, 150.0f, 150.0f};
    std::array<float, 128> vz{};
    if (run.tem_dvds.inl_fwd_vz(td.FTXLX, td.FTXLY, 0.0f, 0.0f, 4, res, thk, td.NTW, vz) != 0)
        return false;
    for (int i = 0; i < td.NTW; ++i) run.cf.hTrn[0].FNVOBS[td.JTWREC[i] - 1] = 1.0e9f * vz[i];
    return run.inv_data.inv_data_allocate(run.cf) == 0;
}

void BM_InvertOneSounding(benchmark::State& state) {
    prg::set(prg::id::braxenol);
    kit::script::reset();
    engine::run_state run;
    run.tem_dvds.set_threads(static_cast<int32_t>(state.range(0)));
    // As the program: every accepted iteration logged and drawn.
    run.tem_dbdt.observer = engine::inv_plot::iteration_plotter(run);
    const auto dir = std::filesystem::temp_directory_path() / "bench_engine_invert";
    std::filesystem::create_directories(dir);
    if (log_file::log_initialize((dir / "bench").string()) != 0 || !prepare(run, dir)) {
        state.SkipWithError("the sounding could not be prepared");
        return;
    }
    for (auto _ : state) {
        run.cf.hTrn[0].NLAYER = 0;  // no model: starting model and both inversions
        engine::invert_sounding(run, 1);
        benchmark::DoNotOptimize(run.cf.hTrn[0].FRES[0]);
    }
    state.counters["layers"] = static_cast<double>(run.cf.hTrn[0].NLAYER);
    log_file::log_close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InvertOneSounding)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
