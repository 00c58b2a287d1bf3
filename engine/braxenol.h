// Braxenol, the inversion engine: one control file in, every sounding of it
// inverted in record order into a smooth layered model, the control file,
// the model file (.m1d) and the observed-versus-calculated file (.obs)
// written back beside it.
//
// A run ends through stop_program: status 0 after a normal end with all
// three files and the picture written; 1 for every other end (no control
// file, a control file another run holds, old log files beside it that
// cannot be removed, an input that cannot be read,
// Cancel or close at the model-file question, a close request while it
// works, no sounding fitted, a failed write), the input files then left as
// they were. The results are written only when at least one sounding was
// fitted, the three files as a set before the picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inversion_files/ivx_data.h"

namespace engine {

struct run_state;

// The model-file question: dialog 101 of the engine, and how long it waits
// for an answer before it goes on as if "No" had been pressed.
inline constexpr int32_t IDD_USE_M1D = 101;
inline constexpr int32_t IM1DWAIT = 10000;  // milliseconds

// Reads the control file and, when a model file of the same name exists and
// the user agrees, the starting models from it. Status 0 to go on; 3 when
// the user abandons the run; otherwise the status of the failed read. The
// question waits wait_ms for an answer.
int32_t read_model(ivx_data::control_file& cf, std::string& sFile, int32_t wait_ms = IM1DWAIT);
// Asks whether the existing model file sName is to be used: answer 0 use it,
// 2 do not (also when nobody answers within wait_ms), 3 abandon the run.
void use_m1d_dialog(std::string_view sName, int32_t& answer, int32_t wait_ms = IM1DWAIT);

// Inverts sounding k (1-based) of the records held, in the run's working
// set: a starting model and a background inversion when it has no model of
// two layers or more, then the final inversion and statistics; the result
// goes into the record: the whole model, with the layers down to the
// deepest one the data see counted in NLSEEN. A sounding that cannot be
// loaded is passed over. True when the final inversion finished (a fit).
bool invert_sounding(run_state& run, int32_t k);

// Inverts every sounding of the records held, `workers` of them side by
// side (each in a worker process of its own, on its own copy of the run);
// the log, the error file, the window and the records come out as from one
// sounding after another. The number of soundings fitted; -1, reported in
// the log and the error file, when a worker ended without its result.
int32_t invert_soundings(run_state& run, int32_t workers);

// Writes the control, model and observed files as one set: 0 when all three
// are in place; 1 when any could not be written, and then none of the three
// is replaced (the log says which failed).
int32_t write_results(ivx_data::control_file& cf, const std::string& sIvxFile, const std::string& sM1dFile, const std::string& sObsFile);

// The whole run, from the main window to the end of the process, on a run
// state of its own.
[[noreturn]] void braxenol();

}  // namespace engine
