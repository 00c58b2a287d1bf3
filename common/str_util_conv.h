// str_util: number writers, special conversions (bearings, lengths, line
// names, versions, pitch, clock times, NMEA fields, dates, GPS time) and the
// fuzzy text distance. Part of module str_util; included by common/str_util.h.
//
// Writers return the text without filler blanks: at most 16 characters,
// "*" for a missing value or a value that cannot be written. The real
// writers format through fortran_format (common/fortran_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace str_util {

// ---------------------------------------------------------------- writers

// A real written with a Fortran format ("(F12.3)", "(1P,G14.4E1)") and
// compacted: left-adjusted, trailing decimal zeros removed ("12.5", "100",
// "0.25", "1.0000E-5"). Missing (at or below -9.9E31) and NaN give "*", and
// so does a format that fails or a text longer than 16 characters.
std::string str_write_r4(float value, std::string_view sformat);
std::string str_write_r8(double value, std::string_view sformat);

// Removes trailing zeros of the decimal part of a number text, and a point
// left trailing ("12.500" -> "12.5", "12." -> "12", "-0.000" -> "-0"); texts
// with an exponent or without a point stay. The result is left-adjusted and
// has the length of the argument.
std::string str_trim0(std::string_view snumber);

// Coordinates: three decimals below 1.0E8 in magnitude, else exponent form.
std::string str_write_xyzr4(float value);
std::string str_write_xyzr8(double value);

// Integers in as few characters as they need; "*" at or below -2147483646
// (4-byte) or -9223372036854775807 (8-byte), and for more than 16 characters.
std::string str_write_i4(std::int32_t value);
// As str_write_i4, with two digits for -9 to 99 ("05", "-5", "42").
std::string str_write_i4f22(std::int32_t value);
std::string str_write_i8(std::int64_t value);

// "Yes" or "No".
std::string str_write_l4(bool value);

// An azimuth in degrees as a quadrant bearing with two-digit degrees ("N45E",
// "N05E", "S45W") or a compass word ("North" up to half a degree past a
// multiple of 90); azimuths outside 0..360 as the nearest whole number.
std::string str_write_brg(float azimuth);

// A pitch angle as "Up", "Hrz", "Down" (within half a degree) or whole degrees.
std::string str_write_pitch(float angle);

// Decimal degrees as degrees and minutes, dddmm.mmmmmm ("1230.000000");
// a negative value carries a leading "-" ("-030.000000"); "*" beyond +-360.
std::string str_write_nmea_r8deg(double degrees);

// ---------------------------------------------------------------- fuzzy match

// Restricted edit distance (optimal string alignment) of two texts, letter
// case and trailing blanks ignored; 0 when either text is blank.
std::int32_t istr_fuzzy_match(std::string_view str1, std::string_view str2);

}  // namespace str_util
