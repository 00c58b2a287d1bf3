// Log file, error file, log area and the "ERROR" box.
#include "common/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/prg.h"
#include "common/side_by_side.h"
#include "common/stop_program.h"
#include "common/str_util.h"

namespace log_file {

std::string sDirPath;
std::string sFileName;
std::string sLogFile;
std::string sErrFile;
std::array<std::string, MTextBuffer> sTextBuffer;
// Entries 0 to NTextBuffer - 1 of sTextBuffer are in use; logtext_reset sets the count back and
// leaves the old strings standing beyond it.
int32_t NTextBuffer = 0;
std::array<std::string, MErrLines> sError;
int32_t NErr = 0;
int32_t NWErr = 0;
int32_t NXScreen = 0;

namespace {

// Not owned: set_screen stores the pointer as it is, so the screen must outlive its use here or be
// replaced by null first.
screen* installed = nullptr;

// Built on first use: a program's static objects may log before ours exist.
screen& headless() {
    static screen s;
    return s;
}

// Opened by the first line that reaches logtext_file, not by log_initialize, so a run that logs
// nothing to the file creates none.
std::FILE* log_handle = nullptr;
// A file that could not be opened or written is reported once and then
// left alone for the rest of the run.
bool log_failed = false;
bool err_failed = false;

// An index past the end gives an empty line, so a count larger than the lines handed over yields
// blank lines instead of a read beyond the span.
std::string line_of(std::span<const std::string> lines, std::size_t i) {
    if (i >= lines.size()) return {};
    return str_util::cut(lines[i], MLineWidth);
}

std::string program_name() { return std::string(str_util::trim_right(prg::current().sPrgName)); }

// Told on standard error and through logtext_screen, not logtext, which would turn to the log file
// again while that may be the one that failed. Callers set their failure flag first.
void report_unwritable(const std::string& what, const std::string& name) {
    const std::string msg = "Cannot write the " + what + " file " + name;
    std::fprintf(stderr, "%s\n", msg.c_str());
    logtext_screen(msg);
}

bool delete_file(const std::string& name, int32_t& iError) {
    std::error_code ec;
    std::filesystem::remove(name, ec);  // no such file is no error
    if (ec) {
        iError = ec.value() != 0 ? ec.value() : 1;
        return false;
    }
    return true;
}

std::string current_dir() {
    std::error_code ec;
    const auto p = std::filesystem::current_path(ec);
    std::string d = ec ? std::string() : p.string();
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    d = std::string(str_util::trim_right(d));
    return d.empty() ? std::string(".") : d;
}

// Pantero, Mirso and Lumdra handle waiting messages with every logged line.
bool polls_per_line() {
    return prg::is(prg::id::pantero) || prg::is(prg::id::mirso) || prg::is(prg::id::lumdra);
}

// Appends one message block to the error file; false when it cannot.
void append_error_block(int32_t NError, std::span<const std::string> lines, bool notice) {
    if (err_failed) return;
    if (sErrFile.empty()) sErrFile = current_dir() + "/" + program_name() + ".err";
    // Asked before the open, because mode "a" creates the file and the program line belongs at the
    // top of a new file alone.
    const bool existed = file_util::file_exists(sErrFile);
    std::FILE* f = std::fopen(sErrFile.c_str(), "a");
    if (!f) {
        err_failed = true;
        report_unwritable("error", sErrFile);
        return;
    }
    bool ok = true;
    auto put = [&](const std::string& s) { ok = ok && std::fprintf(f, "%s\n", s.c_str()) >= 0; };
    if (notice) {
        put("");
        put(" More than " + std::to_string(MErrFile) +
            " error messages, no further messages will be logged.");
    } else {
        if (!existed)
            put(" " + program_name() + " v" +
                std::string(str_util::trim_right(prg::current().sVersn)));
        put(" ");
        const int32_t n = std::min(NError, MErrLines);
        for (int32_t i = 0; i < n; ++i) put(" " + line_of(lines, static_cast<std::size_t>(i)));
    }
    // fclose stands first in the test so that it runs even after a failed write; it also flushes
    // the buffer, so a full disk may show up only here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        err_failed = true;
        report_unwritable("error", sErrFile);
    }
}

// In a worker the program itself writes and shows it, in its turn.
bool recorded(side_by_side::kind k, std::string_view sText) {
    // True tells the caller to return at once: the text has been recorded with its kind, and
    // nothing is to be written or drawn here.
    if (!side_by_side::recording()) return false;
    side_by_side::record(k, std::string(sText));
    return true;
}

bool recorded(side_by_side::kind k, int32_t NError, std::span<const std::string> lines) {
    if (!side_by_side::recording()) return false;
    side_by_side::packer p;
    // The second number is limited to the lines that exist, and a negative NError counts as 0 for
    // it: NError 2 with the five lines of sError packs 2, 2 and two texts, NError 7 packs 7, 5 and
    // five texts. Unpacking has to follow this order.
    const auto m = std::min(lines.size(), static_cast<std::size_t>(std::max(NError, 0)));
    p.put(NError).put(static_cast<int32_t>(m));
    for (std::size_t i = 0; i < m; ++i) p.text(lines[i]);
    side_by_side::record(k, p.bytes);
    return true;
}

}  // namespace

