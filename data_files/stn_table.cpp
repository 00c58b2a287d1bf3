// The one reader of station files: every line classed and every data line
// read under the column map in force where it stands, in one pass.
#include <cmath>

#include "common/fortran_format.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "data_files/stn_file.h"
#include "data_files/text_file.h"

namespace stn_file {

namespace {

constexpr std::size_t kWidth = 128;

bool comment(char c) { return c == '$' || c == '\\' || c == '/' || c == '!' || c == '"'; }
bool label_start(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 65 && u <= 122;
}

// The column map of a station file as the reading goes.
struct column_map {
    std::array<int32_t, nColumns> field{1, 2, 3, 4};  // 1-based field of each column, 0 none
    std::array<std::string, nColumns> name;            // what field messages call each column
    bool valid = true;
};

column_map starting_map() {
    column_map m;
    for (std::size_t c = 0; c < nColumns; ++c) m.name[c] = std::string(kColumnLabel[c]);
    return m;
}

// Maps the wanted columns of a label line. The map changes only when the
// line is valid; otherwise the data after it wait for a good one.
labels map_labels(int32_t record, const std::string& line, const layout& how, column_map& m) {
    std::vector<std::string_view> cid;
    std::vector<std::size_t> col_of;
    for (std::size_t c = 0; c < nColumns; ++c)
        if (how.columns[c]) cid.push_back(kColumnLabel[c]), col_of.push_back(c);
    std::vector<int32_t> kcol, jcol;
    std::vector<std::string> found;
    int32_t nfld = 0, istat = 0;
    str_util::str_column_labels(line, false, false, static_cast<int32_t>(cid.size()), cid, kcol, how.max_fields,
                                nfld, jcol, found, istat, 16);
    labels l{record, line, {}, false};
    for (std::size_t v = 0; v < cid.size(); ++v)
        if (kcol[v] > 0) l.mapped.set(col_of[v]);
    l.valid = l.mapped[cStation] && l.mapped[cEast] && l.mapped[cNorth] && l.mapped[cElev];
    m.valid = l.valid;
    if (!l.valid) return l;
    m.field.fill(0);
    for (std::size_t v = 0; v < cid.size(); ++v) {
        const std::size_t c = col_of[v];
        m.field[c] = kcol[v];
        if (kcol[v] <= 0) continue;
        const std::string& label = found[static_cast<std::size_t>(kcol[v] - 1)];
        m.name[c] = how.upcase_labels ? str_util::str_upcase(label) : label;
    }
    return l;
}

// Reads the mapped columns of a data line in column order; false (the line
// dropped) at the first that does not read.
bool read_row(int32_t record, const std::string& line, const layout& how, const column_map& m, row& r) {
    std::vector<std::string> fld;
    int32_t nfld = 0;
    str_util::str_parse_fld(line, how.max_fields, nfld, fld, 32);
    r.record = record;
    r.text = line;
    for (std::size_t c = 0; c < nColumns; ++c) {
        const int32_t k = m.field[c];
        if (!how.columns[c] || k <= 0) continue;
        r.mapped.set(c);
        const std::string_view f =
            k <= nfld && static_cast<std::size_t>(k) <= fld.size() ? std::string_view(fld[static_cast<std::size_t>(k - 1)])
                                                                   : std::string_view();
        int32_t st = 0;
        if (c == cName) {
            r.name = str_util::cut(f, 16);
        } else if (c == cMuxBox || c == cElectrode) {
            int32_t i = 0;
            str_util::fld_to_i4(record, line, f, m.name[c], 0, i, st);
            r.value[c] = i;
        } else if (how.four_byte[c]) {
            float v = 0.0f;
            str_util::fld_to_r4(record, line, f, m.name[c], missing_value::FMISSING, v, st);
            r.value[c] = v;
        } else {
            str_util::fld_to_r8(record, line, f, m.name[c], missing_value::DMISSING, r.value[c], st);
        }
        if (st != 0) return false;
    }
    return true;
}

}  // namespace

table read_table(const std::string& sPath, const layout& how) {
    table t;
    const text_file::lines file = text_file::read(sPath);
    t.status = file.status;
    t.failed_line = file.failed_line;
    column_map m = starting_map();
    int32_t record = 0;
    for (const std::string& raw : file.text) {
        ++record;
        const std::string cut = raw.substr(0, std::min(raw.size(), kWidth));
        if (str_util::len_trim(cut) < how.min_length) continue;
        const std::string line(str_util::trim(cut));
        if (comment(line[0])) continue;
        if (label_start(line[0])) {
            t.entries.emplace_back(map_labels(record, line, how, m));
            continue;
        }
        if (!m.valid) continue;
        row r;
        if (read_row(record, line, how, m, r)) t.entries.emplace_back(std::move(r));
    }
    return t;
}

std::size_t out_of_range(const row& r) {
    for (std::size_t c = cStation; c <= cElev; ++c)
        if (std::fabs(r.value[c]) > 1.0E12) return c;
    return nColumns;
}

std::string range_message(const row& r, std::size_t col, std::string_view sNumberForm, std::string_view sFile) {
    return "ERROR: |" + std::string(kRangeWord[col]) + "|=|" +
           fortran_format::write(sNumberForm, {r.value[col]}).value_or("*") + "| > 1.0E12 on " +
           std::string(str_util::trim_right(sFile)) + " line " + std::to_string(r.record);
}

}  // namespace stn_file
