// The input file of the programs that work on one file: the first
// command-line argument when it names an existing file, else the file the
// user picks in the open-file selector; without one the program ends.
#pragma once

#include <string>
#include <string_view>

// sDefaultExt (".ivx") is added to an argument whose file name has no dot.
void get_file(std::string& sDirFile, std::string_view sDefaultExt);
