// Dialog 106 of str_util: the user picks the entry of a list that a text
// names when the text alone does not decide (str_util::str_to_ienumeration
// asks through it once the kit's screen is installed).
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "screen/str_util_dialogs.h"

namespace str_util {
namespace {

constexpr int kDialog = 106;
// These ids tie the registered controls to the puts and gets below. kContinue and kCancel serve a
// second time as the exit codes that ExitButton is compared with.
constexpr int kPrompt = 1061, kText = 1091, kList = 1092, kContinue = 1090, kCancel = 1084;
// Reported when the dialog is closed by its frame: neither button.
constexpr int kClosedByFrame = 2;

// The local static runs its initializer once, at whichever comes first: the start-up constant
// below or a call of str_to_ienumeration_dialog. A call made before this unit's constants are set
// up therefore still finds the dialog registered.
void register_dialog_106() {
    static const bool done = [] {
        using K = kit::control_kind;
        auto t = kit::dlg(
            "str_util", kDialog, "Select matching label", 175, 101,
            {kit::ctl(kPrompt, K::static_text, "Match this label", 4, 4, 100, 8),
             kit::ctl(1005, K::static_text, "from this list", 106, 4, 40, 8),
             kit::ctl(kText, K::edit, "trg keyword", 4, 14, 80, 14, kit::ctl_disabled),
             kit::ctl(kList, K::combo).at(88, 15, 80, 80),
             kit::ctl(kContinue, K::default_button, "Continue", 23, 72, 40, 14),
             kit::ctl(kCancel, K::push_button, "Cancel", 104, 72, 40, 14)},
            kContinue, kCancel);
        // Since 2 equals neither button id, a close by the frame passes both tests after the show:
        // iValue keeps its preset and ierr stays 0.
        t.close_exit = kClosedByFrame;
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_106_at_start = (register_dialog_106(), true);

}  // namespace

// iValue is the preset on entry and the choice on return; ierr is 2 after Cancel, otherwise 0.
void str_to_ienumeration_dialog(std::string_view sText, std::string_view sLabel,
                                std::span<const std::string_view> CEnumeration,
                                int32_t& iValue, int32_t& ierr) {
    ierr = 0;
    const auto n = static_cast<int32_t>(CEnumeration.size());
    // The preset must name an entry of the list: with 5 entries 0 becomes 1 and 9 becomes 5.
    if (iValue < 2 || n < 2) iValue = 1;
    else if (iValue > n) iValue = n;

    register_dialog_106();
    // Taken before the load, so that the caller's dialog can be selected again at the end.
    const int32_t previous = kit::WInfoDialog(kit::CurrentDialog);
    kit::WDialogLoad("str_util", kDialog);
    log_file::inqwinterror("Str_to_iEnumeration_Dialog 1480");
    kit::WDialogPutString(kPrompt, "Match this " + std::string(trim_right(sLabel)) + " label");
    kit::WDialogPutString(kText, trim_right(sText));
    const std::vector<std::string> entries(CEnumeration.begin(), CEnumeration.end());
    kit::WDialogPutMenu1(kList, entries, n, iValue);
    log_file::inqwinterror("Str_to_iEnumeration_Dialog 1486");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    log_file::inqwinterror("Str_to_iEnumeration_Dialog 1490");

    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kContinue) {
        int32_t chosen = 0;
        kit::WDialogGetMenu1(kList, chosen);
        // A choice that can't be read or lies outside 1..n leaves the preset standing.
        if (kit::InfoError(kit::ErrorCode) == 0 && chosen >= 1 && chosen <= n) iValue = chosen;
    } else if (exit == kCancel) {
        ierr = 2;
    }
    kit::WDialogUnload();
    log_file::inqwinterror("Str_to_iEnumeration_Dialog 1505");
    if (previous > 0) {
        kit::WDialogSelect(previous);
        log_file::inqwinterror("Str_to_iEnumeration_Dialog 1508");
    }
}

}  // namespace str_util
