// The front end's loader of a control file and its model file, as the
// review window needs it to throw edits away, and the writer of both; what
// the records held have in common with the files (edits no file holds, the
// model file their models came from). The front end's main program builds
// on this one (title, menus).
#pragma once

#include <cstdint>
#include <string>

#include "common/log_file.h"

namespace kaspero_model {

// Clears the log area, reads the control file sIvxFile (asking for it when it
// does not exist), then the model file of the same name with ".m1d" when
// there is one, and computes every apparent resistivity when any observed one
// is missing. Every change of the sounding records not written to the
// control file is lost. Status: that of the control-file read when it
// failed; otherwise that of the model-file read (0 also when there is no
// model file) or, when apparent resistivities were computed, theirs. The
// records read hold no unsaved edits. The readers' warnings and errors go
// to say.
int32_t read_model(std::string& sIvxFile, const log_file::report_to& say = log_file::shown);

// Whether the records hold edits that no file holds (their write failed):
// what drops the records (Open, New, Exit, the close box) asks first.
bool unsaved();
void set_unsaved(bool bUnsaved);

// Writes the records as the control file sIvx and, with bModels, their
// models as the model file beside it (".m1d"), both or neither. A model file
// there that holds other models than the records' (it is not the one they
// were read from or last written to, or it changed since) is kept as
// base.$.m1d first, and the log says so. Status 0 when written; otherwise
// the failure has been reported (the files there stay as they were).
int32_t save_model(const std::string& sIvx, bool bModels);

// read_model for a file that is to take the place of the records held: what
// the reading met is shown in one box that names the file, and when it
// fails, the records and everything read with them are put back as they
// were. Its status.
int32_t open_model(std::string& sIvxFile);

}  // namespace kaspero_model
