// The section program back to its start in one call.
#include "sections/reset_all.h"

#include "common/str_util.h"
#include "data_files/vindo_namelist.h"
#include "metadata/mdp_data.h"
#include "review_plots/review_store.h"
#include "sections/ipm_file.h"
#include "sections/mde_file.h"
#include "sections/m1d_file.h"
#include "sections/store.h"

namespace sections {

int32_t reset_all(sections::store& S) {
    S = store{};
    // The one part of the review store the section draws with; the rest
    // (the review line's transients above all) it never reads.
    review_plots::store().cft_data = cft_data::data{};
    mde_file::mde_initialize(S);
    vindo_namelist::vindo_namelist_initialize();
    int32_t ist = 0;
    ipm_file::dsk_initialize(S, ist);
    mdp_data::reset();
    str_util::reset();
    return ist;
}

}  // namespace sections
