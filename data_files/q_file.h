// Raw dB/dt data files (.q): a header, a column-header line starting "IIX",
// fixed-column data lines (type 2: station, window centre in ms, z value in
// uV/A), and a "9999.0" end line. Every value is the vertical component;
// soundings change with the station. Two passes: count, then read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace q_file {

// One data record, "(I2,2F8.0,F12.0)": window type, station, window centre
// (ms) and value. Blanks inside a field are ignored, a blank field is 0.
struct q_data_line {
    int32_t type = 0;
    double station = 0.0;
    float centre = 0.0f;
    float value = 0.0f;
};
// nullopt when a field cannot be read.
std::optional<q_data_line> q_parse_line(const std::string& line);
// "9999.0" in columns 1-10: the end of the data (in a header).
bool q_end_header(const std::string& line);
// The same among data records, where a record of type 1 or 2 is never the end.
bool q_end_data(const std::string& line);

// Counts the soundings and sets the one-entry line list of tmp_data.
// Status 0 when at least one sounding was counted, else 1.
void q_count(const std::string& SQFILE, int32_t& status);
// Fills hTrn[0..NTrn) in nV/(A m^2) through the z coil area and station
// scaling of tmp_data; sets the TEM unit to nV/Am2. Status 0 when at least
// one sounding was read, else 1.
void q_read(const std::string& SQFILE, int32_t& status);

}  // namespace q_file
