// Runs of repeated transients (same component, frequency and stations) in
// the store: finding them, the weighted average of a run, replacing the runs
// by their averages and carrying the user's skip marks back to the store.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "review_plots/tmd_data.h"

namespace review_app::tmd_avg {

inline constexpr int32_t MRepeat = tmd_data::MRepeat;

struct TrnRpt {
    int32_t NRepeat = 0;
    std::array<int32_t, MRepeat> iTrn{};
    std::array<bool, MRepeat> bSkipTrn{};
    std::array<float, MRepeat> fWgtTrns{};
};

extern int32_t NTrnRpt;
extern std::vector<TrnRpt> hTrnRpt;
extern int32_t iGroup;
extern tmd_data::Trn hTrnAvgK;

// Status 0 when some group holds more than one transient, else 1.
void tmd_avg_get_groups(int32_t& istatus);
// The average of one group; status 1 when it holds no unskipped data.
void tmd_avg_htrnrptk(const TrnRpt& hTrnRptK, tmd_data::Trn& hTrnAvg, int32_t& istatus);
// Every group replaced by its average.
void tmd_avg_repeats(int32_t& istatus);
// The groups' skip marks (and edited weights) to the transients.
void tmd_avg_save_skip(int32_t& istatus);
// The group search, then the replacement when there is a repeat.
void tmd_average(int32_t& istatus);
// The dialog: 0 after "Save Skip Flags" or "Merge Repeats", 1 nothing to
// average, 2 Cancel, 3 close request.
void tmd_average_dialog(int32_t& istatus);

// The plot of one group in the main window: set-up recomputes the group's
// average into hTrnAvg and draws; update draws again from the arrays.
void tmd_avg_plot_setup(const TrnRpt& hTrnRptK, tmd_data::Trn& hTrnAvg, int32_t& istatus);
void tmd_avg_plot_update(const TrnRpt& hTrnRptK, int32_t& istatus);

// Back to the state at program start (tests).
void reset();

}  // namespace review_app::tmd_avg
