// The input file of the programs that work on one file: the first
// command-line argument when it names an existing file, else the file the
// user picks in the open-file selector. Without one it says so (standard
// error and a box) and returns false: the program then ends (status 1).
#pragma once

#include <string>
#include <string_view>

#include "common/log_file.h"

// sDefaultExt (".ivx") is added to an argument whose file name has no
// extension (a dot in a folder's name is none). What finishing a set of
// result files a killed run left beside the file did is handed to `report`.
[[nodiscard]] bool get_file(std::string& sDirFile, std::string_view sDefaultExt, const log_file::report_to& report);
