// The AMIRA writer. A set's .chn and .tem are assembled in memory and put in
// place together, the .chn first: a .chn that cannot be written stops its
// .tem, so no .tem ever names a time-window file that is not there.
#include "review_app/amr_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "review_plots/txw_file.h"

namespace review_app::amr_file {

namespace {

std::string r4(float v, std::string_view f) { return str_util::str_write_r4(v, f); }
std::string r8(double v, std::string_view f) { return str_util::str_write_r8(v, f); }
std::string xyz(double v) { return str_util::str_write_xyzr8(v); }

std::string short_name(const std::string& s) { return str_util::cut(std::filesystem::path(s).filename().string(), 64); }

void err(std::vector<std::string> lines) { log_file::logerr(static_cast<int32_t>(lines.size()), lines); }

// Two 4-byte values differ when they are further apart than 100 spacings of
// 4-byte reals at the reference.
bool changed(float v, float ref) {
    // The gap is the distance to the next larger 4-byte real. At a reference of 1.0 it is about
    // 1.19E-7, so a difference counts above about 1.19E-5. A NaN makes the comparison false and is
    // taken as unchanged.
    const float gap = std::nextafter(std::abs(ref), INFINITY) - std::abs(ref);
    return std::abs(v - ref) > 100.0f * gap;
}

// A field followed by blanks up to max(minimum width, length + 1).
void put(std::string& sLine, const std::string& sText, std::size_t nMin) {
    // The text is cut to 16 characters, then padded. One letter with a minimum of 10 gets nine
    // blanks; 9 characters with a minimum of 9 get one, so the field grows to 10. Later fields
    // then shift right but stay separated by a blank.
    const std::string s = str_util::cut(sText, 16);
    sLine += s;
    sLine.append(std::max(nMin, s.size() + 1) - s.size(), ' ');
}

// The stem of a name: up to its extension's ".".
std::string stem_of(const std::string& s) {
    // The extension's length is taken off the given string, so the directories keep their
    // spelling. a/run.old.tem gives a/run.old.
    const std::filesystem::path p(s);
    return p.has_extension() ? s.substr(0, s.size() - p.extension().string().size()) : s;
}

}  // namespace

void amr_twcfg_list(review_plots::review_store& rs, twcfg_list& sets, int32_t& iError) {
    auto& tmd = rs.tmd_data;
    iError = 0;
    sets = twcfg_list{};
    // These names refer to the members of sets, so writing to them fills the caller's list. The
    // reset above has to come first, or a reused list would keep its old count when there are no
    // transients.
    auto& [NTWCfgList, iTWCfgList] = sets;
    if (tmd.NTrn >= 1) {
        iTWCfgList[0] = tmd.hTrn[0].iTWCfg;
        NTWCfgList = 1;
        // iCurrent is the previous transient's set, and a run of equal numbers is passed over
        // without searching the list. Numbers 2, 2, 5, 2 give the list 2, 5: the last 2 differs
        // from its neighbour but is found in the list.
        int32_t iCurrent = iTWCfgList[0];
        for (int32_t i = 2; i <= tmd.NTrn; ++i) {
            const int32_t k = tmd.hTrn[static_cast<std::size_t>(i - 1)].iTWCfg;
            if (k == iCurrent) continue;
            iCurrent = k;
            if (std::find(iTWCfgList.begin(), iTWCfgList.begin() + NTWCfgList, k) != iTWCfgList.begin() + NTWCfgList)
                continue;
            // The list is full and a further set has turned up. iError stays 0, so amr_write goes
            // on with the sets already listed, and transients of other sets are left out.
            if (NTWCfgList == MTWCfgList) {
                err({"AMR_TWCfg_List.WARNING:",
                     "More than " + std::to_string(MTWCfgList) + " distinct time-window sets at transient " +
                         std::to_string(i) + "/" + std::to_string(tmd.NTrn),
                     "Will not write remaining data to Amira format output files."});
                break;
            }
            iTWCfgList[static_cast<std::size_t>(NTWCfgList++)] = k;
        }
    }
    log_file::logtext("Found " + std::to_string(NTWCfgList) + " distinct time-window sets.");
}

// Builds the channel file's text without touching the disk, so that amr_write can put it in place
// together with its .tem. A window from 0.1 to 0.3 is written as centre 0.2 and width 0.2. Both
// arrays must hold at least NTW values.
std::string amr_chn_text(int32_t NTW, const float* fTWBeg, const float* fTWEnd) {
    std::string o = "Kelto VKR delay times w.r.t. end of Tx ramp (msec).\n";
    o += "NUMTIMES:" + str_util::str_write_i4(NTW) + "\n";
    auto col16 = [](std::string a, const std::string& b) {
        if (a.size() < 15) a.resize(15, ' ');
        return a + b + "\n";
    };
    o += col16("DELAY", "WIDTHS");
    for (int32_t j = 0; j < NTW; ++j)
        o += col16(r4(0.5f * (fTWBeg[j] + fTWEnd[j]), "(1P,G12.4E1)"), r4(fTWEnd[j] - fTWBeg[j], "(1P,G12.4E1)"));
    return o;
}

void amr_write_chn(const std::string& sChnFile, int32_t NTW, const float* fTWBeg, const float* fTWEnd,
                   int32_t& iError) {
    iError = 0;
    log_file::logtext(" ");
    log_file::logtext("Writing time-window values to " + short_name(sChnFile));
    std::string sError;
    if (file_rewrite::rewrite_file(sChnFile, amr_chn_text(NTW, fTWBeg, fTWEnd), sError) != 0) {
        err({"Error opening file", str_util::cut(sChnFile, 128), sError});
        iError = 1;
        return;
    }
    log_file::logtext(std::to_string(NTW) + " time-window values written to " + short_name(sChnFile));
}

namespace {

// The names of a set's pair. An existing pair is asked about as one: Yes
// writes over it, No asks for another .tem name (its .chn follows it),
// Cancel writes nothing; false then.
bool choose_pair(std::string& sTemFile, std::string& sChnFile) {
    bool bAsk = file_util::file_exists(sTemFile) || file_util::file_exists(sChnFile);
    while (bAsk) {
        const std::string sExisting = file_util::file_exists(sTemFile) ? sTemFile : sChnFile;
        kit::WMessageBox(kit::box_yes_no_cancel, kit::icon_attention, 1,
                         str_util::cut(short_name(sExisting) + " already exists, do you want to overwrite it?", 128),
                         "File already exists");
        const int answer = kit::WInfoDialog(kit::ExitButtonCommon);
        // Answer 1 keeps the names and 2 goes on to the file selector; other answers give up the
        // whole write, not just this set.
        if (answer == 1) break;
        if (answer != 2) return false;
        std::string sNew = sTemFile;
        kit::WSelectFile("TEM AMRIA file output|*.tem|", 11, sNew, "Select name for AMIRA file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) == 0 || sNew.empty()) return false;
        sTemFile = sNew;
        // The .chn is named after the new .tem so that the pair shares a stem; the caller puts
        // this name into the .tem's header.
        sChnFile = stem_of(sNew) + ".chn";
        // The selector has asked about the .tem; only its .chn is left.
        bAsk = file_util::file_exists(sChnFile);
    }
    return true;
}

// A window set's transients: how many, and the reference (the first with
// the largest window count), whose windows the set's files give.
struct window_set {
    int32_t iSet = 0;
    int32_t nInSet = 0;
    int32_t NTW = 0;
    // Points into the store's hTrn and owns nothing, so the transients must stay where they are
    // while a window_set is in use. It is null when no transient belongs to the set, which has to
    // be tested before it is read.
    const tmd_data::Trn* ref = nullptr;
};
window_set set_of(review_plots::review_store& rs, int32_t iSet) {
    auto& tmd = rs.tmd_data;
    window_set ws;
    ws.iSet = iSet;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
        if (t.iTWCfg != iSet) continue;
        ++ws.nInSet;
        // The strict comparison keeps the first of equals: window counts 20, 25, 25 choose the
        // second transient. The null test lets a transient with no windows still become the
        // reference.
        if (ws.ref == nullptr || t.NTW > ws.NTW) {
            ws.ref = &t;
            ws.NTW = t.NTW;
        }
    }
    return ws;
}

constexpr std::array<std::string_view, 4> kConfig{"CONFIG:FIXEDLOOP", "CONFIG:INOUT", "CONFIG:INLOOP",
                                                  "CONFIG:COINCIDENT"};

// The loop's corners (fixed loop): the loop file's wire, else the sides
// about the centre.
std::vector<std::array<double, 2>> loop_vertices(review_plots::review_store& rs, const tmd_data::TemSurvey& s) {
    std::vector<std::array<double, 2>> v;  // east, north
    const auto& txw = rs.txw_file;
    // Only the first loop of the file is used. The test for an empty hTxw guards that access even
    // when the count is positive.
    if (txw.NTxw > 0 && s.bTxwFile && !txw.hTxw.empty()) {
        const auto& w = txw.hTxw[0];
        for (int32_t k = 0; k < w.NTxUTMV; ++k)
            v.push_back({w.dTxUTMV[static_cast<std::size_t>(k)][0], w.dTxUTMV[static_cast<std::size_t>(k)][1]});
        return v;
    }
    int32_t n = 0, e = 0;
    // Room for four corners as pairs of offsets from the loop centre: f[0] and f[1] belong to the
    // first corner, f[2] and f[3] to the second. Adding them to the 8-byte centre gives map
    // coordinates.
    std::array<float, 8> f{};
    tmd_data::tmd_get_ftxxyv(s.fTxLength, s.fTxHPR[0], s.iLengthUnit, n, f, e);
    for (int32_t k = 0; k < n; ++k)
        v.push_back({s.dTxXYZC[0] + f[static_cast<std::size_t>(2 * k)], s.dTxXYZC[1] + f[static_cast<std::size_t>(2 * k + 1)]});
    return v;
}

// The keyword lines: type, instrument, units, channel file, delay, base
// frequency, configuration, the receiver area of each axis (from the set's
// first transient of that axis, so that a reader normalises with the area
// measured) and a fixed loop's corners, 64 keywords a line.
std::string keyword_lines(review_plots::review_store& rs, const window_set& ws, const std::string& sChnFile) {
    auto& tmd = rs.tmd_data;
    const auto& s = tmd.hTemSurvey;
    // The ramp is held in microseconds and written in milliseconds, so 250 becomes 0.25. Delay and
    // frequency come from the reference transient alone, so ws.ref must not be null here.
    std::vector<std::string> kw{"DATATYPE:TEM", "INSTRUMENT:KELTO", "UNITS:(uV/A)",
                                "CHANNELFILE:" + str_util::cut(short_name(sChnFile), 52),
                                "INITDELAY:" + r4(ws.ref->fTxRamp * 0.001f, "(F0.6)"),
                                "BASEFREQ:" + r4(ws.ref->fTxFreq, "(1P,G14.4E1)")};
    kw.emplace_back(s.iTemArray >= 1 && s.iTemArray <= 4 ? kConfig[static_cast<std::size_t>(s.iTemArray - 1)]
                                                         : kConfig[0]);
    kw.emplace_back("F:U");
    for (int32_t ax = 1; ax <= 3; ++ax) {
        for (int32_t i = 0; i < tmd.NTrn; ++i) {
            const auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
            // Components are folded in threes onto the axes: 1, 4 and 7 are X, and 5 gives (5 - 1)
            // % 3 + 1 = 2, which is Y. An axis with no transient in the set gets no keyword.
            if (t.iTWCfg != ws.iSet || (t.iRxCmp - 1) % 3 + 1 != ax) continue;
            kw.push_back(std::string("RXAREA") + "XYZ"[ax - 1] + ":" + r4(t.fRxArea, "(ES9.3E1)"));
            break;
        }
    }
    if (s.iTemArray == 1) {
        const auto v = loop_vertices(rs, s);
        for (std::size_t k = 0; k < v.size(); ++k) {
            kw.push_back("LV" + std::to_string(k + 1) + "X:" + xyz(v[k][0]));
            kw.push_back("LV" + std::to_string(k + 1) + "Y:" + xyz(v[k][1]));
        }
    }
    std::string o;
    for (std::size_t k = 0; k < kw.size(); k += 64) {
        std::string l;
        for (std::size_t m = k; m < std::min(kw.size(), k + 64); ++m) l += std::string(str_util::trim_right(kw[m])) + " ";
        o += l + "\n";
    }
    return o;
}

// The job's texts, one "/KEY:" line each that has one.
std::string job_lines(const tmd_data::TemSurvey& s) {
    std::string o;
    const std::pair<std::string_view, const std::string*> jobs[] = {{"/PROJECT:", &s.sJobName},
                                                                    {"/AREA:", &s.sJobArea},
                                                                    {"/JOBFOR:", &s.sJobFor},
                                                                    {"/JOBBY:", &s.sJobBy},
                                                                    {"/DATE:", &s.sJobDate}};
    for (const auto& [key, v] : jobs)
        if (!str_util::trim(*v).empty()) o += std::string(key) + std::string(str_util::trim(*v)) + "\n";
    return o;
}

// The window times of the set (centres, widths, begins, ends), the
// arithmetic centres in fixed columns, and the data's label line.
std::string window_lines(const window_set& ws) {
    const auto& b = ws.ref->fTWBeg;
    const auto& e = ws.ref->fTWEnd;
    std::string o;
    auto times = [&](std::string_view label, auto value) {
        std::string l(label);
        for (int32_t j = 0; j < ws.NTW; ++j) {
            if (j > 0) l += ",";
            l += r4(value(static_cast<std::size_t>(j)), "(1P,G12.4E1)");
        }
        o += l + "\n";
    };
    times("/TIMES(ms)=", [&](std::size_t j) { return 0.5f * (b[j] + e[j]); });
    times("/TIMESWIDTH(ms)=", [&](std::size_t j) { return e[j] - b[j]; });
    times("/TIMESSTART(ms)=", [&](std::size_t j) { return b[j]; });
    times("/TIMESEND(ms)=", [&](std::size_t j) { return e[j]; });
    std::string l = "/ Time-Window Arithmetic Centers=";
    l.resize(115, ' ');
    for (int32_t j = 0; j < ws.NTW; ++j) {
        const float c = 0.5f * (b[static_cast<std::size_t>(j)] + e[static_cast<std::size_t>(j)]);
        l += fortran_format::write("(1P,G11.4E1)", {c}).value_or("***********");
    }
    o += l + "\n";
    // These widths repeat the minimum widths data_line gives to put, in the same order, and the CH
    // columns repeat its 11. They add up to 117 characters before the first channel. A column
    // changed here has to be changed there too, or labels and values part.
    static constexpr std::array<std::pair<std::string_view, std::size_t>, 14> kColumns{
        {{"LOOP", 9}, {"LINE", 9}, {"STN", 9}, {"EAST", 9}, {"NORTH", 9}, {"ELEV", 9}, {"RXAREA", 9},
         {"TXCENX", 9}, {"TXCENY", 9}, {"TXAREA", 9}, {"CUR", 6}, {"RMP", 7}, {"COMPONENT", 10}, {"NCH", 4}}};
    l.clear();
    for (const auto& [label, w] : kColumns) {
        std::string f(label);
        f.resize(std::max(w, f.size()), ' ');
        l += f;
    }
    for (int32_t j = 1; j <= ws.NTW; ++j) {
        std::string f = "CH" + std::to_string(j);
        f.resize(11, ' ');
        l += f;
    }
    return o + l + "\n";
}

// The .tem's header: the program line, keywords, job and window lines.
std::string tem_header(review_plots::review_store& rs, const window_set& ws, const std::string& sChnFile) {
    const auto now = clock_util::now();
    char sDate[16];
    std::snprintf(sDate, sizeof sDate, "%02d/%02d/%02d", now.day, now.month, now.year % 100);
    return "TEM data reviewed with VELTRIS v" + prg::current().sVersn + " on " + sDate + "\n" +
           keyword_lines(rs, ws, sChnFile) + job_lines(rs.tmd_data.hTemSurvey) + window_lines(ws);
}

// A change of ramp or base frequency within the set shifts the windows the
// format takes as one set: the first such change of a write is told.
void warn_changed(const tmd_data::Trn& t, float& fRampChk, float& fFreqChk, int32_t& nWarn) {
    // The reference moves only when a change is found, so small drifts add up against it until
    // they pass the limit. The message is built before the update because it quotes the old value.
    // nWarn is shared with the frequency test below, which keeps a set to one message.
    if (changed(t.fTxRamp, fRampChk)) {
        if (++nWarn == 1)
            err({"WARNING: fTxRamp has changed from " + fortran_format::write("(F0.2)", {fRampChk}).value_or("*") +
                     " to " + fortran_format::write("(F0.2)", {t.fTxRamp}).value_or("*") + " us",
                 "causing a shift in VKR time windows,", "but AMIRA file format assumes a uniform time window set."});
        fRampChk = t.fTxRamp;
    }
    if (changed(t.fTxFreq, fFreqChk)) {
        if (++nWarn == 1)
            err({"WARNING: Tx Frequency has changed from " + fortran_format::write("(G10.4E1)", {fFreqChk}).value_or("*") +
                     " to " + fortran_format::write("(G10.4E1)", {t.fTxFreq}).value_or("*"),
                 "causing a shift in VKR time windows,", "but AMIRA file format assumes a uniform time window set."});
        fFreqChk = t.fTxFreq;
    }
}

// One data line: the transient's place, areas, current, ramp, component and
// its windows' values ("*" for a skipped one).
std::string data_line(review_plots::review_store& rs, const tmd_data::Trn& t, const std::string& sLine, int32_t NTW) {
    const auto& s = rs.tmd_data.hTemSurvey;
    std::string l;
    put(l, xyz(t.dTxStn), 9);
    put(l, sLine, 9);
    put(l, r8(t.dRxStn, "(F12.3)"), 9);
    put(l, xyz(t.dRxXYZ[0]), 9);
    put(l, xyz(t.dRxXYZ[1]), 9);
    put(l, xyz(t.dRxXYZ[2]), 9);
    put(l, r4(t.fRxArea, "(ES9.3E1)"), 9);
    put(l, xyz(t.dTxXYZC[0]), 9);
    put(l, xyz(t.dTxXYZC[1]), 9);
    put(l, r4(s.fTxArea, "(ES9.3E1)"), 9);
    put(l, r4(t.fTxAmp, "(F12.3)"), 6);
    put(l, r4(t.fTxRamp * 0.001f, "(F12.6)"), 7);
    // The clamp keeps the index inside the string for a component number outside 1 to 9. Within
    // that range, 5 gives (5 - 1) % 3 = 1, the letter Y.
    put(l, std::string(1, "XYZ"[static_cast<std::size_t>((std::clamp(t.iRxCmp, 1, 9) - 1) % 3)]), 10);
    put(l, str_util::str_write_i4(t.NTW), 4);
    // The row runs to the set's largest window count rather than the transient's own. With 25 in
    // the set and 20 here, five blank fields of 11 follow the values, while the NCH column still
    // says 20.
    for (int32_t j = 0; j < NTW; ++j) {
        const auto k = static_cast<std::size_t>(j);
        if (j >= t.NTW) put(l, "", 11);
        else put(l, t.bSkip[k] ? " *" : r4(t.fuVmag[k], "(ES10.4E1)"), 11);
    }
    return l + "\n";
}

// The data lines of the set's transients that have a window in use.
std::string data_lines(review_plots::review_store& rs, const window_set& ws) {
    auto& tmd = rs.tmd_data;
    int32_t nWarn = 0;
    float fRampChk = tmd.hTrn[0].fTxRamp, fFreqChk = tmd.hTrn[0].fTxFreq;
    const std::string sLine = str_util::str_squish(tmd.hTemSurvey.sLineName);
    std::string o;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
        if (t.iTWCfg != ws.iSet || t.bSkipTrn) continue;
        warn_changed(t, fRampChk, fFreqChk, nWarn);
        bool bData = false;
        // One unskipped window is enough. With no windows the loop does not run and bData stays
        // false, so the transient gets no line.
        for (int32_t j = 0; j < t.NTW; ++j) bData = bData || !t.bSkip[static_cast<std::size_t>(j)];
        if (bData) o += data_line(rs, t, sLine, ws.NTW);
    }
    return o;
}

}  // namespace

