// Log file, error file, log area and the "ERROR" box.
#include "common/log_file.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/prg.h"
#include "common/side_by_side.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "kit/core/graphics.h"
#include "kit/core/messages.h"
#include "kit/core/os.h"
#include "kit/core/windows.h"

namespace log_file {

std::string sDirPath;
std::string sFileName;
std::string sLogFile;
std::string sErrFile;
std::array<std::string, MTextBuffer> sTextBuffer;
int32_t NTextBuffer = 0;
std::array<std::string, MErrLines> sError;
int32_t NErr = 0;
int32_t NWErr = 0;
int32_t NXScreen = 0;

namespace {

std::FILE* log_handle = nullptr;
// A file that could not be opened or written is reported once and then
// left alone for the rest of the run.
bool log_failed = false;
bool err_failed = false;

std::string line_of(std::span<const std::string> lines, std::size_t i) {
    if (i >= lines.size()) return {};
    return str_util::cut(lines[i], MLineWidth);
}

std::string program_name() { return std::string(str_util::trim_right(prg::current().sPrgName)); }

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
    std::string d;
    kit::IOsDirName(d);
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
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        err_failed = true;
        report_unwritable("error", sErrFile);
    }
}

// In a worker the program itself writes and shows it, in its turn.
bool recorded(side_by_side::kind k, std::string_view sText) {
    if (!side_by_side::recording()) return false;
    side_by_side::record(k, std::string(sText));
    return true;
}

bool recorded(side_by_side::kind k, int32_t NError, std::span<const std::string> lines) {
    if (!side_by_side::recording()) return false;
    side_by_side::packer p;
    const auto m = std::min(lines.size(), static_cast<std::size_t>(std::max(NError, 0)));
    p.put(NError).put(static_cast<int32_t>(m));
    for (std::size_t i = 0; i < m; ++i) p.text(lines[i]);
    side_by_side::record(k, p.bytes);
    return true;
}

}  // namespace

int32_t log_initialize(std::string_view sFileStem) {
    int32_t iError = 0;
    fortran_format::register_with_kit();  // dialogs show reals with the one formatter
    NXScreen = kit::WInfoScreen(kit::ScreenWidth);  // before any return: the log area divides by it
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
    const auto b = static_cast<std::size_t>(file_util::index_filedir(stem));
    const auto e = static_cast<std::size_t>(file_util::index_fext(stem));
    if (b > 0) {
        sDirPath = stem.substr(0, b);
        std::replace(sDirPath.begin(), sDirPath.end(), '\\', '/');
        sFileName = e > b ? stem.substr(b, e - b) : std::string();
    } else {
        sDirPath = current_dir() + "/";
        sFileName = stem.substr(0, e);
    }
    sLogFile = sDirPath + sFileName + ".log";
    if (!delete_file(sLogFile, iError)) return iError;
    sErrFile = sDirPath + sFileName + ".err";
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
    if (NTextBuffer >= MTextBuffer) {
        std::move(sTextBuffer.begin() + 1, sTextBuffer.end(), sTextBuffer.begin());
        NTextBuffer = MTextBuffer - 1;
    }
    sTextBuffer[static_cast<std::size_t>(NTextBuffer++)] = str_util::cut(sText, MLineWidth);
    // The window keeps every line (a desktop shows them scrolling).
    kit::log_area_add(str_util::trim_right(sTextBuffer[static_cast<std::size_t>(NTextBuffer - 1)]));
    logtext_update();
}

