/*
 * Builds a default store, then lets tmd_initialize prepare its tmd_data part.
 */
#include "review_plots/review_store.h"

namespace review_plots {

review_store fresh_store() {
    review_store rs;
    int32_t ierr = 0;
    tmd_data::tmd_initialize(rs.tmd_data, ierr);  // always 0
    return rs;
}

}  // namespace review_plots