std::string screen::program_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void set_screen(screen* s) { installed = s; }

screen& current_screen() { return installed ? *installed : headless(); }

int32_t log_initialize(std::string_view sFileStem) {
    int32_t iError = 0;
    NXScreen = current_screen().start();  // before any return: the log area divides by it
    // A log already begun is closed and deleted under its old name, which sLogFile still holds at
    // this point, so its lines do not carry over to the new log.
    if (log_handle) {
        std::fclose(log_handle);
        log_handle = nullptr;
        if (!delete_file(sLogFile, iError)) return iError;
    }
    log_failed = false;
    err_failed = false;

    // Blanks are part of a name ("trail .ivx" logs to "trail .log", not to
    // the log of "trail.ivx").
    const std::string stem(sFileStem);
    // b and e serve as lengths from the start of the stem: with b = 4 and e = 9, "run/trail.ivx"
    // gives the folder "run/" and the name "trail".
    const auto b = static_cast<std::size_t>(file_util::index_filedir(stem));
    const auto e = static_cast<std::size_t>(file_util::index_fext(stem));
    if (b > 0) {
        sDirPath = stem.substr(0, b);
        std::replace(sDirPath.begin(), sDirPath.end(), '\\', '/');
        // Both are unsigned, so e - b would wrap to a huge length when e is below b; the name is
        // left empty then.
        sFileName = e > b ? stem.substr(b, e - b) : std::string();
    } else {
        sDirPath = current_dir() + "/";
        sFileName = stem.substr(0, e);
    }
    sLogFile = sDirPath + sFileName + ".log";
    if (!delete_file(sLogFile, iError)) return iError;
    sErrFile = sDirPath + sFileName + ".err";
    // append_error_block opens with mode "a", so without this delete the messages of an earlier
    // run would stay at the top of the new run's file.
    if (!delete_file(sErrFile, iError)) return iError;
    NErr = 0;
    return iError;
}

void logtext(std::string_view sText) {
    if (recorded(side_by_side::log_text, sText)) return;
    if (polls_per_line()) {
        int32_t iFlag = 0;
        message_check(iFlag);
    }
    logtext_file(sText);
    logtext_screen(sText);
}

void logtext_file(std::string_view sText) {
    if (recorded(side_by_side::log_text_file, sText)) return;
    if (log_failed) return;
    if (!log_handle) {
        // Still empty when something is logged before log_initialize has run; the file then goes
        // to the current directory under the program's name.
        if (sLogFile.empty()) sLogFile = current_dir() + "/" + program_name() + ".log";
        log_handle = std::fopen(sLogFile.c_str(), "w");
        if (!log_handle) {
            log_failed = true;
            report_unwritable("log", sLogFile);
            return;
        }
        const auto& p = prg::current();
        std::fprintf(log_handle, "%s v%s updated %s\n", program_name().c_str(),
                     std::string(str_util::trim_right(p.sVersn)).c_str(),
                     std::string(str_util::trim_right(p.sUpdate)).c_str());
    }
    const std::string line(str_util::trim_right(sText));
    // Flushing with each line hands it to the system at once, so lines already logged survive a
    // crash and a full disk is noticed at the line it hits.
    if (std::fprintf(log_handle, "%s\n", line.c_str()) < 0 || std::fflush(log_handle) != 0) {
        std::fclose(log_handle);
        log_handle = nullptr;
        log_failed = true;
        report_unwritable("log", sLogFile);
    }
}

void logtext_screen(std::string_view sText) {
    if (recorded(side_by_side::log_text_screen, sText)) return;
    if (polls_per_line()) {
        int32_t iFlag = 0;
        message_check(iFlag);
    }
    // When the 48 slots are full the oldest line drops out: entries 1 to 47 move to 0 to 46, the
    // count becomes 47 and the new line takes entry 47.
    if (NTextBuffer >= MTextBuffer) {
        std::move(sTextBuffer.begin() + 1, sTextBuffer.end(), sTextBuffer.begin());
        NTextBuffer = MTextBuffer - 1;
    }
    sTextBuffer[static_cast<std::size_t>(NTextBuffer++)] = str_util::cut(sText, MLineWidth);
    // The window keeps every line (a desktop shows them scrolling).
    current_screen().add_log_line(str_util::trim_right(sTextBuffer[static_cast<std::size_t>(NTextBuffer - 1)]));
    logtext_update();
}

