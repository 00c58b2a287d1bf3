/*
 * Turns values into text under a Fortran format string. Parsing first normalises the string, then
 * expands repeat counts and groups into one flat list of items, so that writing is a single walk
 * along that list. During the walk each data item takes the next value, an edit function turns it
 * into a field, and a record writer places the field at its cursor. The scale factor and the
 * plus-sign mode are state of the walk and stay in force until another item changes them. A bad
 * format, a value of the wrong type or excessive output gives nullopt, while a number too wide for
 * its field is written in full or in exponent form rather than as asterisks.
 */
#include "common/fortran_format.h"

#include "kit/render/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <unordered_map>

namespace fortran_format {
namespace {

// Guards against formats like 1000000(1000000X) that would expand without end.
constexpr std::size_t kMaxItems = 100000;
// Applies to each number read from a format, whether repeat count, width, decimals or scale
// factor, so that all of them fit an int.
constexpr int kMaxNumber = 1000000;

// ---------------------------------------------------------------- parsing

// Blanks are insignificant in a format outside its quoted literals, and the
// letters may be in either case.
std::optional<std::string> normalise(std::string_view text) {
    // For example (1x, 'it''s') becomes (1X,'it''s'): the quotes stay in place, because the parser
    // still needs them to find where the literal ends.
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    for (char c : text) {
        if (quote) {
            out.push_back(c);
            if (c == quote) quote = 0;  // a doubled quote re-opens at once
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        } else if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else {
            out.push_back(c);
        }
    }
    if (quote) return std::nullopt;
    return out;
}

// Recursive descent over normalised text, with p_ as the shared cursor. Each method leaves p_ just
// after what it consumed, except list, which stops on the closing parenthesis. After a false
// return the cursor and the output list are not meaningful.
class parser {
public:
    explicit parser(const std::string& s) : s_(s) {}

    // Parses items up to (not including) the ')' that closes the list.
    bool list(std::vector<item>& out, bool top, std::size_t* revert) {
        while (p_ < s_.size()) {
            char c = s_[p_];
            // Commas are skipped wherever an item could start, so they are optional between items,
            // and (I5F6.2) parses like (I5,F6.2).
            if (c == ',') {
                ++p_;
                continue;
            }
            if (c == ')') return true;

            bool has_num = false, negative = false, has_sign = false;
            int num = 0;
            // A sign is legal only in front of P; for anything else the has_sign test further down
            // refuses it.
            if (c == '+' || c == '-') {
                has_sign = true;
                negative = (c == '-');
                ++p_;
                if (!number(num)) return false;
                has_num = true;
            } else if (is_digit(c)) {
                if (!number(num)) return false;
                has_num = true;
            }
            if (p_ >= s_.size()) return false;
            c = s_[p_];

            // P is an item of its own, so in 1P5E12.4 the 1 is used up here and the 5 is read on
            // the next pass as the repeat count of E.
            if (c == 'P') {
                if (!has_num) return false;
                ++p_;
                item it;
                it.k = item::kind::scale;
                it.w = negative ? -num : num;
                if (!push(out, it, 1)) return false;
                continue;
            }
            if (has_sign) return false;
            const int repeat = has_num ? num : 1;

            if (c == '(') {
                if (repeat < 1) return false;
                ++p_;
                std::vector<item> group;
                if (!list(group, false, nullptr)) return false;
                if (p_ >= s_.size() || s_[p_] != ')') return false;
                ++p_;
                // Taken before the copies are added, and overwritten by each later top-level
                // group, so the last one counts. (A,2(I3,F5.1)) expands to five items with the
                // revert point at 1, and reuse therefore runs through both copies of the group.
                if (top && revert) *revert = out.size();
                for (int r = 0; r < repeat; ++r)
                    for (const item& it : group)
                        if (!push(out, it, 1)) return false;
                continue;
            }
            if (c == '\'' || c == '"') {
                if (has_num) return false;
                item it;
                it.k = item::kind::literal;
                if (!literal(it.text)) return false;
                if (!push(out, it, 1)) return false;
                continue;
            }
            if (c == '/') {
                ++p_;
                item it;
                it.k = item::kind::slash;
                if (repeat < 1 || !push(out, it, repeat)) return false;
                continue;
            }
            if (c == ':') {
                if (has_num) return false;
                ++p_;
                item it;
                it.k = item::kind::colon;
                if (!push(out, it, 1)) return false;
                continue;
            }
            // The number before X is a distance, not a repeat count: 5X becomes one item of width
            // 5, and 0X is accepted as a move by nothing.
            if (c == 'X') {
                ++p_;
                item it;
                it.k = item::kind::X;
                it.w = repeat;
                if (!push(out, it, 1)) return false;
                continue;
            }
            if (!descriptor(out, has_num, repeat)) return false;
        }
        return false;  // ran off the end without the closing ')'
    }

