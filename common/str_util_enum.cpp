// Enumerated keywords of str_util: match a text to one entry of a list,
// asking the user in dialog 106 when the text does not decide.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"

namespace str_util {
namespace {

constexpr int kDialog = 106;
constexpr int kPrompt = 1061, kText = 1091, kList = 1092, kContinue = 1090, kCancel = 1084;
constexpr std::size_t kKeyWidth = 64;
constexpr std::size_t kPlaces = 32;
// Reported when the dialog is closed by its frame: neither button.
constexpr int kClosedByFrame = 2;

// Answers the user gave, oldest first, shared by every list.
struct remembered {
    std::array<std::string, kPlaces> CAlias;  // the text, upper case, cut to 64
    std::array<int32_t, kPlaces> ialias{};    // index chosen, or minus the preselected one on Cancel
    std::size_t count = 0;
};
remembered& memory() {
    static remembered m;
    return m;
}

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
        t.close_exit = kClosedByFrame;
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_106_at_start = (register_dialog_106(), true);

void remember(const std::string& s, int32_t iValue, int32_t ierr) {
    auto& m = memory();
    if (m.count == kPlaces) {
        std::move(m.CAlias.begin() + 1, m.CAlias.end(), m.CAlias.begin());
        std::move(m.ialias.begin() + 1, m.ialias.end(), m.ialias.begin());
        --m.count;
    }
    m.CAlias[m.count] = cut(s, kKeyWidth);
    m.ialias[m.count] = ierr == 0 ? iValue : -iValue;
    ++m.count;
}

}  // namespace

void reset_enumeration_memory() { memory() = remembered{}; }

void reset() {
    reset_enumeration_memory();
    reset_date_memory();
}

void str_to_ienumeration(std::string_view sText, std::string_view sLabel,
                         std::span<const std::string_view> CEnumeration, int32_t& iValue,
                         int32_t& ierr) {
    ierr = 1;
    if (is_blank(sText) || sText.find('*') != std::string_view::npos) {
        ierr = -1;
        return;
    }
    const std::string s = str_upcase(trim(sText));
    const auto n = static_cast<int32_t>(CEnumeration.size());
    const bool keeps_answers = !prg::is(prg::id::veltris);

    if (keeps_answers) {
        const auto& m = memory();
        for (std::size_t i = 0; i < m.count; ++i) {
            if (trim_right(m.CAlias[i]) != s) continue;
            if (m.ialias[i] < 1) {
                ierr = 2;
                return;
            }
            // An answer given for a longer list does not index this one.
            if (m.ialias[i] <= n) {
                iValue = m.ialias[i];
                ierr = 0;
                return;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (equal_trimmed(CEnumeration[static_cast<std::size_t>(i)], s)) {
            iValue = i + 1;
            ierr = 0;
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (s.find(trim_right(CEnumeration[static_cast<std::size_t>(i)])) != std::string::npos) {
            iValue = i + 1;
            ierr = 0;
            return;
        }
    }
    if (n < 1) {  // nothing the user could pick
        ierr = 2;
        return;
    }
    str_to_ienumeration_dialog(s, sLabel, CEnumeration, iValue, ierr);
    if (keeps_answers) remember(s, iValue, ierr);
}

void str_to_ienumeration_dialog(std::string_view sText, std::string_view sLabel,
                                std::span<const std::string_view> CEnumeration,
                                int32_t& iValue, int32_t& ierr) {
    ierr = 0;
    const auto n = static_cast<int32_t>(CEnumeration.size());
    if (iValue < 2 || n < 2) iValue = 1;
    else if (iValue > n) iValue = n;

    register_dialog_106();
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
