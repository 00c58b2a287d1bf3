// Quola's model file (&QUOLA namelist, ".in"), its reader and the checks a
// model read from a file must pass before the program uses it.
#pragma once

#include <cstdint>
#include <string>

namespace quola_model {

// Writes the model record to sModFile with its extension made ".in" (the
// caller's path follows the new name). Header line 1 becomes the save stamp.
// Status 0 when the file is in place; the rewrite's non-zero status after
// reporting "Error writing file " and the path when it is not.
void putquolamodel(std::string& sModFile, int32_t& status);

// Asks for a model file, then read_quola_model. Status 1 when the selector
// was cancelled (model and path unchanged).
void getexistingmodel(std::string& sModFile, int32_t& status);

// Resets the model to its defaults, reads the &QUOLA group of the file over
// them and runs checkmodel. Status 1 after a read error (reported with the
// line it was found on) or an open failure; otherwise checkmodel's status.
void read_quola_model(const std::string& sModFile, int32_t& status);

// Validates, clamps and completes the model in place; status 1 when a check
// failed (each failure reported through log_file::logerr).
void checkmodel(int32_t& status);

// Window k (0-based): begin and end times from its centre and width, such
// that the pair has that geometric centre and width (begin at least 1.0E-4
// ms); centre and width then follow the pair.
void derive_window_times(std::size_t k);

}  // namespace quola_model
