// Building a new control file from a TEM data file: the reader by
// extension, the line and survey dialogs, the preparation of the soundings
// read (order, repeats, window widths, the data cut-off), their positions,
// and the control file written beside the data file.
#pragma once

#include <cstdint>
#include <string>

#include "front_end/kaspero_read_model.h"
#include "inversion_files/ivx_data.h"
#include "metadata/tmp_data.h"

namespace new_model {

// The whole build. On entry sIvxFile names the data file, or is blank to ask
// for one; on success it names the control file written. Status 0 success;
// 1 unrecognised extension, Cancel in the survey dialog or a reader's
// problem; 2 Cancel in the data-file selector or the line dialog; 3 a close
// request in the survey dialog, nothing written; 4 one answered Yes there,
// the control file written (the program then ends); else the writer's. A build that fails holds
// no soundings and leaves sIvxFile blank. What the reading of the data file
// met is one box that names the file; outcome (when given) says what a
// failed build leaves to the user and learns whether that box has said it.
struct build_outcome {
    std::string sKept = "No soundings are loaded.";  // what the caller holds when the build fails
    bool bSaid = false;                              // out: the data file's box has told the failure
    std::string sWhy;                                // out: why the build failed, one line (the file and the reader's last word)
};
void build_ivx(ivx_data::control_file& cf, tmp_data::first_pass& fp, kaspero_model::file_marks& marks, std::string& sIvxFile,
               int32_t& status, build_outcome* outcome = nullptr);

// Dialog 110: the line azimuth (read and written) against the station file's
// trend.
void verify_lineazm(float fStnAzm, float& fLineAzm);

// ---- preparation of the soundings read ----------------------------------------

// Sorts by (transmitter station, receiver station) and merges the soundings
// of one station pair into one where they share base frequency, waveform
// and window set; the others stay soundings of their own. Status always 0.
void average_duplicates(ivx_data::control_file& cf, int32_t& status);
// True when two soundings were measured with the same base frequency and
// turn-off ramp (a value not given matches only another not given).
bool same_waveform(const ivx_data::trn_rec& a, const ivx_data::trn_rec& b);
// True when two soundings have the same windows: as many, each centre within
// 0.1 % of the other's, in time order.
bool same_windows(const ivx_data::trn_rec& a, const ivx_data::trn_rec& b);
// Ascending by transmitter station, then receiver station.
void sort_tem_data(ivx_data::control_file& cf);
// Merges records j1 .. j1+m-1 (1-based) into record k (k <= j1): windows
// pooled, ordered by centre and joined within 0.1 percent with weights
// 1 / max(1, error squared). A merged window is skipped only when every
// window joined into it was.
void merge_tem_data(ivx_data::control_file& cf, int32_t k, int32_t j1, int32_t m);
// Widths from the geometric edges between window centres, where a width is
// not positive.
void get_twwidth(ivx_data::control_file& cf);
// Skips every window whose error reaches DATACUTOFF; status 1 with no
// soundings.
void datacutoff_filter(ivx_data::control_file& cf, int32_t& status);

}  // namespace new_model
