// Veltris' main program: start-up, the input file, the menu loop with its
// save question, and the review windows run in turn.
#include "review_app/veltris.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/file_lock.h"
#include "common/file_report.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "review_app/edit_cfg.h"
#include "review_app/review_input.h"
#include "review_app/review_output.h"
#include "review_app/review_prep.h"
#include "review_app/review_session.h"
#include "review_app/tmd_avg.h"
#include "review_plots/cft_data.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"

namespace review_app {

namespace {

constexpr std::string_view sOwner = "veltris";
constexpr int cmdOpen = 40005, cmdSave = 40009, cmdSaveAs = 40010, cmdExit = 40011, cmdCfg = 40020,
              cmdStn = 40018, cmdFilter = 40006, cmdSkip = 40016, cmdAverage = 40007, cmdMerge = 40017,
              cmdReview = 40008;
constexpr const char* sOpenFilter = "Choose TEM *.avg or *.qdb file|*.avg;*.qdb|";

const bool menu30001 = kit::register_menu(
    std::string(sOwner), 30001,
    {kit::popup("&File", {kit::cmd(cmdOpen, "&Open"), kit::cmd(cmdSave, "&Save"), kit::cmd(cmdSaveAs, "Save &As"),
                          kit::cmd(cmdExit, "E&xit")}),
     kit::cmd(cmdCfg, "Edit Survey Configuration"), kit::cmd(cmdStn, "Read Stn File"),
     kit::cmd(cmdFilter, "&Moving Average Filter"), kit::cmd(cmdSkip, "Auto &Skip"),
     kit::cmd(cmdAverage, "Average Repeats"), kit::cmd(cmdMerge, "Merge Data"), kit::cmd(cmdReview, "&Review Data"),
     kit::cmd(cmdExit, "E&xit")});

std::string short_name(const std::string& sFileName) {
    if (sFileName.empty()) return {};
    return str_util::cut(sFileName.substr(static_cast<std::size_t>(file_util::index_fname(sFileName) - 1)), 64);
}

std::string program_text() {
    const auto& p = prg::current();
    return "VELTRIS v" + p.sVersn + " updated " + p.sUpdate;
}

// A section table that cannot hold the transients' sections (it is grown
// to hold them first, so this is no state the review windows can work
// from) ends the run as any end outside Exit does: the work held is asked
// about first. Cancel there keeps the run and the data, and the review
// waits for a table built anew.
void sections_failed(review_plots::review_store& rs) {
    if (settle_held_work() != held_work::outcome::kept) stop_program(1);
    rs.qcs_plot.NSection = 0;
    log_file::logtext("The review's sections could not be built: the data are kept, and Save writes them.");
}

// The sections follow the transients after every change of their number or
// order; the review windows rely on them. False when they could not.
bool allocate_sections(review_plots::review_store& rs) {
    auto& tmd = rs.tmd_data;
    int32_t ierr = 0;
    if (tmd.NTrn > 0) qcs_plot::qcs_allocate(rs, ierr, log_file::shown);
    if (ierr != 2) return true;
    sections_failed(rs);
    return false;
}

// Reads sName as the data of the run; true when it gave data, which are
// then the run's and sFileName names them. The problems the reading met are
// told in one box that names the file and says what follows. A reading that
// gives no data (or whose survey configuration is cancelled) leaves what
// was loaded, the file name and the title as they were.
bool read_data(review_plots::review_store& rs, review_session& run, std::string& sFileName, std::string sName,
               int32_t& istatus) {
    const bool bLoaded = rs.tmd_data.NTrn > 0;
    std::optional<loaded_data> before;
    if (bLoaded) before = keep_loaded(rs, run.kept);
    file_report::collector problems(sName);
    const log_file::report_to to = one_box(problems, true);
    // The title names the file while it is read (its survey configuration
    // is shown), and goes back to the data loaded if it gives none.
    kit::WindowTitle(veltris_title(sName));
    // The file as it is read: a save asks before replacing it once another
    // run has written it since.
    const file_lock::mark at = file_lock::mark_of(sName);
    // The reader may give the data another name (a .q's are saved as the
    // .avg beside it), which names no file that was read.
    const std::string sRead = sName;
    tem_read_data(rs, sName, istatus, to, run.kept, [&rs, &run](int32_t& st) { edit_cfg(rs, run.iZPositive, st); });
    if (rs.tmd_data.NTrn > 0) {
        sFileName = sName;
        run.data = {sRead, at};
        allocate_sections(rs);
        if (!problems.empty()) {
            const std::string sOutcome = "The lines named are left out; the rest of " + short_name(sName) + " is loaded.";
            problems.report(sOutcome);
            log_file::logtext(sOutcome);
        }
        return true;
    }
    const bool bCancelled = istatus > 1;
    if (before) give_back(rs, *before, run.kept);
    kit::WindowTitle(veltris_title(bLoaded ? sFileName : std::string()));
    if (istatus == 0) istatus = 1;
    if (bCancelled) return false;
    if (problems.empty()) problems.add({{"Found no TEM data in " + short_name(sName) + "."}});
    // The log ends, as the box does, with what follows.
    const std::string sOutcome = "Data entry from " + short_name(sName) + " aborted. " +
                                 (bLoaded ? "The data from " + short_name(sFileName) + " are kept."
                                          : "No data are loaded: File, Open reads another file.");
    problems.report(sOutcome);
    log_file::logtext(sOutcome);
    return false;
}

// "Should <name> data be saved?"
std::string save_text(const std::string& sShort) {
    return "Should " + std::string(str_util::trim(sShort)) + " data be saved?";
}

// What a review can change in the store: skip flags and values (a review
// flips signs), transient by transient.
std::vector<float> review_state(review_plots::review_store& rs) {
    auto& tmd = rs.tmd_data;
    std::vector<float> v;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        v.push_back(t.bSkipTrn ? 1.0f : 0.0f);
        for (int32_t j = 0; j < std::min(t.NTW, tmd_data::MXTW); ++j) {
            v.push_back(t.bSkip[static_cast<std::size_t>(j)] ? 1.0f : 0.0f);
            v.push_back(t.fuVmag[static_cast<std::size_t>(j)]);
        }
    }
    return v;
}

// The main window was closed while a command ran its own window: the menu
// loop takes the request as its own, asking about unsaved work.
void close_requested() { kit::post_message(kit::msg_close, kit::message{}); }

}  // namespace

