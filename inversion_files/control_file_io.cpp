// The control file as a whole: its data block, reading and writing.
#include "common/text_encoding.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/files_shared.h"

#include "common/file_report.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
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
#include <charconv>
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
row values(const control_file& cf, const column_spec::reader& rd, const log_file::report_to& say) {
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
    if (!rd.has(cTxStn)) r.d[cTxStn] = cf.iSurveyType == 1 ? cf.TxStn : r.d[cRxStn];
    return r;
}

// Room for one more sounding: the records grow (keeping those read) as the
// file's soundings come, whatever its NumStn says; only the memory bounds a
// line.
bool room_for(control_file& cf, int32_t nRec, const log_file::report_to& say) {
    if (nRec < cf.MTrn) return true;
    if (cf.MTrn >= std::numeric_limits<int32_t>::max() / 2) return false;
    const int32_t n = std::max(16, 2 * cf.MTrn);
    if (ivx_grow_htrn(cf, n) == 0) return true;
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


namespace {

// What a read of the data block counted of the lines it could not carry
// whole into the records.
struct read_counts {
    int32_t nWindowDrops = 0;  // windows beyond 128 of a sounding
    int32_t nNoStation = 0;    // lines naming no sounding
    int32_t nKeptSkipped = 0;  // lines with an unusable value, kept as skipped windows
    int32_t nUnreadable = 0;   // lines with unreadable fields
    int32_t nExcessRows = 0;   // lines beyond the most soundings a file may hold
    int32_t nMoreDigits = 0;   // lines with a value of more digits than its column writes
};

// The digits a number's text shows: significant ones (leading and trailing
// zeros of the mantissa aside) and those after the point once its exponent
// is applied. A text that is not such a number shows none.
struct shown_digits {
    int32_t nSignificant = 0;
    int32_t nDecimals = 0;
};
shown_digits digits_of(std::string_view t) {
    shown_digits d;
    int32_t nAfterPoint = 0, nTrailingZeros = 0, exponent = 0;
    bool bPoint = false, bLead = true;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.') {
            bPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (bPoint) ++nAfterPoint;
            if (c == '0' && bLead) continue;
            bLead = false;
            ++d.nSignificant;
            nTrailingZeros = c == '0' ? nTrailingZeros + 1 : 0;
        } else {
            break;
        }
    }
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        int32_t e = 0;
        const char* b = t.data() + i + 1;
        if (b < t.data() + t.size() && *b == '+') ++b;
        if (std::from_chars(b, t.data() + t.size(), e).ec == std::errc()) exponent = e;
    }
    d.nSignificant -= nTrailingZeros;
    d.nDecimals = std::max(0, nAfterPoint - std::min(nTrailingZeros, nAfterPoint) - exponent);
    return d;
}

// What a column's edit descriptor writes of a value: its digits after the
// point (F) or its significant digits (ES, G); -1 where it writes all.
struct written_digits {
    bool bFixed = false;
    int32_t n = -1;
};
written_digits written_by(std::string_view edit) {
    using kind = fortran_format::item::kind;
    written_digits w;
    const auto format = fortran_format::format::parse(edit);
    if (!format) return w;
    for (const fortran_format::item& i : format->items()) {
        if (!i.is_data()) continue;
        if (i.d < 0 || (i.k != kind::F && i.k != kind::E && i.k != kind::ES && i.k != kind::G)) return w;
        w.bFixed = i.k == kind::F;
        w.n = i.k == kind::E || i.k == kind::ES ? i.d + 1 : i.d;
        return w;
    }
    return w;
}

