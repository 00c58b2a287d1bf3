#include "front_end/kaspero_read_model.h"

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "inversion_files/ivx_data.h"
#include "front_end/get_ares.h"

namespace kaspero_model {

namespace {

bool any_arobs_missing() {
    using namespace ivx_data;
    for (int32_t i = 0; i < NTrn; ++i) {
        const trn_rec& r = hTrn[static_cast<std::size_t>(i)];
        for (int32_t j = 0; j < r.NTW && j < MXTW; ++j)
            if (r.FAROBS[static_cast<std::size_t>(j)] < missing_value::FSET_ABOVE) return true;
    }
    return false;
}

}  // namespace

int32_t read_model(std::string& sIvxFile) {
    log_file::logtext_reset();
    int32_t iError = ivx_data::ivx_read(sIvxFile, log_file::shown);
    if (iError != 0) return iError;
    iError = ivx_data::m1d_read(file_util::sibling_name(sIvxFile, ".m1d"), log_file::shown);
    if (iError == 2) iError = 0;  // a control file without a model file is normal
    if (any_arobs_missing()) front_end::ares_math::get_ares(iError);
    return iError;
}

}  // namespace kaspero_model
