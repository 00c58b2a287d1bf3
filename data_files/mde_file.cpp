/*
 * Applies an optional survey information file to the shared metadata records, then settles the
 * station numbering and receiver areas that the data readers need. The records go in first, the
 * control settings are filled from the metadata next, and only then are gaps closed with defaults
 * and the results copied to fp. When no file is read, or its text is refused, only the returned
 * status differs: the defaults and the copies still run.
 */
#include "data_files/mde_file.h"

#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "data_files/text_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/rx_mdata.h"
#include "metadata/tmp_data.h"

namespace mde_file {

namespace {

bool unset(double v) { return !missing_value::is_set(v); }

// Applies the records of an existing file; 1 when it cannot be opened, 3
// when its text is refused, else 0.
int32_t apply_file(const std::string& path, const log_file::report_to& say) {
    const std::string name = text_file::file_name(path);
    say({{"", "Scanning " + name + " for survey information."}, log_file::channel::log});
    const lines file = read_lines(path, layout{});
    if (file.status == 1) {
        say({{"ERROR while opening " + name, str_util::cut(path, 128)}});
        return 1;
    }
    if (file.status == 3) {
        say({text_encoding::refusal(file.kind, name)});
        return 3;
    }
    // A read that failed part way (status 2) still has its earlier lines applied, and the function
    // returns 0 for it.
    apply_records(file, 1, false, say);
    if (file.status == 2) {
        say({{"ERROR while reading line " + std::to_string(file.failed_line), "The lines after it are not read."}});
    }
    say({{"Survey configuration, stn # scaling and annotation read from " + name}, log_file::channel::log});
    return 0;
}

}  // namespace

int32_t mde_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, std::string& SMDEFILE, const log_file::report_to& say) {
    bool have = file_util::file_exists(SMDEFILE);
    if (!have) {
        SMDEFILE.clear();
        kit::WSelectFile2("Optional *.mde file|*.mde|", kit::sel_prompt | kit::sel_must_exist,
                          SMDEFILE, "Select optional survey information file.");
        have = kit::WInfoDialog(kit::ExitButtonCommon) == 1;
    }
    const int32_t iRead = have ? apply_file(SMDEFILE, say) : 1;

    ivx_data::ivx_from_md(cf);

    auto& stn = mdp_data::MdStn;
    // The order matters, because dStnBeg and dStnInc fall back on the dStnVkr values once those
    // have their own defaults. With only dStnVkrInc = 25 given, dStnInc becomes 25; with neither
    // given, both become 1. An increment smaller than 0.001 in size counts as not given, since
    // q_read divides by dStnVkrInc.
    if (unset(stn.dStnVkrBeg)) stn.dStnVkrBeg = 0.0;
    if (unset(stn.dStnBeg)) stn.dStnBeg = stn.dStnVkrBeg;
    if (unset(stn.dStnVkrInc) || std::fabs(stn.dStnVkrInc) < 0.001) stn.dStnVkrInc = 1.0;
    if (unset(stn.dStnInc) || std::fabs(stn.dStnInc) < 0.001) stn.dStnInc = stn.dStnVkrInc;

    auto& rx = mdp_data::MdRx;
    for (int32_t k = 0; k < 3; ++k) rx.fArea[static_cast<std::size_t>(k)] = rx_mdata::coil_area(rx, k);
    if (!rx_mdata::area_in_range(rx.fArea0)) rx.fArea0 = 10000.0f;

    fp.iSurveyArray = mdp_data::MdSurvey.iTemArray;
    fp.dStnVkrBeg = stn.dStnVkrBeg;
    fp.dStnVkrInc = stn.dStnVkrInc;
    fp.dStnBeg = stn.dStnBeg;
    fp.dStnInc = stn.dStnInc;
    fp.fRxArea = rx.fArea;
    return iRead;
}

}  // namespace mde_file