void get_file(const std::string& sCmdLine, std::string& sFileName, const std::string& sFileExt) {
    // The argument is one path, blanks and all: cutting it at the first
    // blank was a habit of command lines that did not group their words.
    sFileName = str_util::is_blank(sCmdLine) ? std::string() : sCmdLine;
    if (!sFileName.empty()) {
        if (file_util::index_fext(sFileName) == static_cast<int32_t>(sFileName.size()))
            sFileName += std::string(str_util::trim(sFileExt));
        if (sFileName.find_first_of("/\\") == std::string::npos) {
            std::string dir;
            kit::IOsDirName(dir);
            sFileName = dir + "/" + sFileName;
        }
        if (kit::file_exists(sFileName)) return;
    }
    sFileName.clear();
    kit::WSelectFile(sOpenFilter, kit::sel_prompt, sFileName, "Open TEM *.avg or *.qdb file for input");
    // Without a file there is nothing to do: the run did not do what it was asked.
    if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) stop_program(1);
}

void tem_review_data(review_plots::review_store& rs, int32_t& iViewLast, int32_t& iTrnLast, int32_t& ireview,
                     int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    ireview = 0;
    istatus = 0;
    if (tmd.NTrn < 1) {
        istatus = 1;
        return;
    }
    // A table that could not be built is built again first.
    if ((iViewLast == 0 || rs.qcs_plot.NSection < 1) && !allocate_sections(rs)) {
        istatus = 1;
        return;
    }
    if (iViewLast == 0) {
        const bool spans = rs.qcs_plot.NSection >= 1 && !rs.qcs_plot.hSection.empty() &&
                           rs.qcs_plot.hSection[0].fStnMax - rs.qcs_plot.hSection[0].fStnMin > 0.01f;
        iViewLast = spans ? 1 : 2;
    }
    ireview = std::clamp(iViewLast, 1, 2);
    iTrnLast = std::clamp(iTrnLast, 1, tmd.NTrn);
    kit::WMenu(0);
    while (ireview == 1 || ireview == 2) {
        iViewLast = ireview;
        int32_t ierr = 0;
        if (ireview == 1)
            qcs_plot::qcs_review(rs, iTrnLast, ireview, ierr, log_file::shown);
        else
            review_plots::qcc_plot::qcc_review(rs, iTrnLast, ireview, ierr);
        iTrnLast = std::clamp(iTrnLast, 1, std::max(1, tmd.NTrn));
        if (ierr == 3) {
            // The main window was closed: the menu loop asks about unsaved work.
            istatus = 3;
            break;
        }
    }
    if (istatus != 3) istatus = 0;
    kit::WindowSelect(0);
    kit::WindowClear();
    kit::WMenu(sOwner, 30001);
}

