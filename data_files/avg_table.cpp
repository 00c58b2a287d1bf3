// The one reader of averaged data files: every line classed, each label line
// mapped and each data line's fields read as they come, in one pass; and the
// description of the file's columns that reader and writers share.
#include <algorithm>
#include <deque>
#include <memory>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "data_files/avg_file.h"
#include "data_files/text_file.h"

namespace avg_file {

namespace {

using column_spec::column;
using column_spec::value_type;

// The fields a line is looked at for, at the least: a file whose lines hold
// more has them all looked at.
constexpr int32_t kFields = 32;

column_spec::kind avg_kind() {
    column_spec::kind k;
    k.report = column_spec::missing_report::none;  // avg_read_labels says it
    k.exact_labels = true;
    k.label_width = 16;
    k.field_width = str_util::kAnyWidth;  // numbers from the whole field text
    // Lines are taken whole, however long and however many fields they hold:
    // a save writes back what the review does not use of them (comments,
    // other programs' records, their columns), and a value past a cut would
    // be read cut.
    k.max_fields = kFields;
    k.max_line = std::string::npos;
    k.file_labels_in_messages = true;
    const auto r4 = [](std::string_view label, std::string_view name, std::vector<std::string_view> aliases = {}) {
        return column{.label = label, .name = name, .aliases = std::move(aliases)};
    };
    k.columns = {
        {.label = "Skip", .name = "SKIP", .aliases = {"SKP"}, .type = value_type::int4, .fallback = 2},
        {.label = "Tx.VkrStn", .name = "TX.VKRSTN", .aliases = {"TX", "TX-COORD"}, .type = value_type::real8},
        {.label = "Rx.VkrStn", .name = "RX.VKRSTN", .aliases = {"STATION"}, .type = value_type::real8},
        {.label = "Rx.Cmp", .name = "RX.CMP", .aliases = {"CMP"}, .type = value_type::text},
        r4("Tx.Freq", "TX.FREQ", {"FREQ"}),
        r4("Tx.Amp", "TX.AMP", {"AMP", "AMPS"}),
        r4("TWin.Index", "TWIN.INDEX", {"WIN"}),
        {.label = "TWin.Center", .name = "TWIN.CENTER", .aliases = {"TIME"}, .required = true},
        r4("TWin.Beg", "TWIN.BEG"),
        r4("TWin.End", "TWIN.END"),
        {.label = "dBdt.Mag", .name = "DBDT.MAG", .aliases = {"E.MAG", "EFIELD.MAG", "MAGNITUDE", "REF.MAG", "TXAMP.MAG"},
         .required = true},
        r4("dBdt.Err", "DBDT.ERR", {"E.ERR", "EFIELD.ERR", "REF.ERR", "TXAMP.ERR"}),
        r4("dBdt.%Err", "DBDT.%ERR", {"%MAG", "E.%ERR", "REF.%ERR", "TXAMP.%ERR"}),
        r4("dBdt.Wgt", "DBDT.WGT", {"E.WGT", "EFIELD.WGT", "REF.WGT", "TXAMP.WGT"}),
        r4("ARes.Mag", "ARES.MAG", {"RAMPAPPRES", "RESISTIVITY"}),
        r4("Depth.Image", "DEPTH.IMAGE", {"DEPTH"}),
        r4("B.Mag", "B.MAG", {"BMAG"}),
    };
    return k;
}

// The variables of the last label line, in the order of their fields: the
// order in which a data line's fields are read (and reported).
std::vector<std::size_t> field_order(const column_spec::reader& rd) {
    std::vector<std::size_t> order;
    for (std::size_t v = 0; v < NVAR; ++v)
        if (rd.has(v)) order.push_back(v);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return rd.field_of(a) < rd.field_of(b); });
    return order;
}

// The columns of a label line that no variable takes: their 1-based fields
// and labels as written.
struct other_columns {
    std::vector<int32_t> fields;
    std::shared_ptr<const other_labels> labels;
};

// The fields of a line as the column reader splits them, whole and all of them.
std::vector<std::string> split(std::string_view line, int32_t& n) {
    std::vector<std::string> f;
    str_util::str_parse_fld(line, column_spec::fields_at_most(line), n, f, str_util::kAnyWidth);
    return f;
}

