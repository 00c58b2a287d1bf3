// The control file as a whole: its data block, reading and writing.
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_files.h"

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "numerics/survey_geometry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace ivx_data {
namespace {

using namespace files;

// The values of one data line, by column, and whether any field of it was
// present but unreadable (its text is then not carried into a rewrite).
struct row {
    double d[6] = {};
    float f[16] = {};
    int32_t w[3] = {};
    bool bUnreadable = false;
};

// The values of a data line in column order (an unreadable field is
// reported as it comes); absent receiver and transmitter stations are
// derived from the station and the survey type.
row values(const column_spec::reader& rd, const log_file::report_to& say) {
    row r;
    int32_t ierr = 0;
    for (std::size_t v = 0; v < data_columns().columns.size(); ++v) {
        if (v <= cTxStn) {
            r.d[v] = rd.r8(v, say, &ierr);
        } else if (v >= cWgtX && v <= cWgtZ) {
            r.w[v - cWgtX] = rd.i4(v, say, &ierr);
        } else {
            r.f[v] = rd.r4(v, say, &ierr);
        }
        if (ierr == 1) r.bUnreadable = true;
    }
    if (!rd.has(cRxStn)) r.d[cRxStn] = r.d[cStation];
    if (!rd.has(cTxStn)) r.d[cTxStn] = iSurveyType == 1 ? TxStn : r.d[cRxStn];
    return r;
}

// Room for one more sounding: the records grow (keeping those read) as the
// file's soundings come, whatever its NumStn says; only the memory bounds a
// line.
bool room_for(int32_t nRec, const log_file::report_to& say) {
    if (nRec < MTrn) return true;
    if (MTrn >= std::numeric_limits<int32_t>::max() / 2) return false;
    const int32_t n = std::max(16, 2 * MTrn);
    if (ivx_grow_htrn(n) == 0) return true;
    say(htrn_allocation_failed(n));
    return false;
}

std::string plural(int32_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

// Lines ahead of the namelist block other than blank ones and the origin line
// a writer puts there ("//From ..."): the namelist reader passes over them and
// a rewrite does not carry them. The stream is left where it was.
int32_t lines_before_namelist(std::istream& in) {
    const auto start = in.tellg();
    int32_t n = 0;
    std::string line;
    while (record_reader::read_record(in, line)) {
        const std::string t = str_util::str_upcase(str_util::str_squish(line));
        if (t.rfind("&KASPERO", 0) == 0) break;
        if (t.empty() || t.rfind("\"//", 0) == 0 || t.rfind("//", 0) == 0) continue;
        ++n;
    }
    in.clear();
    in.seekg(start);
    return n;
}

}  // namespace

std::vector<std::string> sReadLosses;
std::string sReadFile;

int32_t ivx_data_read(std::istream& in, const std::string& sFile, const log_file::report_to& say) {
    int32_t status = 0;
    NTrn = 0;
    MTW = 0;
    fTWRatio = 1.0f;
    sReadLosses.clear();
    sReadFile = sFile;
    const std::string sName = files::name_part(sFile);
    // A file without a label line is read in the fixed layout.
    column_spec::reader rd(data_columns());

    // NumStn is where the records start; a file with more soundings makes
    // them grow.
    status = ivx_allocate_htrn(NumStn);
    if (status != 0) {
        say(htrn_allocation_failed(NumStn));
        return status;
    }

    log_file::logtext("Reading TEM data from");
    log_file::logtext(sFile);

    int32_t nRec = 0;
    double dTxPrev = dMissing, dRxPrev = dMissing;
    int32_t iLine = 0;
    int32_t nWindowDrops = 0;
    int32_t nNoStation = 0, nKeptSkipped = 0, nUnreadable = 0, nExcessRows = 0;
    bool bFull = false;
    std::string sRecord;
    while (record_reader::read_record(in, sRecord)) {
        ++iLine;
        if (!rd.take_line(sRecord, iLine, say)) continue;
        if (!rd.fits()) {
            // The label line was not recognised, and the columns read in the
            // fixed layout would put values where they do not belong.
            say({{"IVX_Data_Read.ERROR: the data lines of " + sName +
                      " do not fit the fixed column layout (no label line was recognised)",
                  "Line " + std::to_string(iLine) + " has " + std::to_string(rd.fields()) +
                      " fields: " + str_util::cut(str_util::trim(sRecord), 96),
                  "The file is not read."}});
            NTrn = 0;
            return 3;
        }
        if (bFull) {
            ++nExcessRows;
            continue;
        }
        row r = values(rd, say);
        if (r.bUnreadable) ++nUnreadable;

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
        float& fCentre = r.f[cTWcenter];
        // A row that names no sounding cannot be placed; without an error
        // column no row is usable (the file is then not read at all).
        if (!is_set(r.d[cStation]) || !is_set(dRx) || !is_set(dTx) || !rd.has(cTEMerr)) {
            ++nNoStation;
            continue;
        }
        const bool bUsable = fWidth >= 0.0f && is_set(fObs) && fErr >= 0.0f && fCentre > 0.0f && std::isfinite(fObs);
        if (bUsable) {
            fWidth = std::max(1.0E-4f, std::min(fWidth, fCentre + 0.001f));
            fErr = std::max(0.1f, std::min(fErr, 9999.9f));
        } else {
            // Kept as a skipped window: what it holds stays as read, an
            // unusable value missing.
            ++nKeptSkipped;
            if (!(fWidth >= 0.0f)) fWidth = fMissing;
            if (!std::isfinite(fObs)) fObs = fMissing;
            fErr = fErr >= 0.0f ? std::min(fErr, 9999.9f) : 0.1f;
            if (fErr < 1000.0f) fErr += 1000.0f;
        }
        if (iTemUnit == 1) {
            // uV/A to nV/Am2 through the receiver area; calculated values are
            // converted with the observed ones so that both stay comparable.
            if (is_set(fObs)) fObs = 1000.0f * fObs / RxArea;
            if (is_set(fCalc)) fCalc = 1000.0f * fCalc / RxArea;
        }

        const bool bNew = std::fabs(dTx - dTxPrev) > 0.001 || std::fabs(dRx - dRxPrev) > 0.001;
        dTxPrev = dTx;
        dRxPrev = dRx;
        if (bNew) {
            if (!room_for(nRec, say)) {
                say({{"IVX_Data_Read.WARNING: More than " + std::to_string(MTrn) + " soundings at line " +
                          std::to_string(iLine),
                      "Tx.Stn=" + str_util::str_write_r8(dTx, "(F14.3)") +
                          ", Rx.Stn=" + str_util::str_write_r8(dRx, "(F14.3)"),
                      "Excess data will be dropped."}});
                bFull = true;
                ++nExcessRows;
                continue;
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
            const log_file::message m{{"IVX_Data_Read.WARNING: more than 128 time windows for Tx.Stn=" +
                                           str_util::str_write_r8(dTx, "(F14.3)") +
                                           ", Rx.Stn=" + str_util::str_write_r8(dRx, "(F14.3)"),
                                       "Excess windows will be dropped."}};
            if (++nWindowDrops == 1) {
                say(m);
            } else {
                log_file::logerr_file(2, m.lines);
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

    // What a rewrite of the file would not carry over.
    auto& lost = sReadLosses;
    if (nNoStation > 0) lost.push_back(plural(nNoStation, "data line") + " without a sounding (station, Rx or Tx)");
    if (nExcessRows > 0) lost.push_back(plural(nExcessRows, "data line") + " beyond the most soundings a file may hold");
    if (nWindowDrops > 0) lost.push_back(plural(nWindowDrops, "time window") + " beyond 128 of a sounding");
    if (nKeptSkipped > 0) {
        lost.push_back(plural(nKeptSkipped, "data line") + " with an unusable value, kept as skipped windows");
        log_file::logtext(lost.back());
    }
    if (nUnreadable > 0) lost.push_back(plural(nUnreadable, "data line") + " with unreadable fields");
    if (rd.ignored() > 0) lost.push_back(plural(rd.ignored(), "data line") + " after a label line that was refused");
    if (rd.comments() > 0) lost.push_back(plural(rd.comments(), "comment line") + " in the data block");
    if (rd.cut_lines() > 0)
        lost.push_back(plural(rd.cut_lines(), "data line") + " longer than " +
                       std::to_string(data_columns().max_line) + " characters, read only up to there");
    if (rd.extra_fields() > 0)
        lost.push_back(plural(rd.extra_fields(), "data line") + " with fields beyond the labelled columns");
    if (const auto extra = rd.unmatched_labels(); !extra.empty()) {
        std::string s = plural(static_cast<int32_t>(extra.size()), "column") + " not kept:";
        for (const auto& l : extra) s += " " + l;
        lost.push_back(s);
    }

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

int32_t ivx_read(std::string& sFile, const log_file::report_to& say) {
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
        say({{"IVX_Read.ERROR", "Could not open file " + sFile}});
        return 2;
    }
    log_file::logtext(" ");

    const int32_t nAhead = lines_before_namelist(in);
    int32_t status = ivx_namelist_read(in, sFile, say);
    if (status != 0) {
        NTrn = 0;
        return status;
    }
    status = ivx_data_read(in, sFile, say);
    if (status != 0) NTrn = 0;
    if (nAhead > 0) sReadLosses.push_back(plural(nAhead, "line") + " ahead of the namelist block");
    for (const std::string& l : sLimited) sReadLosses.push_back("out of range: " + l);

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
            LineAzimuth = dE * dE + dN * dN > 1.0f ? survey_geometry::bearing_deg(dE, dN) : 90.0f;
            TxAzimuth = LineAzimuth;
        }
    }
    if (!is_set(TxAzimuth)) TxAzimuth = is_set(LineAzimuth) ? LineAzimuth : 90.0f;
    return status;
}

namespace {

// Before the file that was read is replaced by a rewrite that cannot carry
// all of it, its original is kept beside it. Status 0 to go on, 2 when the
// original could not be kept (the file is then not replaced).
int32_t keep_original(const std::string& sTarget, const log_file::report_to& say) {
    std::vector<std::string> lost = sReadLosses;
    int32_t nOther = 0;
    for (int32_t i = 0; i < NTrn; ++i) nOther += files::written(hTrn[static_cast<std::size_t>(i)]) ? 0 : 1;
    if (nOther > 0)
        lost.push_back(plural(nOther, "sounding") + " of other transmitters than Tx.Stn=" +
                       str_util::str_write_r8(TxStn, "(F14.3)"));
    std::error_code ec;
    if (lost.empty() || sReadFile.empty() || !std::filesystem::equivalent(sTarget, sReadFile, ec)) return 0;
    // A read-only file is not replaced at all: the write reports it.
    if (file_rewrite::read_only(sTarget)) return 0;
    std::string sBackup, sWhy;
    if (file_rewrite::keep_backup(sTarget, sBackup, sWhy) != 0) {
        say({{"IVX_Write.ERROR", "Could not keep the original of " + sTarget + ", which the rewrite cannot carry whole",
              sWhy}});
        return 2;
    }
    log_file::logtext("Not everything of " + files::name_part(sTarget) + " can be carried into its rewrite:");
    for (const auto& l : lost) log_file::logtext("  " + l);
    log_file::logtext("The original is kept as " + sBackup);
    return 0;
}

}  // namespace

int32_t ivx_write(const std::string& sFile, const log_file::report_to& say, files::file_set* set) {
    // Through a symbolic link the user means its target.
    const std::string sTarget = file_rewrite::through_links(sFile);
    const std::string sName = files::name_part(sFile);
    // A control file without a sounding is no control file: whatever is
    // there stays.
    if (std::none_of(hTrn.begin(), hTrn.begin() + std::clamp<std::ptrdiff_t>(NTrn, 0, std::ssize(hTrn)), files::written)) {
        say({{"IVX_Write.ERROR", "Could not write file " + sTarget, "No sounding to write: the file is left as it is."}});
        return 2;
    }
    log_file::logtext(" ");
    log_file::logtext("Writing KASPERO file");
    log_file::logtext(sFile);
    log_file::logtext("Writing inversion control information to " + sName);

    std::ostringstream out;
    int32_t status = ivx_namelist_write(out);
    log_file::logtext("Writing TEM data to file " + sName);
    files::write_data_block(out, false);
    // A file an engine is inverting is left alone, without a backup of it.
    if (files::in_use(sTarget, "IVX_Write", say)) return 2;
    if (keep_original(sTarget, say) != 0) return 2;
    const int32_t iSave = files::save(sTarget, out.str(), "IVX_Write", say, set);
    if (iSave != 0 || set) return iSave != 0 ? iSave : status;
    files::written_whole(sTarget);
    return status;
}

}  // namespace ivx_data
