// The observed-versus-calculated file (.obs): the data-block columns with
// the percentage difference of observed and calculated values.
#include "inversion_files/obs_file.h"
#include "inversion_files/files_shared.h"

#include <sstream>

namespace ivx_data {

int32_t obs_write(const control_file& cf, const std::string& sFile, const log_file::report_to& say, files::file_set* set) {
    std::ostringstream out;
    files::write_data_block(out, cf, true);
    return files::save(sFile, out.str(), "OBS_Write", say, set);
}

}  // namespace ivx_data
