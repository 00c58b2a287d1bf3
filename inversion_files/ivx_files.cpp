#include "inversion_files/ivx_files.h"

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"

#include <cmath>

namespace ivx_data::files {

std::string name_part(const std::string& sFile) {
    const auto i = static_cast<std::size_t>(file_util::index_fname(sFile));
    return sFile.substr(std::min(i - 1, sFile.size())).substr(0, 64);
}

bool written(const trn_rec& r) { return iSurveyType != 1 || std::fabs(r.DTXSTN - TxStn) <= 0.001; }

std::string sounding_fields(const trn_rec& r) {
    std::string s;
    for (const double v : {r.DSRX, r.DXRX, r.DYRX, r.DZRX, r.DRXSTN, r.DTXSTN}) {
        s += str_util::str_write_r8(v, "(F14.3)");
        s += ',';
    }
    return s;
}

std::string window_fields(const trn_rec& r, int32_t k) {
    const auto w = static_cast<std::size_t>(k - 1);
    std::string s;
    s += str_util::str_write_r4(r.FTWC[w], "(1P,G14.4E1)") + ',';
    s += str_util::str_write_r4(r.FTWW[w], "(1P,G14.4E1)") + ',';
    s += str_util::str_write_r4(r.FNVOBS[w], "(ES14.5)") + ',';
    s += str_util::str_write_r4(r.FNVERR[w], "(F8.2)") + ',';
    for (const int32_t g : r.INVWGT[w]) s += str_util::str_write_i4(g) + ',';
    return s;
}

std::string calc_field(float v) { return is_set(v) ? str_util::str_write_r4(v, "(ES14.5)") : std::string(); }

std::string ares_field(float v) { return v > 0.0f ? str_util::str_write_r4(v, "(1P,G14.4E1)") : std::string(); }

std::string origin_line(std::string_view sGap) {
    const auto t = clock_util::now();
    return "\"From " + str_util::str_upcase(prg::current().sPrgName) + " v" + prg::current().sVersn +
           std::string(sGap) + "Date:" + clock_util::ddmmyyyy(t) + std::string(sGap) +
           "Time:" + clock_util::hhmmss(t) + "\"";
}

int32_t save(const std::string& sFile, const std::string& sContent, std::string_view sRoutine) {
    std::string sWhy;
    if (file_rewrite::rewrite_file(sFile, sContent, sWhy) == 0) return 0;
    log_file::sError[0] = std::string(sRoutine) + ".ERROR";
    log_file::sError[1] = "Could not write file " + sFile;
    log_file::sError[2] = sWhy;
    log_file::logerr(3);
    return 2;
}

}  // namespace ivx_data::files
