/*
 * Turns raw Q files into dB/dt transients of the store, or just counts them. q_read and q_count
 * both go through read_blocks, which has the file read into a table and hands it to q_pass, where
 * a flag chooses between filling and counting. For each labelled block q_pass feeds the header's
 * "$" records to the shared metadata in mdp_data, proposes a data type and component, and asks the
 * user to confirm them. The data lines then take station scaling, coil area and transmitter values
 * from that metadata, so the header must be handled first. After success, both callers set the
 * survey from the metadata.
 */
#include "review_app/q_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "data_files/q_file.h"
#include "metadata/mdp_data.h"
#include "metadata/rx_mdata.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::q_file {

namespace {

constexpr std::array<const char*, 9> kCmpName{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off", ""};

// Components count from 1, so 6 gives entry 5, "Hz". Component 9 and numbers out of range give an
// empty text.
std::string cmp_name(int32_t i) { return i >= 1 && i <= 9 ? kCmpName[static_cast<std::size_t>(i - 1)] : ""; }

// index_fname counts from 1, so one less is the offset, and 0 keeps the whole path. The min holds
// the offset within path.size(), beyond which substr throws.
std::string file_part(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return path.substr(std::min(p > 0 ? p - 1 : 0, path.size()));
}

void err1(const std::string& text) {
    log_file::sError[0] = str_util::cut(text, 128);
    log_file::logerr(1);
}

// What one walk over the file's blocks did.
struct pass_result {
    int32_t status = 0;
    // Raised by the counting walk only; a read counts in the store's NTrn instead.
    int32_t count = 0;
    // Kept apart from status so that the callers can end on Cancel without an error message.
    bool cancelled = false;
};

// One walk of the read (store true) or of the count (store false) over the
// blocks of the file as the one reader gave them.
pass_result q_pass(review_plots::review_store& rs, const ::q_file::table& file, const std::string& sQFile, bool store) {
    auto& tmd = rs.tmd_data;
    pass_result r;
    const std::string name = str_util::cut(file_part(sQFile), 32);
    for (const ::q_file::block& b : file.blocks) {
        log_file::logtext(store ? "   Reading header lines." : "   Reading header lines");
        // The header must end with its column line within the lines looked at.
        const bool ended = b.labelled || b.end_mark;
        // A header of exactly MHeaderScan lines passes only if its column line or an end mark
        // closed it. Without either, its real end is not known.
        if (static_cast<int32_t>(b.header.size()) > MHeaderScan || (!ended && b.header.size() == static_cast<std::size_t>(MHeaderScan))) {
            err1("Q_Read.ERROR: More than " + std::to_string(MHeader) + " header lines.");
            r.status = 1;
            return r;
        }
        // A header without keywords is proposed as not dB/dt, with component 6, Hz.
        int32_t iDataType = 0, iRxCmp = 6, nHeld = 0;
        std::vector<std::string> held;
        for (const ::q_file::numbered& h : b.header) {
            const std::string& rec = h.text;
            if (str_util::len_trim(rec) < 3) continue;
            // The metadata set here is shared state, read back below through MdStn, MdTx and MdRx.
            // It is updated even when the block is then skipped.
            if (rec[0] == '$' || (rec.size() > 1 && rec[1] == '$')) {
                int32_t st = 0;
                // The parser reports a record it refuses; the block goes on.
                mdp_data::mdp_from_mde(h.record, rec, 2, st, log_file::shown);
            }
            // Lines beyond MHeader are not shown to the user, but the keyword search below still
            // covers them.
            if (nHeld < MHeader) {
                held.push_back(rec);
                ++nHeld;
            }
            const std::string up = str_util::str_upcase(rec);
            // The last matching line wins: MAGNITUDE alone sets the type and keeps the component,
            // while DBX/DT after DBZ/DT changes it from 6 to 4.
            if (up.find("MAGNITUDE") != std::string::npos) iDataType = 1;
            if (up.find("DBX/DT") != std::string::npos) {
                iDataType = 1;
                iRxCmp = 4;
            } else if (up.find("DBY/DT") != std::string::npos) {
                iDataType = 1;
                iRxCmp = 5;
            } else if (up.find("DBZ/DT") != std::string::npos) {
                iDataType = 1;
                iRxCmp = 6;
            }
        }
        if (!b.labelled) return r;  // the end line or the end of the file
        int32_t st = 0;
        // Both walks ask this for each labelled block, and the answers replace the proposed type
        // and component.
        q_verifydatatype(MHeader, nHeld, held, iDataType, iRxCmp, st);
        if (st != 0) {
            r.cancelled = true;
            return r;
        }
        if (iDataType != 1) {
            log_file::logtext(" Skipping data block");
            if (!b.data_ended) return r;
            continue;
        }
        log_file::logtext((store ? " Reading dB/dt magnitude data, cmp = " : " Counting dB/dt magnitude data, cmp = ") +
                          cmp_name(iRxCmp));
        if (store) log_file::logtext("Reading numerical data.");
        const mdd_data::Stn_MD& stn = mdp_data::MdStn;
        const double vkr_beg = stn.dStnVkrBeg, beg = stn.dStnBeg, inc = stn.dStnInc;
        // An increment near zero is taken as one step of its sign.
        const double vkr_inc = std::fabs(stn.dStnVkrInc) >= 0.001 ? stn.dStnVkrInc : (stn.dStnVkrInc < 0.0 ? -1.0 : 1.0);
        // Starting from the missing value makes the first station of each block open a transient,
        // even if the block before ended at the same station.
        double current = tmd_data::dMissing;
        int32_t nw = 0;
        for (const ::q_file::data_line& line : b.data) {
            if (!line.value) {
                if (store) {
                    log_file::sError[0] = "Q_Read.ERROR while reading data from line " + std::to_string(line.record);
                    log_file::sError[1] = line.text;
                    log_file::logerr(2);
                }
                continue;
            }
            const ::q_file::q_data_line& d = *line.value;
            // This comes before the station test, so a line of another type can neither open a
            // transient nor add a window.
            if (d.type != 1 && d.type != 2) continue;
            const double s = d.station;
            // A transient is a run of lines within 0.001 of the station that opened it. Stations
            // 100, 100, 150, 100 therefore give three transients, as a return to an earlier
            // station opens a new one.
            if (std::fabs(current - s) > 0.001) {
                current = s;
                if (!store) {
                    ++r.count;
                    continue;
                }
                tmd_data::Trn& t = tmd_data::tmd_add_trn(rs.tmd_data);
                t.dRxVkrStn = s;
                // Scales the file's station to the survey's labels. With vkr_beg 0, beg 1000, inc
                // 50 and vkr_inc 25, station 75 becomes 1000 + 75 * 50 / 25 = 1150.
                t.dRxStn = beg + (s - vkr_beg) * inc / vkr_inc;
                t.dRxXYZ = {tmd_data::dMissing, tmd_data::dMissing, tmd_data::dMissing};
                // Folds the component to an axis index 0 to 2: 5 (Hy) gives 1 and 6 (Hz) gives 2.
                // The added 3 keeps the index from going negative for component 0.
                t.fRxArea = rx_mdata::coil_area(mdp_data::MdRx, ((iRxCmp - 1) % 3 + 3) % 3);
                t.iRxCmp = iRxCmp;
                t.dTxVkrStn = t.dTxStn = tmd_data::dMissing;
                t.fTxFreq = mdp_data::MdTx.fFreq;
                t.fTxAmp = mdp_data::MdTx.fAmp;
                t.fTxRamp = mdp_data::MdTx.fRamp;
                t.dVkrBlk = {tmd_data::dMissing, tmd_data::dMissing};
                t.sVkrTime.clear();
                nw = 0;
            }
            // Counting needs no windows, so the limit below is tested by the read alone.
            if (!store) continue;
            if (nw >= tmd_data::MXTW) {
                // A transient is reviewed whole or the file is not taken:
                // saving it would lose the windows left out.
                log_file::sError[0] = "Q_Read.ERROR: More than " + std::to_string(tmd_data::MXTW) +
                                      " windows in the transient of station " +
                                      std::string(str_util::trim(str_util::str_write_r8(current, "(F14.3)"))) + " in " + name;
                log_file::sError[1] = "at line " + std::to_string(line.record) + "; Veltris holds " +
                                      std::to_string(tmd_data::MXTW) + " windows of a transient.";
                log_file::logerr(2);
                r.status = 1;
                return r;
            }
            ++nw;
            // Windows go to the transient added last, found again through NTrn for each line.
            tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn - 1)];
            const std::size_t k = static_cast<std::size_t>(nw - 1);
            t.NTW = nw;
            // Type 1 marks a window to skip and type 2 one to use; q_write puts out the same two
            // flags.
            t.bSkip[k] = d.type == 1;
            t.fTWCen[k] = d.centre;
            t.fTWBeg[k] = t.fTWEnd[k] = tmd_data::fMissing;
            t.fuVmag[k] = d.value;
            // Joins a floor of 1 and 5 % of the value as a root of squares: 100 gives sqrt(1 +
            // 25), about 5.1, and 0 gives 1. The percentage below stays at 5 whatever the floor
            // adds.
            t.fuVerr[k] = std::sqrt(1.0f + (0.05f * d.value) * (0.05f * d.value));
            t.fuVpct[k] = 5.0f;
            t.fARes[k] = t.fDepth[k] = t.fBmag[k] = tmd_data::fMissing;
        }
        if (!b.data_ended) return r;
    }
    return r;
}

