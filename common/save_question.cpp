#include "common/save_question.h"

#include <string>

#include "kit/kit.h"

namespace save_question {

int32_t ask(std::string_view sText) {
    kit::WMessageBox(kit::box_yes_no_cancel, kit::icon_question, 1, std::string(sText), " ");
    return kit::WInfoDialog(kit::ExitButtonCommon);
}

int32_t ask_on_close(std::string_view sText) { return kit::close_made_up() ? kit::answer_no : ask(sText); }

bool ask_replace(std::string_view sFileName, std::string_view sTitle, int iIcon) {
    kit::WMessageBox(kit::box_yes_no, iIcon, 2, std::string(sFileName) + " already exists.\rDo you want to replace it?",
                     sTitle);
    return kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_ok;
}

}  // namespace save_question
