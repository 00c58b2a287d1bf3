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

namespace front_end {

void reset_all() {
    mdp_data::reset();
    str_util::reset();
    list_util::reset();
    common::pn_intrp::reset();
    amr_file::reset();
}

}  // namespace front_end
