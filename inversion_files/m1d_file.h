// The layered-model file (.m1d) of a control file's soundings: one block
// per sounding, a surface row and one row per layer.
#pragma once

#include <cstdint>
#include <string>

#include "common/log_file.h"
#include "inversion_files/ivx_data.h"

namespace ivx_data {

// Status 0 read, 1 no sounding records, 2 no such file (nothing said: a
// control file without models is no fault) or one that could not be opened
// (named to say with the system's reason), 3 a file whose text is refused
// (named to say). Every layer of a
// model is written; the column Seen marks with 0 the layers below the
// deepest one the data see (NLSEEN), which readers that draw leave out. A
// file without the column counts every layer as seen. The writer given a
// set only adds its file to it (files::commit writes the set).
[[nodiscard]] int32_t m1d_read(control_file& cf, const std::string& sFile, const log_file::report_to& say);
[[nodiscard]] int32_t m1d_write(const control_file& cf, const std::string& sFile, const log_file::report_to& say,
                                files::file_set* set = nullptr);

}  // namespace ivx_data
