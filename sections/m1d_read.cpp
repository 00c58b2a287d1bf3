// Layered-model tables into the section data model: every run of rows of one
// station becomes a model column and a plot column, every row a pixel.
#include <cmath>
#include <fstream>

#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "sections/m1d_file.h"
#include "sections/mod_data.h"
#include "sections/section_util.h"

namespace sections::m1d_file {

namespace {
constexpr std::string_view labels[] = {"STATION", "EAST", "NORTH", "ZINV", "RESINV",
                                       "RES0",    "RERR0", "DZW",  "RERR", "RSNS"};
constexpr int32_t MFLD = 16;
}  // namespace

void m1d_read(std::string_view sPath, int32_t& status) {
    using namespace mod_data;
    using tem_limits::MXSECTCOL;
    using tem_limits::MXSECTPIXEL;
    status = 0;
    clear_model();
    const std::string SMODFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMODFILE);
    log_file::logtext(" ");
    log_file::logtext("Reading numerical data from");
    log_file::logtext(SMODFILE);

    std::ifstream in(SMODFILE, std::ios::binary);
    if (!in) {
        log_file::sError[0] = "ERROR in opening";
        log_file::sError[1] = SMODFILE;
        log_file::logerr(2);
        status = 1;
        return;
    }

    std::vector<int32_t> KCOL = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<int32_t> JCOL = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
    std::vector<std::string> SLABEL(MFLD), SFLD(MFLD);
    bool bValid = true;
    double dCurrent = static_cast<double>(kMissing);
    int32_t iLine = 0;
    int32_t NSkipped = 0;
    std::string raw;
    auto label_of = [&](int32_t k) -> std::string {
        const int32_t c = KCOL[static_cast<std::size_t>(k - 1)];
        return c >= 1 && c <= MFLD ? SLABEL[static_cast<std::size_t>(c - 1)] : std::string();
    };
    auto field = [&](int32_t k) -> std::string_view {
        const int32_t c = KCOL[static_cast<std::size_t>(k - 1)];
        return c >= 1 && c <= MFLD ? std::string_view(SFLD[static_cast<std::size_t>(c - 1)]) : std::string_view();
    };
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        const std::string SRECORD(str_util::trim(raw.substr(0, std::min<std::size_t>(raw.size(), 256))));
        const unsigned char c0 = SRECORD.empty() ? ' ' : static_cast<unsigned char>(SRECORD[0]);
        if (c0 == '$' || c0 == '\\' || c0 == '/' || c0 == '!' || c0 == '"') continue;
        if (c0 >= 65 && c0 <= 122) {
            int32_t NFld = 0, istat = 0;
            str_util::str_column_labels(SRECORD, false, false, 10, labels, KCOL, MFLD, NFld, JCOL, SLABEL, istat,
                                        16);
            bValid = KCOL[0] >= 1 && KCOL[1] >= 1 && KCOL[2] >= 1 && KCOL[3] >= 1 && KCOL[4] >= 1;
            if (bValid) {
                log_file::logtext("Have found correct column labels, now reading numerical data.");
            } else {
                log_file::sError[0] = "ERROR: Missing expected column labels in line " + str_util::str_write_i4(iLine);
                log_file::sError[1] = str_util::cut(SRECORD, 128);
                log_file::logerr(2);
            }
            continue;
        }
        if (!bValid) continue;
        int32_t NFld = 0;
        str_util::str_parse_fld(SRECORD, MFLD, NFld, SFLD, 32);
        double DSMK = kMissing, DXMK = kMissing, DYMK = kMissing;
        float FZMK = kMissing, FRESK = kMissing;
        int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0;
        str_util::fld_to_r8(iLine, SRECORD, field(1), label_of(1), kMissing, DSMK, i1);
        str_util::fld_to_r8(iLine, SRECORD, field(2), label_of(2), kMissing, DXMK, i2);
        str_util::fld_to_r8(iLine, SRECORD, field(3), label_of(3), kMissing, DYMK, i3);
        str_util::fld_to_r4(iLine, SRECORD, field(4), label_of(4), kMissing, FZMK, i4);
        str_util::fld_to_r4(iLine, SRECORD, field(5), label_of(5), kMissing, FRESK, i5);
        // A row without its position belongs to no column (an empty line
        // would otherwise open a column at the missing value).
        if (i1 != 0 || i2 != 0 || i3 != 0 || i4 != 0) {
            ++NSkipped;
            continue;
        }
        if (NPXL >= MXSECTPIXEL) {
            log_file::sError[0] = "WARNING: More than " + str_util::str_write_i4(MXSECTPIXEL) + " points in " + name;
            log_file::sError[1] = "Remaining points will not be used.";
            log_file::logerr(2);
            break;
        }
        if (std::fabs(DSMK - dCurrent) > 0.001) {
            if (NM >= MXSECTCOL) {
                log_file::sError[0] = "WARNING: More than " + str_util::str_write_i4(MXSECTCOL) + " stations in " + name;
                log_file::sError[1] = "Remaining stations will not be used.";
                log_file::logerr(2);
                break;
            }
            if (NM == 0) {
                ISTNOFFSET = coordinate_offset(DSMK);
                IXOFFSET = coordinate_offset(DXMK);
                IYOFFSET = coordinate_offset(DYMK);
            }
            ++NM;
            dCurrent = DSMK;
            const auto m = static_cast<std::size_t>(NM - 1);
            FSM[m] = static_cast<float>(DSMK - ISTNOFFSET);
            FXM[m] = static_cast<float>(DXMK - IXOFFSET);
            FYM[m] = static_cast<float>(DYMK - IYOFFSET);
            FZM[m] = FZMK;
            FSPM[m] = FSM[m];
            FXPM[m] = FXM[m];
            FYPM[m] = FYM[m];
            NYP[m] = 0;
            IJBEG[m] = NPXL + 1;
        }
        const auto p = static_cast<std::size_t>(NPXL);
        FZPM[p] = FZMK;
        FRPM[p] = FRESK;
        FPPM[p] = 0.0f;
        FRSM[p] = 100.0f;
        FPSM[p] = 100.0f;
        ++NPXL;
        const auto m = static_cast<std::size_t>(NM - 1);
        ++NYP[m];
        IJEND[m] = NPXL;
    }
    if (NSkipped > 0)
        log_file::logtext("Skipped " + str_util::str_write_i4(NSkipped) + " rows without a station in " + name);
    NPM = NM;
    NPSTN = NM;
    for (int32_t i = 0; i < NM; ++i) FSPSTN[static_cast<std::size_t>(i)] = FSM[static_cast<std::size_t>(i)];
    if (NM >= 2) {
        log_file::logtext(str_util::str_write_i4(NM) + " stations with a total of " + str_util::str_write_i4(NPXL) +
                          " points have been read.");
    } else {
        log_file::logtext("ERROR: At least 2 stations are required.");
        NPXL = 0;
        NPM = 0;
        status = 1;
    }
}

}  // namespace sections::m1d_file
