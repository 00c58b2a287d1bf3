// What Veltris keeps from one command to the next beside the transient
// store: the program (veltris()) builds it and hands each command the parts
// it uses; a test builds its own.
#pragma once

#include <cstdint>

#include "review_app/avg_file.h"
#include "review_app/review_output.h"
#include "review_app/review_prep.h"
#include "review_app/tmd_avg.h"

namespace review_app {

struct review_session {
    autoskip_settings autoskip;  // Auto Skip's rules, as last confirmed
    output_choice output;        // the save's file types, as last chosen
    int32_t iZPositive = 1;      // the survey configuration's Z positive: 1 up, 2 down
    avg_file::kept_lines kept;   // what a save writes back of the file read
    data_mark data;              // the data file as read or saved last
    tmd_avg::repeats repeats;    // Average Repeats' groups and the group shown
    int32_t iViewLast = 0;       // the review shown last: 1 sections, 2 decays, 0 none yet
    int32_t iTrnLast = 1;        // and its transient
};

}  // namespace review_app
