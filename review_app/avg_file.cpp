#include "review_app/avg_file.h"
#include "review_app/mde_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>

#include "common/file_util.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"
#include "metadata/rx_mdata.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::avg_file {

namespace {

bool moved(double prev, double now) { return std::fabs(now - prev) > 100.0 * real_util::spacing(prev); }

std::string file_part(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return path.substr(std::min(p > 0 ? p - 1 : 0, path.size()));
}

log_file::message drop(std::string_view first, const ::avg_file::data_line& d) {
    return {{std::string(first) + std::to_string(d.record), str_util::cut(d.text, 128), "Dropping this data record."}};
}


// A "$" record of the file at the data file's priority, its "TEM:" prefix
// blanked so that the review program takes it as its own; the parser's
// status tells another program's record (2) and one of a group or keyword
// the review does not know (3), which the writer keeps.
int32_t apply_record(const ::avg_file::record_line& r, const log_file::report_to& report) {
    std::string rec = r.text;
    if (const auto p = rec.find("TEM:"); p != std::string::npos) rec.replace(p, 4, "    ");
    int32_t st = 0;
    mdp_data::mdp_from_mde(r.record, rec, 2, st, report);
    return st;
}

// A record of a transient's own groups (receiver, transmitter, the
// recording): in the block before the first transient's data, another
// program's record after one of them belongs to that transient, not to the
// survey's header.
bool transient_record(std::string_view rec) {
    const std::string key = str_util::str_upcase(str_util::trim(rec.substr(std::min(rec.find('$') + 1, rec.size()))));
    return key.rfind("RX.", 0) == 0 || key.rfind("TX.", 0) == 0 || key.rfind("VKR.", 0) == 0;
}

// The columns of a data line that the review does not use, into window k
// of its transient.
void keep_columns(tmd_data::Trn& t, const ::avg_file::data_line& d, std::size_t k) {
    if (!d.others_labelled) return;
    tmd_data::kept_extras& x = t.hKept;
    if (x.sLabels.empty()) x.sLabels = *d.others_labelled;
    // A transient whose columns change within it keeps those it began with.
    if (x.sLabels != *d.others_labelled) return;
    if (x.sFields.size() <= k) x.sFields.resize(k + 1);
    x.sFields[k] = d.others;
}

// The file as the one reader gives it; false (after its message) when it
// could not be read to its end.
bool read_file(const std::string& path, ::avg_file::table& t, const log_file::report_to& report) {
    t = ::avg_file::read_table(path, report);
    if (t.status == 3) {
        report({text_encoding::refusal(t.kind, file_part(path))});
        return false;
    }
    if (t.status != 2) return true;
    report({{"ERROR while reading file near line " + std::to_string(t.failed_line)}});
    return false;
}

}  // namespace

