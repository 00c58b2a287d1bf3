/*
 * Holds a line's transients and survey record in one data object that callers pass to each
 * routine. Survey values move to and from the global Md records through a single copy routine, and
 * tmd_survey_append_md turns the record into key/value text. Keys whose reading failed are noted
 * by tmd_survey_untaken while the file is read, then settled by tmd_survey_untaken_values before
 * the user edits; from then on the append leaves such a key out while its text is unchanged. A
 * separate modal dialog picks one entry from a line list kept in its own data object.
 */
#include "review_plots/tmd_data.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/held_digits.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"

namespace tmd_data {

Trn::Trn() {
    // These window arrays have no initialiser in the struct, so without this fill they would hold
    // indeterminate values. A new float window array has to join the list; bSkip is cleared at its
    // declaration.
    for (auto* a : {&fTWCen, &fTWBeg, &fTWEnd, &fuVmag, &fuVerr, &fuVpct, &fARes, &fDepth, &fBmag, &fYplt})
        a->fill(fMissing);
}

// Replacing the store ends the life of references into hTrn, and a store that had grown goes back
// to MTrnStart slots. sAvgFile and the global Md records are left as they are.
void tmd_initialize(data& tmd, int32_t& iError) {
    iError = 0;
    tmd.hTemSurvey = TemSurvey{};
    tmd.hUntaken.clear();
    tmd.hTrn.assign(static_cast<std::size_t>(MTrnStart), Trn{});
    tmd.NTrn = 0;
}

// Starts from the first member's records, in their order, and keeps those found as identical text
// in each other member. No members give an empty result. With several, sLabels and sFields stay
// empty even when the columns agree.
kept_extras kept_in_common(std::span<const Trn* const> members) {
    kept_extras k;
    if (members.empty()) return k;
    if (members.size() == 1) return members.front()->hKept;
    for (const std::string& r : members.front()->hKept.sRecords) {
        const bool all = std::all_of(members.begin() + 1, members.end(), [&r](const Trn* t) {
            return std::find(t->hKept.sRecords.begin(), t->hKept.sRecords.end(), r) != t->hKept.sRecords.end();
        });
        if (all) k.sRecords.push_back(r);
    }
    return k;
}

// Labels appear in the order first met. Members with A, B and then B, C give "A, B, C".
std::string columns_left_out(std::span<const Trn* const> members) {
    std::vector<std::string> seen;
    std::string out;
    for (const Trn* t : members)
        for (const std::string& l : t->hKept.sLabels) {
            if (std::find(seen.begin(), seen.end(), l) != seen.end()) continue;
            seen.push_back(l);
            out += (out.empty() ? "" : ", ") + l;
        }
    return out;
}

Trn& tmd_add_trn(data& tmd) {
    const auto n = static_cast<std::size_t>(std::max(tmd.NTrn, 0)) + 1;
    // Doubling keeps repeated adding cheap: a full store of 4 slots asked for a fifth grows to
    // max(5, 8) = 8. hTrn.size() is therefore capacity, and NTrn alone tells how many slots are in
    // use.
    if (tmd.hTrn.size() < n) tmd.hTrn.resize(std::max(n, 2 * tmd.hTrn.size()));
    tmd.NTrn = static_cast<int32_t>(n);
    // A slot used before gives nothing of its file to the new transient.
    tmd.hTrn[n - 1].hKept = {};
    return tmd.hTrn[n - 1];
}

void tmd_trns_tw_compare(const Trn& hTrns1, const Trn& hTrns2, bool& bTWMatch) {
    bTWMatch = hTrns1.NTW == hTrns2.NTW;
    // The clamp keeps the index inside the fixed arrays whatever NTW holds. Two transients without
    // windows match, and so do two missing centres, since their difference is zero.
    for (int32_t i = 0; bTWMatch && i < std::clamp(hTrns1.NTW, 0, MXTW); ++i)
        bTWMatch = std::fabs(hTrns1.fTWCen[static_cast<std::size_t>(i)] - hTrns2.fTWCen[static_cast<std::size_t>(i)]) <=
                   0.01f;
}

// Numbers in ascending order, so each earlier transient already has its iTWCfg when a later one
// looks back. Window sets A, A, B, A get 1, 1, 2, 1.
void tmd_trns_set_itwcfg(data& tmd, int32_t& iError) {
    iError = 0;
    if (tmd.NTrn < 1) {
        iError = 1;
        return;
    }
    int32_t nset = 1;
    tmd.hTrn[0].iTWCfg = 1;
    for (int32_t j1 = 1; j1 < tmd.NTrn; ++j1) {
        Trn& t1 = tmd.hTrn[static_cast<std::size_t>(j1)];
        // Numbers start at 1, so -1 equals none of them and the nearest earlier transient is
        // always compared.
        int32_t last = -1;
        bool found = false;
        for (int32_t j2 = j1 - 1; j2 >= 0 && !found; --j2) {
            const Trn& t2 = tmd.hTrn[static_cast<std::size_t>(j2)];
            // In a run of equal numbers only the transient nearest to t1 is compared, which spares
            // long lines a comparison with each member of the run.
            if (t2.iTWCfg == last) continue;
            last = t2.iTWCfg;
            tmd_trns_tw_compare(t1, t2, found);
            if (found) t1.iTWCfg = t2.iTWCfg;
        }
        if (!found) t1.iTWCfg = ++nset;
    }
}

// ---------------------------------------------------------------- metadata

namespace {

bool not_blank(const std::string& s) { return !str_util::is_blank(s); }

// True when at least one element is set: missing values are hugely negative, so the maximum is
// missing only if no element is set. {missing, 0, 5} has maximum 5 and passes.
template <class A>
bool largest_set(const A& a) {
    return is_set(static_cast<double>(*std::max_element(a.begin(), a.end())));
}

// Copies every source value that passes its test; `to_md` picks the direction
// and each test is made on the source.
void copy_survey(TemSurvey& s, bool to_md) {
    auto& job = mdp_data::MdJob;
    // A blank source leaves the target's text alone. The width applies only on the way into the
    // survey record; on the way out the text is copied whole.
    auto text = [&](std::string& sv, std::string& md, std::size_t width) {
        if (to_md) {
            if (not_blank(sv)) md = sv;
        } else if (not_blank(md)) {
            sv = str_util::cut(md, width);
        }
    };
    // A source that fails its test leaves the target unchanged, so a default survives. Arrays are
    // copied whole once one element is set, missing elements included.
    auto when = [&](auto& sv, auto& md, auto test) {
        if (to_md) {
            if (test(sv)) md = sv;
        } else if (test(md)) {
            sv = md;
        }
    };
    const auto positive = [](const auto& v) { return v > 0; };
    const auto set = [](const auto& v) { return is_set(static_cast<double>(v)); };
    const auto any_set = [](const auto& a) { return largest_set(a); };

    text(s.sJobName, job.sName, 128);
    text(s.sJobArea, job.sArea, 128);
    text(s.sJobFor, job.sFor, 128);
    text(s.sJobBy, job.sBy, 128);
    text(s.sJobNumber, job.sNumber, 16);
    text(s.sJobDate, job.sDate, 16);
    when(s.iTemArray, mdp_data::MdSurvey.iTemArray, positive);
    text(s.sLineName, mdp_data::MdLine.sName, 16);
    when(s.dLineNumber, mdp_data::MdLine.dNumber, set);
    when(s.fLineAzimuth, mdp_data::MdLine.fAzimuth, set);
    when(s.NTxTurn, mdp_data::MdTx.NTurn, positive);
    when(s.fTxArea, mdp_data::MdTx.fArea, positive);
    when(s.fTxLength, mdp_data::MdTx.fLength, any_set);
    when(s.dTxXYZC, mdp_data::MdTx.dUTMC, any_set);
    when(s.fTxHPR, mdp_data::MdTx.fHPR, any_set);
    when(s.fRxHPR, mdp_data::MdRx.fHPR, any_set);
    auto& stn = mdp_data::MdStn;
    when(s.dStnBeg, stn.dStnBeg, set);
    when(s.dStnInc, stn.dStnInc, set);
    when(s.dStnVkrBeg, stn.dStnVkrBeg, set);
    when(s.dStnVkrInc, stn.dStnVkrInc, set);
    when(s.dStnLeft, stn.dStnLeft, set);
    when(s.dStnRight, stn.dStnRight, set);
    auto& unit = mdp_data::MdUnit;
    when(s.iLengthUnit, unit.iLength, positive);
    when(s.iTimeUnit, unit.iTime, positive);
    when(s.idBdtUnit, unit.idBdt, positive);
    when(s.iEUnit, unit.iEfield, positive);
    when(s.iBUnit, unit.iBfield, positive);
}

// A text value between double quotes. The ".mde" reader has no escape and
// turns double quotes into blanks, so one inside the value becomes an
// apostrophe; line breaks and other control bytes become blanks.
std::string quoted(const std::string& s) {
    std::string v(str_util::trim_right(s));
    for (char& c : v) {
        if (c == '"') c = '\'';
        else if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    return "\"" + v + "\"";
}

std::string plain(const std::string& s) {
    std::string v(str_util::trim_right(s));
    for (char& c : v)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return v;
}

// Tables are indexed from 1, and an index outside the table is brought to its nearest end: with
// three entries, 0 shows the first and 9 the third.
template <class Table>
std::string display(const Table& t, int32_t i) {
    const auto n = static_cast<int32_t>(t.size());
    return std::string(str_util::trim_right(t[static_cast<std::size_t>(std::clamp(i, 1, n) - 1)]));
}

}  // namespace

void tmd_survey_from_md(data& tmd, int32_t& iError) {
    iError = 0;
    copy_survey(tmd.hTemSurvey, false);
}

void tmd_survey_to_md(data& tmd, int32_t& iError) {
    iError = 0;
    copy_survey(tmd.hTemSurvey, true);
}

void tmd_survey_append_md(const data& tmd, int32_t& NName, std::span<std::string> sName, std::span<std::string> sValue,
                          int32_t& iError, const log_file::report_to& say, std::size_t name_width,
                          std::size_t value_width) {
    iError = 0;
    const auto MName = static_cast<int32_t>(std::min(sName.size(), sValue.size()));
    // 27 is the number of pairs written when each optional one is present, and add makes no check
    // of its own. A new key below means raising this limit, which is tested before anything is
    // written.
    if (NName < 0 || MName - NName < 27) {
        say({{"TMD_to_MdRecords.ERROR: Not enougMd room left in sName(:) & sValue(:) buffers."}});
        iError = -1;
        return;
    }
    const auto& s = tmd.hTemSurvey;
    auto add = [&](std::string_view key, const std::string& value) {
        const std::string k = md_key(key);
        // The comparison uses the full value, before it is cut to value_width, because the noted
        // text was also taken uncut. An entry with bTaken still false holds nothing back.
        for (const untaken_record& u : tmd.hUntaken)
            if (u.bTaken && u.sKey == k && u.sValue == value) return;
        ++NName;
        sName[static_cast<std::size_t>(NName - 1)] = str_util::cut(key, name_width);
        sValue[static_cast<std::size_t>(NName - 1)] = str_util::cut(value, value_width);
    };
    auto r8 = [](double v, std::string_view f) { return str_util::str_write_r8(v, f); };
    // Every digit a 4-byte value holds: a loop side of 156.25 m stays so.
    auto r4 = [](float v, std::string_view f) { return held_digits::compact(v, f); };
    const std::string unit = display(enm_data::sLengthUnit, s.iLengthUnit);

    if (not_blank(s.sJobName)) add("Job.Name", quoted(s.sJobName));
    if (not_blank(s.sJobArea)) add("Job.Area", quoted(s.sJobArea));
    if (not_blank(s.sJobFor)) add("Job.For", quoted(s.sJobFor));
    if (not_blank(s.sJobBy)) add("Job.By", quoted(s.sJobBy));
    if (not_blank(s.sJobNumber)) add("Job.Number", quoted(s.sJobNumber));
    if (not_blank(s.sJobDate)) add("Job.Date", plain(s.sJobDate));
    // The type is entry 2 of the table whatever iSurveyType holds.
    add("Survey.Type", display(enm_data::sSurveyType, 2));
    add("Survey.Array", display(enm_data::sTemArray, s.iTemArray));
    if (not_blank(s.sLineName)) add("Line.Name", quoted(s.sLineName));
    if (is_set(s.dLineNumber)) add("Line.Number", r8(s.dLineNumber, "(F12.3)"));
    if (is_set(s.fLineAzimuth)) add("Line.Azimuth", r4(s.fLineAzimuth, "(F12.3)"));
    const std::pair<const char*, double> stations[] = {{"Stn.VkrBeg", s.dStnVkrBeg}, {"Stn.VkrInc", s.dStnVkrInc},
                                                       {"Stn.Beg", s.dStnBeg},       {"Stn.Inc", s.dStnInc},
                                                       {"Stn.Left", s.dStnLeft},     {"Stn.Right", s.dStnRight}};
    for (const auto& [key, v] : stations)
        if (is_set(v)) add(key, r8(v, "(F14.3)"));
    if (s.NTxTurn > 0) add("Tx.Turns", str_util::str_write_i4(s.NTxTurn));
    // One positive side is enough. The other then leaves its place empty, but the comma stays, so
    // a reader can still tell the first side from the second.
    if (std::max(s.fTxLength[0], s.fTxLength[1]) > 0.0f) {
        // Sides are held in metres and divided by this factor to appear in the survey's length
        // unit; the area below stays in square metres.
        const float per_unit = enm_data::fLengthUnit[static_cast<std::size_t>(std::clamp(s.iLengthUnit, 1, 2) - 1)];
        auto size = [&](float v) { return v > 0.0f ? r4(v / per_unit, "(F12.3)") : std::string(); };
        add("Tx.Length", size(s.fTxLength[0]) + "," + size(s.fTxLength[1]) + " " + unit);
        add("Tx.Area", r4(s.fTxArea, "(1P,G14.4)") + " m^2");
    }
    if (s.iTemArray == 1 || s.iTemArray == 5) {
        // A missing coordinate leaves an empty place between commas, so east, north and elevation
        // keep their positions: with north missing the text is east, two commas, elevation. The
        // values are already in the survey's length unit and are not converted.
        if (largest_set(s.dTxXYZC)) {
            std::string v;
            for (std::size_t i = 0; i < 3; ++i)
                v += (i ? "," : "") + (is_set(s.dTxXYZC[i]) ? r8(s.dTxXYZC[i], "(F12.3)") : std::string());
            add("Tx.Center", v + " " + unit);
        }
        if (largest_set(s.fTxHPR)) {
            std::string v;
            for (std::size_t i = 0; i < 3; ++i)
                v += (i ? "," : "") + (is_set(s.fTxHPR[i]) ? r4(s.fTxHPR[i], "(F12.1)") : std::string());
            add("Tx.HPR", v);
        }
    }
    add("Unit.Length", unit);
    add("Unit.Time", display(enm_data::sTimeUnit, s.iTimeUnit));
    add("Unit.E", display(enm_data::sEUnit, s.iEUnit));
    add("Unit.B", display(enm_data::sBUnit(), s.iBUnit));
    add("Unit.dBdt", display(enm_data::sdBdtUnit, s.idBdtUnit));
}

// Upper case comes before the alias lookup, so keys differing only in case or outer blanks end up
// the same. Keys must pass through here before they are compared.
std::string md_key(std::string_view sKey) {
    return std::string(str_util::trim(mdp_data::de_alias(str_util::str_upcase(str_util::trim(sKey)))));
}

namespace {

// The pair of key k (as md_key gives it) of the survey record, or nothing.
std::optional<std::string> pair_of(const data& tmd, const std::string& k) {
    // 64 entries leave ample room above the 27 the append asks for, so the silent reporter hides
    // no shortage. Each call formats the whole survey to find one pair.
    std::vector<std::string> names(64), values(64);
    int32_t n = 0, ierr = 0;
    tmd_survey_append_md(tmd, n, names, values, ierr, [](const log_file::message&) {}, std::string::npos,
                         std::string::npos);
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::clamp(n, 0, 64)); ++i)
        if (md_key(names[i]) == k) return values[i];
    return std::nullopt;
}

}  // namespace

