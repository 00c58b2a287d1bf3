/*
 * Serves the section programs with export writing, input file choice, the splitting of data lines,
 * and small conversions of numbers and texts. Exports go through put_export_file and export_log:
 * while an export_set is alive, S.run_options.EXPORTSET points to it and both only queue their
 * work there, otherwise they act at once. commit then writes the queued files together and logs
 * the notes, and a set destroyed without it writes nothing. Paths are split by
 * file_util::index_fname, whose result is the 1-based start of the file name.
 */
#include "sections/section_util.h"

#include <algorithm>
#include <cmath>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/fortran_format.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "sections/store.h"

namespace sections {

namespace {

// The rewriter's last failure decides between a writing message and the caller's own opening text.
// The writing message takes over the leading blanks of sOpenText, so both are indented alike.
void report_export_failure(const std::string& sPath, std::string_view sOpenText, std::string_view sNote = {}) {
    const std::size_t nBlank = sOpenText.find_first_not_of(' ');
    log_file::sError[0] = file_rewrite::last_failure() == file_rewrite::failure::writing
                              ? std::string(nBlank == std::string_view::npos ? 0 : nBlank, ' ') + "ERROR while writing"
                              : std::string(sOpenText);
    log_file::sError[1] = sPath;
    log_file::sError[2] = std::string(sNote);
    log_file::logerr(sNote.empty() ? 2 : 3);
}

}  // namespace

// With a set open, 0 means only that the file was queued; a failure to write it shows up in
// commit. sOpenText is kept with the file for that later message.
int32_t put_export_file(sections::store& S, const std::string& sPath, std::string_view sContent, std::string_view sOpenText) {
    if (export_set* set = S.run_options.EXPORTSET) {
        set->files_.push_back({sPath, std::string(sContent), std::string(sOpenText)});
        return 0;
    }
    std::string sErr;
    if (file_rewrite::rewrite_file(sPath, sContent, sErr) == 0) return 0;
    report_export_failure(sPath, sOpenText);
    return 2;
}

// Sets may be nested: the one in force before is remembered and comes back at commit or
// destruction.
export_set::export_set(store& S_) : S(S_), outer_(S_.run_options.EXPORTSET) { S.run_options.EXPORTSET = this; }

export_set::~export_set() {
    // After a commit the pointer has already been handed back, and the notes are gone, so nothing
    // is logged twice.
    if (S.run_options.EXPORTSET == this) S.run_options.EXPORTSET = outer_;
    // Given up before its commit: nothing was written.
    for (const note& n : notes_)
        if (!n.bIfWritten) say(n);
}

void export_set::say(const note& n) {
    std::string sFile;
    // A named file is shown relative to the folder it had when it was noted. Noted in /a/ and
    // moved to /a/b/, line.grd shows as b/line.grd; moved outside /a/, it shows as its short name
    // alone.
    if (n.bWhole) sFile = n.sPath;
    else if (n.bNamed) sFile = n.sPath.starts_with(n.sFolder) ? n.sPath.substr(n.sFolder.size()) : short_name(n.sPath);
    log_file::logtext(n.sBefore + sFile + n.sAfter);
}

void export_log(store& S, std::string_view sBefore, const std::string& sPath, std::string_view sAfter, export_path shown,
                bool bIfWritten) {
    const auto iName = static_cast<std::size_t>(std::max(file_util::index_fname(sPath), 1) - 1);
    export_set::note n{std::string(sBefore), sPath, std::string(sAfter), sPath.substr(0, iName),
                       shown == export_path::whole, shown == export_path::name, bIfWritten};
    if (export_set* set = S.run_options.EXPORTSET)
        set->notes_.push_back(std::move(n));
    else
        export_set::say(n);
}

int32_t export_set::commit() {
    // Handed back first, so that whatever is exported from here on goes to the outer set or
    // straight to disk. This set's own files are written to disk even when there is an outer one.
    S.run_options.EXPORTSET = outer_;
    // The files are named where they go, before they are written; what
    // says they were, once they were.
    const std::vector<note> notes = std::move(notes_);
    notes_.clear();
    for (const note& n : notes)
        if (!n.bIfWritten) say(n);
    std::vector<file_rewrite::file_text> texts;
    // The contents are moved out, but files_ keeps its paths and opening texts, which the failure
    // message below needs. Both lists have the same order, so iFailed indexes either.
    for (file& f : files_) texts.push_back({f.sPath, std::move(f.sContent)});
    int32_t iFailed = -1;
    std::string sErr;
    // A set without files succeeds without calling the rewriter; its notes are still logged.
    const int32_t status = texts.empty() ? 0 : file_rewrite::rewrite_files(texts, iFailed, sErr);
    written_.clear();
    if (status == 0)
        for (const file_rewrite::file_text& t : texts) written_.push_back(t.sPath);
    if (status != 0) {
        const auto i = static_cast<std::size_t>(std::max(iFailed, 0));
        report_export_failure(i < files_.size() ? files_[i].sPath : std::string(),
                              i < files_.size() ? std::string_view(files_[i].sOpenText) : std::string_view(),
                              "No file of the export was written.");
    }
    // Emptied on failure as well, so a second commit does not write these files again.
    files_.clear();
    if (status == 0)
        for (const note& n : notes)
            if (n.bIfWritten) say(n);
    return status;
}

std::vector<std::string> export_set::pending() const {
    std::vector<std::string> out;
    for (const file& f : files_) out.push_back(f.sPath);
    return out;
}

void export_set::move_to(const std::string& sFolder) {
    const auto moved = [&sFolder](const std::string& sPath) {
        // The folder is put directly before the file name, so sFolder has to end with its
        // separator.
        return sFolder + sPath.substr(static_cast<std::size_t>(file_util::index_fname(sPath) - 1));
    };
    for (file& f : files_) f.sPath = moved(f.sPath);
    // Notes that show no path have nothing to change.
    for (note& n : notes_)
        if (n.bWhole || n.bNamed) n.sPath = moved(n.sPath);
}

std::string short_name(std::string_view sPath) {
    const auto start = static_cast<std::size_t>(file_util::index_fname(sPath) - 1);
    return str_util::cut(start < sPath.size() ? sPath.substr(start) : std::string_view(), 64);
}

namespace {

// Tries the first command-line argument if allowed, then asks with the file dialog. Returns 0 with
// the path in sFileName, or 1 if the user gives no file.
int32_t choose_file(bool bUseCla, std::span<const std::string_view> sFileExt, std::string& sFileName) {
    sFileName.clear();
    if (bUseCla && kit::WInfoSystem(kit::SystemArgCount) >= 1) {
        kit::IOsArgument(1, sFileName);
        sFileName = std::string(str_util::trim_right(sFileName));
        // An argument beginning with a dash is taken as an option, not a file.
        if (!sFileName.empty() && sFileName[0] == '-') sFileName.clear();
        if (!sFileName.empty()) {
            // A start of 1 means that the argument has no folder, so one is put before it.
            if (file_util::index_fname(sFileName) == 1) {
                std::string dir;
                kit::IOsDirName(dir);
                dir = std::string(str_util::trim_right(dir));
                if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
                sFileName = dir + sFileName;
            }
            // Only the file name itself can carry an extension: a dot in a
            // folder name ("/j.smith/line5") does not count.
            const auto name = static_cast<std::size_t>(file_util::index_fname(sFileName) - 1);
            if (sFileName.find('.', name) != std::string::npos) {
                std::string found = sFileName;
                if (file_util::resolve_case(found)) {
                    sFileName = found;
                    return 0;
                }
            } else {
                const std::string base = sFileName;
                for (const auto ext : sFileExt) {
                    std::string found = base + std::string(str_util::trim_right(ext));
                    // Each candidate is stored before it is tested, so when none exists the last
                    // one tried is passed on to the dialog.
                    sFileName = found;
                    if (file_util::resolve_case(found)) {
                        sFileName = found;
                        return 0;
                    }
                }
            }
        }
    }
    // The first star comes from the filter text, the others from here: .mtm and .ipm give "Input
    // (*.mtm;*.ipm) files |*.mtm;*.ipm|".
    std::string joined;
    for (std::size_t i = 0; i < sFileExt.size(); ++i) {
        if (i > 0) joined += ";*";
        joined += str_util::trim_right(sFileExt[i]);
    }
    const std::string filter = str_util::cut("Input (*" + joined + ") files |*" + joined + "|", 128);
    kit::WSelectFile2(filter, kit::sel_prompt | kit::sel_change_dir | kit::sel_must_exist, sFileName,
                      "Select input file");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(sFileName))
        return 1;
    return 0;
}

}  // namespace

