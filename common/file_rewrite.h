// Replacing a file safely: the new contents go to a temporary file in the
// same folder, which is then renamed over the old file. Readers therefore see
// either the old file or the complete new one, never a half-written file, and
// a failed write leaves the old file as it was. A symbolic link at the path is
// replaced by the new file rather than written through (through_links gives
// the path to write where the link's target is meant). A file marked
// read-only (no write permission for anyone, or none for this process) is
// never replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Where the last failed rewrite of this thread stopped: the new file could
// not be opened (no name, a read-only file, no temporary file), written (a
// write, the flush or the close failed: a full disk), or put in place (the
// rename failed). Writers that report the two cases apart read it.
enum class failure { none, opening, writing, replacing };
failure last_failure();

// Several files replaced as a set: every content goes to a temporary file
// beside its path first; only when all are written are they renamed into
// place, in the order given. 0 when all are in place; 2 when one failed
// (iFailed its 0-based place, sError what failed): then no file of the set
// was replaced (unless a rename itself failed, the files before it being in
// place already), and no temporary file is left behind.
struct file_text {
    std::string sPath;
    std::string sContent;
};
int32_t rewrite_files(const std::vector<file_text>& files, int32_t& iFailed, std::string& sError);

// The file a path names, through any symbolic links (the path itself when it
// is none, or when the link leads nowhere).
std::string through_links(const std::string& sPath);

// True when the file exists and may not be replaced: marked read-only (no
// write permission bit set) or not writable by this process.
bool read_only(const std::string& sPath);

// The name the original of a file is kept under before a rewrite that cannot
// carry all of it: the base name, ".$" and the extension ("line3.ivx" gives
// "line3.$.ivx"; n > 1 gives "line3.$2.ivx"; no extension: "line3.$").
std::string backup_name(const std::string& sPath, int n = 1);

// Copies the file as it is now to the first backup name that is free or
// already holds the same content (an older backup is never replaced).
// 0 with sBackup naming the copy; 2 with sError saying why there is none.
int32_t keep_backup(const std::string& sPath, std::string& sBackup, std::string& sError);

}  // namespace file_rewrite
