// Averaged TEM data files (.avg): comment lines, "$" metadata records (at
// priority 2), column-label lines and data lines of one window each. The
// count pass lists the survey lines and counts their transients; the read
// pass reads the chosen line into sounding records, averaging repeated
// windows with weights, in nV/(A m^2).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/str_util.h"

namespace avg_file {

inline constexpr int32_t NVAR = 17;  // column variables
inline constexpr int32_t MCOL = 32;  // columns of a label line

// The variables' names, in their numbering (1-based in the maps).
extern const std::array<std::string_view, NVAR> CID;
// Old column labels and the variable names replacing them, ascending by the
// old label as blank-padded bytes; also read by the review program.
extern const std::array<str_util::alias_row, 31> CALIASAVG;

// Column maps of the current section: JCOL per column the variable (0 none),
// KCOL per variable the column (0 none), SLABEL per column the label.
struct column_maps {
    std::vector<int32_t> JCOL, KCOL;
    std::vector<std::string> SLABEL;
};

// Kinds of line: too short, "$" record, comment, label line, data line.
enum class line_class { skip, record, comment, label, data };
// Cuts the line to 256 characters, removes its leading blanks and tells its
// kind by its first characters.
line_class avg_line_class(std::string& rec);

// Maps a label line; status 1 (after the error box) when TWIN.CENTER or
// DBDT.MAG has no column.
void avg_read_labels(std::string_view SRECORD, column_maps& maps, int32_t& status);
// One data line of the count pass: bNewStn when it begins a transient,
// iRxCmp its receiver component 1..3. Status 1 when dropped.
void avg_count_data(std::string_view SRECORD, int32_t iLine, const column_maps& maps,
                    bool& bNewStn, int32_t& iRxCmp, int32_t& status);
// One data line of the read pass into the work arrays. Status 1 when
// dropped, -1 when the sounding table is full (reading stops).
void avg_read_data(std::string_view SRECORD, int32_t iLine, const column_maps& maps,
                   int32_t& status);

// The two passes. avg_count: status 0 when a line key and a transient were
// found. avg_read: status 0 when a sounding record was filled.
void avg_count(const std::string& sFile, int32_t& status);
void avg_read(const std::string& sFile, std::string_view sLineKey, int32_t& status);

// Forgets the remembered transient, the work arrays and the metadata kept
// for the read pass.
void reset();

}  // namespace avg_file
