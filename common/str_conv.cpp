// Bearing, length, line-name, version and pitch conversions of str_util.
#include "common/common_tables.h"
#include "common/str_util.h"

#include <algorithm>
#include <cctype>

namespace str_util {
namespace {

// Turns text fields holding bearings, lengths, line names, versions and pitches into numbers. The
// str_to_ routines store the default first, then set ierr to -1 for a missing field or 1 for one
// they cannot read. Each fld_to_ routine but the pitch one calls its str_to_ partner and reports a
// positive ierr along with the record; the pitch routine does its own parsing and reporting. No
// state is kept between calls, so they may run in any order.
constexpr std::string_view kValueFrom = " value from ";

// Looks at the first character after trimming and no further, so a name such as "12*" still counts
// as present here, while is_missing would call it missing.
bool missing_first(std::string_view s) {
    const auto t = trim(s);
    return t.empty() || t.front() == '*';
}
// Strips leading blanks and tabs; text made of nothing else comes back as an empty view.
std::string_view ltrim(std::string_view s) {
    const auto p = s.find_first_not_of(" \t");
    return p == std::string_view::npos ? std::string_view{} : s.substr(p);
}
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool compass_letter(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }

// The compass words and letters as quadrant bearings; the two-word forms
// first so that NORTHEAST is 45, not 0.
std::string_view compass_bearing(std::string_view text) {
    struct row {
        std::string_view word, bearing;
    };
    static constexpr row words[] = {
        {"NORTHEAST", "N45E"}, {"NORTHWEST", "N45W"}, {"SOUTHEAST", "S45E"}, {"SOUTHWEST", "S45W"},
        {"NORTH", "N00E"},     {"SOUTH", "S00W"},     {"EAST", "N90E"},      {"WEST", "N90W"},
        {"NE", "N45E"},        {"NW", "N45W"},        {"SE", "S45E"},        {"SW", "S45W"},
    };
    // The word may stand anywhere in the text, and the first row that matches wins: "NNE" contains
    // "NE" and so becomes N45E.
    for (const auto& r : words)
        if (text.find(r.word) != std::string_view::npos) return r.bearing;
    static constexpr row letters[] = {{"N", "N00E"}, {"S", "S00W"}, {"E", "N90E"}, {"W", "N90W"}};
    // A single letter must be the whole text apart from trailing blanks; a search as above would
    // turn "N45E" into N00E.
    for (const auto& r : letters)
        if (trim_right(text) == r.word) return r.bearing;
    // An empty result tells the caller to parse the text itself as a bearing.
    return {};
}

}  // namespace

// An asterisk at any position marks the whole field as missing, not just one at the start.
bool is_missing(std::string_view s) { return is_blank(s) || s.find('*') != std::string_view::npos; }

void str_to_r4azimuth(std::string_view sazimuth, float fDefault, float& fValue, int32_t& ierr) {
    ierr = 0;
    fValue = fDefault;
    if (is_missing(sazimuth)) {
        ierr = -1;
        return;
    }
    const std::string text = str_upcase(ltrim(sazimuth));
    // A compass letter in the first or second place selects the bearing parse. Other text has to
    // read as a plain number, which is passed on without a check against 0 to 360.
    if (!compass_letter(text[0]) && !(text.size() > 1 && compass_letter(text[1]))) {
        float v;
        if (read_item_r4(text, v)) {
            fValue = v;
        } else {
            ierr = 1;
        }
        return;
    }
    // Bearing letters are read from the first 8 characters only.
    const std::string_view word = compass_bearing(text);
    // A compass word goes through the same parse as a typed bearing: "EAST" becomes "N90E" and
    // ends as 90.
    const std::string cazm = str_squish(word.empty() ? std::string_view(text).substr(0, 8) : word);
    // One or two degree digits after the first letter, then the second letter.
    std::size_t nd = 0;
    while (nd < 2 && 1 + nd < cazm.size() && is_digit(cazm[1 + nd])) ++nd;
    int32_t deg = 0;
    // Two digits can reach 99, so the upper limit turns down 91 to 99. With no digit at all, nd is
    // 0 and the read is skipped.
    if (nd == 0 || !read_item_i4(std::string_view(cazm).substr(1, nd), deg) || deg < 0 || deg > 90) {
        ierr = 1;
        return;
    }
    const char l1 = cazm[0];
    // The second letter must follow the digits directly. "N45" yields a blank here and "N123E"
    // yields '3'; neither matches a quadrant, so both end with ierr 1.
    const char l2 = 1 + nd < cazm.size() ? cazm[1 + nd] : ' ';
    const auto d = static_cast<float>(deg);
    // Degrees count from north or south towards east or west: S20E gives 160, S20W gives 200 and
    // N30W gives 330. N00W comes out as 360, not 0.
    if (l1 == 'N' && l2 == 'E') {
        fValue = d;
    } else if (l1 == 'S' && l2 == 'E') {
        fValue = 180.0f - d;
    } else if (l1 == 'S' && l2 == 'W') {
        fValue = 180.0f + d;
    } else if (l1 == 'N' && l2 == 'W') {
        fValue = 360.0f - d;
    } else {
        ierr = 1;
    }
}

void fld_to_r4azimuth(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                      std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr, const log_file::report_to& report) {
    str_to_r4azimuth(sFld, fDefault, fValue, ierr);
    // A missing field (-1) is not an error: the default stands and nothing is reported.
    if (ierr > 0)
        report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading azimuth or bearing ",
                           kValueFrom, report);
}