int32_t avg_read_data(review_plots::review_store& rs, const ::avg_file::data_line& d, reading& S,
                      const log_file::report_to& report) {
    auto& tmd = rs.tmd_data;
    using namespace mdp_data;
    using ::avg_file::variable;
    if (tmd.NTrn == 0) S.dRxStnLast = tmd_data::dMissing;
    auto r8 = [&](variable v, double blank, double& out) {
        if (const ::avg_file::field& f = d.f[v]; f.mapped) out = f.status == 0 ? f.value : blank;
    };
    auto r4 = [&](variable v, float blank, float& out) {
        if (const ::avg_file::field& f = d.f[v]; f.mapped) out = f.status == 0 ? static_cast<float>(f.value) : blank;
    };

    // Header presets from the metadata current now.
    double rx = MdRx.dVkrStn, tx = MdTx.dVkrStn;
    std::string cmp = MdRx.sCmp;
    float freq = MdTx.fFreq, amp = MdTx.fAmp;
    int32_t skip = 2;
    const float M = tmd_data::fMissing;
    float centre = M, beg = M, end = M, mag = M, err = M, pct = 1.0f, wgt = 1.0f, ares = M, depth = M, bmag = M;

    if (const ::avg_file::field& f = d.f[::avg_file::vSKIP]; f.mapped && f.status == 0) skip = static_cast<int32_t>(f.value);
    r8(::avg_file::vTXSTN, tmd_data::dMissing, tx);
    r8(::avg_file::vRXSTN, tmd_data::dMissing, rx);
    if (d.f[::avg_file::vCMP].mapped) cmp = str_util::cut(d.f[::avg_file::vCMP].text, 8);
    r4(::avg_file::vFREQ, 0.0f, freq);
    r4(::avg_file::vAMP, M, amp);
    r4(::avg_file::vCENTER, M, centre);
    r4(::avg_file::vBEG, M, beg);
    r4(::avg_file::vEND, M, end);
    // Values written as "*" were missing when written and stay missing.
    r4(::avg_file::vMAG, M, mag);
    r4(::avg_file::vERR, M, err);
    r4(::avg_file::vPERR, M, pct);
    r4(::avg_file::vWGT, 0.0f, wgt);
    r4(::avg_file::vARES, M, ares);
    r4(::avg_file::vDEPTH, M, depth);
    r4(::avg_file::vBMAG, M, bmag);

    // Component: a blank text keeps the previous line's; a text naming none
    // (or holding "*") is the unknown component 9.
    if (!str_util::is_blank(cmp)) {
        const std::string up = str_util::str_upcase(str_util::trim(cmp));
        int32_t idx = 9, ie = 0;
        if (up.find('*') == std::string::npos)
            str_util::str_to_ienumeration(up, "EM.Cmp", enm_data::CChnCmp, idx, ie);
        S.iRxCmpLast = (idx >= 1 && idx <= 9) ? idx : 9;
    }
    const int32_t iRxCmp = (S.iRxCmpLast >= 1 && S.iRxCmpLast <= 9) ? S.iRxCmpLast : 9;

    if (!(rx > missing_value::DSET_ABOVE)) {
        report(drop("AVG_Read_Data.ERROR: Rx.VkrStn undefined for record ", d));
        return 1;
    }
    if (!(freq >= 1.0E-6f)) {
        report(drop("AVG_Read_Data.ERROR: Tx.Freq < 1.0E-6 on record ", d));
        return 1;
    }
    if (!(amp >= 1.0E-6f)) {
        report(drop("AVG_Read_Data.ERROR: Tx.Amp < 1.0E-6 on record ", d));
        return 1;
    }
    if (!(centre > missing_value::FSET_ABOVE)) {
        report(drop("AVG_Read_Data.ERROR: TWIN.Center < -1.0E32 on record ", d));
        return 1;
    }

    bool fresh = false;
    if (moved(S.dTxStnLast, tx)) {
        fresh = true;
        S.dTxStnLast = tx;
    }
    if (moved(S.dRxStnLast, rx)) {
        fresh = true;
        S.dRxStnLast = rx;
    }
    if (S.fTWCenLast > centre) fresh = true;
    S.fTWCenLast = centre;
    if (tmd.NTrn == 0) fresh = true;

    if (fresh) {
        tmd_data::Trn& t = tmd_data::tmd_add_trn(rs.tmd_data);
        const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
        double inc = sv.dStnVkrInc;
        // An increment near zero is taken as one step of its sign.
        if (!(std::fabs(inc) >= 0.001)) inc = inc < 0.0 ? -1.0 : 1.0;
        const double scale = sv.dStnInc / inc;
        t.dRxVkrStn = rx;
        t.dRxStn = sv.dStnBeg + (rx - sv.dStnVkrBeg) * scale;
        t.dRxXYZ = MdRx.dUTMC;
        t.fRxHPR = MdRx.fHPR;
        t.fRxArea = rx_mdata::coil_area(MdRx, (iRxCmp - 1) % 3);
        t.iRxCmp = iRxCmp;
        t.dTxVkrStn = tx;
        if (sv.iTemArray == 1 || sv.iTemArray == 5) {
            t.dTxStn = tx;
        } else if (tx > missing_value::DSET_ABOVE) {
            t.dTxStn = sv.dStnBeg + (tx - sv.dStnVkrBeg) * scale;
        } else {
            t.dTxStn = MdTx.dStn;
        }
        t.dTxXYZC = MdTx.dUTMC;
        t.fTxFreq = freq;
        t.fTxAmp = amp;
        t.fTxRamp = MdTx.fRamp;
        t.NCycle = MdTx.NCycle;
        t.fAntDelay = MdRx.fAntDelay;
        t.fAliasDelay = MdRx.fAliasDelay;
        t.fADDelay = MdRx.fADDelay;
        t.fADRamp = MdRx.fADRamp;
        t.fTxDelay = MdTx.fDelay;
        t.fT0Delay = MdRx.fT0Delay;
        t.dVkrBlk = MdVkr.dBlk;
        t.sVkrDate = MdVkr.sDate;
        t.sVkrTime = MdVkr.sTime;
        t.iAcqMethod = MdVkr.iAcqMethod;
        t.NTW = 0;
        S.iWindow = 0;
    }
    ++S.iWindow;
    if (S.iWindow > tmd_data::MXTW) {
        // A transient is reviewed whole or the file is not taken: saving it
        // would lose the windows left out.
        report({{"AVG_Read_Data.ERROR: More than " + std::to_string(tmd_data::MXTW) +
                     " windows in one transient at avg file record " + std::to_string(d.record),
                 str_util::cut(d.text, 128),
                 "Veltris holds " + std::to_string(tmd_data::MXTW) + " windows of a transient."}});
        return -1;
    }
    tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn - 1)];
    t.NTW = std::max(t.NTW, S.iWindow);
    const std::size_t k = static_cast<std::size_t>(S.iWindow - 1);
    // A weight of (nearly) zero is how skipped windows are written.
    t.bSkip[k] = skip != 2 || !(wgt > 1.0E-5f);
    t.fTWCen[k] = centre;
    t.fTWBeg[k] = beg;
    t.fTWEnd[k] = end;
    t.fuVmag[k] = mag;
    t.fuVerr[k] = err;
    t.fuVpct[k] = pct;
    t.fARes[k] = ares;
    t.fDepth[k] = depth;
    t.fBmag[k] = bmag;
    return 0;
}

