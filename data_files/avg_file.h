// Averaged TEM data files (.avg, and .qdb of the same layout): comment
// lines, "$" metadata records (applied at priority 2), column-label lines and
// data lines of one window each. One reader takes the file in one pass into
// its lines; the front end (below) lists the survey lines, then reads the
// chosen one into sounding records, averaging repeated windows with weights,
// in nV/(A m^2); the review program (review_app) reads every line into its
// transient store.
#pragma once

#include "common/text_encoding.h"
#include "inversion_files/ivx_data.h"
#include "metadata/tmp_data.h"
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/column_spec.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"

namespace avg_file {

// ---- the file's columns ----

// The variables a label line can name, in the order of the description.
enum variable : std::size_t {
    vSKIP, vTXSTN, vRXSTN, vCMP, vFREQ, vAMP, vINDEX, vCENTER, vBEG, vEND, vMAG, vERR, vPERR, vWGT, vARES,
    vDEPTH, vBMAG, NVAR
};

// The columns of an averaged data file, described once for every program
// that reads or writes one: the label written (the variable's name in mixed
// case), the name a label must be (upper case; older labels as aliases), the
// two required columns (TWIN.CENTER, DBDT.MAG) and how each field is read
// (stations as 8-byte reals, SKIP as an integer, the component as text, the
// rest as 4-byte reals). Labels are matched from the left, each taking the
// first variable still free that it names exactly (16 characters looked at,
// every label of the line); unreadable fields are reported under the file's
// label. Lines are read whole, however long.
const column_spec::kind& columns();

// Maps a label line into rd (its line number iLine); what the column reader
// refuses goes to `report`. Status 1, with the lines of the warning, when
// TWIN.CENTER or DBDT.MAG has no column.
[[nodiscard]] column_spec::status avg_read_labels(std::string_view SRECORD, column_spec::reader& rd, int32_t iLine,
                                                  const log_file::report_to& report);

// ---- the one reader ----

// One variable of a data line: whether the line has a field in its column
// (mapped), the field's text, and the number read from it (status -1 blank, "*" or "INF"; 0 read; 1
// unreadable, after the number reader's message). Station numbers are read as
// 8-byte reals, SKIP as an integer, the rest as 4-byte reals.
struct field {
    bool mapped = false;
    int32_t status = -1;
    double value = 0.0;
    std::string text;
};

struct numbered {
    int32_t record = 0;  // line number, from 1
    std::string text;    // left-adjusted, whole
};
struct record_line : numbered {};   // a "$" metadata record (also in column 2)
struct comment_line : numbered {};  // first character "\", "/", "!" or a double quote
struct label_line : numbered {      // first character of code 65 to 122
    bool usable = false;            // both required columns found
};
// The labels of a label line that name no column of the file kind, as written.
using other_labels = std::vector<std::string>;
struct data_line : numbered {  // any other line, under usable labels
    std::array<field, NVAR> f;  // [v] for variable v
    // The columns no variable takes: their labels (shared by the lines under
    // one label line; null when there are none) and this line's field texts
    // in them, trimmed, as far as the line has fields.
    std::shared_ptr<const other_labels> others_labelled;
    std::vector<std::string> others;
};
using entry = std::variant<record_line, comment_line, label_line, data_line>;

struct [[nodiscard]] table {
    // 0 read to its end; 1 the file could not be opened; 2 a read failed at
    // line failed_line (the entries before it are kept);
    // 3 refused, its text of an encoding no reader takes (kind).
    int32_t status = 0;
    int32_t failed_line = 0;
    std::vector<entry> entries;  // in file order; data lines under unusable labels left out
    text_encoding::encoding kind = text_encoding::encoding::plain;
};

// Reads the file once, mapping each label line as it comes (the warning of
// avg_read_labels for one that misses a required column goes to `report`)
// and reading each data line's mapped fields.
table read_table(const std::string& sPath, const log_file::report_to& report);

// The notes for the log of a label line missing a required column, to `report`.
void note_unusable_labels(const label_line& l, const log_file::report_to& report);

// What came between two data lines handed on by walk.
struct since_last {
    bool records = false;  // "$" records
    bool labels = false;   // usable label lines
};
// Goes over a table in file order: on_record(record_line) for each record,
// on_comment(comment_line) for each comment, on_data(data_line, since_last)
// for each data line, until on_data returns false. A label line missing a
// required column is noted for the log, with the section it ends, to `report`.
template <class OnRecord, class OnComment, class OnData>
void walk(const table& t, const log_file::report_to& report, OnRecord on_record, OnComment on_comment, OnData on_data);

// ---- the front end's soundings ----

// One data line of a count: bNewStn when it begins a transient (another
// component, station, or a window centre going back from the one before in
// last), iRxCmp its receiver component 1..3 (a line naming none keeps the one
// before, z for the first); the metadata area of a new component goes to
// fRxArea. Status 1 when dropped (its message to `report`, for the error
// file).
struct count_memory {
    int32_t cmp = 0;
    double tx = missing_value::DMISSING, rx = missing_value::DMISSING;
    float centre = missing_value::FMISSING;
    std::array<float, 3> fRxArea{};  // m^2 per component, the last met
};
[[nodiscard]] int32_t avg_count_data(const data_line& d, count_memory& last, bool& bNewStn, int32_t& iRxCmp,
                                     const log_file::report_to& report);

// What a count keeps of its file for the read of the same file that follows
// it, and the read's work: the caller holds one from the count to the read
// (a fresh one makes the read take the file itself, from the metadata the
// records give).
struct kept_file {
    // The remembered values of the read; each read starts them afresh, so it
    // never continues the last file's transient (stations and centre as in
    // count_memory, the line's record number in the sounding table).
    struct read_state {
        double tx = missing_value::DMISSING, rx = missing_value::DMISSING;
        float centre = missing_value::FMISSING;
        int32_t record = 0;
    };
    // One window of one component in the read's work arrays: the weighted
    // mean of its values (nV/(A m^2)), the weighted mean of their squared
    // errors, the sum of the weights, and its marks.
    struct cell {
        float cmp = missing_value::FMISSING, var = missing_value::FMISSING, wgt = missing_value::FMISSING;
        bool skip = false;
        bool named = false;  // a line gave the window without a value
    };
    static constexpr std::size_t kMXTW = 128;  // windows a sounding holds