other_columns others_of(std::string_view labels, const column_spec::reader& rd) {
    int32_t n = 0;
    const std::vector<std::string> f = split(labels, n);
    other_columns o;
    auto names = std::make_shared<other_labels>();
    for (int32_t c = 1; c <= n; ++c) {
        const std::string label(str_util::trim(f[static_cast<std::size_t>(c - 1)]));
        if (label.empty()) continue;
        bool taken = false;
        for (std::size_t v = 0; v < NVAR && !taken; ++v) taken = rd.field_of(v) == c;
        if (taken) continue;
        o.fields.push_back(c);
        names->push_back(label);
    }
    if (!names->empty()) o.labels = std::move(names);
    return o;
}

data_line read_fields(int32_t record, std::string text, column_spec::reader& rd,
                      const std::vector<std::size_t>& order, const other_columns& other,
                      const log_file::report_to& report) {
    data_line d;
    d.record = record;
    d.text = std::move(text);
    rd.take_row(d.text, record);
    if (other.labels) {
        d.others_labelled = other.labels;
        // As far as the line reaches: the writer writes a missing one as "*".
        for (const int32_t c : other.fields) {
            if (c > rd.fields()) break;
            d.others.emplace_back(str_util::trim(rd.field(c)));
        }
    }
    for (const std::size_t v : order) {
        if (!rd.in_line(v)) break;  // this field and the later ones are beyond the line's last
        field& x = d.f[v];
        x.mapped = true;
        x.text = std::string(rd.text(v));
        switch (columns().columns[v].type) {
        case value_type::text: x.status = 0; break;  // the component is matched by whoever uses it
        case value_type::int4: x.value = rd.i4(v, report, &x.status); break;
        case value_type::real8: x.value = rd.r8(v, report, &x.status); break;
        case value_type::real4: x.value = rd.r4(v, report, &x.status); break;
        }
    }
    return d;
}

}  // namespace

const column_spec::kind& columns() {
    static const column_spec::kind k = avg_kind();
    return k;
}

column_spec::status avg_read_labels(std::string_view SRECORD, column_spec::reader& rd, int32_t iLine,
                                    const log_file::report_to& report) {
    column_spec::status st = rd.take_labels(SRECORD, iLine, report);
    if (st.ok()) return st;
    for (std::size_t v = 0; v < NVAR; ++v)
        if (columns().columns[v].required && !rd.has(v))
            st.lines.push_back("AVG_Read_Labels.WARNING: Could not find required column " +
                               std::string(columns().columns[v].name));
    st.lines.push_back(str_util::cut("In: " + std::string(SRECORD), 128));
    return st;
}

void note_unusable_labels(const label_line& l, const log_file::report_to& report) {
    report({{"Missing critical columns, skipping data section beginning at line " + std::to_string(l.record), l.text},
            log_file::channel::log});
}

table read_table(const std::string& sPath, const log_file::report_to& report) {
    const text_file::lines file = text_file::read(sPath);
    table t{file.status, file.failed_line, {}, file.kind};
    // A label line's columns are looked at as far as it reaches, so that a
    // label of the review's past the 32nd field is found too, and each data
    // line under it as far.
    std::deque<column_spec::kind> widths{columns()};
    column_spec::reader rd(widths.back());
    std::vector<std::size_t> order;
    other_columns other;
    bool usable = false;
    int32_t record = 0;
    for (const std::string& raw : file.text) {
        ++record;
        std::string rec = raw;
        if (str_util::len_trim(rec) < 3) continue;
        rec.erase(0, rec.find_first_not_of(' '));
        const auto c = static_cast<unsigned char>(rec[0]);
        if (rec[0] == '$' || (rec.size() > 1 && rec[1] == '$')) {
            t.entries.emplace_back(record_line{{record, std::move(rec)}});
        } else if (c == '\\' || c == '/' || c == '!' || c == '"') {
            t.entries.emplace_back(comment_line{{record, std::move(rec)}});
        } else if (c >= 65 && c <= 122) {
            if (const int32_t n = std::max(kFields, column_spec::fields_at_most(rec)); n != widths.back().max_fields) {
                widths.push_back(columns());
                widths.back().max_fields = n;
                rd = column_spec::reader(widths.back());
            }
            const column_spec::status st = avg_read_labels(rec, rd, record, report);
            if (!st.ok()) report(st.message());
            usable = st.ok();
            order = field_order(rd);
            other = usable ? others_of(rec, rd) : other_columns{};
            t.entries.emplace_back(label_line{{record, std::move(rec)}, usable});
        } else if (usable) {
            t.entries.emplace_back(read_fields(record, std::move(rec), rd, order, other, report));
        }
    }
    return t;
}

}  // namespace avg_file
