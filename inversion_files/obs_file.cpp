// The observed-versus-calculated file (.obs): the data-block columns with
// the percentage difference of observed and calculated values.
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_files.h"

#include "common/str_util.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ivx_data {

int32_t obs_write(const std::string& sFile) {
    std::ostringstream out;
    for (std::size_t v = 0; v < SDATA_LABEL.size(); ++v) {
        out << (v > 0 ? "," : "") << SDATA_LABEL[v];
        if (SDATA_LABEL[v] == "TEMcalc") out << ",TEM%diff";
    }
    out << '\n' << files::origin_line(" ") << '\n';
    for (int32_t i = 0; i < NTrn; ++i) {
        const trn_rec& r = hTrn[static_cast<std::size_t>(i)];
        if (!files::written(r)) continue;
        const std::string sSounding = files::sounding_fields(r);
        for (int32_t k = 1; k <= std::min(r.NTW, MXTW); ++k) {
            const auto w = static_cast<std::size_t>(k - 1);
            const float fObs = r.FNVOBS[w];
            const float fCalc = r.FNVMOD[w];
            // A difference needs both values; a missing one would swamp it.
            std::string sDiff;
            if (is_set(fObs) && is_set(fCalc)) {
                const float fDiff = 100.0f * (fObs - fCalc) / (std::max(std::fabs(fObs), std::fabs(fCalc)) + 1.0E-8f);
                sDiff = str_util::str_write_r4(fDiff, "(ES14.5)");
            }
            out << sSounding << files::window_fields(r, k) << files::calc_field(fCalc) << ',' << sDiff << ','
                << files::ares_field(r.FAROBS[w]) << ',' << files::ares_field(r.FARMOD[w]) << '\n';
        }
    }
    return files::save(sFile, out.str(), "OBS_Write");
}

}  // namespace ivx_data
