// What every metadata group reader shares: the record handed to it, the
// priority gate, the number conversions, the range test with its three-line
// warning and box-or-file routing, and the unrecognised-keyword tail.
//
// A group reader applies ONE keyword of ONE "$" record to its group record.
// Sources carry a priority (.mde 1, data-file header 2): a value set by a
// source of priority p is replaced only by a source of priority p or higher.
// The first warning of a value after a counter reset goes to the reader's
// report_to (a program shows it: the "ERROR" box and the error file), later
// ones to the error file only.
//
// Blank, "*" (and for reals "INF") number fields give status -1 and leave the
// value and its priority as they were: an empty field in a data-file header
// must not wipe what the survey file said. An unreadable field stores the
// keyword's default under the raised priority, after the conversion's own
// report (status 1).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/log_file.h"

namespace md_keyword {

// One record as the dispatcher hands it over. Fields are 1-based.
struct record_call {
    int32_t iRecord = 0;
    std::string_view sRecord;   // the whole record, quoted in messages
    std::string_view sName;     // the key as written ("Tx.Length")
    std::string_view CKeyword;  // upper case, de-aliased, without the group
    int32_t NField = 0;
    std::span<const std::string> sField;
    int32_t iPriority = 0;
    // Where the reader's warnings go: the report_to of whoever reads the file.
    const log_file::report_to* to = nullptr;

