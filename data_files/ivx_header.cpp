/*
 * Ties the keys of an .ivx file's KASPERO namelist group to the members of a kaspero, supplies
 * starting values, and looks up a survey line's name. The lookup goes from a model file's name to
 * the .ivx file beside it, fills a kaspero with the starting values, then lets the group overwrite
 * them through the item table. Nothing is kept between calls.
 */
#include "data_files/ivx_header.h"

#include <fstream>

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/str_util.h"
#include "common/text_encoding.h"

namespace ivx_header {

// The items point into K, so K must outlive the list and stay where it is while the list is used.
std::vector<namelist::item> kaspero_items(kaspero& K) {
    using I = namelist::item;
    // After the pointer come the number of elements and, for text, the width: HEADER is 4 texts of
    // 128 characters. A count must not exceed the array behind its data() pointer.
    return {I{"PROGRAMVERSION", &K.PROGRAMVERSION, 1, 32},
            I{"JOBNAME", &K.JOBNAME, 1, 128},
            I{"JOBAREA", &K.JOBAREA, 1, 128},
            I{"JOBFOR", &K.JOBFOR, 1, 128},
            I{"JOBBY", &K.JOBBY, 1, 128},
            I{"JOBNUMBER", &K.JOBNUMBER, 1, 16},
            I{"JOBDATE", &K.JOBDATE, 1, 16},
            I{"LINENAME", &K.LINENAME, 1, 16},
            I{"LINENUMBER", &K.LINENUMBER},
            I{"LINEAZIMUTH", &K.LINEAZIMUTH},
            I{"HEADER", K.HEADER.data(), 4, 128},
            I{"PROJECT", &K.PROJECT, 1, 128},
            I{"LINE", &K.LINE, 1, 16},
            I{"CLIENT", &K.CLIENT, 1, 128},
            I{"SURVEYTYPE", &K.SURVEYTYPE, 1, 16},
            I{"LENGTHUNITS", &K.LENGTHUNITS, 1, 3},
            I{"STNSCALE", &K.STNSCALE},
            I{"TEMUNITS", &K.TEMUNITS, 1, 8},
            I{"TXSTN", &K.TXSTN},
            I{"NTXTURN", &K.NTXTURN},
            I{"XTXLENGTH", &K.XTXLENGTH},
            I{"YTXLENGTH", &K.YTXLENGTH},
            I{"XTXCENTER", &K.XTXCENTER},
            I{"YTXCENTER", &K.YTXCENTER},
            I{"TXAZIMUTH", &K.TXAZIMUTH},
            I{"TXRAMP", &K.TXRAMP},
            I{"TXFREQ", &K.TXFREQ},
            I{"REPRATE", &K.REPRATE},
            I{"NTXWF", &K.NTXWF},
            I{"TXWFT0", &K.TXWFT0},
            I{"TXWFT", K.TXWFT.data(), 32},
            I{"TXWFI", K.TXWFI.data(), 32},
            I{"RXAREA", &K.RXAREA},
            I{"XRXOFFSET", &K.XRXOFFSET},
            I{"YRXOFFSET", &K.YRXOFFSET},
            I{"ERRORFLOOR", &K.ERRORFLOOR},
            I{"DATACUTOFF", &K.DATACUTOFF},
            I{"DPWEIGHT", &K.DPWEIGHT},
            I{"DXWEIGHT", &K.DXWEIGHT},
            I{"DZWEIGHT", &K.DZWEIGHT},
            I{"DZZWEIGHT", &K.DZZWEIGHT},
            I{"NITERATION", &K.NITERATION},
            I{"NUMSTN", &K.NUMSTN},
            I{"NUMTW", &K.NUMTW},
            I{"NUMLAYER", &K.NUMLAYER},
            I{"RES0LAYER", K.RES0LAYER.data(), 128},
            I{"RES0ERROR", K.RES0ERROR.data(), 128},
            I{"THK0LAYER", K.THK0LAYER.data(), 128},
            I{"THK0ERROR", K.THK0ERROR.data(), 128}};
}

// These values have to be in place before the group is read, since reading afterwards lets the
// file's own entries win.
kaspero initial_ivx_nmlst() {
    kaspero K;
    K.SURVEYTYPE = "Moving-Loop";
    K.XTXLENGTH = 100;
    K.YTXLENGTH = 100;
    K.XTXCENTER = 0;
    K.YTXCENTER = 0;
    K.TXRAMP = 50;
    K.TXFREQ = 1;
    K.RXAREA = 10000;
    K.DPWEIGHT = 1;
    K.DZWEIGHT = 3;
    return K;
}

// Returns an empty name when the header is not found, cannot be opened or names no line; of these,
// just the failed opening is reported to `say`.
std::string ivx_line_name(std::string_view SMODFILE, const log_file::report_to& say) {
    std::string sHeader = file_util::sibling_name(SMODFILE, ".ivx");
    if (!file_util::resolve_case(sHeader)) return {};
    text_encoding::ifstream in(sHeader);
    if (!in) {
        // index_fname counts from 1, substr from 0: a name starting at position 5 is cut from
        // offset 4.
        const std::string sName = sHeader.substr(static_cast<std::size_t>(file_util::index_fname(sHeader) - 1));
        say(file_report::not_opened(in, sHeader, sName, {"ERROR in opening", sHeader}));
        return {};
    }
    kaspero K = initial_ivx_nmlst();
    // A group that fails further down still gives the name read before it.
    (void)namelist::read_group(in, "KASPERO", kaspero_items(K));
    // LINE counts only when LINENAME is blank. The result is copied into a string because K ends
    // with this call.
    return std::string(str_util::trim(str_util::is_blank(K.LINENAME) ? K.LINE : K.LINENAME));
}

}  // namespace ivx_header
