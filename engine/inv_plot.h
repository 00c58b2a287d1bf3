// The engine's progress plot: at every accepted model of the current sounding
// the whole main window is redrawn with the observed and calculated
// transients on the left and the trial model on the right. Before drawing
// it takes the window's pending messages, so a close request ends the run
// there (nothing is written).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/limits.h"
#include "engine/tem_dbdt.h"
#include "review_plots/qcc_axes.h"

namespace inv_plot {

inline constexpr int32_t MXTW = tem_limits::MXTW;
inline constexpr int32_t MXLAYER = tem_limits::MXLAYER;

// ---- the picture of the last call (rebuilt at every call) --------------------------

extern int32_t NW;                      // windows of the sounding
extern std::array<float, MXTW> FTWC;    // window centres, ms
extern std::array<float, MXTW> FPVOBS;  // plot value of each observed value
extern std::array<float, MXTW> FPVERR;  // half-length of its error bar, plot units
extern std::array<bool, MXTW> BSKP;     // window skipped
extern int32_t NM;                      // windows with a calculated value
extern std::array<float, MXTW> FTWM, FPVMOD;  // their times and plot values
extern int32_t NLP;                          // layers of the trial model
extern std::array<float, MXLAYER> FZDEPTH, FRES;  // its mid-depths (negative below the surface) and resistivities
// Axes: time (ms), value (plot units), resistivity (ohm-m), depth.
extern float TMIN, TMAX, PMIN, PMAX, RMIN, RMAX, ZMIN, ZMAX;
extern qcc_plot::value_ticks hTicks;
// The picture back to its state at program start.
void reset();

// The pictures of record KRx of the sounding records: arrays, axes and
// ticks from the record alone, leaving out windows without a time after the
// turn-off (a centre of 0 or less). Status 1 when there is no such record or
// it has no window to draw.
[[nodiscard]] int32_t review_plot_layout(int32_t KRx);

// Stores the trial model and its response in the working set and the
// record, takes the pending messages and redraws the window. Status 0 when
// drawn, 1 when there is no current sounding or it has no windows. In a
// worker of a run side by side the picture is recorded instead, and drawn
// by the program when it replays that sounding.
[[nodiscard]] int32_t review_plot(int32_t iflag, int32_t NP, std::span<const float> FPR, int32_t NDR,
                                  std::span<const float> FDR, float fdmis, float fmmis, float fimis);

// The program's observer of the engine's fits (tem_dbdt): each accepted
// iteration's "Iteration:" line, with its misfits, in the log, and the
// progress plot of its model redrawn.
tem_dbdt::iteration_observer iteration_plotter();

// The same progress figures and a table of the layers written to the log
// instead of drawn.
void trackmod(int32_t iflag, int32_t NP, std::span<const float> FPR, int32_t NDR, std::span<const float> FDR,
              float fdmis, float fimis);

}  // namespace inv_plot
