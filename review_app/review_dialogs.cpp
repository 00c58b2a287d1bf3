// The review program's small modal dialogs: auto-skip settings and the
// data type of a Q-file block.
#include <algorithm>
#include <cmath>

#include "common/log_file.h"
#include "common/small_functions.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "review_app/q_file.h"
#include "review_app/review_prep.h"

namespace review_app {

namespace {

constexpr int kAutoSkip = 101;
// The ids of Continue and Cancel serve both dialogs in this file, so changing them changes both.
constexpr int kFirst = 1002, kLast = 1003, kErrorRule = 1005, kErrorLimit = 1006, kNegative = 1007,
              kSlope = 1008, kContinue = 1009, kCancel = 1010;

// The function static makes registration happen once however often this is called. autoskip_edit
// calls it again before loading, so the dialog is there regardless of the order in which static
// objects of different files are set up.
void register_dialog_101() {
    static const bool done = [] {
        using K = kit::control_kind;
        auto t = kit::dlg("veltris", kAutoSkip, "Verify Auto Skip parameters", 180, 120,
                          {kit::ctl(1001, K::static_text, "Use data from window", 8, 10, 80, 8),
                           kit::ctl(kFirst, K::spin, "1", 90, 8, 30, 12),
                           kit::ctl(1004, K::static_text, "to", 124, 10, 10, 8),
                           kit::ctl(kLast, K::spin, "64", 138, 8, 30, 12),
                           kit::ctl(kErrorRule, K::check_box, "Skip data after error is >", 8, 30, 100, 10),
                           kit::ctl(kErrorLimit, K::real, "50.0", 110, 28, 40, 12),
                           kit::ctl(1011, K::static_text, "%", 154, 30, 10, 8),
                           kit::ctl(kNegative, K::check_box, "Skip negative data", 8, 48, 150, 10),
                           kit::ctl(kSlope, K::check_box, "Skip data after transient slopes up and error > 1%",
                                    8, 66, 168, 10),
                           kit::ctl(kContinue, K::default_button, "Continue", 30, 96, 50, 14),
                           kit::ctl(kCancel, K::push_button, "Cancel", 100, 96, 50, 14)},
                          kContinue, kCancel);
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_101_at_start = (register_dialog_101(), true);

// Reads one control into a copy and stores it only if the kit reports no error, so a field that
// cannot be read leaves the setting as it was. The error must be asked for directly after the
// read, before another kit call.
template <class T, class Get>
void take(Get get, int id, T& v) {
    T x = v;
    get(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}

// The kit's check box getter works on an integer, so the flag goes through one and back. If the
// read fails, state still holds the old flag and b does not change.
void take_check(int id, bool& b) {
    int32_t state = iintlog(b);
    take([](int i, int32_t& v) { kit::WDialogGetCheckBox(i, v); }, id, state);
    b = blogint(state);
}

constexpr int kQType = 106, kQHeaderRow = 107;
constexpr int kQGrid = 1063, kQRead = 1065, kQSkip = 1066, kQCmp = 1067;

void register_dialog_106() {
    static const bool done = [] {
        using K = kit::control_kind;
        // The grid below names this row dialog as its column template, so it is registered ahead
        // of the dialog that holds the grid.
        kit::register_dialog(kit::dlg("veltris", kQHeaderRow, "Q file header", 360, 14,
                                      {kit::ctl(1064, K::edit, "Q file header text", 0, 0, 360, 14)}));
        // The grid has MHeader rows, the same limit at which q_pass stops holding header lines, so
        // each held line has a row.
        auto grid = kit::grid_ctl(kQGrid, {}, q_file::MHeader, kit::ctl_read_only).at(6, 6, 372, 200);
        grid.column_template = kQHeaderRow;
        // Opens the radio group, with Skip as its second button. The order matters, as the answer
        // is read back as a position in the group: 1 is dB/dt, 2 is skip.
        auto read = kit::ctl(kQRead, K::radio, "dB/dt Data", 10, 214, 70, 10, kit::ctl_group);
        auto t = kit::dlg("veltris", kQType, "Verify Q file data type.", 384, 260,
                          {grid, read, kit::ctl(kQSkip, K::radio, "Skip this Data", 10, 228, 70, 10),
                           kit::ctl(1001, K::static_text, "EM Component", 100, 214, 60, 8),
                           kit::ctl(kQCmp, K::combo).at(100, 226, 50, 80),
                           kit::ctl(kContinue, K::default_button, "Continue", 230, 238, 50, 14),
                           kit::ctl(kCancel, K::push_button, "Cancel", 290, 238, 50, 14)},
                          kContinue, kCancel);
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_106_at_start = (register_dialog_106(), true);

}  // namespace

// iDataType and iRxCmp carry the proposal in and the user's answer out. An exit by neither
// Continue nor Cancel keeps the proposal, within its clamped range, and leaves the status at 0.
void q_file::q_verifydatatype(int32_t MLines, int32_t NLines, std::span<const std::string> sLines,
                              int32_t& iDataType, int32_t& iRxCmp, int32_t& istatus) {
    istatus = 0;
    log_file::inqwinterror("");
    iDataType = std::clamp(iDataType, 0, 2);
    iRxCmp = std::clamp(iRxCmp, 0, 8);
    register_dialog_106();
    kit::WDialogLoad("veltris", kQType);
    log_file::inqwinterror("");
    // Bounded by the span as well as by NLines, so a count larger than the list cannot index past
    // its end.
    const int n = std::clamp<int>(NLines, 0, static_cast<int>(sLines.size()));
    // Rows count from 1 and lines from 0. Rows after the last line are cleared so that no older
    // text stays: 3 lines with MLines 10 clear rows 4 to 10.
    for (int r = 1; r <= std::max<int>(MLines, n); ++r) {
        if (r <= n) kit::WGridPutCellString(kQGrid, 1, r, sLines[static_cast<std::size_t>(r - 1)]);
        else kit::WGridClearCell(kQGrid, 1, r);
    }
    // Any type but 1 preselects Skip, so data without a recognised header are read only if the
    // user asks for it.
    kit::WDialogPutRadioButton(iDataType == 1 ? kQRead : kQSkip);
    // Menu positions are the component numbers, so the order must match kCmpName and the values 4,
    // 5 and 6 that q_pass sets for Hx, Hy and Hz.
    const std::vector<std::string> names{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off", ""};
    kit::WDialogPutMenu1(kQCmp, names, 9, iRxCmp);
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    log_file::inqwinterror("");
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kContinue) {
        // Starts as the skip button, so if the getter leaves it unchanged the block is not read.
        int32_t which = 2;
        kit::WDialogGetRadioButton(kQRead, which);
        iDataType = which == 1 ? 1 : 0;
        int32_t sel = iRxCmp;
        kit::WDialogGetMenu1(kQCmp, sel);
        // A failed read or an empty selection keeps the proposed component.
        if (kit::InfoError(kit::ErrorCode) == 0 && sel >= 1 && sel <= 9) iRxCmp = sel;
    } else if (exit == kCancel) {
        iDataType = 0;
        istatus = 1;
    }
    kit::WDialogUnload();
    log_file::inqwinterror("");
}

// Settings are put in order in s itself before the dialog opens, and those corrections remain
// after Cancel. The values in the controls are taken only after Continue.
void autoskip_edit(int32_t MTWK, autoskip_settings& s, int32_t& istatus) {
    istatus = 0;
    log_file::inqwinterror();
    // The swap comes before the clamping: 40 to 5 with a top of 31 becomes 5 to 40, then 5 to 31.
    if (s.ITWEND < s.ITWBEG) std::swap(s.ITWBEG, s.ITWEND);
    // At least 1, because std::clamp needs an upper bound that is not below the lower one.
    const int32_t top = std::max(MTWK, 1);
    s.ITWBEG = std::clamp(s.ITWBEG, 1, top);
    s.ITWEND = std::clamp(s.ITWEND, 1, top);
    // A NaN would pass through std::clamp unchanged, since its comparisons are all false, so it is
    // replaced first.
    if (std::isnan(s.ErrorFloor)) s.ErrorFloor = 50.0f;
    s.ErrorFloor = std::clamp(s.ErrorFloor, 0.1f, 10000.0f);

    register_dialog_101();
    kit::WDialogLoad("veltris", kAutoSkip);
    kit::WDialogRangeInteger(kFirst, 1, top);
    kit::WDialogRangeInteger(kLast, 1, top);
    kit::WDialogPutInteger(kFirst, s.ITWBEG);
    kit::WDialogPutInteger(kLast, s.ITWEND);
    kit::WDialogPutCheckBox(kErrorRule, iintlog(s.bApplyErrorFloor));
    kit::WDialogPutReal(kErrorLimit, s.ErrorFloor, "(F12.1)");
    kit::WDialogPutCheckBox(kNegative, iintlog(s.bDropNegativeData));
    kit::WDialogPutCheckBox(kSlope, iintlog(s.bDropPositiveSlope));
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    log_file::inqwinterror();
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kContinue) {
        auto get_int = [](int id, int32_t& v) { kit::WDialogGetInteger(id, v); };
        // Each control is taken by itself: one that cannot be read keeps its old setting while the
        // others are still updated.
        take(get_int, kFirst, s.ITWBEG);
        take(get_int, kLast, s.ITWEND);
        take_check(kErrorRule, s.bApplyErrorFloor);
        take_check(kNegative, s.bDropNegativeData);
        take_check(kSlope, s.bDropPositiveSlope);
        take([](int id, float& v) { kit::WDialogGetReal(id, v); }, kErrorLimit, s.ErrorFloor);
    } else if (exit == kCancel) {
        istatus = 1;
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

}  // namespace review_app
