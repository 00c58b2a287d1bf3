// Pantero's run: start-up, the model file from the command line or the
// selector, loading, the automatic export-and-stop, and the menu loop.
#include "sections/pantero.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "review_plots/cft_data.h"
#include "sections/export_kinds.h"
#include "sections/grd_pick.h"
#include "sections/grd_plot.h"
#include "sections/mde_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/scrn_plot.h"
#include "sections/section_util.h"
#include "sections/unattended.h"
#include "sections/store.h"

namespace sections {

namespace {

// The export commands, as the table of export kinds gives them.
std::vector<kit::menu_item> export_commands() {
    std::vector<kit::menu_item> items;
    for (const export_kinds::kind& k : export_kinds::kKinds)
        items.push_back(kit::cmd(k.menu, std::string(k.menu_text), std::string(k.menu_help)));
    return items;
}

const bool menu30001 = kit::register_menu(
    "pantero", 30001,
    {kit::cmd(40002, "&Open File", "Open model section file for plotting."),
     kit::cmd(40019, "Edit Limits and Scale", "Edit plot limits and scale."),
     kit::cmd(40006, "Edit Annotation", "Edit plot annotation."),
     kit::cmd(40013, "Pick Contacts", "Pick contacts on gradient maxima."),
     kit::cmd(40014, "Update Plot", "Update model-section plot"),
     kit::popup("Export &Plot", export_commands(), 40010, "Export plot hard copy."),
     kit::cmd(40015, "E&xit", "Exit Program.")});

constexpr std::string_view kExt[] = {".m1d", ".mod", ".ipm", ".mtm"};

std::string base_title() {
    const auto& p = prg::current();
    return p.title + " " + p.sVersn + " updated " + p.sUpdate;
}

void set_title(const std::string& SMODFILE, bool bLoaded) {
    std::string t = base_title();
    if (bLoaded) t += " model section from " + short_name(SMODFILE);
    kit::WindowTitle(str_util::cut(t, 80));
}

bool model_loaded(sections::store& S) { return S.mod_data.NM >= 1 && S.mod_data.NPXL >= 1; }

// The work Exit, the close box or another Open would drop: settings edited
// since the model was loaded (kept in its .mde) and contact picks not yet
// exported.
bool settings_unsaved(sections::store& S) {
    return model_loaded(S) && !S.mde_file.SMDESAVED.empty() && mde_file::settings_now(S) != S.mde_file.SSETTINGSSAVED;
}
bool picks_unsaved(const sections::store& S) { return S.grd_pick.NPICK > 0 && !S.grd_pick.BPICKSSAVED; }

// Before Exit, the close box or another Open drops that work: true when the
// program may go on: nothing was unsaved, the user said No, or what the user
// asked to save was saved.
bool keep_or_drop_work(sections::store& S, const std::string& SMODFILE, bool bClose) {
    const bool bSettings = settings_unsaved(S);
    const bool bPicks = picks_unsaved(S);
    if (!bSettings && !bPicks) return true;
    const std::string sMde = short_name(S.mde_file.SMDESAVED), sCsv = short_name(grd_pick::contacts_file(SMODFILE));
    const std::string sQuestion = bSettings && bPicks ? "Should the changed settings and the contact picks be saved, in " +
                                                            sMde + " and " + sCsv + "?"
                                  : bSettings         ? "Should the changed settings be saved in " + sMde + "?"
                                                      : "Should the contact picks be saved in " + sCsv + "?";
    const int32_t answer = bClose ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
    if (answer != kit::answer_ok) return answer == kit::answer_no;
    int32_t ist = 0;
    if (bSettings) {
        mde_file::mde_update(S, S.mde_file.SMDESAVED, ist, false);
        if (ist != 0) return false;
        S.mde_file.SSETTINGSSAVED = mde_file::settings_now(S);
    }
    if (bPicks) {
        grd_pick::pick_list_csv(S, grd_pick::contacts_file(SMODFILE), ist);
        if (ist != 0) return false;
    }
    return true;
}

// Closes the hardcopy opened for sName and says whether its file was
// written; a file that could not be (no memory, no painting threads, a
// failed write) is reported with the system's reason, and nothing of it is
// left.
int32_t close_hardcopy(const std::string& sName) {
    (void)kit::InfoError(kit::ErrorOS);  // nothing stale goes with the reason
    kit::IGrHardcopy("S", sName);
    const int32_t code = kit::InfoError(kit::ErrorCode);
    const int32_t os = kit::InfoError(kit::ErrorOS);
    if (code == 0) return 0;
    std::string why;
    kit::WInfoErrorMessage(code, why);
    if (os != 0) why += ": " + std::generic_category().message(os);
    log_file::sError[0] = "ERROR: " + sName + " could not be written (" + why + ").";
    log_file::sError[1] = "No file was written.";
    log_file::logerr(2);
    return 1;
}

// What a failed Open gives back: Pantero's store (the model, its grid,
// settings, title block and picks, the file's name) and the survey metadata
// read with it, as they were when the Open began.
class loaded_before {
public:
    explicit loaded_before(const store& S)
        : kept_(S), job_(mdp_data::MdJob), survey_(mdp_data::MdSurvey), unit_(mdp_data::MdUnit),
          grid_(mdp_data::MdGrid), line_(mdp_data::MdLine), stn_(mdp_data::MdStn), vkr_(mdp_data::MdVkr),
          gps_(mdp_data::MdGps), orba_(mdp_data::MdOrba), tx_(mdp_data::MdTx), rx_(mdp_data::MdRx),
          chn_(mdp_data::MdChn) {}
    void restore(store& S) {
        // A colour table chosen for the model that did not load is replaced
        // by the one the kept section was drawn with.
        const bool bTable = S.cnt_data.SCLRFILE != kept_.cnt_data.SCLRFILE;
        S = std::move(kept_);
        if (bTable) cft_data::cft_initialize(S.cft_data, S.cnt_data.SCLRFILE, log_file::shown);
        mdp_data::MdJob = job_, mdp_data::MdSurvey = survey_, mdp_data::MdUnit = unit_, mdp_data::MdGrid = grid_;
        mdp_data::MdLine = line_, mdp_data::MdStn = stn_, mdp_data::MdVkr = vkr_, mdp_data::MdGps = gps_;
        mdp_data::MdOrba = orba_, mdp_data::MdTx = tx_, mdp_data::MdRx = rx_, mdp_data::MdChn = chn_;
    }

private:
    store kept_;
    mdd_data::Job_MD job_;
    mdd_data::Survey_MD survey_;
    mdd_data::Unit_MD unit_;
    mdd_data::Grid_MD grid_;
    mdd_data::Line_MD line_;
    mdd_data::Stn_MD stn_;
    mdd_data::Vkr_MD vkr_;
    mdd_data::Gps_MD gps_;
    mdd_data::Orba_MD orba_;
    mdd_data::Tx_MD tx_;
    mdd_data::Rx_MD rx_;
    mdd_data::Ch_MD chn_;
};

// A status line longer than this would be cut in a narrow window.
constexpr std::size_t kStatusWidth = 100;

// The line the main window's status bar keeps after an export: the files it
// wrote (where they are when not beside the model, in sFolder), or that it
// wrote none (a box before it said why, unless the user cancelled). The
// export's own lines go to its child window, which closes when it is done,
// or to a log the section is drawn over; the log file lists every file.
void say_exported(int32_t code, const std::vector<std::string>& written, int32_t IERROR,
                  const std::string& sFolder = {}) {
    const export_kinds::kind* k = export_kinds::of_code(code);
    const std::string what = k != nullptr ? std::string(k->status) : std::string("The");
    std::string line;
    if (IERROR != 0 || written.empty()) {
        line = what + (code == export_kinds::kPrinter ? " output: nothing was printed." : " export: no file was written.");
    } else if (code == export_kinds::kPrinter) {
        line = "Sent the section to the printer as " + short_name(written[0]) + ".";
    } else {
        const std::string where = sFolder.empty() ? std::string() : " in " + sFolder + "/";
        line = "Wrote " + (written.size() == 1 ? std::string() : std::to_string(written.size()) + " files") + where +
               (written.size() == 1 && where.empty() ? "" : ": ");
        std::size_t i = 0;
        for (; i < written.size(); ++i) {
            const std::string name = short_name(written[i]);
            const std::size_t rest = written.size() - i - 1;
            // Room for this name and, after it, what says how many more.
            if (i > 0 && line.size() + name.size() + (rest > 0 ? 40 : 2) > kStatusWidth) break;
            line += (i == 0 ? "" : ", ") + name;
        }
        if (i < written.size()) line += " and " + std::to_string(written.size() - i) + " more (the log file lists them)";
        line += ".";
    }
    kit::WindowOutStatusBar(1, line);
}

// An export never replaces another export's file (a Surfer grid and a
// Geosoft grid have one name): where one of its files would, the set goes
// to the kind's folder of its own beside the model, which sFolder then
// names. 1 when it cannot go there either (said in a box; nothing written).
int32_t own_folder_if_needed(export_set& set, int32_t kind, const std::string& sModelFolder, std::string& sFolder) {
    const auto other = [&](const std::vector<std::string>& paths) -> std::string {
        for (const std::string& p : paths)
            if (const int32_t by = export_kinds::written_by(p); by != 0 && by != kind) return p;
        return {};
    };
    const std::string sTaken = other(set.pending());
    if (sTaken.empty()) return 0;
    const export_kinds::kind* k = export_kinds::of_code(kind);
    const export_kinds::kind* o = export_kinds::of_code(export_kinds::written_by(sTaken));
    const std::string sOther = o != nullptr ? std::string(o->status) : std::string("another");
    const std::string sNew = k != nullptr && !k->folder.empty() ? sModelFolder + std::string(k->folder) + "/" : std::string();
    std::error_code ec;
    if (!sNew.empty()) std::filesystem::create_directories(sNew, ec);
    if (!sNew.empty() && !ec) {
        set.move_to(sNew);
        if (const std::string sAlso = other(set.pending()); sAlso.empty()) {
            sFolder = std::string(k->folder);
            log_file::logtext(short_name(sTaken) + " is the " + sOther + " export's: the " + std::string(k->status) +
                              " files go to " + sFolder + "/.");
            return 0;
        }
    }
    log_file::sError[0] = "ERROR: the " + std::string(k != nullptr ? k->status : "") + " export would replace " +
                          sTaken + ",";
    log_file::sError[1] = "a file of the " + sOther + " export" + (sNew.empty() ? "." : ", and " + sNew + " cannot take it.");
    log_file::sError[2] = "No file of the export was written.";
    log_file::logerr(3);
    return 1;
}

void geosoft_on_exit(sections::store& S) {
    if (!S.run_options.BEXPORTGEOSOFT) return;
    S.run_options.BEXPORTGEOSOFT = false;
    // An export of no model would write stem-less files from empty data.
    if (!model_loaded(S)) {
        log_file::logtext("Geosoft export on exit skipped: no model loaded.");
        return;
    }
    S.run_options.IEXPORT = export_kinds::kGeosoft;
    int32_t ist = 0;
    export_plot(S, S.run_options.SMODFILE, ist);
}

}  // namespace

void file_menu(sections::store& S, int32_t IMENU, std::string& SMODFILE, bool& BAUTO, int32_t& IERROR) {
    IERROR = 0;
    std::string SNEWFILE;
    if (IMENU == 40002) IERROR = get_file(false, kExt, SNEWFILE);
    // A cancelled selector leaves the section as it was.
    if (IERROR != 0) return;
    const bool bHadModel = model_loaded(S);
    const std::string SOLDFILE = SMODFILE;
    const std::string sIfFailed =
        bHadModel ? "No model was loaded: the section of " + short_name(SOLDFILE) + " stays as it was."
                  : std::string("No model was loaded.");
    loaded_before before(S);
    BAUTO = false;
    get_plot_data(S, SNEWFILE, IERROR, sIfFailed);
    if (IERROR == 0) {
        SMODFILE = SNEWFILE;
        // The picks were found on the section before: they are not the new
        // model's (the question before the Open dealt with them).
        S.grd_pick.NPICK = 0;
        S.grd_pick.BPICKSSAVED = true;
        kit::WindowOutStatusBar(1, "");  // what the exports of the model before wrote
        int32_t ist = 0;
        scrn_plot::plt_initialize_section(S, ist);
        scrn_plot::plt_model_section(S, ist);
        return;
    }
    // A failed Open leaves what was loaded before: its model, settings,
    // picks and metadata, drawn again as they were.
    before.restore(S);
    log_file::logtext_reset();
    if (!model_loaded(S)) return;
    int32_t ist = 0;
    scrn_plot::plt_set_windows(S, ist);
    scrn_plot::plt_model_section(S, ist);
}

void export_plot(sections::store& S, std::string_view sModFile, int32_t& IERROR) {
    IERROR = 0;
    const int32_t kind = S.run_options.IEXPORT;
    // Limits changed since the model was loaded can make a page no picture
    // holds: nothing is exported then.
    if (check_page_size(S) != 0) {
        IERROR = 1;
        say_exported(kind, {}, IERROR);
        return;
    }
    const std::string SMODFILE(str_util::trim_right(sModFile));
    const int32_t W = kit::WInfoScreen(kit::ScreenWidth);
    const int32_t H = kit::WInfoScreen(kit::ScreenHeight);
    int32_t child = 0;
    kit::WindowOpenChild(child, 256, W - W / 64 - W / 2, H / 32, W / 2, H / 4, "Hardcopy plot output");
    log_file::logtext_reset();

    const auto iname = static_cast<std::size_t>(file_util::index_fname(SMODFILE) - 1);
    const std::string folder = SMODFILE.substr(0, iname);
    std::string rest = SMODFILE.substr(iname);
    const auto dot = rest.rfind('.');
    std::string base = str_util::cut(dot == std::string::npos ? rest : rest.substr(0, dot), 64);
    base += S.cnt_data.BCNTRES ? "R" : "P";

    int32_t ist = 0;
    std::vector<std::string> written;
    std::string sOwnFolder;
    switch (kind) {
    case export_kinds::kPrinter:
        scrn_plot::plt_initialize_hardcopy(S, 1, "", base + ".plt", IERROR);
        if (IERROR == 0) scrn_plot::plt_model_section(S, ist);
        if (IERROR == 0) IERROR = close_hardcopy(base + ".plt");
        if (IERROR == 0) written = {base + ".plt"};
        break;
    case export_kinds::kWmf:
    case export_kinds::kPng: {
        const std::string ext = kind == export_kinds::kWmf ? ".wmf" : ".png";
        scrn_plot::plt_initialize_hardcopy(S, kind, folder + base + ext, base + ext, IERROR);
        if (IERROR == 0) scrn_plot::plt_model_section(S, ist);
        if (IERROR == 0) IERROR = close_hardcopy(base + ext);
        if (IERROR == 0) written = {base + ext};
        break;
    }
    case export_kinds::kSurfer:
    case export_kinds::kGeosoft:
    case export_kinds::kCsv: {
        // The files of an export belong together: all are written or none.
        export_set set(S);
        if (kind == export_kinds::kSurfer)
            srf_plot::srf_export(S, SMODFILE, IERROR);
        else if (kind == export_kinds::kGeosoft)
            gs_plot::gs_export(S, SMODFILE, IERROR);
        else
            csv_export(S, SMODFILE, IERROR);
        if (IERROR == 0 && own_folder_if_needed(set, kind, folder, sOwnFolder) != 0) IERROR = 1;
        if (IERROR == 0 && set.commit() != 0) IERROR = 2;
        if (IERROR == 0) written = set.written();
        break;
    }
    default:
        log_file::sError[0] = "ERROR: unknown hardcopy plot type in Export_Plot.";
        log_file::logerr(1);
        IERROR = 1;
        break;
    }
    for (const std::string& f : written) log_file::logtext("Wrote " + f);
    log_file::logtext(IERROR == 0 ? "Hardcopy plot output is complete." : "Hardcopy plot output failed.");
    kit::WindowCloseChild(child);
    kit::IGrInit("P");
    scrn_plot::plt_set_windows(S, ist);
    scrn_plot::plt_model_section(S, ist);
    say_exported(kind, written, IERROR, sOwnFolder);
}

void pantero(bool bInteractive) {
    store S;
    S.run_options.BINTERACTIVE = bInteractive;
    pantero(S);
}

void pantero(sections::store& S) {
    (void)menu30001;
    auto& run_options = S.run_options;
    run_options.SMODFILE.clear();
    S.mod_data.NPXL = S.mod_data.NM = 0;
    run_options.IEXPORT = 0;

    kit::set_resource_owner("pantero");
    kit::WInitialise("");
    kit::IGrColourModel(24);
    int32_t IERROR = kit::InfoError(kit::ErrorCode);

    const int32_t W = kit::WInfoScreen(kit::ScreenWidth);
    const int32_t H = kit::WInfoScreen(kit::ScreenHeight);
    int32_t h = static_cast<int32_t>(std::floor(0.85f * static_cast<float>(H)));
    int32_t w = static_cast<int32_t>(std::floor(1.25f * static_cast<float>(h)));
    w = std::min(W, w);
    h = std::min(h, static_cast<int32_t>(std::floor(0.8f * static_cast<float>(W))));
    kit::WindowOpen(7, -1, -1, w, h, 30001, str_util::cut(base_title(), 80));
    kit::WindowClear();
    const auto& p = prg::current();
    kit::WindowOutCentre(p.title + " v" + p.sVersn + ": plot smooth-model cross sections.", 5000);
    kit::WindowOutCentre("Linux version implemented " + p.sUpdate, 5300);
    kit::WindowOutCentre("Kelto", 5600);
    // Old log and error files of the program that cannot be removed are
    // overwritten (the log) or added to (the error file) where they can be
    // written, and reported where they cannot; the work does not need them.
    (void)log_file::log_initialize(p.sPrgName);
    S.cnt_data.SCLRFILE = "cftable.clr";
    cft_data::cft_initialize(S.cft_data, S.cnt_data.SCLRFILE, log_file::shown);

    // An automatic run from the command line never waits for anybody.
    if (command_line_wants_auto()) go_unattended(S);
    mdp_data::mdp_initialize(IERROR);
    mde_file::mde_initialize(S);
    mde_file::cfg_read(S, IERROR);

    if (get_file(true, kExt, run_options.SMODFILE) != 0) stop_program(1);
    set_title(run_options.SMODFILE, true);
    cl_arg_parse(run_options.BEXPORTGEOSOFT, IERROR);
    get_plot_data(S, run_options.SMODFILE, IERROR, "No model was loaded: Pantero ends.");
    if (IERROR != 0) stop_program(1);
    // An automatic run that was asked for an export it does not know makes
    // none, rather than another one in its place.
    if (run_options.BAUTO && !run_options.SEXPORTUNKNOWN.empty()) {
        log_file::sError[0] = "ERROR: unknown export type " + run_options.SEXPORTUNKNOWN + "; nothing is exported.";
        log_file::sError[1] = "The export types are " + export_kinds::words() + ".";
        log_file::logerr(2);
        stop_program(1);
    }
    scrn_plot::plt_initialize_section(S, IERROR);
    if (run_options.BAUTO) {
        export_plot(S, run_options.SMODFILE, IERROR);
        stop_program(IERROR == 0 ? 0 : 1);
    }
    scrn_plot::plt_model_section(S, IERROR);
    S.mde_file.SSETTINGSSAVED = mde_file::settings_now(S);
    // A run ended outside Exit (a close while the plot is drawn, Cancel in
    // an "ERROR" box) asks about settings and picks first, as the close box
    // does.
    const held_work held([&] {
        if (!settings_unsaved(S) && !picks_unsaved(S)) return held_work::outcome::none;
        return held_work::asked(keep_or_drop_work(S, run_options.SMODFILE, true));
    });

    for (;;) {
        const int on = model_loaded(S) ? 1 : 0;
        kit::WMenuSetState(40006, kit::menu_state_enabled, on);
        kit::WMenuSetState(40010, kit::menu_state_enabled, on);
        int32_t ITYPE = 0;
        kit::message msg;
        kit::WMessage(ITYPE, msg);
        if (ITYPE == kit::msg_expose || ITYPE == kit::msg_resize) {
            // The page keeps its shape in a window of any size (its scales
            // read true); a stretched picture would not.
            if (ITYPE == kit::msg_resize) scrn_plot::plt_set_windows(S, IERROR);
            scrn_plot::plt_model_section(S, IERROR);
        } else if (ITYPE == kit::msg_close) {
            if (!keep_or_drop_work(S, run_options.SMODFILE, true)) continue;
            geosoft_on_exit(S);
            stop_program(0);
        } else if (ITYPE == kit::msg_menu) {
            const int32_t IMENU = msg.VALUE1;
            switch (IMENU) {
            case 40002:
                if (!keep_or_drop_work(S, run_options.SMODFILE, false)) break;
                file_menu(S, IMENU, run_options.SMODFILE, run_options.BAUTO, IERROR);
                set_title(run_options.SMODFILE, model_loaded(S));
                // A new model's settings are as its file holds them; after a
                // failed Open the kept model's unsaved edits stay unsaved.
                if (IERROR == 0) S.mde_file.SSETTINGSSAVED = mde_file::settings_now(S);
                break;
            case 40019:
                verify_plot_limits(S, IERROR);
                check_plot_data(S, IERROR);
                if (IERROR == 0) note_narrow_section(S);
                if (IERROR == 0) note_flat_section(S);
                scrn_plot::plt_initialize_section(S, IERROR);
                scrn_plot::plt_model_section(S, IERROR);
                break;
            case 40006:
                verify_plot_text(S, IERROR);
                scrn_plot::plt_model_section(S, IERROR);
                break;
            case 40013:
                // The program's close box during the review closes the
                // program, as it does from the menu loop.
                grd_plot::grd_plot_review(S, run_options.SMODFILE, IERROR,
                                          [&] { return keep_or_drop_work(S, run_options.SMODFILE, true); });
                if (IERROR == 4) {
                    geosoft_on_exit(S);
                    stop_program(0);
                }
                scrn_plot::plt_set_windows(S, IERROR);
                scrn_plot::plt_model_section(S, IERROR);
                break;
            case 40014:
                scrn_plot::plt_set_windows(S, IERROR);
                scrn_plot::plt_model_section(S, IERROR);
                break;
            case 40018: {
                const auto iext = static_cast<std::size_t>(file_util::index_fext(run_options.SMODFILE));
                const std::string sSegy = run_options.SMODFILE.substr(0, iext) + ".segy";
                segy_file::segy_write(S, sSegy, IERROR);
                // The section back in the window, as after the other exports:
                // the export's lines are in the log.
                int32_t ist = 0;
                scrn_plot::plt_set_windows(S, ist);
                scrn_plot::plt_model_section(S, ist);
                say_exported(export_kinds::kSegy, {sSegy}, IERROR);
                break;
            }
            case 40015:
                if (!keep_or_drop_work(S, run_options.SMODFILE, false)) break;
                geosoft_on_exit(S);
                stop_program(0);
            default:
                if (const export_kinds::kind* k = export_kinds::of_menu(IMENU)) {
                    // The export kind of the settings is the one an automatic
                    // run makes: an export from the menu, made or turned
                    // down, is no change of it to ask about or save.
                    const int32_t iSettings = run_options.IEXPORT;
                    run_options.IEXPORT = k->code;
                    export_plot(S, run_options.SMODFILE, IERROR);
                    run_options.IEXPORT = iSettings;
                }
                break;
            }
        }
    }
}

}  // namespace sections
