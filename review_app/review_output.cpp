// The save command of the review program.
#include "review_app/review_output.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/save_question.h"
#include "common/small_functions.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "review_app/amr_file.h"
#include "review_app/avg_file.h"
#include "review_app/mde_file.h"
#include "review_app/usf_file.h"

namespace review_app {

namespace {

constexpr int kOutput = 104;
constexpr int kPutAVG = 1059, kPutAVG0 = 1103, kPutAMR = 1061, kPutUSF = 1050, kContinue = 1009, kCancel = 1010;

void register_dialog_104() {
    static const bool done = [] {
        using K = kit::control_kind;
        auto t = kit::dlg("veltris", kOutput, "Select Save File Types", 112, 104,
                          {kit::ctl(kPutAVG, K::check_box, "Save Kelto data AVG file", 8, 8, 100, 10),
                           kit::ctl(kPutAVG0, K::check_box, "Save legacy-format AVG file", 8, 24, 100, 10),
                           kit::ctl(kPutAMR, K::check_box, "Save Amira format TEM file", 8, 40, 100, 10),
                           kit::ctl(kPutUSF, K::check_box, "Save Interpex USF file", 8, 56, 100, 10),
                           kit::ctl(kContinue, K::default_button, "Continue", 6, 82, 46, 14),
                           kit::ctl(kCancel, K::push_button, "Cancel", 60, 82, 46, 14)},
                          kContinue, kCancel);
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_104_at_start = (register_dialog_104(), true);

// Whether the data file may be replaced: it is the file this run read or
// wrote (or chose in a Save As) and nobody has written it since, or it does
// not exist, or the user says so. The file an average of a .qdb's repeats
// is saved to (NAME.avg beside it) was never read, and one that is there is
// asked about. Why nothing was saved goes to `sWhy`.
bool may_replace(const std::string& sFileName, const data_mark* mark, std::string& sWhy) {
    if (!mark) return true;
    const file_lock::mark now = file_lock::mark_of(sFileName);
    if (!now.exists) return true;
    const auto p = static_cast<std::size_t>(file_util::index_fname(sFileName));
    const std::string sShort = sFileName.substr(p > 0 ? p - 1 : 0);
    if (mark->sPath != sFileName) {
        sWhy = sFileName + " already exists.";
        return save_question::ask_replace(sShort, "Save", kit::icon_attention);
    }
    if (file_lock::unchanged(mark->at, now)) return true;
    sWhy = sFileName + " was changed since it was read.";
    return save_question::ask_replace_changed(sShort, "Save");
}

void take_check(int id, bool& b) {
    int32_t state = iintlog(b);
    kit::WDialogGetCheckBox(id, state);
    if (kit::InfoError(kit::ErrorCode) == 0) b = blogint(state);
}

}  // namespace

void select_output_formats(output_choice& choice, int32_t& istatus) {
    istatus = 0;
    register_dialog_104();
    log_file::inqwinterror();
    kit::WDialogLoad("veltris", kOutput);
    log_file::inqwinterror();
    kit::WDialogPutCheckBox(kPutAVG, iintlog(choice.bPutAVG));
    kit::WDialogPutCheckBox(kPutAVG0, iintlog(choice.bPutAVG0));
    kit::WDialogPutCheckBox(kPutAMR, iintlog(choice.bPutAMR));
    kit::WDialogPutCheckBox(kPutUSF, iintlog(choice.bPutUSF));
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kContinue) {
        take_check(kPutAVG, choice.bPutAVG);
        take_check(kPutAVG0, choice.bPutAVG0);
        take_check(kPutAMR, choice.bPutAMR);
        take_check(kPutUSF, choice.bPutUSF);
    } else if (exit == kCancel) {
        istatus = 1;
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

void tem_write_data(review_plots::review_store& rs, const std::string& sFileName, output_choice& hOutput,
                    const avg_file::kept_lines& kept, bool& bUpdateAVG, int32_t& istatus, data_mark* mark) {
    istatus = 0;
    log_file::logtext_reset();
    log_file::inqwinterror();
    const std::string sBase = sFileName.substr(0, static_cast<std::size_t>(file_util::index_fext(sFileName)));
    const std::string sSavFile = file_rewrite::backup_name(sFileName);

    int32_t st = 0;
    select_output_formats(hOutput, st);
    if (st != 0) {
        log_file::logtext("Save cancelled: nothing written.");
        istatus = 1;
        return;
    }
    // A save that writes no data file would leave the work in none: it is
    // refused, and the data stay unsaved (the .mde alone is no save of them).
    if (!hOutput.bPutAVG && !hOutput.bPutAVG0 && !hOutput.bPutAMR && !hOutput.bPutUSF) {
        kit::WMessageBox(kit::box_ok, kit::icon_attention, 1,
                         "No file type is chosen: nothing is saved.\rThe data stay unsaved.", "Save");
        log_file::logtext("No file type is chosen: nothing is saved.");
        istatus = 1;
        return;
    }
    if (std::string sWhy; hOutput.bPutAVG && !may_replace(sFileName, mark, sWhy)) {
        log_file::logtext("Nothing is saved: " + sWhy);
        istatus = 1;
        return;
    }
    // The first version of the data file is kept before any save replaces
    // it: once the save goes ahead, so that one turned down writes nothing.
    if (file_util::file_exists(sFileName) && !file_util::file_exists(sSavFile)) {
        std::string sBackup, sError;
        errno = 0;
        if (file_rewrite::keep_backup(sFileName, sBackup, sError) != 0) {
            const int os = errno;
            std::vector<std::string> l{"ERROR while making backup copy of", sFileName,
                                       "LastError=0, IOError=0, OSError=" + std::to_string(os), sError};
            log_file::logerr(static_cast<int32_t>(l.size()), l);
            istatus = 1;
            return;
        }
        log_file::logtext("The first version of " + std::filesystem::path(sFileName).filename().string() + " is kept as " +
                          std::filesystem::path(sBackup).filename().string());
    }
    bool bAll = true;
    if (hOutput.bPutAVG) {
        avg_file::avg_write(rs, sFileName, st, kept);
        if (st != 0) {
            istatus = 1;
            return;
        }
        if (mark) *mark = {sFileName, file_lock::mark_of(sFileName)};
    }
    if (hOutput.bPutAVG0) {
        avg_file::avg_write0(rs, sBase + "o.avg", st);
        if (st != 0) {
            istatus = 1;
            return;
        }
    }
    if (hOutput.bPutAMR) {
        amr_file::amr_write(rs, sBase + ".tem", st);
        bAll = bAll && st == 0;  // reported by the writer; the save goes on
    }
    if (hOutput.bPutUSF) {
        usf_file::usf_write(rs, sBase + ".usf", st);
        if (st != 0) {
            istatus = 1;
            return;
        }
    }
    mde_file::mde_update(rs, sBase + ".mde", st);
    // The data are saved once a data file is written: the .mde update is
    // asked about on its own, and No there (or its failure, which it
    // reports and names as not written) leaves no data unsaved to ask
    // about again.
    if (bAll) bUpdateAVG = false;
    if (st != 0) istatus = 1;
}

}  // namespace review_app
