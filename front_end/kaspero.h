// Kaspero, the inversion front end: its main program, the survey
// configuration dialog, auto skip and the engine launch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace front_end {

// ---- auto skip ------------------------------------------------------------------

struct autoskip_settings {
    int32_t iFirst = 1;      // lowest window number used
    int32_t iLast = 128;     // highest window number used
    bool bError = true;      // skip data after error > DATACUTOFF
    bool bNegative = true;   // skip negative data
    bool bSlopeUp = true;    // skip data after the transient slopes up and error > 1 %
};
// Kept for the whole run; the threshold is the namelist's DATACUTOFF.
extern autoskip_settings hAutoSkip;

// Dialog 104 and the filter. Status 0, or 1 with no soundings or after Cancel.
void autoskip_filter(int32_t& status);
// Dialog 104 alone: status 0 after Continue (or any other way out), 1 after
// Cancel.
void autoskip_edit(int32_t ntw, int32_t& iFirst, int32_t& iLast, bool& bError, bool& bNegative,
                   bool& bSlopeUp, float& fCutoff, int32_t& status);
// The filter with given settings (what autoskip_filter does after the dialog).
void autoskip_apply(const autoskip_settings& s, float fCutoff);

// ---- survey configuration -----------------------------------------------------

// Modeless dialog 108. Status 0 after Continue (the control file, and the
// model file under a new name, then written unless bWrite is false: a new
// build writes its file itself once it is complete), 1 after Cancel (nothing
// written, the values restored), 3 after a close request.
void edit_survey_cfg(std::string& sIvxFile, int32_t& status, bool bWrite = true);

// ---- main program --------------------------------------------------------------

// The line in the main window's status bar that says what the last command
// did, or why it did nothing; the log file keeps it too.
void say_done(const std::string& sLine);
// An edit of the records (sWhat: "Auto Skip flags") written to the control
// file sIvxFile, with bModels its model file too, when iWrite is 0: said,
// and held as unsaved edits when the write failed.
void edits_written(const std::string& sIvxFile, int32_t iWrite, const std::string& sWhat, bool bModels = false);
// Reads the control file and its model file (kaspero_model::read_model).
int32_t read_model(std::string& sIvxFile);
// The input file from the command line or a selector: a control file is
// read, a data file built into one.
void check_command_line(std::string& sIvxFile, int32_t& status);

// The engine beside this program, else along PATH without its empty and
// relative entries (never the current folder); blank when none is found.
std::string engine_path();
// Runs the engine on sIvxFile with an argument vector (no shell) and without
// the scripted-run variables (TEM_KIT_*) of this process, and waits; a
// launch failure or a non-zero exit is shown in a two-line box, and said in
// sWhy when given. Returns the engine's exit status (-1 when it could not be
// started or was ended by a signal).
int32_t run_engine(const std::string& sIvxFile, std::string* sWhy = nullptr);

// The whole program.
[[noreturn]] void kaspero();

}  // namespace front_end
