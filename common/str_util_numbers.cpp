// The free-format number reader and the text-to-value conversions of str_util.
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"

namespace str_util {
namespace {

// The first item of a list-directed read: leading blanks skipped, ends at a
// blank, tab, comma or slash.
std::string_view first_item(std::string_view text) {
    // A text that starts with a comma or slash gives an empty item, which both readers below
    // reject.
    std::size_t b = 0;
    while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
    std::size_t e = b;
    while (e < text.size() && text[e] != ' ' && text[e] != '\t' && text[e] != ',' &&
           text[e] != '/')
        ++e;
    return text.substr(b, e - b);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) {
    // Without this test a lone sign, empty once the sign is removed, would pass as a number.
    if (s.empty()) return false;
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

// Accepts an optional sign and digits only, so 12.5 fails. The value is written only on success;
// on failure the caller's variable keeps its content.
template <class Int>
bool read_integer(std::string_view text, Int& value) {
    std::string_view item = first_item(text);
    bool negative = false;
    if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
        negative = item[0] == '-';
        item.remove_prefix(1);
    }
    if (!all_digits(item)) return false;
    // Only a minus is put back, because std::from_chars does not take a leading plus.
    std::string s = negative ? "-" : "";
    s.append(item);
    Int v{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Rejects numbers that overflow Int, such as 3000000000 for int32_t.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    value = v;
    return true;
}

// Checks the item by hand and rebuilds it in norm in the form std::from_chars takes: no plus sign
// and e as the exponent letter. For example, +1.5D+03 becomes 1.5e3. As in read_integer, value
// changes only on success.
template <class Real>
bool read_real(std::string_view text, Real& value) {
    std::string_view item = first_item(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';

    // Mantissa: digits with an optional point, at least one digit.
    std::string norm = negative ? "-" : "";
    // Needed only when the conversion is out of range, to tell too small from too large. 123.4
    // counts three integer digits and ends at 2; 0.005 has its first nonzero digit in the third
    // decimal place and gives -3.
    int64_t lead_exp = 0;  // decimal exponent of the first significant digit
    bool seen_sig = false;
    int n_int = 0, n_frac = 0;
    while (i < item.size() && is_digit(item[i])) {
        if (item[i] != '0' && !seen_sig) seen_sig = true;
        if (seen_sig) ++lead_exp;
        norm.push_back(item[i++]);
        ++n_int;
    }
    // Turns the count of integer digits into an exponent: one digit stands for 10 to the power 0.
    if (seen_sig) --lead_exp;
    if (i < item.size() && item[i] == '.') {
        norm.push_back(item[i++]);
        int64_t frac_pos = 0;
        while (i < item.size() && is_digit(item[i])) {
            ++frac_pos;
            if (item[i] != '0' && !seen_sig) {
                seen_sig = true;
                lead_exp = -frac_pos;
            }
            norm.push_back(item[i++]);
            ++n_frac;
        }
    }
    // Rejects items without a mantissa digit, such as a lone point, a lone sign or E5.
    if (n_int + n_frac == 0) return false;

    // Exponent: E or D, optional sign, digits.
    int64_t exp10 = 0;
    if (i < item.size()) {
        const char c = item[i];
        // Any other character after the mantissa makes the whole item unreadable, so 12abc is not
        // read as 12.
        if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
        ++i;
        std::string_view rest = item.substr(i);
        bool eneg = false;
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
            eneg = rest[0] == '-';
            rest.remove_prefix(1);
        }
        if (!all_digits(rest)) return false;
        for (char d : rest) {
            exp10 = exp10 * 10 + (d - '0');
            // The cap also keeps a long run of exponent digits from overflowing exp10.
            if (exp10 > 1000000) exp10 = 1000000;  // far beyond any real type
        }
        if (eneg) exp10 = -exp10;
        norm += 'e';
        norm += std::to_string(exp10);
    }

    Real v{};
    const auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    if (r.ptr != norm.data() + norm.size()) return false;
    // The sum is the decimal exponent of the whole number. 1e-400 gives 0 - 400, below zero, and
    // reads as 0; 1e400 gives 400 and fails.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for the type reads as zero; too large is unreadable.
        if (!seen_sig || lead_exp + exp10 >= 0) return false;
        v = negative ? -Real(0) : Real(0);
    } else if (r.ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}

bool holds_missing_mark(std::string_view sText) {
    return sText.find('*') != std::string_view::npos;
}

// The upper-cased first 32 characters, in which "INF" means no value.
std::string scratch32(std::string_view sText) { return str_upcase(sText.substr(0, 32)); }

// Sets ierr to 0 for a number read, -1 for no value (blank, asterisk or INF) and 1 for unreadable
// text. The default is stored first, so it stands whenever ierr is not 0.
template <class Int>
void text_to_integer(std::string_view sText, Int iDefault, Int& iValue, int32_t& ierr) {
    iValue = iDefault;
    ierr = 0;
    if (is_blank(sText) || holds_missing_mark(sText) ||
        scratch32(sText).find("INF") != std::string::npos) {
        ierr = -1;
        return;
    }
    Int v{};
    if (read_integer(sText, v)) {
        iValue = v;
    } else {
        ierr = 1;
    }
}

// Uses the same ierr codes as text_to_integer, and every path sets dValue, to the number read or
// to the default.
template <class Real>
void text_to_real(std::string_view sText, Real dDefault, Real& dValue, int32_t& ierr) {
    ierr = 0;
    if (is_blank(sText) || holds_missing_mark(sText)) {
        dValue = dDefault;
        ierr = -1;
        return;
    }
    const std::string scratch = scratch32(sText);
    if (scratch.find("INF") != std::string::npos) {
        dValue = dDefault;
        ierr = -1;
        return;
    }
    Real v{};
    // Reads the scratch text, so characters after the 32nd take no part; text_to_integer reads the
    // full text.
    if (read_real(scratch, v)) {
        dValue = v;
    } else {
        dValue = dDefault;
        ierr = 1;
    }
}

}  // namespace

// These four report only success or failure: blank text and asterisks simply fail, and value is
// then left as it was.
bool read_item_i4(std::string_view text, int32_t& value) { return read_integer(text, value); }
bool read_item_i8(std::string_view text, int64_t& value) { return read_integer(text, value); }
bool read_item_r4(std::string_view text, float& value) { return read_real(text, value); }
bool read_item_r8(std::string_view text, double& value) { return read_real(text, value); }

void str_to_i4(std::string_view sText, int32_t iDefault, int32_t& iValue, int32_t& ierr) {
    text_to_integer(sText, iDefault, iValue, ierr);
}

void str_to_i8(std::string_view sText, int64_t iDefault, int64_t& iValue, int32_t& ierr) {
    text_to_integer(sText, iDefault, iValue, ierr);
}

void str_to_r4(std::string_view sText, float fDefault, float& fValue, int32_t& ierr) {
    text_to_real(sText, fDefault, fValue, ierr);
}

void str_to_r8(std::string_view sText, double dDefault, double& dValue, int32_t& ierr) {
    text_to_real(sText, dDefault, dValue, ierr);
}

// The first nonblank character alone decides, in either case: "yes", "T" and "10" all give true.
// Other text keeps the default with ierr 1.
void str_to_l4(std::string_view sText, bool bDefault, bool& bValue, int32_t& ierr) {
    ierr = 0;
    bValue = bDefault;
    if (is_blank(sText) || holds_missing_mark(sText)) {
        ierr = -1;
        return;
    }
    // The blank test above guarantees that there is a character to index here.
    const char c = str_upcase(trim(sText).substr(0, 1))[0];
    if (c == '1' || c == 'Y' || c == 'T') {
        bValue = true;
    } else if (c == '0' || c == 'N' || c == 'F') {
        bValue = false;
    } else {
        ierr = 1;
    }
}

// Takes the last run of digits in the keyword, wherever it stands: A1B23 gives 23 and X12B gives
// 12. A sign before the digits is ignored. Without digits ierr is -1, on overflow 1, and the index
// stays 1 in both cases.
void str_to_i4index(std::string_view sKeyword, int32_t& iindex, int32_t& ierr) {
    iindex = 1;
    ierr = 0;
    std::size_t e = len_trim(sKeyword);
    while (e > 0 && !is_digit(sKeyword[e - 1])) --e;
    if (e == 0) {
        ierr = -1;
        return;
    }
    // e is one past the last digit and b walks back to the first digit of that run. In X12B, e is
    // 3 and b is 1.
    std::size_t b = e;
    while (b > 0 && is_digit(sKeyword[b - 1])) --b;
    int32_t v = 0;
    const std::string_view run = sKeyword.substr(b, e - b);
    const auto r = std::from_chars(run.data(), run.data() + run.size(), v);
    if (r.ec != std::errc()) {
        ierr = 1;
        return;
    }
    iindex = v;
}

// Builds a first line such as "ERROR reading integer NX value from 1x", followed by the record
// number and the record itself.
void report_field_error(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                        std::string_view sVariable, std::string_view sWhat,
                        std::string_view sFrom, const log_file::report_to& report) {
    std::string what = std::string(sWhat) + std::string(trim_right(sVariable)) +
                       std::string(sFrom) + std::string(trim_right(sFld));
    // This program's message leaves out the record number line.
    if (prg::is(prg::id::lumdra)) {
        report({{std::move(what), std::string(trim_right(sRecord))}});
        return;
    }
    report({{std::move(what), "Record number " + std::to_string(iRecord),
             std::string(trim_right(sRecord))}});
}

namespace {

// Converts with conv and reports an unreadable field.
template <class T, class Conv>
void field_to(Conv conv, std::string_view sWhat, std::string_view sFrom, int32_t iRecord,
              std::string_view sRecord, std::string_view sFld, std::string_view sVariable,
              T dflt, T& value, int32_t& ierr, const log_file::report_to& report) {
    // Only ierr 1 is reported. A missing value (-1) takes the default silently, and the caller can
    // still see it in ierr.
    conv(sFld, dflt, value, ierr);
    if (ierr == 1) report_field_error(iRecord, sRecord, sFld, sVariable, sWhat, sFrom, report);
}

constexpr std::string_view kValueFrom = " value from ";

}  // namespace

// The fld_to functions differ only in converter and wording; field_to does the work. Each
// converter must keep the argument order text, default, value, ierr.
void fld_to_i4(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, int32_t iDefault, int32_t& iValue, int32_t& ierr,
               const log_file::report_to& report) {
    field_to(str_to_i4, "ERROR reading integer ", kValueFrom, iRecord, sRecord, sFld, sVariable,
             iDefault, iValue, ierr, report);
}

void fld_to_i8(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, int64_t iDefault, int64_t& iValue, int32_t& ierr,
               const log_file::report_to& report) {
    field_to(str_to_i8, "ERROR reading integer ", kValueFrom, iRecord, sRecord, sFld, sVariable,
             iDefault, iValue, ierr, report);
}

void fld_to_l4(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, bool bDefault, bool& bValue, int32_t& ierr,
               const log_file::report_to& report) {
    // Here the variable name comes directly after "ERROR reading ", and the accepted answers are
    // listed before the field text.
    field_to(str_to_l4, "ERROR reading ", " Yes/No, True/False or 1/0 response from ", iRecord,
             sRecord, sFld, sVariable, bDefault, bValue, ierr, report);
}

// The range is that of float: 1e300 is reported as unreadable here but read by fld_to_r8, while
// 1e-60 becomes 0.
void fld_to_r4(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr,
               const log_file::report_to& report) {
    field_to(str_to_r4, "ERROR reading real*4 ", kValueFrom, iRecord, sRecord, sFld, sVariable,
             fDefault, fValue, ierr, report);
}

void fld_to_r8(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
               std::string_view sVariable, double dDefault, double& dValue, int32_t& ierr,
               const log_file::report_to& report) {
    field_to(str_to_r8, "ERROR reading real*8 ", kValueFrom, iRecord, sRecord, sFld, sVariable,
             dDefault, dValue, ierr, report);
}

}  // namespace str_util
