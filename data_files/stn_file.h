// Station location files (.stn): station number, easting, northing and
// elevation per line, optionally more columns, with label lines naming the
// columns. One reader takes the file in one pass into its rows; each program
// keeps what it needs of them (the front end below, the review program's
// station store in review_plots, the section program's station names in
// sections).
//
// The file: lines cut at 128 characters and left-adjusted; a first character
// "$", "\", "/", "!" or a double quote makes a comment; a first character of
// code 65 to 122 a label line, which replaces the column map of the lines
// after it (or, missing a required column, makes them be ignored until the
// next good label line); any other line is data. Before any label line the
// columns are station, easting, northing and elevation.
#pragma once

#include "common/text_encoding.h"
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/column_spec.h"

namespace stn_file {

// ---- the one reader ----

// The columns a station file can have, in the order their labels are matched
// (each takes the leftmost free label that contains its word).
enum column : std::size_t {
    cStation, cEast, cNorth, cElev, cHeading, cPitch, cRoll, cName, cLine, cDepth, cMuxBox, cElectrode, nColumns
};
// The columns of a station file, described once for every program that
// reads one: the word a label must contain (upper case; also the label and
// the name of the column in messages before any label line), the four
// required ones, which are also the fixed layout of a file without labels,
// and how each field is read (8-byte reals; STN.NAME as text, MUXBOX and
// ELECTRODE as integers).
const column_spec::kind& columns();
// The words the range messages give the four required columns.
inline constexpr std::array<std::string_view, 4> kRangeWord{"Station", "Easting", "Northing", "Elevation"};

// What a program reads of a station file.
struct layout {
    // The columns it maps; the first four are always mapped.
    std::bitset<nColumns> columns{0b1111};
    // Columns read as 4-byte reals (the others as 8-byte reals; MUXBOX and
    // ELECTRODE as integers, STN.NAME as text of 16 characters).
    std::bitset<nColumns> four_byte;
    // Columns of a label line and fields of a data line taken at most.
    int32_t max_fields = 8;
    // Lines shorter than this (trailing blanks not counted) are skipped.
    std::size_t min_length = 3;
    // Messages of an unreadable field name its column by the label upper-cased
    // (else as written); before any label line by the column's word.
    bool upcase_labels = false;
};

// The columns of the description as a program reads them (layout): those it
// maps, in the description's order, with its field types, field count and
// message labels. A column added to the description is added for every
// program whose layout maps it.
column_spec::kind columns(const layout& how);

// A data line whose mapped columns all read.
struct row {
    int32_t record = 0;  // line number, from 1
    std::string text;    // the line, left-adjusted
    // Each mapped column's value as the file gives it: station and line
    // numbers without unit, positions, elevation and depth in the file's
    // length unit, heading, pitch and roll in degrees.
    std::array<double, nColumns> value{};
    std::bitset<nColumns> mapped;  // the columns of the line's column map
    std::string name;              // STN.NAME when mapped
};
// A label line: its columns, and whether the four required ones are there.
struct labels {
    int32_t record = 0;
    std::string text;
    std::bitset<nColumns> mapped;
    bool valid = false;
};
using entry = std::variant<row, labels>;

struct [[nodiscard]] table {
    // 0 read to its end; 1 the file could not be opened; 2 a read failed at
    // line failed_line (the entries before it are kept);
    // 3 refused, its text of an encoding no reader takes (kind).
    int32_t status = 0;
    int32_t failed_line = 0;
    std::vector<entry> entries;  // in file order
    text_encoding::encoding kind = text_encoding::encoding::plain;
};

// Reads the file once. A field that cannot be read drops its line after the
// three-line message of the number reader to `report`; a blank or "*" one
// drops it silently. A line with more fields than the columns of its label
// line (four before any) is dropped with a message naming it: a thousands
// separator or a decimal comma has split one of its numbers.
table read_table(const std::string& sPath, const layout& how, const log_file::report_to& report);

// The first of station, easting, northing and elevation whose magnitude
// exceeds 1.0E12 (cStation..cElev), nColumns when none does.
std::size_t out_of_range(const row& r);
// "ERROR: |Station|=|value| > 1.0E12 on <file> line <n>", the value in the
// number form given ("(G12.5)").
std::string range_message(const row& r, std::size_t col, std::string_view sNumberForm, std::string_view sFile);

// ---- the front end's station points ----

// Reads SSTNFILE (chosen in the selector when it does not exist). The four
// vectors get NSTN points, every point of the file (a long line is not cut
// short, which would leave the positions beyond it to be made up), ascending
// by station. FSTNAZM
// (degrees clockwise from north, first to last point) and FSTNSCALE (median
// distance per station-number unit) are -1.0E32 when they cannot be had.
// The points are station (DSS, no unit), east, north and elevation (DXS,
// DYS, DZS, in the file's length unit). Status 0, or 1 when no point is
// returned (3 when the file's text is refused). Its notes for the log, errors and warnings go to `report` as
// they arise; of the points out of range, too close or listed twice only
// the first is for the box, the later ones for the error file only.
[[nodiscard]] int32_t stn_read(std::string& SSTNFILE, int32_t& NSTN, std::vector<double>& DSS,
                               std::vector<double>& DXS, std::vector<double>& DYS, std::vector<double>& DZS,
                               float& FSTNAZM, float& FSTNSCALE, const log_file::report_to& report);

}  // namespace stn_file
