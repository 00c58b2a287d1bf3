// Pantero's station file reader: station numbers, positions and names of a
// .stn file, for labelling station posts by name. Nested in sections: the
// shared stn_file of data_files/ is the one reader of station files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sections::stn_file {

// The module's data, held in one state object (reset() starts it afresh);
// the names below refer into it.
extern int32_t &NSTN, &MSTN;
extern std::vector<float> &FSTNS, &FSTNX, &FSTNY, &FSTNZ;  // positions less the origin
extern std::vector<std::string>& SSTNNAME;                 // 16 characters
extern int64_t &ISTNX0, &ISTNY0;                           // origin of the positions

// FLINE the survey line to keep (-1.0E32: every line). Status 0 stations
// held; 1 cancelled, nothing usable, or dropped for zero separation.
[[nodiscard]] int32_t stn_read(std::string& SSTNFILE, float FLINE);
void stn_initialize(int32_t& IERR);
// No stations held, nothing allocated: the state of program start.
void reset();
void stn_sort(int32_t& IERR);
// Name of the held station nearest to fStation (ties: the higher one).
void stn_get_sstnname(float fStation, std::string& sName, int32_t& IERR);
// Position at fStation, interpolated in station number.
void stn_get_dxyz(float fStation, double& dx, double& dy, double& dz, int32_t& IERR);

}  // namespace sections::stn_file
