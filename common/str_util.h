// Text records, fields and their conversion to numbers.
//
// Texts are held as std::string without their blank padding: trailing blanks
// never count, so "EAST" and "EAST    " are the same text. Where a routine
// works on a text of a declared width (a field array element, a label), the
// width is passed explicitly and the text is cut there.
//
// Positions, counts and indexes passed in and out are 1-based; 0 means none.
// Status of the conversions: -1 no value given (blank, "*", "INF"), 0 read,
// 1 present but unreadable (the value is then the default).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"

namespace str_util {

// A field or label array element without a declared width keeps all of it.
inline constexpr std::size_t kAnyWidth = static_cast<std::size_t>(-1);

// ---------------------------------------------------------------------------
// Small helpers on blank-padded texts

// Length without trailing blanks (the Fortran LEN_TRIM).
std::size_t len_trim(std::string_view s);
// The text without its trailing blanks.
std::string_view trim_right(std::string_view s);
// The text without leading and trailing blanks.
std::string_view trim(std::string_view s);
// True when the text holds nothing but blanks.
bool is_blank(std::string_view s);
// The first `width` characters of the text, without trailing blanks.
std::string cut(std::string_view s, std::size_t width);
// Compares two texts as fixed-width texts: the shorter one counts as padded
// with blanks; characters compare by their byte value (0..255).
// Negative, zero or positive like std::string::compare.
int compare_padded(std::string_view a, std::string_view b);
// Equality of two texts when trailing blanks are ignored.
bool equal_trimmed(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// Text helpers

// Only the 26 ASCII letters change; every other byte stays.
std::string str_upcase(std::string_view Str_Input);
std::string str_downcase(std::string_view Str_Input);
// The text without any blank or tab, its other characters in order.
std::string str_squish(std::string_view Str_Input);
// Tabs and double quotes become blanks, then the text is left-adjusted.
void str_strip_quotes(std::string& sString);
// Blanks the text from its first byte that is 0 or above 127.
void str_trim_null_bytes(std::string& sString);
// Each character of sStrIn found in sMapFrom (first occurrence) is replaced by
// the character at the same place of sMapTo.
std::string str_map(std::string_view sMapFrom, std::string_view sMapTo, std::string_view sStrIn);

// ---------------------------------------------------------------------------
// Record splitters

// Free-format splitting: fields end at a comma or at blanks (tabs count as
// blanks); double quotes group. Every element of sField is blanked first;
// sField grows to mfld elements when it is smaller. A record with more than
// mfld fields keeps the first mfld without a message.
void str_parse_fld(std::string_view sRecord, int32_t mfld, int32_t& NFld,
                   std::vector<std::string>& sField, std::size_t width = kAnyWidth);
// Comma-only splitting; sField gets exactly mfld elements. More than mfld
// fields: the first mfld are kept and a warning is said to `report`.
void csv_to_fld(std::string_view sRecord, int32_t mfld, int32_t& NFld,
                std::vector<std::string>& sField, const log_file::report_to& report,
                std::size_t width = kAnyWidth);
// As csv_to_fld with every character of ssep a separator.
void str_to_fld(std::string_view sRecord, std::string_view ssep, int32_t mfld, int32_t& NFld,
                std::vector<std::string>& sField, const log_file::report_to& report,
                std::size_t width = kAnyWidth);

// ---------------------------------------------------------------------------
// The free-format number reader: the first item of a text, as a list-directed
// read takes it. Leading blanks (and tabs) are skipped; the item ends at a
// blank, tab, comma or slash, or at the end of the text; the rest is ignored.
// Integers: optional sign and decimal digits, within the type's range.
// Reals: optional sign, digits with an optional point, optional exponent of
// E or D (either case) and a signed or unsigned integer; within the type's
// range (a value too small for the type reads as the nearest it holds).
// Anything else, an empty item included, is unreadable: false, value untouched.
bool read_item_i4(std::string_view text, int32_t& value);
bool read_item_i8(std::string_view text, int64_t& value);
bool read_item_r4(std::string_view text, float& value);
bool read_item_r8(std::string_view text, double& value);

// ---------------------------------------------------------------------------
// Text to value, with the status convention above.

void str_to_i4(std::string_view sText, int32_t iDefault, int32_t& iValue, int32_t& ierr);
void str_to_i8(std::string_view sText, int64_t iDefault, int64_t& iValue, int32_t& ierr);
void str_to_r4(std::string_view sText, float fDefault, float& fValue, int32_t& ierr);
void str_to_r8(std::string_view sText, double dDefault, double& dValue, int32_t& ierr);
// "1", "Y", "T" true; "0", "N", "F" false: the first non-blank character decides.
void str_to_l4(std::string_view sText, bool bDefault, bool& bValue, int32_t& ierr);
// The last run of digits in a keyword ("CH[5]" gives 5); iindex 1 and
// status -1 when there is none.
void str_to_i4index(std::string_view sKeyword, int32_t& iindex, int32_t& ierr);

// The same for a field of numbered record iRecord; an unreadable field is
// said to `report` (what, where, the record).
void fld_to_i4(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, int32_t iDefault, int32_t& iValue, int32_t& ierr,
               const log_file::report_to& report);
void fld_to_i8(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, int64_t iDefault, int64_t& iValue, int32_t& ierr,
               const log_file::report_to& report);
void fld_to_l4(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, bool bDefault, bool& bValue, int32_t& ierr,
               const log_file::report_to& report);
void fld_to_r4(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr,
               const log_file::report_to& report);
void fld_to_r8(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, double dDefault, double& dValue, int32_t& ierr,
               const log_file::report_to& report);

// The three-line (Lumdra: two-line) report of an unreadable field, shared by
// every fld_to_ routine of the system and said to `report`: sWhat is the
// start of line 1 up to the variable name ("ERROR reading real*4 "), sFrom
// the text between the name and the field (" value from ").
void report_field_error(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                        std::string_view sVariable, std::string_view sWhat,
                        std::string_view sFrom, const log_file::report_to& report);

// ---------------------------------------------------------------------------
// Enumerated keywords

// Index (from 1) of the entry of CEnumeration that sText names: remembered
// answers first, then equality, then containment, then the chooser.
// ierr -1 blank or "*" (iValue unchanged), 0 matched, 2 cancelled.
void str_to_ienumeration(std::string_view sText, std::string_view sLabel,
                         std::span<const std::string_view> CEnumeration, int32_t& iValue,
                         int32_t& ierr);
// Who asks the user when the text does not decide: the front end sets it
// (screen/kit_screen.h sets dialog 106, str_to_ienumeration_dialog). Without
// one the text matches nothing (ierr 1).
using enumeration_chooser = std::function<void(std::string_view sText, std::string_view sLabel,
                                               std::span<const std::string_view> CEnumeration,
                                               int32_t& iValue, int32_t& ierr)>;
void set_enumeration_chooser(enumeration_chooser c);
// Forgets the remembered answers (a new run starts with none).
void reset_enumeration_memory();
// Forgets everything the module remembers: the enumeration answers and the
// date texts (reset_date_memory).
void reset();

// ---------------------------------------------------------------------------
// Column labels. The column map: KCol(v) the 1-based column of variable v
// (0 none), JCol(c) the 1-based variable of column c (0 none); both vectors
// are grown to nvar and mfld entries when smaller and cleared in full.
// `width` is the declared width of the label texts. With lrequired, the
// variables left without a column are named in one message to `report`.

using alias_row = std::array<std::string_view, 2>;  // label in files, program name

void str_column_labels(std::string_view sRecord, bool lrequired, bool lexact, int32_t nvar,
                       std::span<const std::string_view> cid, std::vector<int32_t>& KCol,
                       int32_t mfld, int32_t& NFld, std::vector<int32_t>& JCol,
                       std::vector<std::string>& sLabel, int32_t& istat,
                       const log_file::report_to& report, std::size_t width = kAnyWidth);
// cid[v-1][a-1] is the a-th accepted name of variable v (NAlias names each).
void str_column_labels_aliased(std::string_view sRecord, bool lrequired, bool lexact,
                               int32_t nvar, int32_t NAlias,
                               const std::vector<std::vector<std::string_view>>& cid,
                               std::vector<int32_t>& KCol, int32_t mfld, int32_t& NFld,
                               std::vector<int32_t>& JCol, std::vector<std::string>& sLabel,
                               int32_t& istat, const log_file::report_to& report, std::size_t width = kAnyWidth);
// CAlias sorted ascending by its first entry (compare_padded order).
void str_column_labels_alias_list(std::string_view sRecord, bool lrequired, bool lexact,
                                  int32_t NAlias, std::span<const alias_row> CAlias,
                                  int32_t nvar, std::span<const std::string_view> cid,
                                  std::vector<int32_t>& KCol, int32_t mfld, int32_t& NFld,
                                  std::vector<int32_t>& JCol, std::vector<std::string>& sLabel,
                                  int32_t& istat, const log_file::report_to& report, std::size_t width = kAnyWidth);
// Comma-separated label line; logs it and returns in NFld the highest column
// a reader has to parse.
void csv_column_labels(std::string_view sRecord, bool lrequired, bool lexact, int32_t nvar,
                       std::span<const std::string_view> cid, std::vector<int32_t>& KCol,
                       int32_t mfld, int32_t& NFld, std::vector<int32_t>& JCol,
                       std::vector<std::string>& sLabel, int32_t& istat,
                       const log_file::report_to& report, std::size_t width = kAnyWidth);

// Values of the columns of a finished column map, -1.0E32 where there is none.
void str_column_r4values(std::string_view sRecord, int32_t mfld, int32_t& NFld, int32_t nvar,
                         std::span<const int32_t> KCol, std::vector<float>& r4val);
void str_column_r8values(std::string_view sRecord, int32_t mfld, int32_t& NFld, int32_t nvar,
                         std::span<const int32_t> KCol, std::vector<double>& r8val);

}  // namespace str_util

#include "common/str_util_conv.h"
