// The new-model build: a TEM data file, its metadata and station files, the
// line and survey dialogs, and the control file written beside the data.
#include "front_end/new_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "common/column_spec.h"
#include "common/file_lock.h"
#include "common/file_report.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/pn_intrp.h"
#include "common/str_util.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "data_files/mde_file.h"
#include "data_files/q_file.h"
#include "data_files/stn_file.h"
#include "front_end/get_ares.h"
#include "front_end/kaspero.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/files_shared.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "numerics/survey_geometry.h"

namespace new_model {

namespace {

constexpr int kAzmDialog = 110, kStnTrend = 1060, kLineAzm = 1048, kContinue = 1090;

const bool dlg110 = [] {
    using K = kit::control_kind;
    return kit::register_dialog(kit::dlg(
        "front_end", kAzmDialog, "Verify line azimuth", 166, 76,
        {kit::ctl(1001, K::static_text, "Stn file trend", 8, 10, 70, 8),
         kit::ctl(kStnTrend, K::integer, "", 84, 8, 50, 12, kit::ctl_read_only),
         kit::ctl(1003, K::static_text, "deg", 138, 10, 20, 8),
         kit::ctl(1002, K::static_text, "Verify Line azimuth", 8, 30, 70, 8),
         kit::ctl(kLineAzm, K::integer, "", 84, 28, 50, 12),
         kit::ctl(1004, K::static_text, "deg", 138, 30, 20, 8),
         kit::ctl(kContinue, K::default_button, "Continue", 58, 54, 50, 14)},
        kContinue, 0));
}();

std::string file_part(const std::string& s) {
    return s.substr(static_cast<std::size_t>(file_util::index_fname(s) - 1));
}

// A message's lines as one sentence each, on one line.
std::string one_line(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        const std::string sLine(str_util::trim(l));
        if (sLine.empty()) continue;
        s += (s.empty() ? "" : " ") + sLine + (sLine.back() == '.' || sLine.back() == ':' ? "" : ".");
    }
    return s;
}

// Station number of a sounding: the loop midpoint for a moving loop.
double station_of(ivx_data::control_file& cf, const ivx_data::trn_rec& r) {
    return cf.iSurveyType == 2 ? (r.DRXSTN + r.DTXSTN) / 2.0 : r.DRXSTN;
}

}  // namespace

