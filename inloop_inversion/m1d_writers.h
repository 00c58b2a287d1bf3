// The in-loop program's result writers: the layered models as a step-model
// file, the smooth models as a mid-depth model file, and the observed
// against calculated values. Each file is put in place through a temporary
// file; istat 0 written, 1 nothing to write (no file made), 2 the write
// failed (reported; an existing file stays as it was).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "inloop_inversion/ivx_models.h"

namespace inloop_inversion::ivx_data {

void m1d_write_stepmodel(const std::string& sFile, int32_t& istat);
void m1d_write_smoothmodel(const std::string& sFile, int32_t& istat);

// "From MIRSO v1.00a" + sGap + "Date:DD/MM/YY" + sGap + "Time:HH:MM:SS", quoted.
std::string mirso_origin_line(std::string_view sGap);
// Puts sContent in place as sFile; a failure is reported in sRoutine's name and gives 2.
int32_t save_file(const std::string& sFile, const std::string& sContent, std::string_view sRoutine);

}  // namespace inloop_inversion::ivx_data

namespace inloop_inversion::obs_file {

void obs_write(const std::string& sFile, int32_t n, std::span<const ivx_data::hm1d> records, int32_t& istat);

}  // namespace inloop_inversion::obs_file