// Goes through the distinct window sets and, for each, settles the names, builds both texts in
// memory and hands them over in one call. A cancel or a failed write ends the run with iError 1;
// pairs put in place for earlier sets remain.
void amr_write(review_plots::review_store& rs, const std::string& sAmrFile, int32_t& iError) {
    auto& tmd = rs.tmd_data;
    iError = 0;
    if (tmd.NTrn < 1) {
        err({"No valid data to save in " + short_name(sAmrFile)});
        iError = 1;
        return;
    }
    twcfg_list sets;
    amr_twcfg_list(rs, sets, iError);
    if (iError != 0) return;
    const auto& [NTWCfgList, iTWCfgList] = sets;
    const std::string sStem = stem_of(sAmrFile);
    for (int32_t jl = 1; jl <= NTWCfgList; ++jl) {
        // A number is added only when there are several sets: one set gives survey.tem, two give
        // survey1.tem and survey2.tem.
        const std::string sNum = NTWCfgList > 1 ? std::to_string(jl) : std::string();
        std::string sTemFile = sStem + sNum + ".tem";
        std::string sChnFile = sStem + sNum + ".chn";
        // The names must be final before the texts are built, because the header carries the name
        // of the .chn.
        if (!choose_pair(sTemFile, sChnFile)) {
            iError = 1;
            return;
        }
        const std::string sFileName = short_name(sTemFile);
        const window_set ws = set_of(rs, iTWCfgList[static_cast<std::size_t>(jl - 1)]);
        if (ws.ref == nullptr) continue;
        const std::string sChn = amr_chn_text(ws.NTW, ws.ref->fTWBeg.data(), ws.ref->fTWEnd.data());
        std::string o = tem_header(rs, ws, sChnFile);
        log_file::logtext(" ");
        log_file::logtext("Writing data to AMIRA-format " + sFileName);
        log_file::logtext("Writing header lines.");
        log_file::logtext("Writing numerical data.");
        o += data_lines(rs, ws);

        int32_t iFailed = 0;
        std::string sError;
        log_file::logtext(" ");
        log_file::logtext("Writing time-window values to " + short_name(sChnFile));
        // The order in this list matters twice: the .chn goes first, and iFailed is read as a
        // position in it, 0 for the .chn and otherwise the .tem.
        if (file_rewrite::rewrite_files({{sChnFile, sChn}, {sTemFile, o}}, iFailed, sError) != 0) {
            const std::string& sBad = iFailed == 0 ? sChnFile : sTemFile;
            err({"Error opening file", str_util::cut(sBad, 128), sError});
            iError = 1;
            return;
        }
        log_file::logtext(std::to_string(ws.NTW) + " time-window values written to " + short_name(sChnFile));
        log_file::logtext(std::to_string(ws.nInSet) + " transients written to " + sFileName);
    }
}

}  // namespace review_app::amr_file