// A unit written in the field overrides iunits. The default is handed back unscaled, so it must
// already be in the unit the caller expects.
void str_to_r4meters(std::string_view sField, int32_t iunits, float fDefault, float& fValue,
                     int32_t& ierr) {
    ierr = 0;
    fValue = fDefault;
    if (is_missing(sField)) {
        ierr = -1;
        return;
    }
    // Clamping keeps the later index into FLENGTHUNIT at 0 or 1 whatever the caller passes.
    int32_t unit = std::clamp(iunits, 1, 2);
    // The unit is the whole word of letters at the end of the text.
    const std::string_view text = trim_right(sField);
    // Walks back over the trailing letters: "12.5 ft" splits into "12.5 " and "ft". The E of "1E3"
    // stays with the number because a digit follows it.
    std::size_t start = text.size();
    while (start > 0 && is_letter(text[start - 1])) --start;
    const std::string word = str_upcase(text.substr(start));
    // With no unit word, iunits decides. An unknown word is an error instead of falling back on
    // iunits, so "12 KM" gives ierr 1.
    if (!word.empty()) {
        static constexpr std::string_view metres[] = {"M", "METRE", "METRES", "METER", "METERS"};
        static constexpr std::string_view feet[] = {"F", "FT", "FOOT", "FEET"};
        if (std::find(std::begin(metres), std::end(metres), word) != std::end(metres)) {
            unit = 1;
        } else if (std::find(std::begin(feet), std::end(feet), word) != std::end(feet)) {
            unit = 2;
        } else {
            ierr = 1;
            return;
        }
    }
    float v;
    if (!read_item_r4(text.substr(0, start), v)) {
        ierr = 1;
        return;
    }
    fValue = v * common_tables::FLENGTHUNIT[static_cast<std::size_t>(unit - 1)];
}

void fld_to_r4meters(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                     std::string_view sVariable, int32_t iunits, float fDefault, float& fValue,
                     int32_t& ierr, const log_file::report_to& report) {
    str_to_r4meters(sFld, iunits, fDefault, fValue, ierr);
    if (ierr > 0)
        report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading real*4 ", kValueFrom, report);
}

