// What the count and the read of an AMIRA data file share: the file's
// records as the count read them, the column labels of its data table, the
// walk over its header, the error box and the short file name of messages.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/str_util.h"
#include "data_files/amr_file.h"

namespace amr_file::detail {

// The file the count read, and the keyword state it started the header
// with: the read goes over the same records from the same state.
struct kept_file {
    std::string path;
    records file;
    amr_state start;
    void reset() { *this = kept_file{}; }
};
extern kept_file kept;

inline constexpr std::array<std::string_view, 12> kLabels{"STATION", "LINE",    "LOOP",      "EAST",
                                                          "NORTH",   "ELEVATION", "XTXLENGTH", "CURRENT",
                                                          "TURNOFF", "COMPONENT", "NUMTIMES",  "CH1"};

// A message of these lines, each cut at 128, for the caller's report_to.
inline log_file::message lines_of(std::initializer_list<std::string> lines) {
    log_file::message m;
    for (const auto& l : lines) m.lines.push_back(str_util::cut(l, 128));
    return m;
}

std::string file_name(const std::string& path);

// The records of the data file for a pass ("Counting data in", "Reading data
// from"), logged; false (after an error box) when it is missing or cannot be
// read. The count reads the file; the read takes what the count kept of it.
bool open_data(const std::string& SAMRFILE, std::string_view sPass, bool bCount, const log_file::report_to& say);

// "/keyword:value" applied; false when the keyword is not 1..31 characters.
bool slash_record(int32_t iRecord, const std::string& rec, int32_t& imerr, const log_file::report_to& say);

// The header walked from the start of the kept records: keyword records
// applied to the state, up to the column-label line.
struct header {
    // 0 the labels were found; 1 failed (reported); 2 a record refused the
    // file (a data type other than TEM): nothing more is read.
    int32_t status = 0;
    std::size_t data = 0;       // index of the first record after the labels
    std::vector<int32_t> kcol;  // column of each label, 0 none
};
header read_header(const std::string& name, const log_file::report_to& say);

// The data records after the labels, in order: records shorter than
// min_length (trailing blanks not counted) and comments left out, "/keyword"
// records applied (one that refuses the file ends the walk); each data
// record, left-adjusted, goes with its fields to on_data(record number,
// text, fields, field count), until that returns false.
template <class OnData>
void walk_data(const header& h, std::size_t min_length, OnData on_data, const log_file::report_to& say) {
    const std::vector<logical_record>& r = kept.file.text;
    if (h.status != 0) return;
    for (std::size_t i = h.data; i < r.size(); ++i) {
        const int32_t iRecord = r[i].record;
        if (str_util::len_trim(r[i].text) < min_length) continue;
        const std::string rec(str_util::trim(r[i].text));
        if (rec[0] == '\\' || rec[0] == '!') continue;
        if (rec[0] == '/') {
            int32_t imerr = 0;
            if (slash_record(iRecord, rec, imerr, say) && imerr >= 2) return;
            continue;
        }
        std::vector<std::string> f;
        int32_t nf = 0;
        str_util::str_parse_fld(rec, 128, nf, f);  // numbers from whole fields
        if (!on_data(iRecord, rec, f, nf)) return;
    }
}

// The end of a count or read: the loop's centre, area and sides from its
// vertices, both sides from the area when neither is given, one side from
// the other, then the control file's namelist settings from the state.
void finish_loop(ivx_data::control_file& cf, const log_file::report_to& say);

}  // namespace amr_file::detail
