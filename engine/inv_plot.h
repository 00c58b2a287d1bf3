// The engine's progress plot: at every accepted model of the current sounding
// the whole main window is redrawn with the observed and calculated
// transients on the left and the trial model on the right. Before drawing
// it takes the window's pending messages, so a close request ends the run
// there (nothing is written).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "inversion_files/ivx_data.h"

#include "common/limits.h"
#include "engine/tem_dbdt.h"
#include "screen/qcc_axes.h"

namespace engine {
struct run_state;
}

namespace engine::inv_plot {

inline constexpr int32_t MXTW = tem_limits::MXTW;
inline constexpr int32_t MXLAYER = tem_limits::MXLAYER;

// The part run.inv_plot of the run: the picture of the last call, rebuilt at
// every call.
struct data {
    int32_t NW = 0;                      // windows of the sounding
    std::array<float, MXTW> FTWC{};      // window centres, ms
    std::array<float, MXTW> FPVOBS{};    // plot value of each observed value
    std::array<float, MXTW> FPVERR{};    // half-length of its error bar, plot units
    std::array<bool, MXTW> BSKP{};       // window skipped
    int32_t NM = 0;                      // windows with a calculated value
    std::array<float, MXTW> FTWM{}, FPVMOD{};  // their times and plot values
    int32_t NLP = 0;                           // layers of the trial model
    std::array<float, MXLAYER> FZDEPTH{}, FRES{};  // its mid-depths (negative below the surface) and resistivities
    // Axes: time (ms), value (plot units), resistivity (ohm-m), depth.
    float TMIN = 0, TMAX = 0, PMIN = 0, PMAX = 0, RMIN = 0, RMAX = 0, ZMIN = 0, ZMAX = 0;
    screen::qcc_plot::value_ticks hTicks;

    // The pictures of record KRx of the sounding records: arrays, axes and
    // ticks from the record alone, leaving out windows without a time after the
    // turn-off (a centre of 0 or less). Status 1 when there is no such record or
    // it has no window to draw.
    [[nodiscard]] int32_t review_plot_layout(const ivx_data::control_file& cf, int32_t KRx);
};

// Stores the trial model and its response in the working set and the
// record, takes the pending messages and redraws the window. Status 0 when
// drawn, 1 when there is no current sounding or it has no windows. In a
// worker of a run side by side the picture is recorded instead, and drawn
// by the program when it replays that sounding (replay_plot).
[[nodiscard]] int32_t review_plot(run_state& run, int32_t iflag, int32_t NP, std::span<const float> FPR, int32_t NDR,
                                  std::span<const float> FDR, float fdmis, float fmmis, float fimis);
// A worker's recorded picture drawn in its turn with the run's picture, its
// record taken into the sounding records as it stood then. Status 0.
int32_t replay_plot(data& plot, ivx_data::control_file& cf, std::string_view payload);
// The sounding (1-based record) a worker's recorded picture is of; 0 when
// the payload holds none.
int32_t replayed_sounding(std::string_view payload);

// The program's observer of the run's fits (tem_dbdt): each accepted
// iteration's "Iteration:" line, with its misfits, in the log, and the
// progress plot of its model redrawn.
tem_dbdt::iteration_observer iteration_plotter(run_state& run);

// The same progress figures and a table of the layers written to the log
// instead of drawn.
void trackmod(run_state& run, int32_t iflag, int32_t NP, std::span<const float> FPR, int32_t NDR,
              std::span<const float> FDR, float fdmis, float fimis);

}  // namespace engine::inv_plot