// The probe is a fresh survey filled from the Md records, with no noted keys that could suppress
// the pair. A key that yields no pair, such as an unset station, is not noted. Noting a key twice
// replaces its text and keeps one entry.
void tmd_survey_untaken(data& tmd, std::string_view sKey) {
    const std::string k = md_key(sKey);
    if (k.empty()) return;
    // The pair as the metadata records give it now, the default in place.
    data probe;
    int32_t ierr = 0;
    tmd_survey_from_md(probe, ierr);
    const std::optional<std::string> v = pair_of(probe, k);
    if (!v) return;
    for (untaken_record& u : tmd.hUntaken)
        if (u.sKey == k) {
            u.sValue = *v;
            return;
        }
    tmd.hUntaken.push_back({k, *v, false});
}

void tmd_survey_untaken_values(data& tmd) {
    // The flags must be down first, or the append would leave out the very pairs to be compared.
    // It also means pair_of does not read the strings of entries that erase_if is moving at that
    // moment.
    for (untaken_record& u : tmd.hUntaken) u.bTaken = false;
    // A key another record gave a value of its own since is no longer the
    // default's.
    std::erase_if(tmd.hUntaken, [&tmd](const untaken_record& u) { return pair_of(tmd, u.sKey) != u.sValue; });
    // From here the append holds back each remaining key until its text changes.
    for (untaken_record& u : tmd.hUntaken) u.bTaken = true;
}

}  // namespace tmd_data