// Reads the file with the one reader and walks its blocks; a file that
// cannot be read to its end is reported after what could be read.
pass_result read_blocks(review_plots::review_store& rs, const std::string& sQFile, bool store) {
    const ::q_file::table file = ::q_file::read_table(sQFile);
    // A refused file is reported before any walk, so no dialog appears for it.
    if (file.status == 3) {
        log_file::logerr(log_file::message{text_encoding::refusal(file.kind, str_util::trim_right(file_part(sQFile)))});
        pass_result refused;
        refused.status = 1;
        return refused;
    }
    pass_result r = q_pass(rs, file, sQFile, store);
    if (file.status != 0 && !r.cancelled && r.status == 0) {
        err1("Q_Read.ERROR: could not read " + std::string(str_util::trim_right(file_part(sQFile))) +
             (file.status == 2 ? " beyond line " + std::to_string(file.failed_line - 1) : std::string()));
    }
    return r;
}

}  // namespace

// NTrn is zeroed first and again on Cancel or error, so a failed read leaves no transients from
// blocks already accepted.
int32_t q_read(review_plots::review_store& rs, const std::string& sQFile) {
    auto& tmd = rs.tmd_data;
    int32_t istatus = 0;
    tmd.NTrn = 0;
    if (!file_util::file_exists(sQFile)) {
        err1("ERROR: Could not find " + std::string(str_util::trim_right(sQFile)));
        return 1;
    }
    log_file::logtext(" ");
    log_file::logtext("Reading TEM data from file " + std::string(str_util::trim_right(sQFile)));
    const pass_result r = read_blocks(rs, sQFile, true);
    if (r.cancelled) {
        tmd.NTrn = 0;
        return 1;
    }
    if (r.status != 0) {
        tmd.NTrn = 0;
        err1("ERROR while reading " + std::string(str_util::trim_right(sQFile)));
        return 1;
    }
    if (tmd.NTrn == 0) {
        err1("Found no valid dB/dt data in " + std::string(str_util::trim_right(sQFile)));
        return 1;
    }
    log_file::logtext(str_util::cut(std::to_string(tmd.NTrn) + " transients have been read from " +
                                        std::string(str_util::trim_right(sQFile)),
                                    128));
    // Must follow the walk, because the block headers have updated the metadata by then. Its
    // status becomes the result of the read.
    tmd_data::tmd_survey_from_md(rs.tmd_data, istatus);
    return istatus;
}

