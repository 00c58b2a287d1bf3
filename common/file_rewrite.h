// Replacing a file safely: the new contents go to a temporary file in the
// same folder, which is then renamed over the old file. Readers therefore see
// either the old file or the complete new one, never a half-written file, and
// a failed write leaves the old file as it was. Every way of writing here
// (a whole content, a streamed or made one, a set, a backup) keeps a
// symbolic link at the path: the file the link names is rewritten, beside
// itself, and keeps its permissions (a link whose file is not there yet
// makes it where the link points). A file marked read-only (no write
// permission for anyone, or none for this process) is never replaced.
//
// The scratch files beside a file NAME are hidden and carry the number of the
// process that made them: ".NAME.tmpPID_N" (new content being written),
// ".NAME.oldPID_N" (the old file, held while a set is replaced) and
// ".NAME.setPID" (the list of a set being put in place, beside the set's first
// file). A process that is killed leaves them behind; every later rewrite
// beside them clears away those of processes that no longer run (tidy). A
// process that is ending (killed, a zombie) no longer runs; the set list
// records when its writer started and in which boot, so that a process
// that has since taken the writer's number is not taken for the writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"

namespace file_rewrite {

// Writes sContent as the file sPath (created or replaced). Returns 0 when the
// file is in place; 2 when the temporary file could not be created or written
// or the rename failed, with sError describing what failed (the path and the
// system's reason). On failure the old file, if any, is untouched and no
// temporary file is left behind. An existing file's permission bits are kept.
int32_t rewrite_file(const std::string& sPath, std::string_view sContent, std::string& sError);

// The same for a file too large to build in memory: produce is called once
// and hands the content to put piece by piece, in order; put returns false
// once the write has failed, and produce should then stop. Same statuses and
// guarantees as rewrite_file.
using piece_sink = std::function<bool(std::string_view)>;
int32_t rewrite_file_streamed(const std::string& sPath, const std::function<void(const piece_sink&)>& produce,
                              std::string& sError);
// The same with a producer that may give up making the content (it returns
// false): then no file is written either (status 2).
int32_t rewrite_file_made(const std::string& sPath, const std::function<bool(const piece_sink&)>& produce,
                          std::string& sError);

// Where the last failed rewrite of this thread stopped: the new file could
// not be opened (no name, a read-only file, no temporary file), written (a
// write, the flush or the close failed: a full disk), or put in place (the
// rename failed). Writers that report the two cases apart read it.
enum class failure { none, opening, writing, replacing };
failure last_failure();

// Several files replaced as a set: every content goes to a temporary file
// beside its path and onto the disk first; only when all are written are they
// renamed into place, in the order given. 0 when all are in place; 2 when one
// failed (iFailed its 0-based place, sError what failed): then no file of the
// set was replaced and no temporary file is left behind. A file that could not
// be replaced (a folder or an immutable file in its place) stops the set before
// the first rename; should a rename itself fail, the files already renamed get
// their old contents back.
//
// While the files of a set are renamed, the list of the set lies beside its
// first file; a run killed in the middle leaves it, and the next tidy of that
// folder finishes putting the set in place (every new file was complete
// before the first rename).
struct file_text {
    std::string sPath;
    std::string sContent;
};
int32_t rewrite_files(const std::vector<file_text>& files, int32_t& iFailed, std::string& sError);

// Clears away what killed runs left beside sPath: finishes the sets whose
// renaming was cut short anywhere in its folder, and removes the temporary
// files of sPath itself whose process no longer runs. Every rewrite does this
// first; a program reading a file that may belong to such a set calls it
// before reading. The notes say what was finished (also written to standard
// error at once).
std::vector<std::string> tidy(const std::string& sPath);
// The same, each note handed to `report` for the log file.
void tidy(const std::string& sPath, const log_file::report_to& report);

// Paths whose last rewrite in this process failed, each with the reason (a
// later rewrite of the same path that succeeded takes it off the list). A run
// that ends with results not written is a failed run (stop_program).
struct unwritten_file {
    std::string sPath;
    std::string sReason;
};
std::vector<unwritten_file> unwritten();
void forget_unwritten();
// Puts a result on that list that its writer gave up before any rewrite
// (the old file it updates could not be read).
void not_written(const std::string& sPath, const std::string& sReason);

// The file a path names, through any symbolic links (the path itself when it
// is none; for a link whose file is not there, where that file would be).
std::string through_links(const std::string& sPath);

// True when the file exists and may not be replaced: marked read-only (no
// write permission bit set) or not writable by this process.
bool read_only(const std::string& sPath);

// The name the original of a file is kept under before a rewrite that cannot
// carry all of it: the base name, ".$" and the extension ("line3.ivx" gives
// "line3.$.ivx"; n > 1 gives "line3.$2.ivx"; no extension: "line3.$").
std::string backup_name(const std::string& sPath, int n = 1);

// Copies the file as it is now to the first backup name that is free or
// already holds the same content (an older backup is never replaced), beside
// the name given and with the original's permissions.
// 0 with sBackup naming the copy; 2 with sError saying why there is none.
int32_t keep_backup(const std::string& sPath, std::string& sBackup, std::string& sError);

namespace testing {
// Called after each rename of a set with the 0-based place of the file just
// put in place; a test ends the process there to leave a set half renamed.
void on_set_rename(std::function<void(std::size_t)> f);
}  // namespace testing

}  // namespace file_rewrite
