// The review program's store: the data of the review modules in one object,
// one part per module under the module's name (rs.stn_file holds what
// stn_file keeps). The program builds it and hands it, or the parts a
// routine works on, to the modules it calls; a test or a second run in the
// same process starts clean by constructing one anew.
#pragma once

#include "review_plots/cft_data.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"
#include "review_plots/txw_file.h"

namespace review_plots {

struct review_store {
    ::review_plots::qcc_plot::data qcc_plot;
    ::qcs_plot::data qcs_plot;
    stn_file::data stn_file;
    ::tmd_merge::data tmd_merge;
    tmp_data::data tmp_data;
    ::txw_file::data txw_file;
    ::tmd_data::data tmd_data;
    ::cft_data::data cft_data;
};

// A store as a review program starts with it: room for the line's
// transients (tmd_initialize), every other part as constructed.
review_store fresh_store();

}  // namespace review_plots
