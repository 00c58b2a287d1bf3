/*
 * Turns the text rows of a model file into lines, station columns and pixels, and reports what
 * cannot be used. A reader opens the file, fills a column map from defaults or a label line, and
 * fetches values through that map. Rows then go to one grouping object per pass, through add when
 * usable and refuse when not, in file order, because both judge a row against the column begun
 * last. finish closes the pass. The left-out state is kept in both passes, so counting and reading
 * group alike, while warnings about rows come from the read pass.
 */
#include "slicing/reader_util.h"

#include <cerrno>
#include <cmath>

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "screen/str_util_dialogs.h"
#include "slicing/zmap_data.h"

namespace slicing::reader_util {

// KCol leads from variable to field, JCol back from field to variable. With the .ipm defaults
// KCol[4] is 11, so JCol[10] becomes 5 and sLabel[10] "RESINV". Fields outside 1..MFld get no
// entry. t.CID must be at least as long as kdefault.
void columns::set_defaults(const label_table& t, std::span<const int32_t> kdefault, int32_t nfc) {
    KCol.assign(kdefault.begin(), kdefault.end());
    JCol.assign(MFld, 0);
    sLabel.assign(MFld, std::string());
    for (std::size_t v = 0; v < KCol.size(); ++v) {
        const int32_t k = KCol[v];
        if (k < 1 || k > MFld) continue;
        JCol[static_cast<std::size_t>(k - 1)] = static_cast<int32_t>(v + 1);
        sLabel[static_cast<std::size_t>(k - 1)] = std::string(t.CID[v]);
    }
    NFC = nfc;
}

void say(const log_file::report_to& report, std::vector<std::string> lines) {
    report(log_file::message{std::move(lines)});
}

std::string file_name_of(std::string_view sPath) {
    const std::string path(str_util::trim_right(sPath));
    // The position counts from 1; anything lower is raised to 1 and gives the whole path. The min
    // below keeps substr from throwing past the end.
    const auto i = static_cast<std::size_t>(std::max(file_util::index_fname(path), 1));
    return str_util::cut(std::string_view(path).substr(std::min(i - 1, path.size())), 32);
}

// Strips blanks but not tabs. A blank record comes back empty, so callers check the length before
// looking at the first character.
std::string shift_left(std::string_view s) {
    const auto i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

bool value_of(const columns& c, const std::vector<std::string>& sField, int32_t iRecord,
              std::string_view sRecord, int32_t v, float& f, const log_file::report_to& report) {
    const int32_t k = c.KCol[static_cast<std::size_t>(v - 1)];
    // f is left untouched here, so a caller's preset value survives when the variable has no
    // field.
    if (k < 1) return false;
    const auto kk = static_cast<std::size_t>(k - 1);
    // A row too short to hold the field is handled like one with an empty field.
    const std::string_view fld = kk < sField.size() ? std::string_view(sField[kk]) : std::string_view();
    const std::string_view name = kk < c.sLabel.size() ? std::string_view(c.sLabel[kk]) : std::string_view();
    int32_t ierr = 0;
    str_util::fld_to_r4(iRecord, sRecord, fld, name, zmap_data::kMissing, f, ierr, report);
    return ierr == 0;
}

bool take_label_line(const label_table& t, columns& c, std::string_view sFileName, std::string_view sRecord,
                     int32_t iRecord, int32_t& iError, const log_file::report_to& report) {
    const auto nvar = static_cast<int32_t>(t.CID.size());
    str_util::str_column_labels_dialog(sFileName, sRecord, false, static_cast<int32_t>(t.CAlias.size()), t.CAlias,
                                       nvar, t.CID, t.sVariable, c.KCol, static_cast<int32_t>(t.iCheck.size()),
                                       t.iCheck, MFld, c.NFC, c.JCol, c.sLabel, iError, report, LField);
    // A false return does not imply a status: here iError is set, but when required labels are
    // missing it stays 0. Callers have to look at both.
    if (iError != 0) {
        say(report, {"ERROR while reading data-column labels on line " + std::to_string(iRecord),
                     str_util::cut(sRecord, 128)});
        return false;
    }
    std::string missing;
    for (const int32_t v : t.iCheck) {
        if (c.KCol[static_cast<std::size_t>(v - 1)] != 0) continue;
        if (!missing.empty()) missing += ", ";
        missing += str_util::trim(t.CID[static_cast<std::size_t>(v - 1)]);
    }
    if (missing.empty()) return true;
    say(report, {"ERROR: Missing required data-column labels", missing + " in line " + std::to_string(iRecord),
                 str_util::cut(sRecord, 128)});
    return false;
}

bool bad_resistivity(float fRR, int32_t iRecord, std::string_view sRecord, const log_file::report_to& report) {
    // Both limits are accepted; zero and negative values fall below the lower one.
    if (!(fRR < 1.0E-9f || fRR > 1.0E+9f)) return false;
    const auto v = fortran_format::write("(ES11.3)", {fRR});
    say(report, {"WARNING: Invalid model resistivity =" + v.value_or("***********") + " on record " +
                     std::to_string(iRecord),
                 str_util::cut(sRecord, 128), "Data record " + std::to_string(iRecord) + " will be dropped."});
    return true;
}

int32_t report_open_error(std::string_view sPath, const text_encoding::ifstream& in, const log_file::report_to& report) {
    if (in.refused()) {
        report({text_encoding::refusal(in.kind(), str_util::trim(file_name_of(sPath)))});
        return 1;
    }
    // Relies on open_input having cleared errno just before. It is saved before the report calls
    // can change it, and 0 becomes 1 so that a failure cannot return success.
    const int32_t status = errno != 0 ? errno : 1;
    say(report, {"ERROR in opening", str_util::cut(sPath, 128), file_report::open_failure(std::string(str_util::trim_right(sPath)))});
    return status;
}

bool open_input(std::string_view sPath, text_encoding::ifstream& in) {
    // A successful call does not clear errno, so an old value would be reported as the cause.
    errno = 0;
    return in.open(std::string(str_util::trim_right(sPath)));
}

bool grouping::begins_column(std::string_view sLineName, float fSS) const {
    // Compares line and station only, which is all refuse is given. After station 10, a row at
    // 10.0005 stays in the column and one at 10.002 begins another.
    return first_ || str_util::cut(sLineName, 16) != sLineName0 || std::fabs(fSS0 - fSS) > 0.001f;
}

void grouping::leave_out(std::string_view sLineName, float fSS, int32_t iRecord, std::string_view sWhy) {
    bLeftOut_ = true;
    sLeftLine_ = str_util::cut(sLineName, 16);
    fLeftStn_ = fSS;
    if (!read_) return;
    const auto stn = fortran_format::write("(F0.2)", {fSS});
    say(report_, {"WARNING: station " + stn.value_or("*") + " of " + std::string(str_util::trim(name_)) +
                      " is left out of the slices:",
                  "the row on line " + std::to_string(iRecord) + ", its surface, " + std::string(sWhy) + "."});
}

// With column 5 open, a bad row of station 5 is a dropped node, while a bad row of station 6
// leaves out all of station 6. Further bad rows of a station already left out pass silently.
void grouping::refuse(std::string_view sLineName, bool bStation, float fSS, int32_t iRecord, std::string_view sWhy) {
    std::string sWhat = "line " + std::to_string(iRecord);
    if (!bStation) {
        // Kept until add meets a row that is not of a left-out station; meanwhile the row is
        // logged and counted as dropped.
        iUnplaced_ = iRecord;
    } else {
        if (bLeftOut_ && str_util::cut(sLineName, 16) == sLeftLine_ && std::fabs(fLeftStn_ - fSS) <= 0.001f) return;
        if (begins_column(sLineName, fSS)) {
            leave_out(sLineName, fSS, iRecord, sWhy);
            return;
        }
        sWhat += " (station " + fortran_format::write("(F0.2)", {fSS}).value_or("*") + ")";
    }
    if (!read_) return;
    sWhat += " " + std::string(sWhy);
    log_file::logtext("Left out of " + std::string(str_util::trim(name_)) + ": " + sWhat);
    if (nDropped_++ == 0) sFirstDropped_ = sWhat;
}

bool grouping::add(std::string_view sLineName, float fSS, float fXX, float fYY, float fZZ, float fRR, float fPP) {
    if (bLeftOut_) {
        // True although nothing is stored: false would end the caller's loop.
        if (str_util::cut(sLineName, 16) == sLeftLine_ && std::fabs(fLeftStn_ - fSS) <= 0.001f) return true;
        bLeftOut_ = false;
    }
    if (iUnplaced_ > 0) {
        const int32_t iLine = iUnplaced_;
        iUnplaced_ = 0;
        if (begins_column(sLineName, fSS)) {
            leave_out(sLineName, fSS, iLine, "which gives no station, may have been lost");
            return true;
        }
    }
    const std::string name = str_util::cut(sLineName, 16);
    if (first_ || name != sLineName0) {
        first_ = false;
        sLineName0 = name;
        ++NLF;
        // Makes the first row of a new line begin a column even when it repeats the last station
        // number and place.
        fSS0 = missing_value::FMISSING;
        if (read_ && !Z.append_line(name, name_)) return false;
    }
    // A station given again at another place is another sounding, sliced
    // where it stands.
    if (std::fabs(fSS0 - fSS) > 0.001f || std::fabs(fXX0_ - fXX) > 0.001f || std::fabs(fYY0_ - fYY) > 0.001f) {
        fSS0 = fSS, fXX0_ = fXX, fYY0_ = fYY;
        ++NSF;
        // The first row of a column gives its surface elevation and is also its first pixel below.
        if (read_ && !Z.append_station(fSS, fXX, fYY, fZZ, name_)) return false;
    }
    ++NPF;
    return !read_ || Z.append_pixel(fZZ, fRR, fPP, name_);
}

void grouping::finish(std::string_view sVerb) {
    if (nDropped_ > 0) {
        say(report_, {"WARNING: " + std::to_string(nDropped_) + (nDropped_ == 1 ? " row" : " rows") + " of " +
                          std::string(str_util::trim(name_)) + " left out, the slices drawn without them;",
                      "the first: " + sFirstDropped_ + "."});
    }
    // In the read pass the store has grown with each append, so adding here would count twice. For
    // the same reason finish is called once per pass.
    if (!read_) {
        Z.NLine += NLF;
        Z.NStn += NSF;
        Z.NPM += NPF;
    }
    log_file::logtext(std::to_string(NLF) + " lines, " + std::to_string(NSF) + " stations and " +
                      std::to_string(NPF) + std::string(sVerb) + std::string(str_util::trim(name_)));
}

}  // namespace slicing::reader_util
