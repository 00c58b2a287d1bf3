// Lumdra, the model slicing program: start-up, the menu loop and its
// commands, and the list of model files to read.
#pragma once

#include "common/limits.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "slicing/zmap_data.h"

namespace slicing {

inline constexpr int32_t MFileList = tem_limits::LUMDRA_MFILELIST;

// The program's run (never returns).
[[noreturn]] void lumdra();

// Fills the file list from the command line (bCommandLine: arguments with
// "=" skipped, sFileExt added to a file name without an extension, only
// existing files; more than MFileList is an error that ends the program with
// status 1) or, when it gives none, from the multiple-selection file
// selector. False when the selector was cancelled or gave no usable list:
// NFileList and sFileList are then as they were.
[[nodiscard]] bool filelist_get(std::string_view sFileExt, int32_t MFileList, bool bCommandLine, int32_t& NFileList,
                                std::vector<std::string>& sFileList);
// Splits the selector's answer: one path, or a folder and names separated by
// single NUL characters. NFileList 0 for more than MFileList names, with an
// error naming their count.
void filelist_parse(std::string_view sFileSelect, int32_t MFileList, int32_t& NFileList,
                    std::vector<std::string>& sFileList);

// The proposed output name: the first input without its extension, the
// suffix and ".csv".
std::string proposed_csv_name(std::string_view sFirstInput, std::string_view sSuffix);

// The commands of menu 40002 ("2D &Slice") and 40003 ("3D Volume").
void slice_2d_command(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError);
void volume_3d_command(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError);

}  // namespace slicing
