// What the writers of the Surfer export share: the line end the outside
// package reads, the number texts and the whole-file write with its report.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/fortran_format.h"

namespace srf_plot::detail {

// The outside package reads its text files with DOS line ends.
inline constexpr std::string_view kEol = "\r\n";

// One value list through an edit-descriptor format ("" if it cannot be written).
std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v);

// Writes a finished file through a temporary file and rename; on failure the
// two-line box (sWhat, the path) and status 2, the old file kept.
int32_t put_file(sections::store& S, const std::string& sPath, std::string_view sContent, std::string_view sWhat = "ERROR in opening");

// Folder (without trailing blanks) followed by the file name.
std::string path_of(std::string_view sFolder, std::string_view sName);

}  // namespace srf_plot::detail
