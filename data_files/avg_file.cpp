#include "data_files/avg_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "common/file_util.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "inversion_files/ivx_data.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace avg_file {

const std::array<std::string_view, NVAR> CID{
    "SKIP",     "TX.VKRSTN", "RX.VKRSTN", "RX.CMP",    "TX.FREQ",  "TX.AMP",
    "TWIN.INDEX", "TWIN.CENTER", "TWIN.BEG", "TWIN.END", "DBDT.MAG", "DBDT.ERR",
    "DBDT.%ERR", "DBDT.WGT", "ARES.MAG", "DEPTH.IMAGE", "B.MAG"};

const std::array<str_util::alias_row, 31> CALIASAVG{{
    {"%MAG", "DBDT.%ERR"},
    {"AMP", "TX.AMP"},
    {"AMPS", "TX.AMP"},
    {"BMAG", "B.MAG"},
    {"CMP", "RX.CMP"},
    {"DEPTH", "DEPTH.IMAGE"},
    {"E.%ERR", "DBDT.%ERR"},
    {"E.ERR", "DBDT.ERR"},
    {"E.MAG", "DBDT.MAG"},
    {"E.WGT", "DBDT.WGT"},
    {"EFIELD.ERR", "DBDT.ERR"},
    {"EFIELD.MAG", "DBDT.MAG"},
    {"EFIELD.WGT", "DBDT.WGT"},
    {"FREQ", "TX.FREQ"},
    {"MAGNITUDE", "DBDT.MAG"},
    {"RAMPAPPRES", "ARES.MAG"},
    {"REF.%ERR", "DBDT.%ERR"},
    {"REF.ERR", "DBDT.ERR"},
    {"REF.MAG", "DBDT.MAG"},
    {"REF.WGT", "DBDT.WGT"},
    {"RESISTIVITY", "ARES.MAG"},
    {"SKP", "SKIP"},
    {"STATION", "RX.VKRSTN"},
    {"TIME", "TWIN.CENTER"},
    {"TX", "TX.VKRSTN"},
    {"TX-COORD", "TX.VKRSTN"},
    {"TXAMP.%ERR", "DBDT.%ERR"},
    {"TXAMP.ERR", "DBDT.ERR"},
    {"TXAMP.MAG", "DBDT.MAG"},
    {"TXAMP.WGT", "DBDT.WGT"},
    {"WIN", "TWIN.INDEX"},
}};

