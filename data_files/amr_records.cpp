// The one reader of AMIRA data files, and the header walk its count and read
// share.
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/record_reader.h"
#include "data_files/amr_pass.h"
#include "data_files/text_file.h"

namespace amr_file {

namespace {

constexpr std::size_t kRecord = 1024;
enum label { STATION = 1, CH1 = 12 };

}  // namespace

// Builds one logical record from up to four non-blank lines, each but the last ending in "&".
// iLine advances for every physical line, blank ones too, so on return it is the number of the
// last line read. ios is -1 only when the file ends with nothing gathered.
void amr_get_line(std::istream& in, int32_t& iLine, std::string& SRECORD, int32_t& ios) {
    SRECORD.clear();
    ios = 0;
    int32_t joins = 1;
    std::string line;
    for (;;) {
        ++iLine;
        if (!record_reader::read_record(in, line)) {
            // A record continued into the end of the file is still a record.
            ios = SRECORD.empty() ? -1 : 0;
            return;
        }
        if (line.size() > kRecord) line.resize(kRecord);
        if (str_util::is_blank(line)) continue;
        // Trailing blanks, including the one that replaced "&", are trimmed before joining, so the
        // next line must bring its own separator: "1 2 &" and " 3" give "1 2 3", but "1 2 &" and
        // "3" give "1 23".
        SRECORD = str_util::cut(std::string(str_util::trim_right(SRECORD)) + line, kRecord);
        const std::size_t n = str_util::len_trim(SRECORD);
        // Only the last three characters up to the final non-blank can hold the continuation mark:
        // for a length of 10, indexes 7 to 9. An "&" further left is plain text.
        const std::size_t from = n > 3 ? n - 3 : 0;
        const auto amp = SRECORD.find('&', from);
        if (amp == std::string::npos || amp >= n) return;
        SRECORD[amp] = ' ';
        if (++joins > 4) return;
    }
}

// Status 1 means the file did not open, 3 that its encoding was refused, and 2 that reading broke
// off; with 2 the records gathered so far stay in the result.
records read_records(const std::string& SAMRFILE) {
    records out;
    text_encoding::ifstream in(SAMRFILE);
    out.kind = in.kind();
    if (!in) {
        out.status = in.refused() ? 3 : 1;
        return out;
    }
    int32_t iLine = 0, ios = 0;
    for (std::string rec;;) {
        amr_get_line(in, iLine, rec, ios);
        if (ios < 0) break;
        out.text.push_back({iLine, rec});
    }
    if (in.bad()) out.status = 2;
    return out;
}

namespace detail {

// Shared by the count and the read: the file's records, the path they came from and the state from
// which both passes start.
kept_file kept;

std::string file_name(const std::string& path) { return std::string(str_util::trim_right(text_file::file_name(path))); }

// The count loads the file afresh; a later read of the same path uses the kept records. A
// broken-off read still returns true and is reported in the count only, so the message does not
// come twice.
bool open_data(const std::string& SAMRFILE, std::string_view sPass, bool bCount, const log_file::report_to& say) {
    if (!file_util::file_exists(SAMRFILE)) {
        say(lines_of({"ERROR: Could not find file ", SAMRFILE}));
        return false;
    }
    say({{" ", std::string(sPass) + " AMIRA TEM file", SAMRFILE}, log_file::channel::log});
    if (bCount || kept.path != SAMRFILE) {
        // The starting state is carried across the reset, since the read needs the one the count
        // saved.
        const amr_state start = kept.start;
        kept.reset();
        kept.start = start;
        kept.path = SAMRFILE;
        kept.file = read_records(SAMRFILE);
    }
    if (kept.file.status == 1 || kept.file.status == 3) {
        say(kept.file.status == 1 ? lines_of({"ERROR while opening", SAMRFILE})
                                  : log_file::message{text_encoding::refusal(kept.file.kind, file_name(SAMRFILE))});
        kept.reset();
        return false;
    }
    if (kept.file.status == 2 && bCount) say(lines_of({"ERROR while reading",
                                                       SAMRFILE, "The records after the last one read are left out."}));
    return true;
}

// Handles a "/" record with a keyword of 1 to 31 characters before the first ":" or "=": "/ABC=5"
// gives "ABC" and "5". False means it holds no such keyword and the caller passes over it. rec
// must not be empty.
bool slash_record(int32_t iRecord, const std::string& rec, int32_t& imerr, const log_file::report_to& say) {
    const std::string rest = rec.substr(1);
    const auto p = rest.find_first_of(":=");
    if (p == std::string::npos || p < 1 || p > 31) return false;
    amr_read_keyword_value(iRecord, rest.substr(0, p), rest.substr(p + 1, 256), imerr, say);
    return true;
}

// Walks the kept records up to the column labels, applying keywords on the way. Status 1 means the
// labels are missing or incomplete, 2 that a keyword stopped the header; on success h.data is the
// index of the first record after the labels.
header read_header(const std::string& name, const log_file::report_to& say) {
    header h;
    say({{"Reading header lines."}, log_file::channel::log});
    std::vector<int32_t> jcol;
    std::vector<std::string> slabel;
    const std::vector<logical_record>& r = kept.file.text;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const int32_t iLine = r[i].record;
        if (iLine == 1 || str_util::is_blank(r[i].text)) continue;
        std::string rec(str_util::trim(r[i].text));
        if (rec.rfind("/ ", 0) == 0 || rec[0] == '\\' || rec[0] == '!') continue;
        if (rec[0] == '/') {
            int32_t imerr = 0;
            if (slash_record(iLine, rec, imerr, say) && imerr >= 2) {
                h.status = 2;
                return h;
            }
            continue;
        }
        // Tested before the labels, so a label row must not contain ":" or "=" after its first
        // character.
        const auto sep = rec.find_first_of(":=");
        if (sep != std::string::npos && sep >= 1) {
            int32_t st = 0;
            amr_read_keyword_record(iLine, rec, st, say);
            if (st >= 2) {  // a data type other than TEM
                h.status = 2;
                return h;
            }
            continue;
        }
        const auto c = static_cast<unsigned char>(rec[0]);
        // In ASCII this is "A" to "z"; rows starting with a digit, sign or quote cannot be the
        // labels.
        if (c < 65 || c > 122) continue;
        int32_t nfld = 0, istat = 0;
        str_util::str_column_labels_alias_list(rec, false, true, NALIAS, CALIAS, 12, kLabels, h.kcol, 128, nfld,
                                               jcol, slabel, istat, say, 16);
        std::vector<std::string> lines;
        // Only these two columns are required. A kcol of 0 means the label was not found, which
        // callers must allow for in the other columns.
        for (int l : {STATION, CH1})
            if (h.kcol[static_cast<std::size_t>(l - 1)] == 0)
                lines.push_back("WARNING: Could not find " + std::string(kLabels[static_cast<std::size_t>(l - 1)]) +
                                " column.");
        if (!lines.empty()) {
            lines.push_back("In: " + rec);
            log_file::message m;
            for (const auto& l : lines) m.lines.push_back(str_util::cut(l, 128));
            say(m);
            h.status = 1;
            return h;
        }
        h.data = i + 1;
        return h;
    }
    say(lines_of({"ERROR: Did not locate expected column labels in " + name}));
    h.status = 1;
    return h;
}

// Completes the loop geometry before the transfer to cf, which copies only lengths above zero.
void finish_loop(ivx_data::control_file& cf, const log_file::report_to& say) {
    int32_t st = 0;
    // Fewer than three vertices leave what the header gave.
    amr_txv_to_txcenter(cf, st);
    auto& len = state.FTXLENGTH;
    // With no side given the loop is taken as square: an area of 10000 gives 100 by 100. With one
    // side given, the next two lines copy it to the other.
    if (len[0] <= 0.0f && len[1] <= 0.0f && state.TXAREA > 0.0f) len[0] = len[1] = std::sqrt(state.TXAREA);
    if (len[0] <= 0.0f) len[0] = len[1];
    if (len[1] <= 0.0f) len[1] = len[0];
    amr_to_ivx_namelist(cf, st, say);  // always 0
}

}  // namespace detail

}  // namespace amr_file