namespace {

// Digits, signs, points and slashes of a line name, in order; the letters'
// alphabet indexes (A = 0) go to letters.
std::string line_number_text(std::string_view sLineName, std::vector<int32_t>* letters) {
    // Upper case comes first so that small letters are collected too, and the cut to 16 characters
    // applies to the squished text. "L12N" gives the number text "12" and the letters 11 and 13.
    const std::string field = str_squish(str_upcase(sLineName)).substr(0, 16);
    std::string number;
    for (char c : field) {
        if (is_digit(c) || c == '+' || c == '-' || c == '.' || c == '/') {
            number.push_back(c);
        } else if (letters && c >= 'A' && c <= 'Z') {
            letters->push_back(c - 'A');
        }
    }
    return number;
}

// Shared by the float and double line readers, which differ in the number reader passed in and in
// letter_index.
template <class T, class Read>
void line_to(std::string_view sLineName, T dflt, T& value, int32_t& ierr, Read read,
             bool letter_index) {
    ierr = 0;
    value = dflt;
    if (missing_first(sLineName)) {
        ierr = -1;
        return;
    }
    std::vector<int32_t> letters;
    const std::string number = line_number_text(sLineName, &letters);
    if (number.empty()) {
        ierr = 1;
        // A name without number characters is still an error, but with letter_index the default
        // gives way to the first letter's index: "TIE" gives 19, and a name without letters gives
        // 0.
        if (letter_index) value = letters.empty() ? T(0) : static_cast<T>(letters.front());
        return;
    }
    T v;
    if (read(number, v)) {
        value = v;
    } else {
        ierr = 1;
    }
}

}  // namespace

// For a name made of letters alone the default stands, with ierr 1.
void str_to_r4line(std::string_view sLineName, float fDefault, float& fLineNumber, int32_t& ierr) {
    line_to(sLineName, fDefault, fLineNumber, ierr, read_item_r4, false);
}
// Unlike the float form, this one can return a letter index together with ierr 1, so a nonzero
// ierr does not mean the default was kept.
void str_to_r8line(std::string_view sLineName, double dDefault, double& dLineNumber,
                   int32_t& ierr) {
    line_to(sLineName, dDefault, dLineNumber, ierr, read_item_r8, true);
}

void fld_to_r4line(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                   std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr, const log_file::report_to& report) {
    str_to_r4line(sFld, fDefault, fValue, ierr);
    if (ierr > 0)
        report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading numeric ", kValueFrom, report);
}
void fld_to_r8line(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                   std::string_view sVariable, double dDefault, double& dValue, int32_t& ierr, const log_file::report_to& report) {
    // A name of letters alone is reported as an error here, even though dValue then holds the
    // letter index.
    str_to_r8line(sFld, dDefault, dValue, ierr);
    if (ierr > 0)
        report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading numeric ", kValueFrom, report);
}

void str_to_i4version(std::string_view sVersion, int32_t iDefault, int32_t& iVersion,
                      int32_t& ierr) {
    ierr = 0;
    iVersion = iDefault;
    if (missing_first(sVersion)) {
        ierr = -1;
        return;
    }
    const std::string field = str_squish(str_upcase(sVersion)).substr(0, 16);
    std::string digits;
    // Signs and points are dropped along with letters, so "V2.1" gives 21.
    std::copy_if(field.begin(), field.end(), std::back_inserter(digits), is_digit);
    // A field without digits (a survey type such as "TEM") names no version:
    // the default stands and nothing is wrong.
    if (digits.empty()) return;
    int32_t v;
    // Up to 16 digits may have been gathered, more than an int32_t can hold, so the result is
    // stored only when the read succeeds.
    if (!read_item_i4(digits, v)) {
        ierr = 1;
        return;
    }
    iVersion = v;
}

void fld_to_i4version(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                      std::string_view sVariable, int32_t iDefault, int32_t& iValue,
                      int32_t& ierr, const log_file::report_to& report) {
    str_to_i4version(sFld, iDefault, iValue, ierr);
    if (ierr > 0)
        report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading numeric ", kValueFrom, report);
}

// The first letter alone decides a word: U is straight up (90), H level (0) and D straight down
// (-90), whatever follows it. Other text must read as a number, whose range is not checked.
void fld_to_r4pitch(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                    std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr, const log_file::report_to& report) {
    ierr = 0;
    fValue = fDefault;
    if (is_missing(sFld)) {
        ierr = -1;
        return;
    }
    const std::string text = str_upcase(ltrim(sFld)).substr(0, 16);
    switch (text[0]) {
    case 'U': fValue = 90.0f; return;
    case 'H': fValue = 0.0f; return;
    case 'D': fValue = -90.0f; return;
    default: break;
    }
    float v;
    if (read_item_r4(text, v)) {
        fValue = v;
        return;
    }
    ierr = 1;
    report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading pitch ", kValueFrom, report);
}

}  // namespace str_util
