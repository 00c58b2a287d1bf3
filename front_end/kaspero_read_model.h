// The front end's loader of a control file and its model file, as the
// review window needs it to throw edits away. The front end's main program
// builds on this one (title, menus).
#pragma once

#include <cstdint>
#include <string>

namespace kaspero_model {

// Clears the log area, reads the control file sIvxFile (asking for it when it
// does not exist), then the model file of the same name with ".m1d" when
// there is one, and computes every apparent resistivity when any observed one
// is missing. Every change of the sounding records not written to the
// control file is lost. Status: that of the control-file read when it
// failed; otherwise that of the model-file read (0 also when there is no
// model file) or, when apparent resistivities were computed, theirs.
int32_t read_model(std::string& sIvxFile);

}  // namespace kaspero_model
