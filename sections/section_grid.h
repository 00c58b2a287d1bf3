// What the two node-grid readers (.mtm, .ipm) share: the order check and the
// node-to-cell conversion of a node grid into plot columns, and number texts
// of their messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "common/text_encoding.h"
#include "sections/store_fwd.h"

namespace sections {

// What tells the two node-mesh formats apart where they are read alike:
// the node columns in file order, one node a line (station, easting,
// northing, elevation first), a new column where the station changes.
struct node_format {
    std::size_t nShortest;  // shorter lines (trailing blanks left out) are passed over
    bool bLetterComment;    // a line beginning with a letter is a comment too
    int32_t nFields;        // fields read from a line
    int32_t nNeeded;        // a line with fewer fields is no node
    bool bCountSkipped;     // nodes left out (too few fields, no station) are counted
    // Field positions (0-based) of the resistivity, its sensitivity, the IP
    // and its sensitivity, -1 where the format has none; and what each takes
    // where the format or the line gives none.
    std::array<int32_t, 4> iValue;
    std::array<float, 4> fAbsent;
};

// How both mesh readers begin: no model held, the reading logged (sWhat,
// then the file's path), the file opened; false when it cannot be.
bool begin_node_file(sections::store& S, const std::string& SFILE, std::string_view sWhat, text_encoding::ifstream& in);
// And how they end: the size of the mesh read logged.
void log_node_array(sections::store& S, int32_t nRows, std::string_view name);

// How both scans of a mesh's data file begin: the scan logged, the file
// looked for (case-blind beside its name) and opened; false when it cannot
// be, the reader's own words for it (sNotFound, sNotOpened, then the path)
// handed to say.
bool begin_data_file(std::string& SFILE, std::string_view sNotFound, std::string_view sNotOpened,
                     text_encoding::ifstream& in, const log_file::report_to& say);

// Reads the node lines that follow in `in` (iLine the lines read so far)
// into the model's columns: nodes within fStnMin..fStnMax only. A line that
// cannot be read is handed to say ("ERROR while reading data from line")
// and makes the result true; the nodes left out are counted in NSkipped.
bool read_node_lines(sections::store& S, std::istream& in, int32_t& iLine, const node_format& f, float fStnMin, float fStnMax,
                     int32_t& NSkipped, const log_file::report_to& say);

// Hands say the message `bad` gives the first node of each column whose
// values it finds invalid (column and pixel 0-based); whether any was.
bool invalid_nodes(sections::store& S, const std::function<std::string(std::size_t column, std::size_t pixel)>& bad,
                   const log_file::report_to& say);

// Turns node columns 1..NM of mod_data into NM - 1 plot columns midway
// between neighbours: elevations become cell centres, values those of the
// node above (bIP: IP values too). A pair of columns of unequal length uses
// the rows both hold. Sets NPM and NPXL.
void nodes_to_cells(sections::store& S, bool bIP);

// Hands say a message for each node column whose station does not increase
// and each row whose elevation does not fall within a column; whether any
// was found.
bool node_grid_out_of_order(sections::store& S, const log_file::report_to& say);

// Puts model columns 1..NM in increasing station order, as a user draws a
// line, whichever end the file began at or however its soundings were
// listed; each column's pixels move with it, and the offsets become those
// of the new first column. Columns of one station keep their file order.
// For columns read as they stand in the file (before nodes_to_cells).
void order_columns(sections::store& S);

// A number with two decimals and no leading blanks.
std::string two_decimals(double value);

}  // namespace sections