    std::size_t pos() const { return p_; }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    char peek(std::size_t ahead = 0) const {
        return p_ + ahead < s_.size() ? s_[p_ + ahead] : '\0';
    }

    bool number(int& v) {
        if (!is_digit(peek())) return false;
        long long acc = 0;
        while (is_digit(peek())) {
            acc = acc * 10 + (s_[p_] - '0');
            // Testing after every digit stops a long run of digits before acc could overflow.
            if (acc > kMaxNumber) return false;
            ++p_;
        }
        v = static_cast<int>(acc);
        return true;
    }

    bool literal(std::string& text) {
        // Reads from the opening quote to its partner. A doubled quote stands for one quote
        // character, while the other kind of quote is ordinary text.
        const char quote = s_[p_++];
        while (p_ < s_.size()) {
            char c = s_[p_++];
            if (c == quote) {
                if (peek() == quote) {
                    text.push_back(quote);
                    ++p_;
                    continue;
                }
                return true;
            }
            text.push_back(c);
        }
        return false;
    }

    static bool push(std::vector<item>& out, const item& it, int times) {
        // The limit is tested before the insertion, so even a repeat count of a million allocates
        // nothing when it is refused. Nested groups pass through here at every level, which bounds
        // their product as well.
        if (times < 0 || out.size() + static_cast<std::size_t>(times) > kMaxItems) return false;
        out.insert(out.end(), static_cast<std::size_t>(times), it);
        return true;
    }

    // Everything that starts with a letter other than P and X.
    bool descriptor(std::vector<item>& out, bool has_num, int repeat) {
        using K = item::kind;
        item it;
        const char c = s_[p_];
        const char n = peek(1);
        // Two-letter descriptors must be tried first, or ES would be read as E followed by a stray
        // S.
        if (c == 'E' && n == 'S') {
            it.k = K::ES;
            p_ += 2;
        } else if (c == 'T' && (n == 'L' || n == 'R')) {
            it.k = n == 'L' ? K::TL : K::TR;
            p_ += 2;
        } else if (c == 'S' && (n == 'P' || n == 'S')) {
            it.k = n == 'P' ? K::sign_sp : K::sign_ss;
            p_ += 2;
        } else if (c == 'B' && (n == 'N' || n == 'Z')) {
            // BN and BZ are accepted but have no effect when writing.
            it.k = K::blank_mode;
            p_ += 2;
        } else {
            switch (c) {
            case 'I': it.k = K::I; break;
            case 'F': it.k = K::F; break;
            case 'E': it.k = K::E; break;
            case 'D': it.k = K::D; break;
            case 'G': it.k = K::G; break;
            case 'L': it.k = K::L; break;
            case 'A': it.k = K::A; break;
            case 'T': it.k = K::T; break;
            case 'S': it.k = K::sign_s; break;
            default: return false;  // EN, H, B, O, Z and anything else
            }
            ++p_;
        }

        // For T, TL and TR the number follows the letter, so one in front is an error. Columns
        // count from 1, which is why T0 is refused while TL0 is allowed.
        switch (it.k) {
        case K::T:
        case K::TL:
        case K::TR:
            if (has_num || !number(it.w)) return false;
            if (it.k == K::T && it.w < 1) return false;
            return push(out, it, 1);
        case K::sign_s:
        case K::sign_sp:
        case K::sign_ss:
        case K::blank_mode:
            if (has_num) return false;
            return push(out, it, 1);
        default:
            break;
        }

        if (repeat < 1) return false;
        const bool has_w = is_digit(peek());
        if (has_w && !number(it.w)) return false;
        if (peek() == '.') {
            ++p_;
            if (!number(it.d)) return false;
        }
        // Only an E followed by a digit is an exponent width. E10.3E2 is one item, whereas in
        // E10.3ES12.4 the second E begins the next descriptor.
        if ((it.k == K::E || it.k == K::ES || it.k == K::G) && peek() == 'E' && is_digit(peek(1))) {
            ++p_;
            if (!number(it.e)) return false;
        }
        if (!check(it, has_w)) return false;
        return push(out, it, repeat);
    }

