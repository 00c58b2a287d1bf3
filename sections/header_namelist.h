// Reading one namelist group of a model's header file for the title block,
// with the report the header readers share when the group does not read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/namelist.h"

namespace sections {

enum class header_read { read, no_file, failed };

// Reads group sGroup of sFile (found case-blind). A failed read reports
// "ERROR reading " + sShownName + " line:" and the failing line; the items
// assigned before the failure keep their values. A file there that cannot
// be opened, or whose text is refused, is named in its box (failed).
header_read read_header_group(const std::string& sFile, std::string_view sGroup,
                              const std::vector<namelist::item>& items, std::string_view sShownName);

}  // namespace sections
