// The front end's loader of a control file and its model file, as the
// review window needs it to throw edits away, and the writer of both; what
// the records held have in common with the files (edits no file holds, the
// model file their models came from). The front end's main program builds
// on this one (title, menus).
#pragma once

#include <cstdint>
#include <string>

#include "common/file_lock.h"
#include "common/log_file.h"
#include "inversion_files/ivx_data.h"

namespace kaspero_model {

// What the program knows of the files of the control file it holds.
struct file_marks {
    bool bEdits = false;      // edits of the records held that no file holds
    std::string sEdits;       // what they are ("Skip edits"); blank for edits of several kinds
    file_lock::mark hModels;  // the model file the records' models were read from or last written to, as it was then (none: exists is false)
    file_lock::mark hControl; // the control file the records were read from or last written to, as it was then
};

// Clears the log area, reads the control file sIvxFile (asking for it when it
// does not exist), then the model file of the same name with ".m1d" when
// there is one, and computes the apparent resistivities the records lack
// (those the files hold stay as written). Every change of the sounding records not written to the
// control file is lost. Status: that of the control-file read when it
// failed; otherwise that of the model-file read (0 also when there is no
// model file) or, when apparent resistivities were computed, theirs. The
// records read hold no unsaved edits (marks). The readers' warnings and
// errors go to say.
int32_t read_model(ivx_data::control_file& cf, file_marks& marks, std::string& sIvxFile,
                   const log_file::report_to& say = log_file::shown);

// Whether the records hold edits that no file holds (their write failed):
// what drops the records (Open, New, &Invert, Exit, the close box) asks
// first. sWhat says what the edits are ("Skip edits"); edits of another
// kind held with them make them edits of several kinds.
bool unsaved(const file_marks& marks);
void set_unsaved(file_marks& marks, bool bUnsaved, const std::string& sWhat = {});
// What the unsaved edits are, as a status line names them: their kind
// ("Skip edits"), or "Edits" for several kinds.
std::string unsaved_kind(const file_marks& marks);
// The records are what the control file sIvx now holds (it was just written).
void written(file_marks& marks, const std::string& sIvx);
// True when the control file sIvx and the model file beside it hold the
// records as they are: no unsaved edits, and both files are the ones the
// records were read from or last written to, unchanged since (a model file
// that was not there is still not there). A save to them would only write
// the same again, with a new date.
bool as_in_files(const file_marks& marks, const std::string& sIvx);

// Writes the records as the control file sIvx and, with bModels, their
// models as the model file beside it (".m1d"), both or neither. A model file
// there that holds other models than the records' (it is not the one they
// were read from or last written to, or it changed since) is kept as
// base.$.m1d first, and the log says so. Status 0 when written; otherwise
// the failure has been reported (the files there stay as they were).
int32_t save_model(ivx_data::control_file& cf, file_marks& marks, const std::string& sIvx, bool bModels);

// read_model for a file that is to take the place of the records held: what
// the reading met is shown in one box that names the file, and when it
// fails, the records and everything read with them are put back as they
// were. Its status.
int32_t open_model(ivx_data::control_file& cf, file_marks& marks, std::string& sIvxFile);

}  // namespace kaspero_model
