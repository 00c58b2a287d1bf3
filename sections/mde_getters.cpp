// Typed values out of settings records. A record may carry a comment after
// its value; each getter looks only as far as its value form needs, so that
// the comment is not taken for part of the value.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/log_file.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "sections/export_kinds.h"
#include "sections/mde_file.h"
#include "sections/plt_data.h"
#include "sections/store.h"

namespace sections::mde_file {

namespace {

// Turns a 1-based position into the rest of the record. A position below 1 counts as 1, and one
// past the end gives an empty view, so a record that ends at its "=" reads as a blank value
// instead of making substr throw.
std::string_view from(std::string_view s, int32_t pos) {
    const auto p = static_cast<std::size_t>(std::max(pos, 1) - 1);
    return p < s.size() ? s.substr(p) : std::string_view();
}

void one_line(std::string_view head, std::string_view rec, const log_file::report_to& say) {
    say({{std::string(head) + "\"" + std::string(str_util::trim_right(rec)) + "\""}});
}

// The number of a record: from the value start to the record's last digit,
// so that a digit-free comment after it is never read.
int32_t get_number(std::string_view rec, int32_t ivalue, float& value, const log_file::report_to& say) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = rec.size(); i-- > 0;)
        if (std::isdigit(static_cast<unsigned char>(rec[i]))) {
            last = i;
            break;
        }
    // last is 0-based and ivalue 1-based, hence the + 1. Digits that all stand before the value,
    // as in "$TBTEXT2=abc", do not count. The test also keeps start at or before last, so the
    // length taken below is at least 1.
    if (last == std::string_view::npos || static_cast<int32_t>(last) + 1 < ivalue) {
        one_line("ERROR: no number in ", rec, say);
        return 1;
    }
    const auto start = static_cast<std::size_t>(std::max(ivalue, 1) - 1);
    float v = 0.0f;
    // For "$XSCALE=5000 ft" with ivalue 9, start is 8 and last is 11, so the four characters
    // "5000" are read and the unit is left off.
    if (!str_util::read_item_r4(rec.substr(start, last - start + 1), v)) {
        one_line("ERROR reading number from ", rec, say);
        return 2;
    }
    value = v;
    return 0;
}

}  // namespace

void mde_get_real(std::string_view SRECORD, int32_t ivalue, float& target, int32_t& status,
                  const log_file::report_to& say) {
    float v = target;
    status = get_number(SRECORD, ivalue, v, say);
    if (status == 0) target = v;
}

// Reads the value as a real first, so one written with a decimal point is accepted. A real that
// nint_i4 gives no integer for is a failed read, status 2, and target keeps its value.
void mde_get_integer(std::string_view SRECORD, int32_t ivalue, int32_t& target, int32_t& status,
                     const log_file::report_to& say) {
    float v = 0.0f;
    status = get_number(SRECORD, ivalue, v, say);
    if (status != 0) return;
    const auto n = real_util::nint_i4(v);
    if (!n) {
        one_line("ERROR reading number from ", SRECORD, say);
        status = 2;
        return;
    }
    target = *n;
}

// Has no failure: target is set on each call, and a blank value gives false. Any Y, T or 1 among
// the first eight characters means true, so "yes", "True" and "1" are true, while "no", "F" and
// "0" are false.
void mde_get_logical(std::string_view SRECORD, int32_t ivalue, bool& target) {
    const std::string w = str_util::str_upcase(from(SRECORD, ivalue).substr(0, 8));
    target = w.find_first_of("YT1") != std::string::npos;
}

void mde_get_azm(std::string_view SRECORD, int32_t ivalue, float& target, int32_t& status,
                 const log_file::report_to& say) {
    status = 0;
    std::string c = str_util::str_upcase(str_util::str_squish(from(SRECORD, ivalue))).substr(0, 6);
    std::string c6 = c.substr(0, std::min<std::size_t>(c.size(), 6));
    c = c6;
    auto fail = [&] {
        say({{"WARNING: could not reading bearing from", str_util::cut(SRECORD, 128)}});
        status = 1;
    };
    if (c.empty()) return fail();
    // Without a compass letter the text is taken as an azimuth in degrees and stored as it reads.
    if (c.find_first_of("NSEW") == std::string::npos) {
        float v = 0.0f;
        if (!str_util::read_item_r4(c, v)) return fail();
        target = v;
        return;
    }
    // Words become quadrant bearings so that the code below handles one form only: "SW" turns into
    // S45W and ends as 225, "WEST" into N90W and ends as 270. The whole text must equal the word.
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"NORTH", "N00E"}, {"SOUTH", "S00W"}, {"EAST", "N90E"}, {"WEST", "N90W"},
        {"NE", "N45E"},    {"NW", "N45W"},    {"SE", "S45E"},   {"SW", "S45W"}};
    for (const auto& [word, brg] : named)
        if (c == word) c = brg;
    // Guards the fixed positions used below: letter, two digits, letter. A one-digit angle needs
    // its zero, so "N05E" reads and "N5E" fails.
    if (c.size() < 4) return fail();
    int32_t deg = 0;
    const std::string digits = c.substr(1, 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) ||
        !str_util::read_item_i4(digits, deg) || deg < 0 || deg > 90)
        return fail();
    const char l1 = c[0], l2 = c[3];
    float az = 0.0f;
    // The angle is counted from north or south towards east or west, hence the limit of 90. S30E
    // gives 150, S30W 210 and N30W 330; N00W gives 360, not 0.
    if (l1 == 'N' && l2 == 'E') az = static_cast<float>(deg);
    else if (l1 == 'S' && l2 == 'E') az = 180.0f - static_cast<float>(deg);
    else if (l1 == 'S' && l2 == 'W') az = 180.0f + static_cast<float>(deg);
    else if (l1 == 'N' && l2 == 'W') az = 360.0f - static_cast<float>(deg);
    else return fail();
    target = az;
}

