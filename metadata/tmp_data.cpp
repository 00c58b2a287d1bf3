/*
 * Lets the user confirm the survey line, coil areas and station rescaling in a modal dialog before
 * they are used. The two initialisers fill first_pass with defaults and an empty line list; the
 * list must then be filled before tmp_verify, which gives up when it is empty. tmp_verify edits
 * local copies of the numbers and writes them back only on Continue, so Cancel leaves the areas
 * and rescaling as they were.
 */
#include "metadata/tmp_data.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "screen/dialog_numbers.h"
#include "common/log_file.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "metadata/rx_mdata.h"

namespace tmp_data {

namespace {

constexpr int kDialog = 101;
constexpr int kLine = 1082, kContinue = 1090, kCancel = 1084;
// Fields in the order x, y, z, the same index as fRxArea, so one loop index serves both.
constexpr std::array<int, 3> kArea = {1083, 1116, 1117};
constexpr int kVkrBeg = 1114, kVkrInc = 1115, kBeg = 1118, kInc = 1119;
constexpr int kClosedByFrame = 2;
// The coil areas every reader of the records takes.
constexpr float kAreaMin = rx_mdata::kAreaMin, kAreaMax = rx_mdata::kAreaMax;

void register_dialog_101() {
    // The local static runs the registration once, however often the function is called: at
    // program start and again at each tmp_verify that has a line to show.
    static const bool done = [] {
        using K = kit::control_kind;
        auto label = [](int id, K kind, const char* text, int x, int y, int w) {
            return kit::ctl(id, kind, text, x, y, w, 8);
        };
        auto field = [](int id, K kind, const char* text, int x, int y) {
            return kit::ctl(id, kind, text, x, y, 40, 14);
        };
        auto t = kit::dlg("tmp_data", kDialog, "Verify data input parameters.", 156, 203,
                          {label(1002, K::static_text, "Select Line", 10, 10, 40),
                           kit::ctl(kLine, K::combo).at(54, 8, 70, 60),
                           label(1005, K::static_text, "Rx Coil", 23, 45, 26),
                           label(1007, K::centred_text, "Effective Area", 58, 44, 50),
                           label(1055, K::static_text, "along-line X", 16, 56, 42),
                           label(1012, K::static_text, "across-line Y", 14, 72, 44),
                           label(1013, K::static_text, "vertical Z", 23, 88, 34),
                           field(kArea[0], K::real, "10000.", 60, 54),
                           field(kArea[1], K::real, "10000.", 60, 70),
                           field(kArea[2], K::real, "10000.", 60, 86),
                           label(1014, K::static_text, "m^2", 102, 56, 16),
                           label(1017, K::static_text, "m^2", 102, 72, 16),
                           label(1018, K::static_text, "m^2", 102, 88, 16),
                           label(1019, K::centred_text, "Stn Number Rescaling", 41, 110, 82),
                           label(1020, K::centred_text, "Beginning", 40, 120, 40),
                           label(1021, K::centred_text, "Increment", 84, 120, 40),
                           label(1022, K::centred_text, "Stn #", 12, 120, 22),
                           label(1023, K::centred_text, "Vkr", 12, 132, 22),
                           label(1028, K::centred_text, "Client", 12, 148, 22),
                           field(kVkrBeg, K::double_real, "0.0000", 40, 130),
                           field(kVkrInc, K::double_real, "1.0000", 84, 130),
                           field(kBeg, K::double_real, "0.0000", 40, 146),
                           field(kInc, K::double_real, "1.0000", 84, 146),
                           field(kContinue, K::default_button, "Continue", 27, 176),
                           field(kCancel, K::push_button, "Cancel", 87, 176)},
                          kContinue, kCancel);
        // Closing the window by its frame yields a code that is neither Continue nor Cancel, so
        // tmp_verify then stores no entries and leaves iError 0.
        t.close_exit = kClosedByFrame;
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_101_at_start = (register_dialog_101(), true);

double limit_shown(double v) { return std::clamp(v, -9.9E9, 9.9E9); }

// An increment keeps its sign and at least the given magnitude.
double at_least(double inc, double magnitude) {
    // With magnitude 0.001, -0.0004 becomes -0.001 and 0 becomes +0.001, so an increment never
    // comes out as zero.
    if (std::fabs(inc) >= magnitude) return inc;
    return inc < 0.0 ? -magnitude : magnitude;
}

// A small negative increment is shown "-0.00" and reads back as negative
// zero: the user saw a minus, so the increment stays negative.
double at_least_read(double inc, double magnitude) {
    // Negative zero equals 0.0 and is not less than it, so at_least alone would return a positive
    // increment; only signbit tells the two apart.
    return inc == 0.0 && std::signbit(inc) ? -magnitude : at_least(inc, magnitude);
}

// A field's value replaces v only when the kit could read it.
template <class T, class Get>
void take(Get get, int id, T& v) {
    // The getter works on a copy, so a failed read can't leave v half changed.
    T x = v;
    get(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}

}  // namespace

// Both numberings start at 0 with step 1, so the default rescaling changes no station number. The
// areas match the 10000 m^2 fallback of the receiver group.
void tmp_initialize(first_pass& fp) {
    fp.iSurveyArray = 0;
    fp.dStnBeg = 0.0;
    fp.dStnInc = 1.0;
    fp.dStnVkrBeg = 0.0;
    fp.dStnVkrInc = 1.0;
    fp.fRxArea = {10000.0f, 10000.0f, 10000.0f};
}

// Names and records are cleared over their whole arrays, not just up to the old count, so nothing
// of an earlier list remains.
void linelist_initialize(first_pass& fp, int32_t& iError) {
    iError = 0;
    fp.NLineList = 0;
    fp.iLineList = 0;
    for (auto& s : fp.CLineList) s.clear();
    for (auto& h : fp.hLineList) h = line_record{};
}

void tmp_verify(first_pass& fp, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    fp.NLineList = std::clamp(fp.NLineList, 0, MLineList);
    // Leaves before the dialog is loaded, so there is nothing to unload. The caller gets the same
    // code 2 as for Cancel, and only the message tells them apart.
    if (fp.NLineList == 0) {
        say({{"TMP_Verify.ERROR: no survey line found in file"}});
        iError = 2;
        return;
    }
    // The selection counts from 1, so the 0 set by linelist_initialize becomes the first line.
    fp.iLineList = std::clamp(fp.iLineList, 1, fp.NLineList);

    std::array<float, 3> area{};
    for (std::size_t i = 0; i < 3; ++i) area[i] = std::clamp(fp.fRxArea[i], kAreaMin, kAreaMax);
    // The beginnings may be any value within the limits, but an increment also needs a minimum
    // size. An increment of 0.001 still shows as 0.00 with two decimals; the reading side deals
    // with that.
    double vkr_beg = limit_shown(fp.dStnVkrBeg), vkr_inc = at_least(limit_shown(fp.dStnVkrInc), 0.001);
    double beg = limit_shown(fp.dStnBeg), inc = at_least(limit_shown(fp.dStnInc), 0.001);

    register_dialog_101();
    kit::WDialogLoad("tmp_data", kDialog);
    log_file::inqwinterror();
    // Only the used part of the list goes into the menu; the unused slots behind it would
    // otherwise appear as empty choices.
    const std::vector<std::string> names(fp.CLineList.begin(), fp.CLineList.begin() + fp.NLineList);
    kit::WDialogPutMenu1(kLine, names, fp.NLineList, fp.iLineList);
    // A coil's area left as shown keeps all its digits (156.25 m^2, shown as 156.2).
    dialog_numbers::fields numbers;
    for (std::size_t i = 0; i < 3; ++i) numbers.put_real(kArea[i], area[i], "(1P,G14.4E1)");
    kit::WDialogPutDouble(kVkrBeg, vkr_beg, "(F14.2)");
    kit::WDialogPutDouble(kVkrInc, vkr_inc, "(F14.2)");
    kit::WDialogPutDouble(kBeg, beg, "(F14.2)");
    kit::WDialogPutDouble(kInc, inc, "(F14.2)");
    log_file::inqwinterror();
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    log_file::inqwinterror();

    // The exit code and the fields are read while the dialog is still loaded, so the unload has to
    // stay last.
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kContinue) {
        int32_t line = fp.iLineList;
        take([](int id, int32_t& v) { kit::WDialogGetMenu1(id, v); }, kLine, line);
        // A failed or out-of-range menu read keeps the line that was selected before.
        if (line >= 1 && line <= fp.NLineList) fp.iLineList = line;
        for (std::size_t i = 0; i < 3; ++i) numbers.take_real(kArea[i], area[i]);
        auto get_double = [](int id, double& v) { kit::WDialogGetDouble(id, v); };
        take(get_double, kVkrBeg, vkr_beg);
        take(get_double, kVkrInc, vkr_inc);
        take(get_double, kBeg, beg);
        take(get_double, kInc, inc);

        // Taken after the line is settled, since the array type belongs to the chosen line; the
        // 1-based selection is turned into a 0-based index.
        fp.iSurveyArray = fp.hLineList[static_cast<std::size_t>(fp.iLineList - 1)].iSurveyArray;
        // An area typed out of range (a zero would divide the data by
        // nothing later on) is not taken: the one shown stays.
        for (std::size_t i = 0; i < 3; ++i)
            fp.fRxArea[i] = rx_mdata::area_in_range(area[i]) ? area[i] : std::clamp(fp.fRxArea[i], kAreaMin, kAreaMax);
        fp.dStnVkrBeg = vkr_beg;
        // The minimum is 0.01 here, the smallest step two decimals can show. An increment of 0.004
        // appears as 0.00, reads back as 0 and is stored as 0.01; -0.004 appears as -0.00 and is
        // stored as -0.01.
        fp.dStnVkrInc = at_least_read(vkr_inc, 0.01);
        fp.dStnBeg = beg;
        fp.dStnInc = at_least_read(inc, 0.01);
    } else if (exit == kCancel) {
        // The areas, rescaling and survey array in fp stay untouched; only the line count and
        // selection may have been clamped above.
        iError = 2;
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

}  // namespace tmp_data
