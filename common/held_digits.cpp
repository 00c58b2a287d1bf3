#include "common/held_digits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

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

// The parts of a one-item format "(" prefix letters w "." d suffix ")".
struct item {
    std::string prefix;  // "1P," or "0P," kept as written
    std::string letters;  // "ES", "F", "G" (upper case)
    int w = 0, d = 0;
    std::string suffix;  // "E1" and the like, as written
};
std::optional<item> parse(std::string_view f) {
    if (f.size() < 5 || f.front() != '(' || f.back() != ')') return std::nullopt;
    f = f.substr(1, f.size() - 2);
    item it;
    if (const std::size_t comma = f.find(','); comma != std::string_view::npos) {
        it.prefix = std::string(f.substr(0, comma + 1));
        f = f.substr(comma + 1);
    }
    std::size_t i = 0;
    while (i < f.size() && std::isalpha(static_cast<unsigned char>(f[i])))
        it.letters += static_cast<char>(std::toupper(static_cast<unsigned char>(f[i++])));
    if (it.letters != "ES" && it.letters != "F" && it.letters != "G") return std::nullopt;
    const auto number = [&](int& out) {
        const auto r = std::from_chars(f.data() + i, f.data() + f.size(), out);
        if (r.ec != std::errc() || r.ptr == f.data() + i) return false;
        i = static_cast<std::size_t>(r.ptr - f.data());
        return true;
    };
    if (!number(it.w) || i >= f.size() || f[i] != '.') return std::nullopt;
    ++i;
    if (!number(it.d)) return std::nullopt;
    it.suffix = std::string(f.substr(i));
    if (!it.suffix.empty() && it.suffix[0] != 'E' && it.suffix[0] != 'e') return std::nullopt;
    return it;
}

// The scale factor of the item's "kP," prefix, 0 without one.
int scale_factor(const item& it) {
    int k = 0;
    const std::string_view p = it.prefix;
    const auto r = std::from_chars(p.data(), p.data() + p.size(), k);
    return r.ec == std::errc() && r.ptr != p.data() && r.ptr < p.data() + p.size() &&
                   (*r.ptr == 'P' || *r.ptr == 'p')
               ? k
               : 0;
}

std::string text_of(const item& it) {
    return "(" + it.prefix + it.letters + std::to_string(it.w) + "." + std::to_string(it.d) + it.suffix + ")";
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
    if (it->letters == "ES") {
        d = std::max(d, held->n - 1);
    } else if (it->letters == "G") {
        const int fixed = std::max(d, held->n);
        const bool fixed_form = held->exponent >= -1 && held->exponent < fixed;
        d = fixed_form ? fixed : std::max(d, scale_factor(*it) > 0 ? held->n - 1 : held->n);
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