void logtext_update() {
    if (side_by_side::recording()) return;
    current_screen().draw_log_area();
}

void logtext_reset() {
    if (recorded(side_by_side::log_reset, {})) return;
    int32_t iFlag = 0;
    message_check(iFlag);
    NTextBuffer = 0;
    current_screen().clear();
}

void logerr(int32_t NError, std::span<const std::string> lines) {
    if (recorded(side_by_side::log_err, NError, lines)) return;
    // File before box, because Cancel in the box may end the run and the message has to be filed
    // by then. This path leaves NErr alone, so it does not use up the cap of logerr_file.
    append_error_block(NError, lines, false);
    logerr_screen(NError, lines);
}

void logerr(const message& m) {
    if (m.lines.empty()) return;
    // The buffer holds the last report, as it does for a report made in it.
    const std::size_t n = std::min(m.lines.size(), sError.size());
    std::copy_n(m.lines.begin(), n, sError.begin());
    // The full count is passed on; the file and the box cut it to 5 lines. With two arguments the
    // span overload is taken, so this does not call itself.
    logerr(static_cast<int32_t>(m.lines.size()), m.lines);
}

const report_to dropped = [](const message&) {};

const report_to shown = [](const message& m) {
    switch (m.to) {
    case channel::box: logerr(m); return;
    case channel::log:
        for (const std::string& l : m.lines) logtext(l);
        return;
    case channel::log_file:
        for (const std::string& l : m.lines) logtext_file(l);
        return;
    case channel::error_file: logerr_file(static_cast<int32_t>(m.lines.size()), m.lines); return;
    }
};

void logerr_file(int32_t NError, std::span<const std::string> lines) {
    if (recorded(side_by_side::log_err_file, NError, lines)) return;
    // Calls 1 to 127 write their lines, call 128 writes the notice, and later ones just raise the
    // count. A worker's call has returned above without counting.
    ++NErr;
    if (NErr < MErrFile) {
        append_error_block(NError, lines, false);
    } else if (NErr == MErrFile) {
        append_error_block(0, lines, true);
    }
}

void logerr_screen(int32_t NError, std::span<const std::string> lines) {
    if (recorded(side_by_side::log_err_screen, NError, lines)) return;
    std::string text;
    const int32_t n = std::min(NError, MErrLines);
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) text += '\r';
        text += line_of(lines, static_cast<std::size_t>(i));
    }
    // Cancel ends the run once the work held is settled; turned down
    // there, it is taken as OK.
    if (current_screen().error_box(text) && settle_held_work() != held_work::outcome::kept) stop_program(1);
}

void message_check(int32_t& iFlag) {
    iFlag = 0;
    if (side_by_side::recording()) return;  // the window is the program's
    current_screen().check_messages(iFlag);
}

void message_pause(int32_t& iType, int32_t& iValue1) {
    iType = 0;
    iValue1 = 0;
    if (side_by_side::recording()) return;
    current_screen().wait_for_key(iType, iValue1);
}

void inqwinterror(std::string_view sTraceBack) {
    if (side_by_side::recording()) return;  // a worker draws nothing
    std::string text;
    const int32_t e = current_screen().last_error(text);
    if (e == 0) return;
    sError[0] = sTraceBack.empty()
                    ? std::string("Graphics ERROR")
                    : "Graphics ERROR: from " + std::string(str_util::trim_right(sTraceBack));
    sError[1] = text;
    logerr(2);
    ++NWErr;
    if (NWErr > MWinErr) {
        // The work held is asked about before the run is given up; kept
        // (Cancel, or a save that failed), the run goes on and the count
        // starts again.
        if (settle_held_work() == held_work::outcome::kept) {
            // From 0 it takes 21 further errors until the question comes up again.
            NWErr = 0;
            logtext_file("More than " + std::to_string(MWinErr) + " graphics errors: the run goes on with the work held.");
            return;
        }
        sError[0] = " Program run aborted, more than " + std::to_string(MWinErr) + " graphics errors.";
        // File alone, with no second box, as the run ends right after.
        logerr_file(1);
        stop_program(1);
    }
}

void log_close() {
    if (log_handle) std::fclose(log_handle);
    log_handle = nullptr;
}

bool log_is_open() { return log_handle != nullptr; }

void reset() {
    // The files stay on disk and the installed screen stays set; what is reset is the state held
    // in this module.
    log_close();
    sDirPath.clear();
    sFileName.clear();
    sLogFile.clear();
    sErrFile.clear();
    for (auto& s : sTextBuffer) s.clear();
    NTextBuffer = 0;
    for (auto& s : sError) s.clear();
    NErr = 0;
    NWErr = 0;
    NXScreen = 0;
    log_failed = false;
    err_failed = false;
    file_rewrite::forget_unwritten();
}

}  // namespace log_file