int32_t avg_read(review_plots::review_store& rs, const std::string& sAvgFile, const log_file::report_to& report,
                 kept_lines* kept) {
    auto& tmd = rs.tmd_data;
    tmd.NTrn = 0;
    kept_lines lines;
    reading at;
    bool enabled = false;
    std::string line_name = "\x01", type4 = "\x01";
    int32_t istatus = 0;
    bool stopped = false;
    if (!file_util::file_exists(sAvgFile)) return 1;
    const std::string name = file_part(sAvgFile);
    log_file::logtext(" ");
    log_file::logtext("Reading TEM data from file " + name);
    log_file::logtext(sAvgFile);
    ::avg_file::table file;
    const bool ok = read_file(sAvgFile, file, report);
    // Every other program's record, and every comment, goes back into the
    // file: with the transient whose block holds it, or (before the first
    // transient's own records) with the survey's header.
    bool bData = false, bOwn = false;
    std::vector<std::string> pending;
    ::avg_file::walk(
        file, report,
        [&](const ::avg_file::record_line& r) {
            int32_t st = 0;
            mde_file::apply_noting(tmd, r.text, report, [&](const log_file::report_to& say) { st = apply_record(r, say); });
            if (st == 2 || st == 3) {
                if (bData || bOwn)
                    pending.push_back(r.text);
                else
                    lines.sAvgMde.push_back(r.text);
            } else if (!bData && transient_record(r.text)) {
                bOwn = true;
            }
        },
        [&](const ::avg_file::comment_line& c) {
            const std::string& rec = c.text;
            if (rec.find("VELTRIS") != std::string::npos || rec.find("+------") != std::string::npos ||
                rec.find("|------") != std::string::npos || rec.find("\\TW") != std::string::npos)
                return;
            if (bData || bOwn)
                pending.push_back(rec);
            else
                lines.sAvgCmt.push_back(rec);
        },
        [&](const ::avg_file::data_line& d, ::avg_file::since_last since) {
            if (since.records) {
                const std::string ln = mdp_data::MdLine.sName, ty = str_util::cut(mdp_data::MdSurvey.sType, 4);
                if (ln != line_name || ty != type4) {
                    line_name = ln;
                    type4 = ty;
                    enabled = true;
                }
                if (enabled) tmd_data::tmd_survey_from_md(rs.tmd_data, istatus);
            }
            if (!enabled) return true;
            const int32_t st = review_app::avg_file::avg_read_data(rs, d, at, report);
            if (st == 0) {
                tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn - 1)];
                bData = true;
                for (std::string& p : pending) t.hKept.sRecords.push_back(std::move(p));
                pending.clear();
                keep_columns(t, d, static_cast<std::size_t>(at.iWindow - 1));
            }
            if (st >= 0) return true;
            stopped = true;
            return false;
        });
    // Records after the last data line end the last transient's block.
    if (!pending.empty()) {
        auto& to = tmd.NTrn > 0 ? tmd.hTrn[static_cast<std::size_t>(tmd.NTrn - 1)].hKept.sRecords : lines.sAvgMde;
        to.insert(to.end(), pending.begin(), pending.end());
    }
    if (kept) *kept = std::move(lines);
    // A reading stopped by an error gives no part of the line.
    if (!ok || stopped) return 1;
    log_file::logtext(std::to_string(tmd.NTrn) + " data transients have been read from");
    log_file::logtext(name);
    // Transients read before a section whose labels failed are kept.
    return tmd.NTrn == 0 ? 1 : 0;
}