namespace {

constexpr float fMiss = -1.0E32f;
constexpr double dMiss = -1.0E32;
constexpr std::size_t kMXTW = 128;
enum var { SKIP = 1, TXSTN, RXSTN, CMP, FREQ, AMP, TWIN, CENTER, BEG, END, MAG, ERR, PERR, WGT, ARES, DEPTH, BMAG };

bool unset(double v) { return !(v > -9.9E31); }

// One data line's values.
struct values {
    int32_t skip = 2;
    double tx = dMiss, rx = dMiss;
    std::string cmp;
    float freq = 0, amp = 0, centre = fMiss, beg = fMiss, end = fMiss, mag = fMiss, err = fMiss,
          perr = 1.0f, wgt = 1.0f, other = fMiss;
};

// The remembered values of the two data routines; each pass starts them
// afresh, so a new count or read never continues the last file's transient.
struct count_state {
    int32_t cmp = 0;
    double tx = dMiss, rx = dMiss;
    float centre = fMiss;
} counted;
struct read_state {
    double tx = dMiss, rx = dMiss;
    float centre = fMiss;
    int32_t record = 0;
} reading;

// Work arrays of the read pass: [record][window][component].
struct cell {
    float cmp = fMiss, var = fMiss, wgt = fMiss;
    bool skip = false;
    bool named = false;  // a line gave the window without a value
};
std::vector<std::array<std::array<cell, 3>, kMXTW>> work;

// The metadata records as the count pass met them, for the read pass.
struct md_snapshot {
    mdd_data::Job_MD job;
    mdd_data::Survey_MD survey;
    mdd_data::Unit_MD unit;
    mdd_data::Grid_MD grid;
    mdd_data::Line_MD line;
    mdd_data::Stn_MD stn;
    mdd_data::Vkr_MD vkr;
    mdd_data::Gps_MD gps;
    mdd_data::Tx_MD tx;
    mdd_data::Rx_MD rx;
    mdd_data::Ch_MD ch;
};
std::optional<md_snapshot> saved;

void save_md() {
    using namespace mdp_data;
    saved = md_snapshot{MdJob, MdSurvey, MdUnit, MdGrid, MdLine, MdStn, MdVkr, MdGps, MdTx, MdRx, MdChn};
}
void restore_md() {
    using namespace mdp_data;
    if (!saved) return;
    MdJob = saved->job, MdSurvey = saved->survey, MdUnit = saved->unit, MdGrid = saved->grid;
    MdLine = saved->line, MdStn = saved->stn, MdVkr = saved->vkr, MdGps = saved->gps;
    MdTx = saved->tx, MdRx = saved->rx, MdChn = saved->ch;
}

void drop(std::string_view first, int32_t iLine, std::string_view line) {
    log_file::sError[0] = std::string(first) + std::to_string(iLine);
    log_file::sError[1] = str_util::cut(line, 128);
    log_file::sError[2] = "Dropping this data record.";
    log_file::logerr_file(3);
}

// Fields of a data line into the variables the routine uses (count: 2, 3, 4, 8).
values read_values(std::string_view line, int32_t iLine, const column_maps& m, bool all) {
    std::vector<std::string> f;
    int32_t nfc = 0;
    str_util::str_parse_fld(line, MCOL, nfc, f);  // numbers from the whole field text
    std::array<int32_t, NVAR + 1> kfc{};
    for (int32_t j = 1; j <= nfc && static_cast<std::size_t>(j) <= m.JCOL.size(); ++j)
        if (m.JCOL[static_cast<std::size_t>(j - 1)] > 0) kfc[static_cast<std::size_t>(m.JCOL[static_cast<std::size_t>(j - 1)])] = j;
    values v;
    v.tx = mdp_data::MdTx.dVkrStn;
    v.rx = mdp_data::MdRx.dVkrStn;
    v.cmp = str_util::cut(mdp_data::MdRx.sCmp, 4);
    v.freq = mdp_data::MdTx.fFreq;
    v.amp = mdp_data::MdTx.fAmp;
    const std::string rec(line);
    auto fld = [&](int var) -> std::optional<std::pair<std::string, std::string>> {
        const int32_t j = kfc[static_cast<std::size_t>(var)];
        if (j == 0) return std::nullopt;
        const std::string label = static_cast<std::size_t>(j) <= m.SLABEL.size() ? m.SLABEL[static_cast<std::size_t>(j - 1)] : std::string();
        return std::make_pair(f[static_cast<std::size_t>(j - 1)], label);
    };
    int32_t st = 0;
    auto r8 = [&](int var, double blank, double& out) {
        if (auto p = fld(var)) str_util::fld_to_r8(iLine, rec, p->first, p->second, blank, out, st);
    };
    auto r4 = [&](int var, float blank, float& out) {
        if (auto p = fld(var)) str_util::fld_to_r4(iLine, rec, p->first, p->second, blank, out, st);
    };
    r8(TXSTN, dMiss, v.tx);
    r8(RXSTN, dMiss, v.rx);
    if (auto p = fld(CMP)) v.cmp = str_util::cut(p->first, 4);
    r4(CENTER, fMiss, v.centre);
    if (!all) return v;
    if (auto p = fld(SKIP)) str_util::fld_to_i4(iLine, rec, p->first, p->second, 2, v.skip, st);
    r4(FREQ, 0.0f, v.freq);
    r4(AMP, fMiss, v.amp);
    r4(BEG, fMiss, v.beg);
    r4(END, fMiss, v.end);
    // A magnitude given as "*", blank or unreadable is missing, not zero.
    r4(MAG, fMiss, v.mag);
    // An empty error field is no error given: the percent column or 1 % decide.
    r4(ERR, fMiss, v.err);
    r4(PERR, 0.0f, v.perr);
    r4(WGT, 0.0f, v.wgt);
    for (int var : {ARES, DEPTH, BMAG}) r4(var, 0.0f, v.other);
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


std::string file_name(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return std::string(str_util::trim_right(str_util::cut(path.substr(p > 0 ? p - 1 : 0), 64)));
}

void label_line(const std::string& rec, int32_t iLine, column_maps& maps, bool& usable, bool& newkey) {
    int32_t st = 0;
    avg_read_labels(rec, maps, st);
    if (st == 0) {
        usable = true;
        newkey = true;
        return;
    }
    usable = false;
    log_file::logtext("Missing critical columns, skipping data section beginning at line " + std::to_string(iLine));
    log_file::logtext(rec);
}

}  // namespace

line_class avg_line_class(std::string& rec) {
    if (rec.size() > 256) rec.resize(256);
    if (str_util::len_trim(rec) < 3) return line_class::skip;
    const auto first = rec.find_first_not_of(' ');
    rec.erase(0, first);
    if (rec[0] == '$' || (rec.size() > 1 && rec[1] == '$')) return line_class::record;
    if (rec[0] == '\\' || rec[0] == '/' || rec[0] == '!' || rec[0] == '"') return line_class::comment;
    const auto c = static_cast<unsigned char>(rec[0]);
    if (c >= 65 && c <= 122) return line_class::label;
    return line_class::data;
}

namespace {

// Reads up to the next data line under usable column labels, taking the
// metadata records and label lines on the way: false at the end of the file.
// newkey is set by every metadata record and every usable label line.
bool next_data_line(std::istream& in, std::string& rec, int32_t& iLine, column_maps& maps, bool& usable,
                    bool& newkey) {
    while (in && (++iLine, record_reader::read_record(in, rec))) {
        switch (avg_line_class(rec)) {
            case line_class::skip:
            case line_class::comment: continue;
            case line_class::record: {
                newkey = true;
                int32_t st = 0;
                mdp_data::mdp_from_mde(iLine, rec, 2, st);
                continue;
            }
            case line_class::label: label_line(rec, iLine, maps, usable, newkey); continue;
            case line_class::data: break;
        }
        if (usable) return true;
    }
    return false;
}

}  // namespace

void avg_read_labels(std::string_view SRECORD, column_maps& m, int32_t& status) {
    int32_t nfld = 0, istat = 0;
    str_util::str_column_labels_alias_list(SRECORD, false, true, static_cast<int32_t>(CALIASAVG.size()),
                                           CALIASAVG, NVAR, CID, m.KCOL, MCOL, nfld, m.JCOL,
                                           m.SLABEL, istat, 16);
    status = 0;
    std::vector<std::string> lines;
    for (int var : {CENTER, MAG})
        if (m.KCOL[static_cast<std::size_t>(var - 1)] == 0)
            lines.push_back("AVG_Read_Labels.WARNING: Could not find required column " +
                            std::string(CID[static_cast<std::size_t>(var - 1)]));
    if (lines.empty()) return;
    lines.push_back(str_util::cut("In: " + std::string(SRECORD), 128));
    for (std::size_t i = 0; i < lines.size(); ++i) log_file::sError[i] = lines[i];
    log_file::logerr(static_cast<int32_t>(lines.size()));
    status = 1;
}

void avg_count_data(std::string_view SRECORD, int32_t iLine, const column_maps& maps,
                    bool& bNewStn, int32_t& iRxCmp, int32_t& status) {
    bNewStn = false;
    status = 0;
    auto dropped = [&](std::string_view why) {
        drop(why, iLine, SRECORD);
        status = 1;
    };
    const values v = read_values(SRECORD, iLine, maps, false);
    if (unset(v.tx)) return dropped("AVG_File_Input.ERROR: Tx.VkrStn undefined for record ");
    if (unset(v.rx)) return dropped("AVG_File_Input.ERROR: Rx.VkrStn undefined for record ");
    if (unset(v.centre)) return dropped("AVG_File_Input.ERROR: TWIN.Center < -1.0E32 on record ");
    // No component named: the one before, z for the first.
    if (const auto idx = component(v.cmp, "CH.Cmp")) iRxCmp = (*idx - 1) % 3 + 1;
    else if (iRxCmp < 1 || iRxCmp > 3) iRxCmp = 3;
    if (iRxCmp != counted.cmp) {
        bNewStn = true;
        // The area of that axis when the metadata give one, else the receiver's.
        const auto& rx = mdp_data::MdRx;
        const float a = rx.fArea[static_cast<std::size_t>(iRxCmp - 1)];
        tmp_data::fRxArea[static_cast<std::size_t>(iRxCmp - 1)] = a > 0.0f ? a : rx.fArea0;
        counted.cmp = iRxCmp;
    }
    if (moved(counted.tx, v.tx)) bNewStn = true, counted.tx = v.tx;
    if (moved(counted.rx, v.rx)) bNewStn = true, counted.rx = v.rx;
    if (counted.centre > v.centre) bNewStn = true;
    counted.centre = v.centre;
}

void avg_read_data(std::string_view SRECORD, int32_t iLine, const column_maps& maps, int32_t& status) {
    using namespace ivx_data;
    status = 0;
    auto dropped = [&](std::string_view why) {
        drop(why, iLine, SRECORD);
        status = 1;
    };
    if (NTrn == 0) reading.rx = dMiss;
    const auto area = tmp_data::fRxArea;
    const values v = read_values(SRECORD, iLine, maps, true);
    const auto idx = component(v.cmp, "EM.Cmp");
    if (!idx) return dropped("AVG_Read_Data.ERROR: Rx.Cmp undefined for record ");
    if (*idx < 4 || *idx > 6) return;
    const int32_t k = *idx - 3;
    if (tmp_data::iSurveyArray > 2 && k != 3) return;
    const auto ka = static_cast<std::size_t>(k - 1);
    if (unset(v.tx)) return dropped("AVG_Read_Data.ERROR: Tx.VkrStn undefined for record ");
    if (area[ka] < 0.001f) return dropped("AVG_Read_Data.ERROR: Rx.Area undefined for record ");
    if (unset(v.rx)) return dropped("AVG_Read_Data.ERROR: Rx.VkrStn undefined for record ");
    if (v.freq < 1.0E-6f) return dropped("AVG_Read_Data.ERROR: Tx.Freq < 1.0E-6 on record ");
    if (v.amp < 1.0E-6f) return dropped("AVG_Read_Data.ERROR: Tx.Amp < 1.0E-6 on record ");
    if (unset(v.centre)) return dropped("AVG_Read_Data.ERROR: TWIN.Center < -1.0E32 on record ");
    const bool missing = unset(v.mag);
    const bool skipped = missing || !(v.skip == 2 && v.wgt > 1.0E-5f);
    bool fresh = false;
    if (moved(reading.tx, v.tx)) fresh = true, reading.tx = v.tx;
    if (moved(reading.rx, v.rx)) fresh = true, reading.rx = v.rx;
    if (reading.centre > v.centre) fresh = true;
    reading.centre = v.centre;
    if (fresh || reading.record == 0) {
        const double r = tmp_data::dStnBeg + (v.rx - tmp_data::dStnVkrBeg) * tmp_data::dStnInc / tmp_data::dStnVkrInc;
        const double t = iSurveyType == 1 ? v.tx : tmp_data::dStnBeg + (v.tx - tmp_data::dStnVkrBeg) * tmp_data::dStnInc / tmp_data::dStnVkrInc;
        int32_t pos = 0;
        if (ivx_search_txrx(t, v.freq, r, pos) == 2) {
            log_file::sError[0] = "AVG_Read_Data.ERROR";
            log_file::sError[1] = "More than " + std::to_string(MTrn) + " transients at avg file record " + std::to_string(iLine);
            log_file::sError[2] = str_util::cut(SRECORD, 128);
            log_file::logerr(3);
            status = -1;
            return;
        }
        reading.record = pos;
        TxRamp = mdp_data::MdTx.fRamp;
        TxFreq = v.freq;
        RxArea = area[2];
        auto& h = hTrn[static_cast<std::size_t>(pos - 1)];
        h.DSRX = r;
        h.DXRX = mdp_data::MdRx.dUTMC[0];
        h.DYRX = mdp_data::MdRx.dUTMC[1];
        h.DZRX = mdp_data::MdRx.dUTMC[2];
        h.DRXSTN = r;
        h.DTXSTN = t;
        h.FTXFREQ = v.freq;
        h.FTXRAMP = mdp_data::MdTx.fRamp;
    }
    auto& h = hTrn[static_cast<std::size_t>(reading.record - 1)];
    int32_t w = 0, st = 0;
    list_util::list_append_r4(v.centre, h.NTW, h.FTWC, w, st);
    if (st == 2) {
        drop("AVG_Read_Data.ERROR: More than 128 windows for record ", iLine, SRECORD);
        status = 1;
        return;
    }
    const auto wi = static_cast<std::size_t>(w - 1);
    h.FTWC[wi] = v.centre;
    // A width needs both ends; without them the centres give it later.
    if (!unset(v.beg) && !unset(v.end)) h.FTWW[wi] = v.end - v.beg;
    cell& c = work[static_cast<std::size_t>(reading.record - 1)][wi][ka];
    if (missing) {
        // The window stays, skipped and without a value, unless another
        // line of it has one.
        c.named = true;
        return;
    }
    const float V = 1000.0f * v.mag / area[ka];
    const float err = v.err < 0.0f ? v.mag * 0.01f * std::max(0.1f, v.perr) : v.err;
    const float E = 1000.0f * err / area[ka];
    float W = 1.0f / (E * E + 1.0E-4f);
    if (skipped) W *= 1.0E-10f;
    if (c.cmp > -9.9E31f) {
        const float S = c.wgt + W;
        c.cmp = (c.cmp * c.wgt + W * V) / S;
        c.var = (c.var * c.wgt + W * E * E) / S;
        c.wgt = S;
        c.skip = c.skip && skipped;
    } else {
        c = {V, E * E, W, skipped, c.named};
    }
}

void avg_count(const std::string& sFile, int32_t& status) {
    status = 0;
    int32_t ierr = 0;
    tmp_data::linelist_initialize(ierr);
    counted = count_state{};
    if (!file_util::file_exists(sFile)) {
        status = 1;
        return;
    }
    save_md();
    const std::string name = file_name(sFile);
    log_file::logtext(" ");
    log_file::logtext("Counting TEM data in file");
    log_file::logtext(sFile);
    std::ifstream in(sFile, std::ios::binary);
    column_maps maps;
    bool usable = false, newkey = false, full_reported = false;
    std::string prevName = "!@&#%^$*()", prevArray = "$%*&";
    int32_t entry = 0, total = 0, cmp = 0, iLine = 0;
    std::string rec;
    while (next_data_line(in, rec, iLine, maps, usable, newkey)) {
        if (newkey) {
            newkey = false;
            std::string nm, ar;
            const std::string key = line_key(nm, ar);
            if (nm != prevName || ar != prevArray) {
                prevName = nm;
                prevArray = ar;
                int32_t pos = 0, st = 0;
                list_util::list_append_sn(key, tmp_data::NLineList, tmp_data::CLineList, pos, st, 16);
                if (st == 2) {
                    if (!full_reported) {
                        log_file::sError[0] = "WARNING: More than 32 survey lines in " + name + "; further lines are ignored.";
                        log_file::logerr(1);
                    }
                    full_reported = true;
                    entry = 0;
                } else {
                    entry = pos;
                    auto& e = tmp_data::hLineList[static_cast<std::size_t>(pos - 1)];
                    e.sLineName = nm;
                    e.iSurveyArray = mdp_data::MdSurvey.iTemArray;
                }
            }
        }
        if (entry == 0) continue;  // a line beyond the list's 32
        bool fresh = false;
        int32_t st = 0;
        avg_count_data(rec, iLine, maps, fresh, cmp, st);
        if (st == 0 && fresh) {
            ++total;
            ++tmp_data::hLineList[static_cast<std::size_t>(entry - 1)].nhtrn[static_cast<std::size_t>(cmp - 1)];
        }
    }
    const std::string found = "Found " + std::to_string(tmp_data::NLineList) + " lines and " + std::to_string(total) + " TEM transients.";
    if (tmp_data::NLineList > 0 && total > 0) {
        log_file::logtext(found);
    } else {
        log_file::sError[0] = "AVG_Count.WARNING: found no TEM data";
        log_file::sError[1] = found;
        log_file::logerr(2);
        status = 1;
    }
    tmp_data::iSurveyArray = mdp_data::MdSurvey.iTemArray;
    tmp_data::dStnVkrBeg = mdp_data::MdStn.dStnVkrBeg;
    tmp_data::dStnVkrInc = mdp_data::MdStn.dStnVkrInc;
    tmp_data::dStnBeg = mdp_data::MdStn.dStnBeg;
    tmp_data::dStnInc = mdp_data::MdStn.dStnInc;
}

void avg_read(const std::string& sFile, std::string_view sLineKey, int32_t& status) {
    using namespace ivx_data;
    status = 0;
    NTrn = 0;
    reading = read_state{};
    if (!file_util::file_exists(sFile)) {
        status = 1;
        return;
    }
    // Both passes meet the same metadata records in the same order.
    restore_md();
    log_file::logtext(" ");
    log_file::logtext("Reading TEM data from file");
    log_file::logtext(sFile);
    std::ifstream in(sFile, std::ios::binary);
    work.assign(static_cast<std::size_t>(std::max(MTrn, 0)), {});
    column_maps maps;
    bool usable = false, newkey = false, selected = false;
    std::string prevName = "0**%%$$@@{{}}", prevArray = "$%*&";
    int32_t iLine = 0;
    std::string rec;
    while (next_data_line(in, rec, iLine, maps, usable, newkey)) {
        const bool was_new = newkey;
        if (newkey) {
            newkey = false;
            std::string nm, ar;
            const std::string key = line_key(nm, ar);
            if (nm != prevName || ar != prevArray) {
                prevName = nm;
                prevArray = ar;
                selected = str_util::equal_trimmed(key, sLineKey);
            }
        }
        if (!selected) continue;
        if (was_new) ivx_from_md();
        int32_t st = 0;
        avg_read_data(rec, iLine, maps, st);
        if (st < 0) break;
    }
    iTemUnit = 2;
    TemUnits = STEMUNIT[1];
    log_file::logtext(std::to_string(NTrn) + " data transients have been read from avg file");
    status = NTrn == 0 ? 1 : 0;

    const bool vector = tmp_data::iSurveyArray == 1 || tmp_data::iSurveyArray == 2;
    // A window that no line gave a value: missing and skipped, with the
    // components that named it.
    auto without_value = [](ivx_data::trn_rec& h, std::size_t wi, const std::array<cell, 3>& cells, bool all) {
        for (std::size_t j = 0; j < 3; ++j) h.INVWGT[wi][j] = (all || j == 2) && cells[j].named ? 1 : 0;
        h.FNVOBS[wi] = fMiss;
        h.FNVERR[wi] = 1.0f + 1000.0f;
    };
    for (int32_t n = 0; n < NTrn && static_cast<std::size_t>(n) < work.size(); ++n) {
        auto& h = hTrn[static_cast<std::size_t>(n)];
        for (int32_t i = 0; i < h.NTW; ++i) {
            const auto wi = static_cast<std::size_t>(i);
            const auto& cells = work[static_cast<std::size_t>(n)][wi];
            if (vector) {
                float S = 0, Vs = 0;
                int32_t cnt = 0;
                bool skip = false;
                for (std::size_t j = 0; j < 3; ++j) {
                    if (!(cells[j].cmp > -9.9E31f)) {
                        h.INVWGT[wi][j] = 0;
                        continue;
                    }
                    h.INVWGT[wi][j] = 1;
                    S += cells[j].cmp * cells[j].cmp;
                    Vs += cells[j].var;
                    ++cnt;
                    skip = skip || cells[j].skip;
                }
                if (cnt == 0) {
                    without_value(h, wi, cells, true);
                    continue;
                }
                h.FNVOBS[wi] = std::sqrt(S);
                h.FNVERR[wi] = std::clamp(100.0f * std::sqrt(Vs / static_cast<float>(cnt)) / std::sqrt(S + 1.0E-4f), 1.0f, 500.0f);
                if (skip) h.FNVERR[wi] += 1000.0f;
            } else {
                h.INVWGT[wi] = {0, 0, 0};
                const cell& z = cells[2];
                if (!(z.cmp > -9.9E31f)) {
                    if (z.named) without_value(h, wi, cells, false);
                    continue;
                }
                h.INVWGT[wi][2] = 1;
                h.FNVOBS[wi] = z.cmp;
                h.FNVERR[wi] = std::clamp(100.0f * std::sqrt(z.var) / std::sqrt(z.cmp * z.cmp + 1.0E-4f), 1.0f, 500.0f);
                if (z.skip) h.FNVERR[wi] += 1000.0f;
            }
        }
    }
    work.clear();
}

void reset() {
    counted = count_state{};
    reading = read_state{};
    work.clear();
    saved.reset();
}

}  // namespace avg_file
