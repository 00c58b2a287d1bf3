// Quola's own program: the main window and its three menu levels, the model
// editor and the plan view of the survey.
#pragma once

#include <cstdint>
#include <string>

namespace quola_app {

// The program: never returns (ends through stop_program).
[[noreturn]] void quola();

void initialmenu(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status);
void filemenu(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status);

// The model editor (dialog 109 and its four pages). Status 0 after Continue
// (or any exit but Cancel), 1 after Cancel.
void editmodel(std::string& sModFile, int32_t& status);

// Main-window size for a screen of W x H pixels.
void window_size(int32_t W, int32_t H, int32_t& w, int32_t& h);

}  // namespace quola_app

namespace modelling::qcm_plot {
// The plan of the model: the loop in red, the receivers as black dots.
// Status 1 and nothing drawn when no model is held (NRX 0).
void plot_map_view(const std::string& sModFile, int32_t& status);
}  // namespace modelling::qcm_plot
