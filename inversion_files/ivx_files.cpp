/*
 * Turns the sounding records in the shared hTrn array into comma-separated rows, and screens lines
 * and labels when such tables are read back. On output, one row goes out per time window, led by
 * fields common to its sounding, and the finished text is handed to save. On input, take_line
 * trims a record first, is_label_line then tests its first character, and labels_found checks the
 * columns gathered from a label line.
 */
#include "inversion_files/ivx_files.h"

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"

#include <algorithm>
#include <cmath>

namespace ivx_data::files {

std::string name_part(const std::string& sFile) {
    // The index counts from 1, so i - 1 is the offset of the name. The min keeps substr from
    // throwing past the end; an index of 0 wraps to a huge value and yields an empty name.
    const auto i = static_cast<std::size_t>(file_util::index_fname(sFile));
    return sFile.substr(std::min(i - 1, sFile.size())).substr(0, 64);
}

// With TxStn at 100, a sounding at 100.0005 is kept and one at 100.002 is left out.
bool written(const trn_rec& r) { return iSurveyType != 1 || std::fabs(r.DTXSTN - TxStn) <= 0.001; }

namespace {

std::string sounding_fields(const trn_rec& r) {
    std::string s;
    for (const double v : {r.DSRX, r.DXRX, r.DYRX, r.DZRX, r.DRXSTN, r.DTXSTN}) {
        s += str_util::str_write_r8(v, "(F14.3)");
        s += ',';
    }
    return s;
}

// Model values are written only when set, apparent resistivities only when above 0.
std::string calc_field(float v) { return is_set(v) ? str_util::str_write_r4(v, "(ES14.5)") : std::string(); }
// Zero, negative and NaN values fail the test and give an empty field.
std::string ares_field(float v) { return v > 0.0f ? str_util::str_write_r4(v, "(1P,G14.4E1)") : std::string(); }

}  // namespace

void write_data_block(std::ostream& out, bool bDiff) {
    for (std::size_t v = 0; v < SDATA_LABEL.size(); ++v) {
        out << (v > 0 ? "," : "") << SDATA_LABEL[v];
        if (bDiff && SDATA_LABEL[v] == "TEMcalc") out << ",TEM%diff";
    }
    out << '\n';
    // The opening quote mark makes take_line skip this line on a read.
    if (bDiff) out << origin_line(" ") << '\n';
    for (int32_t i = 0; i < NTrn; ++i) {
        const trn_rec& r = hTrn[static_cast<std::size_t>(i)];
        if (!written(r)) continue;
        const std::string sSounding = sounding_fields(r);
        // Clipping to MXTW bounds the window index; a count of zero or less writes no rows.
        for (int32_t k = 1; k <= std::min(r.NTW, MXTW); ++k) {
            const auto w = static_cast<std::size_t>(k - 1);
            out << sSounding;
            out << str_util::str_write_r4(r.FTWC[w], "(1P,G14.4E1)") << ',';
            out << str_util::str_write_r4(r.FTWW[w], "(1P,G14.4E1)") << ',';
            out << str_util::str_write_r4(r.FNVOBS[w], "(ES14.5)") << ',';
            out << str_util::str_write_r4(r.FNVERR[w], "(F8.2)") << ',';
            for (const int32_t g : r.INVWGT[w]) out << str_util::str_write_i4(g) << ',';
            out << calc_field(r.FNVMOD[w]) << ',';
            if (bDiff) {
                // A difference needs both values; a missing one would swamp it.
                const float fObs = r.FNVOBS[w];
                const float fCalc = r.FNVMOD[w];
                if (is_set(fObs) && is_set(fCalc)) {
                    // Scaled by the larger magnitude: 110 observed against 100 calculated gives
                    // about 9.09. The small addend makes two zeros give 0 instead of dividing by
                    // zero.
                    const float fDiff =
                        100.0f * (fObs - fCalc) / (std::max(std::fabs(fObs), std::fabs(fCalc)) + 1.0E-8f);
                    out << str_util::str_write_r4(fDiff, "(ES14.5)");
                }
                // Written even when the difference is blank, so later columns stay under their
                // labels.
                out << ',';
            }
            out << ares_field(r.FAROBS[w]) << ',' << ares_field(r.FARMOD[w]) << '\n';
        }
    }
}

bool take_line(std::string& sRecord, std::string& sLine) {
    if (sRecord.size() > 256) sRecord.resize(256);
    // Returns before sLine is assigned, so the caller's earlier text remains there; a comment line
    // does overwrite it.
    if (str_util::len_trim(sRecord) < 2) return false;
    sLine = std::string(str_util::trim(sRecord));
    const char c0 = sLine[0];
    return !(c0 == '$' || c0 == '\\' || c0 == '/' || c0 == '!' || c0 == '"');
}

bool is_label_line(const std::string& sLine) { return sLine[0] >= 'A' && sLine[0] <= 'z'; }

bool labels_found(const std::vector<int32_t>& KCOL, std::span<const int32_t> iCheck, int32_t iLine,
                  const std::string& sLine) {
    for (const int32_t v : iCheck) {
        // Zero marks a column not found. The first one stops the check, so further missing columns
        // go unreported.
        if (KCOL[static_cast<std::size_t>(v - 1)] == 0) {
            log_file::sError[0] = "ERROR: Missing expected column labels in line " + std::to_string(iLine);
            log_file::sError[1] = str_util::cut(sLine, 128);
            log_file::logerr(2);
            return false;
        }
    }
    log_file::logtext("Have found correct column labels, now reading numerical data.");
    return true;
}

std::string origin_line(std::string_view sGap) {
    // One clock reading serves both date and time, so they cannot straddle midnight.
    const auto t = clock_util::now();
    return "\"From " + str_util::str_upcase(prg::current().sPrgName) + " v" + prg::current().sVersn +
           std::string(sGap) + "Date:" + clock_util::ddmmyyyy(t) + std::string(sGap) +
           "Time:" + clock_util::hhmmss(t) + "\"";
}

int32_t save(const std::string& sFile, const std::string& sContent, std::string_view sRoutine) {
    std::string sWhy;
    if (file_rewrite::rewrite_file(sFile, sContent, sWhy) == 0) return 0;
    log_file::sError[0] = std::string(sRoutine) + ".ERROR";
    log_file::sError[1] = "Could not write file " + sFile;
    log_file::sError[2] = sWhy;
    log_file::logerr(3);
    return 2;
}

}  // namespace ivx_data::files
