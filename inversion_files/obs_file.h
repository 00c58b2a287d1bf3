// The observed-versus-calculated file (.obs) of a control file's soundings:
// the data-block columns with the percentage difference of observed and
// calculated values.
#pragma once

#include <cstdint>
#include <string>

#include "common/log_file.h"
#include "inversion_files/ivx_data.h"

namespace ivx_data {

// The writer given a set only adds its file to it (files::commit writes the
// set); status as files::save.
[[nodiscard]] int32_t obs_write(const control_file& cf, const std::string& sFile, const log_file::report_to& say,
                                files::file_set* set = nullptr);

}  // namespace ivx_data
