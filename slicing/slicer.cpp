/*
 * Sets up and computes a horizontal slice through the model columns held in a store. The two
 * dialogs edit the slice or volume settings in that store, and zmap_slice then interpolates the
 * columns at the chosen depth or elevation. The helpers between them read typed fields, refuse
 * unreadable ones, keep values within the data range and count volume levels. Depths, log10
 * resistivities and data ranges must already be in the store, as zmap_data_read leaves them. Slice
 * type 1 means depth throughout, a higher one elevation.
 */
#include "slicing/slicer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/log_file.h"
#include "common/pn_intrp.h"
#include "common/real_util.h"
#include "common/stop_program.h"
#include "common/small_functions.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "slicing/zmap_data.h"

namespace slicing {

namespace {

using namespace zmap_data;

// What the drop window keeps: the CSV points whose data error (or skip
// flag) lies between its two limits; the column's own name follows.
constexpr const char* kDropText = "Drop CSV points whose data error or skip flag";

// Registered during static initialisation, so the kit knows the dialog by module and number before
// WDialogLoad asks for it. The disabled fields 1007, 1008, 1009 and 1012 only show the range of
// the data. The ids are repeated as plain numbers in the functions below and must change together
// with them.
const bool dlg102 = kit::register_dialog(kit::dlg(
    "lumdra", 102, "Set up depth or elevation slice", 246, 163,
    {kit::ctl(1001, kit::control_kind::radio, "Depth Slice", 7, 7, 80, 10, kit::ctl_group),
     kit::ctl(1002, kit::control_kind::radio, "Elevation Slice", 7, 20, 80, 10),
     kit::ctl(1015, kit::control_kind::static_text, "Slice At", 90, 35, 40, 8),
     kit::ctl(1010, kit::control_kind::static_text, "Minimum", 135, 35, 40, 8),
     kit::ctl(1011, kit::control_kind::static_text, "Maximum", 180, 35, 40, 8),
     kit::ctl(2001, kit::control_kind::static_text, "Depth (m)", 7, 47, 80, 8),
     kit::ctl(1003, kit::control_kind::real, "0.0000", 90, 45, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1007, kit::control_kind::real, "1.0000", 135, 45, 40, 12, kit::ctl_disabled).range(-1.0E9, 1.0E9),
     kit::ctl(1008, kit::control_kind::real, "10000.", 180, 45, 40, 12, kit::ctl_disabled).range(-1.0E9, 1.0E9),
     kit::ctl(2002, kit::control_kind::static_text, "Elevation (m)", 7, 62, 80, 8),
     kit::ctl(1006, kit::control_kind::real, "1.0000", 90, 60, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1009, kit::control_kind::real, "1.0000", 135, 60, 40, 12, kit::ctl_disabled).range(-1.0E9, 1.0E9),
     kit::ctl(1012, kit::control_kind::real, "10000.", 180, 60, 40, 12, kit::ctl_disabled).range(-1.0E9, 1.0E9),
     kit::ctl(1016, kit::control_kind::static_text, kDropText, 7, 80, 232, 8),
     kit::ctl(1004, kit::control_kind::static_text, "SkipFlag <", 7, 95, 110, 8),
     kit::ctl(1005, kit::control_kind::real, "0.0000", 120, 93, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1014, kit::control_kind::static_text, "or above", 163, 95, 32, 8),
     kit::ctl(1013, kit::control_kind::real, "0.0000", 197, 93, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1021, kit::control_kind::check_box, "Extrapolate beyond model depth extent", 7, 113, 200, 10),
     kit::ctl(1079, kit::control_kind::default_button, "Continue", 115, 138, 50, 14),
     kit::ctl(1080, kit::control_kind::push_button, "Cancel", 175, 138, 50, 14)},
    1079, 1080));

// Shares the ids of the radio buttons, drop window and check box with dialog 102, so the same
// helpers serve both. Here 1007, 1008, 1009 and 1012 are editable volume bounds. 1012 stands under
// Top because the top of an elevation range is its larger value, while the top of a depth range is
// its smaller one.
const bool dlg103 = kit::register_dialog(kit::dlg(
    "lumdra", 103, "Export data for 3D gridding", 246, 173,
    {kit::ctl(1001, kit::control_kind::radio, "Z = Depth", 7, 7, 80, 10, kit::ctl_group),
     kit::ctl(1002, kit::control_kind::radio, "Z = Elevation", 7, 20, 80, 10),
     kit::ctl(1010, kit::control_kind::static_text, "Top", 90, 35, 40, 8),
     kit::ctl(1011, kit::control_kind::static_text, "Bottom", 135, 35, 40, 8),
     kit::ctl(2001, kit::control_kind::static_text, "Depth (m)", 7, 47, 80, 8),
     kit::ctl(1007, kit::control_kind::real, "1.0000", 90, 45, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1008, kit::control_kind::real, "10000.", 135, 45, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(2002, kit::control_kind::static_text, "Elevation (m)", 7, 62, 80, 8),
     kit::ctl(1012, kit::control_kind::real, "10000.", 90, 60, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1009, kit::control_kind::real, "1.0000", 135, 60, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1019, kit::control_kind::static_text, "Increment (m)", 7, 78, 80, 8),
     kit::ctl(1018, kit::control_kind::real, "10.000", 90, 76, 40, 12).range(1.0, 1.0E6),
     kit::ctl(1020, kit::control_kind::static_text, "=> 256 z slices", 135, 78, 80, 8),
     kit::ctl(1016, kit::control_kind::static_text, kDropText, 7, 95, 232, 8),
     kit::ctl(1004, kit::control_kind::static_text, "DataErr <", 7, 110, 110, 8),
     kit::ctl(1005, kit::control_kind::real, "0.0000", 120, 108, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1014, kit::control_kind::static_text, "or above", 163, 110, 32, 8),
     kit::ctl(1013, kit::control_kind::real, "0.0000", 197, 108, 40, 12).range(-1.0E9, 1.0E9),
     kit::ctl(1021, kit::control_kind::check_box, "Extrapolate data beyond model depth extent", 7, 125, 200, 10),
     kit::ctl(1079, kit::control_kind::default_button, "Continue", 115, 148, 50, 14),
     kit::ctl(1080, kit::control_kind::push_button, "Cancel", 175, 148, 50, 14)},
    1079, 1080));

// A real field read into v only when the kit reports no error for it.
void get_real(int id, float& v) {
    (void)kit::InfoError(kit::ErrorCode);
    // The field is read into a copy, so a failed read cannot disturb v. The error code is fetched
    // once beforehand so that the test afterwards speaks for this read alone.
    float x = v;
    kit::WDialogGetReal(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}

// A field the dialog is about to use, as typed and as read.
struct typed {
    // Kept beside the number because a refused entry is quoted back to the user as it was typed.
    std::string text;
    float value = 0.0f;
    int32_t error = 0;  // the kit's: 0 read, else not a number or out of range
};

// Reads the same field twice, as text and as a number. Callers must look at error before they use
// value.
typed read_typed(int id) {
    typed t;
    kit::WDialogGetString(id, t.text);
    t.text = std::string(str_util::trim(t.text));
    (void)kit::InfoError(kit::ErrorCode);
    kit::WDialogGetReal(id, t.value);
    t.error = kit::InfoError(kit::ErrorCode);
    return t;
}

// The value a field of the slice dialogs must hold.
struct wanted {
    int id;
    std::string name;                            // as the messages call it
    // Text for the message only. The limits that are enforced sit in the .range() calls of the
    // dialog tables, so a field with other limits, such as the increment, has to pass its own
    // wording.
    std::string range = "-1.0E+9 to 1.0E+9";  // the field's, as the kit holds it
};

// Refuses the first field that holds no value the dialog can take ("abc",
// "4O", "40,5", 1e300, NaN): an unreadable entry used to keep the setting
// before it, so a slice was made at a depth nobody typed. False when one was
// refused; the dialog's message names it.
bool all_readable(std::string_view sDialog, std::string_view sThen, const std::vector<wanted>& fields) {
    for (const wanted& f : fields) {
        const typed t = read_typed(f.id);
        // The kit's verdict on the field decides; the text is not parsed here a second time.
        if (t.error == 0) continue;
        // Cut to 48 characters so that a long entry cannot swamp the message.
        const std::string shown = "\"" + str_util::cut(t.text, 48) + "\"";
        log_file::sError[0] = std::string(sDialog) + ": the " + f.name + " " + shown +
                              (t.error == kit::err_out_of_range ? " lies outside " + f.range + "." : " is not a number.");
        log_file::sError[1] = std::string(sThen) + "; type the " + f.name + " as a number (for example 40.5).";
        log_file::logerr(2);
        return false;
    }
    // Also the result for an empty list.
    return true;
}

// Says what a typed value was taken as, when it was not taken as typed (a
// depth is measured down from the surface, and both are kept within the
// models).
void say_taken(const std::string& sName, const typed& t, float used) {
    // Exact comparison is meant: used is either the typed value itself or one that was flipped or
    // clamped. A typed -40 used as 40 gets the remark about depths; a typed -40 used as 50,
    // because the data start at 50, gets the one about the models' range.
    if (t.error != 0 || t.value == used) return;
    log_file::logtext("The " + sName + " " + str_util::str_write_r4(t.value, "(1P,G14.6)") + " is taken as " +
                      str_util::str_write_r4(used, "(1P,G14.6)") +
                      (t.value < 0.0f && std::fabs(t.value) == used ? " (depths are measured down from the surface)."
                                                                    : " (within the models' range)."));
}

// Without a skip label the drop window is hidden, so its fields must not be checked either.
// put_drop_window and get_drop_window make the same test, and the three have to agree.
std::vector<wanted> drop_fields(zmap_data::store& Z) {
    if (str_util::is_blank(Z.sSkipLabel)) return {};
    const std::string label(str_util::trim(Z.sSkipLabel));
    return {{1005, label + " lower limit"}, {1013, label + " upper limit"}};
}

// Clamped to 1..MSliceType, so the stored type stays valid whatever number comes back for the
// radio group.
void get_slice_type(zmap_data::store& Z) {
    int32_t i = Z.iSliceType;
    kit::WDialogGetRadioButton(1001, i);
    Z.iSliceType = std::clamp(i, 1, MSliceType);
}

void put_drop_window(zmap_data::store& Z) {
    if (str_util::is_blank(Z.sSkipLabel)) {
        // Hides the caption, both labels and both limits.
        for (const int id : {1016, 1004, 1014, 1005, 1013}) kit::WDialogFieldState(id, kit::field_hidden);
        return;
    }
    // Replaces the label text from the dialog table with the name of the column that the limits
    // apply to.
    kit::WDialogPutString(1004, "(column " + std::string(str_util::trim(Z.sSkipLabel)) + ") below");
    kit::WDialogPutReal(1005, Z.fSkipMin, "(1P,G14.3)");
    kit::WDialogPutReal(1013, Z.fSkipMax, "(1P,G14.3)");
}

void get_drop_window(zmap_data::store& Z) {
    if (str_util::is_blank(Z.sSkipLabel)) return;
    get_real(1005, Z.fSkipMin);
    get_real(1013, Z.fSkipMax);
    // Limits typed the wrong way round are accepted: 5 and 2 are stored as 2 and 5. The fields
    // themselves are not rewritten, and reading them again gives the same ordered pair.
    if (Z.fSkipMin > Z.fSkipMax) swap_r4(Z.fSkipMin, Z.fSkipMax);
}

// The sign is dropped before the limits apply. With data from 0 to 120 m, -40 becomes 40 and 300
// becomes 120.
float clamp_depth(zmap_data::store& Z, float v) { return std::max(std::min(std::fabs(v), Z.fZDmax), Z.fZDmin); }
// Unlike a depth, an elevation keeps its sign, since ground below the zero level has negative
// elevations.
float clamp_elevation(zmap_data::store& Z, float v) { return std::max(std::min(Z.fZMmax, v), Z.fZMmin); }

// nint((top - bottom) / step) + 1 with the step doubled while above 256;
// the doubling runs on the real quotient, so no count overflows.
void count_slices(zmap_data::store& Z) {
    // Depth and elevation volumes have their own bounds but share the one step fZDVinc.
    const float range = Z.iSliceType <= 1 ? Z.fZDVmax - Z.fZDVmin : Z.fZMVmax - Z.fZMVmin;
    float q = range / Z.fZDVinc;
    // The half allows for rounding: with a limit of 256, a quotient of 255.5 would round to 256
    // and give 257 levels. A range of 10000 with step 10 gives 1000, then 500 at step 20 and 250
    // at step 40, hence 251 levels. The tests on the step end the loop for zero, which doubling
    // never changes, and for a step that has grown to infinity.
    while (q >= static_cast<float>(MZSlice) - 0.5f && Z.fZDVinc > 0 && std::isfinite(Z.fZDVinc)) {
        Z.fZDVinc *= 2;
        q = range / Z.fZDVinc;
    }
    // The added one counts the level at the starting bound. A quotient that has no 32-bit integer
    // value yields a single level.
    Z.NZSlice = real_util::nint_i4(static_cast<double>(q)).value_or(0) + 1;
}

}  // namespace

void swap_r4(float& a, float& b) { std::swap(a, b); }

// More than a query: it stores NZSlice and may leave a larger fZDVinc behind, so the step should
// be read after this call, not before.
int32_t volume_count(zmap_data::store& Z) {
    count_slices(Z);
    return Z.NZSlice;
}

// Loads the dialog, fills it from the store, runs it modally and copies the fields back only after
// Continue and a successful check. Both exits of a loaded dialog pass through WDialogUnload.
void zmap_slice_dialog(zmap_data::store& Z, int32_t& iError) {
    (void)dlg102;
    iError = 0;
    if (Z.NStn < 1) {
        iError = 1;
        return;
    }
    kit::WDialogLoad("lumdra", 102);
    // The stored values are brought into the range of the current data before they are shown,
    // since they may date from another model. This changes the store even when the user then
    // cancels.
    Z.fZDSlice = clamp_depth(Z, Z.fZDSlice);
    Z.fZMSlice = clamp_elevation(Z, Z.fZMSlice);
    if (Z.fSkipMin > Z.fSkipMax) swap_r4(Z.fSkipMin, Z.fSkipMax);
    kit::WDialogPutRadioButton(Z.iSliceType <= 1 ? 1001 : 1002);
    kit::WDialogPutReal(1003, Z.fZDSlice, "(F14.1)");
    kit::WDialogPutReal(1006, Z.fZMSlice, "(F14.1)");
    kit::WDialogPutReal(1007, Z.fZDmin, "(F14.1)");
    kit::WDialogPutReal(1008, Z.fZDmax, "(F14.1)");
    kit::WDialogPutReal(1009, Z.fZMmin, "(F14.1)");
    kit::WDialogPutReal(1012, Z.fZMmax, "(F14.1)");
    put_drop_window(Z);
    kit::WDialogPutCheckBox(1021, iintlog(Z.bZExtrapolate));
    log_file::inqwinterror("ZMAP_Slice_Dialog 1");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == 1079) {
        // Read into a local, because the store must stay untouched until all needed fields have
        // proved readable.
        int32_t type = Z.iSliceType;
        kit::WDialogGetRadioButton(1001, type);
        // Only the field of the chosen slice type has to be readable. A bad entry in the other one
        // does not block the slice; its setting simply stays as it was.
        std::vector<wanted> fields{type <= 1 ? wanted{1003, "slice depth"} : wanted{1006, "slice elevation"}};
        for (const wanted& f : drop_fields(Z)) fields.push_back(f);
        if (!all_readable("Set up depth or elevation slice", "No slice was made", fields)) {
            // No slice at a depth the user did not type: the command stops
            // as after Cancel, with the settings as they were.
            iError = 1;
        } else {
            get_slice_type(Z);
            const typed depth = read_typed(1003), elevation = read_typed(1006);
            if (depth.error == 0) Z.fZDSlice = clamp_depth(Z, depth.value);
            if (elevation.error == 0) Z.fZMSlice = clamp_elevation(Z, elevation.value);
            // Only the value that this slice will use is worth a remark.
            if (Z.iSliceType <= 1) say_taken("slice depth", depth, Z.fZDSlice);
            else say_taken("slice elevation", elevation, Z.fZMSlice);
            get_drop_window(Z);
            int32_t ichk = iintlog(Z.bZExtrapolate);
            kit::WDialogGetCheckBox(1021, ichk);
            Z.bZExtrapolate = blogint(ichk);
        }
    } else if (exit == 1080) {
        iError = 1;
    }
    kit::WDialogUnload();
    log_file::inqwinterror("ZMAP_Slice_Dialog 2");
}

// Runs a message loop in which each pass optionally reads the fields, normalises the store,
// recounts the levels and writes the bounds and step back to the dialog. The user thus sees the
// effect of an edit, such as a doubled step, while the dialog is open.
void zmap_3d_dialog(zmap_data::store& Z, int32_t& iError) {
    (void)dlg103;
    iError = 0;
    if (Z.NStn < 1) {
        iError = 1;
        return;
    }
    // Copies for Cancel, taken before anything below edits the store, because the loop writes
    // edits straight into it.
    const float fZDVmin0 = Z.fZDVmin, fZDVmax0 = Z.fZDVmax, fZDVinc0 = Z.fZDVinc, fZMVmin0 = Z.fZMVmin,
                fZMVmax0 = Z.fZMVmax, fSkipMin0 = Z.fSkipMin, fSkipMax0 = Z.fSkipMax;
    const int32_t iSliceType0 = Z.iSliceType;
    const bool bZExtrapolate0 = Z.bZExtrapolate;
    kit::WDialogLoad("lumdra", 103);
    // The live recount depends on these messages; they are switched off again after the loop.
    kit::WMessageEnable(kit::msg_field_changed, 1);
    if (Z.fSkipMin > Z.fSkipMax) swap_r4(Z.fSkipMin, Z.fSkipMax);
    kit::WDialogPutRadioButton(Z.iSliceType <= 1 ? 1001 : 1002);
    put_drop_window(Z);
    kit::WDialogPutCheckBox(1021, iintlog(Z.bZExtrapolate));
    kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    log_file::inqwinterror("ZMAP_3D_Dialog 1");
    bool bReadDialog = false, bEnd = false;
    for (;;) {
        // False on the first pass, so the stored settings fill the fields before the fields are
        // ever read.
        if (bReadDialog) {
            bReadDialog = false;
            get_real(1007, Z.fZDVmin);
            get_real(1008, Z.fZDVmax);
            get_real(1018, Z.fZDVinc);
            get_real(1009, Z.fZMVmin);
            get_real(1012, Z.fZMVmax);
            get_slice_type(Z);
            get_drop_window(Z);
            int32_t ichk = iintlog(Z.bZExtrapolate);
            kit::WDialogGetCheckBox(1021, ichk);
            Z.bZExtrapolate = blogint(ichk);
        }
        Z.fZDVmin = std::fabs(Z.fZDVmin);
        Z.fZDVmax = std::fabs(Z.fZDVmax);
        Z.fZDVinc = std::max(std::min(std::fabs(Z.fZDVinc), 1.0E6f), 1.0f);
        // Catches NaN, which passes through the min and max above unchanged; the negated
        // comparison is true for it.
        if (!(Z.fZDVinc >= 1.0f)) Z.fZDVinc = 1.0f;
        // Keeps the elevation range, and with it the level count, from going negative.
        if (Z.fZMVmin > Z.fZMVmax) swap_r4(Z.fZMVmin, Z.fZMVmax);
        count_slices(Z);
        const bool depth = Z.iSliceType <= 1;
        // Only the bounds of the chosen type can be edited; the other pair stays visible but
        // disabled.
        kit::WDialogFieldState(1007, depth ? kit::field_enabled : kit::field_disabled);
        kit::WDialogFieldState(1008, depth ? kit::field_enabled : kit::field_disabled);
        kit::WDialogFieldState(1009, depth ? kit::field_disabled : kit::field_enabled);
        kit::WDialogFieldState(1012, depth ? kit::field_disabled : kit::field_enabled);
        kit::WDialogPutReal(1007, Z.fZDVmin, "(F14.1)");
        kit::WDialogPutReal(1008, Z.fZDVmax, "(F14.1)");
        kit::WDialogPutReal(1018, Z.fZDVinc, "(F14.1)");
        kit::WDialogPutReal(1009, Z.fZMVmin, "(F14.1)");
        kit::WDialogPutReal(1012, Z.fZMVmax, "(F14.1)");
        kit::WDialogPutString(1020, "=> " + std::to_string(Z.NZSlice) + " z slices");
        log_file::inqwinterror("ZMAP_3D_Dialog 2");
        // Tested here and not at the top, so that the last pass still normalises the settings and
        // updates NZSlice.
        if (bEnd) break;
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_button && msg.VALUE1 == 1079) {
            // A bound that is not a number keeps the dialog open.
            int32_t volume = Z.iSliceType;
            // The choice is taken from the dialog itself, so the check covers the bounds that are
            // selected at this moment.
            kit::WDialogGetRadioButton(1001, volume);
            std::vector<wanted> fields = volume <= 1
                                             ? std::vector<wanted>{{1007, "top depth"}, {1008, "bottom depth"}}
                                             : std::vector<wanted>{{1012, "top elevation"}, {1009, "bottom elevation"}};
            fields.push_back({1018, "increment", "1 to 1.0E+6"});
            for (const wanted& f : drop_fields(Z)) fields.push_back(f);
            // The fields are not read on the next pass, which writes the stored numbers back over
            // the refused entry.
            if (!all_readable("Export data for 3D gridding", "The dialog stays open", fields)) continue;
            if (volume <= 1) {
                // Depth bounds lose their sign when they are read, so a top of -40 is reported as
                // 40. Elevation bounds are at most exchanged and need no remark.
                for (const auto& [id, name] : {std::pair{1007, "top depth"}, std::pair{1008, "bottom depth"}}) {
                    const typed t = read_typed(id);
                    say_taken(name, t, std::fabs(t.value));
                }
            }
            // One more pass is requested: it reads the accepted fields, normalises them and then
            // leaves the loop.
            bReadDialog = bEnd = true;
            iError = 0;
        } else if (type == kit::msg_button && msg.VALUE1 == 1080) {
            // The closing pass still runs over the restored values, so NZSlice is counted for them
            // and not for the abandoned edits.
            Z.fZDVmin = fZDVmin0, Z.fZDVmax = fZDVmax0, Z.fZDVinc = fZDVinc0, Z.fZMVmin = fZMVmin0, Z.fZMVmax = fZMVmax0;
            Z.fSkipMin = fSkipMin0, Z.fSkipMax = fSkipMax0, Z.iSliceType = iSliceType0, Z.bZExtrapolate = bZExtrapolate0;
            bEnd = true;
            iError = 1;
        } else if (type == kit::msg_close && msg.WIN != 0) {
            // No final read is requested, so the store keeps what the last handled field change
            // put there.
            bEnd = true;
            iError = 2;
        } else if (type == kit::msg_close) {
            // The main window's close request ends the program as always.
            kit::WDialogUnload();
            stop_program(0);
        } else if (type == kit::msg_field_changed) {
            bReadDialog = true;
        }
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
}

// Converts the slice position to a depth below each station, then interpolates that column's
// resistivity and IP at this depth. Results go into the station records; the pixel arrays are only
// read.
void zmap_slice(zmap_data::store& Z, int32_t& iError) {
    iError = 0;
    if (Z.NStn < 1) {
        iError = 1;
        return;
    }
    const std::array<float, 2> fdFdZ{0.0f, 0.0f};
    for (int32_t i = 1; i <= Z.NStn; ++i) {
        stn_record& s = Z.stn(i);
        // Cleared first, so a column skipped below counts as having no value instead of showing
        // the previous slice. Its fZSlice and fDSlice are not reset.
        s.fRSlice = kMissing;
        s.fPSlice = kMissing;
        if (s.NPnt < 1) continue;
        float fDMtrg = 0, fZMtrg = 0;
        if (Z.iSliceType <= 1) {
            fDMtrg = std::fabs(Z.fZDSlice);
            // With the station at 250 m, a depth of 40 lies at elevation 210.
            fZMtrg = s.fZM - fDMtrg;
        } else {
            fDMtrg = s.fZM - Z.fZMSlice;
            fZMtrg = Z.fZMSlice;
            // A slice above the station has nothing to cut: a station at 250 m and a slice at 260
            // give a depth of -10. Extrapolation does not change this.
            if (fDMtrg < 0) continue;
        }
        // Below the column's last pixel there is a value only when extrapolation is switched on.
        if (fDMtrg > Z.dpix(s.iPntEnd) && !Z.bZExtrapolate) continue;
        // iPntBeg counts from 1 while the vectors count from 0. The three spans must share this
        // offset and length so that each depth stays paired with its own values.
        const auto b = static_cast<std::size_t>(s.iPntBeg - 1);
        const auto n = static_cast<std::size_t>(s.NPnt);
        const std::span<const float> x(Z.fDM.data() + b, n);
        float fR = 0, fP = 0;
        common::pn_intrp::p1intrp_r4(s.NPnt, x, std::span<const float>(Z.fRM.data() + b, n), fdFdZ, fDMtrg, fR, log_file::shown);
        common::pn_intrp::p1intrp_r4(s.NPnt, x, std::span<const float>(Z.fPM.data() + b, n), fdFdZ, fDMtrg, fP, log_file::shown);
        s.fZSlice = fZMtrg;
        s.fDSlice = fDMtrg;
        // The interpolation ran on log10 values, so 2 becomes 100 here. The limits keep the power
        // within float range and turn NaN or far-off results into kMissing.
        s.fRSlice = fR > -32.0f && fR < 32.0f ? std::pow(10.0f, fR) : kMissing;
        // IP is interpolated as stored, without a logarithm, so no conversion back is needed.
        s.fPSlice = fP;
    }
}

}  // namespace slicing
