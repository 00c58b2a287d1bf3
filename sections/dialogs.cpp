// The two dialogs of the shell: plot limits and scale (101, semi-modeless,
// live plot sizes and level counts) and plot annotation (102, modal, with
// the station-name import).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "screen/dialog_numbers.h"
#include "review_plots/cft_data.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/stn_file.h"
#include "sections/store.h"

namespace sections {

namespace {

using kit::control_kind;
using kit::ctl;

// Two columns of label and field; the section's window first, then its
// scales with the plot size they give, then the colour scale. The labels
// numbered from 2001 name fields the program addresses by their own numbers.
const bool dlg101 = [] {
    // Labels sit 2 units lower than the given y, so that a label and its field are placed with the
    // same y and their texts line up.
    auto label = [](int id, const char* text, int x, int y, int w = 90) {
        return ctl(id, control_kind::static_text, text, x, y + 2, w, 8);
    };
    auto real = [](int id, int x, int y, unsigned flags = 0) { return ctl(id, control_kind::real, "", x, y, 60, 12, flags); };
    // L and R are the left edges of the two label columns, LF and RF those of their fields.
    constexpr int L = 7, LF = 100, R = 170, RF = 263;
    return kit::register_dialog(kit::dlg(
        "pantero", 101, "Plot limits and scale", 330, 247,
        {label(2001, "Left station", L, 7), real(1004, LF, 7),
         label(2002, "Right station", R, 7), real(1005, RF, 7),
         label(1013, "Stn Increment (stn #)", L, 22), real(1006, LF, 22),
         label(2003, "Grid cells per stn interval", R, 22), ctl(1043, control_kind::spin, "", RF, 22, 40, 12),
         label(2004, "Line azimuth (deg)", L, 37), real(1048, LF, 37, kit::ctl_read_only),
         label(2005, "Length unit", R, 37), ctl(1025, control_kind::combo).at(RF, 37, 40, 40),
         label(2006, "Top elevation (m)", L, 52), real(1022, LF, 52),
         label(2007, "Bottom elevation (m)", R, 52), real(1024, RF, 52),
         label(2008, "Elevation increment (m)", L, 67), real(1023, LF, 67),
         ctl(1073, control_kind::check_box, "Sensitivity cutoff", R, 68, 90, 10), real(1039, RF, 67),
         label(2009, "Horizontal scale 1:", L, 82), real(1015, LF, 82),
         ctl(1016, control_kind::static_text, "", R, 84, 153, 8),
         label(2010, "Vertical scale 1:", L, 97), real(1027, LF, 97),
         ctl(1028, control_kind::static_text, "", R, 99, 153, 8),
         label(2011, "Minimum plot height (cm)", L, 112), real(1035, LF, 112),
         ctl(1029, control_kind::static_text, "", L, 132, 316, 8),
         label(2012, "Data minimum", L, 145), ctl(1003, control_kind::static_text, "", LF, 147, 60, 8),
         label(2013, "Data maximum", R, 145), ctl(1010, control_kind::static_text, "", RF, 147, 60, 8),
         label(2014, "Colour minimum", L, 160), real(1031, LF, 160),
         label(2015, "Colour maximum", R, 160), real(1032, RF, 160),
         label(2016, "Contour increment", L, 175), real(1033, LF, 175),
         ctl(1030, control_kind::static_text, "", R, 177, 153, 8),
         label(2017, "Label decimals", L, 190), ctl(1034, control_kind::spin, "", LF, 190, 40, 12),
         label(2018, "Geosoft grid values", R, 190), ctl(1075, control_kind::combo).at(RF, 190, 60, 40),
         label(2019, "Colour table", L, 205), ctl(1070, control_kind::edit, "", LF, 205, 159, 12, kit::ctl_disabled),
         ctl(1071, control_kind::push_button, "Select *.clr", 263, 204, 60, 14),
         ctl(1053, control_kind::default_button, "Continue", 199, 226, 60, 14),
         ctl(1054, control_kind::push_button, "Cancel", 263, 226, 60, 14)},
        1053, 1054));
}();

// Dialogs 103 to 106 have no size or title of their own: dialog 102 takes the columns of its grids
// from them through columns_from, and the control texts become the column headers.
const bool dlg103 = kit::register_dialog(
    kit::dlg("pantero", 103, "", 0, 0, {ctl(1, control_kind::edit, "Title-Block Gloss", 0, 0, 240, 10)}));
const bool dlg104 = kit::register_dialog(
    kit::dlg("pantero", 104, "", 0, 0, {ctl(1, control_kind::edit, "Title-Block Title", 0, 0, 240, 10)}));
// The control numbers 1 to 8 are the column numbers by which grid 1058 is filled and read; kBox in
// annotation_texts names the columns in the same order.
const bool dlg105 = kit::register_dialog(kit::dlg(
    "pantero", 105, "", 0, 0,
    {ctl(1, control_kind::edit, "Author", 0, 0, 60, 10), ctl(2, control_kind::edit, "Label", 0, 0, 40, 10),
     ctl(3, control_kind::edit, "Date", 0, 0, 40, 10), ctl(4, control_kind::edit, "Scale", 0, 0, 40, 10),
     ctl(5, control_kind::edit, "Report", 0, 0, 60, 10), ctl(6, control_kind::edit, "Reference", 0, 0, 60, 10),
     ctl(7, control_kind::edit, "File", 0, 0, 40, 10), ctl(8, control_kind::edit, "Report2", 0, 0, 60, 10)}));
const bool dlg106 = kit::register_dialog(
    kit::dlg("pantero", 106, "", 0, 0, {ctl(1, control_kind::edit, "Line Label", 0, 0, 240, 10)}));

// Laid out in rows by the kit; the grids are named by their column headers.
const bool dlg102 = kit::register_dialog(kit::dlg(
    "pantero", 102, "Plot annotation", 0, 0,
    {ctl(2021, control_kind::static_text, "Left Bearing"),
     ctl(1007, control_kind::edit).at(0, 0, 80, 0),
     ctl(2022, control_kind::static_text, "Right Bearing", kit::ctl_beside),
     ctl(1008, control_kind::edit, "", kit::ctl_beside).at(0, 0, 80, 0),
     kit::grid_ctl(1009, {}, 2).columns_from(106, 2),
     kit::grid_ctl(1057, {}, 5).columns_from(104, 5),
     kit::grid_ctl(1055, {}, 20).columns_from(103, 20),
     ctl(1011, control_kind::static_text, "Title-Block Text"),
     kit::grid_ctl(1058, {}, 2).columns_from(105, 2),
     ctl(2023, control_kind::static_text, "X-Axis Annotation"),
     ctl(1049, control_kind::combo),
     ctl(2024, control_kind::static_text, "# decimals", kit::ctl_beside),
     ctl(1017, control_kind::spin, "", kit::ctl_beside),
     ctl(1053, control_kind::default_button, "Continue"),
     ctl(1054, control_kind::push_button, "Cancel")},
    1053, 1054));

// The negated test sends a value that is not a number to lo, where std::clamp would hand it back
// unchanged.
float clamp(float v, float lo, float hi) { return !(v >= lo) ? lo : v > hi ? hi : v; }

// Gives "*" when the formatting yields no text, so a caller always has something to show.
std::string f10_1_text(float v) {
    return std::string(str_util::trim(fortran_format::write("(F10.1)", {v}).value_or("*")));
}

// The field changes only when the kit reports no error, so an entry that can't be read leaves the
// old value.
void read_int(int id, int32_t& field) {
    int32_t v = field;
    kit::WDialogGetInteger(id, v);
    if (kit::InfoError(kit::ErrorCode) == 0) field = v;
}

// Counts the contour steps between the data's minimum and maximum, and may change the increment as
// it does so. A range of 0 to 4 by 0.25 gives 16 levels. A range of 0 to 1000 by 1 would give
// 1000, so the count is held at 256 and FCLRINC widened to 3.90625. An increment of zero or less
// gives 0 levels and is left alone.
int32_t level_count(sections::store& S) {
    auto& cnt_data = S.cnt_data;
    int32_t n = 0;
    if (cnt_data.FCLRINC > 0.0f) {
        const float q = (cnt_data.FCNTMAX - cnt_data.FCNTMIN) / cnt_data.FCLRINC;
        // The quotient is bounded before the cast, because converting a float beyond the range of
        // int32_t is undefined; an infinite quotient or one that is not a number counts as 0.
        n = std::isfinite(q) ? static_cast<int32_t>(std::clamp(q, -1.0e6f, 1.0e6f)) : 0;
    }
    if (n > 256) {
        n = 256;
        cnt_data.FCLRINC = (cnt_data.FCNTMAX - cnt_data.FCNTMIN) / 256.0f;
    }
    return n;
}

}  // namespace

// Turns the plot window into centimetres on paper and adds the margins. A window 1000 m wide at
// 1:5000 makes a section of 100 × 1000 / 5000 = 20 cm. The scales are divisors, so they must not
// be zero; clamp_limits holds them at 1 or more.
void get_plot_size(sections::store& S) {
    auto& plt_limits = S.plt_limits;
    // Unit 2 is feet, brought to metres before the scale is applied.
    const float m = plt_limits.ILENGTHUNIT == 2 ? 0.3048f : 1.0f;
    plt_limits.FXSECTION = 100.0f * m * (plt_limits.FHRIGHT - plt_limits.FHLEFT) / plt_limits.FXSCALE;
    plt_limits.FXPLOT = plt_limits.FXMARGINL + plt_limits.FXSECTION + plt_limits.FXMARGINR;
    plt_limits.FYSECTION = 100.0f * m * (plt_limits.FELVMAX - plt_limits.FELVMIN) / plt_limits.FYSCALE;
    // FYSIZE is the least height of the page: a low section gets a page of that height all the
    // same.
    plt_limits.FYPLOT = std::max(plt_limits.FYMARGINB + plt_limits.FYSECTION + plt_limits.FYMARGINT, plt_limits.FYSIZE);
}

namespace {

// The colour range the contour variable allows: log10 of ohm-m for
// resistivity, the IP unit's values otherwise.
struct colour_range {
    // cLo and cHi bound the colour minimum and maximum, iLo and iHi the contour increment.
    float cLo, cHi, iLo, iHi;
};

colour_range colour_range_of(const sections::store& S) {
    const bool res = S.cnt_data.BCNTRES;
    return {res ? -9.9f : -999.9f, res ? 9.9f : 9999.9f, res ? 0.0099f : 0.099f, res ? 1.01f : 999.9f};
}

// Every limit brought into the range its field takes.
void clamp_limits(sections::store& S, const colour_range& r) {
    // The ranges match those given to the fields in fill_limits_dialog, except the azimuth, which
    // is only shown. A range changed in one place has to be changed in the other, or the dialog
    // opens with a value its own field refuses.
    auto& plt_limits = S.plt_limits;
    auto& cnt_data = S.cnt_data;
    for (float* f : {&plt_limits.FSTNLEFT, &plt_limits.FSTNRIGHT, &plt_limits.FHLEFT, &plt_limits.FHRIGHT, &plt_limits.FELVMIN, &plt_limits.FELVMAX}) *f = clamp(*f, -9.9e9f, 9.9e9f);
    plt_limits.FSTNINC = clamp(plt_limits.FSTNINC, 0.1f, 9.9e6f);
    plt_limits.FELVINC = clamp(plt_limits.FELVINC, 0.1f, 9.9e6f);
    plt_limits.FXSCALE = clamp(plt_limits.FXSCALE, 1.0f, 9.9e9f);
    plt_limits.FYSCALE = clamp(plt_limits.FYSCALE, 1.0f, 9.9e9f);
    plt_limits.FYSIZE = clamp(plt_limits.FYSIZE, 14.0f, 999.0f);
    plt_limits.FRSCUTOFF = clamp(plt_limits.FRSCUTOFF, 0.01f, 10.0f);
    plt_limits.FPSCUTOFF = clamp(plt_limits.FPSCUTOFF, 0.01f, 10.0f);
    S.grd_data.IGRIDSPLIT = std::clamp(S.grd_data.IGRIDSPLIT, 1, 64);
    cnt_data.ICLRDEC = std::clamp(cnt_data.ICLRDEC, 0, 3);
    // fmod keeps the sign: 725 becomes 5, while -30 stays -30.
    plt_limits.FAZIMUTH = std::fmod(plt_limits.FAZIMUTH, 360.0f);
    cnt_data.FCLRMIN = clamp(cnt_data.FCLRMIN, r.cLo, r.cHi);
    cnt_data.FCLRMAX = clamp(cnt_data.FCLRMAX, r.cLo, r.cHi);
    cnt_data.FCLRINC = clamp(cnt_data.FCLRINC, r.iLo, r.iHi);
    // Swapped after both ends are within range, so the pair leaves here both bounded and in order.
    if (cnt_data.FCLRMIN > cnt_data.FCLRMAX) std::swap(cnt_data.FCLRMIN, cnt_data.FCLRMAX);
}

// The dialog loaded with the limits and their ranges.
void fill_limits_dialog(sections::store& S, const colour_range& r, dialog_numbers::fields& numbers) {
    auto& plt_limits = S.plt_limits;
    auto& cnt_data = S.cnt_data;
    const float cLo = r.cLo, cHi = r.cHi, iLo = r.iLo, iHi = r.iHi;
    kit::WDialogLoad("pantero", 101);
    // The loop in verify_plot_limits learns of edits through this message; it is switched off
    // again when that loop ends.
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror("Verify_Plot_Limits 566");
    // The ranges are set before any value is put into the fields.
    for (int id : {1004, 1005, 1022, 1024}) kit::WDialogRangeReal(id, -9.9e9f, 9.9e9f);
    for (int id : {1006, 1023}) kit::WDialogRangeReal(id, 0.1f, 9.9e6f);
    for (int id : {1015, 1027}) kit::WDialogRangeReal(id, 1.0f, 9.9e9f);
    kit::WDialogRangeReal(1035, 14.0f, 999.0f);
    kit::WDialogRangeReal(1039, 0.01f, 10.0f);
    kit::WDialogRangeInteger(1043, 1, 64);
    kit::WDialogRangeInteger(1034, 0, 3);
    kit::WDialogRangeReal(1031, cLo, cHi);
    kit::WDialogRangeReal(1032, cLo, cHi);
    kit::WDialogRangeReal(1033, iLo, iHi);
    log_file::inqwinterror("Verify_Plot_Limits 587");
    // The real fields that can be edited go through `numbers`, which read_limits_dialog later asks
    // for them; putting one directly would bypass that record.
    numbers.put_real(1004, plt_limits.FSTNLEFT, "(F10.1)");
    numbers.put_real(1006, plt_limits.FSTNINC, "(F10.1)");
    numbers.put_real(1005, plt_limits.FSTNRIGHT, "(F10.1)");
    kit::WDialogPutInteger(1043, S.grd_data.IGRIDSPLIT);
    log_file::inqwinterror("Verify_Plot_Limits 595");
    // The azimuth is read-only and is not read back, so it needs no entry in `numbers`.
    kit::WDialogPutReal(1048, plt_limits.FAZIMUTH, "(F12.1)");
    numbers.put_real(1022, plt_limits.FELVMAX, "(F10.1)");
    numbers.put_real(1023, plt_limits.FELVINC, "(F10.1)");
    numbers.put_real(1024, plt_limits.FELVMIN, "(F10.1)");
    log_file::inqwinterror("Verify_Plot_Limits 600");
    kit::WDialogPutMenu(1025, {"m", "ft"}, 2, plt_limits.ILENGTHUNIT);
    kit::WDialogPutCheckBox(1073, plt_limits.BSCUTOFF ? 1 : 0);
    // One field serves two cutoffs: the contour variable decides which is shown, and
    // read_limits_dialog stores it by the same test.
    numbers.put_real(1039, cnt_data.BCNTRES ? plt_limits.FRSCUTOFF : plt_limits.FPSCUTOFF, "(F10.2)");
    log_file::inqwinterror("Verify_Plot_Limits 603");
    numbers.put_real(1015, plt_limits.FXSCALE, "(ES12.3E1)");
    numbers.put_real(1027, plt_limits.FYSCALE, "(ES12.3E1)");
    numbers.put_real(1035, plt_limits.FYSIZE, "(F10.1)");
    log_file::inqwinterror("Verify_Plot_Limits 608");
    kit::WDialogPutString(1029, cnt_data.BCNTRES ? std::string("Resistivity contours in log10(ohm-m)")
                                        : "IP contours in (" + std::string(str_util::trim_right(cnt_data.SCNTUNIT)) + ")");
    kit::WDialogPutString(1003, str_util::cut(f10_1_text(cnt_data.FCNTMIN), 16));
    kit::WDialogPutString(1010, str_util::cut(f10_1_text(cnt_data.FCNTMAX), 16));
    log_file::inqwinterror("Verify_Plot_Limits 622");
    numbers.put_real(1031, cnt_data.FCLRMIN, "(F10.1)");
    numbers.put_real(1032, cnt_data.FCLRMAX, "(F10.1)");
    numbers.put_real(1033, cnt_data.FCLRINC, "(F10.2)");
    kit::WDialogPutInteger(1034, cnt_data.ICLRDEC);
    log_file::inqwinterror("Verify_Plot_Limits 630");
    kit::WDialogPutString(1070, str_util::trim_right(cnt_data.SCLRFILE));
    // The second entry stands for log10 values, hence 2 for true and 1 for false; reading back
    // reverses this.
    kit::WDialogPutMenu(1075, {"ohm-m", "log10(ohm-m)"}, 2, S.gs_cfg.BLOGGSGRD ? 2 : 1);
    log_file::inqwinterror("Verify_Plot_Limits 633");
    // The dialog is shown without waiting for a button, which leaves the message loop of
    // verify_plot_limits free to update the sizes while the user types.
    kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    log_file::inqwinterror("Verify_Plot_Limits 637");

}

// The fields the user may have changed, read back.
void read_limits_dialog(sections::store& S, const dialog_numbers::fields& numbers) {
    // Every field is read back after any change, since the loop records only that something
    // changed and not which field. A field that can't be read keeps its setting.
    auto& plt_limits = S.plt_limits;
    auto& cnt_data = S.cnt_data;
        numbers.take_real(1004, plt_limits.FSTNLEFT);
        numbers.take_real(1006, plt_limits.FSTNINC);
        numbers.take_real(1005, plt_limits.FSTNRIGHT);
        read_int(1043, S.grd_data.IGRIDSPLIT);
        numbers.take_real(1022, plt_limits.FELVMAX);
        numbers.take_real(1023, plt_limits.FELVINC);
        numbers.take_real(1024, plt_limits.FELVMIN);
        int32_t iu = plt_limits.ILENGTHUNIT;
        kit::WDialogGetMenu(1025, iu);
        // Only the two units of the menu are taken; the other routines test for 2 and treat
        // anything else as metres.
        if (kit::InfoError(kit::ErrorCode) == 0 && (iu == 1 || iu == 2)) plt_limits.ILENGTHUNIT = iu;
        int32_t ic = plt_limits.BSCUTOFF ? 1 : 0;
        kit::WDialogGetCheckBox(1073, ic);
        if (kit::InfoError(kit::ErrorCode) == 0) plt_limits.BSCUTOFF = ic != 0;
        // The conditional expression yields the chosen member itself, so the value is stored
        // straight into the cutoff in use.
        numbers.take_real(1039, cnt_data.BCNTRES ? plt_limits.FRSCUTOFF : plt_limits.FPSCUTOFF);
        numbers.take_real(1015, plt_limits.FXSCALE);
        numbers.take_real(1027, plt_limits.FYSCALE);
        numbers.take_real(1035, plt_limits.FYSIZE);
        numbers.take_real(1031, cnt_data.FCLRMIN);
        numbers.take_real(1032, cnt_data.FCLRMAX);
        numbers.take_real(1033, cnt_data.FCLRINC);
        read_int(1034, cnt_data.ICLRDEC);
        int32_t ig = S.gs_cfg.BLOGGSGRD ? 2 : 1;
        kit::WDialogGetMenu(1075, ig);
        if (kit::InfoError(kit::ErrorCode) == 0) S.gs_cfg.BLOGGSGRD = ig != 1;
}

// The page the limits make, and the contour levels, shown in the dialog.
void show_page_size(sections::store& S) {
    // Does more than show: it orders the colour limits, may widen the contour increment and sets
    // IPOSTSTEP, the page sizes and the vertical margins in the store. It runs on each pass of the
    // loop, so these follow what has been typed.
    auto& plt_limits = S.plt_limits;
    auto& cnt_data = S.cnt_data;
    // A minimum typed above the maximum trades places with it in the settings; the two fields are
    // not rewritten here.
    if (cnt_data.FCLRMIN > cnt_data.FCLRMAX) std::swap(cnt_data.FCLRMIN, cnt_data.FCLRMAX);
    const int32_t nLevels = level_count(S);
    // Stations are posted at every IPOSTSTEP-th position: an increment of 100 with stations 25
    // apart gives 4. Without a spacing, or when the quotient has no nearest integer, the step
    // stays 1, and it is kept within 1..1000.
    plt_limits.IPOSTSTEP = 1;
    if (plt_limits.FSTNDELTA != 0.0f) {
        const auto s = real_util::nint_i4(plt_limits.FSTNINC / plt_limits.FSTNDELTA);
        plt_limits.IPOSTSTEP = std::clamp(s.value_or(1), 1, 1000);
    }
    // The table holds stations without the offset, while the limits the user types include it. It
    // is therefore taken off before the plot position is looked up.
    const float hL = pn_intrp::p1intrp1(S, S.mod_data.NPSTN, S.mod_data.FSPSTN, S.mod_data.FXPSTN,
                                        plt_limits.FSTNLEFT - static_cast<float>(S.mod_data.ISTNOFFSET));
    const float hR = pn_intrp::p1intrp1(S, S.mod_data.NPSTN, S.mod_data.FSPSTN, S.mod_data.FXPSTN,
                                        plt_limits.FSTNRIGHT - static_cast<float>(S.mod_data.ISTNOFFSET));
    const float m = plt_limits.ILENGTHUNIT == 2 ? 0.3048f : 1.0f;
    // The absolute difference gives a positive width for a line drawn in reverse as well. Half of
    // FHINC is added to the span before it is scaled to centimetres.
    plt_limits.FXPLOT = plt_limits.FXMARGINL + 100.0f * (std::fabs(hR - hL) + 0.5f * plt_limits.FHINC) * m / plt_limits.FXSCALE + plt_limits.FXMARGINR;
    // The unit factor goes along, so that the vertical size is reckoned in the same unit as the
    // width above.
    update_ymargins(plt_limits.FELVMIN, plt_limits.FELVMAX, plt_limits.FYSCALE, m, plt_limits.FYSIZE, plt_limits.FYPLOT, plt_limits.FYMARGINB, plt_limits.FYMARGINT);
    // The elevations in the length unit chosen now.
    const std::string sUnit = plt_limits.ILENGTHUNIT == 2 ? " (ft)" : " (m)";
    kit::WDialogPutString(2006, "Top elevation" + sUnit);
    kit::WDialogPutString(2007, "Bottom elevation" + sUnit);
    kit::WDialogPutString(2008, "Elevation increment" + sUnit);
    kit::WDialogPutString(1016, "=> Plot width = " + f10_1_text(plt_limits.FXPLOT) + " cm");
    kit::WDialogPutString(1028, "=> Plot height = " + f10_1_text(plt_limits.FYPLOT) + " cm");
    kit::WDialogPutString(
        1030, "=> " + std::string(str_util::trim(fortran_format::write("(I4)", {nLevels}).value_or("*"))) +
                  " contour levels");
}

}  // namespace

// Runs dialog 101 until the user leaves it. IERROR is 0 after an accepted Continue, 2 after Cancel
// and 3 when the window is closed. The settings in the store are edited live while the dialog is
// open, which is why Cancel has to put the old ones back.
void verify_plot_limits(sections::store& S, int32_t& IERROR) {
    (void)dlg101;
    auto& plt_limits = S.plt_limits;
    auto& cnt_data = S.cnt_data;
    IERROR = 0;
    log_file::inqwinterror("Verify_Plot_Limits 491");
    const colour_range r = colour_range_of(S);
    // The settings are clamped, and the increment widened where needed, before the copies below
    // are taken. Cancel thus returns to values the fields accept, which may differ from those the
    // caller brought.
    clamp_limits(S, r);
    level_count(S);

    // Kept for Cancel.
    const float k_left = plt_limits.FSTNLEFT, k_right = plt_limits.FSTNRIGHT, k_inc = plt_limits.FSTNINC, k_az = plt_limits.FAZIMUTH, k_xs = plt_limits.FXSCALE,
                k_emax = plt_limits.FELVMAX, k_einc = plt_limits.FELVINC, k_emin = plt_limits.FELVMIN, k_ys = plt_limits.FYSCALE, k_ysize = plt_limits.FYSIZE,
                k_cmin = cnt_data.FCLRMIN, k_cmax = cnt_data.FCLRMAX, k_cinc = cnt_data.FCLRINC;
    const int32_t k_unit = plt_limits.ILENGTHUNIT, k_dec = cnt_data.ICLRDEC, k_split = S.grd_data.IGRIDSPLIT;
    const bool k_cut = plt_limits.BSCUTOFF, k_log = S.gs_cfg.BLOGGSGRD;
    const std::string k_clr = cnt_data.SCLRFILE;

    // The number fields keep every digit of a value they show with fewer.
    dialog_numbers::fields numbers;
    // The dialog has to be filled before the loop starts, as the first pass already writes the
    // page size into it.
    fill_limits_dialog(S, r, numbers);

    // bPending asks the next pass to read the fields, and bContinue asks it to leave if the page
    // is accepted. Continue sets both, so the last edits are read and the sizes worked out again
    // before the page is checked.
    bool bPending = false, bContinue = false;
    for (;;) {
        if (bPending) {
            read_limits_dialog(S, numbers);
            bPending = false;
        }
        show_page_size(S);
        // A page no picture holds is refused, and the dialog stays for the mend.
        if (bContinue) {
            // Zero accepts the page. Otherwise the request to leave is dropped and the loop waits
            // for the next message.
            if (check_page_size(S) == 0) break;
            bContinue = false;
        }
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_field_changed) {
            bPending = true;
        } else if (type == kit::msg_button && msg.VALUE1 == 1071) {
            std::string name;
            kit::WSelectFile2("Color fill table file|*.clr|", kit::sel_prompt | kit::sel_must_exist, name,
                              "Select a color fill table file");
            // The name is taken only when the selection was confirmed and is not blank; cancelling
            // it keeps the colour table chosen before.
            if (kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_ok && !str_util::is_blank(name)) {
                cnt_data.SCLRFILE = name;
                kit::WDialogPutString(1070, str_util::trim_right(cnt_data.SCLRFILE));
            }
        } else if (type == kit::msg_button && msg.VALUE1 == 1053) {
            // The table is loaded on Continue and only when its name changed, so trying out
            // several files in the dialog loads none of them.
            if (cnt_data.SCLRFILE != k_clr)
                cft_data::cft_initialize(S.cft_data, cnt_data.SCLRFILE, log_file::shown);
            IERROR = 0;
            bPending = true;
            bContinue = true;
        } else if (type == kit::msg_button && msg.VALUE1 == 1054) {
            // These assignments mirror the k_ copies above. A setting added to the dialog needs a
            // copy there and a line here, or Cancel will keep its edited value.
            plt_limits.FSTNLEFT = k_left, plt_limits.FSTNRIGHT = k_right, plt_limits.FSTNINC = k_inc, plt_limits.ILENGTHUNIT = k_unit, plt_limits.FAZIMUTH = k_az;
            plt_limits.FXSCALE = k_xs, plt_limits.FELVMAX = k_emax, plt_limits.FELVINC = k_einc, plt_limits.FELVMIN = k_emin, plt_limits.FYSCALE = k_ys, plt_limits.FYSIZE = k_ysize;
            cnt_data.FCLRMIN = k_cmin, cnt_data.FCLRMAX = k_cmax, cnt_data.FCLRINC = k_cinc, cnt_data.ICLRDEC = k_dec, S.grd_data.IGRIDSPLIT = k_split;
            plt_limits.BSCUTOFF = k_cut, S.gs_cfg.BLOGGSGRD = k_log, cnt_data.SCLRFILE = k_clr;
            // show_page_size has set the step from the increment in the dialog; it goes back to 1
            // and not to its value on entry.
            plt_limits.IPOSTSTEP = 1;
            IERROR = 2;
            break;
        } else if (type == kit::msg_close) {
            // 3 lets the caller tell a closed window from Cancel; the restoring above belongs to
            // Cancel alone.
            IERROR = 3;
            break;
        }
    }
    // Reached from all three ways out of the loop, so the dialog is unloaded and the change
    // messages are switched off whatever the user chose.
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WindowClear();
    log_file::inqwinterror("Verify_Plot_Limits 799");
}