void veltris() {
    review_plots::review_store rs;
    veltris(rs);
}

namespace {

// What the menu loop keeps between commands: the store and the session,
// the data file (and its short name), the file read last, whether the data
// have changed since they were read or saved, and the last command's status.
struct menu_state {
    review_plots::review_store& rs;
    review_session run;
    std::string sFileName, sShort, sLastRead;
    bool bUpdateAVG = false;
    int32_t istatus = 0;
};

// The main window, as large as the screen allows at the plots' shape.
void open_main_window() {
    const int32_t W = kit::WInfoScreen(kit::ScreenWidth);
    const int32_t H = kit::WInfoScreen(kit::ScreenHeight);
    const auto h0 = static_cast<int32_t>(std::floor(0.85 * H));
    const int32_t width = std::min(W, static_cast<int32_t>(std::floor(1.25 * h0)));
    const int32_t height = std::min(static_cast<int32_t>(std::floor(0.80 * W)), h0);
    kit::WindowOpen(7, -1, -1, width, height, 30001, program_text());
    kit::status_bar_parts({200, -1});
}

// The log, the store, the metadata records and the colour table as a run
// starts them.
void start_modules(review_plots::review_store& rs, int32_t& istatus) {
    // Old log and error files of the program that cannot be removed are
    // overwritten (the log) or added to (the error file) where they can be
    // written, and reported where they cannot; the work does not need them.
    (void)log_file::log_initialize("veltris");
    tmd_data::tmd_initialize(rs.tmd_data, istatus);
    mdp_data::mdp_initialize(istatus);
    cft_data::cft_initialize(rs.cft_data, "cftable.clr", log_file::shown);
    log_file::inqwinterror();
}

// Unsaved data before Open or Exit: Yes makes the command a Save; false
// when the user cancelled it.
bool asked_to_save(const menu_state& m, int& command, bool bClose) {
    if ((command != cmdOpen && command != cmdExit) || !m.bUpdateAVG) return true;
    const std::string sQuestion = save_text(m.sShort);
    const int32_t answer = bClose ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
    if (answer == 1) command = cmdSave;
    return answer == 1 || answer == 2;
}

void open_file(menu_state& m) {
    std::string sName = m.sFileName.empty() ? m.sLastRead : m.sFileName;
    kit::WSelectFile(sOpenFilter, kit::sel_prompt, sName, "Select TEM *.avg or *.qdb file for input");
    // A cancelled selector keeps what is loaded.
    if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
        m.istatus = 1;
        return;
    }
    // A file that gives no data changes nothing: the data, their unsaved
    // changes and the title stay.
    m.sLastRead = sName;
    if (read_data(m.rs, m.run, m.sFileName, sName, m.istatus)) {
        m.sShort = short_name(m.sFileName);
        m.bUpdateAVG = false;
    }
}

void save(menu_state& m) {
    tem_write_data(m.rs, m.sFileName, m.run.output, m.run.kept, m.bUpdateAVG, m.istatus, &m.run.data);
    if (m.istatus == 2) stop_program(0);
}

void save_as(menu_state& m) {
    std::string sName = m.sFileName;
    kit::WSelectFile("Verify output TEM *.avg|*.avg|", kit::sel_save | kit::sel_prompt, sName,
                     "Select output TEM *.avg file name");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
        log_file::logtext_reset();
        log_file::logtext("Save As cancelled: nothing written.");
        m.istatus = 1;
        return;
    }
    // Another file chosen is the user's own (the selector asked before it
    // is replaced); the file read stays watched for another run's writes.
    if (sName != m.run.data.sPath) m.run.data = {sName, file_lock::mark_of(sName)};
    m.sFileName = sName;
    m.sShort = short_name(m.sFileName);
    save(m);
}

void average_repeats(menu_state& m) {
    tmd_avg::tmd_average_dialog(m.rs, m.run.repeats, m.istatus);
    if (m.istatus == 0) {
        m.sFileName = file_util::sibling_name(m.sFileName, ".avg");
        m.sShort = short_name(m.sFileName);
        allocate_sections(m.rs);
    }
    if (m.istatus == 3) close_requested();
}

void review(menu_state& m) {
    const bool bBefore = m.bUpdateAVG;
    const std::vector<float> before = review_state(m.rs);
    m.bUpdateAVG = true;
    int32_t ireview = 0;
    tem_review_data(m.rs, m.run.iViewLast, m.run.iTrnLast, ireview, m.istatus);
    if (m.istatus == 3) close_requested();
    if (ireview == 4) {
        int32_t iw = 0;
        tem_write_data(m.rs, m.sFileName, m.run.output, m.run.kept, m.bUpdateAVG, iw, &m.run.data);
    } else if (ireview == 5) {
        // Leaving the review saves nothing: the flag is cleared only when
        // neither the review nor an earlier command changed data.
        m.bUpdateAVG = bBefore || review_state(m.rs) != before;
    }
}

