// Mirso, the in-loop inversion program: one processing pass per control
// file (smooth models, background model, layer editor, layered inversion of
// the station segment, the three "L" result files), then its menu (Open,
// Review Data, Exit).
//
// The process ends through stop_program: 0 after Exit or a close request in
// the menu, or a close in the review once what it held was saved or
// dropped as the user said, when every result file was written; 1 for
// every other end (no control file, a read at the start that failed, Cancel
// or a close request in the layer editor or during the pass's inversion, a
// result file left unwritten). An Open whose files cannot be read keeps the
// line loaded before. Input files are never written by the pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_fwd1d.h"

namespace inloop_inversion {

struct run_state;

// Reads the control file and its required model file (base + ".m1d"),
// handing what the readings meet to say and sayModels: status 0, 2 without
// a model file that can be read or one that gives the soundings no model
// (said), else the reader's.
int32_t read_model(::ivx_data::control_file& cf, ivx_data::models& md, std::string& sFile,
                   const log_file::report_to& say = log_file::shown,
                   const log_file::report_to& sayModels = log_file::shown);
// read_model with one box for each file whose reading met something, which
// names the file and says what follows (sFailed when the reading failed,
// also logged). A reading that fails puts back the soundings and models
// held before it. Status of read_model.
int32_t load_files(::ivx_data::control_file& cf, ivx_data::models& md, std::string& sFile, std::string_view sFailed);

// The processing pass on the files of sFile, loaded. Status 0 done (with or
// without results), 1 a cancelled step, 3 a close request. It ends with a
// line saying what it wrote, or why it wrote nothing.
int32_t processing_pass(run_state& run, const std::string& sFile);

// The three result files of sFile's layered models (base + "L.ivx", "L.m1d",
// "L.obs") from the model records as one set, logged as the pass logs them,
// then a line saying what was written (bShow: also in the log area). Status
// 0, or 2 when nothing was written (reported; the files of an earlier run
// stay as they were).
int32_t write_results(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, bool bShow);
// "base L.ivx, base L.m1d and base L.obs" of sFile.
std::string results_text(const std::string& sFile);
// The forward model's one warning for the runs counted in noise: once in
// the error file, with the count in the log (bShow: also the log area).
// Returns the warning in one short line with the count ("" without noise).
std::string report_noise(const pyl_fwd1d::noise_tally& noise, bool bShow);

// The whole run, from the main window to the end of the process: it
// constructs the run's state and hands it to every step.
[[noreturn]] void mirso();

}  // namespace inloop_inversion