// Whether a rewrite would give back each value of the data line as read: a
// file another program wrote may hold more digits than the columns write.
// The field's text tells when it cannot have more; only then is the value
// written and read back. Values the read converts (uV/A) are left aside.
bool rewrite_keeps(const control_file& cf, const column_spec::reader& rd, const row& r) {
    const column_spec::kind& k = data_columns();
    static const std::vector<written_digits> kWritten = [&k] {
        std::vector<written_digits> w;
        for (const auto& c : k.columns) w.push_back(written_by(c.edit));
        return w;
    }();
    for (std::size_t v = 0; v < k.columns.size(); ++v) {
        if (!rd.in_line(v) || (v >= cWgtX && v <= cWgtZ) || kWritten[v].n < 0) continue;
        if (cf.iTemUnit == 1 && (v == cTEMobs || v == cTEMcalc)) continue;
        const shown_digits d = digits_of(str_util::trim(rd.text(v)));
        if ((kWritten[v].bFixed ? d.nDecimals : d.nSignificant) <= kWritten[v].n) continue;
        const bool b8 = v <= cTxStn;
        const double x = b8 ? r.d[v] : static_cast<double>(r.f[v]);
        if (!is_set(x)) continue;
        const std::string t = column_spec::field(k, v, b8 ? column_spec::cell(x) : column_spec::cell(r.f[v]));
        double y = 0.0;
        const std::string_view sv = str_util::trim(t);
        if (std::from_chars(sv.data(), sv.data() + sv.size(), y).ec != std::errc()) return false;
        if (b8 ? y != x : static_cast<float>(y) != r.f[v]) return false;
    }
    return true;
}

// The transmitter of a row by the survey type (a fixed-loop row without its
// transmitter keeps the namelist's, which takes the row's otherwise); false
// when the row names no sounding and cannot be placed. Without an error
// column no row is usable (the file is then not read at all).
bool place_row(control_file& cf, row& r, const column_spec::reader& rd) {
    double& dTx = r.d[cTxStn];
    const double dRx = r.d[cRxStn];
    if (cf.iSurveyType == 1) {
        // A row without its transmitter ("*") names none: the namelist
        // keeps the one read before, or every sounding would be left out
        // of the next write.
        if (is_set(dTx)) cf.TxStn = dTx;
    } else if (cf.iSurveyType == 3 || cf.iSurveyType == 4) {
        dTx = dRx;
    }
    return is_set(r.d[cStation]) && is_set(dRx) && is_set(dTx) && rd.has(cTEMerr);
}

// A row's window values brought into range; one with an unusable value is
// kept as a skipped window (what it holds stays as read, an unusable value
// missing), and counted. Values in uV/A are converted to nV/Am2.
void check_row(const control_file& cf, row& r, read_counts& n) {
    float& fWidth = r.f[cTWwidth];
    float& fErr = r.f[cTEMerr];
    float& fObs = r.f[cTEMobs];
    float& fCalc = r.f[cTEMcalc];
    const float fCentre = r.f[cTWcenter];
    const bool bUsable = fWidth >= 0.0f && is_set(fObs) && fErr >= 0.0f && fCentre > 0.0f && std::isfinite(fObs);
    if (bUsable) {
        fWidth = std::max(1.0E-4f, std::min(fWidth, fCentre + 0.001f));
        fErr = std::max(0.1f, std::min(fErr, 9999.9f));
    } else {
        ++n.nKeptSkipped;
        if (!(fWidth >= 0.0f)) fWidth = fMissing;
        if (!std::isfinite(fObs)) fObs = fMissing;
        fErr = fErr >= 0.0f ? std::min(fErr, 9999.9f) : 0.1f;
        if (fErr < 1000.0f) fErr += 1000.0f;
    }
    if (cf.iTemUnit == 1) {
        // uV/A to nV/Am2 through the receiver area; calculated values are
        // converted with the observed ones so that both stay comparable.
        if (is_set(fObs)) fObs = 1000.0f * fObs / cf.RxArea;
        if (is_set(fCalc)) fCalc = 1000.0f * fCalc / cf.RxArea;
    }
}

// The sounding a row begins: its station fields in record nRec.
void begin_sounding(control_file& cf, const row& r, int32_t nRec) {
    trn_rec& t = cf.hTrn[static_cast<std::size_t>(nRec - 1)];
    t.NTW = 0;
    t.DSRX = r.d[cStation];
    t.DXRX = r.d[cEast];
    t.DYRX = r.d[cNorth];
    t.DZRX = r.d[cElevation];
    t.DRXSTN = r.d[cRxStn];
    t.DTXSTN = r.d[cTxStn];
}

