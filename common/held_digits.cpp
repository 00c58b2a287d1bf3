#include "common/held_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/fortran_format.h"
#include "common/str_util_conv.h"

namespace held_digits {

namespace {

constexpr int kCompactWidth = 16;  // the compact writers' text (str_util_conv.h)

// Significant digits and decimal exponent of the value rounded to the n
// digits its real holds (seven for a 4-byte real, fifteen for an 8-byte
// one), trailing zeros dropped. The conversion is the C locale's whatever
// the user's, as every number text of the files is.
struct digits {
    int n = 0, exponent = 0;
};
std::optional<digits> digits_of(double v, int nHeld) {
    if (!std::isfinite(v) || v == 0.0) return std::nullopt;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, nHeld - 1);
    if (r.ec != std::errc()) return std::nullopt;
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = s.find('e');
    if (e == std::string_view::npos) return std::nullopt;
    std::string mantissa;
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9') mantissa += c;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    digits d;
    d.n = static_cast<int>(mantissa.size());
    d.exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    return d;
}

// A one-item format: its scale factor (when it gives one) and its real item.
struct item {
    std::optional<int> scale;  // kP, kept as written (0P too)
    fortran_format::item::kind k = fortran_format::item::kind::F;
    int w = 0, d = 0, e = -1;  // e: exponent digits, -1 when not given
};
std::optional<item> parse(std::string_view f) {
    using kind = fortran_format::item::kind;
    const auto format = fortran_format::format::parse(f);
    if (!format) return std::nullopt;
    item it;
    bool bData = false;
    for (const fortran_format::item& i : format->items()) {
        if (i.k == kind::scale && !bData) {
            it.scale = i.w;
            continue;
        }
        if (bData || (i.k != kind::ES && i.k != kind::F && i.k != kind::G) || i.w < 0 || i.d < 0) return std::nullopt;
        bData = true;
        it.k = i.k;
        it.w = i.w;
        it.d = i.d;
        it.e = i.e;
    }
    if (!bData) return std::nullopt;
    return it;
}

std::string text_of(const item& it) {
    using kind = fortran_format::item::kind;
    const std::string_view letters = it.k == kind::ES ? "ES" : it.k == kind::G ? "G" : "F";
    return "(" + (it.scale ? std::to_string(*it.scale) + "P," : std::string()) + std::string(letters) +
           std::to_string(it.w) + "." + std::to_string(it.d) + (it.e >= 0 ? "E" + std::to_string(it.e) : std::string()) +
           ")";
}

// The item widened to the digits the value holds; nothing when the format
// is not one item or shows them all already.
std::optional<item> widened(double v, int nHeld, std::string_view sFormat) {
    auto it = parse(sFormat);
    const auto held = digits_of(v, nHeld);
    if (!it || !held) return std::nullopt;
    // The digits after the point that show all the value holds: ES shows
    // one before the point, F those its exponent puts there. G shows d
    // digits in its fixed form (0.1 <= |v| < 10^d) and in its exponent form
    // as E does: with a scale factor kP of 1 or more, k before the point
    // and d - k + 1 after it, one more than d.
    int d = it->d;
    using kind = fortran_format::item::kind;
    if (it->k == kind::ES) {
        d = std::max(d, held->n - 1);
    } else if (it->k == kind::G) {
        const int fixed = std::max(d, held->n);
        const bool fixed_form = held->exponent >= -1 && held->exponent < fixed;
        d = fixed_form ? fixed : std::max(d, it->scale.value_or(0) > 0 ? held->n - 1 : held->n);
    } else {
        d = std::max(d, held->n - 1 - held->exponent);
    }
    if (d == it->d) return std::nullopt;
    it->w += d - it->d;
    it->d = d;
    return it;
}

}  // namespace

std::string format_for(float v, std::string_view sFormat) {
    const auto it = widened(v, 7, sFormat);
    return it ? text_of(*it) : std::string(sFormat);
}

std::string format_for(double v, std::string_view sFormat) {
    const auto it = widened(v, 15, sFormat);
    return it ? text_of(*it) : std::string(sFormat);
}

std::string compact(float v, std::string_view sFormat) {
    auto it = widened(v, 7, sFormat);
    if (!it) return str_util::str_write_r4(v, sFormat);
    // The compact writer holds 16 characters and drops the field's blanks:
    // a field widened past them shows its digits in 16.
    it->w = std::min(it->w, kCompactWidth);
    return str_util::str_write_r4(v, text_of(*it));
}

}  // namespace held_digits
