// Metadata keyword records ("Group.Key = value" lines) applied to every group
// reader, under a profile chosen by the first byte. Boxes take their default
// answer in the headless kit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "metadata/ch_mdata.h"
#include "metadata/gps_mdata.h"
#include "metadata/grid_mdata.h"
#include "metadata/job_mdata.h"
#include "metadata/line_mdata.h"
#include "metadata/orba_mdata.h"
#include "metadata/rx_mdata.h"
#include "metadata/stn_mdata.h"
#include "metadata/survey_mdata.h"
#include "metadata/tx_mdata.h"
#include "metadata/unit_mdata.h"
#include "metadata/vkr_mdata.h"

// Splits the text after the first byte into lines and sends each "Group.Key = value" record to the
// reader for its group. The metadata objects last for the whole input, so a record meets the state
// left by earlier ones, and the Tx, Rx and Ch readers share the unit object that UNIT records are
// read into. Two closing steps then work on the collected Tx, unit and channel data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without this, data[0] would be read from an empty input and size - 1 would wrap round.
    if (size == 0) return 0;
    static const prg::id who[] = {prg::id::kaspero, prg::id::veltris, prg::id::pantero};
    // A first byte of 'A' (65) gives 65 % 3 = 2, so pantero.
    prg::set(who[data[0] % 3]);
    kit::script::reset();
    log_file::reset();
    mdd_data::Unit_MD unit;
    mdd_data::Survey_MD survey;
    mdd_data::Job_MD job;
    mdd_data::Grid_MD grid;
    mdd_data::Line_MD line;
    mdd_data::Stn_MD stn;
    mdd_data::Vkr_MD vkr;
    mdd_data::Gps_MD gps;
    mdd_data::Orba_MD orba;
    mdd_data::Tx_MD tx;
    mdd_data::Rx_MD rx;
    mdd_data::Ch_MD ch;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    int32_t iRecord = 0;
    for (std::size_t pos = 0; pos < text.size() && iRecord < 200;) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view rec = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before the checks below, so skipped lines also use up the limit of 200.
        ++iRecord;
        const auto eq = rec.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(str_util::trim(rec.substr(0, eq)));
        const std::string up = str_util::str_upcase(key);
        const auto dot = up.find('.');
        if (dot == std::string::npos) continue;
        // The split is at the first dot: "Rx.a.b" gives group RX and keyword A.B, while key keeps
        // its original case.
        const std::string group = up.substr(0, dot), kw = up.substr(dot + 1);
        std::vector<std::string> f;
        int32_t n = 0;
        str_util::str_to_fld(rec.substr(eq + 1), ",;", 128, n, f, log_file::shown);
        if (n < 1) continue;
        f.resize(static_cast<std::size_t>(n));
        // The priority alternates, 2 for odd records and 1 for even ones, so repeated keywords can
        // arrive with either rank.
        const int32_t prio = 1 + (iRecord % 2);
        const std::string srec(rec);
        int32_t e = 0;
#define ARGS iRecord, srec, key, kw, n, f, prio, log_file::shown
        if (group == "UNIT") unit_mdata::unit_md_read(ARGS, unit, e);
        else if (group == "SURVEY") survey_mdata::survey_md_read(ARGS, survey, e);
        else if (group == "JOB") job_mdata::job_md_read(ARGS, job, e);
        else if (group == "GRID") grid_mdata::grid_md_read(ARGS, grid, e);
        else if (group == "LINE") line_mdata::line_md_read(ARGS, line, e);
        else if (group == "STN") stn_mdata::stn_md_read(ARGS, stn, e);
        else if (group == "VKR") vkr_mdata::vkr_md_read(ARGS, vkr, e);
        else if (group == "GPS") gps_mdata::gps_md_read(ARGS, gps, e);
        else if (group == "ORBA") orba_mdata::orba_md_read(ARGS, orba, e);
        else if (group == "TX") tx_mdata::tx_md_read(ARGS, tx, unit, e);
        else if (group == "RX") rx_mdata::rx_md_read(ARGS, rx, unit, e);
        else if (group == "CH") ch_mdata::ch_md_read(ARGS, ch, unit, e);
#undef ARGS
    }
    int32_t e = 0;
    // Runs even when no TX or UNIT record came, so it must cope with default objects.
    tx_mdata::tx_md_utmn_to_utmc(tx, unit, e);
    std::vector<float> scale(16);
    ch_mdata::ch_set_fchnscale(ch, scale, e);
    return 0;
}