void verify_lineazm(float fStnAzm, float& fLineAzm) {
    (void)dlg110;
    log_file::inqwinterror();
    fLineAzm = std::fmod(fLineAzm, 360.0f);
    kit::WDialogLoad("front_end", kAzmDialog);
    kit::WDialogPutInteger(kStnTrend, static_cast<int32_t>(std::lround(std::fmod(fStnAzm, 360.0f))));
    kit::WDialogPutInteger(kLineAzm, static_cast<int32_t>(std::lround(fLineAzm)));
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    if (kit::WInfoDialog(kit::ExitButton) == kContinue) {
        int32_t v = 0;
        kit::WDialogGetInteger(kLineAzm, v);
        if (kit::InfoError(kit::ErrorCode) == 0) fLineAzm = static_cast<float>(v);
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

namespace {

// The soundings read that one control file can hold: one base frequency,
// one waveform and, for a fixed loop, one loop.
struct sounding_set {
    float freq = ivx_data::fMissing;
    float ramp = ivx_data::fMissing;
    double tx = ivx_data::dMissing;
    std::vector<ivx_data::trn_rec> records;
    std::string suffix;  // of the control file's name; blank for the only set
};

std::string compact(double v) { return std::string(str_util::trim(str_util::str_write_r8(v, "(F14.3)"))); }

bool fixed_loop(ivx_data::control_file& cf) { return cf.iSurveyType == 1; }

// The soundings held, gathered into sets in the order their first sounding
// was read.
std::vector<sounding_set> sets_of_soundings(ivx_data::control_file& cf) {
    std::vector<sounding_set> sets;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        auto it = std::find_if(sets.begin(), sets.end(), [&](const sounding_set& s) {
            return same_waveform(s.records.front(), r) &&
                   (!fixed_loop(cf) || std::abs(s.tx - r.DTXSTN) <= 0.001);
        });
        if (it == sets.end()) {
            sets.push_back({r.FTXFREQ, r.FTXRAMP, fixed_loop(cf) ? r.DTXSTN : ivx_data::dMissing, {}, {}});
            it = sets.end() - 1;
        }
        it->records.push_back(r);
    }
    // Names tell the sets apart by what differs among them.
    auto differ = [&](auto field) {
        return std::any_of(sets.begin(), sets.end(), [&](const sounding_set& s) { return !(field(s) == field(sets[0])); });
    };
    const bool byFreq = differ([](const sounding_set& s) { return compact(s.freq); });
    const bool byRamp = differ([](const sounding_set& s) { return compact(s.ramp); });
    const bool byLoop = differ([](const sounding_set& s) { return compact(s.tx); });
    if (sets.size() > 1)
        for (auto& s : sets) {
            if (byFreq || (!byRamp && !byLoop)) s.suffix += "_" + compact(s.freq) + "Hz";
            if (byRamp) s.suffix += "_" + compact(s.ramp) + "us";
            if (byLoop) s.suffix += "_loop" + compact(s.tx);
        }
    return sets;
}

std::string set_text(const sounding_set& s) {
    std::string t = ivx_data::is_set(s.freq) ? compact(s.freq) + " Hz" : "frequency not given";
    if (ivx_data::is_set(s.ramp)) t += ", ramp " + compact(s.ramp) + " us";
    if (ivx_data::is_set(s.tx)) t += ", loop " + compact(s.tx);
    const auto n = s.records.size();
    return t + ": " + std::to_string(n) + (n == 1 ? " sounding" : " soundings");
}

// A new control file never replaces one that is there (it may hold the
// engine's results): the file found is kept as base.$.ivx first. Status 0 to
// go on, 2 when it could not be kept (then nothing is written).
int32_t keep_existing(const std::string& sIvx, const log_file::report_to& say) {
    std::error_code ec;
    if (!std::filesystem::exists(sIvx, ec)) return 0;
    std::string sBackup, sWhy;
    if (file_rewrite::keep_backup(sIvx, sBackup, sWhy) != 0) {
        say({{"ERROR: " + file_part(sIvx) + " is there already and could not be kept:", sWhy, "Nothing was written."}});
        return 2;
    }
    log_file::logtext("The " + file_part(sIvx) + " that was there is kept as " + file_part(sBackup));
    return 0;
}

constexpr int kSetDialog = 111, kSetFile = 1001, kSetFound = 1003, kSetList = 1002, kSetContinue = 1090,
              kSetCancel = 1084;

const bool dlg111 = [] {
    using K = kit::control_kind;
    return kit::register_dialog(kit::dlg(
        "front_end", kSetDialog, "Base frequencies found", 260, 100,
        {kit::ctl(kSetFile, K::static_text, "Found in the data file:", 8, 8, 244, 10),
         kit::ctl(kSetFound, K::static_text, "", 16, 20, 236, 10),
         kit::ctl(1004, K::static_text, "A control file holds one base frequency and waveform. Build:", 8, 36, 244, 10),
         kit::ctl(kSetList, K::combo, "", 8, 50, 244, 80),
         kit::ctl(kSetContinue, K::default_button, "Continue", 60, 78, 50, 14),
         kit::ctl(kSetCancel, K::push_button, "Cancel", 150, 78, 50, 14)},
        kSetContinue, kSetCancel));
}();

// Dialog 111: the sets found and which of them to build, each into a
// control file of its own (the first choice, all of them). Status 2 for
// Cancel.
std::vector<std::size_t> choose_sets(const std::vector<sounding_set>& sets, const std::string& sBase,
                                     const std::string& sName, int32_t& status) {
    (void)dlg111;
    status = 0;
    log_file::logtext(" ");
    log_file::logtext(std::to_string(sets.size()) + " sets of soundings in " + sName +
                      ", each needing a control file of its own:");
    std::vector<std::string> items{"Each of them, in control files named after them"};
    std::string found;
    for (const auto& s : sets) {
        const std::string name = file_part(sBase + s.suffix + ".ivx");
        log_file::logtext("  " + set_text(s) + " -> " + name);
        items.push_back("Only " + set_text(s) + " -> " + name);
        found += (found.empty() ? "" : "; ") + set_text(s);
    }
    log_file::inqwinterror();
    int32_t pick = 1;
    kit::WDialogLoad("front_end", kSetDialog);
    kit::WDialogPutString(kSetFile, "Found in " + str_util::cut(sName, 64) + ":");
    kit::WDialogPutString(kSetFound, str_util::cut(found, 128));
    kit::WDialogPutMenu(kSetList, items, static_cast<int>(items.size()), pick);
    kit::WDialogShow(-1, -1, kSetContinue, kit::show_modal);
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kSetContinue) {
        int32_t v = pick;
        kit::WDialogGetMenu(kSetList, v);
        if (kit::InfoError(kit::ErrorCode) == 0 && v >= 1 && v <= static_cast<int32_t>(items.size())) pick = v;
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
    if (exit == kSetCancel) {
        status = 2;
        return {};
    }
    std::vector<std::size_t> chosen;
    for (std::size_t k = 0; k < sets.size(); ++k)
        if (pick == 1 || pick == static_cast<int32_t>(k) + 2) chosen.push_back(k);
    if (chosen.size() == 1)
        log_file::logtext("Chosen: only " + set_text(sets[chosen[0]]) + "; the other sets are not built.");
    return chosen;
}

}  // namespace

namespace {

// The data-file kinds the build reads, by the file's extension.
enum class data_kind { none, avg, amira, q };

data_kind kind_of(const std::string& sExt) {
    if (sExt == ".AVG") return data_kind::avg;
    if (sExt == ".AMR" || sExt == ".TEM" || sExt == ".DAT") return data_kind::amira;
    if (sExt.starts_with(".Q")) return data_kind::q;
    return data_kind::none;
}

// The soundings of the data file into the sounding records: a count pass,
// the line chosen, the records sized, then the line read. Its status.
// The readers hand what they meet to say; the line dialog and the records'
// allocation show theirs through shown.
int32_t read_soundings(ivx_data::control_file& cf, tmp_data::first_pass& fp, const std::string& sDatFile, data_kind kind,
                       const log_file::report_to& say, const log_file::report_to& shown) {
    // What the count reads of the file, for the read.
    avg_file::kept_file avg_kept;
    q_file::kept_file q_kept;
    int32_t status = kind == data_kind::avg     ? avg_file::avg_count(fp, avg_kept, sDatFile, say)
                     : kind == data_kind::amira ? amr_file::amr_count(cf, fp, sDatFile, say)
                                                : q_file::q_count(fp, q_kept, sDatFile, say);
    if (status != 0) return status;
    tmp_data::tmp_verify(fp, status, shown);
    if (status != 0) return status;

    const auto& counts = fp.hLineList[static_cast<std::size_t>(fp.iLineList - 1)].nhtrn;
    const int32_t n = std::max({counts[0], counts[1], counts[2], 1});
    if (const int32_t s = ivx_data::ivx_allocate_htrn(cf, n); s != 0) {
        shown(ivx_data::htrn_allocation_failed(n));
        return s;
    }
    const std::string& sLineKey = fp.CLineList[static_cast<std::size_t>(fp.iLineList - 1)];
    if (kind == data_kind::avg) return avg_file::avg_read(cf, fp, avg_kept, sDatFile, sLineKey, say);
    if (kind == data_kind::amira) return amr_file::amr_read(cf, fp, sDatFile, sLineKey, say);
    return q_file::q_read(cf, fp, q_kept, sDatFile, say);
}

// Station positions by station number: from the station file, or along the
// line from the soundings' station numbers.
struct station_table {
    int32_t NSTN = 0;
    std::vector<double> DSS, DXS, DYS, DZS;
    bool bStnFile = false;
    bool bRefused = false;  // a station file there whose text cannot be read
};

// The station file beside the data, if there is one; it also gives (or has
// the user verify) the line azimuth and the station scale.
station_table read_stations(ivx_data::control_file& cf, const std::string& sBase, const log_file::report_to& shown) {
    station_table t;
    float FSTNAZM = missing_value::FMISSING, FSTNSCALE = missing_value::FMISSING;
    std::string sStn = sBase + ".stn";
    const int32_t iStn = stn_file::stn_read(sStn, t.NSTN, t.DSS, t.DXS, t.DYS, t.DZS, FSTNAZM, FSTNSCALE, shown);
    t.bStnFile = iStn == 0 && t.NSTN >= 1;
    t.bRefused = iStn == 3;
    if (t.bStnFile) {
        if (cf.LineAzimuth < -360.0f && FSTNAZM >= -360.0f)
            cf.LineAzimuth = FSTNAZM;
        else if (FSTNAZM >= -360.0f && std::abs(cf.LineAzimuth - FSTNAZM) > 10.0f)
            verify_lineazm(FSTNAZM, cf.LineAzimuth);
        if (FSTNSCALE > 1.0E-6f) cf.StnScale = FSTNSCALE;
    } else {
        if (cf.LineAzimuth < -360.0f || cf.LineAzimuth > 360.0f) cf.LineAzimuth = 90.0f;
    }
    return t;
}

// Without a station file: the soundings held, placed along the line's
// azimuth at the station scale from their station numbers.
void stations_along_line(ivx_data::control_file& cf, station_table& t) {
    const float a = survey_geometry::radians(cf.LineAzimuth, survey_geometry::DEG_TO_RAD_SIX);
    const float kx = std::abs(std::sin(a)) * cf.StnScale, ky = std::abs(std::cos(a)) * cf.StnScale;
    t.NSTN = cf.NTrn;
    t.DSS.assign(static_cast<std::size_t>(t.NSTN), 0.0);
    t.DXS = t.DYS = t.DZS = t.DSS;
    for (int32_t i = 0; i < t.NSTN; ++i) {
        const auto u = static_cast<std::size_t>(i);
        t.DSS[u] = cf.hTrn[u].DSRX > missing_value::DSET_ABOVE ? cf.hTrn[u].DSRX : cf.hTrn[u].DRXSTN;
        t.DXS[u] = t.DSS[u] * kx;
        t.DYS[u] = t.DSS[u] * ky;
    }
}

// Each sounding's station number (the survey's), and the position and
// elevation it lacks from the station table.
void place_stations(ivx_data::control_file& cf, const station_table& t) {
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        const double s = station_of(cf, r);
        r.DSRX = s;
        if (t.NSTN < 1) continue;
        if (r.DXRX < missing_value::DSET_ABOVE) common::pn_intrp::p1intrp_r8(t.NSTN, t.DSS, t.DXS, {1.0E32, 1.0E32}, s, r.DXRX, log_file::shown);
        if (r.DYRX < missing_value::DSET_ABOVE) common::pn_intrp::p1intrp_r8(t.NSTN, t.DSS, t.DYS, {1.0E32, 1.0E32}, s, r.DYRX, log_file::shown);
        if (r.DZRX < missing_value::DSET_ABOVE) common::pn_intrp::p1intrp_r8(t.NSTN, t.DSS, t.DZS, {0.0, 0.0}, s, r.DZRX, log_file::shown);
    }
}

// The set's soundings into the records and the namelist, their repeats
// averaged and their window widths derived. Its status.
int32_t take_set(ivx_data::control_file& cf, const sounding_set& set) {
    cf.NTrn = static_cast<int32_t>(set.records.size());
    std::copy(set.records.begin(), set.records.end(), cf.hTrn.begin());
    if (ivx_data::is_set(set.freq)) cf.TxFreq = set.freq;
    if (ivx_data::is_set(set.ramp)) cf.TxRamp = set.ramp;
    // The namelist's loop is the one of the soundings: the control file
    // holds only the soundings of its transmitter station.
    if (fixed_loop(cf)) cf.TxStn = set.tx;
    int32_t status = 0;
    average_duplicates(cf, status);
    if (status != 0) return status;
    get_twwidth(cf);
    return 0;
}

void set_header(ivx_data::control_file& cf, const std::string& sName, const sounding_set& set, bool bSeveral) {
    cf.Header[0] = ivx_data::creation_text();
    cf.Header[1] = str_util::is_blank(cf.JobName) ? std::string() : cf.JobName;
    if (!str_util::is_blank(cf.LineName))
        cf.Header[1] = std::string(str_util::trim_right(cf.Header[1])) + "  Line " + std::string(str_util::trim_right(cf.LineName));
    cf.Header[2] = str_util::is_blank(cf.JobFor) ? std::string() : "for " + std::string(str_util::trim_right(cf.JobFor));
    cf.Header[3] = "Data from " + std::string(str_util::trim_right(sName));
    if (bSeveral) cf.Header[3] += ", " + set_text(set).substr(0, set_text(set).rfind(':'));
}

// The soundings held, with the survey configuration the user confirms,
// placed, cut off at the data error and written to sIvxFile (the name the
// survey dialog gives it). Its status (the caller then leaves the front end
// empty), 4 when the file was written at a close of the program in the
// survey dialog (the program then ends).
int32_t write_set(ivx_data::control_file& cf, kaspero_model::file_marks& marks, std::string& sIvxFile, const std::string& sName,
                  const station_table& stations, const log_file::report_to& shown) {
    int32_t status = 0;
    front_end::edit_survey_cfg(cf, marks, sIvxFile, status, false);
    const bool bClosing = status == 4;
    if (bClosing) status = 0;
    if (status != 0) return status;
    place_stations(cf, stations);
    // Status 1: no sounding left, which the check below reports.
    int32_t cutoff = 0;
    datacutoff_filter(cf, cutoff);
    // The apparent resistivities are for the records and the review: a
    // record whose computation fails is reported there and keeps none, and
    // the control file is written all the same.
    int32_t ares = 0;
    front_end::ares_math::get_ares(cf, ares);
    (void)ares;
    // A control file without a sounding is no result, whatever the
    // writer says (a fixed loop whose station matches no sounding).
    const auto nWritten = std::count_if(cf.hTrn.begin(), cf.hTrn.begin() + cf.NTrn,
                                         [&cf](const ivx_data::trn_rec& r) { return ivx_data::files::written(cf, r); });
    if (cutoff != 0 || nWritten == 0) {
        shown({{"ERROR: No sounding to write to " + file_part(sIvxFile),
                fixed_loop(cf) ? "No sounding was measured with Tx.Stn = " +
                                     std::string(str_util::trim(str_util::str_write_r8(cf.TxStn, "(F14.3)")))
                               : "No sounding was read from " + std::string(str_util::trim_right(sName))}});
        return 1;
    }
    // An engine inverting the file there would write its results over the
    // new one (and the backup would keep nothing of it).
    if (file_lock::held_elsewhere(sIvxFile)) {
        shown({{"ERROR: " + file_part(sIvxFile) + " is being inverted by another run.",
                "The new control file is not written: build it again once that inversion has ended."}});
        return 2;
    }
    if (keep_existing(sIvxFile, shown) != 0) return 2;
    status = ivx_data::ivx_write(cf, sIvxFile, shown);
    return status == 0 && bClosing ? 4 : status;
}

}  // namespace