int32_t avg_count_tem(const std::string& sAvgFile, int32_t& NLine, std::span<std::string> sLineList,
                      std::span<std::string> sLineName, std::span<int32_t> nLineTrns) {
    NLine = 0;
    for (auto& s : sLineList) s.clear();
    for (auto& s : sLineName) s.clear();
    std::fill(nLineTrns.begin(), nLineTrns.end(), 0);
    if (!file_util::file_exists(sAvgFile)) return 1;
    log_file::logtext(" ");
    log_file::logtext("Counting TEM data in file");
    log_file::logtext(sAvgFile);
    ::avg_file::table file;
    const bool ok = read_file(sAvgFile, file, log_file::shown);
    ::avg_file::count_memory last;
    int32_t total = 0, ipos = 0;
    ::avg_file::walk(
        file, log_file::shown,
        [](const ::avg_file::record_line& r) { (void)apply_record(r, log_file::shown); },  // a count keeps no records
        [](const ::avg_file::comment_line&) {},
        [&](const ::avg_file::data_line& d, ::avg_file::since_last since) {
            if (since.records) {
                const std::string name = str_util::cut(mdp_data::MdLine.sName, 16);
                const std::string key = str_util::cut(
                    std::string(str_util::trim_right(str_util::str_squish(str_util::str_upcase(name)))) + " " +
                        str_util::cut(mdp_data::MdSurvey.sType, 4),
                    16);
                int32_t st = 0;
                list_util::list_append_sn(key, NLine, sLineList, ipos, st, 16);
                if (ipos >= 1 && ipos <= static_cast<int32_t>(sLineName.size()))
                    sLineName[static_cast<std::size_t>(ipos - 1)] = name;
            }
            bool fresh = false;
            int32_t cmp = 0;
            // A dropped line is reported by the count itself and begins nothing.
            if (::avg_file::avg_count_data(d, last, fresh, cmp, log_file::shown) == 0 && fresh) {
                ++total;
                if (ipos >= 1 && ipos <= static_cast<int32_t>(nLineTrns.size()))
                    ++nLineTrns[static_cast<std::size_t>(ipos - 1)];
            }
            return true;
        });
    if (!ok) return 1;
    const std::string found = "Found " + std::to_string(NLine) + " lines and " + std::to_string(total) +
                              " TEM transients.";
    if (NLine > 0 && total > 0) {
        log_file::logtext(found);
        return 0;
    }
    log_file::sError[0] = "AVG_Count_TEM.WARNING: found no TEM data";
    log_file::sError[1] = found;
    log_file::logerr(2);
    return 1;
}

}  // namespace review_app::avg_file