    static bool check(const item& it, bool has_w) {
        using K = item::kind;
        switch (it.k) {
        case K::I:
            if (!has_w) return false;
            return !(it.w > 0 && it.d > it.w);
        case K::F:
            return has_w && it.d >= 0;
        case K::E:
        case K::ES:
        case K::G:
            return has_w && it.w >= 1 && it.d >= 0 && (it.e == -1 || it.e >= 1);
        case K::D:
            return has_w && it.w >= 1 && it.d >= 0;
        case K::L:
            return has_w && it.w >= 1 && it.d == -1;
        case K::A:
            return (!has_w || it.w >= 1) && it.d == -1;
        default:
            return false;
        }
    }

    // A reference, not a copy: the normalised string must outlive the parser.
    const std::string& s_;
    std::size_t p_ = 1;  // after the opening '('
};

// ---------------------------------------------------------------- editing

// Right-adjusted in the field; a text wider than the field stays whole.
std::string pad(const std::string& text, int w) {
    // A width of zero or less means there is no field to fill.
    if (w <= 0 || static_cast<int>(text.size()) >= w) return text;
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

bool fits(const std::string& text, int w) { return static_cast<int>(text.size()) <= w; }


std::string sign_of(bool negative, bool plus) { return negative ? "-" : (plus ? "+" : ""); }

// printf's "%.*e" and "%.*f", with '.' whatever the process locale.
std::string printf_e(double x, int decimals) { return kit::render::scientific_text(x, decimals); }
std::string printf_f(double x, int decimals) { return kit::render::fixed_text(x, decimals); }

// The digits of |x| rounded to nsig significant digits, and p with
// |x| ~ d1.d2d3... x 10**p. The exact binary value is rounded, ties to even,
// as printf does.
void significant_digits(double ax, int nsig, std::string& digits, int& p) {
    // The e form has one digit before the point, hence nsig - 1 decimals. 1234 with nsig 3 gives
    // "1.23e+03", so digits is "123" and p is 3.
    std::string buf = printf_e(ax, nsig - 1);
    double back = 0.0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), back);
    // The ax > 1.0 test is needed because from_chars reports result_out_of_range for values too
    // small as well as too large, and only the large ones are to be cut. The largest double with
    // three digits would round to 1.80e+308; cutting gives 1.79e+308.
    if (std::isfinite(ax) && ax > 1.0 && r.ec == std::errc::result_out_of_range) {
        // Rounded past the largest double: the text would read back as an
        // overflow. The digits are cut instead, which keeps them readable.
        const std::string t = printf_e(ax, 30);
        const auto e = t.find('e');
        const auto keep = static_cast<std::size_t>(nsig) + (nsig > 1 ? 1 : 0);  // the point counts
        buf = t.substr(0, std::min(keep, e)) + t.substr(e);
    }
    digits.clear();
    std::size_t i = 0;
    for (; i < buf.size() && buf[i] != 'e'; ++i)
        if (buf[i] != '.') digits.push_back(buf[i]);
    p = 0;
    if (i < buf.size()) {
        const char* first = buf.data() + i + 1;
        // from_chars accepts a minus sign but no plus sign, so the plus is stepped over.
        if (*first == '+') ++first;
        std::from_chars(first, buf.data() + buf.size(), p);
    }
}

// |x| rounded to dec decimals: the integer part (at least "0") and the decimals.
void fixed_digits(double ax, int dec, std::string& ipart, std::string& fpart) {
    const std::string s = printf_f(ax, dec);
    const auto dot = s.find('.');
    // With zero decimals the text has no point at all.
    if (dot == std::string::npos) {
        ipart = s;
        fpart.clear();
    } else {
        ipart = s.substr(0, dot);
        fpart = s.substr(dot + 1);
    }
}

int digit_count(int v) {
    int n = 1;
    for (v = std::abs(v); v >= 10; v /= 10) ++n;
    return n;
}

// Exponent letter, sign and at least max(e, 2) digits (at least e when e is
// given); a three-digit exponent keeps its letter so that it reads back.
std::string exponent_text(int ex, int e, char letter, bool& too_wide) {
    // The digits are never cut: nd is at least need, which also keeps the zero count below from
    // going negative. Exponent 5 without e gives E+05, 120 gives E+120, and 12 with e = 1 gives
    // E+12 with too_wide set.
    const int need = digit_count(ex);
    too_wide = e > 0 && need > e;
    const int nd = std::max(e > 0 ? e : 2, need);
    std::string digits = std::to_string(std::abs(ex));
    std::string out(1, letter);
    out.push_back(ex < 0 ? '-' : '+');
    out.append(static_cast<std::size_t>(nd) - digits.size(), '0');
    out += digits;
    return out;
}

std::string nonfinite(double x, int w, bool plus) {
    std::string word;
    if (std::isnan(x)) {
        word = "NaN";
    } else {
        const std::string sign = sign_of(x < 0, plus);
        word = sign + "Infinity";
        // The short word is used only when the long one does not fit: a width of 8 still holds
        // "Infinity", a width of 5 gives "  Inf".
        if (w > 0 && !fits(word, w)) word = sign + "Inf";
    }
    return pad(word, w);
}

// Exponent form with scale factor k: k <= 0 gives 0.(|k| zeros)(d+k digits),
// k > 0 gives k digits before the point and d-k+1 after. ESw.d is k = 1.
// Returns false when k does not suit d (a Fortran runtime error).
struct exp_form {
    std::string text;
    bool optional_zero = false;  // text starts (after the sign) with "0."
    bool too_wide = false;       // the exponent needs more digits than e allows
};

// With x = 1234 and d = 4, k = 0 gives 0.1234E+04 and k = 1 gives 1.2340E+03. A positive k shows
// one significant digit more, and the exponent drops by k so that the value stays the same.
bool exponent_form(double x, int d, int e, int k, char letter, bool plus, exp_form& out) {
    int nsig;
    if (k <= 0) {
        // Guarantees at least one significant digit. It also refuses d = 0 with k = 0, so E10.0
        // needs a positive scale factor.
        if (!(-d < k)) return false;
        nsig = d + k;
    } else {
        // Keeps k at or below nsig, so that there are enough digits to put k of them before the
        // point.
        if (!(k < d + 2)) return false;
        nsig = d + 1;
    }
    // signbit rather than x < 0, so that negative zero keeps its minus sign.
    const bool negative = std::signbit(x);
    const double ax = std::fabs(x);
    std::string digits;
    int ex = 0;
    // Zero has no leading digit to derive a power from, so its exponent stays 0 whatever k is.
    if (ax == 0.0) {
        digits.assign(static_cast<std::size_t>(nsig), '0');
    } else {
        int p = 0;
        significant_digits(ax, nsig, digits, p);
        ex = p + 1 - k;
    }
    std::string mantissa;
    if (k <= 0) {
        mantissa = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    } else {
        mantissa = digits.substr(0, static_cast<std::size_t>(k)) + "." +
                   digits.substr(static_cast<std::size_t>(k));
    }
    out.optional_zero = (k <= 0);
    out.text = sign_of(negative, plus) + mantissa + exponent_text(ex, e, letter, out.too_wide);
    return true;
}

std::string drop_leading_zero(const std::string& text) {
    // "0.xx" -> ".xx", "-0.xx" -> "-.xx", "+0.xx" -> "+.xx"
    const std::size_t z = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (text.size() > z + 1 && text[z] == '0' && text[z + 1] == '.') {
        std::string out = text;
        out.erase(z, 1);
        return out;
    }
    return text;
}

// The exponent item in its field; an overflowing item keeps its value.
std::string place_exponent(const exp_form& f, int w) {
    // Tries the full text first, then the text without its optional zero: -0.123E+04 has ten
    // characters and goes into a field of nine as -.123E+04. If neither fits, the full text is
    // returned, and whatever follows in the record moves right.
    if (!f.too_wide) {
        if (fits(f.text, w)) return pad(f.text, w);
        if (f.optional_zero) {
            std::string shorter = drop_leading_zero(f.text);
            if (fits(shorter, w)) return pad(shorter, w);
        }
    }
    return pad(f.text, w);
}

std::optional<std::string> edit_E(double x, const item& it, int k, bool plus) {
    if (!std::isfinite(x)) return nonfinite(x, it.w, plus);
    exp_form f;
    // ES has one digit before the point by definition and ignores the scale factor in force.
    const int scale = it.k == item::kind::ES ? 1 : k;
    const char letter = it.k == item::kind::D ? 'D' : 'E';
    if (!exponent_form(x, it.d, it.e, scale, letter, plus, f)) return std::nullopt;
    return place_exponent(f, it.w);
}

// Fixed-point text of x * 10**k with d decimals.
std::string fixed_text(double x, int d, int k, bool plus, bool& has_zero) {
    // The sign comes from x itself, not from the rounded digits, so -0.001 with two decimals gives
    // -0.00.
    const bool negative = std::signbit(x);
    const double ax = std::fabs(x);
    std::string ipart, fpart;
    // Rounding x to d + k decimals and then moving the point k places gives d decimals of the
    // scaled value. For x = 1.2345, d = 2, k = 2 the digits are 12345, n_int is 3 and the result
    // is 123.45.
    const int dec = d + k;
    if (dec >= 0) {
        // Shift the decimal point of the exactly rounded digits: no scaling error.
        std::string ip, fp;
        fixed_digits(ax, dec, ip, fp);
        std::string all = ip + fp;
        const int n_int = static_cast<int>(all.size()) - d;
        // Happens only for negative k, when the point moves left past all the digits: x = 7 with d
        // = 3 and k = -3 gives the digit 7, n_int -2 and the text 0.007.
        if (n_int <= 0) {
            ipart = "0";
            fpart = std::string(static_cast<std::size_t>(-n_int), '0') + all;
        } else {
            ipart = all.substr(0, static_cast<std::size_t>(n_int));
            fpart = all.substr(static_cast<std::size_t>(n_int));
            // Moving the point right can bring leading zeros into the integer part: 0.05 with d =
            // 1 and k = 2 yields "005", which is trimmed to "5".
            const auto nz = ipart.find_first_not_of('0');
            ipart = nz == std::string::npos ? "0" : ipart.substr(nz);
        }
    } else {
        // Here k moves the point by more than d places, so rounding would be needed left of the
        // point, which a decimal count cannot express. The value is scaled first instead.
        fixed_digits(ax * std::pow(10.0, k), d, ipart, fpart);
    }
    has_zero = (ipart == "0");
    return sign_of(negative, plus) + ipart + "." + fpart;
}

std::optional<std::string> edit_F(double x, const item& it, int k, bool plus) {
    if (!std::isfinite(x)) return nonfinite(x, it.w, plus);
    bool has_zero = false;
    std::string text = fixed_text(x, it.d, k, plus, has_zero);
    if (it.w == 0) return text;
    if (fits(text, it.w)) return pad(text, it.w);
    if (has_zero) {
        std::string shorter = drop_leading_zero(text);
        // Without decimals that would leave "." alone, which reads as no
        // number: a zero is then written as "0".
        if (shorter.find_first_of("0123456789") == std::string::npos) shorter = text.substr(0, text.size() - 1);
        if (fits(shorter, it.w)) return pad(shorter, it.w);
    }
    // Too wide for the field: scientific form instead of asterisks.
    exp_form f;
    // The 7 covers sign, first digit, point and a four-character exponent. 123456.789 under F8.2
    // needs nine characters and becomes 1.2E+05 with one decimal. The return value can be ignored,
    // because k = 1 suits any d of at least 1.
    exponent_form(x, std::max(1, it.w - 7), -1, 1, 'E', plus, f);
    return pad(f.text, it.w);
}

std::optional<std::string> edit_G(double x, const item& it, int k, bool plus) {
    if (!std::isfinite(x)) return nonfinite(x, it.w, plus);
    if (it.d < 1) return std::nullopt;
    // The width of the exponent part, left blank in fixed form so that fixed and exponent output
    // line up in a column.
    const int n = it.e > 0 ? it.e + 2 : 4;
    const double ax = std::fabs(x);
    int decimals = -1;
    if (ax == 0.0) {
        decimals = it.d - 1;
    } else {
        std::string digits;
        int p = 0;
        // The rounded digits choose the form. With d = 3, 12.34 has X = 2 and prints as 12.3, but
        // 999.7 rounds to 1.00e+03, so X = 4 and it goes to exponent form.
        significant_digits(ax, it.d, digits, p);
        const int X = p + 1;  // rounded value is 0.ddd x 10**X
        if (X >= 0 && X <= it.d) decimals = it.d - X;
    }
    if (decimals >= 0) {
        // Fixed point in w - n characters followed by n blanks; the scale
        // factor has no effect here.
        bool has_zero = false;
        std::string text = fixed_text(x, decimals, 0, plus, has_zero);
        // May be negative for a narrow field; then no text fits and the exponent form is used.
        const int wf = it.w - n;
        if (!fits(text, wf) && has_zero) text = drop_leading_zero(text);
        if (fits(text, wf)) return pad(text, wf) + std::string(static_cast<std::size_t>(n), ' ');
        // Too wide: the exponent form keeps the value.
    }
    exp_form f;
    if (!exponent_form(x, it.d, it.e, k, 'E', plus, f)) return std::nullopt;
    return place_exponent(f, it.w);
}

std::string edit_I(std::int64_t v, int w, int m, bool plus) {
    const bool negative = v < 0;
    // Negating v directly would overflow for the smallest 64-bit integer, so one is added before
    // the negation and again afterwards in unsigned arithmetic.
    const std::uint64_t mag =
        negative ? static_cast<std::uint64_t>(-(v + 1)) + 1u : static_cast<std::uint64_t>(v);
    const std::string all = std::to_string(mag);
    std::string digits = all;
    // A minimum of zero digits writes the value zero without any digit.
    if (m == 0 && v == 0) {
        digits.clear();
    } else if (m > 0 && static_cast<int>(digits.size()) < m) {
        digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    }
    const std::string text = sign_of(negative, plus) + digits;
    if (w == 0) return text;
    if (fits(text, w)) return pad(text, w);
    // Too wide: all the digits, as I0 would write them.
    return pad(sign_of(negative, plus) + all, w);
}

std::string edit_L(bool v, int w) { return pad(v ? "T" : "F", w); }

std::string edit_A(std::string_view s, int w) {
    // A negative width means the whole text. Otherwise a long text keeps its leftmost w
    // characters, and a short one is right-adjusted: "ab" under A5 gets three blanks in front.
    if (w < 0) return std::string(s);
    if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
    return pad(std::string(s), w);
}

std::optional<std::string> edit(const item& it, const value& v, int k, bool plus) {
    using K = item::kind;
    using T = value::type;
    switch (it.k) {
    case K::I:
        if (v.kind() != T::integer) return std::nullopt;
        return edit_I(v.as_integer(), it.w, it.d, plus);
    case K::F:
        if (v.kind() != T::real) return std::nullopt;
        return edit_F(v.as_real(), it, k, plus);
    case K::E:
    case K::D:
    case K::ES:
        if (v.kind() != T::real) return std::nullopt;
        return edit_E(v.as_real(), it, k, plus);
    case K::G:
        switch (v.kind()) {
        case T::integer: return edit_I(v.as_integer(), it.w, -1, plus);
        case T::logical: return edit_L(v.as_logical(), it.w);
        case T::text: return edit_A(v.as_text(), it.w);
        case T::real: return edit_G(v.as_real(), it, k, plus);
        }
        return std::nullopt;
    case K::L:
        if (v.kind() != T::logical) return std::nullopt;
        return edit_L(v.as_logical(), it.w);
    case K::A:
        if (v.kind() != T::text) return std::nullopt;
        return edit_A(v.as_text(), it.w);
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- records

// A record longer than this, or an output longer than kMaxOutput, fails the
// write: no file of the suite comes near, and a format such as
// (100000(1000000X),A) must not exhaust the memory.
constexpr std::size_t kMaxRecord = 1u << 16;
// Tested when a record is closed, so the record still open at the end can come on top of it.
constexpr std::size_t kMaxOutput = 1u << 24;

// Collects finished records in out_ and edits the current one in rec_ at cursor pos_. Cursor moves
// only change pos_; blanks appear when something is written beyond the current end, so a trailing
// X adds nothing to the record. too_long_ is never reset and makes finish fail.
class record_writer {
public:
    void put(const std::string& t) {
        if (pos_ + t.size() > kMaxRecord) {
            too_long_ = true;
            return;
        }
        if (rec_.size() < pos_) rec_.resize(pos_, ' ');
        // After T or TL the cursor may lie inside the record, and the new text then overwrites
        // what is there. Writing "xyz" at position 3 of "ABCDE" replaces two characters and
        // extends the record to "ABCxyz".
        rec_.replace(pos_, std::min(t.size(), rec_.size() - pos_), t);
        pos_ += t.size();
    }
    void skip(int n) { move_to(pos_ + static_cast<std::size_t>(std::max(0, n))); }
    // Stops at the first column instead of wrapping below zero.
    void back(int n) { pos_ -= std::min(pos_, static_cast<std::size_t>(std::max(0, n))); }
    void tab(int column) { move_to(static_cast<std::size_t>(std::max(1, column) - 1)); }
    void new_record() {
        out_ += rec_;
        out_.push_back('\n');
        rec_.clear();
        pos_ = 0;
        if (out_.size() > kMaxOutput) too_long_ = true;
    }
    std::optional<std::string> finish() {
        if (too_long_) return std::nullopt;
        // The last record is returned without a newline; only a slash or a return to the revert
        // point adds one.
        return out_ + rec_;
    }
    bool too_long() const { return too_long_; }

private:
    void move_to(std::size_t p) {
        if (p > kMaxRecord) {
            too_long_ = true;
            return;
        }
        pos_ = p;
    }
    std::string out_;
    std::string rec_;
    std::size_t pos_ = 0;
    bool too_long_ = false;
};

}  // namespace

std::optional<format> format::parse(std::string_view text) {
    auto norm = normalise(text);
    if (!norm || norm->size() < 2 || norm->front() != '(' || norm->back() != ')') return std::nullopt;
    format f;
    parser ps(*norm);
    std::size_t revert = 0;
    if (!ps.list(f.items_, true, &revert)) return std::nullopt;
    // The parenthesis that closes the list must be the last character, which refuses texts such as
    // (I3)(I4).
    if (ps.pos() != norm->size() - 1) return std::nullopt;
    f.revert_at_ = revert;
    // Without a data item from the revert point on, write would go round forever without using up
    // a value, so it consults this flag before starting over.
    f.has_data_after_revert_ =
        std::any_of(f.items_.begin() + static_cast<std::ptrdiff_t>(revert), f.items_.end(),
                    [](const item& it) { return it.is_data(); });
    return f;
}

std::optional<std::string> format::write(std::span<const value> values) const {
    using K = item::kind;
    record_writer out;
    // Both settings survive the jump back to the revert point, so a 1P at the front still applies
    // to later records.
    int scale = 0;
    bool plus = false;
    std::size_t vi = 0;
    std::size_t i = 0;
    for (;;) {
        // Values are left but the items are used up: start a new record at the revert point.
        // (A,2(I3)) with a text and 1, 2, 3 puts the text, 1 and 2 in the first record and 3 alone
        // in the second.
        if (i == items_.size()) {
            if (vi >= values.size()) break;
            if (!has_data_after_revert_) return std::nullopt;
            out.new_record();
            i = revert_at_;
            continue;
        }
        if (out.too_long()) return std::nullopt;
        const item& it = items_[i++];
        if (it.is_data()) {
            // Output ends at the first data item without a value, so literals before it are still
            // written: (I3,' m',I3) with the single value 7 gives "  7 m".
            if (vi >= values.size()) break;
            auto t = edit(it, values[vi++], scale, plus);
            if (!t) return std::nullopt;
            out.put(*t);
            continue;
        }
        switch (it.k) {
        case K::X: out.skip(it.w); break;
        case K::TR: out.skip(it.w); break;
        case K::TL: out.back(it.w); break;
        case K::T: out.tab(it.w); break;
        case K::literal: out.put(it.text); break;
        case K::slash: out.new_record(); break;
        case K::colon:
            // A colon ends the output as soon as the values run out, which suppresses the literals
            // behind it.
            if (vi >= values.size()) return out.finish();
            break;
        case K::scale: scale = it.w; break;
        case K::sign_s:
        case K::sign_ss: plus = false; break;
        case K::sign_sp: plus = true; break;
        default: break;
        }
    }
    return out.finish();
}

std::optional<std::string> write(std::string_view fmt, std::span<const value> values) {
    // Writers pass the same few format texts again and again: keep them parsed.
    struct text_hash {
        using is_transparent = void;
        // The transparent hash and comparison let find take the string_view directly, without
        // building a std::string for each call.
        std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
    };
    // One cache per thread, so no lock is needed. Texts that fail to parse are stored too, as
    // nullopt, and are not parsed again.
    thread_local std::unordered_map<std::string, std::optional<format>, text_hash, std::equal_to<>> parsed;
    auto it = parsed.find(fmt);
    if (it == parsed.end()) {
        auto f = format::parse(fmt);
        // Only ordinary formats are kept: one with a huge repeat count would
        // hold its expanded items for the rest of the run.
        if (f && f->items().size() > 1024) return f->write(values);
        // The whole cache is emptied when full. This must come before emplace, since clear would
        // invalidate the iterator used below.
        if (parsed.size() >= 256) parsed.clear();
        it = parsed.emplace(std::string(fmt), std::move(f)).first;
    }
    if (!it->second) return std::nullopt;
    return it->second->write(values);
}

// Judges the format text alone. A write can still fail on a value of the wrong type, or on a scale
// factor that does not suit the decimals.
bool valid(std::string_view fmt) { return format::parse(fmt).has_value(); }

}  // namespace fortran_format
