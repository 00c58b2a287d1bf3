// Pantero's store: the program's state in one object, a part per module
// named after it (S.plt_limits.FXSCALE, S.mod_data.NM). A new run starts
// from a store constructed anew.
#pragma once

#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/watershed.h"

namespace sections {

struct store {
    ::mod_data::data mod_data;
    ::plt_limits::data plt_limits;
    ::plt_text::data plt_text;
    ::cnt_data::data cnt_data;
    ::gs_cfg::data gs_cfg;
    ::surfer_cfg::data surfer_cfg;
    ::run_options::data run_options;
    ::grd_data::data grd_data;
    ::watershed::data watershed;
};

// The program's one store.
extern store S;

}  // namespace sections
