/*
 * Fills the caller's items from one namelist group of a header file. A file that is not found is
 * returned as no_file without a message, so the caller decides whether that matters; a failed open
 * or read is logged here first.
 */
#include "sections/header_namelist.h"

#include <fstream>

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "sections/section_util.h"

namespace sections {

header_read read_header_group(const std::string& sFile, std::string_view sGroup,
                              const std::vector<namelist::item>& items, std::string_view sShownName) {
    // A copy, since the lookup puts the matched name into its argument.
    std::string found = sFile;
    if (!file_util::resolve_case(found)) return header_read::no_file;
    // What cannot be read is the header file, which the message names.
    text_encoding::ifstream in(found);
    if (!in) {
        log_file::logerr(file_report::not_opened(in, found, short_name(found), {"ERROR in opening", found}));
        return header_read::failed;
    }
    const namelist::outcome r = namelist::read_group(in, sGroup, items);
    if (r.status == 0) return header_read::read;
    // Both message lines must be set before logerr(2) shows them.
    log_file::sError[0] = "ERROR reading " + std::string(str_util::trim_right(sShownName)) + " line:";
    log_file::sError[1] = str_util::cut(r.sLine, 128);
    log_file::logerr(2);
    return header_read::failed;
}

}  // namespace sections
