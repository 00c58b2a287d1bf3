// The SEG-Y export's parameter dialog (112): header lines 1-30, job and line
// numbers, station range and increment, depth extent and sample interval,
// length unit and log10 choice, with live trace and sample counts and the
// import of trace positions from another SEG-Y file.
#include <algorithm>
#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/small_functions.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/sgy_bytes.h"
#include "sections/sgy_file.h"
#include "sections/store.h"

namespace segy_file {

namespace {

using kit::control_kind;
using kit::ctl;

// Laid out in rows by the kit: the station range and the trace depths
// each on a row with the counts they give.
const bool dlg112 = kit::register_dialog(kit::dlg(
    "pantero", 112, "Verify SEGY Export parameters", 0, 0,
    {kit::grid_ctl(1076, {kit::col("Header Text", control_kind::edit, 300, 0, 76)}, 30),
     ctl(1002, control_kind::static_text, "Job #"),
     ctl(1078, control_kind::integer, ""),
     ctl(1001, control_kind::static_text, "Line Number", kit::ctl_beside),
     ctl(1077, control_kind::integer, "", kit::ctl_beside),
     ctl(1079, control_kind::static_text, "Station"),
     ctl(1020, control_kind::static_text, "Minimum", kit::ctl_beside),
     ctl(1087, control_kind::double_real, "", kit::ctl_beside),
     ctl(1011, control_kind::static_text, "Maximum", kit::ctl_beside),
     ctl(1088, control_kind::double_real, "", kit::ctl_beside),
     ctl(1021, control_kind::static_text, "Increment", kit::ctl_beside),
     ctl(1006, control_kind::real, "", kit::ctl_beside),
     ctl(1085, control_kind::static_text, "", kit::ctl_beside),
     ctl(1014, control_kind::static_text, "Trace"),
     ctl(1012, control_kind::static_text, "Depth Extent", kit::ctl_beside),
     ctl(1082, control_kind::real, "", kit::ctl_beside),
     ctl(1050, control_kind::static_text, " Increment", kit::ctl_beside),
     ctl(1083, control_kind::real, "", kit::ctl_beside),
     ctl(1086, control_kind::combo, "", kit::ctl_beside),
     ctl(1084, control_kind::static_text, "", kit::ctl_beside),
     ctl(1092, control_kind::check_box, "Save log10(model resistivity)"),
     ctl(1080, control_kind::push_button, "Import SEGY file trace coordinates"),
     ctl(1081, control_kind::static_text, ""),
     ctl(1089, control_kind::static_text, ""),
     ctl(1090, control_kind::static_text, ""),
     ctl(1091, control_kind::push_button, "Write SEGY trace coordinates to csv file"),
     ctl(1053, control_kind::default_button, "Continue"),
     ctl(1054, control_kind::push_button, "Cancel")},
    1053, 1054));

// Everything the dialog may change, so that Cancel can put it back.
struct settings {
    // All 40 entries are copied, though the grid edits rows 1 to 30, so the whole array goes back
    // in one assignment.
    std::array<std::string, 40> header;
    int32_t job, line, traces, points, unit;
    float stnmin, stnmax, stninc, zext, dz;
    bool log10;
};
// The braces fill settings by position, so this list must follow the order in which the struct
// declares its fields. Two neighbours of the same type, such as FSGYSTNMIN and FSGYSTNMAX, could
// change places without a compile error and would then come back swapped from restore().
settings save(sections::store& S) {
    const auto& sg = S.segy_file;
    return {sg.SSEGYH,     sg.ISGYJOB,    sg.ISGYLINE,   sg.NSGYTRACE, sg.NSGYPTS, S.plt_limits.ILENGTHUNIT,
            sg.FSGYSTNMIN, sg.FSGYSTNMAX, sg.FSGYSTNINC, sg.FSGYZEXT,  sg.FSGYDZ,  sg.BSGYLOG10};
}
// Writes back what save() took, including the length unit, which lives in plt_limits and not in
// segy_file. The imported positions are not part of the snapshot; segy_verify() drops those with
// forget_import().
void restore(sections::store& S, const settings& s) {
    S.segy_file.SSEGYH = s.header;
    S.segy_file.ISGYJOB = s.job, S.segy_file.ISGYLINE = s.line, S.segy_file.NSGYTRACE = s.traces, S.segy_file.NSGYPTS = s.points;
    S.plt_limits.ILENGTHUNIT = s.unit;
    S.segy_file.FSGYSTNMIN = s.stnmin, S.segy_file.FSGYSTNMAX = s.stnmax, S.segy_file.FSGYSTNINC = s.stninc;
    S.segy_file.FSGYZEXT = s.zext, S.segy_file.FSGYDZ = s.dz, S.segy_file.BSGYLOG10 = s.log10;
}

// Setting NSGY to 0 is what ends the use of an import: refresh() then counts traces from the
// station range again and hides the import lines. The position array FSSGY keeps its contents, so
// it must be read only up to NSGY.
void forget_import(sections::store& S) {
    S.segy_file.NSGY = 0;
    S.segy_file.SSGYINNAME.clear();
    S.segy_file.NSGYINRANGE = 0;
    S.segy_file.FSGYSEPMIN = S.segy_file.FSGYSEPMAX = S.segy_file.FSGYSEPAVG = 0;
}

// nint(a / b) + 1 for the positive quotients of the counts.
double count_of(double a, double b) { return std::round(a / b) + 1.0; }

// Doubles the step while the count exceeds its cap; a doubling is noted
// (what was asked, the count it would have made), and a step that is no
// longer the capped one forgets an earlier note.
void capped_count(double span, float& step, int32_t cap, detail::cap_note& note) {
    // The step must be positive on entry, because doubling a zero would not bring the count down;
    // both callers apply a lower limit first. With a span of 5000, a step of 1 and a cap of 1000,
    // the wanted count is 5001, and the steps 2, 4 and 8 give 2501, 1251 and 626, so the note
    // becomes {1, 5001, 8}.
    const float asked = step;
    const double wanted = count_of(span, asked);
    while (count_of(span, step) > cap) step *= 2.0f;
    // An exact comparison is enough, since the loop is the one place that changes step. On a later
    // refresh the step comes in as 8 already, is not doubled and equals note.capped, so the note
    // stays; a newly typed 10 clears it.
    if (step != asked) {
        note = {asked, wanted, step};
    } else if (step != note.capped) {
        note = {};
    }
}

// Cleans the increment, caps the count and stores both. The increment may come out larger than it
// was typed, so refresh() puts it back into its field after this call.
void count_traces(sections::store& S) {
    // Written as a negated >= so that a NaN, for which comparisons are false, also falls to 0.1.
    // The sign is ignored here and dropped on the next line: -25 becomes 25.
    if (!(std::fabs(S.segy_file.FSGYSTNINC) >= 0.1f) || !std::isfinite(S.segy_file.FSGYSTNINC)) S.segy_file.FSGYSTNINC = 0.1f;
    S.segy_file.FSGYSTNINC = std::fabs(S.segy_file.FSGYSTNINC);
    // The range is taken as a distance, so a minimum typed above the maximum still gives a usable
    // count while the dialog is open. A span of 1000 at 25 gives 41 traces, both ends included.
    const double span = std::fabs(static_cast<double>(S.segy_file.FSGYSTNMAX) - S.segy_file.FSGYSTNMIN);
    capped_count(span, S.segy_file.FSGYSTNINC, kMaxTraces, detail::trace_cap(S));
    S.segy_file.NSGYTRACE = static_cast<int32_t>(count_of(span, S.segy_file.FSGYSTNINC));
}

// Unlike the station increment, a negative sample interval is not turned round: it fails the test
// and becomes 0.001.
void count_samples(sections::store& S) {
    if (!(S.segy_file.FSGYDZ >= 0.001f) || !std::isfinite(S.segy_file.FSGYDZ)) S.segy_file.FSGYDZ = 0.001f;
    capped_count(S.segy_file.FSGYZEXT, S.segy_file.FSGYDZ, kMaxSamples, detail::sample_cap(S));
    // The lower limit of 1 catches a negative depth extent: -5 at an interval of 1 would otherwise
    // give -4 samples.
    S.segy_file.NSGYPTS = static_cast<int32_t>(std::max(count_of(S.segy_file.FSGYZEXT, S.segy_file.FSGYDZ), 1.0));
}

std::string i0(int32_t v) { return std::to_string(v); }

// Reads a dialog field through a copy that starts with the present value, and takes the copy over
// only when the kit reports no error. A field that cannot be read therefore leaves the setting as
// it was.
template <class T, class Get>
void read_field(Get get, int id, T& field) {
    T v = field;
    get(id, v);
    if (kit::InfoError(kit::ErrorCode) == 0) field = v;
}

void read_fields(sections::store& S) {
    // The dialog shows stations with ISTNOFFSET added, while the settings hold them without it
    // during the dialog. This function takes the offset off again, the reverse of the two
    // WDialogPutDouble calls in segy_verify().
    const auto off = static_cast<double>(S.mod_data.ISTNOFFSET);
    for (int r = 1; r <= 30; ++r) {
        std::string t;
        kit::WGridGetCellString(1076, 1, r, t);
        if (kit::InfoError(kit::ErrorCode) == 0) detail::put_text(S, r, t);
    }
    read_field(kit::WDialogGetInteger, 1078, S.segy_file.ISGYJOB);
    read_field(kit::WDialogGetInteger, 1077, S.segy_file.ISGYLINE);
    // The sum is made in double because float has too few digits for it: with an offset of
    // 20000000, station 12.5 shows as 20000012.5, whose half a float would lose. If the field
    // cannot be read, d keeps this sum and the subtraction gives the old station back.
    double d = S.segy_file.FSGYSTNMIN + off;
    read_field(kit::WDialogGetDouble, 1087, d);
    S.segy_file.FSGYSTNMIN = static_cast<float>(d - off);
    d = S.segy_file.FSGYSTNMAX + off;
    read_field(kit::WDialogGetDouble, 1088, d);
    S.segy_file.FSGYSTNMAX = static_cast<float>(d - off);
    read_field(kit::WDialogGetReal, 1006, S.segy_file.FSGYSTNINC);
    read_field(kit::WDialogGetReal, 1082, S.segy_file.FSGYZEXT);
    read_field(kit::WDialogGetReal, 1083, S.segy_file.FSGYDZ);
    // The menu choice goes through a local so that a value other than 1 or 2 leaves the unit
    // alone; the menu is filled with "m" and "ft" in that order.
    int32_t iu = S.plt_limits.ILENGTHUNIT;
    read_field(kit::WDialogGetMenu, 1086, iu);
    if (iu == 1 || iu == 2) S.plt_limits.ILENGTHUNIT = iu;
    int32_t ic = iintlog(S.segy_file.BSGYLOG10);
    read_field(kit::WDialogGetCheckBox, 1092, ic);
    S.segy_file.BSGYLOG10 = blogint(ic);
}

// Recomputes what follows from the settings and shows it. It runs on every pass of the message
// loop, before the wait, and again after Continue, so the stored counts match the last values
// read.
void refresh(sections::store& S) {
    // A single imported position gives no spacing, and the other branch divides by NSGY - 1, so it
    // needs at least two.
    if (S.segy_file.NSGY <= 1) {
        count_traces(S);
        kit::WDialogPutReal(1006, S.segy_file.FSGYSTNINC, "(F14.1)");
        log_file::inqwinterror("SEGY_Verify 913");
        kit::WDialogPutString(1085, "=> " + i0(S.segy_file.NSGYTRACE) + " traces");
    } else {
        // Imported positions are written as they are, without a cap.
        detail::trace_cap(S) = {};
        // Counted afresh on each pass, since the station limits may have been edited. Both limits
        // are inclusive.
        S.segy_file.NSGYINRANGE = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(S.segy_file.NSGY); ++k)
            if (S.segy_file.FSGYSTNMIN <= S.segy_file.FSSGY[k] && S.segy_file.FSSGY[k] <= S.segy_file.FSGYSTNMAX) ++S.segy_file.NSGYINRANGE;
        // The increment becomes the mean spacing from the first to the last position and replaces
        // a typed one: positions 100, 125, 175 and 200 give 100 / 3, about 33.3. It is negative
        // when the positions run downwards.
        S.segy_file.FSGYSTNINC = (S.segy_file.FSSGY[static_cast<std::size_t>(S.segy_file.NSGY - 1)] - S.segy_file.FSSGY[0]) / static_cast<float>(S.segy_file.NSGY - 1);
        kit::WDialogPutReal(1006, S.segy_file.FSGYSTNINC, "(F14.1)");
        log_file::inqwinterror("SEGY_Verify 901");
        kit::WDialogPutString(1085, "=> " + i0(S.segy_file.NSGYINRANGE) + "/" + i0(S.segy_file.NSGY) + " traces between station min and max");
        log_file::inqwinterror("SEGY_Verify 904");
    }
    count_samples(S);
    kit::WDialogPutReal(1083, S.segy_file.FSGYDZ, "(F10.1)");
    log_file::inqwinterror("SEGY_Verify 925");
    kit::WDialogPutString(1084, "=> " + i0(S.segy_file.NSGYPTS) + " points/trace");
    // The limit here is 1, not 2: one imported position is still reported, although its traces are
    // counted from the increment above.
    const int state = S.segy_file.NSGY < 1 ? kit::field_hidden : kit::field_enabled;
    for (int id : {1081, 1089, 1090, 1091}) kit::WDialogFieldState(id, state);
    if (S.segy_file.NSGY < 1) {
        log_file::inqwinterror("SEGY_Verify 944");
        return;
    }
    kit::WDialogPutString(1081, "Have East,North for " + i0(S.segy_file.NSGY) + " traces from");
    kit::WDialogPutString(1089, S.segy_file.SSGYINNAME);
    kit::WDialogPutString(1090, "min " + i0(detail::nint32(S.segy_file.FSGYSEPMIN)) + ", max " + i0(detail::nint32(S.segy_file.FSGYSEPMAX)) +
                                    ", avg " + i0(detail::nint32(S.segy_file.FSGYSEPAVG)) + " trace-model separation");
    log_file::inqwinterror("SEGY_Verify 939");
}

// Asks for a file, reads its trace positions and projects them. The outcome reaches the dialog
// through NSGY, which refresh() tests on the next pass of the loop.
void import_positions(sections::store& S) {
    S.segy_file.SSGYINPUT.clear();
    std::string name;
    kit::WSelectFile("Choose SEGY input file|*.sgy;*.segy|", kit::sel_prompt | kit::sel_must_exist, name,
                     "Open SEGY file for trace location input");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(name)) {
        // Leaving the file choice without a name also drops an earlier import, so the trace count
        // returns to the station range.
        S.segy_file.NSGY = 0;
        return;
    }
    S.segy_file.SSGYINPUT = name;
    int32_t st = 0;
    // The projection works on what the read has stored and is handed the read's status, so the two
    // calls must stay in this order.
    segy_read_tracexy(S, S.segy_file.SSGYINPUT, st);
    segy_project_tracexy(S, st);
}

}  // namespace

