// The control file as a whole: its data block, reading and writing.
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_files.h"

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ivx_data {
namespace {

using namespace files;

// The values of one data line, by column.
struct row {
    double d[6] = {};
    float f[16] = {};
    int32_t w[3] = {};
};

// The values of a data line in column order (an unreadable field is
// reported as it comes); absent receiver and transmitter stations are
// derived from the station and the survey type.
row values(const column_spec::reader& rd) {
    row r;
    for (std::size_t v = 0; v < data_columns().columns.size(); ++v) {
        if (v <= cTxStn) {
            r.d[v] = rd.r8(v);
        } else if (v >= cWgtX && v <= cWgtZ) {
            r.w[v - cWgtX] = rd.i4(v);
        } else {
            r.f[v] = rd.r4(v);
        }
    }
    if (!rd.has(cRxStn)) r.d[cRxStn] = r.d[cStation];
    if (!rd.has(cTxStn)) r.d[cTxStn] = iSurveyType == 1 ? TxStn : r.d[cRxStn];
    return r;
}

}  // namespace

int32_t ivx_data_read(std::istream& in, const std::string& sFile) {
    int32_t status = 0;
    NTrn = 0;
    MTW = 0;
    fTWRatio = 1.0f;
    const std::string sName = files::name_part(sFile);
    // A file without a label line is read in the fixed layout.
    column_spec::reader rd(data_columns());

    status = ivx_allocate_htrn(NumStn);
    if (status != 0) return status;

    log_file::logtext("Reading TEM data from");
    log_file::logtext(sFile);

    int32_t nRec = 0;
    double dTxPrev = dMissing, dRxPrev = dMissing;
    int32_t iLine = 0;
    int32_t nWindowDrops = 0;
    std::string sRecord, sLine;
    while (record_reader::read_record(in, sRecord)) {
        ++iLine;
        const column_spec::line_type type = column_spec::classify(rd.spec(), sRecord, sLine);
        if (type == column_spec::line_type::skip) continue;
        if (type == column_spec::line_type::labels) {
            rd.take_labels(sLine, iLine);
            continue;
        }
        if (!rd.ready()) continue;
        rd.take_row(sLine, iLine);
        row r = values(rd);

        // The transmitter of a sounding depends on the survey type.
        double& dTx = r.d[cTxStn];
        const double dRx = r.d[cRxStn];
        if (iSurveyType == 1) {
            // A row without its transmitter ("*") names none: the namelist
            // keeps the one read before, or every sounding would be left out
            // of the next write.
            if (is_set(dTx)) TxStn = dTx;
        } else if (iSurveyType == 3 || iSurveyType == 4) {
            dTx = dRx;
        }
        float& fWidth = r.f[cTWwidth];
        float& fErr = r.f[cTEMerr];
        float& fObs = r.f[cTEMobs];
        float& fCalc = r.f[cTEMcalc];
        const float fCentre = r.f[cTWcenter];
        if (!is_set(r.d[cStation]) || !is_set(dRx) || !is_set(dTx) || !(fWidth >= 0.0f) || !is_set(fObs) ||
            !(fErr >= 0.0f) || !(fCentre > 0.0f))
            continue;

        fWidth = std::max(1.0E-4f, std::min(fWidth, fCentre + 0.001f));
        fErr = std::max(0.1f, std::min(fErr, 9999.9f));
        if (iTemUnit == 1) {
            // uV/A to nV/Am2 through the receiver area; calculated values are
            // converted with the observed ones so that both stay comparable.
            fObs = 1000.0f * fObs / RxArea;
            if (is_set(fCalc)) fCalc = 1000.0f * fCalc / RxArea;
        }

        const bool bNew = std::fabs(dTx - dTxPrev) > 0.001 || std::fabs(dRx - dRxPrev) > 0.001;
        dTxPrev = dTx;
        dRxPrev = dRx;
        if (bNew) {
            if (nRec >= MTrn) {
                log_file::sError[0] = "IVX_Data_Read.WARNING: More than " + std::to_string(MTrn) +
                                      " soundings at line " + std::to_string(iLine);
                log_file::sError[1] =
                    "Tx.Stn=" + str_util::str_write_r8(dTx, "(F14.3)") + ", Rx.Stn=" + str_util::str_write_r8(dRx, "(F14.3)");
                log_file::sError[2] = "Excess data will be dropped.";
                log_file::logerr(3);
                break;
            }
            ++nRec;
            trn_rec& t = hTrn[static_cast<std::size_t>(nRec - 1)];
            t.NTW = 0;
            t.DSRX = r.d[cStation];
            t.DXRX = r.d[cEast];
            t.DYRX = r.d[cNorth];
            t.DZRX = r.d[cElevation];
            t.DRXSTN = dRx;
            t.DTXSTN = dTx;
        }

        trn_rec& t = hTrn[static_cast<std::size_t>(nRec - 1)];
        if (t.NTW >= MXTW) {
            // The first dropped window of a read is shown, later ones only logged.
            log_file::sError[0] = "IVX_Data_Read.WARNING: more than 128 time windows for Tx.Stn=" +
                                  str_util::str_write_r8(dTx, "(F14.3)") +
                                  ", Rx.Stn=" + str_util::str_write_r8(dRx, "(F14.3)");
            log_file::sError[1] = "Excess windows will be dropped.";
            if (++nWindowDrops == 1) {
                log_file::logerr(2);
            } else {
                log_file::logerr_file(2);
            }
            continue;
        }
        const auto w = static_cast<std::size_t>(t.NTW);
        ++t.NTW;
        t.FTWC[w] = fCentre;
        t.FTWW[w] = fWidth;
        t.FNVOBS[w] = fObs;
        t.FNVERR[w] = fErr;
        t.INVWGT[w] = {r.w[0], r.w[1], r.w[2]};
        t.FNVMOD[w] = fCalc;
        t.FAROBS[w] = r.f[cAResObs];
        t.FARMOD[w] = r.f[cAResCalc];
        t.FARERR[w] = fErr;
    }

    iTemUnit = 2;
    TemUnits = STEMUNIT[1];
    NTrn = nRec;
    if (NTrn < 1) status = 1;
    log_file::logtext(std::to_string(NTrn) + " TEM soundings read from " + sName);

    MTW = 0;
    MLayer = 0;
    fTWRatio = 1.0f;
    for (int32_t i = 0; i < NTrn; ++i) {
        const trn_rec& t = hTrn[static_cast<std::size_t>(i)];
        MTW = std::max(MTW, t.NTW);
        if (t.NTW > 0) fTWRatio = std::max(fTWRatio, t.FTWC[static_cast<std::size_t>(t.NTW - 1)] / t.FTWC[0]);
    }
    // Eight layers per decade of time.
    const auto n = real_util::nint_i4(3.47436f * std::log(std::min(fTWRatio, 1.0E30f)));
    MLayer = std::clamp(n.value_or(MXLAYER), 2, MXLAYER);
    return status;
}

int32_t ivx_read(std::string& sFile) {
    NTrn = 0;
    if (!file_util::file_exists(sFile)) {
        sFile.clear();
        kit::WSelectFile2("KASPERO data file|*.ivx|", kit::sel_prompt | kit::sel_must_exist, sFile,
                          "Open KASPERO data file.");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) return 1;
    }
    log_file::logtext(" ");
    log_file::logtext("Reading data from");
    log_file::logtext(sFile);
    std::ifstream in(sFile, std::ios::binary);
    if (!in) {
        log_file::sError[0] = "IVX_Read.ERROR";
        log_file::sError[1] = "Could not open file " + sFile;
        log_file::logerr(2);
        return 2;
    }
    log_file::logtext(" ");

    int32_t status = ivx_namelist_read(in, sFile);
    if (status != 0) {
        NTrn = 0;
        return status;
    }
    status = ivx_data_read(in, sFile);
    if (status != 0) NTrn = 0;

    if (!is_set(LineAzimuth)) {
        if (is_set(TxAzimuth)) {
            LineAzimuth = TxAzimuth;
        } else if (NTrn <= 1) {
            LineAzimuth = 90.0f;
            TxAzimuth = 90.0f;
        } else {
            const trn_rec& a = hTrn[0];
            const trn_rec& b = hTrn[static_cast<std::size_t>(NTrn - 1)];
            // The differences are taken in full precision and only then held
            // as 4-byte reals: map coordinates (northings of millions of metres)
            // would lose their decimals as 4-byte values.
            const auto dE = static_cast<float>(b.DXRX - a.DXRX);
            const auto dN = static_cast<float>(b.DYRX - a.DYRX);
            LineAzimuth = dE * dE + dN * dN > 1.0f ? 57.29578f * std::atan2(dE, dN) : 90.0f;
            TxAzimuth = LineAzimuth;
        }
    }
    if (!is_set(TxAzimuth)) TxAzimuth = is_set(LineAzimuth) ? LineAzimuth : 90.0f;
    return status;
}

int32_t ivx_write(const std::string& sFile) {
    const std::string sName = files::name_part(sFile);
    log_file::logtext(" ");
    log_file::logtext("Writing KASPERO file");
    log_file::logtext(sFile);
    log_file::logtext("Writing inversion control information to " + sName);

    std::ostringstream out;
    int32_t status = ivx_namelist_write(out);
    log_file::logtext("Writing TEM data to file " + sName);
    files::write_data_block(out, false);
    const int32_t iSave = files::save(sFile, out.str(), "IVX_Write");
    return iSave != 0 ? iSave : status;
}

}  // namespace ivx_data