void run_command(menu_state& m, int command) {
    auto& rs = m.rs;
    // Every command but the file's and the review's changes the data; one
    // turned down (Cancel, its dialog closed, nothing to do) changes nothing,
    // and leaves the data as saved or unsaved as they were.
    const bool bBefore = m.bUpdateAVG;
    const auto changing = [&m] { m.bUpdateAVG = true; };
    const auto unless_turned_down = [&m, bBefore](bool bDone) { m.bUpdateAVG = bBefore || bDone; };
    switch (command) {
        case cmdOpen: open_file(m); break;
        case cmdSaveAs: save_as(m); break;
        case cmdSave: save(m); break;
        case cmdExit: stop_program(0);
        case cmdCfg:
            changing();
            edit_cfg(rs, m.run.iZPositive, m.istatus);
            unless_turned_down(m.istatus == 0);
            if (m.istatus == 3) close_requested();
            break;
        case cmdStn:
            changing();
            tem_rxstn_xyzhpr(rs, file_util::sibling_name(m.sFileName, ".stn"), m.istatus);
            break;
        case cmdFilter:
            changing();
            gma_time(rs, m.istatus);
            break;
        case cmdSkip:
            changing();
            autoskip_filter(rs, m.run.autoskip, file_util::sibling_name(m.sFileName, ".stn"), m.istatus);
            unless_turned_down(m.istatus == 0);
            break;
        case cmdAverage:
            changing();
            average_repeats(m);
            unless_turned_down(m.istatus == 0);
            break;
        case cmdMerge:
            changing();
            tmd_merge::mergechn(rs, m.istatus, log_file::shown);
            unless_turned_down(m.istatus == 0 || m.istatus == 4);
            // Merged, with no section table to review them by.
            if (m.istatus == 4) sections_failed(rs);
            if (m.istatus == 3) close_requested();
            break;
        case cmdReview: review(m); break;
        default: break;
    }
}

}  // namespace

void veltris(review_plots::review_store& rs) {
    (void)menu30001;
    kit::WInitialise();
    kit::set_resource_owner(sOwner);
    rs.tmd_data.NTrn = 0;
    rs.stn_file.NStn = 0;
    // What the commands keep from one to the next.
    menu_state m{rs, review_session{}, {}, {}, {}, false, 0};
    // A run ended outside Exit (a close while a command computes, Cancel in
    // an "ERROR" box) asks about unsaved data first, as the close box does.
    const held_work held([&m] {
        if (!m.bUpdateAVG) return held_work::outcome::none;
        int command = cmdExit;
        if (!asked_to_save(m, command, true)) return held_work::outcome::kept;
        if (command == cmdSave) save(m);
        return held_work::asked(command != cmdSave || !m.bUpdateAVG);
    });
    open_main_window();
    start_modules(rs, m.istatus);

    std::string sCmdLine;
    if (kit::WInfoSystem(kit::SystemArgCount) >= 1) kit::IOsArgument(1, sCmdLine);
    get_file(sCmdLine, m.sFileName, ".avg");
    if (str_util::is_blank(m.sFileName)) {
        rs.tmd_data.NTrn = 0;
        stop_program(1);
    }
    // The file read last: the Open selector proposes it while no file's
    // data are loaded.
    m.sLastRead = m.sFileName;
    m.sFileName.clear();
    read_data(rs, m.run, m.sFileName, m.sLastRead, m.istatus);
    m.sShort = short_name(m.sFileName);
    m.bUpdateAVG = false;

    for (;;) {
        const int loaded = rs.tmd_data.NTrn >= 1 ? 1 : 0;
        for (int c : {cmdCfg, cmdStn, cmdFilter, cmdSkip, cmdAverage, cmdMerge, cmdReview, cmdSave, cmdSaveAs})
            kit::WMenuSetState(c, 1, loaded);

        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        // The close box is Exit: unsaved work is asked about first.
        const bool bClose = type == kit::msg_close;
        if (!bClose && type != kit::msg_menu) continue;
        int command = bClose ? cmdExit : msg.VALUE1;
        if (!asked_to_save(m, command, bClose)) continue;
        run_command(m, command);
    }
}

}  // namespace review_app
