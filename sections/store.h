// Pantero's store: the program's state in one object, a part per module
// named after it (S.plt_limits.FXSCALE, S.mod_data.NM). The program builds
// it and hands it to every routine that reads or writes its state (their
// first parameter, S); a test or a second run starts clean by constructing
// one anew.
#pragma once

#include "review_plots/cft_data.h"
#include "sections/grd_data.h"
#include "sections/grd_pick.h"
#include "sections/ipm_file.h"
#include "sections/m1d_file.h"
#include "sections/grd_plot.h"
#include "sections/gxf_file.h"
#include "sections/mde_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/scrn_plot.h"
#include "sections/sgy_file.h"
#include "sections/srf_plot.h"
#include "sections/stn_file.h"
#include "sections/watershed.h"
#include "sections/wshd_plot.h"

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
    ::segy_file::data segy_file;
    ::gxf_file::data gxf_file;
    ::grd_plot::data grd_plot;
    ::wshd_plot::data wshd_plot;
    stn_file::data stn_file;
    ::scrn_plot::data scrn_plot;
    ::grd_pick::data grd_pick;
    ::srf_plot::data srf_plot;
    pn_intrp::data pn_intrp;
    mde_file::data mde_file;
    ipm_file::data ipm_file;
    m1d_file::data m1d_file;
    ::cft_data::data cft_data;  // the colour-fill table
};

}  // namespace sections

