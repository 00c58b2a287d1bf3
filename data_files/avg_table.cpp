// The one reader of averaged data files: every line classed, each label line
// mapped and each data line's fields read as they come, in one pass.
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "data_files/avg_file.h"
#include "data_files/text_file.h"

namespace avg_file {

namespace {

constexpr std::size_t kLine = 256;

data_line read_fields(int32_t record, std::string text, const column_maps& m) {
    data_line d;
    d.record = record;
    d.text = std::move(text);
    std::vector<std::string> f;
    int32_t nf = 0;
    str_util::str_parse_fld(d.text, MCOL, nf, f);  // numbers from the whole field text
    for (int32_t j = 1; j <= nf && static_cast<std::size_t>(j) <= m.JCOL.size(); ++j) {
        const int32_t v = m.JCOL[static_cast<std::size_t>(j - 1)];
        if (v < 1 || v > NVAR) continue;
        field& x = d.f[static_cast<std::size_t>(v)];
        x.mapped = true;
        x.text = f[static_cast<std::size_t>(j - 1)];
        const std::string label = static_cast<std::size_t>(j) <= m.SLABEL.size()
                                      ? m.SLABEL[static_cast<std::size_t>(j - 1)]
                                      : std::string(CID[static_cast<std::size_t>(v - 1)]);
        if (v == vCMP) {
            x.status = 0;  // a text: the component is matched by whoever uses it
        } else if (v == vSKIP) {
            int32_t i = 0;
            str_util::fld_to_i4(record, d.text, x.text, label, 2, i, x.status);
            x.value = i;
        } else if (v == vTXSTN || v == vRXSTN) {
            str_util::fld_to_r8(record, d.text, x.text, label, missing_value::DMISSING, x.value, x.status);
        } else {
            float r = 0.0f;
            str_util::fld_to_r4(record, d.text, x.text, label, missing_value::FMISSING, r, x.status);
            x.value = r;
        }
    }
    return d;
}

}  // namespace

void note_unusable_labels(const label_line& l) {
    log_file::logtext("Missing critical columns, skipping data section beginning at line " + std::to_string(l.record));
    log_file::logtext(l.text);
}

table read_table(const std::string& sPath) {
    const text_file::lines file = text_file::read(sPath);
    table t{file.status, file.failed_line, {}};
    column_maps maps;
    bool usable = false;
    int32_t record = 0;
    for (const std::string& raw : file.text) {
        ++record;
        std::string rec = raw.substr(0, std::min(raw.size(), kLine));
        if (str_util::len_trim(rec) < 3) continue;
        rec.erase(0, rec.find_first_not_of(' '));
        const auto c = static_cast<unsigned char>(rec[0]);
        if (rec[0] == '$' || (rec.size() > 1 && rec[1] == '$')) {
            t.entries.emplace_back(record_line{{record, std::move(rec)}});
        } else if (c == '\\' || c == '/' || c == '!' || c == '"') {
            t.entries.emplace_back(comment_line{{record, std::move(rec)}});
        } else if (c >= 65 && c <= 122) {
            int32_t st = 0;
            avg_read_labels(rec, maps, st);
            usable = st == 0;
            t.entries.emplace_back(label_line{{record, std::move(rec)}, usable});
        } else if (usable) {
            t.entries.emplace_back(read_fields(record, std::move(rec), maps));
        }
    }
    return t;
}

}  // namespace avg_file