    // The report_to the warnings go to.
    const log_file::report_to& say() const { return *to; }
    // Field i (1-based); empty beyond the fields given.
    std::string_view field(int32_t i) const;
    // sName without trailing blanks.
    std::string K() const;
    // CKeyword equal to kw, trailing blanks ignored.
    bool is(std::string_view kw) const;
};

// ---------------------------------------------------------------- priority

// True when a source of priority iPriority may set a value guarded by lPriority.
inline bool gate(int32_t lPriority, int32_t iPriority) { return lPriority <= iPriority; }

// ---------------------------------------------------------------- number forms

enum class form : uint8_t {
    sci,    // 1PE12.4: "  9.9000E+09"
    sci5,   // 1PE12.5: " 9.90000E+09"
    f1,     // one decimal, no leading blanks: "360.0"
    f2,     // two decimals, no leading blanks: "100.00"
    i0,     // integer in the fewest characters
    f12_4,  // F12.4
    f5_2,   // F5.2
    f8_1,   // F8.1
    g14_5,  // 1P,G14.5: "    1000.5    ", " 2.00000E+06"
};
std::string write(double value, form f);

// ---------------------------------------------------------------- routing

// Raises the counter and hands the lines (each cut at 128) to `say` (counter
// now 1) or writes them to the error file only.
void report(const log_file::report_to& say, std::initializer_list<std::string> lines, int32_t& NErr);
// Hands the lines to `say` every time, uncounted.
void report_box(const log_file::report_to& say, std::initializer_list<std::string> lines);

// Head of a group's warnings: "Tx_MD_Read.WARNING:", with at_record
// "Gps_MD_Read.WARNING: at record 12".
std::string head(std::string_view reader, bool at_record, int32_t iRecord);

// The unrecognised-keyword message (the first three to c.say(), later ones
// to the error file only); returns 3.
int32_t unknown(const record_call& c, std::string_view reader, int32_t& NErrUnknown);

// ---------------------------------------------------------------- conversions

enum class conv : uint8_t { r4, r8, i4, r4meters, r4azimuth };

// Converts one field: status -1 (blank, "*", "INF"), 0 read, 1 unreadable
// (the default, after the conversion's report). `out` takes the value on
// status 0 and 1 only.
int32_t convert(const record_call& c, conv how, std::string_view field, std::string_view name,
                double dflt, int32_t iLengthUnit, double& out);

// The range rule of a number keyword and the words of its warning.
//   line 2: pre2 + name2 + eq + value + t1 + [lo] + t2 + [hi] + unit
//   line 3: name3 + " will be set = " + new value + tail3, or line3 when given
struct range_rule {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool lo_open = false;    // the lower limit itself is out
    bool magnitude = false;  // the test is on |v|
    enum class out : uint8_t {
        clamp,            // to [clamp_lo, clamp_hi] (the limits when not given)
        set,              // to set_to
        clamp_keep_sign,  // |v| clamped, sign kept
        clamp_magnitude,  // |v| clamped
        keep,             // warned, kept
    } on_out = out::clamp;
    double set_to = 0.0;
    double clamp_lo = std::numeric_limits<double>::quiet_NaN();
    double clamp_hi = std::numeric_limits<double>::quiet_NaN();
    // message
    std::string_view pre2 = "";
    std::string_view eq = " = ";
    bool show_magnitude = false;  // line 2 shows |v|
    std::string_view t1 = " < ";
    bool print_lo = true;
    double lo_shown = std::numeric_limits<double>::quiet_NaN();
    std::string_view t2 = "  or > ";
    bool print_hi = true;
    double hi_shown = std::numeric_limits<double>::quiet_NaN();
    std::string_view unit = "";
    form f2 = form::sci;
    form f3 = form::sci;
    std::string_view tail3 = "";
    std::string_view line3 = "";
    int32_t nlines = 3;  // 2: line 3 left out
};

// Who warns: the head line and the 4-byte-ness of the value (limits of a
// 4-byte value are compared as 4-byte reals).
struct warn_ctx {
    std::string head;
    const log_file::report_to* to = nullptr;  // where the warning goes
};

// Tests v against the rule; when out, replaces it, writes and routes the
// warning, and returns true.
bool check(const range_rule& r, const warn_ctx& w, std::string_view name2,
           std::string_view name3, double& v, bool is_float, int32_t& NErr);

// A value of a record with its priority and counter.
struct target {
    std::variant<float*, double*, int32_t*> value;
    int32_t* priority = nullptr;
    int32_t* counter = nullptr;
};

// A number keyword: conversion, default, range.
struct number_key {
    std::string_view keyword;
    conv how = conv::r4;
    double dflt = 0.0;
    bool checked = true;
    range_rule range{};
    std::string_view name = "";  // name in messages; sName when empty
};

// Gate, conversion, store and range test of one number value from field 1.
// Returns the reader status.
int32_t apply_number(const record_call& c, const warn_ctx& w, const number_key& k,
                     const target& t, int32_t iLengthUnit = 1);

// Gate and store of a text value from field 1, cut to `width`; a longer
// text is named to c.say() (a program that writes the text back writes it
// cut).
int32_t apply_text(const record_call& c, std::string& value, int32_t& lPriority,
                   std::size_t width);

// Gate and enumeration of field 1 against `keys`; a non-zero status raises
// the counter (no message). Returns the matcher's status.
int32_t apply_enum(const record_call& c, std::span<const std::string_view> keys,
                   std::string_view label, int32_t& value, int32_t& lPriority, int32_t& NErr);

// The record's length unit: the unit record's index, overridden by the
// letters m/M (metres) and f/F (feet) in its value fields, the last field
// holding one deciding and feet winning within a field.
int32_t record_length_unit(const record_call& c, int32_t iUnitLength);

// The up to three coordinate texts of a value: field 1 split at ":" when it
// holds one (the other fields then ignored), else fields 1..3. Texts are kept
// whole (numbers are never cut before conversion).
std::vector<std::string> coordinate_parts(const record_call& c);

// "prefix" + i + "]" and "prefix" + i + "," + j + "]", cut to 32 characters.
std::string label(std::string_view prefix, int32_t i);
std::string label(std::string_view prefix, int32_t i, int32_t j);

}  // namespace md_keyword

namespace md_keyword {

// True when a field gives no number: blank, holding "*", or (reals) "INF"
// in its first 32 characters.
bool no_value(std::string_view field, bool real = true);

// The running program's bounds and variants.
bool pantero();
bool veltris();

}  // namespace md_keyword

// The argument list every group reader starts with (the group record and
// the status follow): iRecord, sRecord, sName, CKeyword, NField, sField,
// iPriority, and say, where the reader's warnings go.
#define MD_READER_ARGS                                                                      \
    int32_t iRecord, std::string_view sRecord, std::string_view sName,                      \
        std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,     \
        int32_t iPriority, const log_file::report_to& say
#define MD_RECORD_CALL                                                                      \
    md_keyword::record_call { iRecord, sRecord, sName, CKeyword, NField, sField, iPriority, &say }