// Treats the file as one survey line, so NLine is 1 even on failure. The name is taken before the
// walk and is thus the one the metadata held at the call. The transients in the store are left
// alone.
int32_t q_count(review_plots::review_store& rs, const std::string& sQFile, int32_t& NLine,
                std::span<std::string> sLineList, std::span<std::string> cLineList, std::span<int32_t> nLineTrns) {
    int32_t istatus = 0;
    for (auto& s : sLineList) s.clear();
    for (auto& s : cLineList) s.clear();
    std::fill(nLineTrns.begin(), nLineTrns.end(), 0);
    NLine = 1;
    if (!sLineList.empty()) sLineList[0] = str_util::cut(mdp_data::MdLine.sName, 16);
    if (!cLineList.empty()) cLineList[0] = str_util::str_upcase(str_util::cut(mdp_data::MdLine.sName, 16));
    if (!file_util::file_exists(sQFile)) {
        err1("ERROR: Could not find " + std::string(str_util::trim_right(sQFile)));
        return 1;
    }
    log_file::logtext(" ");
    log_file::logtext("Counting TEM data in file");
    log_file::logtext(sQFile);
    const pass_result r = read_blocks(rs, sQFile, false);
    if (r.cancelled) {
        return 1;
    }
    if (r.status != 0) {
        err1("ERROR while reading " + std::string(str_util::trim_right(sQFile)));
        return 1;
    }
    if (r.count == 0) {
        err1("Found no valid dB/dt data in " + std::string(str_util::trim_right(sQFile)));
        return 1;
    }
    if (!nLineTrns.empty()) nLineTrns[0] = r.count;
    log_file::logtext(std::to_string(r.count) + " transients counted in " + sQFile);
    tmd_data::tmd_survey_from_md(rs.tmd_data, istatus);
    return istatus;
}

}  // namespace review_app::q_file
