// Runs of repeated transients (same component, frequency and stations) in
// the store: finding them, the weighted average of a run, replacing the runs
// by their averages and carrying the user's skip marks back to the store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/limits.h"
#include "review_plots/tmd_data.h"
#include "review_plots/review_store.h"

namespace review_app::tmd_avg {

inline constexpr int32_t MRepeat = tmd_data::MRepeat;

struct TrnRpt {
    int32_t NRepeat = 0;
    std::array<int32_t, MRepeat> iTrn{};
    std::array<bool, MRepeat> bSkipTrn{};
    std::array<float, MRepeat> fWgtTrns{};
};

// The repeat groups of the store (NTrnRpt of them), the group the dialog
// shows (kept from one opening to the next) and the last group's average.
struct repeats {
    int32_t NTrnRpt = 0;
    std::vector<TrnRpt> hTrnRpt;
    int32_t iGroup = 1;
    tmd_data::Trn hTrnAvgK;
};

// Status 0 when some group holds more than one transient, else 1.
void tmd_avg_get_groups(review_plots::review_store& rs, repeats& r, int32_t& istatus);
// The average of one group; status 1 when it holds no unskipped data.
void tmd_avg_htrnrptk(review_plots::review_store& rs, const TrnRpt& hTrnRptK, tmd_data::Trn& hTrnAvg, int32_t& istatus);
// Every group replaced by its average.
void tmd_avg_repeats(review_plots::review_store& rs, repeats& r, int32_t& istatus);
// The groups' skip marks (and edited weights) to the transients.
void tmd_avg_save_skip(review_plots::review_store& rs, const repeats& r, int32_t& istatus);
// The group search, then the replacement when there is a repeat.
void tmd_average(review_plots::review_store& rs, repeats& r, int32_t& istatus);
// The dialog: 0 after "Save Skip Flags" or "Merge Repeats", 1 nothing to
// average, 2 Cancel, 3 close request.
void tmd_average_dialog(review_plots::review_store& rs, repeats& r, int32_t& istatus);

// The plot of one group: the curves of its members (1..NRepeatPlot) and of
// their average (0), the axes' ranges and ticks, the title.
struct plot_curve {
    std::vector<float> x, y, lo, hi;
    std::vector<int32_t> skip;
};
struct repeat_plot {
    std::array<plot_curve, MRepeat + 1> pg;
    int32_t NRepeatPlot = 0;
    float fXPgMin = 1.0E12f, fXPgMax = 1.0E-12f, fYPgMin = 0.0f, fYPgMax = 0.0f;
    int32_t NYTick = 0;
    std::array<float, tem_limits::VELTRIS_MYTICK> fYTick{};
    std::array<std::string, tem_limits::VELTRIS_MYTICK> sYTick{};
    std::string sTitle;
};
// The plot of one group in the main window: set-up recomputes the group's
// average into hTrnAvg and draws; update draws again from the plot's curves.
void tmd_avg_plot_setup(review_plots::review_store& rs, repeat_plot& plot, const TrnRpt& hTrnRptK,
                        tmd_data::Trn& hTrnAvg, int32_t& istatus);
void tmd_avg_plot_update(review_plots::review_store& rs, const repeat_plot& plot, const TrnRpt& hTrnRptK,
                         int32_t& istatus);

}  // namespace review_app::tmd_avg
