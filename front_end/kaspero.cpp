// Kaspero's main program: start-up, the input file, the menu loop and the
// engine launch.
#include "front_end/kaspero.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "common/file_lock.h"
#include "common/file_util.h"
#include "screen/get_file.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/new_model.h"
#include "front_end/qcc_plot.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_plots/qcm_plot.h"

extern char** environ;

namespace front_end {

namespace {

constexpr std::string_view sOwner = "kaspero";
constexpr int cmdNew = 40001, cmdOpen = 40002, cmdSave = 40008, cmdEdit = 40006, cmdAutoSkip = 40007,
              cmdInvert = 40003, cmdReview = 40004, cmdExit = 40005;

const bool menu30001 = kit::register_menu(
    std::string(sOwner), 30001,
    {kit::cmd(cmdNew, "&New"), kit::cmd(cmdOpen, "&Open"), kit::cmd(cmdSave, "&Save"),
     kit::cmd(cmdEdit, "&Edit Survey Configuration"), kit::cmd(cmdAutoSkip, "Auto Skip"),
     kit::cmd(cmdInvert, "&Invert"), kit::cmd(cmdReview, "&Review Data"), kit::cmd(cmdExit, "E&xit")});

// The title the window opens with; a file held is added to it.
std::string version_text() {
    const auto& p = prg::current();
    return "KASPERO v" + p.sVersn + " updated " + p.sUpdate;
}

bool names_control_file(const std::string& s) {
    return !str_util::is_blank(s) && str_util::str_upcase(std::filesystem::path(s).extension().string()) == ".IVX";
}

void build_failed_box() {
    log_file::sError[0] = "ERROR: New model build aborted.";
    log_file::sError[1] = "Retry New, Open an existing model or Exit program.";
    log_file::logerr(2);
}

bool executable(const std::string& s) {
    struct stat st {};
    return ::stat(s.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(s.c_str(), X_OK) == 0;
}

// The scripted-run variables of this process, kept out of the engine's
// environment for as long as the object lives.
class without_kit_variables {
public:
    without_kit_variables() {
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            if (!entry.starts_with("TEM_KIT_")) continue;
            const auto eq = entry.find('=');
            saved_.emplace_back(entry.substr(0, eq), eq == std::string::npos ? "" : entry.substr(eq + 1));
        }
        for (const auto& [name, value] : saved_) ::unsetenv(name.c_str());
    }
    ~without_kit_variables() {
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    without_kit_variables(const without_kit_variables&) = delete;
    without_kit_variables& operator=(const without_kit_variables&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace

int32_t read_model(ivx_data::control_file& cf, kaspero_model::file_marks& marks, std::string& sIvxFile) { return kaspero_model::read_model(cf, marks, sIvxFile); }

void show_title(const std::string& sFile) {
    if (str_util::is_blank(sFile)) {
        kit::WindowTitle(version_text());
        return;
    }
    const std::string sName = sFile.substr(static_cast<std::size_t>(file_util::index_fname(sFile) - 1));
    kit::WindowTitle(str_util::cut(version_text() + ", data from " + str_util::cut(sName, 64), 128));
}

void say_done(const std::string& sLine) {
    // The map that fills the window would cover a line of the log area.
    kit::WindowOutStatusBar(1, sLine);
    log_file::logtext_file(sLine);
}

void edits_written(kaspero_model::file_marks& marks, const std::string& sIvxFile, int32_t iWrite, const std::string& sWhat, bool bModels) {
    if (iWrite == 0)
        kaspero_model::written(marks, sIvxFile);
    else
        kaspero_model::set_unsaved(marks, true, sWhat);
    const std::string sName = std::filesystem::path(sIvxFile).filename().string();
    say_done(iWrite == 0 ? sWhat + " written to " + sName + (bModels ? " and its .m1d." : ".")
                         : sWhat + " not written: " + sName + " could not be written; the edits are held.");
}

std::string unsaved_question(const kaspero_model::file_marks& marks, const std::string& sIvxFile) {
    const std::string sName = std::filesystem::path(sIvxFile).filename().string();
    if (kaspero_model::unsaved_kind(marks) == kSkipEdits) return "Save skip-flag edits to " + sName + "?";
    return "Should " + sName + " be saved?";
}

std::string engine_path() {
    std::string sDir;
    int32_t ierr = 0;
    file_util::get_exe_dirpath(sDir, ierr);
    if (!sDir.empty() && executable(sDir + "braxenol")) return sDir + "braxenol";
    // Never the current folder: a planted engine beside the data must not run.
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir[0] != '/') continue;
        if (executable(dir + "/braxenol")) return dir + "/braxenol";
    }
    return {};
}

int32_t run_engine(const std::string& sIvxFile, std::string* sWhy) {
    log_file::inqwinterror();
    const std::string sPath(str_util::trim_right(sIvxFile));
    const std::string sLine1 = str_util::cut("OS command \"braxenol " + sPath + "\"", 128);
    std::string sEngine = engine_path();
    if (sEngine.empty()) {
        // Reported as a program that is not there; a bare name would let the
        // system's search try the current folder.
        int32_t ierr = 0;
        file_util::get_exe_dirpath(sEngine, ierr);
        sEngine += "braxenol";
    }
    log_file::logtext("Running " + sEngine);
    {
        const without_kit_variables guard;
        kit::IOsCommand(std::vector<std::string>{sEngine, sPath}, kit::cmd_wait);
    }
    const int32_t iKit = kit::InfoError(kit::ErrorCode);
    if (iKit == 13) {
        const int32_t iOs = kit::InfoError(kit::ErrorOS);
        if (sWhy) *sWhy = sEngine + " could not be run" + (iOs != 0 ? ": " + std::string(std::strerror(iOs)) : "");
        if (iOs != 0) {
            log_file::sError[0] = sLine1;
            log_file::sError[1] = "generated an operating-system error = " + std::to_string(iOs);
            log_file::logerr(2);
        }
        return -1;
    }
    if (iKit != 0) {
        if (sWhy) *sWhy = sEngine + " could not be run (kit error " + std::to_string(iKit) + ")";
        log_file::sError[0] = sLine1;
        log_file::sError[1] = "generated a Winteracter error = " + std::to_string(iKit);
        log_file::logerr(2);
        return -1;
    }
    const int32_t iExit = kit::last_command_status();
    if (iExit != 0) {
        const int32_t iSignal = kit::last_command_signal();
        if (sWhy)
            *sWhy = iExit > 0     ? sEngine + " ended with exit status " + std::to_string(iExit)
                    : iSignal > 0 ? sEngine + " was ended by signal " + std::to_string(iSignal)
                                  : sEngine + " ended without an exit status";
        log_file::sError[0] = sLine1;
        log_file::sError[1] = iExit > 0     ? "ended with exit status = " + std::to_string(iExit)
                              : iSignal > 0 ? "ended by signal = " + std::to_string(iSignal)
                                            : "ended without an exit status";
        log_file::logerr(2);
    }
    return iExit;
}

namespace {

[[noreturn]] void end(const session& s) { stop_program(s.bBuildFailed || s.bInvertFailed ? 1 : 0); }

// True when the records held may be dropped: no unsaved edits, No, or Yes
// and the control file written; false after Cancel or a failed write (the
// edits then stay held, and the status bar says so). The close box of a
// headless run that ran dry asks nobody.
bool may_drop(session& s, const std::string& sIvxFile, bool bClose = false) {
    if (!kaspero_model::unsaved(s.marks)) return true;
    const std::string sQuestion = unsaved_question(s.marks, sIvxFile);
    const int32_t answer = bClose ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
    if (answer != kit::answer_ok) return answer == kit::answer_no;
    edits_written(s.marks, sIvxFile, ivx_data::ivx_write(s.cf, sIvxFile, log_file::shown), kaspero_model::unsaved_kind(s.marks));
    return !kaspero_model::unsaved(s.marks);
}

// An inversion that gave no results of its own: said on standard error, in
// the log and (unless the engine's launch has said it) in a box, with the
// engine's error file where this run left one.
void invert_failed(session& s, const std::string& sIvxFile, const std::string& sWhy, const std::string& sErr, bool bBox) {
    s.bInvertFailed = true;
    const std::string sMessages = sErr.empty() ? "" : " The engine's messages are in " + sErr + ".";
    const std::string sLine = "The inversion of " + sIvxFile + " failed: " + sWhy + ".";
    std::fprintf(stderr, "%s: %s%s No results of this run are shown.\n", prg::current().sPrgName.c_str(),
                 sLine.c_str(), sMessages.c_str());
    log_file::logtext(str_util::cut(sLine, 128));
    say_done("The inversion of " + std::filesystem::path(sIvxFile).filename().string() + " failed: " + sWhy +
             ". No results of this run are shown.");
    if (!bBox) return;
    log_file::sError[0] = str_util::cut(sLine, 128);
    log_file::sError[1] = "No results of this run are shown.";
    log_file::logerr(2);
}

std::string file_name(const std::string& sPath) { return std::filesystem::path(sPath).filename().string(); }

std::string plural(int32_t n, const std::string& sWhat) { return std::to_string(n) + " " + sWhat + (n == 1 ? "" : "s"); }

int32_t models_held(ivx_data::control_file& cf) {
    int32_t n = 0;
    for (int32_t i = 0; i < cf.NTrn; ++i) n += cf.hTrn[static_cast<std::size_t>(i)].NLAYER > 0;
    return n;
}

// "Read line1.ivx: 3 soundings, 3 with models."
std::string held_text(ivx_data::control_file& cf, const std::string& sVerb, const std::string& sIvxFile) {
    const int32_t nModels = models_held(cf);
    return sVerb + " " + file_name(sIvxFile) + ": " + plural(cf.NTrn, "sounding") +
           (nModels > 0 ? ", " + std::to_string(nModels) + " with models" : "") + ".";
}

// The engine's first error line in its error file, blank when there is none.
std::string first_error(const std::string& sErr) {
    std::ifstream in(sErr);
    for (std::string line; std::getline(in, line);)
        if (line.find("ERROR") != std::string::npos) return std::string(str_util::trim(line));
    return {};
}

// A file written since its mark was taken (a new file in its place is
// another inode; one written over has another time or size).
bool written_since(const file_lock::mark& before, const std::string& sPath) {
    const file_lock::mark now = file_lock::mark_of(sPath);
    return now.exists && !file_lock::unchanged(before, now);
}

// &Invert: the engine on the control file, then its results read back. Only
// results this run wrote are read; after a failed run the records stay as
// they were before it. The status bar then says what the engine did and
// wrote, or why it gave nothing.
void invert(session& s, std::string& sIvxFile) {
    const std::string sM1d = file_util::sibling_name(sIvxFile, ".m1d");
    const std::string sErr = file_util::sibling_name(sIvxFile, ".err");
    const std::string sObs = file_util::sibling_name(sIvxFile, ".obs");
    const std::string sPng = file_util::sibling_name(sIvxFile, ".png");
    const file_lock::mark ivx0 = file_lock::mark_of(sIvxFile), m1d0 = file_lock::mark_of(sM1d),
                          err0 = file_lock::mark_of(sErr), obs0 = file_lock::mark_of(sObs),
                          png0 = file_lock::mark_of(sPng);
    std::string sWhy;
    const int32_t iExit = run_engine(sIvxFile, &sWhy);
    const std::string sMessages = written_since(err0, sErr) ? sErr : std::string();
    if (iExit != 0) {
        // run_engine's box has said it; the engine's own words say why.
        const std::string sError = sMessages.empty() ? std::string() : first_error(sMessages);
        invert_failed(s, sIvxFile, sError.empty() ? sWhy : sWhy + " (" + sError + ")", sMessages, false);
        return;
    }
    if (!written_since(ivx0, sIvxFile) || !written_since(m1d0, sM1d)) {
        invert_failed(s, sIvxFile,
                      "the engine ended with status 0 but wrote no new " +
                          (written_since(ivx0, sIvxFile) ? file_name(sM1d) : file_name(sIvxFile)) +
                          " (what an earlier run left there is not shown)",
                      sMessages, true);
        return;
    }
    const int32_t status = front_end::read_model(s.cf, s.marks, sIvxFile);
    const int32_t nModels = models_held(s.cf);
    if (status != 0 || nModels == 0) {
        s.cf.NTrn = 0;
        invert_failed(s, sIvxFile,
                      status != 0 ? "its results could not be read back (status " + std::to_string(status) + ")"
                                  : "no model could be read back from " + file_name(sM1d),
                      sMessages, true);
        return;
    }
    s.bInvertFailed = false;
    std::vector<std::string> sWritten{file_name(sIvxFile), ".m1d"};
    for (const auto& [mark, sPath] : {std::pair{obs0, sObs}, std::pair{png0, sPng}})
        if (written_since(mark, sPath)) sWritten.push_back(std::filesystem::path(sPath).extension().string());
    std::string sWrote;
    for (std::size_t i = 0; i < sWritten.size(); ++i)
        sWrote += (i == 0 ? "" : i + 1 == sWritten.size() ? " and " : ", ") + sWritten[i];
    say_done("Braxenol inverted " + file_name(sIvxFile) + ": " + std::to_string(nModels) + " of " +
             plural(s.cf.NTrn, "sounding") + " with models; it wrote " + sWrote + "." +
             (sMessages.empty() ? "" : " Its warnings are in " + file_name(sMessages) + "."));
}

// The title names the control file only while its soundings are held.
void retitle(const session& s, const std::string& sIvxFile) { show_title(s.cf.NTrn > 0 ? sIvxFile : std::string()); }

// &New (and a start on a data file): a new control file built from a data
// file, sIvxFile then naming it. A build that fails leaves what was held
// before it (the soundings, their file and what is known of it) and says
// so, once: in the data file's box when its reading failed, else in the
// build's own box. A run ends with status 1 only when it holds nothing.
void build(session& s, std::string& sIvxFile, std::string sDatFile, int32_t& status) {
    const bool bHeld = s.cf.NTrn > 0;
    const ivx_data::held_state before(s.cf);
    const tmp_data::first_pass fpBefore = s.fp;
    const kaspero_model::file_marks marksBefore = s.marks;
    new_model::build_outcome outcome;
    if (bHeld) outcome.sKept = "The soundings of " + file_name(sIvxFile) + " are kept.";
    new_model::build_ivx(s.cf, s.fp, s.marks, sDatFile, status, &outcome);
    if (status == 0 || status == 4) {
        sIvxFile = sDatFile;
        // The records are those just written.
        kaspero_model::written(s.marks, sIvxFile);
        s.marks.hModels = {};
        s.bBuildFailed = false;
        say_done(held_text(s.cf, "Wrote", sIvxFile));
        return;
    }
    if (bHeld) {
        before.put_back();
        s.fp = fpBefore;
        s.marks = marksBefore;
    }
    s.bBuildFailed = !bHeld;
    // A scripted run learns why on standard error, as of a failed inversion.
    if (!outcome.sWhy.empty())
        std::fprintf(stderr, "%s: New model build aborted: %s\n", prg::current().sPrgName.c_str(), outcome.sWhy.c_str());
    // A close of the program in the survey dialog ends the run: nothing is
    // left to retry.
    if (!outcome.bSaid && status != 3) build_failed_box();
    say_done("New model build aborted: " + (bHeld ? "the soundings of " + file_name(sIvxFile) + " are kept."
                                                  : std::string("no control file is held.")));
}

}  // namespace

void check_command_line(session& s, std::string& sIvxFile, int32_t& status) {
    status = 0;
    sIvxFile.clear();
    if (!get_file(sIvxFile, ".ivx", log_file::dropped)) stop_program(1);
    if (str_util::is_blank(sIvxFile)) return;
    if (names_control_file(sIvxFile)) {
        status = kaspero_model::open_model(s.cf, s.marks, sIvxFile);
        if (status != 0) s.cf.NTrn = 0;
        say_done(status == 0 ? held_text(s.cf, "Read", sIvxFile) : "Could not open " + file_name(sIvxFile) + ": no soundings are loaded.");
        return;
    }
    const std::string sDatFile = sIvxFile;
    sIvxFile.clear();
    build(s, sIvxFile, sDatFile, status);
}

void kaspero() {
    (void)menu30001;
    kit::WInitialise();
    kit::set_resource_owner(sOwner);
    // What the run holds, from its first build or open on.
    session s;
    kaspero_model::set_unsaved(s.marks, false);
    const int32_t W = kit::WInfoScreen(kit::ScreenWidth);
    const int32_t H = kit::WInfoScreen(kit::ScreenHeight);
    const auto h0 = static_cast<int32_t>(std::floor(0.85 * H));
    const int32_t width = std::min(W, static_cast<int32_t>(std::floor(1.25 * h0)));
    const int32_t height = std::min(h0, static_cast<int32_t>(std::floor(0.8 * W)));
    const auto& p = prg::current();
    kit::WindowOpen(7, -1, -1, width, height, 30001, version_text());
    kit::WindowOutCentre("KASPERO v" + p.sVersn + ": 1D Smooth-Model TEM Inversion", 400);
    kit::WindowOutCentre("Linux version implemented " + p.sUpdate, 700);
    kit::WindowOutCentre("Kelto", 1000);

    int32_t status = 0;
    // Old log and error files of the program that cannot be removed are
    // overwritten (the log) or added to (the error file) where they can be
    // written, and reported where they cannot; the work does not need them.
    (void)log_file::log_initialize("kaspero");
    mdp_data::mdp_initialize(status);
    tmp_data::tmp_initialize(s.fp);

    std::string sIvxFile;
    // A run ended outside Exit (a close while a command computes, Cancel in
    // an "ERROR" box) asks about held edits first, as the close box does.
    const held_work held([&] {
        if (!kaspero_model::unsaved(s.marks)) return held_work::outcome::none;
        return held_work::asked(may_drop(s, sIvxFile, true));
    });
    check_command_line(s, sIvxFile, status);
    if (status >= 3) end(s);
    retitle(s, sIvxFile);

    for (;;) {
        // Every command that needs soundings is greyed without them: a save
        // would write a control file without any.
        const bool loaded = s.cf.NTrn > 0;
        for (int c : {cmdSave, cmdEdit, cmdAutoSkip, cmdInvert, cmdReview}) kit::WMenuSetState(c, 1, loaded ? 1 : 0);
        if (loaded) review_plots::qcm_plot::plot_map_view(s.cf, sIvxFile);

        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close) {
            if (may_drop(s, sIvxFile, true)) end(s);
            continue;
        }
        if (type != kit::msg_menu) continue;
        switch (msg.VALUE1) {
        case cmdNew:
            if (!may_drop(s, sIvxFile)) break;
            build(s, sIvxFile, std::string(), status);
            if (status >= 3) end(s);
            retitle(s, sIvxFile);
            break;
        case cmdOpen: {
            if (!may_drop(s, sIvxFile)) break;
            std::string sName = sIvxFile;
            kit::WSelectFile("Choose KASPERO file|*.ivx|", 10, sName, "Open KASPERO file");
            if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) break;
            // A file that cannot be read leaves what was held before it.
            if (kaspero_model::open_model(s.cf, s.marks, sName) != 0) {
                say_done("Could not open " + file_name(sName) + (s.cf.NTrn > 0
                                                                      ? ": the soundings of " + file_name(sIvxFile) + " are kept."
                                                                      : ": no soundings are loaded."));
                break;
            }
            sIvxFile = sName;
            retitle(s, sIvxFile);
            say_done(held_text(s.cf, "Read", sIvxFile));
            break;
        }
        case cmdSave: {
            if (!loaded) break;
            std::string sName = sIvxFile;
            kit::WSelectFile("Save ivx file|*.ivx|", 11, sName, "Save KASPERO *.ivx file");
            if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
                say_done("Save cancelled: nothing written.");
                break;
            }
            // Files that hold the records as they are stay as they are: a
            // save would only rewrite them with a new date.
            if (kaspero_model::as_in_files(s.marks, sName)) {
                say_done("Nothing to save: " + file_name(sName) + " and " +
                         file_name(file_util::sibling_name(sName, ".m1d")) + " hold the soundings as they are.");
                break;
            }
            // The model goes under the name chosen, which the title then
            // names. A write that fails has said why in the error box, and
            // the records held stay as they are for another try.
            if (kaspero_model::save_model(s.cf, s.marks, sName, true) != 0) {
                say_done("Not saved: " + file_name(sName) + " and " + file_name(file_util::sibling_name(sName, ".m1d")) +
                         " could not be written; the files there are as they were.");
                break;
            }
            sIvxFile = sName;
            retitle(s, sIvxFile);
            status = 0;
            say_done("Saved " + file_name(sName) + " and " + file_name(file_util::sibling_name(sName, ".m1d")) + ".");
            break;
        }
        case cmdEdit:
            edit_survey_cfg(s.cf, s.marks, sIvxFile, status);
            if (status >= 3) stop_program(0);
            if (status == 1) say_done("Survey configuration cancelled: nothing written.");
            retitle(s, sIvxFile);
            break;
        case cmdAutoSkip:
            // Only a model held from a control file is filtered and written.
            if (s.cf.NTrn < 1 || !names_control_file(sIvxFile)) break;
            autoskip_filter(s.cf, s.hAutoSkip, status);
            // A cancelled dialog has changed nothing, and nothing is written.
            if (status != 0) {
                say_done("Auto Skip cancelled: nothing written.");
                break;
            }
            // A failed write has said why in the error box; the filtered
            // records are held for another try (Save, or the question before
            // they are dropped).
            edits_written(s.marks, sIvxFile, ivx_data::ivx_write(s.cf, sIvxFile, log_file::shown), "Auto Skip flags");
            break;
        case cmdInvert:
            if (!names_control_file(sIvxFile)) break;
            // The engine inverts the file on disk and its results take the
            // place of the records: edits the file does not hold yet are
            // saved first, or dropped, as the user answers.
            if (!may_drop(s, sIvxFile)) break;
            invert(s, sIvxFile);
            break;
        case cmdReview:
            log_file::logtext("Plotting data and model curves.");
            status = qcc_plot::qcc_review(s.cf, s.marks, s.review, sIvxFile);
            if (status >= 3) stop_program(0);
            break;
        case cmdExit:
            if (may_drop(s, sIvxFile)) end(s);
            break;
        default:
            break;
        }
    }
}

}  // namespace front_end
