/*
 * Reads and writes tables of separated columns as a kind describes them. For reading, read_lines
 * hands each record to reader::take_line, which either matches a label line to the kind's columns
 * or splits a data row into fields; r8, r4, i4 and text then fetch values of that row by column
 * index. The link between the two is kcol_, the 1-based field number of each column, 0 where the
 * column is absent. It starts as the fixed layout and each label line taken replaces it. For
 * writing, label_line and row put the same columns out in the kind's order.
 */
#include "common/column_spec.h"

#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"

#include <algorithm>

namespace column_spec {

// Compares the whole label, case included, and gives a 0-based index into columns, unlike the
// 1-based field numbers in kcol_; -1 if there is none.
int32_t kind::index_of(std::string_view label) const {
    for (std::size_t v = 0; v < columns.size(); ++v)
        if (columns[v].label == label) return static_cast<int32_t>(v);
    return -1;
}

// Leaves sLine untouched when the record is too short to matter, and sets it for a comment;
// take_line relies on this to count comments but not blank lines. The byte order mark goes first,
// so that it neither uses up max_line nor hides the first character.
line_type classify(const kind& k, std::string_view sRecord, std::string& sLine) {
    if (sRecord.starts_with("\xEF\xBB\xBF")) sRecord.remove_prefix(3);
    if (sRecord.size() > k.max_line) sRecord = sRecord.substr(0, k.max_line);
    if (str_util::len_trim(sRecord) < 2) return line_type::skip;
    sLine = std::string(str_util::trim(sRecord));
    if (k.comment_start.find(sLine[0]) != std::string_view::npos) return line_type::skip;
    // Only the first character decides: a digit, sign, point or quote means data. The range also
    // takes in the characters between Z and a, so a line that starts with an underscore counts as
    // labels.
    return sLine[0] >= 'A' && sLine[0] <= 'z' ? line_type::labels : line_type::data;
}

// Keeps only a pointer to k, so the kind has to outlive the reader.
reader::reader(const kind& k) : kind_(&k) {
    for (const column& c : k.columns)
        for (const std::string_view a : c.aliases) aliases_.push_back({a, c.name});
    std::sort(aliases_.begin(), aliases_.end(),
              [](const auto& a, const auto& b) { return str_util::compare_padded(a[0], b[0]) < 0; });
    kcol_.reserve(k.columns.size());
    for (const column& c : k.columns) kcol_.push_back(c.fixed);
    // Without a fixed layout nothing is read before a label line.
    ready_ = std::any_of(k.columns.begin(), k.columns.end(), [](const column& c) { return c.fixed != 0; });
}

// Writes to its arguments and not to the members, so that quoted_labels can try a line without
// disturbing the layout in force. Aliases count only when matching by label; the other order knows
// just the columns' names.
bool reader::match(std::string_view sLine, std::vector<int32_t>& kcol, std::vector<int32_t>& jcol,
                   std::vector<std::string>& labels, int32_t& nfld) const {
    const kind& k = *kind_;
    const auto nvar = static_cast<int32_t>(k.columns.size());
    std::vector<std::string_view> names;
    names.reserve(k.columns.size());
    for (const column& c : k.columns) names.push_back(c.name);
    int32_t istat = 0;
    // Nothing is required of the matching, so it has nothing to say.
    const log_file::report_to silent = [](const log_file::message&) {};
    if (k.match == match_order::by_label) {
        str_util::str_column_labels_alias_list(sLine, false, k.exact_labels, static_cast<int32_t>(aliases_.size()),
                                               aliases_, nvar, names, kcol, k.max_fields, nfld, jcol, labels, istat,
                                               silent, k.label_width);
    } else {
        str_util::str_column_labels(sLine, false, k.exact_labels, nvar, names, kcol, k.max_fields, nfld, jcol, labels,
                                    istat, silent, k.label_width);
    }
    return all_required(kcol);
}

bool reader::all_required(const std::vector<int32_t>& kcol) const {
    for (std::size_t v = 0; v < kind_->columns.size(); ++v)
        if (kind_->columns[v].required && kcol[v] == 0) return false;
    return true;
}

// Replaces the layout even when the line is refused: labelled_ is set and ready_ cleared, so the
// data rows after it are ignored until a complete label line comes, with no return to the fixed
// layout. The status carries code 1 in that case, and has no text if the kind reports nothing.
status reader::take_labels(std::string_view sLine, int32_t iLine, const log_file::report_to& report) {
    const kind& k = *kind_;
    const bool ok = match(sLine, kcol_, jcol_, labels_, nlabels_);
    // Counted with the same cap as the rows in take_line, or the two numbers could not be
    // compared.
    if (k.whole_rows) nlabel_fields_ = field_count(sLine, k.max_fields + 1);
    labelled_ = true;
    ready_ = ok;
    status st;
    if (!ok) st.code = 1;
    if (k.report == missing_report::none) return st;
    if (ok) {
        report({{"Have found correct column labels, now reading numerical data."}, log_file::channel::log});
    } else if (k.report == missing_report::columns) {
        // str_util's message names the missing columns: it is given the
        // required columns not found as a table of which none was matched.
        std::vector<std::string_view> missing;
        for (std::size_t v = 0; v < k.columns.size(); ++v)
            if (k.columns[v].required && kcol_[v] == 0) missing.push_back(k.columns[v].name);
        std::vector<int32_t> none(missing.size(), 0);
        std::vector<int32_t> j;
        std::vector<std::string> l;
        int32_t n = 0, istat = 0;
        // The callback stores the message in st instead of reporting it, as take_line reports a
        // failed status itself.
        str_util::str_column_labels("", true, false, static_cast<int32_t>(missing.size()), missing, none, 0, n, j, l,
                                    istat, [&](const log_file::message& m) { st.lines = m.lines; });
    } else {
        st.lines = {"ERROR: Missing expected column labels in line " + std::to_string(iLine), str_util::cut(sLine, 128)};
    }
    return st;
}

// Gives a line that classify took for a comment, because it starts with a double quote, a second
// chance as labels. The trial match goes into local variables, so an ordinary quoted comment
// leaves the current columns alone.
bool reader::quoted_labels(std::string_view sLine, int32_t iLine, const log_file::report_to& report) {
    std::vector<int32_t> kcol, jcol;
    std::vector<std::string> labels;
    int32_t nfld = 0;
    if (!match(sLine, kcol, jcol, labels, nfld)) return false;
    // Every required column is there: the line cannot be refused.
    (void)take_labels(sLine, iLine, report);
    return true;
}

// True only for a data row that the caller should use. A row refused as a misfit has already
// replaced the fields of the row before, so values may be fetched only after true.
bool reader::take_line(std::string_view sRecord, int32_t iLine, const log_file::report_to& report) {
    std::string sLine;
    switch (classify(*kind_, sRecord, sLine)) {
    case line_type::skip:
        if (!sLine.empty() && sLine[0] == '"' && quoted_labels(sLine, iLine, report)) return false;
        if (!sLine.empty()) ++comments_;
        return false;
    case line_type::labels:
        if (const status st = take_labels(sLine, iLine, report); !st.ok()) report(st.message());
        return false;
    case line_type::data: break;
    }
    // Data before the first usable labels, or after refused ones, is counted and dropped.
    if (!ready_) {
        ++ignored_;
        return false;
    }
    if (!labelled_ && !fixed_logged_) {
        fixed_logged_ = true;
        std::string sLayout;
        for (std::size_t v = 0; v < kind_->columns.size(); ++v) {
            if (kind_->columns[v].fixed == 0) continue;
            if (!sLayout.empty()) sLayout += ", ";
            sLayout += std::to_string(kind_->columns[v].fixed) + " " + std::string(kind_->columns[v].label);
        }
        report({{"No column labels found, reading the columns in the fixed layout:", sLayout}, log_file::channel::log});
    }
    take_row(sLine, iLine);
    if (kind_->whole_rows && labelled_) {
        // take_row splits at most max_fields + 1 fields.
        const int32_t n = field_count(nfld_, sLine, kind_->max_fields + 1);
        if (const std::string why = row_misfit(n, nlabel_fields_, kind_->max_fields + 1); !why.empty()) {
            ++misfits_;
            report(row_misfit_message(iLine, sLine, why, n > nlabel_fields_));
            return false;
        }
    }
    // Measured on the raw record, since classify has already shortened sLine to max_line. The mark
    // is taken off here too, and trailing blanks do not count as lost text.
    if (str_util::len_trim(sRecord.starts_with("\xEF\xBB\xBF") ? sRecord.substr(3) : sRecord) > kind_->max_line) ++cut_;
    if (labelled_) {
        // One field more than are looked at is split off, to tell a line
        // that has more.
        for (int32_t c = std::max(nlabels_, 0); c < nfld_; ++c) {
            if (!str_util::is_blank(fields_[static_cast<std::size_t>(c)])) {
                ++extra_;
                break;
            }
        }
    }
    return true;
}

// Without labels, a row fits if it has no more fields than the highest fixed position: with
// columns at 1, 2 and 5, a row of 6 fields does not.
bool reader::fits() const {
    if (labelled_) return true;
    int32_t last = 0;
    for (const column& c : kind_->columns) last = std::max(last, c.fixed);
    return nfld_ <= last;
}

std::vector<std::string> reader::unmatched_labels() const {
    std::vector<std::string> out;
    for (int32_t c = 1; c <= nlabels_ && static_cast<std::size_t>(c) <= labels_.size(); ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        // jcol_ runs the other way from kcol_: for each label of the file it holds the column
        // matched, or 0.
        if ((i >= jcol_.size() || jcol_[i] == 0) && !str_util::is_blank(labels_[i])) out.push_back(labels_[i]);
    }
    return out;
}

void reader::take_row(std::string_view sLine, int32_t iLine) {
    line_ = std::string(sLine);
    iline_ = iLine;
    // Split as far as the line reaches: a kind of many fields costs a short
    // line nothing.
    const int32_t cap = std::min(kind_->max_fields + 1, fields_at_most(sLine));
    // text() is bounded by the size of fields_ and not by nfld_, so fields of an earlier, longer
    // row beyond cap are dropped here.
    if (fields_.size() > static_cast<std::size_t>(cap)) fields_.resize(static_cast<std::size_t>(cap));
    str_util::str_parse_fld(sLine, cap, nfld_, fields_, kind_->field_width);
}

// Empty if the column is absent or the row stops before it. The view points into fields_ and lasts
// only until the next row is taken.
std::string_view reader::text(std::size_t v) const {
    const int32_t c = kcol_[v];
    if (c < 1 || static_cast<std::size_t>(c) > fields_.size()) return {};
    return fields_[static_cast<std::size_t>(c - 1)];
}

std::string_view reader::field(int32_t c) const {
    if (c < 1 || c > nfld_ || static_cast<std::size_t>(c) > fields_.size()) return {};
    return fields_[static_cast<std::size_t>(c - 1)];
}

std::string reader::message_label(std::size_t v) const {
    const auto c = static_cast<std::size_t>(kcol_[v]);
    if (kind_->file_labels_in_messages && c >= 1 && c <= labels_.size() && !str_util::is_blank(labels_[c - 1])) {
        const std::string s = str_util::cut(labels_[c - 1], 16);
        return kind_->upcase_file_labels ? str_util::str_upcase(s) : s;
    }
    return std::string(kind_->columns[v].label);
}

namespace {

// A field through str_util's reporting conversion, the fallback where the
// column is absent.
template <class T, class Convert>
T convert(const reader& rd, std::size_t v, int32_t* ierr, const log_file::report_to& report,
          Convert fld_to) {
    const auto fallback = static_cast<T>(rd.spec().columns[v].fallback);
    T x = fallback;
    // Stays -1 if the reader has nothing for the column, as the conversion is then not called.
    int32_t e = -1;
    if (rd.has(v)) fld_to(rd.text(v), rd.message_label(v), fallback, x, e, report);
    if (ierr) *ierr = e;
    return x;
}

}  // namespace

double reader::r8(std::size_t v, const log_file::report_to& report, int32_t* ierr) const {
    return convert<double>(*this, v, ierr, report,
                      [&](auto&&... a) { str_util::fld_to_r8(iline_, line_, a...); });
}

float reader::r4(std::size_t v, const log_file::report_to& report, int32_t* ierr) const {
    return convert<float>(*this, v, ierr, report,
                      [&](auto&&... a) { str_util::fld_to_r4(iline_, line_, a...); });
}

int32_t reader::i4(std::size_t v, const log_file::report_to& report, int32_t* ierr) const {
    return convert<int32_t>(*this, v, ierr, report,
                      [&](auto&&... a) { str_util::fld_to_i4(iline_, line_, a...); });
}

// Counts every record, comments and labels included, so that line numbers agree with the file.
// Returns the number of records read, which is the line on_row stopped at if it returned false.
int32_t read_lines(std::istream& in, reader& rd, const std::function<bool(reader&, int32_t)>& on_row,
                   const log_file::report_to& report) {
    int32_t iLine = 0;
    std::string sRecord;
    while (record_reader::read_record(in, sRecord)) {
        ++iLine;
        if (rd.take_line(sRecord, iLine, report) && !on_row(rd, iLine)) return iLine;
    }
    return iLine;
}

// ------------------------------------------------------ rows against labels

int32_t field_count(std::string_view sLine, int32_t cap) {
    int32_t n = 0;
    std::vector<std::string> fields;
    // A field width of 1 will do, as only the number of fields is wanted.
    str_util::str_parse_fld(sLine, cap, n, fields, 1);
    return field_count(n, sLine, cap);
}

// An upper bound, not the exact count: quotes are not looked at, and a blank before a comma counts
// as well as the comma. "1 , 2" gives 3.
int32_t fields_at_most(std::string_view sLine) {
    int32_t n = 1;
    bool in_text = false;
    for (const char c : sLine) {
        const bool blank = c == ' ' || c == '\t';
        if (c == ',' || (blank && in_text)) ++n;
        in_text = !blank && c != ',';
    }
    return n;
}

int32_t field_count(int32_t nSplit, std::string_view sLine, int32_t cap) {
    // The splitting ends at the last non-blank character: a comma there
    // closes one more field, an empty one, outside double quotes.
    const std::string_view t = str_util::trim_right(sLine);
    // So "1,2," splits into 2 fields but counts as 3. An odd number of quotes means the last comma
    // lies inside an open text. The count never goes past cap.
    if (nSplit < cap && !t.empty() && t.back() == ',' && std::count(t.begin(), t.end(), '"') % 2 == 0) ++nSplit;
    return nSplit;
}

std::string row_misfit(int32_t nFields, int32_t nLabels, int32_t cap) {
    // A count at cap means that many or more, so two counts at cap cannot be told apart and pass
    // as equal. With a cap of 41 such a count reads "more than 40".
    if (nFields == nLabels || (nFields >= cap && nLabels >= cap)) return {};
    const auto count = [cap](int32_t n) {
        return n >= cap ? "more than " + std::to_string(cap - 1) : std::to_string(n);
    };
    return "has " + count(nFields) + (nFields == 1 ? " field" : " fields") + " where its labels give " + count(nLabels);
}

log_file::message row_misfit_message(int32_t iLine, std::string_view sLine, std::string_view sMisfit, bool bMore) {
    log_file::message m{{"WARNING: the row on line " + std::to_string(iLine) + " " + std::string(sMisfit) +
                             "; it is left out:",
                         str_util::cut(sLine, 128)}};
    if (bMore) m.lines.emplace_back("(a value written with a decimal comma, such as 6,19E+1, splits in two)");
    return m;
}

// ---------------------------------------------------------------- writing

std::string label_line(const kind& k) {
    std::string s;
    for (std::size_t v = 0; v < k.columns.size(); ++v) {
        if (v > 0) s += k.separator;
        s += k.columns[v].label;
    }
    return s;
}

namespace {

bool omitted(omit o, double x) {
    switch (o) {
    case omit::never: return false;
    // Written as a negated comparison so that NaN, which compares false with everything, is left
    // out too; the same holds for not_positive.
    case omit::unset: return !(x > missing_value::DSET_ABOVE);
    case omit::not_positive: return !(x > 0.0);
    }
    return false;
}

}  // namespace

// An empty cell, or a value the column's omit rule drops, gives an empty field. The rule applies
// to numbers only, not to text or logicals.
std::string field(const kind& k, std::size_t v, const cell& c) {
    if (!c || v >= k.columns.size()) return {};
    const column& col = k.columns[v];
    const fortran_format::value& x = *c;
    switch (x.kind()) {
    case fortran_format::value::type::text: return std::string(x.as_text());
    case fortran_format::value::type::logical: return x.as_logical() ? "T" : "F";
    case fortran_format::value::type::integer: {
        const auto i = x.as_integer();
        if (omitted(col.omitted, static_cast<double>(i))) return {};
        if (col.edit.empty()) return str_util::str_write_i4(static_cast<int32_t>(i));
        const auto t = fortran_format::write(col.edit, {i});
        // The edit may pad to its width, hence the trim; a value it cannot write becomes a star.
        return t ? std::string(str_util::trim(*t)) : std::string("*");
    }
    case fortran_format::value::type::real: {
        const double d = x.as_real();
        if (omitted(col.omitted, d)) return {};
        if (col.type == value_type::real4) return str_util::str_write_r4(static_cast<float>(d), col.edit);
        return str_util::str_write_r8(d, col.edit);
    }
    }
    return {};
}

// Puts a separator before each column but the first, whether or not there is a cell for it, so a
// row lines up with label_line: two cells for four comma-separated columns give "1,2,,". Cells
// past the last column are ignored.
std::string row(const kind& k, std::span<const cell> cells) {
    std::string s;
    for (std::size_t v = 0; v < k.columns.size(); ++v) {
        if (v > 0) s += k.separator;
        if (v < cells.size()) s += field(k, v, cells[v]);
    }
    return s;
}

}  // namespace column_spec
