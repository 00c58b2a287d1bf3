// Pantero's station file reader: station numbers, positions and names of a
// .stn file, for labelling station posts by name. Nested in sections: the
// shared stn_file of data_files/ is the one reader of station files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "sections/store_fwd.h"

namespace sections::stn_file {

// The module's data, held in one state object (reset() starts it afresh);
// the names below refer into it.
// The stations held, and where the last name lookup found its bracket: the
// stn_file part of Pantero's store (S.stn_file).
struct data {
    int32_t NSTN = 0, MSTN = 0;
    std::vector<float> FSTNS, FSTNX, FSTNY, FSTNZ;  // positions less the origin
    std::vector<std::string> SSTNNAME;              // 16 characters
    int64_t ISTNX0 = 0, ISTNY0 = 0;                 // origin of the positions
    int32_t jBracket = 1;
};

// FLINE the survey line to keep (-1.0E32: every line). Status 0 stations
// held; 1 cancelled, nothing usable, or dropped for zero separation.
[[nodiscard]] int32_t stn_read(sections::store& S, std::string& SSTNFILE, float FLINE);
void stn_initialize(sections::store& S, int32_t& IERR);
// No stations held, nothing allocated: the state of program start.
void stn_sort(sections::store& S, int32_t& IERR);
// Name of the held station nearest to fStation (ties: the higher one).
void stn_get_sstnname(sections::store& S, float fStation, std::string& sName, int32_t& IERR);
// Position at fStation, interpolated in station number.
void stn_get_dxyz(sections::store& S, float fStation, double& dx, double& dy, double& dz, int32_t& IERR);

}  // namespace sections::stn_file
