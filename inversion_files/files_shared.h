// What the writers and readers of the control, model and observed files
// share: sounding selection, the sounding and window fields of a row, the
// origin line and the final write of a file.
#pragma once

#include "common/column_spec.h"
#include "common/file_rewrite.h"
#include "inversion_files/ivx_data.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ivx_data::files {

// A note of what a read or write did, for the log (file and log area),
// handed to say; several lines are one note.
void log_note(const log_file::report_to& say, std::vector<std::string> lines);

// The name part of a path (after its last "\" or "/"), up to 64 characters.
std::string name_part(const std::string& sFile);

// Fixed-loop files hold only the soundings of the namelist's transmitter.
bool written(const control_file& cf, const trn_rec& r);

// The columns of the control file's data block, of the .obs file (the same
// with TEM%diff after TEMcalc) and of the .m1d file, in the order written.
enum data_col : std::size_t {
    cStation, cEast, cNorth, cElevation, cRxStn, cTxStn, cTWcenter, cTWwidth,
    cTEMobs, cTEMerr, cWgtX, cWgtY, cWgtZ, cTEMcalc, cAResObs, cAResCalc
};
const column_spec::kind& data_columns();
const column_spec::kind& obs_columns();
enum m1d_col : std::size_t {
    mStation, mRxStn, mTxStn, mEast, mNorth, mZinv, mResInv, mRes0, mRerr0, mDzW, mRerr, mRsns, mSeen
};
const column_spec::kind& m1d_columns();
// The .m1d columns as another program's reader takes them: the columns
// `cols` of m1d_columns(), in that order (the order its labels are matched
// in, and the order of the fields of a file without a label line up to the
// nFixed-th), the first nRequired of them required. Labels, names, types and
// fallbacks stay the file's own, so a column added to the file is added for
// every reader that lists it.
column_spec::kind m1d_columns(std::span<const m1d_col> cols, std::size_t nFixed, std::size_t nRequired);

// The data-block label line and rows of the soundings written; with
// bDiff the column TEM%diff follows TEMcalc (the .obs file).
void write_data_block(std::ostream& out, const control_file& cf, bool bDiff);

// "From KASPERO v4.00j" + sGap + "Date:dd/mm/yyyy" + sGap + "Time:hh:mm:ss", quoted.
std::string origin_line(std::string_view sGap);

// Files written as one set (the engine's results): the writers given a set
// add their file to it instead of writing it, and commit writes them all or
// replaces none.
struct file_set {
    std::vector<std::string> sRoutine;
    std::vector<file_rewrite::file_text> files;
    std::string sFailed;  // after a failed commit: the file that failed
};

// Puts the file in place through a temporary file; a failure (also a file
// another run holds the lock of) is reported in the routine's name and
// gives status 2, the old file staying as it was.
// With a set, the file only joins it (status 0).
// Writers with their own wording give the text after the routine's name and
// the one before the path, as for commit.
int32_t save(const std::string& sFile, const std::string& sContent, std::string_view sRoutine,
             const log_file::report_to& say, file_set* set = nullptr, std::string_view sAfterRoutine = ".ERROR",
             std::string_view sBeforePath = "Could not write file ");
// The file sFile now holds what the records hold: what the read of it could
// not carry (sReadLosses) no longer calls for a backup at its next rewrite.
void written_whole(control_file& cf, const std::string& sFile);
// True, with the reason handed to say in the routine's name, when another
// run (an engine inverting it) holds the lock of sFile: a writer then
// leaves it as it is. save and commit refuse such a file themselves; a
// writer asks first where it would do something before (keep a backup).
bool in_use(const std::string& sFile, std::string_view sRoutine, const log_file::report_to& say);
// Writes the files of the set (cf the control file they were written from,
// whose read losses a rewrite of the file read settles); a failure is reported as save reports it,
// with the note that none of the set was replaced, and gives status 2.
// Writers with their own wording give the text after the routine's name
// and the one before the path ("Could not write file ").
int32_t commit(control_file& cf, file_set& set, const log_file::report_to& say, std::string_view sAfterRoutine = ".ERROR",
               std::string_view sBeforePath = "Could not write file ");

}  // namespace ivx_data::files