void logtext_update() {
    if (side_by_side::recording()) return;
    if (kit::WInfoWindow(kit::WindowState) == 0) return;  // minimised
    // Before log_initialize the screen width is unknown: nothing to scale by.
    if (NXScreen <= 0) return;
    const int32_t w = kit::WInfoWindow(kit::WindowWidth);
    const int32_t h = kit::WInfoWindow(kit::WindowHeight);
    if (w <= 0 || h <= 0) return;
    inqwinterror("LogText_Update 241");

    const float area[4] = {kit::WInfoGrReal(kit::GraphicsAreaMinX), kit::WInfoGrReal(kit::GraphicsAreaMinY),
                           kit::WInfoGrReal(kit::GraphicsAreaMaxX), kit::WInfoGrReal(kit::GraphicsAreaMaxY)};
    const float units[4] = {kit::WInfoGrReal(kit::GraphicsUnitMinX), kit::WInfoGrReal(kit::GraphicsUnitMinY),
                            kit::WInfoGrReal(kit::GraphicsUnitMaxX), kit::WInfoGrReal(kit::GraphicsUnitMaxY)};

    // Nominal centimetres: the full screen width counts as 28 units.
    const float X = 28.0f * static_cast<float>(w) / static_cast<float>(NXScreen);
    const float Y = X * static_cast<float>(h) / static_cast<float>(w);
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, X, Y);
    kit::WindowClear();
    const float H = 0.3528f / Y;  // 10 points as a fraction of the area height
    const float W = H * 4.0f / 9.0f;
    kit::WGrTextFont(100, 0, W, H, "Microsoft Sans Serif", 0);
    inqwinterror("LogText_Update 268");
    kit::WGrTextOrientation(0, 0.0f, 0, 0);
    kit::IGrColour("BLACK");

    const float x = kit::WInfoGrReal(kit::GraphicsChWidth);
    const float dy = kit::WInfoGrReal(kit::GraphicsChHeight);
    if (dy > 0.0f) {
        const auto nfit = static_cast<int32_t>(std::min(std::floor(Y / dy), 1000.0f)) - 1;
        const int32_t nlast = std::min(NTextBuffer, MTextBuffer);
        const int32_t nfirst = std::max(nlast - nfit, 1);
        float y = Y;
        for (int32_t i = nfirst; i <= nlast; ++i) {
            y -= dy;
            const std::string& line = sTextBuffer[static_cast<std::size_t>(i - 1)];
            if (!str_util::is_blank(line)) kit::WGrTextString(x, y, str_util::trim_right(line));
        }
    }
    kit::log_area_drawn();
    inqwinterror("LogText_Update 285");
    kit::IGrArea(area[0], area[1], area[2], area[3]);
    kit::IGrUnits(units[0], units[1], units[2], units[3]);
    inqwinterror("LogText_Update 289");
}

void logtext_reset() {
    if (recorded(side_by_side::log_reset, {})) return;
    int32_t iFlag = 0;
    message_check(iFlag);
    NTextBuffer = 0;
    kit::WindowClear();
    kit::log_area_clear();
}

void logerr(int32_t NError, std::span<const std::string> lines) {
    if (recorded(side_by_side::log_err, NError, lines)) return;
    append_error_block(NError, lines, false);
    logerr_screen(NError, lines);
}

void logerr_file(int32_t NError, std::span<const std::string> lines) {
    if (recorded(side_by_side::log_err_file, NError, lines)) return;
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
    kit::WMessageBox(kit::box_ok_cancel, kit::icon_attention, 1, text, "ERROR");
    if (kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_cancel) stop_program(1);
}

void message_check(int32_t& iFlag) {
    iFlag = 0;
    if (side_by_side::recording()) return;  // the window is the program's
    for (;;) {
        int32_t type = kit::msg_none;
        kit::message msg;
        kit::WMessagePeek(type, msg);
        switch (type) {
        case kit::msg_none:
        case kit::msg_key:
        case kit::msg_mouse_down:
            return;
        case kit::msg_expose:
        case kit::msg_resize:
            logtext_update();
            iFlag = 1;
            break;
        case kit::msg_close:
            stop_program(1);  // a close request in the middle of a computation
        case kit::msg_activated:
            iFlag = 2;
            break;
        default:
            break;  // a menu selection meanwhile is dropped
        }
    }
}

void message_pause(int32_t& iType, int32_t& iValue1) {
    iType = 0;
    iValue1 = 0;
    if (side_by_side::recording()) return;
    for (;;) {
        kit::message msg;
        kit::WMessage(iType, msg);
        if (iType == kit::msg_key || iType == kit::msg_mouse_down) {
            iValue1 = msg.VALUE1;
            return;
        }
        if (iType == kit::msg_close) stop_program(1);
    }
}

void inqwinterror(std::string_view sTraceBack) {
    if (side_by_side::recording()) return;  // a worker draws nothing
    const int32_t e = kit::InfoError(kit::ErrorCode);
    if (e == 0) return;
    sError[0] = sTraceBack.empty()
                    ? std::string("Graphics ERROR")
                    : "Graphics ERROR: from " + std::string(str_util::trim_right(sTraceBack));
    std::string text;
    kit::WInfoErrorMessage(e, text);
    sError[1] = text;
    logerr(2);
    ++NWErr;
    if (NWErr > MWinErr) {
        sError[0] = " Program run aborted, more than " + std::to_string(MWinErr) + " graphics errors.";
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
