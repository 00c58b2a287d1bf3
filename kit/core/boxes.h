// Message boxes and file selectors. The answer is read afterwards with
// WInfoDialog(ExitButtonCommon): 1 OK/Yes, 0 Cancel (or closed by its
// frame), 2 No.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Button sets box_ok, box_ok_cancel, box_retry_cancel, box_yes_no,
// box_yes_no_cancel; `default_button` counts the set's buttons from 1; lines
// of `text` are separated by carriage returns.
void WMessageBox(int buttons, int icon, int default_button, std::string_view text,
                 std::string_view title);

// Filter "Description|*.a;*.b|..." (each part ended by "|"); flags as the
// sel_* bits; `name` holds the proposed name on entry and the chosen full
// path on exit (several files: the folder, then each name, separated by NUL).
void WSelectFile2(std::string_view filter, int flags, std::string& name,
                  std::string_view title);
void WSelectFile(std::string_view filter, int flags, std::string& name,
                 std::string_view title);

// Case-blind match of a file name against the patterns of a filter.
bool filter_matches(std::string_view filter, std::string_view file_name);

}  // namespace kit
