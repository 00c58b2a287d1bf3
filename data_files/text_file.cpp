/*
 * Loads a whole file as records and cuts a path to its last component.
 */
#include "data_files/text_file.h"

#include "common/file_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"

namespace text_file {

lines read(const std::string& sPath) {
    lines out;
    text_encoding::ifstream in(sPath);
    out.kind = in.kind();
    if (!in) {
        out.status = in.refused() ? 3 : 1;
        return out;
    }
    for (std::string rec; record_reader::read_record(in, rec);) out.text.push_back(std::move(rec));
    // A failed read ends the reading: the stream cannot be trusted to move on.
    if (in.bad()) {
        out.status = 2;
        // Seven records kept before the failure make this 8.
        out.failed_line = static_cast<int32_t>(out.text.size()) + 1;
    }
    return out;
}

std::string file_name(const std::string& sPath, std::size_t width) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(sPath));
    // Position p counts from 1: 3 becomes offset 2, while 0 keeps the whole path. The min stops
    // substr from throwing past the end.
    return str_util::cut(sPath.substr(std::min(p > 0 ? p - 1 : 0, sPath.size())), width);
}

}  // namespace text_file
