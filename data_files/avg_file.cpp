// The front end's soundings of an averaged data file: the survey lines and
// their transients counted, then the chosen line read into sounding records.
#include "data_files/avg_file.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/file_util.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "data_files/text_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"
#include "metadata/rx_mdata.h"
#include "metadata/tmp_data.h"

namespace avg_file {

namespace {

constexpr float fMiss = missing_value::FMISSING;
constexpr double dMiss = missing_value::DMISSING;

using cell = kept_file::cell;
using read_state = kept_file::read_state;

bool unset(double v) { return !missing_value::is_set(v); }

// A window's error in percent of its value, between the floor of 1 and 500:
// the same for the same data in any unit, coil area or moment. A value of
// 0 has no relative error: 500, or the floor when its error is 0 too.
float percent_error(float fError, float fValue) {
    if (!(fValue > 0.0f)) return fError > 0.0f ? 500.0f : 1.0f;
    return std::clamp(100.0f * fError / fValue, 1.0f, 500.0f);
}

// One data line's values.
struct values {
    int32_t skip = 2;
    double tx = dMiss, rx = dMiss;
    std::string cmp;
    float freq = 0, amp = 0, centre = fMiss, beg = fMiss, end = fMiss, mag = fMiss, err = fMiss, perr = 1.0f,
          wgt = 1.0f;
};

void save_md(kept_file& S) { S.saved = mdp_data::current_records(); }
void restore_md(const kept_file& S) {
    if (S.saved) mdp_data::restore_records(*S.saved);
}

// A dropped line is a problem for the error file only.
void drop(std::string_view first, const data_line& d, const log_file::report_to& report) {
    report({{std::string(first) + std::to_string(d.record), str_util::cut(d.text, 128), "Dropping this data record."},
            log_file::channel::error_file});
}

// A line's values: the columns it has, else the metadata current where it
// stands (the count takes stations, component and centre only).
values line_values(const data_line& d, bool all) {
    values v;
    v.tx = mdp_data::MdTx.dVkrStn;
    v.rx = mdp_data::MdRx.dVkrStn;
    v.cmp = str_util::cut(mdp_data::MdRx.sCmp, 4);
    v.freq = mdp_data::MdTx.fFreq;
    v.amp = mdp_data::MdTx.fAmp;
    auto r8 = [&](variable var, double blank, double& out) {
        if (const field& f = d.f[var]; f.mapped) out = f.status == 0 ? f.value : blank;
    };
    auto r4 = [&](variable var, float blank, float& out) {
        if (const field& f = d.f[var]; f.mapped) out = f.status == 0 ? static_cast<float>(f.value) : blank;
    };
    r8(vTXSTN, dMiss, v.tx);
    r8(vRXSTN, dMiss, v.rx);
    if (d.f[vCMP].mapped) v.cmp = str_util::cut(d.f[vCMP].text, 4);
    r4(vCENTER, fMiss, v.centre);
    if (!all) return v;
    if (const field& f = d.f[vSKIP]; f.mapped) v.skip = f.status == 0 ? static_cast<int32_t>(f.value) : 2;
    r4(vFREQ, 0.0f, v.freq);
    r4(vAMP, fMiss, v.amp);
    r4(vBEG, fMiss, v.beg);
    r4(vEND, fMiss, v.end);
    // A magnitude given as "*", blank or unreadable is missing, not zero.
    r4(vMAG, fMiss, v.mag);
    // An empty error field is no error given: the percent column or 1 % decide.
    r4(vERR, fMiss, v.err);
    r4(vPERR, 0.0f, v.perr);
    r4(vWGT, 0.0f, v.wgt);
    return v;
}

// Component of a text, 1..9 in CChnCmp; nullopt for a blank or "*" text.
std::optional<int32_t> component(const std::string& text, std::string_view label) {
    int32_t idx = 9, st = 0;
    str_util::str_to_ienumeration(str_util::str_upcase(text), label, enm_data::CChnCmp, idx, st);
    if (st != 0) return std::nullopt;
    return idx;
}

bool moved(double prev, double now) { return std::fabs(now - prev) > 100.0 * real_util::spacing(prev); }

std::string line_key(std::string& name, std::string& array) {
    name = str_util::cut(mdp_data::MdLine.sName, 16);
    array = str_util::cut(mdp_data::MdSurvey.sArray, 4);
    const std::string squeezed(str_util::trim_right(str_util::str_squish(str_util::str_upcase(name))));
    return str_util::cut(squeezed + " " + array, 16);
}

// A "$" record of the file, at the data file's priority. The parser reports
// what it refuses; a record of another program is none of the front end's.
void apply_record(const record_line& r, const log_file::report_to& report) {
    int32_t st = 0;
    mdp_data::mdp_from_mde(r.record, r.text, 2, st, report);
}

}  // namespace

int32_t avg_count_data(const data_line& d, count_memory& c, bool& bNewStn, int32_t& iRxCmp,
                       const log_file::report_to& report) {
    bNewStn = false;
    const values v = line_values(d, false);
    auto dropped = [&](std::string_view why) {
        drop(why, d, report);
        return 1;
    };
    if (unset(v.tx)) return dropped("AVG_File_Input.ERROR: Tx.VkrStn undefined for record ");
    if (unset(v.rx)) return dropped("AVG_File_Input.ERROR: Rx.VkrStn undefined for record ");
    if (unset(v.centre)) return dropped("AVG_File_Input.ERROR: TWIN.Center < -1.0E32 on record ");
    // No component named: the one before, z for the first.
    if (const auto idx = component(v.cmp, "CH.Cmp")) iRxCmp = (*idx - 1) % 3 + 1;
    else if (iRxCmp < 1 || iRxCmp > 3) iRxCmp = 3;
    if (iRxCmp != c.cmp) {
        bNewStn = true;
        c.fRxArea[static_cast<std::size_t>(iRxCmp - 1)] = rx_mdata::coil_area(mdp_data::MdRx, iRxCmp - 1);
        c.cmp = iRxCmp;
    }
    if (moved(c.tx, v.tx)) bNewStn = true, c.tx = v.tx;
    if (moved(c.rx, v.rx)) bNewStn = true, c.rx = v.rx;
    if (c.centre > v.centre) bNewStn = true;
    c.centre = v.centre;
    return 0;
}

int32_t avg_read_data(ivx_data::control_file& cf, tmp_data::first_pass& fp, kept_file& S, const data_line& d,
                      const log_file::report_to& report) {
    auto dropped = [&](std::string_view why) {
        drop(why, d, report);
        return 1;
    };
    read_state& rs = S.reading;
    if (cf.NTrn == 0) rs.rx = dMiss;
    const auto area = fp.fRxArea;
    const values v = line_values(d, true);
    const auto idx = component(v.cmp, "EM.Cmp");
    if (!idx) return dropped("AVG_Read_Data.ERROR: Rx.Cmp undefined for record ");
    if (*idx < 4 || *idx > 6) return 0;
    const int32_t k = *idx - 3;
    if (fp.iSurveyArray > 2 && k != 3) return 0;
    const auto ka = static_cast<std::size_t>(k - 1);
    if (unset(v.tx)) return dropped("AVG_Read_Data.ERROR: Tx.VkrStn undefined for record ");
    if (!rx_mdata::area_in_range(area[ka])) return dropped("AVG_Read_Data.ERROR: Rx.Area undefined for record ");
    if (unset(v.rx)) return dropped("AVG_Read_Data.ERROR: Rx.VkrStn undefined for record ");
    if (v.freq < 1.0E-6f) return dropped("AVG_Read_Data.ERROR: Tx.Freq < 1.0E-6 on record ");
    if (v.amp < 1.0E-6f) return dropped("AVG_Read_Data.ERROR: Tx.Amp < 1.0E-6 on record ");
    if (unset(v.centre)) return dropped("AVG_Read_Data.ERROR: TWIN.Center < -1.0E32 on record ");
    const bool missing = unset(v.mag);
    const bool skipped = missing || !(v.skip == 2 && v.wgt > 1.0E-5f);
    bool fresh = false;
    if (moved(rs.tx, v.tx)) fresh = true, rs.tx = v.tx;
    if (moved(rs.rx, v.rx)) fresh = true, rs.rx = v.rx;
    if (rs.centre > v.centre) fresh = true;
    rs.centre = v.centre;
    if (fresh || rs.record == 0) {
        const double r = fp.dStnBeg + (v.rx - fp.dStnVkrBeg) * fp.dStnInc / fp.dStnVkrInc;
        const double t = cf.iSurveyType == 1 ? v.tx : fp.dStnBeg + (v.tx - fp.dStnVkrBeg) * fp.dStnInc / fp.dStnVkrInc;
        int32_t pos = 0;
        if (ivx_data::ivx_search_txrx(cf, t, v.freq, r, pos) == 2) {
            report({{"AVG_Read_Data.ERROR",
                        "More than " + std::to_string(cf.MTrn) + " transients at avg file record " + std::to_string(d.record),
                        str_util::cut(d.text, 128)}});
            return -1;
        }
        rs.record = pos;
        cf.TxRamp = mdp_data::MdTx.fRamp;
        cf.TxFreq = v.freq;
        cf.RxArea = area[2];
        auto& h = cf.hTrn[static_cast<std::size_t>(pos - 1)];
        h.DSRX = r;
        h.DXRX = mdp_data::MdRx.dUTMC[0];
        h.DYRX = mdp_data::MdRx.dUTMC[1];
        h.DZRX = mdp_data::MdRx.dUTMC[2];
        h.DRXSTN = r;
        h.DTXSTN = t;
        h.FTXFREQ = v.freq;
        h.FTXRAMP = mdp_data::MdTx.fRamp;
    }
    auto& h = cf.hTrn[static_cast<std::size_t>(rs.record - 1)];
    // A window whose begin and end are given is the window measured: its
    // centre is their geometric mean, the centre from which the engine
    // rebuilds begin and end with the width. The file's centre may be the
    // arithmetic one (as many instruments write it); it is taken only where
    // an end is missing.
    const bool bEnds = !unset(v.beg) && !unset(v.end);
    const float fCentre =
        bEnds && v.beg > 0.0f && v.end >= v.beg
            ? static_cast<float>(std::sqrt(static_cast<double>(v.beg) * static_cast<double>(v.end)))
            : v.centre;
    int32_t w = 0, st = 0;
    list_util::list_append_r4(fCentre, h.NTW, h.FTWC, w, st);
    if (st == 2) return dropped("AVG_Read_Data.ERROR: More than 128 windows for record ");
    const auto wi = static_cast<std::size_t>(w - 1);
    h.FTWC[wi] = fCentre;
    // A width needs both ends; without them the centres give it later.
    if (bEnds) h.FTWW[wi] = v.end - v.beg;
    cell& c = S.work[static_cast<std::size_t>(rs.record - 1)][wi][ka];
    if (missing) {
        // The window stays, skipped and without a value, unless another
        // line of it has one.
        c.named = true;
        return 0;
    }
    const float V = 1000.0f * v.mag / area[ka];
    const float err = v.err < 0.0f ? v.mag * 0.01f * std::max(0.1f, v.perr) : v.err;
    const float E = 1000.0f * err / area[ka];
    // Inverse-variance weights; an error below 1 % of the value weighs as
    // 1 %, the floor the window's error gets in the end. Both are relative,
    // so the weights are the same in any unit, coil area or moment.
    const double dFloor = std::max(static_cast<double>(E) * E, 1.0E-4 * static_cast<double>(V) * V);
    float W = dFloor > 0.0 ? static_cast<float>(1.0 / dFloor) : 1.0f;
    if (skipped) W *= 1.0E-10f;
    if (c.cmp > missing_value::FSET_ABOVE) {
        const float sum = c.wgt + W;
        c.cmp = (c.cmp * c.wgt + W * V) / sum;
        c.var = (c.var * c.wgt + W * E * E) / sum;
        c.wgt = sum;
        c.skip = c.skip && skipped;
    } else {
        c = {V, E * E, W, skipped, c.named};
    }
    return 0;
}

int32_t avg_count(tmp_data::first_pass& fp, kept_file& S, const std::string& sFile, const log_file::report_to& report) {
    int32_t ierr = 0;
    tmp_data::linelist_initialize(fp, ierr);
    S = kept_file{};
    if (!file_util::file_exists(sFile)) return 1;
    S.counted.fRxArea = fp.fRxArea;
    save_md(S);
    const std::string name(str_util::trim_right(text_file::file_name(sFile)));
    report({{" ", "Counting TEM data in file", sFile}, log_file::channel::log});
    S.path = sFile;
    S.file = read_table(sFile, report);
    if (S.file.status == 3) {
        report({text_encoding::refusal(S.file.kind, name)});
        return 1;
    }
    bool full_reported = false;
    std::string prevName = "!@&#%^$*()", prevArray = "$%*&";
    int32_t entry = 0, total = 0, cmp = 0;
    walk(S.file, report, [&](const record_line& r) { apply_record(r, report); }, [](const comment_line&) {}, [&](const data_line& d, since_last since) {
        if (since.records || since.labels) {
            std::string nm, ar;
            const std::string key = line_key(nm, ar);
            if (nm != prevName || ar != prevArray) {
                prevName = nm;
                prevArray = ar;
                int32_t pos = 0, st = 0;
                list_util::list_append_sn(key, fp.NLineList, fp.CLineList, pos, st, 16);
                if (st == 2) {
                    if (!full_reported)
                        report({{"WARNING: More than 32 survey lines in " + name + "; further lines are ignored."}});
                    full_reported = true;
                    entry = 0;
                } else {
                    entry = pos;
                    auto& e = fp.hLineList[static_cast<std::size_t>(pos - 1)];
                    e.sLineName = nm;
                    e.iSurveyArray = mdp_data::MdSurvey.iTemArray;
                }
            }
        }
        if (entry == 0) return true;  // a line beyond the list's 32
        bool fresh = false;
        // A dropped line is reported to the error file and begins nothing.
        if (avg_count_data(d, S.counted, fresh, cmp, report) == 0 && fresh) {
            ++total;
            ++fp.hLineList[static_cast<std::size_t>(entry - 1)].nhtrn[static_cast<std::size_t>(cmp - 1)];
        }
        return true;
    });
    fp.fRxArea = S.counted.fRxArea;
    int32_t status = 0;
    if (S.file.status == 2)
        report({{"ERROR while reading " + name + " near line " + std::to_string(S.file.failed_line)}});
    const std::string found = "Found " + std::to_string(fp.NLineList) + " lines and " + std::to_string(total) + " TEM transients.";
    if (fp.NLineList > 0 && total > 0) {
        report({{found}, log_file::channel::log});
    } else {
        report({{"AVG_Count.WARNING: found no TEM data", found}});
        status = 1;
    }
    fp.iSurveyArray = mdp_data::MdSurvey.iTemArray;
    fp.dStnVkrBeg = mdp_data::MdStn.dStnVkrBeg;
    fp.dStnVkrInc = mdp_data::MdStn.dStnVkrInc;
    fp.dStnBeg = mdp_data::MdStn.dStnBeg;
    fp.dStnInc = mdp_data::MdStn.dStnInc;
    return status;
}

int32_t avg_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, kept_file& S, const std::string& sFile,
                 std::string_view sLineKey, const log_file::report_to& report) {
    cf.NTrn = 0;
    S.reading = read_state{};
    if (!file_util::file_exists(sFile)) return 1;
    // What the count said of the file's records it would say again here.
    const bool bCounted = S.path == sFile;
    if (!bCounted) {
        S.path = sFile;
        S.file = read_table(sFile, report);
    }
    const log_file::report_to& recordReport = bCounted ? log_file::dropped : report;
    // The read meets the same metadata records in the same order as the count.
    restore_md(S);
    report({{" ", "Reading TEM data from file", sFile}, log_file::channel::log});
    S.work.assign(static_cast<std::size_t>(std::max(cf.MTrn, 0)), {});
    bool selected = false;
    std::string prevName = "0**%%$$@@{{}}", prevArray = "$%*&";
    walk(S.file, report, [&](const record_line& r) { apply_record(r, recordReport); }, [](const comment_line&) {}, [&](const data_line& d, since_last since) {
        const bool was_new = since.records || since.labels;
        if (was_new) {
            std::string nm, ar;
            const std::string key = line_key(nm, ar);
            if (nm != prevName || ar != prevArray) {
                prevName = nm;
                prevArray = ar;
                selected = str_util::equal_trimmed(key, sLineKey);
            }
        }
        if (!selected) return true;
        if (was_new) ivx_data::ivx_from_md(cf);
        return avg_read_data(cf, fp, S, d, report) >= 0;
    });
    cf.iTemUnit = 2;
    cf.TemUnits = ivx_data::STEMUNIT[1];
    report({{std::to_string(cf.NTrn) + " data transients have been read from avg file"}, log_file::channel::log});

    const bool vector = fp.iSurveyArray == 1 || fp.iSurveyArray == 2;
    // A window that no line gave a value: missing and skipped, with the
    // components that named it.
    auto without_value = [](ivx_data::trn_rec& h, std::size_t wi, const std::array<cell, 3>& cells, bool all) {
        for (std::size_t j = 0; j < 3; ++j) h.INVWGT[wi][j] = (all || j == 2) && cells[j].named ? 1 : 0;
        h.FNVOBS[wi] = fMiss;
        h.FNVERR[wi] = 1.0f + 1000.0f;
    };
    for (int32_t n = 0; n < cf.NTrn && static_cast<std::size_t>(n) < S.work.size(); ++n) {
        auto& h = cf.hTrn[static_cast<std::size_t>(n)];
        for (int32_t i = 0; i < h.NTW; ++i) {
            const auto wi = static_cast<std::size_t>(i);
            const auto& cells = S.work[static_cast<std::size_t>(n)][wi];
            if (vector) {
                float sum = 0, Vs = 0;
                int32_t cnt = 0;
                bool skip = false;
                for (std::size_t j = 0; j < 3; ++j) {
                    if (!(cells[j].cmp > missing_value::FSET_ABOVE)) {
                        h.INVWGT[wi][j] = 0;
                        continue;
                    }
                    h.INVWGT[wi][j] = 1;
                    sum += cells[j].cmp * cells[j].cmp;
                    Vs += cells[j].var;
                    ++cnt;
                    skip = skip || cells[j].skip;
                }
                if (cnt == 0) {
                    without_value(h, wi, cells, true);
                    continue;
                }
                h.FNVOBS[wi] = std::sqrt(sum);
                h.FNVERR[wi] = percent_error(std::sqrt(Vs / static_cast<float>(cnt)), std::sqrt(sum));
                if (skip) h.FNVERR[wi] += 1000.0f;
            } else {
                h.INVWGT[wi] = {0, 0, 0};
                const cell& z = cells[2];
                if (!(z.cmp > missing_value::FSET_ABOVE)) {
                    if (z.named) without_value(h, wi, cells, false);
                    continue;
                }
                h.INVWGT[wi][2] = 1;
                h.FNVOBS[wi] = z.cmp;
                h.FNVERR[wi] = percent_error(std::sqrt(z.var), std::sqrt(z.cmp * z.cmp));
                if (z.skip) h.FNVERR[wi] += 1000.0f;
            }
        }
    }
    S.work.clear();
    return cf.NTrn == 0 ? 1 : 0;
}


}  // namespace avg_file