// Runs the dialog until Continue, Cancel or close. The status is 0 for Continue, 2 for Cancel and
// 3 for a closed window. After 0 the station limits stay without ISTNOFFSET, with the import and
// counts kept; after 2 or 3 the settings are as on entry and the import is gone.
void segy_verify(sections::store& S, int32_t& status) {
    (void)dlg112;
    status = 0;
    // Taken before the offset is removed and the values are limited, so that Cancel gives back the
    // values exactly as they came in.
    const settings before = save(S);
    log_file::inqwinterror("SEGY_Verify 791");
    forget_import(S);

    const auto off = static_cast<float>(S.mod_data.ISTNOFFSET);
    // The limits arrive with the station offset included; it is taken off here and added again for
    // display.
    S.segy_file.FSGYSTNMIN = std::clamp(S.segy_file.FSGYSTNMIN - off, -9.9e9f, 9.9e9f);
    S.segy_file.FSGYSTNMAX = std::clamp(S.segy_file.FSGYSTNMAX - off, -9.9e9f, 9.9e9f);
    S.segy_file.FSGYSTNINC = std::clamp(std::fabs(S.segy_file.FSGYSTNINC), 1.0f, 9.9e9f);
    if (S.segy_file.FSGYSTNMIN > S.segy_file.FSGYSTNMAX) std::swap(S.segy_file.FSGYSTNMIN, S.segy_file.FSGYSTNMAX);
    S.segy_file.FSGYDZ = std::clamp(std::fabs(S.segy_file.FSGYDZ), 1.0f, 9.9e9f);
    // The extent is at least one sample interval and at least 1: an extent of 0 with an interval
    // of 5 becomes 5, which gives two samples.
    S.segy_file.FSGYZEXT = std::max({std::min(std::fabs(S.segy_file.FSGYZEXT), 9.9e9f), S.segy_file.FSGYDZ, 1.0f});
    count_traces(S);
    count_samples(S);

    kit::WDialogLoad("pantero", 112);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogRangeReal(1082, 1.0f, 1.0e6f);
    // This lower limit and the 0.001 of field 1083 are the same ones that count_traces() and
    // count_samples() enforce, so a change to one needs the other.
    kit::WDialogRangeReal(1006, 0.1f, 9.9e9f);
    kit::WDialogRangeDouble(1087, -9.9e9, 9.9e9);
    kit::WDialogRangeDouble(1088, -9.9e9, 9.9e9);
    kit::WDialogRangeReal(1083, 0.001f, 9.9e9f);
    log_file::inqwinterror("SEGY_Verify 822");
    for (int r = 1; r <= 30; ++r) {
        std::string t = S.segy_file.SSEGYH[static_cast<std::size_t>(r - 1)];
        // The padding guarantees that substr(4) has something to cut, as it throws on a text
        // shorter than four characters. The 76 characters that remain fit the grid column's width.
        t.resize(80, ' ');
        kit::WGridPutCellString(1076, 1, r, str_util::trim_right(t.substr(4)));
    }
    log_file::inqwinterror("SEGY_Verify 830");
    kit::WDialogPutInteger(1078, S.segy_file.ISGYJOB);
    kit::WDialogPutInteger(1077, S.segy_file.ISGYLINE);
    log_file::inqwinterror("SEGY_Verify 834");
    kit::WDialogPutDouble(1087, static_cast<double>(S.segy_file.FSGYSTNMIN) + S.mod_data.ISTNOFFSET, "(F14.1)");
    kit::WDialogPutDouble(1088, static_cast<double>(S.segy_file.FSGYSTNMAX) + S.mod_data.ISTNOFFSET, "(F14.1)");
    kit::WDialogPutReal(1006, S.segy_file.FSGYSTNINC, "(F14.1)");
    log_file::inqwinterror("SEGY_Verify 841");
    kit::WDialogPutString(1085, "=> " + i0(S.segy_file.NSGYTRACE) + " traces");
    log_file::inqwinterror("SEGY_Verify 844");
    kit::WDialogPutReal(1082, S.segy_file.FSGYZEXT, "(F14.1)");
    kit::WDialogPutReal(1083, S.segy_file.FSGYDZ, "(F14.1)");
    log_file::inqwinterror("SEGY_Verify 848");
    kit::WDialogPutMenu(1086, {"m", "ft"}, 2, S.plt_limits.ILENGTHUNIT);
    kit::WDialogPutString(1084, "=> " + i0(S.segy_file.NSGYPTS) + " points/trace");
    log_file::inqwinterror("SEGY_Verify 852");
    kit::WDialogPutCheckBox(1092, iintlog(S.segy_file.BSGYLOG10));
    log_file::inqwinterror("SEGY_Verify 852");
    for (int id : {1081, 1089, 1090, 1091}) kit::WDialogFieldState(id, kit::field_hidden);
    log_file::inqwinterror("SEGY_Verify 858");
    kit::WDialogShow(-1, -1, 0, kit::show_modeless);
    log_file::inqwinterror("SEGY_Verify 856");

    // A field change sets bPending, and the fields are read at the top of the next pass. Continue
    // sets both flags, so one more pass reads the fields and refreshes the counts before the loop
    // ends; breaking at once would lose the last edit.
    bool bPending = false, bContinue = false;
    for (;;) {
        if (bPending) {
            read_fields(S);
            bPending = false;
        }
        refresh(S);
        if (bContinue) break;
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_field_changed) {
            bPending = true;
        } else if (type == kit::msg_button && msg.VALUE1 == 1080) {
            import_positions(S);
        } else if (type == kit::msg_button && msg.VALUE1 == 1091) {
            // The csv name is the imported file's path, cut at the position index_fext() gives,
            // with "XY.csv" added, so it goes to the same folder.
            const std::string in(str_util::trim_right(S.segy_file.SSGYINPUT));
            int32_t st = 0;
            segy_tracexy_csv(S, in.substr(0, static_cast<std::size_t>(file_util::index_fext(in))) + "XY.csv", st);
        } else if (type == kit::msg_button && msg.VALUE1 == 1053) {
            status = 0;
            bPending = bContinue = true;
        } else if (type == kit::msg_button && msg.VALUE1 == 1054) {
            status = 2;
            break;
        } else if (type == kit::msg_close) {
            status = 3;
            break;
        }
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    log_file::inqwinterror("SEGY_Verify 989");
    if (status == 0) {
        // A minimum typed above the maximum would put every trace outside the model.
        if (S.segy_file.FSGYSTNMIN > S.segy_file.FSGYSTNMAX) std::swap(S.segy_file.FSGYSTNMIN, S.segy_file.FSGYSTNMAX);
    } else {
        // The import was already forgotten when the dialog opened, so one made before that is not
        // brought back either; forget_import() removes what was read since.
        restore(S, before);
        forget_import(S);
    }
}

}  // namespace segy_file