// ---------------------------------------------------------------- line choice

namespace review_plots::tmp_data {

namespace {

constexpr int kDialog = 116, kLine = 1100, kContinue = 1009, kCancel = 1010;

void register_dialog_116() {
    // The static local makes registration happen once, whether program start or the first use of
    // the dialog gets here first.
    static const bool done = [] {
        using K = kit::control_kind;
        auto t = kit::dlg("tmd_data", kDialog, "Select Line for input", 140, 70,
                          {kit::ctl(1001, K::static_text, "Read Line", 10, 12, 40, 8),
                           kit::ctl(kLine, K::combo).at(54, 10, 76, 60),
                           kit::ctl(kContinue, K::default_button, "Continue", 14, 44, 50, 14),
                           kit::ctl(kCancel, K::push_button, "Cancel", 76, 44, 50, 14)},
                          kContinue, kCancel);
        // Closing the window is given the Cancel exit, which the caller reports as iError 2.
        t.close_exit = kCancel;
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_116_at_start = (register_dialog_116(), true);

}  // namespace

void tmp_line_select_dialog(data& S, int32_t& iError) {
    iError = 0;
    log_file::inqwinterror();
    const int32_t n = std::clamp(S.NLineList, 0, MLineList);
    // Min before max gives 1 for an empty list, where std::clamp with bounds 1 and 0 would be
    // undefined. A choice of 40 among 5 lines becomes 5. This happens before the dialog opens, so
    // it holds on either exit.
    S.iLineList = std::max(std::min(S.iLineList, n), 1);
    register_dialog_116();
    kit::WDialogLoad("tmd_data", kDialog);
    log_file::inqwinterror();
    const std::vector<std::string> names(S.CLineList.begin(), S.CLineList.begin() + n);
    kit::WDialogPutMenu1(kLine, names, n, S.iLineList);
    log_file::inqwinterror();
    // The dialog is modal, so the exit button and menu choice are read after the user has finished
    // and before the dialog is unloaded.
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    log_file::inqwinterror();
    if (kit::WInfoDialog(kit::ExitButton) == kContinue) {
        // Reading into a local keeps the earlier choice when the menu read reports an error;
        // iError stays 0 in that case.
        int32_t line = S.iLineList;
        kit::WDialogGetMenu1(kLine, line);
        if (kit::InfoError(kit::ErrorCode) == 0) S.iLineList = line;
    } else {
        iError = 2;
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

}  // namespace review_plots::tmp_data
