// The data coverage of a model's data file (.mtd, .ipd), the shift of the
// model's grid nodes to cell midpoints, and the VINDO header of .mtm files.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "data_files/vindo_namelist.h"
#include "slicing/reader_util.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

namespace slicing {

namespace {

using zmap_data::kMissing;


std::string f01(float v) { return fortran_format::write("(F0.1)", {v}).value_or("*"); }

// A missing data file: an error box the first time, the error file after.
void report_missing(std::string_view sPath, bool& bFirst, const log_file::report_to& report) {
    // bFirst belongs to the caller. The .mtd and .ipd readers each pass their own flag, so a
    // missing file of one kind does not silence the box for the other.
    log_file::message m{{"ERROR: could not find file", str_util::cut(sPath, 128),
                         "will not trim model section to fit data coverage."}};
    if (!bFirst) m.to = log_file::channel::error_file;
    bFirst = false;
    report(m);
}

// Finds the file (as named, else case-blind in its folder) and opens it.
// 1 missing (reported), 2 present but unreadable (reported), 0 open.
int32_t open_data_file(std::string_view sPath, bool& bFirst, text_encoding::ifstream& in, float& fBeg, float& fEnd,
                       const log_file::report_to& report) {
    std::string path(str_util::trim_right(sPath));
    // path is passed on as the resolved name, and it is this string, not sPath, that is opened
    // below.
    if (!file_util::resolve_case(path)) {
        report_missing(path, bFirst, report);
        // Without data the range is left wide open, from kMissing to 1.0E32, so that no part of
        // the section is trimmed.
        fBeg = kMissing;
        fEnd = 1.0E32f;
        return 1;
    }
    if (!in.open(path)) {
        if (in.refused())
            report({text_encoding::refusal(in.kind(), str_util::trim(reader_util::file_name_of(path)))});
        else
            reader_util::say(report, {"ERROR: could not open", str_util::cut(path, 128)});
        fBeg = kMissing;
        fEnd = 1.0E32f;
        return 2;
    }
    // With the file open the range starts inverted, so the first station read replaces both ends.
    fBeg = 1.0E32f;
    fEnd = kMissing;
    return 0;
}

void log_range(std::string_view sPath, float fBeg, float fEnd) {
    log_file::logtext(std::string(str_util::trim(reader_util::file_name_of(sPath))) + " stations = " + f01(fBeg) +
                      " to " + f01(fEnd));
}

}  // namespace

// Takes the smallest and largest station from the first field of the records. Missing and
// unreadable files both give iError 1. A file without a usable record gives iError 0 and the range
// still inverted.
void mtd_read_stnrange(zmap_data::store& Z, std::string_view sMtdFile, float& fStnDataBeg, float& fStnDataEnd, int32_t& iError,
                       const log_file::report_to& report) {
    iError = 0;
    text_encoding::ifstream in;
    if (open_data_file(sMtdFile, Z.memory.bFirstMtd, in, fStnDataBeg, fStnDataEnd, report) != 0) {
        iError = 1;
        return;
    }
    std::vector<std::string> sFld;
    std::string raw;
    // iRecord also counts the lines skipped below, so a field error is reported with the record's
    // true position in the file.
    for (int32_t iRecord = 1; record_reader::read_record(in, raw); ++iRecord) {
        const std::string sRecord = str_util::cut(raw, 256);
        if (str_util::len_trim(sRecord) < 2) continue;
        // A comment mark counts in any of the first three columns, so one indented by two blanks
        // is still recognised.
        if (sRecord.substr(0, 3).find_first_of("\\/!\"") != std::string::npos) continue;
        int32_t NFC = 0, ierr = 0;
        str_util::str_parse_fld(sRecord, 17, NFC, sFld, 32);
        float fStnK = kMissing;
        str_util::fld_to_r4(iRecord, sRecord, sFld[0], "Station", kMissing, fStnK, ierr, report);
        if (ierr != 0) continue;
        if (fStnK < fStnDataBeg) fStnDataBeg = fStnK;
        if (fStnK > fStnDataEnd) fStnDataEnd = fStnK;
    }
    log_range(sMtdFile, fStnDataBeg, fStnDataEnd);
}

// Works like the .mtd reader, but widens the range by three quarters of a dipole at each end.
// Stations 10 to 20 with STNPERDIPOLE=2.0 give 8.5 to 21.5; without that header the length is 1
// and the range 9.25 to 20.75.
void ipd_read_stnrange(zmap_data::store& Z, std::string_view sIPDFile, float& fStnDataBeg, float& fStnDataEnd, int32_t& iError,
                       const log_file::report_to& report) {
    iError = 0;
    float StnPerDipole = 1.0f;
    text_encoding::ifstream in;
    if (open_data_file(sIPDFile, Z.memory.bFirstIpd, in, fStnDataBeg, fStnDataEnd, report) != 0) {
        iError = 1;
        return;
    }
    std::vector<std::string> sFld;
    std::string raw;
    for (int32_t iRecord = 1; record_reader::read_record(in, raw); ++iRecord) {
        std::string sRecord = str_util::cut(raw, 256);
        if (str_util::len_trim(sRecord) < 2) continue;
        // Leading blanks must go first, because the line's kind is judged by its first character
        // alone.
        sRecord = reader_util::shift_left(sRecord);
        const auto IASCII = static_cast<unsigned char>(sRecord[0]);
        if (IASCII == '\\' || IASCII == '/' || IASCII == '!' || IASCII == '"') {
            // "STNPERDIPOLE=2.0," sets the dipole length in stations; a value
            // without its closing comma is not taken.
            const std::string up = str_util::str_upcase(sRecord);
            const auto I0 = up.find("STNPERDIPOLE");
            if (I0 == std::string::npos) continue;
            const auto eq = up.find('=', I0);
            if (eq == std::string::npos) continue;
            const auto comma = up.find(',', eq + 1);
            // Also turns down an empty value, where the comma directly follows the equals sign.
            if (comma == std::string::npos || comma <= eq + 1) continue;
            float R4DUM = 0;
            // An unreadable number leaves the earlier length in place; of several readable ones
            // the last counts.
            if (str_util::read_item_r4(std::string_view(up).substr(eq + 1, comma - eq - 1), R4DUM))
                StnPerDipole = R4DUM;
            continue;
        }
        // Codes 65 to 122 run from 'A' to 'z', so a line starting with a letter, such as a row of
        // column names, is not read as data.
        if (IASCII >= 65 && IASCII <= 122) continue;
        int32_t NFC = 0, ierr = 0;
        str_util::str_parse_fld(sRecord, 16, NFC, sFld, 32);
        float fSPltK = kMissing;
        str_util::fld_to_r4(iRecord, sRecord, sFld[0], "SPlt", kMissing, fSPltK, ierr, report);
        if (ierr != 0) continue;
        if (fSPltK < fStnDataBeg) fStnDataBeg = fSPltK;
        if (fSPltK > fStnDataEnd) fStnDataEnd = fSPltK;
    }
    fStnDataBeg = fStnDataBeg - 0.75f * StnPerDipole;
    fStnDataEnd = fStnDataEnd + 0.75f * StnPerDipole;
    log_range(sIPDFile, fStnDataBeg, fStnDataEnd);
}

// Sorts each line's node columns by station and drops those within 0.001 of the last one kept,
// closing up in place. Stations 5, 3, 5, 4 become 3, 4, 5, and the line's count and end index fall
// by one. The slots freed at the end stay in hStn, so the ranges of other lines remain valid.
void order_node_columns(zmap_data::store& Z, int32_t iLineBeg, int32_t iLineEnd, std::string_view sFileName,
                        const log_file::report_to& report) {
    using namespace zmap_data;
    int32_t NLeft = 0;
    std::string sFirst;
    // The line range is clipped to the lines present, unlike in shift_pixel_xyz, which rejects a
    // bad range.
    for (int32_t iLine = std::max(iLineBeg, 1); iLine <= std::min(iLineEnd, Z.NLine); ++iLine) {
        line_record& ln = Z.line(iLine);
        if (ln.iStnBeg < 1 || ln.iStnEnd < ln.iStnBeg) continue;
        const auto b = Z.hStn.begin() + (ln.iStnBeg - 1), e = Z.hStn.begin() + ln.iStnEnd;
        // The sort has to be stable: of columns with equal stations the one given first in the
        // file comes first and is the one kept.
        std::stable_sort(b, e, [](const stn_record& x, const stn_record& y) { return x.fSM < y.fSM; });
        int32_t jStn = ln.iStnBeg;
        for (int32_t iStn = ln.iStnBeg + 1; iStn <= ln.iStnEnd; ++iStn) {
            if (std::fabs(Z.stn(iStn).fSM - Z.stn(jStn).fSM) <= 0.001f) {
                const auto at = [](const stn_record& s) {
                    return fortran_format::write("(F0.2,', ',F0.2)", {s.fXM, s.fYM}).value_or("*");
                };
                const std::string sWhat = "station " + fortran_format::write("(F0.2)", {Z.stn(iStn).fSM}).value_or("*") +
                                          " at " + at(Z.stn(iStn)) + ", first given at " + at(Z.stn(jStn));
                log_file::logtext("Left out of " + std::string(str_util::trim(sFileName)) + ": " + sWhat);
                if (NLeft++ == 0) sFirst = sWhat;
                continue;
            }
            ++jStn;
            // The whole record moves, with its iPntBeg and iPntEnd, so a column keeps its points
            // without the pixel arrays being touched.
            if (jStn != iStn) Z.stn(jStn) = Z.stn(iStn);
        }
        ln.iStnEnd = jStn;
        ln.NStn = jStn - ln.iStnBeg + 1;
    }
    if (NLeft > 0)
        reader_util::say(report, {"WARNING: " + std::to_string(NLeft) + (NLeft == 1 ? " node column" : " node columns") +
                                      " of " + std::string(str_util::trim(sFileName)) +
                                      " at a station given before, left out of the slices;",
                                  "the first: " + sFirst + "."});
}

// Replaces each line's nodes by the midpoints between neighbours, so a line of n stations without
// gaps keeps n - 1. No midpoint is put across a gap: x = 0, 1, 2, 10, 11 gives 0.5, 1.5 and 10.5.
// Lines with fewer than two stations are left as they are.
void shift_pixel_xyz(zmap_data::store& Z, int32_t iLineBeg, int32_t iLineEnd, int32_t& iError) {
    using namespace zmap_data;
    iError = 0;
    if (iLineBeg < 1 || iLineBeg > Z.NLine || iLineEnd < 1 || iLineEnd > Z.NLine || iLineBeg > iLineEnd) {
        iError = 1;
        return;
    }
    for (int32_t iLine = iLineBeg; iLine <= iLineEnd; ++iLine) {
        line_record& ln = Z.line(iLine);
        const int32_t iStnBeg = ln.iStnBeg;
        int32_t iStnEnd = ln.iStnEnd;
        if (iStnBeg >= iStnEnd) continue;
        bool bMidLine = false;
        float fDR0 = 1.0E6f, fDRW = 0;
        int32_t jStn = iStnBeg - 1;
        for (int32_t iStn = iStnBeg; iStn <= iStnEnd - 1; ++iStn) {
            // s0 must be a copy. Until a gap is met, jStn equals iStn and the record written below
            // is the very one s0 was read from.
            const stn_record s0 = Z.stn(iStn);
            const stn_record& s1 = Z.stn(iStn + 1);
            const float dx = s1.fXM - s0.fXM, dy = s1.fYM - s0.fYM;
            const float fDR1 = std::sqrt(dx * dx + dy * dy);
            // A spacing of four or more times the mean so far ends the segment. The reset makes
            // the next interval start a new one, accepted whatever its length.
            if (bMidLine && fDR1 >= 4 * fDR0) {
                bMidLine = false;
                fDR0 = 1.0E6f;
                fDRW = 0;
                continue;
            }
            bMidLine = true;
            ++jStn;
            stn_record& t = Z.stn(jStn);
            // The midpoint inherits everything else from the left node, including its range of
            // points.
            t = s0;
            t.fSM = (s1.fSM + s0.fSM) / 2.0f;
            t.fXM = (s1.fXM + s0.fXM) / 2.0f;
            t.fYM = (s1.fYM + s0.fYM) / 2.0f;
            t.fZM = (s1.fZM + s0.fZM) / 2.0f;
            // Running mean of the segment's spacings, with fDRW as their count. The count is 0 at
            // first, so the starting 1.0E6 drops out: spacings 1 and 3 give 1, then 2.
            fDR0 = (fDRW * fDR0 + fDR1) / (1 + fDRW);
            fDRW += 1;
        }
        iStnEnd = jStn;
        ln.iStnEnd = jStn;
        ln.NStn = jStn - iStnBeg + 1;
        for (int32_t iStn = iStnBeg; iStn <= iStnEnd; ++iStn) {
            const int32_t iZMBeg = Z.stn(iStn).iPntBeg, iZMEnd = Z.stn(iStn).iPntEnd;
            // Runs from the last point back, so that entry iZM - 1 still holds its old value when
            // read. Depths 0, -10, -30 become 0, -5, -20, and values a, b, c in rpix and ppix
            // become a, a, b. Run forwards, the first value would spread down the whole column.
            for (int32_t iZM = iZMEnd; iZM >= iZMBeg + 1; --iZM) {
                Z.zpix(iZM) = (Z.zpix(iZM - 1) + Z.zpix(iZM)) / 2.0f;
                Z.rpix(iZM) = Z.rpix(iZM - 1);
                Z.ppix(iZM) = Z.ppix(iZM - 1);
            }
        }
    }
}


namespace mvx_namelist {

void vindo_namelist_initialize() { vindo_namelist::vindo_namelist_initialize(); }
// Fills the shared VINDO record that LineName and StnPerDipole read, so call it before them and
// check IERR.
void vindo_namelist_get(std::string_view sMtmFile, int32_t& IERR, const log_file::report_to& report) {
    IERR = vindo_namelist::vindo_namelist_get(sMtmFile, report);
}
// Returns a view into the shared record, not a copy; copy the name if it is needed after another
// header is read.
std::string_view LineName() { return vindo_namelist::VINDO.LINENAME; }
float StnPerDipole() { return vindo_namelist::VINDO.STNPERDIPOLE; }

}  // namespace mvx_namelist

}  // namespace slicing
