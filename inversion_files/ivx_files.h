// What the writers and readers of the control, model and observed files
// share: sounding selection, the sounding and window fields of a row, the
// origin line and the final write of a file.
#pragma once

#include "inversion_files/ivx_data.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ivx_data::files {

// The name part of a path (after its last "\" or "/"), up to 64 characters.
std::string name_part(const std::string& sFile);

// Fixed-loop files hold only the soundings of the namelist's transmitter.
bool written(const trn_rec& r);

// The data-block label line and rows of the soundings written; with
// bDiff the column TEM%diff follows TEMcalc (the .obs file).
void write_data_block(std::ostream& out, bool bDiff);

// Tabular files: a line is cut to 256 characters and left-adjusted into
// sLine; false for a line to skip (shorter than 2 characters, or a comment
// beginning with "$", "\", "/", "!" or a double quote).
bool take_line(std::string& sRecord, std::string& sLine);
// A line beginning with a letter (codes 65 to 122) is a label line.
bool is_label_line(const std::string& sLine);
// Whether a label line gave every column of iCheck (1-based variables);
// logs the success, or reports the line.
bool labels_found(const std::vector<int32_t>& KCOL, std::span<const int32_t> iCheck, int32_t iLine,
                  const std::string& sLine);

// "From KASPERO v4.00j" + sGap + "Date:dd/mm/yyyy" + sGap + "Time:hh:mm:ss", quoted.
std::string origin_line(std::string_view sGap);

// Puts the file in place through a temporary file; a failure is reported in
// the routine's name and gives status 2, the old file staying as it was.
int32_t save(const std::string& sFile, const std::string& sContent, std::string_view sRoutine);

}  // namespace ivx_data::files
