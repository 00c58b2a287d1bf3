#include "common/save_question.h"

#include <string>

#include "kit/kit.h"

namespace save_question {

int32_t ask(std::string_view sText) {
    kit::WMessageBox(kit::box_yes_no_cancel, kit::icon_question, 1, std::string(sText), " ");
    return kit::WInfoDialog(kit::ExitButtonCommon);
}

int32_t ask_on_close(std::string_view sText) { return kit::close_made_up() ? kit::answer_no : ask(sText); }

}  // namespace save_question
