// The pixels of the section inside the plot window as a comma-separated
// table beside the model file, for outside gridding and mapping programs.
#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections {

// Builds the whole table in memory, one row for each pixel inside the window, and hands it over
// for writing in one piece. IERROR is 2 when that fails, otherwise 0.
void csv_export(sections::store& S, std::string_view sPath, int32_t& IERROR) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    IERROR = 0;
    const std::string SMODFILE(str_util::trim_right(sPath));
    const auto iext = static_cast<std::size_t>(file_util::index_fext(SMODFILE));
    // The old extension moves into the name: with iext at the dot, line5.mod gives line5_mod.csv,
    // so models that differ only in extension get separate tables.
    const std::string ext = iext + 1 < SMODFILE.size() ? SMODFILE.substr(iext + 1, 4) : std::string();
    const std::string sCsv = SMODFILE.substr(0, iext) + "_" + ext + ".csv";
    export_log(S, "Placing model section data in ", sCsv, {}, export_path::name);

    // The rows below are put together in this order of columns.
    std::string out = "East,North,Elevation,XPixel,Station,Line,ResInv,log10(ResInv),IP_Inv\n";
    const std::string sLine(str_util::trim_right(S.plt_text.SLINENAME));
    for (int32_t j = 0; j < mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        // Written as a negated test so that a position that is not a number is skipped too.
        if (!(mod_data.FHPM[c] >= plt_limits.FHLEFT && mod_data.FHPM[c] <= plt_limits.FHRIGHT) || mod_data.IJEND[c] < mod_data.IJBEG[c]) continue;
        // The offset is added in double precision, as a 4-byte sum would lose digits of large
        // coordinates.
        const double east = static_cast<double>(pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FXM, mod_data.FSPM[c])) + mod_data.IXOFFSET;
        const double north = static_cast<double>(pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FYM, mod_data.FSPM[c])) + mod_data.IYOFFSET;
        const double stn = static_cast<double>(mod_data.FSPM[c]) + mod_data.ISTNOFFSET;
        // These parts are the same for the whole column; only the elevation between them and the
        // values after them change by pixel.
        const std::string head = str_util::str_write_xyzr8(east) + "," + str_util::str_write_xyzr8(north) + ",";
        const std::string mid = "," + str_util::str_write_xyzr4(mod_data.FHPM[c]) + "," + str_util::str_write_xyzr8(stn) +
                                "," + sLine + ",";
        for (int32_t k = mod_data.IJBEG[c]; k <= mod_data.IJEND[c]; ++k) {
            // Pixel numbers count from 1.
            const auto p = static_cast<std::size_t>(k - 1);
            if (!(mod_data.FZPM[p] >= plt_limits.FELVMIN && mod_data.FZPM[p] <= plt_limits.FELVMAX)) continue;
            const float r = mod_data.FRPM[p];
            // The logarithm exists only for a positive value that is set; other pixels show "*".
            const std::string lg = r > 0.0f && is_set(r) ? str_util::str_write_r4(std::log10(r), "(F12.4)") : "*";
            out += head + str_util::str_write_xyzr4(mod_data.FZPM[p]) + mid + str_util::str_write_r4(r, "(1P,G12.4)") + "," +
                   lg + "," + str_util::str_write_r4(mod_data.FPPM[p], "(F12.2)") + "\n";
        }
    }
    if (put_export_file(S, sCsv, out, "ERROR in opening") != 0) IERROR = 2;
}

}  // namespace sections