void build_ivx(ivx_data::control_file& cf, tmp_data::first_pass& fp, kaspero_model::file_marks& marks, std::string& sIvxFile,
               int32_t& status, build_outcome* outcome) {
    build_outcome told;
    if (!outcome) outcome = &told;
    outcome->bSaid = false;
    outcome->sWhy.clear();
    std::string sDatFile = sIvxFile;
    // What the build shows itself, as it comes; the last box is kept, since
    // a build that stops there says it once more where a scripted run sees it.
    log_file::message lastBox;
    const log_file::report_to shown = [&lastBox](const log_file::message& m) {
        log_file::shown(m);
        if (m.to == log_file::channel::box && !m.lines.empty()) lastBox = m;
    };
    // Whatever fails below leaves the front end empty, never pointing at
    // the data file as if it were a control file, and says why: the box
    // shown last, else sWhy.
    auto fail = [&](int32_t s, const std::string& sWhy) {
        status = s;
        cf.NTrn = 0;
        sIvxFile.clear();
        if (outcome->sWhy.empty()) outcome->sWhy = lastBox.lines.empty() ? sWhy : one_line(lastBox.lines);
    };
    log_file::logtext_reset();
    cf.NTrn = 0;
    // Nothing of a control file read before is carried into the new one.
    cf.sReadLosses.clear();
    cf.sReadFile.clear();
    int32_t ierr = 0;
    mdp_data::mdp_initialize_md(ierr, true);
    if (ierr != 0) return fail(ierr, "the survey records could not be set up (status " + std::to_string(ierr) + ").");
    mdp_data::MdLine.fAzimuth = missing_value::FMISSING;
    ivx_data::ivx_namelist_initialize(cf);
    status = 0;

    // Read: the data file, chosen when none is given, with the survey
    // information beside it.
    if (str_util::is_blank(sDatFile)) {
        kit::WSelectFile("TEM data file|*.avg;*.q;*.tem;*.amr;*.dat|", 10, sDatFile, "Open file holding TEM data.");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1 || str_util::is_blank(sDatFile))
            return fail(2, "no data file was chosen.");
    }
    const std::string sName = file_part(sDatFile);
    const std::filesystem::path path(sDatFile);
    const data_kind kind = kind_of(str_util::cut(str_util::str_upcase(path.extension().string()), 4));
    const std::string sBase = sDatFile.substr(0, sDatFile.size() - path.extension().string().size());
    if (kind == data_kind::none) {
        shown({{"ERROR: " + std::string(str_util::trim_right(sName)) + " is not a recognizable data file.",
                "Expecting data file extensions of .avg, .q, .tem, .amr or .dat"}});
        return fail(1, {});
    }
    // Without a survey information file the defaults mde_read sets serve.
    // What its reading met is one box, naming the file (perhaps one chosen).
    std::string sMde = sBase + ".mde";
    file_report::collector survey(sMde);
    const int32_t iSurvey = mde_file::mde_read(cf, fp, sMde, survey.to());
    const bool bSurvey = iSurvey == 0;
    survey.set_file(sMde);
    // A survey file there that cannot be read is not a file of defaults.
    if (iSurvey == 3) {
        survey.report("New model build aborted. " + outcome->sKept);
        outcome->bSaid = true;
        // Its refusal names the file.
        return fail(1, survey.empty() ? "reading " + sMde + ": it cannot be read." : one_line(survey.messages().back().lines));
    }
    survey.report(bSurvey ? survey.records_outcome(file_part(sMde)) : std::string("Kaspero goes on with the default survey settings."));
    // What the reading met, one box for the file (not one per bad line).
    file_report::collector data(sDatFile);
    status = read_soundings(cf, fp, sDatFile, kind, data.to(), shown);
    outcome->bSaid = status != 0 && !data.empty();
    if (status == 0) {
        data.report("The build goes on with what could be read; the log says what was done with each line.");
    } else {
        // The reader's last word says why it gave up: the box shows it
        // also when it is not among the first problems shown.
        const std::string sWhy = data.empty() ? std::string() : one_line(data.messages().back().lines);
        if (!sWhy.empty()) outcome->sWhy = "reading " + sDatFile + ": " + sWhy;
        const bool bShown = data.count() <= file_report::NShown;
        data.report("New model build aborted" + (sWhy.empty() || bShown ? std::string(".") : ": " + sWhy) + " " + outcome->sKept);
        // Nothing said: the line dialog was cancelled.
        return fail(status, "the choice of the line was cancelled.");
    }

    // Choose the sets: soundings of different base frequencies, waveforms or
    // loops are never pooled, and one control file holds only one of each:
    // the user chooses which sets to build, each into a file named after it.
    std::vector<sounding_set> sets = sets_of_soundings(cf);
    std::vector<std::size_t> chosen{0};
    if (sets.size() > 1) {
        lastBox = {};
        chosen = choose_sets(sets, sBase, sName, status);
        if (status != 0) return fail(status, "the choice of the base frequencies to build was cancelled.");
    }

    // Place the stations and write each set.
    lastBox = {};
    station_table stations = read_stations(cf, sBase, shown);
    // Its box said why: the stations are not made up along the line instead.
    if (stations.bRefused) {
        outcome->bSaid = true;
        return fail(1, "reading " + sBase + ".stn: it cannot be read.");
    }
    std::vector<std::string> sWritten;
    for (const std::size_t k : chosen) {
        const sounding_set& set = sets[k];
        status = take_set(cf, set);
        if (status != 0) return fail(status, "the soundings of " + set_text(set) + " could not be prepared.");
        if (!stations.bStnFile) stations_along_line(cf, stations);
        set_header(cf, sName, set, sets.size() > 1);
        sIvxFile = sBase + set.suffix + ".ivx";
        lastBox = {};
        status = write_set(cf, marks, sIvxFile, sName, stations, shown);
        if (status == 3) return fail(status, "Kaspero was closed in the survey dialog: nothing was written.");
        if (status != 0 && status != 4) return fail(status, "the survey configuration was cancelled.");
        sWritten.push_back(sIvxFile);
        // A close of the program: the sets not yet confirmed are not built.
        if (status == 4) break;
    }
    if (sWritten.size() > 1) {
        log_file::logtext(" ");
        log_file::logtext(std::to_string(sWritten.size()) + " control files written; the last one is held:");
        for (const auto& f : sWritten) log_file::logtext("  " + file_part(f));
    }
}

}  // namespace new_model
