// Loading one data file into the review program: metadata file, the reader
// the extension calls for, window edges, the survey configuration, station
// numbering, order, B and the plot ranges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/file_report.h"
#include "common/log_file.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"

namespace review_app {

// The survey-configuration step between reading and preparing the data:
// 0 continue, 2 cancel, 3 close request. The program gives its dialog;
// without one the data go on as read.
using survey_config_step = std::function<void(int32_t&)>;

// Reads sFileName (a .q file name becomes its .avg name). NTrn > 0 after a
// successful read, 0 otherwise (istatus then not 0: 1 the file gave no
// data, above 1 the survey configuration was cancelled or closed). The
// problems the data file's reading met go to `report`; what a save writes
// back of an .avg goes to `kept` (emptied for a .q file).
void tem_read_data(review_plots::review_store& rs, std::string& sFileName, int32_t& istatus,
                   const log_file::report_to& report, avg_file::kept_lines& kept,
                   const survey_config_step& survey_config = {});

// What a reading replaces, kept while another file is read so that a
// reading that fails leaves the data and their survey information as they
// were: the store, the metadata records and the lines kept for the writer.
struct loaded_data {
    review_plots::review_store store;
    mdp_data::records metadata;
    avg_file::kept_lines kept;
};
loaded_data keep_loaded(review_plots::review_store& rs, const avg_file::kept_lines& kept);
void give_back(review_plots::review_store& rs, const loaded_data& d, avg_file::kept_lines& kept);

// What a reading's routines hand their messages to when its problems make
// one box (common/file_report): a problem for the box goes to `problems`,
// the control bytes of the lines it quotes shown as blanks when asked (a
// line of a file that is not text can hold any byte); a note for the log
// and a problem the routine files only go where they go at once, in their
// place among the reading's other notes.
log_file::report_to one_box(file_report::collector& problems, bool bBlankControls = false);

// The main window's title for the data file (empty: none loaded).
std::string veltris_title(const std::string& sFileName);

}  // namespace review_app
