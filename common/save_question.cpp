/*
 * Shows a question in a kit message box, then reads the pressed button from the kit's dialog
 * state, as a number for the three-way question and as a bool for the replace questions.
 */
#include "common/save_question.h"

#include <string>

#include "kit/kit.h"

namespace save_question {

int32_t ask(std::string_view sText) {
    kit::WMessageBox(kit::box_yes_no_cancel, kit::icon_question, 1, std::string(sText), " ");
    return kit::WInfoDialog(kit::ExitButtonCommon);
}

int32_t ask_on_close(std::string_view sText) { return kit::close_made_up() ? kit::answer_no : ask(sText); }

namespace {
// "NAME <why>." and "Do you want to replace it?", No the default.
bool replace_box(std::string_view sFileName, std::string_view sWhy, std::string_view sTitle, int iIcon) {
    // The 2 makes No the default button, where ask() passes 1 for Yes.
    kit::WMessageBox(kit::box_yes_no, iIcon, 2,
                     std::string(sFileName) + " " + std::string(sWhy) + ".\rDo you want to replace it?", sTitle);
    // Any answer other than Yes, a closed box included, gives false.
    return kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_ok;
}
}  // namespace

bool ask_replace(std::string_view sFileName, std::string_view sTitle, int iIcon) {
    return replace_box(sFileName, "already exists", sTitle, iIcon);
}

bool ask_replace_changed(std::string_view sFileName, std::string_view sTitle) {
    return replace_box(sFileName, "was changed since it was read", sTitle, kit::icon_attention);
}

}  // namespace save_question
