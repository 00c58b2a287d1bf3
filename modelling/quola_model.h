// Quola's model file (&QUOLA namelist, ".in"), its reader and the checks a
// model read from a file must pass before the program uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "modelling/m1d_data.h"

namespace quola_model {

// Writes the model record to sModFile with its extension made ".in" (the
// caller's path follows the new name). Header line 1 becomes the save stamp
// unless it holds a line of the user's own. Every value is written with the
// digits it holds, and what the file read held after its group follows the
// group. A file the save replaces is kept first as NAME.$.in (once).
// Status 0 when the file is in place; 2 when its first version could not be
// kept (reported, nothing written); the rewrite's non-zero status after
// reporting "Error writing file " and the path when it is not.
void putquolamodel(m1d_data::model& md, std::string& sModFile, int32_t& status);

// Whether a header line is the date a save puts in the first line (or was
// given by an earlier save), so that the next save may renew it.
bool is_save_stamp(std::string_view sLine);

// Asks for a model file (sModFile proposed), then reads it into md
// (read_quola_model). The problems the reading met come in one box that
// names the file and says what follows (bHeld: the program holds a model,
// which a failed reading leaves in place). Status 1 when the selector was
// cancelled or the reading failed; sModFile becomes the chosen file only
// when it was read.
void getexistingmodel(m1d_data::model& md, std::string& sModFile, int32_t& status, bool bHeld = false);

// Resets md to its defaults, reads the &QUOLA group of the file over them
// and runs checkmodel. Status 1 after read errors (each bad line reported,
// the reading going on after it to find the next) or an open failure;
// otherwise checkmodel's status. Every message goes to report.
void read_quola_model(const std::string& sModFile, m1d_data::model& md, int32_t& status,
                      const log_file::report_to& report);

// Validates, clamps and completes the model in place; status 1 when a check
// failed (each failure a message to report).
void checkmodel(m1d_data::model& md, int32_t& status, const log_file::report_to& report);

// Window k (0-based): begin and end times from its centre and width, such
// that the pair has that geometric centre and width (begin at least 1.0E-4
// ms); centre and width then follow the pair.
void derive_window_times(m1d_data::model& md, std::size_t k);

}  // namespace quola_model
