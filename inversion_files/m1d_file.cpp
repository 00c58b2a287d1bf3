// The layered-model file (.m1d): one block per sounding, a surface row and
// one row per layer, each row carrying the elevation of its layer's middle.
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_files.h"

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ivx_data {
namespace {

constexpr int32_t MFLD = 16;
constexpr std::size_t MFLDW = 32;
constexpr std::array<std::string_view, 12> SM1D_LABEL{"Station", "RxStn", "TxStn", "East", "North", "Zinv",
                                                     "ResInv", "Res0", "Rerr0", "dzW", "Rerr", "Rsns"};
constexpr std::array<std::string_view, 12> SM1D_NAME{"STATION", "RXSTN", "TXSTN", "EAST", "NORTH", "ZINV",
                                                    "RESINV", "RES0", "RERR0", "DZW", "RERR", "RSNS"};
constexpr std::array<int32_t, 3> IM1D_CHECK{1, 6, 7};

enum col : std::size_t { cStation, cRxStn, cTxStn, cEast, cNorth, cZinv, cResInv, cRes0, cRerr0, cDzW, cRerr, cRsns };

std::string layer_fields(const trn_rec& r, std::size_t j, float fZinv) {
    std::string s = str_util::str_write_r4(fZinv, "(F14.3)") + ',';
    s += str_util::str_write_r4(r.FRES[j], "(ES12.4E1)") + ',';
    s += str_util::str_write_r4(r.FRES0[j], "(ES12.4E1)") + ',';
    s += str_util::str_write_r4(r.FRERR0[j], "(F8.2)") + ',';
    s += str_util::str_write_r4(r.FDZW[j], "(F8.2)") + ',';
    s += str_util::str_write_r4(r.FRERR[j], "(F8.2)") + ',';
    s += str_util::str_write_r4(r.FRSNS[j], "(F8.2)");
    return s;
}

bool near(double a, double b) { return std::fabs(a - b) <= 0.001; }

}  // namespace

int32_t m1d_write(const std::string& sFile) {
    std::ostringstream out;
    for (std::size_t v = 0; v < SM1D_LABEL.size(); ++v) out << (v > 0 ? "," : "") << SM1D_LABEL[v];
    out << '\n' << files::origin_line("  ") << '\n';
    for (int32_t i = 0; i < NTrn; ++i) {
        const trn_rec& r = hTrn[static_cast<std::size_t>(i)];
        if (!files::written(r)) continue;
        std::string sHead;
        for (const double v : {r.DSRX, r.DRXSTN, r.DTXSTN, r.DXRX, r.DYRX}) sHead += str_util::str_write_r8(v, "(F14.3)") + ',';
        float fZ0 = static_cast<float>(r.DZRX);
        out << sHead << layer_fields(r, 0, fZ0) << '\n';
        const int32_t L = std::clamp(r.NLAYER, 0, MXLAYER);
        for (int32_t k = 1; k <= L; ++k) {
            const auto j = static_cast<std::size_t>(k - 1);
            const float fZ1 = fZ0 - r.FTHK[j];
            const float fZinv = fZ0 - 0.5f * r.FTHK[j];
            fZ0 = fZ1;
            out << sHead << layer_fields(r, j, fZinv) << '\n';
        }
    }
    return files::save(sFile, out.str(), "M1D_Write");
}

int32_t m1d_read(const std::string& sFile) {
    const std::string sName = files::name_part(sFile);
    std::vector<int32_t> KCOL{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    bool bLabels = true;
    if (NTrn < 1) return 1;
    std::string sPath = sFile;
    if (!file_util::resolve_case(sPath)) return 2;
    std::ifstream in(sPath, std::ios::binary);
    if (!in) return 2;
    log_file::logtext("Reading layered-model parameters from");
    log_file::logtext(sFile);

    double dPrev[3] = {dMissing, dMissing, dMissing};
    int32_t iCur = 0, n = 0, nBlock = 0, iLine = 0;
    float fTop = 0.0f, fZ0 = 0.0f;
    std::string sRecord;
    std::vector<std::string> sFld, sLabel;
    std::vector<int32_t> JCOL;
    while (record_reader::read_record(in, sRecord)) {
        ++iLine;
        std::string sLine;
        if (!files::take_line(sRecord, sLine)) continue;
        if (files::is_label_line(sLine)) {
            int32_t NFld = 0, istat = 0;
            str_util::str_column_labels(sLine, false, false, 12, SM1D_NAME, KCOL, MFLD, NFld, JCOL, sLabel, istat, MFLDW);
            bLabels = files::labels_found(KCOL, IM1D_CHECK, iLine, sLine);
            continue;
        }
        if (!bLabels) continue;

        int32_t NFld = 0;
        str_util::str_parse_fld(sLine, MFLD, NFld, sFld, MFLDW);
        double d[3] = {dMissing, dMissing, dMissing};
        float f[12];
        std::fill(std::begin(f), std::end(f), fMissing);
        for (std::size_t v = 0; v < 12; ++v) {
            const int32_t k = KCOL[v];
            if (k == 0) continue;
            const std::string& s = sFld[static_cast<std::size_t>(k - 1)];
            int32_t ierr = 0;
            if (v <= cTxStn) {
                str_util::fld_to_r8(iLine, sLine, s, SM1D_LABEL[v], dMissing, d[v], ierr);
            } else {
                str_util::fld_to_r4(iLine, sLine, s, SM1D_LABEL[v], fMissing, f[v], ierr);
            }
        }
        if (KCOL[cRxStn] == 0) d[cRxStn] = d[cStation];
        if (iSurveyType == 3 || iSurveyType == 4) {
            d[cTxStn] = d[cRxStn];
        } else if (KCOL[cTxStn] == 0) {
            d[cTxStn] = iSurveyType == 1 ? 1.0 : d[cRxStn];
        }
        const float fRes = std::clamp(is_set(f[cResInv]) ? f[cResInv] : 1.0E-4f, 1.0E-4f, 1.0E6f);
        const float fRes0 = is_set(f[cRes0]) ? std::clamp(f[cRes0], 1.0E-4f, 1.0E6f) : fRes;
        const float fRerr0 = is_set(f[cRerr0]) ? std::clamp(f[cRerr0], 0.1f, 9999.9f) : 500.0f;
        const float fDzW = is_set(f[cDzW]) ? std::clamp(f[cDzW], 0.01f, 100.0f) : 1.0f;
        const float fRerr = is_set(f[cRerr]) ? std::clamp(f[cRerr], 0.1f, 9999.9f) : fRerr0;
        const float fRsns = is_set(f[cRsns]) ? std::clamp(f[cRsns], 0.0f, 100.0f) : 0.0f;
        const float fZinv = f[cZinv];

        if (!near(d[0], dPrev[0]) || !near(d[1], dPrev[1]) || !near(d[2], dPrev[2])) {
            std::copy(std::begin(d), std::end(d), std::begin(dPrev));
            ++nBlock;
            const int32_t iNext = std::min(iCur + 1, NTrn);
            const auto matches = [&](int32_t i, bool bInclusive) {
                const trn_rec& r = hTrn[static_cast<std::size_t>(i - 1)];
                const double e[3] = {std::fabs(r.DSRX - d[0]), std::fabs(r.DRXSTN - d[1]), std::fabs(r.DTXSTN - d[2])};
                return bInclusive ? e[0] <= 0.001 && e[1] <= 0.001 && e[2] <= 0.001
                                  : e[0] < 0.001 && e[1] < 0.001 && e[2] < 0.001;
            };
            iCur = 0;
            if (matches(iNext, true)) {
                iCur = iNext;
            } else {
                for (int32_t i = 1; i <= NTrn; ++i) {
                    if (matches(i, false)) {
                        iCur = i;
                        break;
                    }
                }
            }
            n = 0;
            fTop = fZinv;
            fZ0 = fZinv;
            continue;
        }
        if (iCur == 0 || n >= MXLAYER) continue;
        ++n;
        const float fThk = std::clamp(2.0f * (fZ0 - fZinv), 0.1f, 99999.9f);
        fZ0 -= fThk;
        trn_rec& r = hTrn[static_cast<std::size_t>(iCur - 1)];
        const auto j = static_cast<std::size_t>(n - 1);
        r.NLAYER = n;
        r.FTHK[j] = fThk;
        r.FZDEPTH[j] = -std::fabs(fZinv - fTop);
        r.FRES[j] = fRes;
        r.FRES0[j] = fRes0;
        r.FRERR0[j] = fRerr0;
        r.FDZW[j] = fDzW;
        r.FRERR[j] = fRerr;
        r.FRSNS[j] = fRsns;
        MLayer = std::max(MLayer, n);
    }
    log_file::logtext(std::to_string(nBlock) + " layered-models read from " + sName);
    return 0;
}

}  // namespace ivx_data