int32_t get_file(bool bUseCla, std::span<const std::string_view> sFileExt, std::string& sFileName) {
    const int32_t status = choose_file(bUseCla, sFileExt, sFileName);
    // A set of result files an ended run left half replaced beside the
    // model is finished before the model is read.
    if (status == 0) file_rewrite::tidy(sFileName, log_file::shown);
    return status;
}

// Splits a line at blanks, tabs and commas into at most mxval numbers; further text is ignored
// without an error. Two commas in a row mark an empty field: "12,,5" gives 12, fDefault and 5. A
// comma at the end adds no field. sRecord is changed, and entries of R8VALUE from nval on keep
// what they held.
void getcolumnr8(std::string& sRecord, float fDefault, int32_t mxval, int32_t& nval,
                 std::vector<double>& R8VALUE, int32_t& status) {
    // A comma written after blanks belongs to the value before the blanks.
    for (std::size_t p; (p = sRecord.find(" ,")) != std::string::npos;) std::swap(sRecord[p], sRecord[p + 1]);
    nval = 0;
    status = 0;
    if (R8VALUE.size() < static_cast<std::size_t>(std::max(mxval, 0)))
        R8VALUE.resize(static_cast<std::size_t>(std::max(mxval, 0)));
    const std::size_t len = str_util::len_trim(sRecord);
    bool open = false;
    std::size_t start = 0;
    auto take = [&](bool hasText, std::size_t end) {
        if (nval >= mxval) return false;
        double v = fDefault;
        if (hasText) {
            const std::string_view text = std::string_view(sRecord).substr(start, end - start);
            // A field with an asterisk counts as not given and takes the default without an error.
            // Any other unreadable text sets status to its 1-based field number, a later one
            // replacing an earlier one.
            if (text.find('*') == std::string_view::npos && !str_util::read_item_r8(text, v)) {
                v = fDefault;
                status = nval + 1;
            }
        }
        R8VALUE[static_cast<std::size_t>(nval)] = v;
        ++nval;
        return true;
    };
    // Runs one place past the end, where a supplied blank closes the last value.
    for (std::size_t pos = 0; pos <= len; ++pos) {
        const char c = pos < len ? sRecord[pos] : ' ';
        const bool blank = c == ' ' || c == '\t';
        if (!blank && c != ',') {
            if (!open) {
                open = true;
                start = pos;
            }
            continue;
        }
        if (open) {
            open = false;
            if (!take(true, pos)) return;
        } else if (c == ',') {
            if (!take(false, pos)) return;
        }
    }
}

