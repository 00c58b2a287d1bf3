// What the writers and readers of the control, model and observed files
// share: sounding selection, the sounding and window fields of a row, the
// origin line and the final write of a file.
#pragma once

#include "inversion_files/ivx_data.h"

#include <string>
#include <string_view>

namespace ivx_data::files {

// The name part of a path (after its last "\" or "/"), up to 64 characters.
std::string name_part(const std::string& sFile);

// Fixed-loop files hold only the soundings of the namelist's transmitter.
bool written(const trn_rec& r);

// "Station,East,North,Elevation,RxStn,TxStn," of a sounding.
std::string sounding_fields(const trn_rec& r);
// TWcenter..TEMwgtZ of window k (1-based), each followed by a comma.
std::string window_fields(const trn_rec& r, int32_t k);
// A value written only when it is set (TEMcalc) or above 0 (apparent resistivity).
std::string calc_field(float v);
std::string ares_field(float v);

// "From KASPERO v4.00j" + sGap + "Date:dd/mm/yyyy" + sGap + "Time:hh:mm:ss", quoted.
std::string origin_line(std::string_view sGap);

// Puts the file in place through a temporary file; a failure is reported in
// the routine's name and gives status 2, the old file staying as it was.
int32_t save(const std::string& sFile, const std::string& sContent, std::string_view sRoutine);

}  // namespace ivx_data::files
