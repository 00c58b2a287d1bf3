// The optional station location file (.stn) beside a data file: station
// number, easting, northing, elevation per line, with optional label lines
// naming the columns. Points come back sorted by station, without repeats,
// with the line's azimuth and its median distance per station number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stn_file {

// Reads SSTNFILE (chosen in the selector when it does not exist). The four
// vectors get NSTN points, every point of the file (a long line is not cut
// short, which would leave the positions beyond it to be made up), ascending
// by station. FSTNAZM
// (degrees clockwise from north, first to last point) and FSTNSCALE (median
// distance per station-number unit) are -1.0E32 when they cannot be had.
// ierr 0, or 1 when no point is returned.
void stn_read(std::string& SSTNFILE, int32_t& NSTN, std::vector<double>& DSS,
              std::vector<double>& DXS, std::vector<double>& DYS, std::vector<double>& DZS,
              float& FSTNAZM, float& FSTNSCALE, int32_t& ierr);

}  // namespace stn_file