// A row's window into record nRec; beyond 128 windows it is dropped (the
// first dropped window of a read is shown, later ones only filed).
void store_window(control_file& cf, const row& r, int32_t nRec, read_counts& n, const log_file::report_to& say) {
    trn_rec& t = cf.hTrn[static_cast<std::size_t>(nRec - 1)];
    if (t.NTW >= MXTW) {
        say({{"IVX_Data_Read.WARNING: more than 128 time windows for Tx.Stn=" +
                  str_util::str_write_r8(r.d[cTxStn], "(F14.3)") + ", Rx.Stn=" + str_util::str_write_r8(r.d[cRxStn], "(F14.3)"),
              "Excess windows will be dropped."},
             ++n.nWindowDrops == 1 ? log_file::channel::box : log_file::channel::error_file});
        return;
    }
    const auto w = static_cast<std::size_t>(t.NTW);
    ++t.NTW;
    t.FTWC[w] = r.f[cTWcenter];
    t.FTWW[w] = r.f[cTWwidth];
    t.FNVOBS[w] = r.f[cTEMobs];
    t.FNVERR[w] = r.f[cTEMerr];
    t.INVWGT[w] = {r.w[0], r.w[1], r.w[2]};
    t.FNVMOD[w] = r.f[cTEMcalc];
    t.FAROBS[w] = r.f[cAResObs];
    t.FARMOD[w] = r.f[cAResCalc];
    t.FARERR[w] = r.f[cTEMerr];
}

// What a rewrite of the file would not carry over, into sReadLosses.
void note_losses(control_file& cf, const read_counts& n, const column_spec::reader& rd, const log_file::report_to& say) {
    auto& lost = cf.sReadLosses;
    if (n.nNoStation > 0) lost.push_back(plural(n.nNoStation, "data line") + " without a sounding (station, Rx or Tx)");
    if (n.nExcessRows > 0) lost.push_back(plural(n.nExcessRows, "data line") + " beyond the most soundings a file may hold");
    if (n.nWindowDrops > 0) lost.push_back(plural(n.nWindowDrops, "time window") + " beyond 128 of a sounding");
    if (n.nKeptSkipped > 0) {
        lost.push_back(plural(n.nKeptSkipped, "data line") + " with an unusable value, kept as skipped windows");
        files::log_note(say, {lost.back()});
    }
    if (n.nUnreadable > 0) lost.push_back(plural(n.nUnreadable, "data line") + " with unreadable fields");
    if (n.nMoreDigits > 0)
        lost.push_back(plural(n.nMoreDigits, "data line") + " with values of more digits than the control file writes");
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
}

// The sizes the records read call for: the largest window count, the
// largest ratio of last to first window centre, and the layer count of new
// models (eight layers per decade of time).
void size_for_records(control_file& cf) {
    cf.MTW = 0;
    cf.MLayer = 0;
    cf.fTWRatio = 1.0f;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const trn_rec& t = cf.hTrn[static_cast<std::size_t>(i)];
        cf.MTW = std::max(cf.MTW, t.NTW);
        if (t.NTW > 0) cf.fTWRatio = std::max(cf.fTWRatio, t.FTWC[static_cast<std::size_t>(t.NTW - 1)] / t.FTWC[0]);
    }
    const auto n = real_util::nint_i4(3.47436f * std::log(std::min(cf.fTWRatio, 1.0E30f)));
    cf.MLayer = std::clamp(n.value_or(MXLAYER), 2, MXLAYER);
}

}  // namespace