namespace {

// A text of dialog 102: its name in a box, where it is (a text field, or a
// grid's cell), the field it edits, how long a text the field takes and how
// long one it keeps.
struct annotation_text {
    // The name is used only in the message about long texts.
    std::string name;
    int id, column, row;  // column 0: the text field id
    // Points into the store's plt_text and does not own it, so the list may be used only while
    // that store stays in place.
    std::string* field;
    // `keeps` is the longest typed text Continue accepts, `stored` the length the text is cut to
    // when it is saved. They differ for most title-block cells.
    std::size_t keeps, stored;
};

// Lists the editable texts of dialog 102 once, so that the length check and the storing go over
// the same fields. The order is also the order in which long texts are named to the user.
std::vector<annotation_text> annotation_texts(sections::store& S) {
    using namespace plt_text;
    auto& T = S.plt_text;
    std::vector<annotation_text> out;
    out.push_back({"Left Bearing", 1007, 0, 0, &T.SBRGLEFT, LBRG, LBRG});
    out.push_back({"Right Bearing", 1008, 0, 0, &T.SBRGRIGHT, LBRG, LBRG});
    // Handles the grids with one text per row: the text is in column 1, and grid row n, counted
    // from 1, belongs to element n - 1.
    const auto rows = [&](const char* what, int grid, auto& lines, std::size_t width) {
        for (std::size_t n = 1; n <= lines.size(); ++n)
            out.push_back({std::string(what) + " " + std::to_string(n), grid, 1, static_cast<int>(n), &lines[n - 1], width, width});
    };
    rows("Line Label", 1009, T.SLNTITLE, LLNTITLE);
    rows("Title-Block Title", 1057, T.STBTITLE, LTBTITLE);
    rows("Title-Block Gloss", 1055, T.STBGLOSS, LTBGLOSS);
    static constexpr const char* kBox[] = {"Author", "Label", "Date", "Scale", "Report", "Reference", "File", "Report2"};
    // Only six columns have a label to store; columns 7 and 8 of the label row are cleared and
    // locked in verify_plot_text.
    for (int n = 1; n <= 6; ++n)
        out.push_back({std::string(kBox[n - 1]) + " label", 1058, n, 1, &T.STBLABEL[static_cast<std::size_t>(n - 1)], LTBLABEL,
                       LTBLABEL});
    // A title-block cell holds 12 characters, the reference's 32.
    for (int n = 1; n <= 8; ++n)
        out.push_back({std::string(kBox[n - 1]) + " text", 1058, n, 2, &T.STBTEXT[static_cast<std::size_t>(n - 1)],
                       n == 6 ? LTBTEXT : 12, LTBTEXT});
    return out;
}

// The text the dialog holds for t; false when the kit could not read it.
bool read_text(const annotation_text& t, std::string& s) {
    // Column 0 marks a plain text field, as grid columns count from 1.
    if (t.column == 0) kit::WDialogGetString(t.id, s);
    else kit::WGridGetCellString(t.id, t.column, t.row, s);
    // The error code is asked for right after the read, before another kit call can change it.
    return kit::InfoError(kit::ErrorCode) == 0;
}

// The texts typed longer than their fields keep, a line each ("Title-Block
// Title 2: "..." holds 70 characters; Pantero keeps 64"). A text shown as it
// was held is no typed one: it is kept as it was.
std::vector<std::string> texts_too_long(const std::vector<annotation_text>& texts) {
    std::vector<std::string> out;
    for (const annotation_text& t : texts) {
        std::string s;
        // A text that can't be read is not reported as too long; the storing step skips it in the
        // same way and leaves the field as it was.
        if (!read_text(t, s)) continue;
        // Trailing blanks do not count towards the length, neither here nor in the comparison with
        // the old text.
        const std::string typed(str_util::trim_right(s));
        // A title-block date of 20 characters already held by the store passes when left
        // untouched, although its cell takes 12. Changed to another text of 20 characters, it is
        // refused.
        if (typed.size() <= t.keeps || typed == str_util::trim_right(*t.field)) continue;
        out.push_back(t.name + ": \"" + typed + "\" holds " + std::to_string(typed.size()) + " characters; Pantero keeps " +
                      std::to_string(t.keeps));
    }
    return out;
}

}  // namespace

