// Auto skip: the skip flags of every window re-derived from a window range,
// an error threshold, negative data and transients that stop decaying.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log_file.h"
#include "screen/dialog_numbers.h"
#include "common/skip_report.h"
#include "common/str_util.h"
#include "front_end/kaspero.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_keys.h"
#include "kit/kit.h"

namespace front_end {


namespace {

// Control identifiers shared by the registration below and the reads and writes in autoskip_edit;
// the two places must agree, or a field is filled or read under the wrong number.
constexpr int kDialog = 104, kFirst = 1085, kLast = 1086, kError = 1087, kCutoff = 1051, kNegative = 1088,
              kSlope = 1089, kContinue = 1090, kCancel = 1084;

// Registration is a side effect of initialising this constant, so the layout is in place before
// autoskip_edit loads it by owner name and number.
const bool dlg104 = [] {
    using K = kit::control_kind;
    return kit::register_dialog(kit::dlg(
        "front_end", kDialog, "Verify Auto Skip parameters", 200, 120,
        {kit::ctl(1001, K::static_text, "Use data from window", 8, 10, 80, 8),
         kit::ctl(kFirst, K::spin, "1", 90, 8, 30, 12),
         kit::ctl(1002, K::static_text, "to", 124, 10, 10, 8),
         kit::ctl(kLast, K::spin, "128", 136, 8, 30, 12),
         kit::ctl(kError, K::check_box, "Skip data after error >", 8, 30, 100, 10),
         kit::ctl(kCutoff, K::real, "", 110, 28, 40, 12),
         kit::ctl(1003, K::static_text, "%", 154, 30, 10, 8),
         kit::ctl(kNegative, K::check_box, "Skip negative data", 8, 48, 180, 10),
         kit::ctl(kSlope, K::check_box, "Skip data after transient slopes up and error > 1%", 8, 66, 186, 10),
         kit::ctl(kContinue, K::default_button, "Continue", 40, 96, 50, 14),
         kit::ctl(kCancel, K::push_button, "Cancel", 110, 96, 50, 14)},
        kContinue, kCancel));
}();

// Reads one control into a copy and stores it only when the kit reports no error, so a field that
// cannot be read leaves the caller's setting as it was.
template <class T, class Get>
void take(Get get, int id, T& v) {
    T x = v;
    get(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}

}  // namespace

void autoskip_edit(int32_t ntw, int32_t& iFirst, int32_t& iLast, bool& bError, bool& bNegative,
                   bool& bSlopeUp, float& fCutoff, int32_t& status) {
    (void)dlg104;
    status = 0;
    log_file::inqwinterror();
    // Ordering comes before clamping: with 30 windows, 40 and 5 become 5 and 40, then 5 and 30.
    if (iFirst > iLast) std::swap(iFirst, iLast);
    // At least 1, because std::clamp needs a lower bound no greater than the upper one, and ntw is
    // 0 when no sounding has windows.
    const int32_t top = std::max(ntw, 1);
    iFirst = std::clamp(iFirst, 1, top);
    iLast = std::clamp(iLast, 1, top);
    const ivx_data::keys::key& cutoff = ivx_data::keys::of(&ivx_data::control_file::DataCutoff);
    fCutoff = ivx_data::keys::in_range(cutoff, fCutoff);

    kit::WDialogLoad("front_end", kDialog);
    kit::WDialogRangeInteger(kFirst, 1, top);
    kit::WDialogRangeInteger(kLast, 1, top);
    kit::WDialogPutInteger(kFirst, iFirst);
    kit::WDialogPutInteger(kLast, iLast);
    kit::WDialogPutCheckBox(kError, bError ? 1 : 0);
    // The threshold left as shown keeps the digits it holds.
    dialog_numbers::fields numbers;
    numbers.put_real(kCutoff, fCutoff, cutoff.sShown);
    kit::WDialogPutCheckBox(kNegative, bNegative ? 1 : 0);
    kit::WDialogPutCheckBox(kSlope, bSlopeUp ? 1 : 0);
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == kContinue) {
        take([](int id, int32_t& v) { kit::WDialogGetInteger(id, v); }, kFirst, iFirst);
        take([](int id, int32_t& v) { kit::WDialogGetInteger(id, v); }, kLast, iLast);
        for (auto [id, flag] : {std::pair{kError, &bError}, {kNegative, &bNegative}, {kSlope, &bSlopeUp}}) {
            // Starts from the present flag, so a failed read writes the same flag back.
            int32_t state = *flag ? 1 : 0;
            take([](int i, int32_t& v) { kit::WDialogGetCheckBox(i, v); }, id, state);
            *flag = state > 0;
        }
        numbers.take_real(kCutoff, fCutoff);
        // A threshold out of the control file's range is the nearest it keeps.
        fCutoff = ivx_data::keys::in_range(cutoff, fCutoff);
    } else if (exit == kCancel) {
        status = 1;
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

// Rebuilds the skip marks of each sounding in place, in window order. A skipped window has 1000
// added to its error. s.iFirst must be at least 1, since the slope test reads the window before
// the current one.
void autoskip_apply(ivx_data::control_file& cf, const autoskip_settings& s, float fCutoff) {
    log_file::logtext(" ");
    log_file::logtext("Applying Auto Skip filters");
    skip_report::tally t;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        // The rule that ended the sounding early, if one did.
        int32_t* latch = nullptr;
        // Keeps the window index inside the record's fixed arrays whatever count the record holds.
        const int32_t n = std::clamp(r.NTW, 0, ivx_data::MXTW);
        int32_t nUsed = 0;
        for (int32_t j = 1; j <= n; ++j) {
            float& e = r.FNVERR[static_cast<std::size_t>(j - 1)];
            // Removes an earlier mark before any test, so 1002.5 is judged as 2.5 and repeated
            // runs do not pile up thousands.
            e = std::fmod(e, 1000.0f);
            ++t.nWindows;
            // Windows outside the range are marked before the other tests, so a large error ahead
            // of iFirst cannot end the sounding.
            if (j < s.iFirst || j > s.iLast) {
                e += 1000.0f;
                ++t.nRange;
                continue;
            }
            const float v = r.FNVOBS[static_cast<std::size_t>(j - 1)];
            const bool negative = s.bNegative && v <= 0.0f;  // false for a NaN
            // Once set, the latch skips the rest of the sounding's range. The error rule is tried
            // first and takes the count when both rules would fire.
            if (!latch && s.bError && e > fCutoff) latch = &t.nError;
            if (!latch && s.bSlopeUp && j > s.iFirst) {
                const float d = v - r.FNVOBS[static_cast<std::size_t>(j - 2)];
                // A flat step counts as a rise: 3.0 after 3.0 latches at an error of 1.5 but not
                // at 0.8. A NaN difference fails the test.
                if (d >= 0.0f && e > 1.0f) latch = &t.nSlope;
            }
            if (latch || negative) {
                e += 1000.0f;
                // Each skipped window is counted under one rule, the latch taking precedence over
                // negative data. A negative value alone skips just its own window, and later ones
                // are still tested.
                ++*(latch ? latch : &t.nNegative);
            } else {
                ++nUsed;
            }
        }
        t.add("Rx.Stn " + std::string(str_util::trim(str_util::str_write_r8(ivx_data::is_set(r.DSRX) ? r.DSRX : r.DRXSTN,
                                                                             "(F14.3)"))),
              nUsed, n);
    }
    skip_report::log({s.iFirst, s.iLast, s.bError, fCutoff, s.bNegative, s.bSlopeUp}, t, log_file::shown);
    log_file::logtext("Auto Skip filtering is finished.");
}

// Runs the dialog, then the filter. A nonzero status means that no flags were touched, so the
// caller has nothing to write.
void autoskip_filter(ivx_data::control_file& cf, autoskip_settings& s, int32_t& status) {
    log_file::logtext_reset();
    status = 0;
    if (cf.NTrn < 1) {
        log_file::sError[0] = "ERROR: No valid data present.";
        log_file::logerr(1);
        status = 1;
        return;
    }
    int32_t ntw = 0;
    // The dialog's limit comes from the longest sounding: with 20 and 31 windows it is 31, and the
    // shorter one still stops at its own count.
    for (int32_t i = 0; i < cf.NTrn; ++i) ntw = std::max(ntw, std::clamp(cf.hTrn[static_cast<std::size_t>(i)].NTW, 0, ivx_data::MXTW));
    // The threshold is edited directly in the control file's record, while the range and the check
    // boxes stay in the caller's settings.
    autoskip_edit(ntw, s.iFirst, s.iLast, s.bError, s.bNegative, s.bSlopeUp, cf.DataCutoff, status);
    if (status != 0) return;
    autoskip_apply(cf, s, cf.DataCutoff);
}

}  // namespace front_end
