#include "review_plots/review_store.h"

namespace review_plots {

review_store& store() {
    static review_store the_store;
    return the_store;
}

void fresh_store() { store() = review_store{}; }

}  // namespace review_plots
