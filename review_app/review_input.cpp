/*
 * Loads a data file into the review store and prepares it for review. tem_read_data resets the
 * store, reads the survey file beside the data, picks a reader by extension, then completes
 * stations and orientations before the sorting and derived steps. keep_loaded and give_back
 * bracket such a load, so a caller can return to the data it had. one_box supplies a message
 * handler that gathers box messages in a collector.
 */
#include "review_app/review_input.h"

#include <algorithm>
#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/core/windows.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_app/mde_file.h"
#include "review_app/q_file.h"
#include "review_app/review_prep.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"

namespace review_app {

namespace {

std::string name_part(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return path.substr(std::min(p > 0 ? p - 1 : 0, path.size()));
}

}  // namespace

// The returned handler refers to problems, so the collector must outlive it. Messages for other
// channels are shown at once and not collected.
log_file::report_to one_box(file_report::collector& problems, bool bBlankControls) {
    return [&problems, bBlankControls](const log_file::message& m) {
        if (m.to != log_file::channel::box) {
            log_file::shown(m);
            return;
        }
        if (!bBlankControls) {
            problems.add(m);
            return;
        }
        // Control characters become spaces in a copy, as the message is const; a tab turns into
        // one space. The unsigned cast keeps bytes above 127, which a signed char would make
        // negative and so below 32.
        log_file::message blanked = m;
        for (std::string& line : blanked.lines)
            for (char& c : line)
                if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
        problems.add(blanked);
    };
}

std::string veltris_title(const std::string& sFileName) {
    const prg::profile& p = prg::current();
    std::string t = "VELTRIS v" + p.sVersn + " updated " + p.sUpdate;
    if (!sFileName.empty()) t += ", data from " + name_part(sFileName);
    return str_util::cut(t, 128);
}

// Store, metadata and kept lines belong together, since a load can change all three; give_back
// must restore the same set.
loaded_data keep_loaded(review_plots::review_store& rs, const avg_file::kept_lines& kept) {
    return {rs, mdp_data::current_records(), kept};
}

void give_back(review_plots::review_store& rs, const loaded_data& d, avg_file::kept_lines& kept) {
    rs = d.store;
    mdp_data::restore_records(d.metadata);
    kept = d.kept;
}

// Several later steps depend on earlier ones: metadata before data, survey settings before station
// scaling. On failure after the reset NTrn is 0, so the previous data are gone unless the caller
// kept them.
void tem_read_data(review_plots::review_store& rs, std::string& sFileName, int32_t& istatus,
                   const log_file::report_to& report, avg_file::kept_lines& kept,
                   const survey_config_step& survey_config) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    tmd.NTrn = 0;
    rs.stn_file = {};
    log_file::logtext_reset();
    tmd_data::tmd_initialize(rs.tmd_data, istatus);
    mdp_data::MdTx.dStn = tmd_data::dMissing;
    mdp_data::MdRx.dUTMC = {tmd_data::dMissing, tmd_data::dMissing, tmd_data::dMissing};
    mdp_data::MdRx.fHPR = {tmd_data::fMissing, tmd_data::fMissing, tmd_data::fMissing};

    const std::string work = sFileName;
    const std::string shortn = str_util::cut(name_part(work), 64);
    std::string mde = file_util::sibling_name(work, ".mde");
    // Without survey information the data are read with the defaults mde_read
    // set; a survey file that cannot be read is not a file of defaults.
    if (mde_file::mde_read(mde, rs.tmd_data) == 3) {
        istatus = 1;
        return;
    }

    // The position counts from 1, so dot - 1 keeps the dot in ext. For "line.q" it is 5 with a
    // length of 6, which has an extension; "line." has none.
    const auto dot = static_cast<std::size_t>(file_util::index_fext(work));
    const std::string ext = str_util::cut(str_util::str_upcase(work.substr(dot > 0 ? dot - 1 : 0)), 8);
    const bool has_ext = dot < str_util::len_trim(work);
    // Must be tested before ".Q", which ".QDB" also contains.
    if (has_ext && (ext.find(".AVG") != std::string::npos || ext.find(".QDB") != std::string::npos)) {
        istatus = avg_file::avg_read(rs, work, report, &kept);
    } else if (has_ext && ext.find(".Q") != std::string::npos) {
        kept = {};
        istatus = q_file::q_read(rs, work);
        // The caller's name changes only after a successful read, from "line.q" to "line.avg", and
        // the window title then shows the new name.
        if (istatus == 0) sFileName = file_util::sibling_name(work, ".avg");
    } else {
        report({{"Read_TEM_Data.ERROR: Unknown file extension on input data file " + shortn}});
        tmd.NTrn = 0;
        istatus = 1;
        return;
    }
    // A reader that reports success without transients is turned into a failure here.
    if (istatus != 0 || tmd.NTrn < 1) {
        tmd.NTrn = 0;
        if (istatus == 0) istatus = 1;
        return;
    }
    // The values the survey records left, before the user sees them.
    tmd_data::tmd_survey_untaken_values(tmd);
    get_twwidth(rs);
    // The step is optional. A status above 1 aborts the load; 0 and 1 let it go on.
    if (survey_config) survey_config(istatus);
    if (istatus > 1) {
        tmd.NTrn = 0;
        log_file::logtext(" ");
        log_file::logtext("Data input aborted.");
        return;
    }
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    double vkr_inc = sv.dStnVkrInc;
    // Written as a negated test so that a NaN increment also ends up as 1 and not as a divisor.
    if (!(std::fabs(vkr_inc) >= 0.001)) vkr_inc = vkr_inc < 0.0 ? -1.0 : 1.0;
    const double scale = sv.dStnInc / vkr_inc;
    std::array<float, 3> hpr = sv.fRxHPR;
    // An angle below -360 stands for a missing one. If one of the three is missing, all are
    // replaced, by the line azimuth and two zeros.
    if (std::min({hpr[0], hpr[1], hpr[2]}) < -360.0f) hpr = {sv.fLineAzimuth, 0.0f, 0.0f};
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        // Recomputed with the survey's settings, replacing the reader's value. With increments 25
        // over 10, start 0 and label start 500, station 40 becomes 40 * 2.5 + 500 = 600.
        t.dRxStn = (t.dRxVkrStn - sv.dStnVkrBeg) * scale + sv.dStnBeg;
        if (std::min({t.fRxHPR[0], t.fRxHPR[1], t.fRxHPR[2]}) < -360.0f) t.fRxHPR = hpr;
        // Array 1 gives a missing transmitter the station 1. Other arrays scale a known one like
        // the receiver and put a missing one at the receiver's station.
        if (sv.iTemArray == 1) {
            if (!tmd_data::is_set(t.dTxVkrStn)) t.dTxVkrStn = t.dTxStn = 1.0;
        } else if (tmd_data::is_set(t.dTxVkrStn)) {
            t.dTxStn = (t.dTxVkrStn - sv.dStnVkrBeg) * scale + sv.dStnBeg;
        } else {
            t.dTxVkrStn = t.dRxVkrStn;
            t.dTxStn = t.dRxStn;
        }
    }
    tmd_data::tmd_trns_set_itwcfg(rs.tmd_data, istatus);
    sort_tem_data(rs, istatus);
    dbdt_2_b(rs, istatus);
    tem_trn_data_range(tmd.NTrn, tmd.hTrn, istatus);
    log_file::logtext("Data input complete.");
    // Reached only after a full load, so a failed one leaves the old title.
    kit::WindowTitle(veltris_title(sFileName));
}

}  // namespace review_app
