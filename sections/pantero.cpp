// Pantero's run: start-up, the model file from the command line or the
// selector, loading, the automatic export-and-stop, and the menu loop.
#include "sections/pantero.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "review_plots/cft_data.h"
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

const bool menu30001 = kit::register_menu(
    "pantero", 30001,
    {kit::cmd(40002, "&Open File", "Open model section file for plotting."),
     kit::cmd(40019, "Edit Limits and Scale", "Edit plot limits and scale."),
     kit::cmd(40006, "Edit Annotation", "Edit plot annotation."),
     kit::cmd(40013, "Pick Contacts", "Pick contacts on gradient maxima."),
     kit::cmd(40014, "Update Plot", "Update model-section plot"),
     kit::popup("Export &Plot",
                {kit::cmd(40011, "Printer", "Print through the desktop's print dialog"),
                 kit::cmd(40005, "CSV File", "Comma-separated-value tabular spreadsheet format file."),
                 kit::cmd(40012, "WMF File", "Windows metafile"),
                 kit::cmd(40004, "PNG File", "Portable Network Graphics raster image"),
                 kit::cmd(40003, "Surfer Script", "Script and data files for Surfer."),
                 kit::cmd(40001, "Geosoft Files", "Oasis montaj plot control and data files."),
                 kit::cmd(40018, "SEGY File", "SEGY seismic data format file")},
                40010, "Export plot hard copy."),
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

bool model_loaded() { return sections::S.mod_data.NM >= 1 && sections::S.mod_data.NPXL >= 1; }

// Before Exit, the close box or another Open drops them: settings edited
// since the model was loaded (kept in its .mde) and contact picks not yet
// exported. True when the program may go on: nothing was unsaved, the user
// said No, or what the user asked to save was saved.
bool keep_or_drop_work(const std::string& SMODFILE, bool bClose) {
    const bool bSettings = model_loaded() && !sections::S.mde_file.SMDESAVED.empty() &&
                           mde_file::settings_now() != sections::S.mde_file.SSETTINGSSAVED;
    const bool bPicks = sections::S.grd_pick.NPICK > 0 && !sections::S.grd_pick.BPICKSSAVED;
    if (!bSettings && !bPicks) return true;
    const std::string sMde = short_name(sections::S.mde_file.SMDESAVED), sCsv = short_name(grd_pick::contacts_file(SMODFILE));
    const std::string sQuestion = bSettings && bPicks ? "Should the changed settings and the contact picks be saved, in " +
                                                            sMde + " and " + sCsv + "?"
                                  : bSettings         ? "Should the changed settings be saved in " + sMde + "?"
                                                      : "Should the contact picks be saved in " + sCsv + "?";
    const int32_t answer = bClose ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
    if (answer != kit::answer_ok) return answer == kit::answer_no;
    int32_t ist = 0;
    if (bSettings) {
        mde_file::mde_update(sections::S.mde_file.SMDESAVED, ist, false);
        if (ist != 0) return false;
        sections::S.mde_file.SSETTINGSSAVED = mde_file::settings_now();
    }
    if (bPicks) {
        grd_pick::pick_list_csv(grd_pick::contacts_file(SMODFILE), ist);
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

void geosoft_on_exit() {
    if (!sections::S.run_options.BEXPORTGEOSOFT) return;
    sections::S.run_options.BEXPORTGEOSOFT = false;
    // An export of no model would write stem-less files from empty data.
    if (!model_loaded()) {
        log_file::logtext("Geosoft export on exit skipped: no model loaded.");
        return;
    }
    sections::S.run_options.IEXPORT = 5;
    int32_t ist = 0;
    export_plot(sections::S.run_options.SMODFILE, ist);
}

}  // namespace

void file_menu(int32_t IMENU, std::string& SMODFILE, bool& BAUTO, int32_t& IERROR) {
    IERROR = 0;
    SMODFILE.clear();
    BAUTO = false;
    if (IMENU == 40002) IERROR = get_file(false, kExt, SMODFILE);
    if (IERROR == 0) {
        get_plot_data(SMODFILE, IERROR);
        if (IERROR == 0) {
            int32_t ist = 0;
            scrn_plot::plt_initialize_section(ist);
            scrn_plot::plt_model_section(ist);
            return;
        }
    }
    // A cancelled or failed Open leaves no model: nothing stale can be
    // drawn or exported under the new name.
    SMODFILE.clear();
    mod_data::clear_model();
    log_file::logtext_reset();
}

void export_plot(std::string_view sModFile, int32_t& IERROR) {
    IERROR = 0;
    // Limits changed since the model was loaded can make a page no picture
    // holds: nothing is exported then.
    if (check_page_size() != 0) {
        IERROR = 1;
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
    base += sections::S.cnt_data.BCNTRES ? "R" : "P";

    int32_t ist = 0;
    switch (sections::S.run_options.IEXPORT) {
    case 1:
        scrn_plot::plt_initialize_hardcopy(1, "", base + ".plt", IERROR);
        if (IERROR == 0) scrn_plot::plt_model_section(ist);
        if (IERROR == 0) IERROR = close_hardcopy(base + ".plt");
        break;
    case 2:
    case 3: {
        const std::string ext = sections::S.run_options.IEXPORT == 2 ? ".wmf" : ".png";
        scrn_plot::plt_initialize_hardcopy(sections::S.run_options.IEXPORT, folder + base + ext, base + ext, IERROR);
        if (IERROR == 0) scrn_plot::plt_model_section(ist);
        if (IERROR == 0) IERROR = close_hardcopy(base + ext);
        break;
    }
    case 4:
    case 5: {
        // The files of an export belong together: all are written or none.
        export_set set;
        if (sections::S.run_options.IEXPORT == 4)
            srf_plot::srf_export(SMODFILE, IERROR);
        else
            gs_plot::gs_export(SMODFILE, IERROR);
        if (set.commit() != 0 && IERROR == 0) IERROR = 2;
        break;
    }
    case 6: csv_export(SMODFILE, IERROR); break;
    default:
        log_file::sError[0] = "ERROR: unknown hardcopy plot type in Export_Plot.";
        log_file::logerr(1);
        IERROR = 1;
        break;
    }
    log_file::logtext(IERROR == 0 ? "Hardcopy plot output is complete." : "Hardcopy plot output failed.");
    kit::WindowCloseChild(child);
    kit::IGrInit("P");
    scrn_plot::plt_set_windows(ist);
    scrn_plot::plt_model_section(ist);
}

void pantero() {
    (void)menu30001;
    auto& run_options = sections::S.run_options;
    run_options.SMODFILE.clear();
    sections::S.mod_data.NPXL = sections::S.mod_data.NM = 0;
    run_options.IEXPORT = 0;
    run_options.SEXPORT = {"Printer", "WMF", "PNG", "Surfer", "GeoSoft", ""};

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
    sections::S.cnt_data.SCLRFILE = "cftable.clr";
    cft_data::cft_initialize(sections::S.cft_data, sections::S.cnt_data.SCLRFILE, log_file::shown);

    // An automatic run from the command line never waits for anybody.
    if (command_line_wants_auto()) go_unattended();
    mdp_data::mdp_initialize(IERROR);
    mde_file::mde_initialize();
    mde_file::cfg_read(IERROR);

    if (get_file(true, kExt, run_options.SMODFILE) != 0) stop_program(1);
    set_title(run_options.SMODFILE, true);
    cl_arg_parse(run_options.BEXPORTGEOSOFT, IERROR);
    get_plot_data(run_options.SMODFILE, IERROR);
    if (IERROR != 0) stop_program(1);
    // An automatic run that was asked for an export it does not know makes
    // none, rather than another one in its place.
    if (run_options.BAUTO && !run_options.SEXPORTUNKNOWN.empty()) {
        log_file::sError[0] = "ERROR: unknown export type " + run_options.SEXPORTUNKNOWN + "; nothing is exported.";
        log_file::sError[1] = "The export types are PRINTER, WMF, PNG, SURFER and GEOSOFT.";
        log_file::logerr(2);
        stop_program(1);
    }
    scrn_plot::plt_initialize_section(IERROR);
    if (run_options.BAUTO) {
        export_plot(run_options.SMODFILE, IERROR);
        stop_program(IERROR == 0 ? 0 : 1);
    }
    scrn_plot::plt_model_section(IERROR);
    sections::S.mde_file.SSETTINGSSAVED = mde_file::settings_now();

    for (;;) {
        const int on = model_loaded() ? 1 : 0;
        kit::WMenuSetState(40006, kit::menu_state_enabled, on);
        kit::WMenuSetState(40010, kit::menu_state_enabled, on);
        int32_t ITYPE = 0;
        kit::message msg;
        kit::WMessage(ITYPE, msg);
        if (ITYPE == kit::msg_expose || ITYPE == kit::msg_resize) {
            scrn_plot::plt_model_section(IERROR);
        } else if (ITYPE == kit::msg_close) {
            if (!keep_or_drop_work(run_options.SMODFILE, true)) continue;
            geosoft_on_exit();
            stop_program(0);
        } else if (ITYPE == kit::msg_menu) {
            const int32_t IMENU = msg.VALUE1;
            switch (IMENU) {
            case 40002:
                if (!keep_or_drop_work(run_options.SMODFILE, false)) break;
                file_menu(IMENU, run_options.SMODFILE, run_options.BAUTO, IERROR);
                set_title(run_options.SMODFILE, IERROR == 0);
                sections::S.mde_file.SSETTINGSSAVED = mde_file::settings_now();
                break;
            case 40019:
                verify_plot_limits(IERROR);
                check_plot_data(IERROR);
                if (IERROR == 0) note_narrow_section();
                scrn_plot::plt_initialize_section(IERROR);
                scrn_plot::plt_model_section(IERROR);
                break;
            case 40006:
                verify_plot_text(IERROR);
                scrn_plot::plt_model_section(IERROR);
                break;
            case 40013:
                grd_plot::grd_plot_review(run_options.SMODFILE, IERROR);
                scrn_plot::plt_set_windows(IERROR);
                scrn_plot::plt_model_section(IERROR);
                break;
            case 40014: scrn_plot::plt_model_section(IERROR); break;
            case 40011: run_options.IEXPORT = 1, export_plot(run_options.SMODFILE, IERROR); break;
            case 40005: run_options.IEXPORT = 6, export_plot(run_options.SMODFILE, IERROR); break;
            case 40012: run_options.IEXPORT = 2, export_plot(run_options.SMODFILE, IERROR); break;
            case 40004: run_options.IEXPORT = 3, export_plot(run_options.SMODFILE, IERROR); break;
            case 40003: run_options.IEXPORT = 4, export_plot(run_options.SMODFILE, IERROR); break;
            case 40001: run_options.IEXPORT = 5, export_plot(run_options.SMODFILE, IERROR); break;
            case 40018: {
                const auto iext = static_cast<std::size_t>(file_util::index_fext(run_options.SMODFILE));
                segy_file::segy_write(run_options.SMODFILE.substr(0, iext) + ".segy", IERROR);
                break;
            }
            case 40015:
                if (!keep_or_drop_work(run_options.SMODFILE, false)) break;
                geosoft_on_exit();
                stop_program(0);
            default: break;
            }
        }
    }
}

}  // namespace sections
