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

// Before a save replaces an existing file the user did not open or choose
// (a name typed in a field, a Save As onto another file): "NAME already
// exists." and "Do you want to replace it?", Yes and No, No the default,
// under `sTitle` with the kit's `iIcon`. True on Yes.
bool ask_replace(std::string_view sFileName, std::string_view sTitle, int iIcon);

// Before a save replaces the file it read when another program (another
// run of this one) has written it since: "NAME was changed since it was
// read." and "Do you want to replace it?", Yes and No, No the default, under
// `sTitle` with the attention icon. True on Yes.
bool ask_replace_changed(std::string_view sFileName, std::string_view sTitle);

}  // namespace save_question
