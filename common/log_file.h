// The program's log file, error file, log area and "ERROR" box.
//
// A report is made by filling lines 1..n of sError (sError[0] is line 1) and
// calling logerr (error file and box) or logerr_file (error file only) with n,
// or by handing a message (its own lines) to logerr. Nothing else may report
// in between. Lines longer than 128 characters are
// cut at 128 when they are written and shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace log_file {

inline constexpr int32_t MTextBuffer = 48;    // lines kept for the log area
inline constexpr std::size_t MLineWidth = 128;  // characters per line
inline constexpr int32_t MErrLines = 5;       // lines per error message
inline constexpr int32_t MErrFile = 128;      // file-only messages before the cap
inline constexpr int32_t MWinErr = 20;        // kit errors tolerated in a run

// Module state (one instance for the run).
extern std::string sDirPath;   // folder of the two files, ending in "/"
extern std::string sFileName;  // stem of the two file names
extern std::string sLogFile;   // empty until log_initialize has run
extern std::string sErrFile;
extern std::array<std::string, MTextBuffer> sTextBuffer;  // log-area lines, oldest first
extern int32_t NTextBuffer;
extern std::array<std::string, MErrLines> sError;  // the shared message buffer
extern int32_t NErr;      // logerr_file calls since log_initialize
extern int32_t NWErr;     // kit errors reported in the run
extern int32_t NXScreen;  // screen width in pixels

// Names the log and error files after the stem (a program name, or a file's
// path: its folder and its name without the extension, blanks and other
// dots kept), deletes old files of those names.
// Returns 0, or the system's error number of a failed delete.
[[nodiscard]] int32_t log_initialize(std::string_view sFileStem);

void logtext(std::string_view sText);         // log file, then log area
void logtext_file(std::string_view sText);    // log file only
void logtext_screen(std::string_view sText);  // log area only
void logtext_update();                        // redraws the log area
void logtext_reset();                         // polls, empties and clears the log area

// What a message is for, which tells the program where it would go: a
// problem for the user to see now (the "ERROR" box and the error file), a
// note of what a step did (the log: file and log area), a note for the log
// file alone, or a problem that goes to the error file alone (one the user
// was shown once already).
enum class channel : std::uint8_t { box, log, log_file, error_file };

// One message a library hands to its caller instead of showing, logging or
// filing it: its lines (1..MErrLines for a box) and what it is for. Library
// code below the programs writes no log, files no error, shows no box and
// ends no run; it returns its status and hands these to the caller's
// report_to, and the program decides what becomes of each.
struct message {
    std::vector<std::string> lines;
    channel to = channel::box;
};
// Where a library hands each message the moment it arises, for a call that
// goes on after it (a read's warnings, then perhaps its error): the caller
// shows it (shown), keeps it or drops it, in the order the call made them.
using report_to = std::function<void(const message&)>;

// Error file and "ERROR" box; Cancel in the box ends the program (status 1)
// once the work it holds is settled (held_work, common/stop_program.h), and
// is taken as OK where the user goes back to it.
void logerr(int32_t NError, std::span<const std::string> lines = sError);
// The same for a library's message (nothing for one without lines), which
// then also stands in sError as a report made there would.
void logerr(const message& m);
// What the programs hand to a library as its report_to: each message where
// its channel says (logerr for a box, logtext for each line of a note,
// logtext_file, logerr_file).
extern const report_to shown;
// What a program hands where it keeps nothing of the messages (a note that
// reached standard error already, before its log is open).
extern const report_to dropped;
// Error file only; the 128th call writes the closing notice, later ones nothing.
void logerr_file(int32_t NError, std::span<const std::string> lines = sError);
// "ERROR" box only.
void logerr_screen(int32_t NError, std::span<const std::string> lines = sError);

// Handles waiting window messages without blocking: iFlag 1 after a redraw,
// 2 after kit message 12, else 0. A close request ends the program once the
// work it holds is settled (close_while_busy, common/stop_program.h).
void message_check(int32_t& iFlag);
// Waits for a key press or mouse click; iValue1 the key or button. A close
// request meanwhile is taken as message_check takes it.
void message_pause(int32_t& iType, int32_t& iValue1);

// Reports the kit's last error, if any, under the place tag ("LogText_Update
// 268"); an empty tag stands for a call without one. The 21st ends the run.
void inqwinterror(std::string_view sTraceBack = {});

// Closes the log file (stop_program's first step).
void log_close();
// True while the log file is open.
bool log_is_open();

// What the log, the "ERROR" box and the program's end need of a screen. The
// kit's front end implements it (screen/kit_screen.h), set as the program
// starts; without it a run is headless: no log area, no box (as if answered
// OK), no window messages, and the status a run ends with is its own.
class screen {
public:
    virtual ~screen() = default;
    // The log starts (log_initialize): the screen's width in pixels, 0
    // without one (the log area is then never drawn).
    virtual int32_t start() { return 0; }
    // Draws lines 1..NTextBuffer of the log area in the window, scaled by
    // the screen width NXScreen (nothing while that is unknown, 0).
    virtual void draw_log_area() {}
    // A line logged to the window: the window keeps every line (a desktop
    // shows them scrolling), beyond the lines the log area draws.
    virtual void add_log_line(std::string_view line) { (void)line; }
    // Empties the window.
    virtual void clear() {}
    // Shows text in the "ERROR" box (lines apart by '\r'); true when the
    // user answered Cancel.
    virtual bool error_box(const std::string& text) {
        (void)text;
        return false;
    }
    // A box that only informs (its one button OK): what a read met and what
    // happens next (file_report). Lines apart by '\r', as the kit's boxes take them.
    virtual void notice_box(const std::string& title, const std::string& text) {
        (void)title;
        (void)text;
    }
    // message_check and message_pause in a worker-free run.
    virtual void check_messages(int32_t& iFlag) { iFlag = 0; }
    virtual void wait_for_key(int32_t& iType, int32_t& iValue1) { iType = iValue1 = 0; }
    // The kit's last error: its number (0 none) and its text.
    virtual int32_t last_error(std::string& text) {
        text.clear();
        return 0;
    }
    // The end of the run: rings the bell twice when asked, closes the main
    // window, and gives the status the process ends with.
    virtual int32_t close(int32_t status, bool bell) {
        (void)bell;
        return status;
    }
    // The running executable's path (not what argument 0 claims).
    virtual std::string program_path();
};
// The screen the log works on; null restores the headless default.
void set_screen(screen* s);
screen& current_screen();

// Sets the module back to its state at program start (tests), with the
// record of result files not written (file_rewrite::unwritten), which decides
// the status the run ends with.
void reset();
// The same under its earlier name, for fixtures written before reset().
inline void reset_for_test() { reset(); }

}  // namespace log_file
