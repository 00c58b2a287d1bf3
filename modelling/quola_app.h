// Quola's own program: the main window and its three menu levels, the model
// editor and the plan view of the survey.
#pragma once

#include <cstdint>
#include <string>

#include "modelling/m1d_data.h"
#include "modelling/quola_output.h"
#include "modelling/tem_data.h"

namespace quola_app {

// What the program works on for the whole run: the model and its file, the
// marks of what is not yet written, the last run's records, the output
// formats last chosen and the line the window shows about the last command
// that wrote files. quola() builds one and hands it to the menus.
struct session {
    std::string sModFile;     // the model's file; blank while it has none
    // The file the model was read from, last written to, or chosen in Save
    // As (whose selector asks before replacing one): saved over without a
    // question. Any other file a save would replace (a name typed in the
    // editor) is replaced only after the user says so.
    std::string sOwnFile;
    bool bSaveModel = false;  // the model has changes not in sModFile
    bool bSaveData = false;   // computed data not yet written
    m1d_data::model md;       // NRX 0: no model is held
    modelling::tem_data::data td;
    quola_output::format_choices choices;
    std::string sOutcome;
};

// The program: never returns (ends through stop_program).
[[noreturn]] void quola();

void initialmenu(session& s, int32_t& status);
void filemenu(session& s, int32_t& status);

// The model editor (dialog 109 and its four pages). Status 0 after Continue
// (or any exit but Cancel), 1 after Cancel.
void editmodel(m1d_data::model& md, std::string& sModFile, int32_t& status);

// Main-window size for a screen of W x H pixels.
void window_size(int32_t W, int32_t H, int32_t& w, int32_t& h);

}  // namespace quola_app

namespace modelling::qcm_plot {
// The plan of the model: the loop in red, the receivers as black dots, and
// below the title the line sOutcome (when not blank). Status 1 and nothing
// drawn when no model is held (NRX 0).
void plot_map_view(const m1d_data::model& md, const std::string& sModFile, int32_t& status,
                   const std::string& sOutcome = {});
}  // namespace modelling::qcm_plot
