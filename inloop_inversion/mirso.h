// Mirso, the in-loop inversion program: one processing pass per control
// file (smooth models, background model, layer editor, layered inversion of
// the station segment, the three "L" result files), then its menu (Open,
// Review Data, Exit).
//
// The process ends through stop_program: 0 after Exit or a close request in
// the menu when every result file was written; 1 for every other end (no
// control file, a read that failed, Cancel or a close request in the layer
// editor or during the inversion, a failed write). Input files are never
// written by the pass.
#pragma once

#include <cstdint>
#include <string>

namespace inloop_inversion {

// Reads the control file and its required model file (base + ".m1d"):
// status 0, 2 without the model file (reported), else the reader's.
int32_t read_model(std::string& sFile);

// The processing pass on sFile. Status 0 done (with or without results),
// 1 a cancelled step, 2 a missing input, 3 a close request; write_failed
// tells whether any result file could not be written.
int32_t processing_pass(std::string& sFile, bool& write_failed);

// The whole run, from the main window to the end of the process.
[[noreturn]] void mirso();

}  // namespace inloop_inversion
