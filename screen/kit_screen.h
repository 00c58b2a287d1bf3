// The kit's side of the shared code: the log area, the "ERROR" box, window
// messages and the main window's end (log_file::screen), the enumeration
// dialog, and the suite's number formatter in the kit's dialogs. Programs
// install it as they start (program_start::begin); executables without that
// start link screen/at_start/installed.cpp.
#pragma once

namespace kit_screen {

// Sets the kit as the log's screen and as the enumeration keywords' chooser.
void install();

}  // namespace kit_screen

namespace fortran_format {

// Hands the suite's formatter to the GUI kit for the real-number fields of
// dialogs (the kit's screen does it at the start of every log); a value that
// cannot be written with the field's format shows as "*".
void register_with_kit();

}  // namespace fortran_format
