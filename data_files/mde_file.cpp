#include "data_files/mde_file.h"

#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace mde_file {

namespace {

bool unset(double v) { return !(v > -9.9E31); }

std::string file_name(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return str_util::cut(path.substr(p > 0 ? p - 1 : 0), 64);
}

void apply_file(const std::string& path) {
    const std::string name = file_name(path);
    log_file::logtext("");
    log_file::logtext("Scanning " + name + " for survey information.");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_file::sError[0] = "ERROR while opening " + name;
        log_file::sError[1] = str_util::cut(path, 128);
        log_file::logerr(2);
        return;
    }
    int32_t iLine = 0;
    for (std::string line; ++iLine, record_reader::read_record(in, line);) {
        if (line.size() > 256) line.resize(256);
        if (str_util::len_trim(line) < 2) continue;
        const std::string rec(str_util::trim(line));
        if (rec[0] != '$') continue;
        int32_t st = 0;
        mdp_data::mdp_from_mde(iLine, rec, 1, st);
    }
    log_file::logtext("Survey configuration, stn # scaling and annotation read from " + name);
}

}  // namespace

void mde_read(std::string& SMDEFILE, int32_t& ierr) {
    ierr = 0;
    bool have = file_util::file_exists(SMDEFILE);
    if (!have) {
        SMDEFILE.clear();
        kit::WSelectFile2("Optional *.mde file|*.mde|", kit::sel_prompt | kit::sel_must_exist,
                          SMDEFILE, "Select optional survey information file.");
        have = kit::WInfoDialog(kit::ExitButtonCommon) == 1;
    }
    if (have) apply_file(SMDEFILE);

    ivx_data::ivx_from_md();

    auto& stn = mdp_data::MdStn;
    if (unset(stn.dStnVkrBeg)) stn.dStnVkrBeg = 0.0;
    if (unset(stn.dStnBeg)) stn.dStnBeg = stn.dStnVkrBeg;
    if (unset(stn.dStnVkrInc) || std::fabs(stn.dStnVkrInc) < 0.001) stn.dStnVkrInc = 1.0;
    if (unset(stn.dStnInc) || std::fabs(stn.dStnInc) < 0.001) stn.dStnInc = stn.dStnVkrInc;

    auto& rx = mdp_data::MdRx;
    if (rx.fArea0 < 0.01f) rx.fArea0 = 10000.0f;
    for (float& a : rx.fArea)
        if (a < 0.01f) a = 10000.0f;

    tmp_data::iSurveyArray = mdp_data::MdSurvey.iTemArray;
    tmp_data::dStnVkrBeg = stn.dStnVkrBeg;
    tmp_data::dStnVkrInc = stn.dStnVkrInc;
    tmp_data::dStnBeg = stn.dStnBeg;
    tmp_data::dStnInc = stn.dStnInc;
    tmp_data::fRxArea = rx.fArea;
}

}  // namespace mde_file
