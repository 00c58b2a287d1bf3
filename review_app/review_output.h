// Saving the store: the first version of the data file kept beside it, the
// output types chosen in dialog 104, the chosen writers and the metadata
// file.
#pragma once

#include <cstdint>
#include <string>

#include "review_app/avg_file.h"

namespace review_app {

// The output choices, kept for the run: new .avg, legacy .avg, AMIRA, USF.
struct output_choice {
    bool bPutAVG = true, bPutAVG0 = false, bPutAMR = false, bPutUSF = false;
};

// Saves under sFileName the types chosen in dialog 104 (which shows and
// keeps `choice`), the .avg with the lines kept from the file read.
// istatus 0 saved; 1 the backup copy failed, Cancel in dialog 104, or a
// writer or the metadata update failed. bUpdateAVG is cleared only when
// every chosen writer and the metadata update succeeded.
void tem_write_data(review_plots::review_store& rs, const std::string& sFileName, output_choice& choice,
                    const avg_file::kept_lines& kept, bool& bUpdateAVG, int32_t& istatus);
// Dialog 104. istatus 1 after Cancel (choices unchanged), else 0.
void select_output_formats(output_choice& choice, int32_t& istatus);

}  // namespace review_app
