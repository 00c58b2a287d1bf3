// Replacing a file safely: the new contents go to a temporary file in the
// same folder, which is then renamed over the old file. Readers therefore see
// either the old file or the complete new one, never a half-written file, and
// a failed write leaves the old file as it was. A symbolic link at the path is
// replaced by the new file rather than written through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace file_rewrite {

// Writes sContent as the file sPath (created or replaced). Returns 0 when the
// file is in place; 2 when the temporary file could not be created or written
// or the rename failed, with sError describing what failed (the path and the
// system's reason). On failure the old file, if any, is untouched and no
// temporary file is left behind. An existing file's permission bits are kept.
int32_t rewrite_file(const std::string& sPath, std::string_view sContent, std::string& sError);

}  // namespace file_rewrite
