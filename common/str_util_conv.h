// str_util: number writers, special conversions (bearings, lengths, line
// names, versions, pitch, clock times, NMEA fields, dates, GPS time) and the
// fuzzy text distance. Part of module str_util; included by common/str_util.h.
//
// Writers return the text without filler blanks: at most 16 characters,
// "*" for a missing value or a value that cannot be written. The real
// writers format through fortran_format (common/fortran_format.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"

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
// As str_write_i4, in a two-character field with a leading zero for 0 to 99
// ("05", "42"); -9 to -1 overflow that field ("**").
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

// ---------------------------------------------------------------- special conversions
//
// Status ierr as for the other conversions: -1 blank or "*" (the default),
// 0 read, 1 unreadable (the default). The fld_ forms report an unreadable
// field in the three lines of report_field_error, said to `report`.

// Blank, or holding "*" anywhere: no value given.
bool is_missing(std::string_view s);

// Azimuth in degrees from a number (returned as read, not brought into
// 0..360), a quadrant bearing with one or two degree digits ("N45E", "S5W")
// or a compass word or letter ("NORTHEAST", "West", "NE", "S").
void str_to_r4azimuth(std::string_view sazimuth, float fDefault, float& fValue, int32_t& ierr);
void fld_to_r4azimuth(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                      std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr, const log_file::report_to& report);

// Length in metres: a number with an optional unit word at its end (m,
// metre(s), meter(s); f, ft, foot, feet; any case); without one the unit is
// iunits (1 metres, 2 feet; values outside 1..2 are brought into it). Any
// other unit word is unreadable.
void str_to_r4meters(std::string_view sField, int32_t iunits, float fDefault, float& fValue,
                     int32_t& ierr);
void fld_to_r4meters(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                     std::string_view sVariable, int32_t iunits, float fDefault, float& fValue,
                     int32_t& ierr, const log_file::report_to& report);

// Line number of a line name: its digits, signs, points and slashes read as a
// number, letters dropped ("L100" 100, "L-5" -5, "10.5E" 10.5). Without any
// of those: status 1 with the default (4-byte), or the alphabet index of the
// first letter (A = 0; 0 without letters) with status 1 (8-byte). A "*" as
// first character is missing.
void str_to_r4line(std::string_view sLineName, float fDefault, float& fLineNumber, int32_t& ierr);
void str_to_r8line(std::string_view sLineName, double dDefault, double& dLineNumber,
                   int32_t& ierr);
void fld_to_r4line(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                   std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr, const log_file::report_to& report);
void fld_to_r8line(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                   std::string_view sVariable, double dDefault, double& dValue, int32_t& ierr, const log_file::report_to& report);

// Version number formed by all the digits of a version text ("5.12k" 512).
void str_to_i4version(std::string_view sVersion, int32_t iDefault, int32_t& iVersion,
                      int32_t& ierr);
void fld_to_i4version(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                      std::string_view sVariable, int32_t iDefault, int32_t& iValue,
                      int32_t& ierr, const log_file::report_to& report);

// Pitch in degrees: a number, or a word whose first letter is U (90), H (0) or D (-90).
void fld_to_r4pitch(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                    std::string_view sVariable, float fDefault, float& fValue, int32_t& ierr, const log_file::report_to& report);

// ---------------------------------------------------------------- clock time and NMEA
//
// Clock texts: hours (any number of digits), minutes 0..59 and seconds
// 0 <= s < 60, separated by colons; a leading "-" makes the whole time
// negative ("-1:30:00" is -1.5 hours).

// Decimal hours of an hh:mm:ss text or a plain number of hours.
void str_to_r8time(std::string_view sField, double dDefault, double& dValue, int32_t& ierr);
void fld_to_r8time(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                   std::string_view sVariable, double dDefault, double& dValue, int32_t& ierr, const log_file::report_to& report);
// Decimal hours of an hh:mm:ss.s text or of a plain number of seconds;
// an unreadable text is said to `say` (ierr 1).
void dhours_from_shhmmss(std::string_view sHHMMSS, double dDefault, double& dHours,
                         int32_t& ierr, const log_file::report_to& say);
