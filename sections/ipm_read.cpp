// The node mesh of a .ipm file, within the station range of its .ipd data,
// into the section data model: checked, then turned into cell-centred plot
// columns between neighbouring node columns.
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "sections/ipm_file.h"
#include "sections/mod_data.h"
#include "sections/section_grid.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::ipm_file {

namespace {

std::string f10_2(double v) { return fortran_format::write("(F10.2)", {v}).value_or("*"); }

}  // namespace

void ipd_extent(std::string_view sPath, float& fStnMin, float& fStnMax, int32_t& status, const log_file::report_to& say) {
    status = 0;
    std::string SIPDFILE = file_util::sibling_name(str_util::trim_right(sPath), ".IPD");
    log_file::logtext(" ");
    log_file::logtext("Scanning " + std::string(str_util::trim_right(short_name(SIPDFILE))) + " to get data coverage.");
    if (!file_util::resolve_case(SIPDFILE)) {
        say({{"ERROR: could not find ", SIPDFILE}});
        status = 1;
        return;
    }
    std::ifstream in(SIPDFILE, std::ios::binary);
    if (!in) {
        say({{"ERROR=1 while opening", SIPDFILE}});
        status = 1;
        return;
    }
    fStnMin = 1.0e30f;
    fStnMax = -1.0e30f;
    std::string raw;
    while (record_reader::read_record(in, raw)) {
        const std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 128));
        if (str_util::len_trim(rec) < 4) continue;
        if (rec.substr(0, 2).find_first_of("!\\/\"") != std::string::npos) continue;
        float s = 0.0f;
        if (!str_util::read_item_r4(rec, s)) continue;
        fStnMin = std::min(fStnMin, s);
        fStnMax = std::max(fStnMax, s);
    }
}

