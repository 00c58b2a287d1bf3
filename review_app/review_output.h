// Saving the store: the first version of the data file kept beside it, the
// output types chosen in dialog 104, the chosen writers and the metadata
// file.
#pragma once

#include <cstdint>
#include <string>

#include "common/file_lock.h"
#include "review_app/avg_file.h"

namespace review_app {

// The data file as this run last read or wrote it (or chose in a Save As):
// a save asks before it replaces that file when another program (another
// run) has written it since, and before it replaces another file that is
// there (the .avg an average of a .qdb's repeats is saved to).
struct data_mark {
    std::string sPath;
    file_lock::mark at;
};

// The output choices, kept for the run: new .avg, legacy .avg, AMIRA, USF.
struct output_choice {
    bool bPutAVG = true, bPutAVG0 = false, bPutAMR = false, bPutUSF = false;
};

// Saves under sFileName the types chosen in dialog 104 (which shows and
// keeps `choice`), the .avg with the lines kept from the file read; the
// data file's first version is kept beside it once the save goes ahead.
// istatus 0 saved; 1 Cancel in dialog 104 (the log says nothing was
// written), no type chosen (refused with a box: nothing is written), No to
// replacing a data file changed since `mark` was taken or one `mark` does
// not name, the backup copy failed, or a writer or the metadata update
// failed. bUpdateAVG is cleared only when the data went into a file and
// every chosen writer succeeded. `mark`, when given, follows the .avg written.
void tem_write_data(review_plots::review_store& rs, const std::string& sFileName, output_choice& choice,
                    const avg_file::kept_lines& kept, bool& bUpdateAVG, int32_t& istatus,
                    data_mark* mark = nullptr);
// Dialog 104. istatus 1 after Cancel (choices unchanged), else 0.
void select_output_formats(output_choice& choice, int32_t& istatus);

}  // namespace review_app
