// The review programs' store: the data of the review modules in one
// object, one part per module under the module's name (store().stn_file
// holds what stn_file keeps). A run starts from the object as constructed;
// a test or a second run in the same process starts clean by constructing
// it anew (fresh_store), with no module left to reset by hand.
#pragma once

#include "review_plots/cft_data.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcc_window.h"
#include "review_plots/qcm_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/rls_line.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"
#include "review_plots/txw_file.h"

namespace review_plots {

struct review_store {
    ::review_plots::qcc_plot::data qcc_plot;
    // The front end's review window (review_plots::qcc_window, review_plots/qcc_window.h).
    ::review_plots::qcc_window::data qcc_window;
    ::review_plots::qcm_plot::data qcm_plot;
    ::qcs_plot::data qcs_plot;
    ::rls_line::data rls_line;
    stn_file::data stn_file;
    ::tmd_merge::data tmd_merge;
    tmp_data::data tmp_data;
    ::txw_file::data txw_file;
    ::tmd_data::data tmd_data;
    ::cft_data::data cft_data;
};

// The store of the running program.
review_store& store();
// Every part back to its state at a review program's start: the store
// constructed anew, with room for the line's transients (tmd_initialize).
void fresh_store();

}  // namespace review_plots