int32_t ivx_data_read(control_file& cf, std::istream& in, const std::string& sFile, const log_file::report_to& say) {
    cf.NTrn = 0;
    cf.MTW = 0;
    cf.fTWRatio = 1.0f;
    cf.sReadLosses.clear();
    cf.sReadFile = sFile;
    const std::string sName = files::name_part(sFile);
    // A file without a label line is read in the fixed layout.
    column_spec::reader rd(data_columns());

    // NumStn is where the records start; a file with more soundings makes
    // them grow.
    if (const int32_t status = ivx_allocate_htrn(cf, cf.NumStn); status != 0) {
        say(htrn_allocation_failed(cf.NumStn));
        return status;
    }
    files::log_note(say, {"Reading TEM data from", sFile});

    read_counts n;
    int32_t nRec = 0;
    double dTxPrev = dMissing, dRxPrev = dMissing;
    int32_t iLine = 0;
    bool bFull = false;
    std::string sRecord;
    while (record_reader::read_record(in, sRecord)) {
        // Read.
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
            cf.NTrn = 0;
            return 3;
        }
        if (bFull) {
            ++n.nExcessRows;
            continue;
        }
        row r = values(cf, rd, say);
        if (r.bUnreadable) ++n.nUnreadable;
        else if (!rewrite_keeps(cf, rd, r)) ++n.nMoreDigits;

        // Check.
        if (!place_row(cf, r, rd)) {
            ++n.nNoStation;
            continue;
        }
        check_row(cf, r, n);

        // Store.
        const double dTx = r.d[cTxStn], dRx = r.d[cRxStn];
        const bool bNew = std::fabs(dTx - dTxPrev) > 0.001 || std::fabs(dRx - dRxPrev) > 0.001;
        dTxPrev = dTx;
        dRxPrev = dRx;
        if (bNew) {
            if (!room_for(cf, nRec, say)) {
                say({{"IVX_Data_Read.WARNING: More than " + std::to_string(cf.MTrn) + " soundings at line " +
                          std::to_string(iLine),
                      "Tx.Stn=" + str_util::str_write_r8(dTx, "(F14.3)") +
                          ", Rx.Stn=" + str_util::str_write_r8(dRx, "(F14.3)"),
                      "Excess data will be dropped."}});
                bFull = true;
                ++n.nExcessRows;
                continue;
            }
            begin_sounding(cf, r, ++nRec);
        }
        store_window(cf, r, nRec, n, say);
    }

    cf.iTemUnit = 2;
    cf.TemUnits = STEMUNIT[1];
    cf.NTrn = nRec;
    files::log_note(say, {std::to_string(cf.NTrn) + " TEM soundings read from " + sName});
    note_losses(cf, n, rd, say);
    size_for_records(cf);
    return cf.NTrn < 1 ? 1 : 0;
}

int32_t ivx_read(control_file& cf, std::string& sFile, const log_file::report_to& say) {
    cf.NTrn = 0;
    if (!file_util::file_exists(sFile)) {
        sFile.clear();
        kit::WSelectFile2("KASPERO data file|*.ivx|", kit::sel_prompt | kit::sel_must_exist, sFile,
                          "Open KASPERO data file.");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) return 1;
    }
    files::log_note(say, {" ", "Reading data from", sFile});
    text_encoding::ifstream in(sFile);
    if (!in) {
        say(file_report::not_opened(in, sFile, files::name_part(sFile), {"IVX_Read.ERROR", "Could not open file " + sFile}));
        return 2;
    }
    files::log_note(say, {" "});

    const int32_t nAhead = lines_before_namelist(in);
    int32_t status = ivx_namelist_read(cf, in, sFile, say);
    if (status != 0) {
        cf.NTrn = 0;
        return status;
    }
    status = ivx_data_read(cf, in, sFile, say);
    if (status != 0) cf.NTrn = 0;
    if (nAhead > 0) cf.sReadLosses.push_back(plural(nAhead, "line") + " ahead of the namelist block");
    for (const std::string& c : cf.sGroupComments)
        cf.sReadLosses.push_back("a comment in the namelist block: " + str_util::cut(c, 96));
    for (const std::string& l : cf.sCutTexts) cf.sReadLosses.push_back("text cut: " + l);
    for (const std::string& l : cf.sLimited) cf.sReadLosses.push_back("out of range: " + l);

    if (!is_set(cf.LineAzimuth)) {
        if (is_set(cf.TxAzimuth)) {
            cf.LineAzimuth = cf.TxAzimuth;
        } else if (cf.NTrn <= 1) {
            cf.LineAzimuth = 90.0f;
            cf.TxAzimuth = 90.0f;
        } else {
            const trn_rec& a = cf.hTrn[0];
            const trn_rec& b = cf.hTrn[static_cast<std::size_t>(cf.NTrn - 1)];
            // The differences are taken in full precision and only then held
            // as 4-byte reals: map coordinates (northings of millions of metres)
            // would lose their decimals as 4-byte values.
            const auto dE = static_cast<float>(b.DXRX - a.DXRX);
            const auto dN = static_cast<float>(b.DYRX - a.DYRX);
            cf.LineAzimuth = dE * dE + dN * dN > 1.0f ? survey_geometry::bearing_deg(dE, dN) : 90.0f;
            cf.TxAzimuth = cf.LineAzimuth;
        }
    }
    if (!is_set(cf.TxAzimuth)) cf.TxAzimuth = is_set(cf.LineAzimuth) ? cf.LineAzimuth : 90.0f;
    return status;
}

