// Labelled-column text files: one table per file kind drives both the
// reader and the writer, so that what a file kind holds, how its labels are
// recognised and how its values are written is said once.
//
// A file kind is a list of columns. Each column has
//   - `label`: the text written in the label line, and the variable name in
//     the messages about an unreadable field;
//   - `name`: what a label must contain (upper case) to be taken for this
//     column (the str_util column-label matching: labels compare in upper
//     case; the name is found anywhere in the label, "TEMERR(%)" is TEMERR,
//     unless the kind asks for exact labels);
//   - `aliases`: older labels (upper case) also read as this column;
//   - `required`: a label line without it is refused;
//   - `type`: how the field converts (8-byte or 4-byte real, integer, text);
//   - `fallback`: the value of an absent column or an empty field;
//   - `fixed`: the 1-based column read while no label line has been seen
//     (0: none); a kind whose columns all have 0 needs its label line (data
//     lines before it are not taken);
//   - `edit`: the edit descriptor the writer formats the value with (through
//     str_util's compact real writers, so "(F14.3)" of 12.5 is "12.5");
//     integers without a descriptor are written in as few digits as they need;
//   - `omitted`: values the writer leaves as an empty field.
//
// Reading, in short:
//
//     column_spec::reader rd(kind);
//     column_spec::read_lines(in, rd, [&](column_spec::reader& r, int32_t iLine) {
//         const double e = r.r8(cEast, say); // fallback when absent, empty or unreadable
//         if (!r.has(cRxStn)) ...            // derived values where a column is absent
//         return true;                       // false stops the reading
//     });
//
// and writing:
//
//     std::string s = column_spec::label_line(kind) + '\n';
//     s += column_spec::row(kind, {r.DSRX, r.DXRX, fObs, iWeight, std::nullopt}) + '\n';
//
// Columns are addressed by their 0-based place in the table (an enum of the
// caller); values are passed to the writer in the table's order. A reader
// with its own loop calls take_line for each record instead of read_lines;
// fits, comments, ignored and unmatched_labels tell what a rewrite of the
// file would not carry (see inversion_files/control_file_io.cpp). A file kind whose
// lines are classed by rules of its own (records, comments) calls take_labels
// and take_row itself (see data_files/avg_table.cpp).
//
// The reader shows no message box: a refused label line's message is handed
// to the report_to the caller gives (a program gives log_file::shown), at
// the place in the reading where it is met.
#pragma once

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace column_spec {

// What take_labels gives back: status 0 and no lines when the label line
// served, else the status and the lines of one message for the caller to
// report (log_file::message).
struct status {
    int32_t code = 0;
    std::vector<std::string> lines;
    bool ok() const { return code == 0; }
    log_file::message message() const { return {lines}; }
};

enum class value_type : std::uint8_t { real8, real4, int4, text };

// Values the writer leaves as an empty field.
enum class omit : std::uint8_t {
    never,        // always written (a missing real shows as "*")
    unset,        // not above -9.9E31 (the missing value -1.0E32)
    not_positive  // 0 or less, or missing
};

// How a label line is matched to the columns (both are str_util's matching).
enum class match_order : std::uint8_t {
    // Label by label, from the left: each label takes the first free column
    // of the table whose name it contains (is, with exact_labels); an alias
    // must be the whole label.
    by_label,
    // Column by column in the table's order: each takes the leftmost free
    // label that contains its name. Aliases are not used in this order.
    by_table
};

// How a label line that misses a required column is reported.
enum class missing_report : std::uint8_t {
    // "ERROR: Missing expected column labels in line N" and the line.
    line,
    // str_util's message naming the columns not found.
    columns,
    // Nothing is logged of a label line, found or refused: the file kind's
    // own reader tells of it in its own words (take_labels' status 1 says
    // it was refused, has() which columns it gave).
    none
};

struct column {
    std::string_view label;
    std::string_view name;
    std::vector<std::string_view> aliases = {};
    bool required = false;
    value_type type = value_type::real4;
    double fallback = missing_value::DMISSING;
    int32_t fixed = 0;
    std::string_view edit = {};
    omit omitted = omit::never;
};

struct kind {
    std::vector<column> columns;
    match_order match = match_order::by_label;
    missing_report report = missing_report::line;
    // Fields of a line that are looked at, and the characters kept of each.
    int32_t max_fields = 32;
    std::size_t field_width = 32;
    // The characters kept of each label of a label line (its matching and
    // the file's labels in messages).
    std::size_t label_width = 32;
    // A label must be a column's name (after its alias), not merely hold it.
    bool exact_labels = false;
    // Lines are cut to this many characters before anything else.
    std::size_t max_line = 256;
    // A line beginning with one of these is a comment.
    std::string_view comment_start = "$\\/!\"";
    // Messages about an unreadable field name the column by the file's own
    // label (its first 16 characters) instead of the table's.
    bool file_labels_in_messages = false;
    // With file_labels_in_messages: the file's label upper-cased.
    bool upcase_file_labels = false;
    // Written between the fields of a row.
    std::string_view separator = ",";
    // After a label line, a data line holds one field per label (as
    // field_count counts them): one with more or fewer was not written for
    // these labels (a value written with a decimal comma, "6,1926E+1",
    // splits in two and moves every field after it), so it is not taken;
    // its message (row_misfit_message) goes to the report.
    bool whole_rows = false;

    // The 0-based place of the column labelled `label` (exact), or -1.
    int32_t index_of(std::string_view label) const;
};

// ---------------------------------------------------------------- reading

enum class line_type : std::uint8_t { skip, labels, data };

// What a line of a labelled-column file is: skip for one shorter than 2
// characters (after cutting to the kind's line length) or a comment; labels
// for one beginning with a letter (codes 65 to 122); data otherwise. sLine
// receives the line without leading and trailing blanks. A byte-order mark
// (UTF-8) at the start of the line is not part of it.
line_type classify(const kind& k, std::string_view sRecord, std::string& sLine);

class reader {
public:
    // The column map starts as the fixed layout of the kind.
    explicit reader(const kind& k);

    const kind& spec() const { return *kind_; }

    // Matches a label line. Status 0 when it gave every required column;
    // a note for the log says so ("Have found correct column labels, now
    // reading numerical data.", to `report`) unless the kind reports
    // nothing. Status 1 when it did not, with the lines of the report the
    // kind says (none for missing_report::none). After a failed label line,
    // data lines are not taken until a good one comes.
    [[nodiscard]] status take_labels(std::string_view sLine, int32_t iLine, const log_file::report_to& report);
    // Whether data lines are taken: before any label line (fixed layout) or
    // after a good one.
    bool ready() const { return ready_; }
    // Whether the column map comes from a label line.
    bool from_labels() const { return labelled_; }

    // Splits a data line into its fields; the values are then read below.
    void take_row(std::string_view sLine, int32_t iLine);

    // One record of the file, as read_lines takes it: true when it is a data
    // line taken (its values are then read below). A comment line in double
    // quotes whose fields name every required column (a spreadsheet's
    // "Station","East",...) is taken as a label line. The first data line
    // read in the fixed layout is noted for the log with the layout. Those
    // notes and a refused label line's report go to `report`.
    bool take_line(std::string_view sRecord, int32_t iLine, const log_file::report_to& report);
    // Whether the current data line fits the layout read: in the fixed
    // layout, no more fields than its last column (a file whose label line
    // was not recognised has more); with labels, always.
    bool fits() const;
    // Non-blank comment lines met, and data lines not taken while the labels
    // were unusable (both lost to a rewrite of the file).
    int32_t comments() const { return comments_; }
    int32_t ignored() const { return ignored_; }
    // Data lines taken only in part, also lost to a rewrite: lines longer
    // than the kind's line length (read up to it), and lines with a field
    // beyond the label line's last label or beyond the fields looked at.
    int32_t cut_lines() const { return cut_; }
    int32_t extra_fields() const { return extra_; }
    // The labels of the last label line that no column took.
    std::vector<std::string> unmatched_labels() const;
    // Data lines not taken for a field count other than the labels' (with
    // whole_rows).
    int32_t misfits() const { return misfits_; }

    // The 1-based field of column v, 0 when the file has none.
    int32_t field_of(std::size_t v) const { return kcol_[v]; }
    bool has(std::size_t v) const { return kcol_[v] != 0; }
    // Whether the current data line reaches the field of column v.
    bool in_line(std::size_t v) const { return kcol_[v] != 0 && kcol_[v] <= nfld_; }
    const std::vector<int32_t>& column_map() const { return kcol_; }
    // The number of fields of the current data line.
    int32_t fields() const { return nfld_; }

    // The field of column v in the current data line, "" when absent.
    std::string_view text(std::size_t v) const;
    // The c-th field (from 1) of the current data line, "" beyond its last.
    std::string_view field(int32_t c) const;
    // The value of column v: its fallback when the column is absent or the
    // field empty ("*" included); an unreadable field is reported with the
    // line (str_util::fld_to_...) to `report` and gives the fallback. ierr,
    // when given, receives the str_util status (-1 nothing given, 0 read, 1
    // unreadable).
    double r8(std::size_t v, const log_file::report_to& report, int32_t* ierr = nullptr) const;
    float r4(std::size_t v, const log_file::report_to& report, int32_t* ierr = nullptr) const;
    int32_t i4(std::size_t v, const log_file::report_to& report, int32_t* ierr = nullptr) const;

    // The name an unreadable field of column v is reported under.
    std::string message_label(std::size_t v) const;

private:
    const kind* kind_;
    std::vector<str_util::alias_row> aliases_;  // of every column, sorted
    std::vector<int32_t> kcol_;
    std::vector<int32_t> jcol_;
    std::vector<std::string> labels_;
    std::vector<std::string> fields_;
    std::string line_;
    int32_t iline_ = 0;
    int32_t nfld_ = 0;
    int32_t nlabels_ = 0;
    int32_t comments_ = 0;
    int32_t ignored_ = 0;
    int32_t cut_ = 0;
    int32_t extra_ = 0;
    int32_t misfits_ = 0;
    int32_t nlabel_fields_ = 0;
    bool ready_ = true;
    bool labelled_ = false;
    bool fixed_logged_ = false;

    bool quoted_labels(std::string_view sLine, int32_t iLine, const log_file::report_to& report);
    bool match(std::string_view sLine, std::vector<int32_t>& kcol, std::vector<int32_t>& jcol,
               std::vector<std::string>& labels, int32_t& nfld) const;
    bool all_required(const std::vector<int32_t>& kcol) const;
};

// Reads a stream record by record (any line end): skips comments, matches
// label lines (a refused one's report to `report`), and hands each data line
// taken to on_row with its 1-based line number; reading stops when on_row
// returns false. Returns the number of lines read.
int32_t read_lines(std::istream& in, reader& rd,
                   const std::function<bool(reader&, int32_t)>& on_row, const log_file::report_to& report);

// ------------------------------------------------------ rows against labels
// Every reader of a labelled table that refuses a row whose fields do not
// stand under its labels counts and words it here.

// The fields of a line as the readers split it (str_util::str_parse_fld), at
// most cap, an empty field after a last comma counted ("1,2," has three).
int32_t field_count(std::string_view sLine, int32_t cap);
// As many fields as the line can hold at most, counted without splitting it:
// one, and one more for each comma and each blank after a field's text.
int32_t fields_at_most(std::string_view sLine);
// The same from the count a split of the line at most cap fields gave.
int32_t field_count(int32_t nSplit, std::string_view sLine, int32_t cap);
// Why a data row of nFields fields cannot stand under a label line of
// nLabels (both field_count with the same cap): "has 14 fields where its
// labels give 13" (a count at the cap is "more than cap - 1"); empty when
// it can (equal counts, or both at the cap, beyond which they cannot be
// told apart).
std::string row_misfit(int32_t nFields, int32_t nLabels, int32_t cap);
// The message of such a row on line iLine: the reason, the row, and for a
// row with more fields what usually causes it.
log_file::message row_misfit_message(int32_t iLine, std::string_view sLine, std::string_view sMisfit,
                                     bool bMore);

// ---------------------------------------------------------------- writing

// One field of a row: a value, or std::nullopt for an empty field.
using cell = std::optional<fortran_format::value>;

// The labels joined by the separator (no line end).
std::string label_line(const kind& k);
// One field formatted as column v says (edit descriptor, omission); a text
// cell is written as it is.
std::string field(const kind& k, std::size_t v, const cell& c);
// A row: the cells in the table's order, joined by the separator (no line
// end). Missing trailing cells are empty fields.
std::string row(const kind& k, std::span<const cell> cells);
inline std::string row(const kind& k, std::initializer_list<cell> cells) {
    return row(k, std::span<const cell>(cells.begin(), cells.size()));
}

}  // namespace column_spec
