// Kaspero, the inversion front end: its main program, the survey
// configuration dialog, auto skip and the engine launch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "front_end/kaspero_read_model.h"
#include "inversion_files/ivx_data.h"
#include "metadata/tmp_data.h"
#include "review_plots/qcc_window.h"

namespace front_end {

// ---- auto skip ------------------------------------------------------------------

struct autoskip_settings {
    int32_t iFirst = 1;      // lowest window number used
    int32_t iLast = 128;     // highest window number used
    bool bError = true;      // skip data after error > DATACUTOFF
    bool bNegative = true;   // skip negative data
    bool bSlopeUp = true;    // skip data after the transient slopes up and error > 1 %
};
// Dialog 104 and the filter with the settings s, which the dialog changes
// (the threshold is the namelist's DATACUTOFF). Status 0, or 1 with no
// soundings or after Cancel.
void autoskip_filter(ivx_data::control_file& cf, autoskip_settings& s, int32_t& status);
// Dialog 104 alone: status 0 after Continue (or any other way out), 1 after
// Cancel.
void autoskip_edit(int32_t ntw, int32_t& iFirst, int32_t& iLast, bool& bError, bool& bNegative,
                   bool& bSlopeUp, float& fCutoff, int32_t& status);
// The filter with given settings (what autoskip_filter does after the dialog).
void autoskip_apply(ivx_data::control_file& cf, const autoskip_settings& s, float fCutoff);

// ---- survey configuration -----------------------------------------------------

// Modeless dialog 108. Status 0 after Continue (the control file, and the
// model file under a new name, then written unless bWrite is false: a new
// build writes its file itself once it is complete), 1 after Cancel (nothing
// written, the values restored), 3 after a close request (what it asked
// about written, or dropped), 4 after a close request answered Yes with
// bWrite false (the fields taken as by Continue: the caller writes them, then
// ends the program).
void edit_survey_cfg(ivx_data::control_file& cf, kaspero_model::file_marks& marks, std::string& sIvxFile, int32_t& status, bool bWrite = true);

// ---- main program --------------------------------------------------------------

// What one run of the program holds from its start to its end.
struct session {
    ivx_data::control_file cf;        // the control file held
    kaspero_model::file_marks marks;  // what is known of its files
    tmp_data::first_pass fp;          // what the first pass over a data file (&New) found
    autoskip_settings hAutoSkip;      // the auto-skip settings, kept for the run
    // The review window's ranges and the sounding it shows, from one review
    // to the next.
    review_plots::qcc_window::data review;
    // A run whose last &New built nothing, or whose last &Invert gave no
    // results, ends with status 1, so that a script that asked for a control
    // file or an inversion learns it has none.
    bool bBuildFailed = false;
    bool bInvertFailed = false;
};

// The main window's title: the program, its version and the control file
// held ("KASPERO v4.00j updated ..., data from line10.ivx"); sFile blank when
// none is held.
void show_title(const std::string& sFile);
// The line in the main window's status bar that says what the last command
// did, or why it did nothing; the log file keeps it too.
void say_done(const std::string& sLine);
// An edit of the records (sWhat: "Auto Skip flags") written to the control
// file sIvxFile, with bModels its model file too, when iWrite is 0: said,
// and held as unsaved edits of that kind when the write failed.
void edits_written(kaspero_model::file_marks& marks, const std::string& sIvxFile, int32_t iWrite, const std::string& sWhat, bool bModels = false);
// What the review's skip edits are called where they are said and held.
inline constexpr std::string_view kSkipEdits = "Skip edits";
// The question before unsaved edits of the records are dropped: "Save
// skip-flag edits to NAME?" for the review's skip edits (as every review
// of the suite asks), "Should NAME be saved?" for others.
std::string unsaved_question(const kaspero_model::file_marks& marks, const std::string& sIvxFile);
// Reads the control file and its model file (kaspero_model::read_model).
int32_t read_model(ivx_data::control_file& cf, kaspero_model::file_marks& marks, std::string& sIvxFile);
// The input file from the command line or a selector: a control file is
// read, a data file built into one.
void check_command_line(session& s, std::string& sIvxFile, int32_t& status);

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