    std::string path;  // the file the count read
    table file;
    count_memory counted;
    read_state reading;
    std::vector<std::array<std::array<cell, 3>, kMXTW>> work;  // [record][window][component]
    std::optional<mdp_data::records> saved;                    // the metadata records as the count met them
};
// One data line of the front end's read into its work arrays (the line
// chosen; the sounding records' windows). Status 1 when dropped (its
// message to `report`, for the error file), -1 when the sounding table is
// full (reading stops, after the report to `report`).
[[nodiscard]] int32_t avg_read_data(ivx_data::control_file& cf, tmp_data::first_pass& fp, kept_file& kept,
                                    const data_line& d, const log_file::report_to& report);

// The count reads the file and lists its survey lines with their transients
// per component; status 0 when a line key and a transient were found. The
// read goes over what the count read of the same file (else it reads it)
// and fills the sounding records of the chosen line; status 0 when one was
// filled. Their notes for the log, warnings and errors go to `report` as
// they arise.
[[nodiscard]] int32_t avg_count(tmp_data::first_pass& fp, kept_file& kept, const std::string& sFile,
                                const log_file::report_to& report);
[[nodiscard]] int32_t avg_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, kept_file& kept,
                               const std::string& sFile, std::string_view sLineKey, const log_file::report_to& report);

// ---- walk ----

template <class OnRecord, class OnComment, class OnData>
void walk(const table& t, const log_file::report_to& report, OnRecord on_record, OnComment on_comment, OnData on_data) {
    since_last s;
    for (const entry& e : t.entries) {
        if (const auto* r = std::get_if<record_line>(&e)) {
            s.records = true;
            on_record(*r);
        } else if (const auto* c = std::get_if<comment_line>(&e)) {
            on_comment(*c);
        } else if (const auto* l = std::get_if<label_line>(&e)) {
            if (l->usable) {
                s.labels = true;
            } else {
                note_unusable_labels(*l, report);
            }
        } else {
            const since_last was = s;
            s = {};
            if (!on_data(std::get<data_line>(e), was)) return;
        }
    }
}

}  // namespace avg_file
