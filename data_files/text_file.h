// The lines of a text file, read once from its start to its end: what every
// reader of data_files starts from. Line ends (LF, CR LF or CR), a leading
// UTF-8 byte-order mark and a Ctrl-Z end as the record reader takes them;
// UTF-16 with its byte-order mark as the same text in UTF-8, text of no
// encoding the readers take refused (text_encoding).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text_encoding.h"

namespace text_file {

struct [[nodiscard]] lines {
    // 0 read to the end; 1 the file could not be opened; 2 a read failed
    // (the lines before it are kept, nothing after it is read); 3 refused,
    // its text being of an encoding no reader takes (kind says which; no
    // line is read).
    int32_t status = 0;
    // The number (from 1) of the line whose read failed, with status 2.
    int32_t failed_line = 0;
    // Line i + 1 of the file at [i], without its line end.
    std::vector<std::string> text;
    text_encoding::encoding kind = text_encoding::encoding::plain;
};

lines read(const std::string& sPath);

// The name of a path without its folder ("\" or "/"), as messages show it.
std::string file_name(const std::string& sPath, std::size_t width = 64);

}  // namespace text_file
