// The question a program asks before unsaved work would be dropped (Exit,
// Open, the window's close box): Yes, No and Cancel, Yes the default, a
// question icon and a blank title.
#pragma once

#include <cstdint>
#include <string_view>

namespace save_question {

// Shows `sText` and returns the answer: 1 Yes, 2 No, 0 Cancel (also when the
// box is closed by its frame or Escape).
int32_t ask(std::string_view sText);

// A close request of the main window with unsaved work: the answer to `sText`,
// or No without asking when the close was made up for a headless script that
// ran dry (nobody is there to answer, and the run ends as it always has).
int32_t ask_on_close(std::string_view sText);

}  // namespace save_question
