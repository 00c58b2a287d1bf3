// Positions in file names, sibling files and the search for support files.
//
// "\" and "/" both separate folders in names read from files or typed by a
// user; names built here use "/". The extension is what follows the last "."
// of the file name itself, never a "." of a folder name, and a name whose
// only dot is its first character has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace file_util {

// 1-based position of the last "\" or "/", 0 when there is none.
int32_t index_filedir(std::string_view sFileSpec);
// Position where the file name starts: index_filedir + 1.
int32_t index_fname(std::string_view sFileSpec);
// Position of the last character before the extension's "."; the length
// without trailing blanks when the file name has no extension.
int32_t index_fext(std::string_view sFileSpec);

// Whether the file name itself has an extension ("survey.2024/line10" has
// none, "./line10" none, ".hidden" none).
bool has_extension(std::string_view sFileSpec);
// The name as given when its file name has an extension, else with sExt
// (".m1d") added after its last non-blank character.
std::string with_extension(std::string_view sFileSpec, std::string_view sExt);

// The name up to index_fext followed by sExt (".m1d"): the sibling's name.
std::string sibling_name(std::string_view sFileSpec, std::string_view sExt);

// True when a file of that name exists (a folder does not count).
bool file_exists(std::string_view sName);
// True when sName exists as a file (not a folder) as given or, case-blind,
// in the same folder; sName then holds the name under which it exists.
bool resolve_case(std::string& sName);

// The program's own folder, with its trailing "/"; from the running
// executable. Empty when it cannot be told. iError is always 0.
void get_exe_dirpath(std::string& sDirPath, int32_t& iError);

// Looks for a support file: under the name itself, then in the program's
// folder, then in each absolute folder of PATH (split at ":"; empty and
// relative entries are skipped). sFileSpec the name found, empty when none;
// iError 0 found, 1 not found.
void find_file(std::string_view sFileName, std::string& sFileSpec, int32_t& iError);

// Doubles every "\" for an Oasis montaj script. A name holding a double
// quote or a control byte (0..31, 127) could break out of the script's
// string: it is left unchanged and the status is 1; else 0.
int32_t win_to_montaj_filename(std::string& sDirFile);

}  // namespace file_util
