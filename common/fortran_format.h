// Fortran-style edit-descriptor formatting: the one number formatter of the
// suite. Every file writer, dialog field and message that shows a number
// with a fixed format goes through here, so all of them round and overflow
// the same way.
//
// A format text is a parenthesised list of items, letters in either case,
// blanks ignored outside quoted literals:
//
//   Iw  Iw.m  I0          integer, at least m digits
//   Fw.d  F0.d            fixed point
//   Ew.d  Ew.dEe  Dw.d    exponent form 0.ddddE+xx (with kP: k digits before the point)
//   ESw.d  ESw.dEe        scientific form d.ddddE+xx
//   Gw.d  Gw.dEe          fixed point when 0.1 <= |x| < 10**d after rounding, else E
//   Lw                    logical T/F
//   A  Aw                 text
//   kP                    scale factor (1P,G14.4E1), stays in force for the rest of the format
//   nX  Tn  TLn  TRn      position in the record
//   'text'  "text"        literal, a doubled quote stands for one quote
//   /                     end of record (records are joined with '\n')
//   :                     stop here when the values are used up
//   S  SP  SS  BN  BZ     sign control (SP writes '+'); BN and BZ do nothing on output
//   r(...)  rF10.3        repeat counts; when values remain at the end of the format,
//                         output goes on in a new record from the last top-level group
//
// Rounding is that of the exact binary value to the nearest decimal, ties to
// even: exactly what C's printf does (0.125 in F5.2 is 0.12, 0.375 is 0.38).
// A value that would round past the largest double (1.7976931348623157E+308
// in ES9.2) is cut instead ("1.79E+308"), so that it reads back.
// A negative value that rounds to zero keeps its sign ("-0.000").
// The zero before the decimal point is written whenever the field has room;
// a zero too wide for an Fw.0 field is written "0" ((F1.0) of 0), never ".".
//
// Overflow: where a Fortran processor would fill the field with asterisks,
// which every reader of the suite takes as a missing value, the value is
// written in a form that keeps it instead, right-adjusted in the field when
// it fits there and otherwise as long as it needs to be:
//   - E, ES, D and G items: the item's exponent form with as many exponent
//     digits as the exponent needs (at least e, at least two); a three-digit
//     exponent keeps its letter (1.0000E+100), so every number written reads
//     back with the free-format reader;
//   - Fw.d: scientific form with max(1, w - 7) digits after the point and at
//     least two exponent digits ((F5.2) of 123456.0 is 1.2E+05);
//   - integer items: all the digits, as I0.
// Non-finite reals are written "NaN", "Infinity" or "-Infinity" ("Inf" and
// "-Inf" when the field is narrower than the word), right-adjusted.
//
// A format that cannot be parsed, or a value that does not suit its item
// (a real for I, an integer for F; G takes any type), makes the whole call
// fail: the result is then std::nullopt. So does a record longer than 65536
// characters or an output longer than 16 MiB (a huge repeat of X or T).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fortran_format {

// One entry of an output list. Texts are held by view: the value must not
// outlive the text it was made from (build value lists in the call).
class value {
public:
    enum class type : std::uint8_t { integer, real, logical, text };

    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    value(T v) : type_(type::integer), i_(static_cast<std::int64_t>(v)) {}
    // A 4-byte real is widened exactly; its exact binary value is what gets rounded.
    template <class T>
        requires std::is_floating_point_v<T>
    value(T v) : type_(type::real), r_(static_cast<double>(v)) {}
    template <class T>
        requires std::is_same_v<T, bool>
    value(T v) : type_(type::logical), b_(v) {}
    value(std::string_view s) : type_(type::text), s_(s) {}
    value(const char* s) : type_(type::text), s_(s) {}
    value(const std::string& s) : type_(type::text), s_(s) {}

    type kind() const { return type_; }
    std::int64_t as_integer() const { return i_; }
    double as_real() const { return r_; }
    bool as_logical() const { return b_; }
    std::string_view as_text() const { return s_; }

private:
    type type_;
    std::int64_t i_ = 0;
    double r_ = 0.0;
    bool b_ = false;
    std::string_view s_;
};

// One parsed edit descriptor (control items included).
struct item {
    enum class kind : std::uint8_t {
        I, F, E, D, ES, G, L, A,         // data items
        X, T, TL, TR, literal, slash, colon, scale, sign_s, sign_sp, sign_ss, blank_mode
    };
    kind k = kind::I;
    int w = -1;  // field width, -1 when not given (A); count for X, T, TL, TR; k for scale
    int d = -1;  // decimals (F, E, D, ES, G) or minimum digits (I, -1 when not given)
    int e = -1;  // exponent digits, -1 when not given
    std::string text;  // literal text
    bool is_data() const { return k <= kind::A; }
};

// A format text parsed once, for writers that use the same format many times.
class format {
public:
    // std::nullopt when the text is no valid format.
    static std::optional<format> parse(std::string_view text);

    std::optional<std::string> write(std::span<const value> values) const;
    std::optional<std::string> write(std::initializer_list<value> values) const {
        return write(std::span<const value>(values.begin(), values.size()));
    }

    const std::vector<item>& items() const { return items_; }

private:
    std::vector<item> items_;  // repeat counts expanded
    std::size_t revert_at_ = 0;  // where output resumes when values remain at the end
    bool has_data_after_revert_ = false;
};

// Writes the values with the format text; records are joined with '\n'.
// std::nullopt when the format cannot be parsed or a value does not suit its item.
std::optional<std::string> write(std::string_view fmt, std::span<const value> values);
inline std::optional<std::string> write(std::string_view fmt, std::initializer_list<value> values) {
    return write(fmt, std::span<const value>(values.begin(), values.size()));
}

// True when the text parses as a format.
bool valid(std::string_view fmt);

}  // namespace fortran_format
