// Numbers as text and back, the same under every locale: the decimal point
// is always '.'. The process locale may have a decimal comma (Qt's
// application object takes it from the environment), and printf, strtod and
// their kin follow it; these do not. The suite's number formatter
// (common/fortran_format.h) takes its digits from here.
#pragma once

#include <string>
#include <string_view>

namespace kit::render {

// printf's "%.*f": decimals (0 or more) after the point.
std::string fixed_text(double v, int decimals);
// printf's "%.*e": one digit, the point, decimals more, "e" and the exponent
// (at least two digits).
std::string scientific_text(double v, int decimals);
// printf's "%.*G": digits significant digits (at least 1), trailing zeros
// dropped, exponent form ("1.5E+08") outside 1E-4 to 10**digits.
std::string general_text(double v, int digits);

// The whole text as a number in C's syntax (strtod's, with '.' for the
// point); false when anything of the text is left over, it holds none, or
// the number is too large for the type (one too small reads as 0 or the
// nearest the type holds).
bool read_double(std::string_view text, double& v);
bool read_float(std::string_view text, float& v);

}  // namespace kit::render
