// The one reader of survey information files.
#include "common/str_util.h"
#include "metadata/mdp_data.h"
#include "data_files/mde_file.h"
#include "data_files/text_file.h"

namespace mde_file {

lines read_lines(const std::string& sPath, const layout& how) {
    const text_file::lines file = text_file::read(sPath);
    lines out{file.status, file.failed_line, {}, file.kind};
    int32_t record = 0;
    for (const std::string& raw : file.text) {
        // Counted before any skip, so the number stays the line's place in the file when short
        // lines are left out.
        ++record;
        // The cut comes before the leading blanks go: at width 256, a line with 10 leading blanks
        // keeps at most 246 characters.
        std::string rec = raw.substr(0, std::min(raw.size(), how.width));
        if (str_util::len_trim(rec) < how.min_length) continue;
        const std::size_t first = rec.find_first_not_of(" \t");
        // With min_length 0 a blank line passes the length test, and erasing from npos would
        // throw.
        if (first == std::string::npos) continue;
        rec.erase(0, first);
        rec.resize(str_util::len_trim(rec));
        const char c = rec[0];
        const kind what = c == '$'                                          ? kind::record
                          : c == '\\' || c == '/' || c == '!' || c == '"' ? kind::comment
                                                                            : kind::other;
        out.text.push_back({record, std::move(rec), what});
    }
    return out;
}

void apply_records(const lines& file, int32_t iPriority, bool bOtherText, const log_file::report_to& say) {
    for (const line& l : file.text) {
        if (l.what == kind::comment || (l.what == kind::other && !bOtherText)) continue;
        // The status is local to each record, so one refused record does not stop those after it.
        int32_t st = 0;
        mdp_data::mdp_from_mde(l.record, l.text, iPriority, st, say);
    }
}

}  // namespace mde_file
