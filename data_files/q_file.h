// Raw dB/dt data files (.q): a header, a column-header line starting "IIX",
// fixed-column data lines (type 2: station, window centre in ms, z value in
// uV/A), and a "9999.0" end line. Every value is the vertical component;
// soundings change with the station. Two passes: count, then read.
#pragma once

#include <cstdint>
#include <string>

namespace q_file {

// Counts the soundings and sets the one-entry line list of tmp_data.
// Status 0 when at least one sounding was counted, else 1.
void q_count(const std::string& SQFILE, int32_t& status);
// Fills hTrn[0..NTrn) in nV/(A m^2) through the z coil area and station
// scaling of tmp_data; sets the TEM unit to nV/Am2. Status 0 when at least
// one sounding was read, else 1.
void q_read(const std::string& SQFILE, int32_t& status);

}  // namespace q_file
