#include "review_plots/review_store.h"

namespace review_plots {

review_store& store() {
    static review_store the_store;
    return the_store;
}

void fresh_store() {
    store() = review_store{};
    int32_t ierr = 0;
    tmd_data::tmd_initialize(ierr);  // always 0
}

}  // namespace review_plots
