// The one reader of raw .q files: the fixed columns of a data record, the
// end line, and the file's blocks in one pass.
#include <type_traits>

#include "common/str_util.h"
#include "data_files/q_file.h"
#include "data_files/text_file.h"

namespace q_file {

namespace {

constexpr std::size_t kLine = 128;

// A fixed-column number: blanks anywhere ignored, an all-blank field is 0.
template <class T>
std::optional<T> field(const std::string& line, std::size_t first, std::size_t width) {
    const std::string s = str_util::str_squish(line.substr(first - 1, width));
    if (s.empty()) return T{0};
    if (s.find_first_not_of("0123456789+-.eEdD") != std::string::npos) return std::nullopt;
    T v{};
    bool ok = false;
    if constexpr (std::is_same_v<T, int32_t>) ok = str_util::read_item_i4(s, v);
    else if constexpr (std::is_same_v<T, double>) ok = str_util::read_item_r8(s, v);
    else ok = str_util::read_item_r4(s, v);
    if (!ok) return std::nullopt;
    return v;
}

std::string padded(const std::string& line) {
    return line.size() >= 30 ? line : line + std::string(30 - line.size(), ' ');
}

bool has_end(const std::string& line) { return line.substr(0, 10).find("9999.0") != std::string::npos; }

}  // namespace

std::optional<q_data_line> q_parse_line(const std::string& line) {
    const std::string l = padded(line);
    const auto t = field<int32_t>(l, 1, 2);
    const auto s = field<double>(l, 3, 8);
    const auto c = field<float>(l, 11, 8);
    const auto v = field<float>(l, 19, 12);
    if (!t || !s || !c || !v) return std::nullopt;
    return q_data_line{*t, *s, *c, *v};
}

bool q_end_header(const std::string& line) { return has_end(line); }

// In the data, "9999.0" ends them only on a line that is not itself a data
// record (a station such as 19999.0 stays data).
bool q_end_data(const std::string& line) {
    if (!has_end(line)) return false;
    const auto t = field<int32_t>(padded(line), 1, 2);
    return !(t && (*t == 1 || *t == 2));
}

table read_table(const std::string& sPath) {
    const text_file::lines file = text_file::read(sPath);
    table t{file.status, file.failed_line, {}, file.kind};
    bool in_data = false;
    int32_t record = 0;
    for (const std::string& raw : file.text) {
        ++record;
        const std::string line = raw.substr(0, std::min(raw.size(), kLine));
        if (!in_data) {
            if (t.blocks.empty() || t.blocks.back().labelled || t.blocks.back().end_mark) t.blocks.emplace_back();
            block& b = t.blocks.back();
            b.header.push_back({record, line});
            if (q_end_header(line)) {
                b.end_mark = true;
            } else if (str_util::str_upcase(line.substr(0, 3)) == "IIX") {
                b.labelled = true;
                in_data = true;
            }
            continue;
        }
        block& b = t.blocks.back();
        if (q_end_data(line)) {
            b.data_ended = true;
            in_data = false;
            continue;
        }
        b.data.push_back({{record, line}, q_parse_line(line)});
    }
    return t;
}

}  // namespace q_file
