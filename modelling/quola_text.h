// Small text helpers Quola's file readers and writers share.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"

namespace quola_text {

// One value under a format text; "*" when the format cannot take it.
inline std::string fmt(std::string_view f, fortran_format::value v) {
    return fortran_format::write(f, {v}).value_or("*");
}

inline std::string trimmed(std::string_view s) { return std::string(str_util::trim_right(s)); }

// The file name without its folder, as the log shows it (64 characters at most).
inline std::string file_name_part(const std::string& sPath) {
    const auto i = static_cast<std::size_t>(file_util::index_fname(sPath));
    const std::string name = i >= 1 && i - 1 <= sPath.size() ? sPath.substr(i - 1) : sPath;
    return trimmed(str_util::cut(name, 64));
}

// The path up to its extension, without trailing blanks.
inline std::string base_name(const std::string& sPath) {
    const auto i = static_cast<std::size_t>(std::max(0, file_util::index_fext(sPath)));
    return trimmed(sPath.substr(0, std::min(i, sPath.size())));
}

// Lines in the "ERROR" box and the error file.
inline void report(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const std::string& s : lines) {
        if (n >= log_file::MErrLines) break;
        log_file::sError[static_cast<std::size_t>(n++)] = s;
    }
    log_file::logerr(n);
}

}  // namespace quola_text
