// The one reader of station files: every line classed and every data line
// read under the column map in force where it stands, in one pass; and the
// description of the file's columns.
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "data_files/stn_file.h"
#include "data_files/text_file.h"

namespace stn_file {

namespace {

using column_spec::value_type;

constexpr std::size_t kWidth = 128;

bool comment(char c) { return c == '$' || c == '\\' || c == '/' || c == '!' || c == '"'; }
bool label_start(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 65 && u <= 122;
}

column_spec::kind stn_kind() {
    column_spec::kind k;
    k.match = column_spec::match_order::by_table;
    k.report = column_spec::missing_report::none;  // each program says it in its words
    k.label_width = 16;
    k.max_line = kWidth;
    k.file_labels_in_messages = true;
    const auto real = [](std::string_view word, int32_t fixed = 0) {
        return column_spec::column{
            .label = word, .name = word, .required = fixed != 0, .type = value_type::real8, .fixed = fixed};
    };
    k.columns = {
        real("STATION", 1), real("EAST", 2), real("NORTH", 3), real("ELEV", 4),
        real("HEADING"), real("PITCH"), real("ROLL"),
        {.label = "STN.NAME", .name = "STN.NAME", .type = value_type::text},
        real("LINE"), real("DEPTH"),
        {.label = "MUXBOX", .name = "MUXBOX", .type = value_type::int4, .fallback = 0},
        {.label = "ELECTRODE", .name = "ELECTRODE", .type = value_type::int4, .fallback = 0},
    };
    return k;
}

// The description's column of each column of a program's view.
std::vector<std::size_t> view_columns(const layout& how) {
    std::vector<std::size_t> col_of;
    for (std::size_t c = 0; c < nColumns; ++c)
        if (how.columns[c]) col_of.push_back(c);
    return col_of;
}

// Reads the mapped columns of a data line in column order; false (the line
// dropped) at the first that does not read.
bool read_row(int32_t record, const std::string& line, column_spec::reader& rd, const std::vector<std::size_t>& col_of,
              row& r, const log_file::report_to& report) {
    rd.take_row(line, record);
    r.record = record;
    r.text = line;
    for (std::size_t v = 0; v < col_of.size(); ++v) {
        if (!rd.has(v)) continue;
        const std::size_t c = col_of[v];
        r.mapped.set(c);
        int32_t st = 0;
        switch (rd.spec().columns[v].type) {
        case value_type::text: r.name = str_util::cut(rd.text(v), 16); break;
        case value_type::int4: r.value[c] = rd.i4(v, report, &st); break;
        case value_type::real4: r.value[c] = rd.r4(v, report, &st); break;
        case value_type::real8: r.value[c] = rd.r8(v, report, &st); break;
        }
        if (st != 0) return false;
    }
    return true;
}

// The number of fields up to the last non-blank one. Not
// column_spec::field_count, which counts a row's empty fields at its end
// too, for the readers whose rows stand field for field under their labels:
// here empty fields at the end of a label line or a row hold nothing a split
// number could have moved, and a row is refused only for a value beyond its
// columns.
int32_t used_fields(std::string_view sLine, int32_t mfld) {
    int32_t n = 0;
    std::vector<std::string> f;
    str_util::str_parse_fld(sLine, mfld, n, f);
    while (n > 0 && str_util::is_blank(f[static_cast<std::size_t>(n - 1)])) --n;
    return n;
}

// A data line with a field beyond the columns its labels (or the fixed
// layout) give: a number written with a thousands separator or a decimal
// comma is split in two there, and every value after it would be read into
// the wrong column.
log_file::message extra_fields_message(std::string_view sPath, int32_t record, int32_t nFields, int32_t nColumns,
                                       std::string_view sLine) {
    return {{"ERROR reading " + std::string(str_util::trim_right(sPath)) + " line " + std::to_string(record) + ": " +
                 std::to_string(nFields) + " fields where the columns are " + std::to_string(nColumns) + ":",
             str_util::cut(sLine, 128),
             "A thousands separator or a decimal comma splits a number; the line is left out."}};
}

}  // namespace

const column_spec::kind& columns() {
    static const column_spec::kind k = stn_kind();
    return k;
}

column_spec::kind columns(const layout& how) {
    column_spec::kind k = columns();
    k.columns.clear();
    for (const std::size_t c : view_columns(how)) {
        column_spec::column col = columns().columns[c];
        if (how.four_byte[c] && col.type == value_type::real8) col.type = value_type::real4;
        k.columns.push_back(col);
    }
    k.max_fields = how.max_fields;
    k.upcase_file_labels = how.upcase_labels;
    return k;
}

table read_table(const std::string& sPath, const layout& how, const log_file::report_to& report) {
    table t;
    const text_file::lines file = text_file::read(sPath);
    t.status = file.status;
    t.failed_line = file.failed_line;
    t.kind = file.kind;
    const column_spec::kind k = columns(how);
    const std::vector<std::size_t> col_of = view_columns(how);
    // Before any label line the columns are the fixed layout; a label line
    // missing a required column makes the data after it wait for a good one.
    column_spec::reader rd(k);
    int32_t record = 0;
    // The columns a data line may fill: the fixed layout's, then its label line's.
    int32_t nColumns = 4;
    for (const std::string& raw : file.text) {
        ++record;
        const std::string cut = raw.substr(0, std::min(raw.size(), kWidth));
        if (str_util::len_trim(cut) < how.min_length) continue;
        const std::string line(str_util::trim(cut));
        if (comment(line[0])) continue;
        if (label_start(line[0])) {
            const column_spec::status st = rd.take_labels(line, record, report);
            nColumns = used_fields(line, k.max_fields + 1);
            labels l{record, line, {}, st.ok()};
            for (std::size_t v = 0; v < col_of.size(); ++v)
                if (rd.has(v)) l.mapped.set(col_of[v]);
            t.entries.emplace_back(std::move(l));
            continue;
        }
        if (!rd.ready()) continue;
        if (const int32_t n = used_fields(line, k.max_fields + 1); n > nColumns) {
            report(extra_fields_message(sPath, record, n, nColumns, line));
            continue;
        }
        row r;
        if (read_row(record, line, rd, col_of, r, report)) t.entries.emplace_back(std::move(r));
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
