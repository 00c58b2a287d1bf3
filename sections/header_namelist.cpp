#include "sections/header_namelist.h"

#include <fstream>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/text_encoding.h"

namespace sections {

header_read read_header_group(const std::string& sFile, std::string_view sGroup,
                              const std::vector<namelist::item>& items, std::string_view sShownName) {
    std::string found = sFile;
    if (!file_util::resolve_case(found)) return header_read::no_file;
    text_encoding::ifstream in(found);
    if (in.refused()) {
        log_file::logerr(log_file::message{text_encoding::refusal(in.kind(), str_util::trim_right(sShownName))});
        return header_read::failed;
    }
    if (!in) return header_read::no_file;
    const namelist::outcome r = namelist::read_group(in, sGroup, items);
    if (r.status == 0) return header_read::read;
    log_file::sError[0] = "ERROR reading " + std::string(str_util::trim_right(sShownName)) + " line:";
    log_file::sError[1] = str_util::cut(r.sLine, 128);
    log_file::logerr(2);
    return header_read::failed;
}

}  // namespace sections
