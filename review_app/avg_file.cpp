#include "review_app/avg_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>

#include "common/file_util.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"
#include "review_plots/tmd_data.h"

namespace review_app::avg_file {

std::vector<std::string> sAvgCmt;
std::vector<std::string> sAvgMde;

namespace {

enum var : int32_t {
    SKIP = 1, TXSTN, RXSTN, CMP, FREQ, AMP, INDEX, CENTER, BEG, END, MAG, ERR, PERR, WGT, ARES, DEPTH, BMAG
};

double dTxStnLast = tmd_data::dMissing;
double dRxStnLast = tmd_data::dMissing;
float fTWCenLast = tmd_data::fMissing;
int32_t iWindow = 0;
int32_t iRxCmpLast = 0;

bool moved(double prev, double now) { return std::fabs(now - prev) > 100.0 * real_util::spacing(prev); }

std::string file_part(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return path.substr(std::min(p > 0 ? p - 1 : 0, path.size()));
}

// Blank, "*" or "INF": no value given.
bool no_value(std::string_view f) {
    return str_util::is_missing(f) || str_util::str_upcase(str_util::trim(f)) == "INF";
}

void drop(std::string_view first, int32_t iLine, std::string_view line) {
    log_file::sError[0] = std::string(first) + std::to_string(iLine);
    log_file::sError[1] = str_util::cut(line, 128);
    log_file::sError[2] = "Dropping this data record.";
    log_file::logerr_file(3);
}


// The line loop both passes share: classes each line, applies "$" records
// (priority 2, "TEM:" blanked) and label lines. on_record gets the record
// and the parser's status, on_comment the comment, on_data a data line under
// valid labels together with whether records came since the last one; it
// returns false to stop. False when the file could not be read (after the
// error box).
template <class OnRecord, class OnComment, class OnData>
bool each_line(const std::string& path, column_maps& maps, OnRecord on_record, OnComment on_comment,
               OnData on_data) {
    std::ifstream in(path, std::ios::binary);
    bool records_seen = false, labels_valid = false;
    int32_t iLine = 0;
    std::string rec;
    while (true) {
        ++iLine;
        if (!record_reader::read_record(in, rec)) {
            if (!in.bad()) return true;
            log_file::sError[0] = "ERROR while reading file near line " + std::to_string(iLine);
            log_file::sError[1] = str_util::cut(rec, 128);
            log_file::logerr(2);
            return false;
        }
        switch (::avg_file::avg_line_class(rec)) {
            case ::avg_file::line_class::skip:
                continue;
            case ::avg_file::line_class::record: {
                records_seen = true;
                std::string r = rec;
                if (const auto p = r.find("TEM:"); p != std::string::npos) r.replace(p, 4, "    ");
                int32_t st = 0;
                mdp_data::mdp_from_mde(iLine, r, 2, st);
                on_record(rec, st);
                continue;
            }
            case ::avg_file::line_class::comment:
                on_comment(rec);
                continue;
            case ::avg_file::line_class::label: {
                int32_t st = 0;
                ::avg_file::avg_read_labels(rec, maps, st);
                labels_valid = st == 0;
                if (!labels_valid) {
                    log_file::logtext("Missing critical columns, skipping data section beginning at line " +
                                      std::to_string(iLine));
                    log_file::logtext(rec);
                }
                continue;
            }
            case ::avg_file::line_class::data:
                break;
        }
        if (!labels_valid) continue;
        const bool fresh_records = records_seen;
        records_seen = false;
        if (!on_data(rec, iLine, fresh_records)) return true;
    }
}

}  // namespace

void reset() {
    dTxStnLast = dRxStnLast = tmd_data::dMissing;
    fTWCenLast = tmd_data::fMissing;
    iWindow = 0;
    iRxCmpLast = 0;
    sAvgCmt.clear();
    sAvgMde.clear();
}

void avg_read_data(std::string_view sRecord, int32_t iLine, const column_maps& maps, int32_t& istatus) {
    using namespace mdp_data;
    using tmd_data::NTrn;
    istatus = 0;
    if (NTrn == 0) dRxStnLast = tmd_data::dMissing;

    std::vector<std::string> f;
    int32_t nf = 0;
    str_util::str_parse_fld(sRecord, ::avg_file::MCOL, nf, f, 16);
    std::array<int32_t, ::avg_file::NVAR + 1> col{};
    for (int32_t j = 1; j <= nf && static_cast<std::size_t>(j) <= maps.JCOL.size(); ++j) {
        const int32_t v = maps.JCOL[static_cast<std::size_t>(j - 1)];
        if (v >= 1 && v <= ::avg_file::NVAR && col[static_cast<std::size_t>(v)] == 0)
            col[static_cast<std::size_t>(v)] = j;
    }
    const std::string rec(sRecord);
    auto field = [&](int32_t v) -> const std::string* {
        const int32_t j = col[static_cast<std::size_t>(v)];
        return j == 0 ? nullptr : &f[static_cast<std::size_t>(j - 1)];
    };
    auto label = [&](int32_t v) {
        const auto j = static_cast<std::size_t>(col[static_cast<std::size_t>(v)]);
        return j >= 1 && j <= maps.SLABEL.size() ? maps.SLABEL[j - 1] : std::string(::avg_file::CID[static_cast<std::size_t>(v - 1)]);
    };
    int32_t st = 0;
    auto r8 = [&](int32_t v, double blank, double& out) {
        if (const std::string* p = field(v)) {
            if (no_value(*p)) out = blank;
            else str_util::fld_to_r8(iLine, rec, *p, label(v), blank, out, st);
        }
    };
    auto r4 = [&](int32_t v, float blank, float& out) {
        if (const std::string* p = field(v)) {
            if (no_value(*p)) out = blank;
            else str_util::fld_to_r4(iLine, rec, *p, label(v), blank, out, st);
        }
    };

    // Header presets from the metadata current now.
    double rx = MdRx.dVkrStn, tx = MdTx.dVkrStn;
    std::string cmp = MdRx.sCmp;
    float freq = MdTx.fFreq, amp = MdTx.fAmp;
    int32_t skip = 2;
    const float M = tmd_data::fMissing;
    float centre = M, beg = M, end = M, mag = M, err = M, pct = 1.0f, wgt = 1.0f, ares = M, depth = M, bmag = M;

    if (const std::string* p = field(SKIP)) {
        if (!no_value(*p)) str_util::fld_to_i4(iLine, rec, *p, label(SKIP), 2, skip, st);
    }
    r8(TXSTN, tmd_data::dMissing, tx);
    r8(RXSTN, tmd_data::dMissing, rx);
    if (const std::string* p = field(CMP)) cmp = str_util::cut(*p, 8);
    r4(FREQ, 0.0f, freq);
    r4(AMP, M, amp);
    r4(CENTER, M, centre);
    r4(BEG, M, beg);
    r4(END, M, end);
    // Values written as "*" were missing when written and stay missing.
    r4(MAG, M, mag);
    r4(ERR, M, err);
    r4(PERR, M, pct);
    r4(WGT, 0.0f, wgt);
    r4(ARES, M, ares);
    r4(DEPTH, M, depth);
    r4(BMAG, M, bmag);

    // Component: a blank text keeps the previous line's; a text naming none
    // (or holding "*") is the unknown component 9.
    if (!str_util::is_blank(cmp)) {
        const std::string up = str_util::str_upcase(str_util::trim(cmp));
        int32_t idx = 9, ie = 0;
        if (up.find('*') == std::string::npos)
            str_util::str_to_ienumeration(up, "EM.Cmp", enm_data::CChnCmp, idx, ie);
        iRxCmpLast = (idx >= 1 && idx <= 9) ? idx : 9;
    }
    const int32_t iRxCmp = (iRxCmpLast >= 1 && iRxCmpLast <= 9) ? iRxCmpLast : 9;

    if (!(rx > -9.9E31)) {
        drop("AVG_Read_Data.ERROR: Rx.VkrStn undefined for record ", iLine, sRecord);
        istatus = 1;
        return;
    }
    if (!(freq >= 1.0E-6f)) {
        drop("AVG_Read_Data.ERROR: Tx.Freq < 1.0E-6 on record ", iLine, sRecord);
        istatus = 1;
        return;
    }
    if (!(amp >= 1.0E-6f)) {
        drop("AVG_Read_Data.ERROR: Tx.Amp < 1.0E-6 on record ", iLine, sRecord);
        istatus = 1;
        return;
    }
    if (!(centre > -9.9E31f)) {
        drop("AVG_Read_Data.ERROR: TWIN.Center < -1.0E32 on record ", iLine, sRecord);
        istatus = 1;
        return;
    }

    bool fresh = false;
    if (moved(dTxStnLast, tx)) {
        fresh = true;
        dTxStnLast = tx;
    }
    if (moved(dRxStnLast, rx)) {
        fresh = true;
        dRxStnLast = rx;
    }
    if (fTWCenLast > centre) fresh = true;
    fTWCenLast = centre;
    if (NTrn == 0) fresh = true;

    if (fresh) {
        if (NTrn >= tmd_data::MTrn) {
            log_file::sError[0] = "AVG_Read_Data.ERROR: More than " + std::to_string(tmd_data::MTrn) +
                                  " transients at avg file record";
            log_file::sError[1] = str_util::cut(sRecord, 128);
            log_file::logerr(2);
            istatus = -1;
            return;
        }
        ++NTrn;
        tmd_data::Trn& t = tmd_data::hTrn[static_cast<std::size_t>(NTrn - 1)];
        const tmd_data::TemSurvey& sv = tmd_data::hTemSurvey;
        double inc = sv.dStnVkrInc;
        // An increment near zero is taken as one step of its sign.
        if (!(std::fabs(inc) >= 0.001)) inc = inc < 0.0 ? -1.0 : 1.0;
        const double scale = sv.dStnInc / inc;
        t.dRxVkrStn = rx;
        t.dRxStn = sv.dStnBeg + (rx - sv.dStnVkrBeg) * scale;
        t.dRxXYZ = MdRx.dUTMC;
        t.fRxHPR = MdRx.fHPR;
        t.fRxArea = MdRx.fArea0 < 0.001f ? 10000.0f : MdRx.fArea0;
        t.iRxCmp = iRxCmp;
        t.dTxVkrStn = tx;
        if (sv.iTemArray == 1 || sv.iTemArray == 5) {
            t.dTxStn = tx;
        } else if (tx > -9.9E31) {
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
        iWindow = 0;
    }
    ++iWindow;
    if (iWindow > tmd_data::MXTW) return;
    tmd_data::Trn& t = tmd_data::hTrn[static_cast<std::size_t>(NTrn - 1)];
    t.NTW = std::max(t.NTW, iWindow);
    const std::size_t k = static_cast<std::size_t>(iWindow - 1);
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
}

void avg_read(const std::string& sAvgFile, int32_t& istatus) {
    using tmd_data::NTrn;
    NTrn = 0;
    sAvgCmt.clear();
    sAvgMde.clear();
    bool enabled = false;
    std::string line_name = "\x01", type4 = "\x01";
    istatus = 0;
    if (!file_util::file_exists(sAvgFile)) {
        istatus = 1;
        return;
    }
    const std::string name = file_part(sAvgFile);
    log_file::logtext(" ");
    log_file::logtext("Reading TEM data from file " + name);
    log_file::logtext(sAvgFile);
    column_maps maps;
    const bool ok = each_line(
        sAvgFile, maps,
        // Every other program's record goes back into the file.
        [](const std::string& rec, int32_t st) {
            if (st == 2) sAvgMde.push_back(rec);
        },
        [](const std::string& rec) {
            if (rec.find("VELTRIS") == std::string::npos && rec.find("+------") == std::string::npos &&
                rec.find("|------") == std::string::npos && rec.find("\\TW") == std::string::npos)
                sAvgCmt.push_back(rec);
        },
        [&](const std::string& rec, int32_t iLine, bool fresh_records) {
            if (fresh_records) {
                const std::string ln = mdp_data::MdLine.sName, ty = str_util::cut(mdp_data::MdSurvey.sType, 4);
                if (ln != line_name || ty != type4) {
                    line_name = ln;
                    type4 = ty;
                    enabled = true;
                }
                if (enabled) tmd_data::tmd_survey_from_md(istatus);
            }
            if (!enabled) return true;
            int32_t st = 0;
            review_app::avg_file::avg_read_data(rec, iLine, maps, st);
            return st >= 0;
        });
    if (!ok) {
        istatus = 1;
        return;
    }
    log_file::logtext(std::to_string(NTrn) + " data transients have been read from");
    log_file::logtext(name);
    // Transients read before a section whose labels failed are kept.
    istatus = NTrn == 0 ? 1 : 0;
}

void avg_count_tem(const std::string& sAvgFile, int32_t& NLine, std::span<std::string> sLineList,
                   std::span<std::string> sLineName, std::span<int32_t> nLineTrns, int32_t& istatus) {
    istatus = 0;
    NLine = 0;
    for (auto& s : sLineList) s.clear();
    for (auto& s : sLineName) s.clear();
    std::fill(nLineTrns.begin(), nLineTrns.end(), 0);
    if (!file_util::file_exists(sAvgFile)) {
        istatus = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Counting TEM data in file");
    log_file::logtext(sAvgFile);
    column_maps maps;
    int32_t total = 0, ipos = 0;
    const bool ok = each_line(
        sAvgFile, maps, [](const std::string&, int32_t) {}, [](const std::string&) {},
        [&](const std::string& rec, int32_t iLine, bool fresh_records) {
            if (fresh_records) {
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
            int32_t cmp = 0, st = 0;
            ::avg_file::avg_count_data(rec, iLine, maps, fresh, cmp, st);
            if (fresh) {
                ++total;
                if (ipos >= 1 && ipos <= static_cast<int32_t>(nLineTrns.size()))
                    ++nLineTrns[static_cast<std::size_t>(ipos - 1)];
            }
            return true;
        });
    if (!ok) {
        istatus = 1;
        return;
    }
    const std::string found = "Found " + std::to_string(NLine) + " lines and " + std::to_string(total) +
                              " TEM transients.";
    if (NLine > 0 && total > 0) {
        log_file::logtext(found);
    } else {
        log_file::sError[0] = "AVG_Count_TEM.WARNING: found no TEM data";
        log_file::sError[1] = found;
        log_file::logerr(2);
        istatus = 1;
    }
}

}  // namespace review_app::avg_file