namespace {

// Before the file that was read is replaced by a rewrite that cannot carry
// all of it, its original is kept beside it. Status 0 to go on, 2 when the
// original could not be kept (the file is then not replaced).
int32_t keep_original(const control_file& cf, const std::string& sTarget, const log_file::report_to& say) {
    std::vector<std::string> lost = cf.sReadLosses;
    int32_t nOther = 0;
    for (int32_t i = 0; i < cf.NTrn; ++i) nOther += files::written(cf, cf.hTrn[static_cast<std::size_t>(i)]) ? 0 : 1;
    if (nOther > 0)
        lost.push_back(plural(nOther, "sounding") + " of other transmitters than Tx.Stn=" +
                       str_util::str_write_r8(cf.TxStn, "(F14.3)"));
    std::error_code ec;
    if (lost.empty() || cf.sReadFile.empty() || !std::filesystem::equivalent(sTarget, cf.sReadFile, ec)) return 0;
    // A read-only file is not replaced at all: the write reports it.
    if (file_rewrite::read_only(sTarget)) return 0;
    std::string sBackup, sWhy;
    if (file_rewrite::keep_backup(sTarget, sBackup, sWhy) != 0) {
        say({{"IVX_Write.ERROR", "Could not keep the original of " + sTarget + ", which the rewrite cannot carry whole",
              sWhy}});
        return 2;
    }
    std::vector<std::string> note{"Not everything of " + files::name_part(sTarget) + " can be carried into its rewrite:"};
    for (const auto& l : lost) note.push_back("  " + l);
    note.push_back("The original is kept as " + sBackup);
    files::log_note(say, std::move(note));
    return 0;
}

}  // namespace

int32_t ivx_write(control_file& cf, const std::string& sFile, const log_file::report_to& say, files::file_set* set) {
    // Through a symbolic link the user means its target.
    const std::string sTarget = file_rewrite::through_links(sFile);
    const std::string sName = files::name_part(sFile);
    // A control file without a sounding is no control file: whatever is
    // there stays.
    if (std::none_of(cf.hTrn.begin(), cf.hTrn.begin() + std::clamp<std::ptrdiff_t>(cf.NTrn, 0, std::ssize(cf.hTrn)),
                    [&cf](const trn_rec& r) { return files::written(cf, r); })) {
        say({{"IVX_Write.ERROR", "Could not write file " + sTarget, "No sounding to write: the file is left as it is."}});
        return 2;
    }
    files::log_note(say, {" ", "Writing KASPERO file", sFile, "Writing inversion control information to " + sName});

    std::ostringstream out;
    int32_t status = ivx_namelist_write(cf, out);
    files::log_note(say, {"Writing TEM data to file " + sName});
    files::write_data_block(out, cf, false);
    // A file an engine is inverting is left alone, without a backup of it.
    if (files::in_use(sTarget, "IVX_Write", say)) return 2;
    if (keep_original(cf, sTarget, say) != 0) return 2;
    const int32_t iSave = files::save(sTarget, out.str(), "IVX_Write", say, set);
    if (iSave != 0 || set) return iSave != 0 ? iSave : status;
    files::written_whole(cf, sTarget);
    return status;
}

}  // namespace ivx_data
