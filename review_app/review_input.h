// Loading one data file into the review program: metadata file, the reader
// the extension calls for, window edges, the survey configuration, station
// numbering, order, B and the plot ranges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace review_app {

// The survey-configuration step between reading and preparing the data:
// 0 continue, 2 cancel, 3 close request. The program installs its dialog
// here; without one the data go on as read.
extern std::function<void(int32_t&)> survey_config_step;

// Reads sFileName (a .q file name becomes its .avg name). NTrn > 0 after a
// successful read, 0 otherwise.
void tem_read_data(std::string& sFileName, int32_t& istatus);

// The main window's title for the data file (empty: none loaded).
std::string veltris_title(const std::string& sFileName);

}  // namespace review_app
