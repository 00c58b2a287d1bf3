// Script lines the whole-program runs of Veltris share.
#pragma once

#include <string>

namespace veltris_scripts {

// The answers of a save that writes the current .avg alone (the .mde is
// updated after its question), then Exit from the menu.
inline const std::string kAvgOnlyThenExit =
    "dialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009\nbox yes\nidle\nmenu 40011\n";

// The survey configuration confirmed, then Auto Skip with its proposed rules.
inline const std::string kConfirmThenAutoSkip = "dialog 103 exit 1009\nidle\nmenu 40016\ndialog 101 exit default\n";

// Average Repeats (the repeats of a station merged), then that save and Exit.
inline const std::string kAverageSaveExit = "idle\nmenu 40007\nbutton 1053 109\nidle\nmenu 40009\n" + kAvgOnlyThenExit;

}  // namespace veltris_scripts