void ipm_read(std::string_view sPath, float fStnMin, float fStnMax, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = sections::S.mod_data;
    status = 0;
    clear_model();
    const std::string SIPMFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SIPMFILE);
    log_file::logtext(" ");
    log_file::logtext("Reading model section from");
    log_file::logtext(SIPMFILE);
    std::ifstream in(SIPMFILE, std::ios::binary);
    if (!in) {
        say({{"ERROR=2 while opening", SIPMFILE}});
        status = 2;
        return;
    }
    std::fill(mod_data.FRPM.begin(), mod_data.FRPM.end(), kMissing);
    double dPrev = static_cast<double>(kMissing);
    int32_t iLine = 0;
    int32_t NSkipped = 0;
    bool bError = false;
    std::vector<double> v(14);
    std::string raw;
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 256));
        if (str_util::len_trim(rec) < 2) continue;
        rec = std::string(str_util::trim(rec));
        const auto c0 = static_cast<unsigned char>(rec.empty() ? ' ' : rec[0]);
        if (c0 == '\\' || c0 == '/' || c0 == '!' || c0 == '"' || (c0 >= 65 && c0 <= 122)) continue;
        const std::string shown = rec;
        int32_t nval = 0, ist = 0;
        getcolumnr8(rec, kMissing, 14, nval, v, ist);
        if (ist != 0) {
            bError = true;
            say({{"ERROR while reading data from line " + str_util::str_write_i4(iLine), shown}});
            continue;
        }
        // A line without its resistivity is no node; missing sensitivities
        // and IP are missing values, never the previous line's.
        if (nval < 11) {
            ++NSkipped;
            continue;
        }
        for (int32_t k = nval; k < 14; ++k) v[static_cast<std::size_t>(k)] = kMissing;
        const double s = v[0];
        // A node without its station belongs to no column.
        if (!(s > missing_value::DSET_ABOVE)) {
            ++NSkipped;
            continue;
        }
        if (s < static_cast<double>(fStnMin) || s > static_cast<double>(fStnMax)) continue;
        const bool bNew = std::fabs(s - dPrev) > real_util::spacing(s);
        room_for_pixels(static_cast<std::size_t>(mod_data.NPXL) + 1);
        if (bNew) {
            room_for_columns(static_cast<std::size_t>(mod_data.NM) + 1);
            dPrev = s;
            if (mod_data.NM == 0) {
                mod_data.ISTNOFFSET = coordinate_offset(v[0]);
                mod_data.IXOFFSET = coordinate_offset(v[1]);
                mod_data.IYOFFSET = coordinate_offset(v[2]);
            }
            ++mod_data.NM;
            const auto m = static_cast<std::size_t>(mod_data.NM - 1);
            mod_data.FSM[m] = static_cast<float>(v[0] - mod_data.ISTNOFFSET);
            mod_data.FXM[m] = static_cast<float>(v[1] - mod_data.IXOFFSET);
            mod_data.FYM[m] = static_cast<float>(v[2] - mod_data.IYOFFSET);
            mod_data.FZM[m] = static_cast<float>(v[3]);
            mod_data.FSPM[m] = mod_data.FSM[m];
            mod_data.IJBEG[m] = mod_data.NPXL + 1;
            mod_data.NYP[m] = 0;
        }
        const auto m = static_cast<std::size_t>(mod_data.NM - 1);
        ++mod_data.NYP[m];
        const auto p = static_cast<std::size_t>(mod_data.NPXL);
        ++mod_data.NPXL;
        mod_data.IJEND[m] = mod_data.NPXL;
        mod_data.FZPM[p] = static_cast<float>(v[3]);
        mod_data.FRPM[p] = static_cast<float>(v[10]);
        mod_data.FRSM[p] = static_cast<float>(v[11]);
        mod_data.FPPM[p] = static_cast<float>(v[12]);
        mod_data.FPSM[p] = static_cast<float>(v[13]);
    }
    if (NSkipped > 0)
        log_file::logtext("Skipped " + str_util::str_write_i4(NSkipped) + " rows without a station or a resistivity in " + name);
    if (bError) {
        clear_model();
        status = 1;
        return;
    }
    for (int32_t i = 0; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        for (int32_t k = mod_data.IJBEG[c]; k < mod_data.IJBEG[c] + mod_data.NYP[c]; ++k) {
            const auto p = static_cast<std::size_t>(k - 1);
            const bool badR = !(mod_data.FRPM[p] >= 1.0e-4f && mod_data.FRPM[p] <= 1.0e6f);
            const bool badP = !(mod_data.FPPM[p] >= -3141.0f && mod_data.FPPM[p] <= 3141.0f);
            if (badR || badP) {
                say({{std::string(badR ? "ERROR: Model resistivity near (" : "ERROR: Model IP value near (") +
                        f10_2(static_cast<double>(mod_data.FXM[c]) + mod_data.IXOFFSET) + "," + f10_2(mod_data.FZPM[p]) + ") =" +
                        f10_2(badR ? mod_data.FRPM[p] : mod_data.FPPM[p]) + " is invalid."}});
                bError = true;
                break;
            }
        }
    }
    if (node_grid_out_of_order(say)) bError = true;
    if (bError) {
        clear_model();
        status = 1;
        return;
    }
    const int32_t nyp1 = mod_data.NM >= 1 ? mod_data.NYP[0] : 0;
    nodes_to_cells(true);
    mod_data.NPSTN = mod_data.NM >= 1 ? (mod_data.NM - 1) / 2 + 1 : 0;
    room_for_posts(static_cast<std::size_t>(mod_data.NPSTN));
    for (int32_t k = 0; k < mod_data.NPSTN; ++k) mod_data.FSPSTN[static_cast<std::size_t>(k)] = mod_data.FSM[static_cast<std::size_t>(2 * k)];
    log_file::logtext(str_util::str_write_i4(nyp1) + " by " + str_util::str_write_i4(mod_data.NM) +
                      " array of model values input from " + name);
}

}  // namespace sections::ipm_file
