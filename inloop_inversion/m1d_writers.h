// The in-loop program's result writers: the layered models as a step-model
// file, the smooth models as a mid-depth model file, and the observed
// against calculated values. Each file is put in place through a temporary
// file; istat 0 written, 1 nothing to write (no file made), 2 the write
// failed (reported; an existing file stays as it was). Given a set, a writer
// only adds its file to it, and commit_set writes the set's files together.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "inloop_inversion/ivx_models.h"
#include "inversion_files/files_shared.h"

namespace inloop_inversion::ivx_data {

using file_set = ::ivx_data::files::file_set;

void m1d_write_stepmodel(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, int32_t& istat, file_set* set = nullptr);
void m1d_write_smoothmodel(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, int32_t& istat);

// "From MIRSO v1.00a" + sGap + "Date:DD/MM/YY" + sGap + "Time:HH:MM:SS", quoted.
std::string mirso_origin_line(std::string_view sGap);
// Puts sContent in place as sFile (with a set: adds it to the set, 0); a
// failure is reported in sRoutine's name and gives 2.
int32_t save_file(const std::string& sFile, const std::string& sContent, std::string_view sRoutine,
                  file_set* set = nullptr);
// Writes the files of the set, all or none; a failure is reported as
// save_file reports it, with the note that none of them was replaced, and
// gives 2.
int32_t commit_set(::ivx_data::control_file& cf, file_set& set);

}  // namespace inloop_inversion::ivx_data

namespace inloop_inversion::obs_file {

void obs_write(::ivx_data::control_file& cf, const std::string& sFile, int32_t n, std::span<const ivx_data::hm1d> records, int32_t& istat,
               ivx_data::file_set* set = nullptr);

}  // namespace inloop_inversion::obs_file
