// One run of Mirso in one object: the sounding being processed, the
// forward model's tables and caches, the apparent-resistivity search, the
// smooth-model and layered inversions, the model plot and the review. The
// program's entry constructs it (on the heap: the forward model's saved
// derivatives make it large) and hands it to every routine that works on a
// sounding; a test, a second file or a worker process starts clean by
// constructing a new one, with no module to reset by hand. Each part carries
// its module's name: run.pyl_data.NTW is what pyl_data keeps as NTW, and a
// routine that needs one part only takes that part.
//
#pragma once

#include "inloop_inversion/cdi_smth.h"
#include "inloop_inversion/cdi_test.h"
#include "inloop_inversion/inv_math.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/pyl_ares.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_inv.h"
#include "inloop_inversion/qcc_review.h"

namespace inloop_inversion {

struct run_state {
    // The control file being worked on (its settings and sounding records)
    // and the model arrays this program keeps beside it.
    ::ivx_data::control_file cf;
    ivx_data::models md;
    pyl_data::station pyl_data;
    pyl_fwd1d::module_state pyl_fwd1d;
    pyl_ares::module_state pyl_ares;
    cdi_smth::state cdi_smth;
    pyl_inv::data pyl_inv;
    inv_math::data inv_math;
    m1d_plot::data m1d_plot;
    qcc_plot::data qcc_plot;
    cdi_test::data cdi_test;

    run_state() = default;
    // The observer the program installs holds the run by reference.
    run_state(const run_state&) = delete;
    run_state& operator=(const run_state&) = delete;
};

}  // namespace inloop_inversion