void azmth2brg(float azimuth, std::string& sBearing) {
    sBearing = bearing_text(azimuth);
}

std::string bearing_text(float azimuth) {
    // NaN fails this test too and gives an empty text.
    if (!(azimuth >= -360.0f && azimuth <= 360.0f)) return "";
    float a = azimuth < 0.0f ? azimuth + 360.0f : azimuth;
    auto two = [](float deg, const char* l1, const char* l2) {
        const int32_t d = static_cast<int32_t>(std::floor(std::fabs(deg) + 0.5f));
        return fortran_format::write("(A,I2.2,A)", {l1, d, l2}).value_or("");
    };
    // The angle is measured from north or south, whichever is nearer: 135 gives S45E, and -90
    // becomes 270 and gives N90W.
    if (a <= 90.0f) return two(a, "N", "E");
    if (a <= 180.0f) return two(180.0f - a, "S", "E");
    if (a < 270.0f) return two(a - 180.0f, "S", "W");
    return two(360.0f - a, "N", "W");
}

float dist2line(float px, float py, float x1, float y1, float x2, float y2) {
    float dx = x1 - px;
    float dy = y1 - py;
    const float sx = x2 - x1;
    const float sy = y2 - y1;
    const float ss = sx * sx + sy * sy;
    // A segment this short would make the division unstable, so the distance to its first end is
    // used.
    if (ss >= 1.0e-12f) {
        float t = -(dx * sx + dy * sy) / ss;
        t = std::min(1.0f, std::max(0.0f, t));
        dx += t * sx;
        dy += t * sy;
    }
    return std::sqrt(dx * dx + dy * dy);
}

// Inverse of sinh10 within its limits: a logarithmic scale that passes through zero and keeps the
// sign. 99.99 gives 2, as 10^2 - 10^-2 is 99.99.
float asinh10(float value) {
    if (value == 0.0f) return 0.0f;
    const float h = value / 2.0f;
    // hypot keeps h*h from overflowing for magnitudes beyond 1E19.
    const float r = std::log10(std::fabs(h) + std::hypot(h, 1.0f));
    return value < 0.0f ? -r : r;
}

float sinh10(float value) {
    // Held to 35 either way because a float overflows a little above 10^38.
    const float c = std::min(35.0f, std::max(-35.0f, value));
    return std::pow(10.0f, c) - std::pow(10.0f, -c);
}

int32_t checklunit(std::string_view sUnit) {
    const std::string_view t = str_util::trim(sUnit);
    return !t.empty() && (t[0] == 'f' || t[0] == 'F') ? 2 : 1;
}

void strip_apostrophies(std::string& sString) {
    if (str_util::is_blank(sString)) return;
    std::erase(sString, '\'');
    std::erase(sString, '"');
}

// Rounds towards zero to a multiple of 10000. A missing, infinite or NaN value, or one too large
// for 32 bits, gives 0, so the caller subtracts nothing.
int32_t coordinate_offset(double value) {
    if (!(value > missing_value::DSET_ABOVE) || !std::isfinite(value)) return 0;
    const double q = std::trunc(value / 10000.0) * 10000.0;
    if (q < -2147480000.0 || q > 2147480000.0) return 0;
    return static_cast<int32_t>(q);
}

std::string distance_text(float distance) {
    float d = distance;
    if (!(d > 0.0f)) return d == 0.0f ? "0" : str_util::str_write_r4(d, "(F10.1)");
    // Sets the rounding step to keep three significant digits, but no finer than 0.01: 1234 has k
    // = 1, a step of 10, and becomes 1230.
    const int32_t k = std::max(-2, static_cast<int32_t>(std::trunc(std::log10(d))) - 2);
    const double w = std::pow(10.0, k);
    const auto n = real_util::nint_i8(static_cast<double>(d) / w);
    if (n) d = static_cast<float>(w * static_cast<double>(*n));
    return str_util::str_write_r4(d, "(F10.1)");
}


}  // namespace sections
