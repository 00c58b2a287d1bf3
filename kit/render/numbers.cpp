#include "kit/render/numbers.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace kit::render {
namespace {

std::string chars_of(double v, std::chars_format form, int precision) {
    // Room for 309 integer digits, the sign, the point and the exponent.
    std::string out(static_cast<std::size_t>(precision) + 340, '\0');
    const auto r = std::to_chars(out.data(), out.data() + out.size(), v, form, precision);
    out.resize(r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - out.data()) : 0);
    return out;
}

// The "C" locale as an object of its own, so that strtod_l reads the same
// whatever the process locale is.
locale_t c_locale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

template <class Real, class Convert>
bool read_whole(std::string_view text, Real& v, Convert convert) {
    const std::string s(text);
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const Real x = convert(s.c_str(), &end, c_locale());
    if (end != s.c_str() + s.size()) return false;
    // Too large for the type; too small reads as the nearest it holds.
    if (errno == ERANGE && !(x > -1 && x < 1)) return false;
    v = x;
    return true;
}

}  // namespace

std::string fixed_text(double v, int decimals) {
    return chars_of(v, std::chars_format::fixed, std::max(0, decimals));
}

std::string scientific_text(double v, int decimals) {
    return chars_of(v, std::chars_format::scientific, std::max(0, decimals));
}

std::string general_text(double v, int digits) {
    std::string s = chars_of(v, std::chars_format::general, std::max(1, digits));
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool read_double(std::string_view text, double& v) { return read_whole(text, v, ::strtod_l); }
bool read_float(std::string_view text, float& v) { return read_whole(text, v, ::strtof_l); }

}  // namespace kit::render