// isign * (iHour + (iMin + fSec / 60) / 60).
void dhours_from_ihhmmss(int32_t isign, int32_t iHour, int32_t iMin, float fSec, double& dHours);
// Parts of the magnitude rounded to whole milliseconds (carries complete).
void dhours_to_ihhmmss(double dHours, int32_t& isign, int32_t& iHour, int32_t& iMin, float& fSec);
// "hh:mm:ss.sss" with ndigits (0..3) decimals of the seconds, cut not
// rounded; hours of 100 and more with all their digits; "-" when negative.
// Hours beyond the format give "*", said to `say`.
void dhours_to_shhmmss(double dHours, int32_t ndigits, std::string& sHHMMSS, const log_file::report_to& say);
// The number hhmmss.ss (12.5125 h gives 123045.0).
void nmea_dhhmmss_from_dhours(double dHours, double& dHHMMSS);
// The text " hhmmss.ss" (10 characters), rounded to hundredths of a second.
void nmea_shhmmss_from_dhours(double dHours, std::string& sHHMMSS);
// Decimal hours of an NMEA hhmmss.ss field (the last four digits before the
// point are minutes and seconds).
void fld_nmea_to_r8time(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                        std::string_view sVariable, double dDefault, double& dValue,
                        int32_t& ierr, const log_file::report_to& report);
// Decimal degrees of an NMEA ddmm.mmm or dddmm.mmm field; a leading "-" makes
// it negative. Fewer than one degree digit: status 1 without a report.
void fld_nmea_to_r8deg(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                       std::string_view sVariable, double dDefault, double& dValue,
                       int32_t& ierr, const log_file::report_to& report);

// ---------------------------------------------------------------- dates and GPS time
//
// Day numbers are Julian Day Numbers of the proleptic Gregorian calendar
// (2451545 is 2000-01-01); 0 and below mean no date.

// Fliegel and Van Flandern; no range checks.
int32_t jday_from_iyyyymmdd(int32_t iYYYY, int32_t imm, int32_t idd);
void jday_to_iyyyymmdd(int32_t iJDay, int32_t& iYYYY, int32_t& imm, int32_t& idd);
// Date texts m/d/y and y-m-d (either separator in both); two-digit years
// 00..69 are 2000..2069, 70..99 are 1970..1999. Month 1..12 and day 1..31,
// else unreadable. Each reader remembers the last text it read.
void jday_from_smmddyyyy(std::string_view sMMDDYYYY, int32_t iDefault, int32_t& iJDay,
                         int32_t& ierr);
void jday_from_syyyymmdd(std::string_view sYYYYMMDD, int32_t iDefault, int32_t& iJDay,
                         int32_t& ierr);
// A text with "/" is m/d/y, any other y-m-d.
void str_to_julianday(std::string_view sDate, int32_t iDefault, int32_t& iJDay, int32_t& ierr);
// "2023-07-21" and "07/21/2023"; "*" for a day number of 0 or less.
void jday_to_syyyymmdd(int32_t iJDay, std::string& sYYYYMMDD);
void jday_to_smmddyyyy(int32_t iJDay, std::string& sMMDDYYYY);
// The date as "yyyy-mm-dd" in fixed widths (I4.4, I2.2, I2.2): "2026-12-17";
// "*" for a day number below 1.
void str_write_date(std::string& sDate, int32_t iJDay);
// Forgets the remembered date texts (tests; a run starts with none).
void reset_date_memory();

// The last UTC day before each leap second (IERS Bulletin C); from the day
// after entry k GPS time is ahead of UTC by k seconds. Extend as announced.
inline constexpr std::array<int32_t, 18> JDayLeapSec = {
    2444786, 2445151, 2445516, 2446247, 2447161, 2447892, 2448257, 2448804, 2449169,
    2449534, 2450083, 2450630, 2451179, 2453736, 2454832, 2456109, 2457204, 2457754};

// GPS week (since 1980-01-06, no rollover) and seconds of the week.
// Without leap seconds:
void gps_to_jdaydhour(int32_t iWeek, int32_t isecond, int32_t& iJDay, double& dHour);
// UTC day and hours (0 <= dHour < 24) of a GPS time, and back, through the
// leap-second table (GPS - UTC = 18 s from 2017-01-01).
void gps_to_utc(int32_t iWeek, int32_t isecond, int32_t& iJDay, double& dHour);
void gps_from_utc(int32_t iJDay, double dHour, int32_t& iWeek, int32_t& isecond);

// ---------------------------------------------------------------- fuzzy match

// Restricted edit distance (optimal string alignment) of two texts, letter
// case and trailing blanks ignored; 0 when either text is blank.
std::int32_t istr_fuzzy_match(std::string_view str1, std::string_view str2);

}  // namespace str_util
