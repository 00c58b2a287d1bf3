/*
 * Puts four modules' shared state back, so call it before a test fills in its own records.
 */
#include "tests/support/review_app/reset_all.h"

#include "common/list_util.h"
#include "common/pn_intrp.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"

namespace review_app {

void reset_all() {
    mdp_data::reset();
    str_util::reset();
    list_util::reset();
    common::pn_intrp::reset();
}

}  // namespace review_app
