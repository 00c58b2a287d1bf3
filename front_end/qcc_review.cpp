// The review window: one sounding at a time, stepped through with the
// dialog beside the plot, the keyboard or the mouse's side buttons; skip
// marks edited with the mouse; limits and hardcopies from the dialog.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "inversion_files/ivx_data.h"
#include "front_end/kaspero.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/qcc_plot.h"
#include "kit/kit.h"

namespace front_end::qcc_plot {

namespace {

namespace qw = review_plots::qcc_window;

constexpr int ID_TRACKBAR = 1057, ID_COUNT = 1069;
constexpr int ID_PREVIOUS = 1058, ID_NEXT = 1059, ID_PRINTER = 1067, ID_WMF = 1074, ID_HPGL = 1075;
constexpr int ID_LIMITS = 1081, ID_EXIT = 1068, ID_CANCEL = 1084;

// Only a control file may be rewritten with the edits (a data file that
// failed to become one must never be replaced by a control file).
bool is_control_file(const std::string& sPath) {
    const auto e = static_cast<std::size_t>(file_util::index_fext(sPath));
    if (e >= sPath.size()) return false;
    return str_util::str_upcase(str_util::trim_right(sPath.substr(e))) == ".IVX";
}

// What a key or a button of the dialog asks for.
// Escape is Cancel Changes from the keyboard, which asks first about the
// review's skip edits.
enum class action { none, previous, next, printer, wmf, hpgl, limits, leave, discard, escape };

action key_action(int32_t iKey) {
    switch (iKey) {
        case 'P': case 'p': case kit::key_up: case kit::key_left: return action::previous;
        case 'N': case 'n': case kit::key_down: case kit::key_right: return action::next;
        case 'X': case 'x': return action::leave;
        case kit::key_escape: return action::escape;
        default: return action::none;
    }
}

action button_action(int32_t iButton) {
    switch (iButton) {
        case ID_PREVIOUS: return action::previous;
        case ID_NEXT: return action::next;
        case ID_PRINTER: return action::printer;
        case ID_WMF: return action::wmf;
        case ID_HPGL: return action::hpgl;
        case ID_LIMITS: return action::limits;
        case ID_EXIT: return action::leave;
        case ID_CANCEL: return action::discard;
        default: return action::none;
    }
}

}  // namespace

int32_t trackbar_step(int32_t NTrn) {
    int32_t s = 1;
    while (NTrn / s > 20) s *= 2;
    return s;
}

int32_t qcc_review(ivx_data::control_file& cf, kaspero_model::file_marks& marks, review_plots::qcc_window::data& win,
                   const std::string& sIvxFile) {
    // The name without its folder: shown after "Data from " (cut there to
    // 64 characters) and the stem of the hardcopy files.
    const std::string sFile = sIvxFile.substr(
        std::min(static_cast<std::size_t>(file_util::index_fname(sIvxFile)) - 1, sIvxFile.size()));
    log_file::logtext_reset();
    if (cf.NTrn < 1) return 1;

    if (cf.NTrn == win.NTRNLAST) {
        win.ISTN = std::clamp(win.ISTN, 1, cf.NTrn);
    } else {
        win.ISTN = 1;
        win.NTRNLAST = cf.NTrn;
    }
    log_file::inqwinterror();

    std::string sDate, sTime;
    review_plots::qcc_window::qcc_plot_initialize(cf, win, sDate, sTime);
    int32_t iError = review_plots::qcc_window::qcc_plot_show(cf, win, win.ISTN, sFile, sDate, sTime);

    kit::WDialogLoad("qcc_plot", review_plots::qcc_window::IDD_REVIEW);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror();
    kit::WDialogRangeTrackbar(ID_TRACKBAR, 1, std::max(2, cf.NTrn), trackbar_step(cf.NTrn));
    log_file::inqwinterror();
    kit::WDialogPutString(ID_COUNT, std::to_string(cf.NTrn));
    kit::WDialogPutTrackbar(ID_TRACKBAR, win.ISTN);
    int32_t x = 0, y = 0;
    review_plots::qcc_window::dialog_position(x, y);
    kit::WDialogShow(x, y, 0, kit::show_modeless);
    log_file::inqwinterror();

    bool bChanged = false, bClosing = false;
    // What a save at leaving writes: the review's skip edits, unless only
    // edits held from before are saved.
    std::string sWritten(kSkipEdits);
    const auto previous = [&] { win.ISTN = std::max(1, win.ISTN - 1); };
    const auto next = [&] { win.ISTN = std::min(cf.NTrn, win.ISTN + 1); };
    std::string sPath = sIvxFile;
    // Edits held from before the review (a save that failed) are not the
    // review's to throw away: discarding its edits goes back to the records
    // as the review found them, not to the file.
    std::optional<ivx_data::held_state> found;
    const kaspero_model::file_marks marksFound = marks;
    if (kaspero_model::unsaved(marks)) found.emplace(cf);
    const auto discard = [&] {
        bChanged = false;
        if (found) {
            found->put_back();
            marks = marksFound;
            iError = 0;
        } else {
            iError = kaspero_model::read_model(cf, marks, sPath);
        }
    };
    // What leaving now without a save would drop: this review's skip edits
    // and the edits held before it; the question that asks about them.
    const auto would_drop = [&] { return (bChanged || kaspero_model::unsaved(marks)) && is_control_file(sIvxFile); };
    const auto question = [&] {
        kaspero_model::file_marks m = marks;
        if (bChanged) kaspero_model::set_unsaved(m, true, std::string(kSkipEdits));
        return unsaved_question(m, sIvxFile);
    };
    // A run ended while the review is open (Cancel in an "ERROR" box, a close
    // while a hardcopy is made) asks about those edits first, as its close
    // box does: Yes writes them as Exit Review does.
    const held_work held([&] {
        if (!would_drop()) return held_work::outcome::none;
        const int32_t answer = save_question::ask_on_close(question());
        if (answer != kit::answer_ok) return held_work::asked(answer == kit::answer_no);
        if (!bChanged) sWritten = kaspero_model::unsaved_kind(marks);
        edits_written(marks, sIvxFile, ivx_data::ivx_write(cf, sIvxFile, log_file::shown), sWritten);
        return held_work::asked(!kaspero_model::unsaved(marks));
    });
    for (bool bLeave = false; !bLeave;) {
        kit::WDialogPutTrackbar(ID_TRACKBAR, win.ISTN);
        int32_t iType = 0;
        kit::message msg;
        kit::WMessage(iType, msg);
        bool bRedraw = true;
        switch (iType) {
            case kit::msg_key:
            case kit::msg_button:
                switch (iType == kit::msg_key ? key_action(msg.VALUE1) : button_action(msg.VALUE1)) {
                    case action::previous: previous(); break;
                    case action::next: next(); break;
                    case action::printer:
                        qw::qcc_plot_hardcopy(cf, win, qw::PLT_PRINTER, win.ISTN, sFile, sDate, sTime, log_file::shown);
                        break;
                    case action::wmf:
                        qw::qcc_plot_hardcopy(cf, win, qw::PLT_WMF, win.ISTN, sFile, sDate, sTime, log_file::shown);
                        break;
                    case action::hpgl:
                        qw::qcc_plot_hardcopy(cf, win, qw::PLT_HPGL, win.ISTN, sFile, sDate, sTime, log_file::shown);
                        break;
                    case action::limits: review_plots::qcc_window::qcc_plot_limits(cf, win); break;
                    case action::leave: bLeave = true; break;
                    case action::discard:
                        discard();
                        bLeave = true;
                        break;
                    case action::escape: {
                        // A key is soon pressed by mistake: the review's edits
                        // are asked about first. Yes writes them as Exit Review
                        // does, No drops them as Cancel Changes, Cancel stays.
                        const int32_t answer =
                            bChanged && is_control_file(sIvxFile) ? save_question::ask(question()) : kit::answer_no;
                        if (answer == kit::answer_cancel) break;
                        if (answer == kit::answer_no) discard();
                        bLeave = true;
                        break;
                    }
                    case action::none: break;
                }
                break;
            case kit::msg_mouse_down:
                if (msg.VALUE3 != 0) break;
                if (msg.VALUE1 == kit::mouse_forward) {
                    next();
                } else if (msg.VALUE1 == kit::mouse_back) {
                    previous();
                } else if (msg.VALUE1 == kit::mouse_left || msg.VALUE1 == kit::mouse_right) {
                    const bool bMode = msg.VALUE1 == kit::mouse_left;
                    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    iError = review_plots::qcc_window::igr_selectmousebox(msg, x1, y1, x2, y2);
                    if (iError != 0) {
                        bRedraw = false;
                        break;
                    }
                    if (std::fabs(x2 - x1) * std::fabs(y2 - y1) < 0.1f) {
                        review_plots::qcc_window::qcc_skippoint(cf, win, win.ISTN, bMode, x1, y1, 0.5f);
                    } else {
                        review_plots::qcc_window::qcc_skipbox(cf, win, win.ISTN, bMode, x1, y1, x2, y2);
                    }
                    bChanged = true;
                }
                break;
            case kit::msg_close: {
                // The dialog's own close box leaves the review, the program's
                // ends the program. Edits either would drop are asked about
                // first: Yes writes them as Exit Review does, No drops them
                // (the dialog's close as "Cancel Changes"), Cancel stays.
                const bool bDialog = msg.WIN == review_plots::qcc_window::IDD_REVIEW;
                int32_t answer = kit::answer_no;
                if (bDialog ? bChanged && is_control_file(sIvxFile) : would_drop())
                    answer = save_question::ask_on_close(question());
                if (answer == kit::answer_cancel) break;
                iError = 0;
                if (answer == kit::answer_ok) {
                    // Only edits held from before: they are what is written.
                    if (!bChanged) sWritten = kaspero_model::unsaved_kind(marks);
                    bChanged = true;
                } else if (bDialog) {
                    discard();
                } else {
                    bChanged = false;
                }
                bLeave = true;
                bClosing = !bDialog;
                break;
            }
            case kit::msg_field_changed: {
                int32_t iValue = 0;
                kit::WDialogGetTrackbar(ID_TRACKBAR, iValue);
                if (kit::InfoError(kit::ErrorCode) == 0) win.ISTN = std::min(iValue, cf.NTrn);
                break;
            }
            default: break;
        }
        if (bLeave || !bRedraw) continue;
        iError = review_plots::qcc_window::qcc_plot_show(cf, win, win.ISTN, sFile, sDate, sTime);
    }

    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WindowClear();
    log_file::inqwinterror();
    if (bChanged) {
        if (is_control_file(sIvxFile)) {
            iError = ivx_data::ivx_write(cf, sIvxFile, log_file::shown);
            edits_written(marks, sIvxFile, iError, sWritten);
        } else {
            log_file::logtext("Skip edits not saved: " + sFile + " is not a KASPERO *.ivx file.");
        }
    }
    // A close that saved what it was asked to ends the program; a failed
    // write has said why, and the program stays with the edits held.
    if (bClosing && iError == 0) iError = 3;
    return iError;
}

}  // namespace front_end::qcc_plot
