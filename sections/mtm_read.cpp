// The node grid of a .mtm file into the section data model, and the data
// coverage of its .mtd file as the station posts.
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/section_grid.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::mtm_file {

namespace {

bool is_comment(std::string_view s) {
    const char c = s.empty() ? ' ' : s[0];
    return c == '!' || c == '\\' || c == '/' || c == '"';
}

}  // namespace

void mtm_read(std::string_view sPath, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = sections::S.mod_data;
    status = 0;
    clear_model();
    const std::string SMTMFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMTMFILE);
    log_file::logtext(" ");
    log_file::logtext("Reading numerical data from");
    log_file::logtext(SMTMFILE);
    std::ifstream in(SMTMFILE, std::ios::binary);
    if (!in) {
        say({{"ERROR in opening " + SMTMFILE}});
        status = 2;
        return;
    }
    std::string raw;
    int32_t iLine = 0;
    bool bHeaderEnd = false;
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        if (raw.substr(0, std::min<std::size_t>(raw.size(), 8)).find('/') != std::string::npos) {
            bHeaderEnd = true;
            break;
        }
    }
    if (!bHeaderEnd) {
        say({{"ERROR: unexpectedly reached end of " + name, "without finding column labels."}});
        status = 1;
        return;
    }
    std::fill(mod_data.FRPM.begin(), mod_data.FRPM.end(), kMissing);
    bool bError = false;
    double dCurrent = static_cast<double>(kMissing);
    std::vector<double> v(10);
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 256));
        if (str_util::len_trim(rec) < 3) continue;
        rec = std::string(str_util::trim(rec));
        if (is_comment(rec)) continue;
        const std::string shown = rec;
        int32_t nval = 0, ist = 0;
        getcolumnr8(rec, kMissing, 10, nval, v, ist);
        if (ist != 0) {
            say({{"ERROR while reading data from line " + str_util::str_write_i4(iLine), shown}});
            bError = true;
            continue;
        }
        if (nval < 9) continue;
        const double s = v[0];
        // A node without its station belongs to no column.
        if (!(s > missing_value::DSET_ABOVE)) continue;
        if (std::fabs(s - dCurrent) > real_util::spacing(s)) {
            room_for_columns(static_cast<std::size_t>(mod_data.NM) + 1);
            if (mod_data.NM == 0) {
                mod_data.ISTNOFFSET = coordinate_offset(v[0]);
                mod_data.IXOFFSET = coordinate_offset(v[1]);
                mod_data.IYOFFSET = coordinate_offset(v[2]);
            }
            ++mod_data.NM;
            dCurrent = s;
            const auto m = static_cast<std::size_t>(mod_data.NM - 1);
            mod_data.FSM[m] = static_cast<float>(v[0] - mod_data.ISTNOFFSET);
            mod_data.FXM[m] = static_cast<float>(v[1] - mod_data.IXOFFSET);
            mod_data.FYM[m] = static_cast<float>(v[2] - mod_data.IYOFFSET);
            mod_data.FZM[m] = static_cast<float>(v[3]);
            mod_data.IJBEG[m] = mod_data.NPXL + 1;
            mod_data.NYP[m] = 0;
        }
        const auto m = static_cast<std::size_t>(mod_data.NM - 1);
        // A column takes as many nodes as the file gives it (the gridding
        // keeps no fixed room per column).
        room_for_pixels(static_cast<std::size_t>(mod_data.NPXL) + 1);
        ++mod_data.NYP[m];
        const auto p = static_cast<std::size_t>(mod_data.NPXL);
        ++mod_data.NPXL;
        mod_data.IJEND[m] = mod_data.NPXL;
        mod_data.FZPM[p] = static_cast<float>(v[3]);
        mod_data.FRPM[p] = static_cast<float>(v[8]);
        // A node without its sensitivity counts as fully sensitive.
        mod_data.FRSM[p] = nval >= 10 ? static_cast<float>(v[9]) : 100.0f;
        mod_data.FPPM[p] = 0.0f;
        mod_data.FPSM[p] = 0.0f;
    }
    if (bError) {
        clear_model();
        status = 1;
        return;
    }
    // Checks: each finding is reported, the grid is still converted.
    for (int32_t i = 0; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        for (int32_t k = mod_data.IJBEG[c]; k < mod_data.IJBEG[c] + mod_data.NYP[c]; ++k) {
            const float r = mod_data.FRPM[static_cast<std::size_t>(k - 1)];
            if (r < 1.0e-9f || r > 9.9e9f) {
                say({{"ERROR: Inversion model resistivity near (" +
                        two_decimals(static_cast<double>(mod_data.FSM[c]) + mod_data.ISTNOFFSET) + ", " +
                        two_decimals(mod_data.FZPM[static_cast<std::size_t>(k - 1)]) + ") = " + two_decimals(r) +
                        " is invalid."}});
                bError = true;
                break;
            }
        }
    }
    if (node_grid_out_of_order(say)) bError = true;
    const int32_t nyp1 = mod_data.NM >= 1 ? mod_data.NYP[0] : 0;
    nodes_to_cells(false);
    if (bError) {
        status = 1;
        return;
    }
    log_file::logtext(str_util::str_write_i4(nyp1) + " by " + str_util::str_write_i4(mod_data.NM) +
                      " array of model values input from " + name);
}

void mtd_stns(std::string_view sPath, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = sections::S.mod_data;
    status = 0;
    std::string SMTDFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMTDFILE);
    log_file::logtext(" ");
    log_file::logtext("Scanning " + std::string(str_util::trim_right(name)) + " to get data coverage.");
    mod_data.NPSTN = 0;
    if (!file_util::resolve_case(SMTDFILE)) {
        say({{"ERROR: could not find", SMTDFILE}});
        status = 1;
        return;
    }
    std::ifstream in(SMTDFILE, std::ios::binary);
    if (!in) {
        say({{"ERROR while opening", SMTDFILE}});
        status = 1;
        return;
    }
    double dPrev = static_cast<double>(kMissing);
    std::string raw;
    int32_t iLine = 0;
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 256));
        if (str_util::len_trim(rec) < 4) continue;
        rec = std::string(str_util::trim(rec));
        if (rec.substr(0, 3).find_first_of("\\/!\"") != std::string::npos) continue;
        double s = 0.0;
        if (!str_util::read_item_r8(rec, s)) {
            say({{"ERROR while reading data from line " + str_util::str_write_i4(iLine), rec}});
            continue;
        }
        if (std::fabs(s - dPrev) > 10000.0 * real_util::spacing(dPrev)) {
            dPrev = s;
            room_for_posts(static_cast<std::size_t>(mod_data.NPSTN) + 1);
            mod_data.FSPSTN[static_cast<std::size_t>(mod_data.NPSTN)] = static_cast<float>(s - mod_data.ISTNOFFSET);
            ++mod_data.NPSTN;
        }
    }
    sort_util::sort_inplace_r4(mod_data.NPSTN, mod_data.FSPSTN);
    sort_util::drop_duplicates_r4(mod_data.NPSTN, mod_data.FSPSTN);
    log_file::logtext(str_util::str_write_i4(mod_data.NPSTN) + " station numbers read from " + name);
}

}  // namespace sections::mtm_file