// Runs dialog 102, stores its texts on Continue, and then imports station names if the x-axis is
// to show them. IERROR is 0, or the status of stn_read when that import fails; Cancel is not
// reported through it.
void verify_plot_text(sections::store& S, int32_t& IERROR) {
    (void)dlg102, (void)dlg103, (void)dlg104, (void)dlg105, (void)dlg106;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    IERROR = 0;
    // Both are brought into range before they preset a menu of four entries and a spin field of 0
    // to 3.
    S.plt_limits.IXPOSTTYPE = std::clamp(S.plt_limits.IXPOSTTYPE, 1, 4);
    S.mod_data.ISTNDEC = std::clamp(S.mod_data.ISTNDEC, 0, 3);
    log_file::inqwinterror("Verify_Plot_Text 834");
    kit::WDialogLoad("pantero", 102);
    kit::WDialogRangeInteger(1017, 0, 3);
    log_file::inqwinterror("Verify_Plot_Text 842");
    kit::WDialogPutString(1007, str_util::cut(plt_text.SBRGLEFT, 16));
    kit::WDialogPutString(1008, str_util::cut(plt_text.SBRGRIGHT, 16));
    // A blank text clears its cell instead of being written into it.
    auto put = [](int grid, int column, int row, const std::string& s) {
        if (str_util::is_blank(s)) kit::WGridClearCell(grid, column, row);
        else kit::WGridPutCellString(grid, column, row, s);
    };
    for (int n = 1; n <= 2; ++n) put(1009, 1, n, plt_text.SLNTITLE[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 5; ++n) put(1057, 1, n, plt_text.STBTITLE[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 20; ++n) put(1055, 1, n, plt_text.STBGLOSS[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 6; ++n) put(1058, n, 1, plt_text.STBLABEL[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 8; ++n) put(1058, n, 2, plt_text.STBTEXT[static_cast<std::size_t>(n - 1)]);
    // The label row has no text for columns 7 and 8. Column 6 shows its label, but the loop below
    // makes it read-only along with these two.
    kit::WGridClearCell(1058, 7, 1);
    kit::WGridClearCell(1058, 8, 1);
    for (int n = 6; n <= 8; ++n) kit::WGridStateCell(1058, n, 1, kit::field_read_only);
    kit::WDialogPutMenu(1049, {"Station #", "Easting", "Northing", "Stn.Name"}, 4, S.plt_limits.IXPOSTTYPE);
    kit::WDialogPutInteger(1017, S.mod_data.ISTNDEC);
    // Continue with a text longer than its field keeps names it and comes
    // back with what was typed: nothing is cut without a word.
    const std::vector<annotation_text> texts = annotation_texts(S);
    int32_t iExit = 0;
    for (;;) {
        kit::WDialogShow(-1, -1, 0, kit::show_modal);
        log_file::inqwinterror("Verify_Plot_Text 901");
        iExit = kit::WInfoDialog(kit::ExitButton);
        // Any exit but Continue leaves at once, without a check of the texts.
        if (iExit != 1053) break;
        // The check reads the dialog and stores nothing, so a refusal leaves the old texts in the
        // store.
        const std::vector<std::string> sTooLong = texts_too_long(texts);
        if (sTooLong.empty()) break;
        std::string sText = sTooLong.size() == 1 ? "This text is longer than Pantero keeps:" : "These texts are longer than Pantero keeps:";
        for (const std::string& l : sTooLong) {
            sText += "\r" + l;
            log_file::logtext_file("Annotation refused: " + l);
        }
        sText += "\r\rNothing is taken: shorten " + std::string(sTooLong.size() == 1 ? "it" : "them") +
                 " and Continue, or Cancel.";
        kit::WMessageBox(kit::box_ok, kit::icon_attention, 1, sText, "Plot annotation");
        // The message box has come between, so dialog 102 is made current again before it is shown
        // and read once more.
        kit::WDialogSelect("pantero", 102);
    }
    if (iExit == 1053) {
        // The dialog is still loaded here, as its cells can be read only before the unload below.
        for (const annotation_text& t : texts) {
            std::string s;
            // Cut to `stored` and not to `keeps`, so that a longer text left untouched is not
            // shortened to its cell's 12 characters.
            if (read_text(t, s)) *t.field = str_util::cut(s, t.stored);
        }
        int32_t k = S.plt_limits.IXPOSTTYPE;
        kit::WDialogGetMenu(1049, k);
        if (kit::InfoError(kit::ErrorCode) == 0 && k >= 1 && k <= 4) S.plt_limits.IXPOSTTYPE = k;
        int32_t d = S.mod_data.ISTNDEC;
        kit::WDialogGetInteger(1017, d);
        if (kit::InfoError(kit::ErrorCode) == 0) S.mod_data.ISTNDEC = d;
    }
    kit::WDialogUnload();
    log_file::inqwinterror("Verify_Plot_Text 947");
    // Runs after Cancel too, so the count always follows the texts now in the store.
    update_tb_count(S);
    // Entry 4 of the menu is the station name, which has to come from a file; the other three need
    // nothing more.
    if (S.plt_limits.IXPOSTTYPE != 4) return;
    std::string sStnFile;
    kit::WSelectFile2("Select stn file with Stn.Name column|*.stn|", kit::sel_prompt | kit::sel_must_exist, sStnFile,
                      "Select optional .stn file");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(sStnFile)) {
        log_file::logtext("Stn file Stn.Name import canceled.");
        // Without names the axis falls back to entry 1, the station number. This is no error, and
        // IERROR stays 0.
        S.plt_limits.IXPOSTTYPE = 1;
        return;
    }
    // Any status but 0 is passed on to the caller, and the axis falls back to station numbers as
    // well.
    if (const int32_t ist = stn_file::stn_read(S, sStnFile, mod_data::kMissing); ist != 0) {
        S.plt_limits.IXPOSTTYPE = 1;
        IERROR = ist;
        return;
    }
    for (int32_t i = 0; i < S.mod_data.NPSTN; ++i) {
        int32_t ie = 0;
        // The table holds stations without the offset, so it is added to look up the name by the
        // full station number. The name goes straight into the entry of the same index.
        stn_file::stn_get_sstnname(S, S.mod_data.FSPSTN[static_cast<std::size_t>(i)] + static_cast<float>(S.mod_data.ISTNOFFSET),
                                   S.mod_data.SSPSTN[static_cast<std::size_t>(i)], ie);
    }
    IERROR = 0;
}

}  // namespace sections
