#include "review_app/q_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "data_files/q_file.h"
#include "metadata/mdp_data.h"
#include "review_plots/tmd_data.h"

namespace review_app::q_file {

namespace {

constexpr std::array<const char*, 9> kCmpName{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off", ""};

std::string cmp_name(int32_t i) { return i >= 1 && i <= 9 ? kCmpName[static_cast<std::size_t>(i - 1)] : ""; }

std::string file_part(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return path.substr(std::min(p > 0 ? p - 1 : 0, path.size()));
}

void err1(const std::string& text) {
    log_file::sError[0] = str_util::cut(text, 128);
    log_file::logerr(1);
}

// What one pass over the file did.
struct pass_result {
    int32_t status = 0;
    int32_t count = 0;
    bool cancelled = false;
};

// One pass of the read (store true) or of the count (store false).
pass_result q_pass(const std::string& sQFile, bool store) {
    pass_result r;
    const std::string name = str_util::cut(file_part(sQFile), 32);
    std::ifstream in(sQFile, std::ios::binary);
    int32_t iLine = 0;
    std::string rec;
    auto next = [&]() {
        if (!record_reader::read_record(in, rec)) return false;
        ++iLine;
        if (rec.size() > 128) rec.resize(128);
        return true;
    };
    bool more = true;
    while (more) {
        log_file::logtext(store ? "   Reading header lines." : "   Reading header lines");
        int32_t iDataType = 0, iRxCmp = 6, nHeld = 0;
        std::vector<std::string> held;
        bool template_found = false;
        for (int32_t h = 0; h < MHeaderScan; ++h) {
            if (!next()) return r;
            if (str_util::len_trim(rec) < 3) continue;
            if (rec[0] == '$' || (rec.size() > 1 && rec[1] == '$')) {
                int32_t st = 0;
                mdp_data::mdp_from_mde(iLine, rec, 2, st);
            }
            if (nHeld < MHeader) {
                held.push_back(rec);
                ++nHeld;
            }
            const std::string up = str_util::str_upcase(rec);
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
            if (up.compare(0, 3, "IIX") == 0) {
                template_found = true;
                break;
            }
            if (::q_file::q_end_header(rec)) return r;
        }
        if (!template_found) {
            err1("Q_Read.ERROR: More than " + std::to_string(MHeader) + " header lines.");
            r.status = 1;
            return r;
        }
        int32_t st = 0;
        q_verifydatatype(MHeader, nHeld, held, iDataType, iRxCmp, st);
        if (st != 0) {
            r.cancelled = true;
            return r;
        }
        if (iDataType != 1) {
            log_file::logtext(" Skipping data block");
            bool ended = false;
            while (next()) {
                if (::q_file::q_end_header(rec)) {
                    ended = true;
                    break;
                }
            }
            if (!ended) return r;
            continue;
        }
        log_file::logtext((store ? " Reading dB/dt magnitude data, cmp = " : " Counting dB/dt magnitude data, cmp = ") +
                          cmp_name(iRxCmp));
        if (store) log_file::logtext("Reading numerical data.");
        const mdd_data::Stn_MD& stn = mdp_data::MdStn;
        const double vkr_beg = stn.dStnVkrBeg, beg = stn.dStnBeg, inc = stn.dStnInc;
        // An increment near zero is taken as one step of its sign.
        const double vkr_inc = std::fabs(stn.dStnVkrInc) >= 0.001 ? stn.dStnVkrInc : (stn.dStnVkrInc < 0.0 ? -1.0 : 1.0);
        double current = tmd_data::dMissing;
        int32_t nw = 0;
        while (true) {
            if (!next()) return r;
            if (::q_file::q_end_data(rec)) break;
            const auto d = ::q_file::q_parse_line(rec);
            if (!d) {
                log_file::sError[0] = "Q_Read.ERROR while reading data from line " + std::to_string(iLine);
                log_file::sError[1] = rec;
                log_file::logerr(2);
                continue;
            }
            if (store && d->type != 1 && d->type != 2) continue;
            const double s = store ? d->station : static_cast<double>(static_cast<float>(d->station));
            if (std::fabs(current - s) > 0.001) {
                current = s;
                if (!store) {
                    ++r.count;
                    continue;
                }
                if (tmd_data::NTrn >= tmd_data::MTrn) {
                    log_file::sError[0] = "Q_Read.WARNING: More than " + std::to_string(tmd_data::MTrn) +
                                          " transients in " + name;
                    log_file::sError[1] = "Excess data will be dropped.";
                    log_file::logerr(2);
                    return r;
                }
                ++tmd_data::NTrn;
                tmd_data::Trn& t = tmd_data::hTrn[static_cast<std::size_t>(tmd_data::NTrn - 1)];
                t.dRxVkrStn = s;
                t.dRxStn = beg + (s - vkr_beg) * inc / vkr_inc;
                t.dRxXYZ = {tmd_data::dMissing, tmd_data::dMissing, tmd_data::dMissing};
                const int32_t axis = ((iRxCmp - 1) % 3 + 3) % 3;
                t.fRxArea = mdp_data::MdRx.fArea[static_cast<std::size_t>(axis)];
                t.iRxCmp = iRxCmp;
                t.dTxVkrStn = t.dTxStn = tmd_data::dMissing;
                t.fTxFreq = mdp_data::MdTx.fFreq;
                t.fTxAmp = mdp_data::MdTx.fAmp;
                t.fTxRamp = mdp_data::MdTx.fRamp;
                t.dVkrBlk = {tmd_data::dMissing, tmd_data::dMissing};
                t.sVkrTime.clear();
                nw = 0;
            }
            if (!store || nw >= tmd_data::MXTW) continue;
            ++nw;
            tmd_data::Trn& t = tmd_data::hTrn[static_cast<std::size_t>(tmd_data::NTrn - 1)];
            const std::size_t k = static_cast<std::size_t>(nw - 1);
            t.NTW = nw;
            t.bSkip[k] = d->type == 1;
            t.fTWCen[k] = d->centre;
            t.fTWBeg[k] = t.fTWEnd[k] = tmd_data::fMissing;
            t.fuVmag[k] = d->value;
            t.fuVerr[k] = std::sqrt(1.0f + (0.05f * d->value) * (0.05f * d->value));
            t.fuVpct[k] = 5.0f;
            t.fARes[k] = t.fDepth[k] = t.fBmag[k] = tmd_data::fMissing;
        }
    }
    return r;
}

}  // namespace

void q_read(const std::string& sQFile, int32_t& istatus) {
    istatus = 0;
    tmd_data::NTrn = 0;
    if (!file_util::file_exists(sQFile)) {
        err1("ERROR: Could not find " + std::string(str_util::trim_right(sQFile)));
        istatus = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Reading TEM data from file " + std::string(str_util::trim_right(sQFile)));
    const pass_result r = q_pass(sQFile, true);
    if (r.cancelled) {
        tmd_data::NTrn = 0;
        istatus = 1;
        return;
    }
    if (r.status != 0) {
        tmd_data::NTrn = 0;
        istatus = 1;
        err1("ERROR while reading " + std::string(str_util::trim_right(sQFile)));
        return;
    }
    if (tmd_data::NTrn == 0) {
        istatus = 1;
        err1("Found no valid dB/dt data in " + std::string(str_util::trim_right(sQFile)));
        return;
    }
    log_file::logtext(str_util::cut(std::to_string(tmd_data::NTrn) + " transients have been read from " +
                                        std::string(str_util::trim_right(sQFile)),
                                    128));
    tmd_data::tmd_survey_from_md(istatus);
}

void q_count(const std::string& sQFile, int32_t& NLine, std::span<std::string> sLineList,
             std::span<std::string> cLineList, std::span<int32_t> nLineTrns, int32_t& istatus) {
    istatus = 0;
    for (auto& s : sLineList) s.clear();
    for (auto& s : cLineList) s.clear();
    std::fill(nLineTrns.begin(), nLineTrns.end(), 0);
    NLine = 1;
    if (!sLineList.empty()) sLineList[0] = str_util::cut(mdp_data::MdLine.sName, 16);
    if (!cLineList.empty()) cLineList[0] = str_util::str_upcase(str_util::cut(mdp_data::MdLine.sName, 16));
    if (!file_util::file_exists(sQFile)) {
        err1("ERROR: Could not find " + std::string(str_util::trim_right(sQFile)));
        istatus = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Counting TEM data in file");
    log_file::logtext(sQFile);
    const pass_result r = q_pass(sQFile, false);
    if (r.cancelled) {
        istatus = 1;
        return;
    }
    if (r.status != 0) {
        istatus = 1;
        err1("ERROR while reading " + std::string(str_util::trim_right(sQFile)));
        return;
    }
    if (r.count == 0) {
        istatus = 1;
        err1("Found no valid dB/dt data in " + std::string(str_util::trim_right(sQFile)));
        return;
    }
    if (!nLineTrns.empty()) nLineTrns[0] = r.count;
    log_file::logtext(std::to_string(r.count) + " transients counted in " + sQFile);
    tmd_data::tmd_survey_from_md(istatus);
}

}  // namespace review_app::q_file