// A result of 0 means no index, which indexed_text takes as "use the next line". For
// "$TBTEXT2=abc", ikey is 1 and ieq is 9; the stretch is "$TBTEXT2=", its first digit is at 7 and
// the "=" at 8, so the result is 2.
void mde_get_keyword_index(std::string_view SRECORD, int32_t ikey, int32_t ieq, int32_t& result,
                           const log_file::report_to& say) {
    result = 0;
    const auto a = static_cast<std::size_t>(std::max(ikey, 1) - 1);
    const auto b = std::min(static_cast<std::size_t>(std::max(ieq, 0)), SRECORD.size());
    if (a >= b) return;
    const std::string_view stretch = SRECORD.substr(a, b - a);
    std::size_t d = 0;
    while (d < stretch.size() && !std::isdigit(static_cast<unsigned char>(stretch[d]))) ++d;
    if (d == stretch.size() || d == 0) return;
    std::size_t e = stretch.find('=');
    if (e == std::string_view::npos) e = stretch.size();
    std::string_view piece = str_util::trim(stretch.substr(d, e > d ? e - d : 0));
    int32_t n = 0;
    // The index is the whole text up to the "=": "TBText2b" has none.
    if (piece.find_first_of(" \t,/") != std::string_view::npos || !str_util::read_item_i4(piece, n)) {
        // result is still 0 here, so the caller appends the text rather than losing it, as long as
        // the array has room.
        say({{"WARNING: error while reading index number from:", str_util::cut(SRECORD, 128),
              "Keyword value will be added to end of array."}});
        return;
    }
    result = n;
}

// An item matches when it occurs anywhere in the first 32 characters of the value, ignoring case.
// The first match wins, so an item contained in a later one must not stand before it. result is
// the 1-based place in SLIST.
void mde_get_list(std::string_view SRECORD, int32_t ivalue, int32_t nitem,
                  std::span<const std::string_view> SLIST, int32_t& result, int32_t& status,
                  std::size_t itemlen) {
    status = 1;
    const std::string value(str_util::trim_right(str_util::str_upcase(from(SRECORD, ivalue).substr(0, 32))));
    for (int32_t i = 0; i < nitem && static_cast<std::size_t>(i) < SLIST.size(); ++i) {
        const std::string item = str_util::cut(str_util::str_upcase(SLIST[static_cast<std::size_t>(i)].substr(
                                                   0, std::min(itemlen, std::size_t{32}))),
                                               32);
        // An empty item would be found in every value and end the search at once.
        if (item.empty()) continue;
        if (value.find(item) != std::string::npos) {
            result = i + 1;
            status = 0;
            return;
        }
    }
}

// SEXPORTUNKNOWN is empty after a word that was recognised and holds the refused word otherwise;
// IEXPORT then keeps its earlier value.
void mde_get_iexport(sections::store& S, std::string_view SRECORD, int32_t ivalue, int32_t& status,
                     const log_file::report_to& say) {
    status = 0;
    const std::string w = str_util::str_upcase(from(SRECORD, ivalue).substr(0, 16));
    if (const export_kinds::kind* k = export_kinds::of_word(w)) {
        S.run_options.IEXPORT = k->code;
        S.run_options.SEXPORTUNKNOWN.clear();
        return;
    }
    one_line("ERROR reading plot type from: ", SRECORD, say);
    S.run_options.SEXPORTUNKNOWN = str_util::trim(w);
    // Keeps a blank plot type distinct from the empty text that means nothing was refused.
    if (S.run_options.SEXPORTUNKNOWN.empty()) S.run_options.SEXPORTUNKNOWN = "(none)";
    status = 1;
}

}  // namespace sections::mde_file
