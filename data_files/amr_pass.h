// What the count and read passes over an AMIRA data file share: the column
// labels of its data table, the error box, the short file name of messages,
// and the opening of the file with its messages.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "data_files/amr_file.h"

namespace amr_file::detail {

// The state the count pass ended with, where the read pass starts.
extern amr_state count_start;

inline constexpr std::array<std::string_view, 12> kLabels{"STATION", "LINE",    "LOOP",      "EAST",
                                                          "NORTH",   "ELEVATION", "XTXLENGTH", "CURRENT",
                                                          "TURNOFF", "COMPONENT", "NUMTIMES",  "CH1"};

inline void box(std::initializer_list<std::string> lines) {
    std::size_t i = 0;
    for (const auto& l : lines) log_file::sError[i++] = str_util::cut(l, 128);
    log_file::logerr(static_cast<int32_t>(lines.size()));
}

inline std::string file_name(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return std::string(str_util::trim_right(str_util::cut(path.substr(p > 0 ? p - 1 : 0), 64)));
}

// Opens the data file for a pass ("Counting data in", "Reading data from"),
// logging it; false (after an error box) when it is missing or cannot be read.
inline bool open_data(const std::string& SAMRFILE, std::string_view sPass, std::ifstream& in) {
    if (!file_util::file_exists(SAMRFILE)) {
        box({"ERROR: Could not find file ", SAMRFILE});
        return false;
    }
    log_file::logtext(" ");
    log_file::logtext(std::string(sPass) + " AMIRA TEM file");
    log_file::logtext(SAMRFILE);
    in.open(SAMRFILE, std::ios::binary);
    if (!in) {
        box({"ERROR while opening", SAMRFILE});
        return false;
    }
    return true;
}

}  // namespace amr_file::detail
