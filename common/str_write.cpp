// Number, bearing and coordinate writers of str_util.
#include "common/fortran_format.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/str_util_conv.h"

#include <cmath>
#include <limits>
#include <optional>

namespace str_util {
namespace {

constexpr std::size_t kOutput = 16;  // width of every writer's result

std::string rtrim(std::string s) {
    const auto last = s.find_last_not_of(' ');
    s.erase(last == std::string::npos ? 0 : last + 1);
    return s;
}

// The fixed formats of the writers, parsed once.
const fortran_format::format& fixed(std::string_view text) {
    static const auto i0 = *fortran_format::format::parse("(I0)");
    static const auto i22 = *fortran_format::format::parse("(I2.2)");
    static const auto brg = *fortran_format::format::parse("(A,I2.2,A)");
    static const auto f96 = *fortran_format::format::parse("(F9.6)");
    if (text == "(I2.2)") return i22;
    if (text == "(A,I2.2,A)") return brg;
    if (text == "(F9.6)") return f96;
    return i0;
}

std::string write_integer(std::int64_t v, std::string_view fmt) {
    auto t = fixed(fmt).write({v});
    if (!t || t->size() > kOutput) return "*";
    return *t;
}

template <class T>
std::string write_real(T value, std::string_view sformat) {
    if (std::isnan(value) || value <= static_cast<T>(missing_value::DSET_ABOVE)) return "*";
    auto text = fortran_format::write(sformat, {value});
    if (!text || text->size() > kOutput || text->find('\n') != std::string::npos) return "*";
    // Left-adjusted in the 16-character work text.
    std::string work = text->substr(std::min(text->find_first_not_of(' '), text->size()));
    work.resize(kOutput, ' ');
    if (work[0] == '.') {
        work.insert(0, 1, '0');
    } else if (work[0] == '-' && work[1] == '.') {
        work.insert(1, 1, '0');
    }
    work.resize(kOutput);
    return rtrim(str_trim0(work));
}

template <class T>
std::string write_xyz(T value) {
    if (value < static_cast<T>(missing_value::DSET_ABOVE)) return "*";
    const T a = std::fabs(value);
    if (a < static_cast<T>(1.0e8)) return write_real(value, "(F0.3)");
    // Both widths compare with the 4-byte value nearest to 1.0E15.
    if (a < static_cast<T>(999999986991104.0)) return write_real(value, "(1P,G15.7)");
    return write_real(value, "(ES9.1)");
}

}  // namespace

std::string str_write_r4(float value, std::string_view sformat) { return write_real(value, sformat); }
std::string str_write_r8(double value, std::string_view sformat) { return write_real(value, sformat); }

std::string str_trim0(std::string_view snumber) {
    const std::size_t n = snumber.size();
    const auto first = snumber.find_first_not_of(' ');
    std::string r(first == std::string_view::npos ? std::string_view{} : snumber.substr(first));
    r.resize(n, ' ');
    if (r.find_first_of("eE") != std::string::npos) return r;
    if (r.find('.') == std::string::npos) return r;

    auto last_nonblank = [&r] {
        const auto p = r.find_last_not_of(' ');
        return p == std::string::npos ? std::size_t{0} : p + 1;  // 1-based, 0 when blank
    };
    // One trailing zero per pass; a zero counts only when a blank follows it,
    // so a number that fills the whole text keeps its zeros.
    for (std::size_t pass = last_nonblank(); pass > 0; --pass) {
        const auto z = r.find("0 ");
        if (z == std::string::npos) break;
        r[z] = ' ';
    }
    const std::size_t L = last_nonblank();
    if (n == 0) return r;
    if (L <= 1) {
        r[0] = '0';
    } else if (L == 2 && r[0] == '-' && r[1] == '.') {
        r[0] = '0';
        r[1] = ' ';
    } else if (r[L - 1] == '.') {
        r[L - 1] = ' ';
    }
    return r;
}

std::string str_write_xyzr4(float value) { return write_xyz(value); }
std::string str_write_xyzr8(double value) { return write_xyz(value); }

std::string str_write_i4(std::int32_t value) {
    if (value <= -2147483646) return "*";
    return write_integer(value, "(I0)");
}

std::string str_write_i4f22(std::int32_t value) {
    if (value <= -2147483646) return "*";
    // -9..-1 do not fit the two-character field with its leading zero: the
    // field overflows to asterisks. (The formatter writes an integer that
    // overflows its field whole, so the field is filled here.)
    if (value >= -9 && value <= -1) return "**";
    if (value >= 0 && value <= 99) return write_integer(value, "(I2.2)");
    return write_integer(value, "(I0)");
}

std::string str_write_i8(std::int64_t value) {
    if (value <= -std::numeric_limits<std::int64_t>::max()) return "*";
    return write_integer(value, "(I0)");
}

std::string str_write_l4(bool value) { return value ? "Yes" : "No"; }

std::string str_write_brg(float azimuth) {
    const float a = azimuth;
    if (!std::isfinite(a) || a < missing_value::FSET_ABOVE) return "*";
    const float w = std::fmod(a + 360.0f, 360.0f);
    const double j = std::floor(static_cast<double>(a / 90.0f));
    auto whole = [](float x) -> std::optional<std::int32_t> { return real_util::nint_i4(x); };
    auto number = [&](float x) {
        auto v = whole(x);
        return v ? write_integer(*v, "(I0)") : std::string("*");
    };
    // Degrees always in two digits, so that the reader takes them back.
    auto bearing = [&](const char* l1, float deg, const char* l2) {
        auto v = whole(deg);
        if (!v) return std::string("*");
        auto t = fixed("(A,I2.2,A)").write({l1, *v, l2});
        return t ? *t : std::string("*");
    };
    if (std::fabs(a - static_cast<float>(90.0 * j)) < 0.5f) {
        if (j == 0) return "North";
        if (j == 1) return "East";
        if (j == 2) return "South";
        if (j == 3) return "West";
        return number(w);
    }
    if (j == 0) return bearing("N", w, "E");
    if (j == 1) return bearing("S", 180.0f - w, "E");
    if (j == 2) return bearing("S", w - 180.0f, "W");
    if (j == 3) return bearing("N", 360.0f - w, "W");
    return number(w);
}

std::string str_write_pitch(float angle) {
    const float p = angle;
    if (std::isnan(p) || p < missing_value::FSET_ABOVE) return "*";
    auto whole = real_util::nint_i4(p);
    if (!whole) return "*";
    const float r = std::fmod(p, 90.0f);
    if (std::fabs(r) >= 0.5f) return write_integer(*whole, "(I0)");
    const auto k = real_util::nint_i4(p / 90.0f);
    if (k == -1) return "Down";
    if (k == 0) return "Hrz";
    if (k == 1) return "Up";
    return write_integer(*whole, "(I0)");
}

std::string str_write_nmea_r8deg(double degrees) {
    const double d = degrees;
    if (std::isnan(d) || d < -360.0 || d > 360.0) return "*";
    const double g = std::trunc(d);
    const double minutes = std::fabs(d - g) * 60.0;
    auto smin = fixed("(F9.6)").write({minutes});
    if (!smin) return "*";
    // Minutes always show two digits before the point (05.500000).
    for (std::size_t i = 0; i < 3 && i < smin->size(); ++i) {
        if ((*smin)[i] == '.') break;
        if ((*smin)[i] == ' ') (*smin)[i] = '0';
    }
    // The sign belongs to the whole position, also when the degrees are 0.
    const std::string sdeg = write_integer(static_cast<std::int64_t>(std::fabs(g)), "(I0)");
    return (d < 0 ? "-" : "") + sdeg + *smin;
}

}  // namespace str_util
