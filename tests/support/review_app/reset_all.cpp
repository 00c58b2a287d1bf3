#include "tests/support/review_app/reset_all.h"

#include <cstdint>

#include "common/list_util.h"
#include "common/pn_intrp.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_app/edit_cfg.h"
#include "review_app/review_output.h"
#include "review_app/review_prep.h"
#include "review_app/tmd_avg.h"
#include "review_app/veltris.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"
#include "review_plots/txw_file.h"

namespace review_app {

void reset_all() {
    int32_t ierr = 0;
    tmd_data::tmd_initialize(ierr);  // always 0
    mdp_data::reset();
    str_util::reset();
    list_util::reset();
    common::pn_intrp::reset();
    review_plots::fresh_store();
}

}  // namespace review_app
