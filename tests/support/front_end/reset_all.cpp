/*
 * Runs one module reset after another and returns nothing, so records or settings a test needs
 * must be set after the call.
 */
#include "tests/support/front_end/reset_all.h"

#include "common/list_util.h"
#include "common/pn_intrp.h"
#include "common/str_util.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "data_files/q_file.h"
#include "front_end/kaspero.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_plots/qcm_plot.h"
#include "review_plots/review_store.h"

namespace front_end {

void reset_all() {
    mdp_data::reset();
    str_util::reset();
    list_util::reset();
    common::pn_intrp::reset();
    avg_file::reset();
    q_file::reset();
    amr_file::reset();
    // The review store is renewed here too, while review_app::reset_all leaves that to each run.
    review_plots::fresh_store();
}

}  // namespace front_end
