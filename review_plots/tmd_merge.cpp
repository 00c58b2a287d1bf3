/*
 * Merges pairs of transients whose station numbers differ in their first decimal digit into one
 * blended transient per pair. mergechn drives the work: mergechnedit first fills the shared
 * settings from the dialog, then each chosen component is searched for pairs and merge_pair blends
 * the second transient into the first. fmergefilter supplies the weights both for that blend and
 * for the preview drawn by mergefltplot, so the curve on screen is the one applied. Absorbed
 * transients are only marked during the search; the store is packed afterwards, and the section
 * table is rebuilt last because positions in the store have changed.
 */
#include "review_plots/tmd_merge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/common_tables.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace tmd_merge {

// The distance from the centre is measured in taper widths, so the weight falls from 1 to 0
// between half a width before and half a width after the centre. With centre 14 and width 10,
// window 9 gives 1, window 12 gives a = -0.2 and about 0.794, window 14 gives 0.5 and window 19
// gives 0. A width of 1 is a step with 0.5 at the centre window. iWidth divides, so it must not be
// 0; mergechnedit clamps it to at least 1.
float fmergefilter(int32_t ITW, int32_t iCenter, int32_t iWidth) {
    const float a = static_cast<float>(ITW - iCenter) / static_cast<float>(iWidth);
    // Beyond half a width the sine would turn back, so both ends have to be cut off before the
    // formula is used.
    if (a <= -0.5f) return 1.0f;
    if (a >= 0.5f) return 0.0f;
    return 0.5f - 0.5f * std::sin(std::numbers::pi_v<float> * a);
}

namespace {

constexpr int kDialog = 102;
constexpr int kMask1 = 1013, kMask2 = 1014, kNTWLabel = 1018, kPreview = 1015;
constexpr int kCenter = 1019, kWidth = 1020, kCenterLabel = 1021, kWidthLabel = 1022;
constexpr int kGrid = 1012, kContinue = 1009, kCancel = 1010;
// Also caps the number of components mergechnedit offers, so a list of offered components cannot
// outgrow the grid.
constexpr int kGridRows = 6;

void register_dialog_102() {
    // The local static runs the lambda once, however often the function is called. The constant
    // below and mergechnedit can therefore both call it, in either order, without registering the
    // dialog twice.
    static const bool done = [] {
        using K = kit::control_kind;
        auto grid = kit::ctl(kGrid, K::grid).at(10, 196, 80, 74);
        grid.columns = {kit::grid_column{"Cmp", K::check_box, 40}};
        grid.rows = kGridRows;
        auto t = kit::dlg("tmd_merge", kDialog, "Merge data flagged by fractional stn #s", 230, 300,
                          {kit::ctl(1004, K::static_text, "Early-Time Station #  *.", 10, 10, 90, 8),
                           kit::ctl(kMask1, K::spin, "0").at(104, 8, 30, 12).range(0, 9),
                           kit::ctl(1011, K::static_text, "combine with", 140, 10, 60, 8),
                           kit::ctl(1005, K::static_text, "Late-Time Station #  *.", 10, 26, 90, 8),
                           kit::ctl(kMask2, K::spin, "1").at(104, 24, 30, 12).range(0, 9),
                           kit::ctl(1016, K::static_text, "Relative Weight", 10, 42, 100, 8),
                           kit::ctl(kPreview, K::bitmap).at(10, 52, 200, 100),
                           kit::ctl(1017, K::static_text, "1", 10, 154, 20, 8),
                           kit::ctl(1023, K::centred_text, "Time Window #", 60, 154, 100, 8),
                           kit::ctl(kNTWLabel, K::static_text, "32", 190, 154, 20, 8),
                           kit::ctl(kCenter, K::trackbar).at(10, 166, 100, 14),
                           kit::ctl(kCenterLabel, K::static_text, "Merge Taper Center", 114, 168, 100, 8),
                           kit::ctl(kWidth, K::trackbar).at(10, 178, 100, 14),
                           kit::ctl(kWidthLabel, K::static_text, "Merge Taper Width", 114, 180, 100, 8),
                           grid,
                           kit::ctl(kContinue, K::default_button, "Continue", 40, 276, 60, 14),
                           kit::ctl(kCancel, K::push_button, "Cancel", 130, 276, 60, 14)},
                          kContinue, kCancel);
        t.close_exit = kCancel;
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_102_at_start = (register_dialog_102(), true);

bool has_cmp(const tmd_data::Trn& t, int32_t icmp) { return t.iRxCmp == icmp; }

// Rounding absorbs the binary error of the fraction: 1012.1 leaves roughly 0.1, times 10 rounds to
// 1. The absolute value gives -1012.1 the same digit. A fraction of 0.95 or more rounds to 10,
// which equals no digit from 0 to 9.
int32_t station_digit(double d) {
    return std::abs(static_cast<int32_t>(std::lround((d - std::trunc(d)) * 10.0)));
}

// Blend of two values of which either may be missing: a missing side takes
// the other's value, both missing stay missing.
void fill_missing(float& a, float& b) {
    if (!tmd_data::is_set(a)) a = b;
    else if (!tmd_data::is_set(b)) b = a;
}

// Why two recordings cannot be blended window by window: the windows are
// paired by their index, so windows of other times would mix values of
// different times. Empty when they can.
std::string mismatch(const tmd_data::Trn& a, const tmd_data::Trn& b) {
    // One may run on with later windows; those both have must be the same.
    bool same = true;
    // Only windows present in both are compared, within 0.1 percent of the first centre: 1.0 and
    // 1.0009 match, 1.0 and 1.002 do not. If one side has no windows the loop does not run and the
    // pair counts as matching.
    for (int32_t k = 0; same && k < std::clamp(std::min(a.NTW, b.NTW), 0, tmd_data::MXTW); ++k) {
        const float t = a.fTWCen[static_cast<std::size_t>(k)], u = b.fTWCen[static_cast<std::size_t>(k)];
        same = std::fabs(t - u) <= 0.001f * std::fabs(t);
    }
    return same ? std::string() : "time windows";
}

std::string stn(double d) { return str_util::str_write_r8(d, "(F14.3)"); }

// A pair recorded at two base frequencies (or with two turn-off ramps) is
// merged, the merged transient taking the larger frequency and the early
// recording's ramp; the log says what each had.
void log_settings(const tmd_data::Trn& t1, const tmd_data::Trn& t2, const log_file::report_to& say) {
    auto num = [](float v) { return str_util::str_write_r4(v, "(1P,G14.6)"); };
    if (t1.fTxFreq != t2.fTxFreq)
        say({{"Rx.Stn " + stn(t1.dRxStn) + " and " + stn(t2.dRxStn) + " merged from base frequencies " +
              num(t1.fTxFreq) + " and " + num(t2.fTxFreq) + " Hz: " + num(std::max(t1.fTxFreq, t2.fTxFreq)) +
              " Hz kept"},
             log_file::channel::log});
    if (t1.fTxRamp != t2.fTxRamp)
        say({{"Rx.Stn " + stn(t1.dRxStn) + " and " + stn(t2.dRxStn) + " merged from turn-off ramps " + num(t1.fTxRamp) +
              " and " + num(t2.fTxRamp) + " us: " + num(t1.fTxRamp) + " us kept"},
             log_file::channel::log});
}

// Blends t2in into t1 in place, window by window. Windows that t1 has beyond the last one of t2
// are not visited and stay as they were.
void merge_pair(const data& S, tmd_data::Trn& t1, const tmd_data::Trn& t2in) {
    // A working copy, because fill_missing may write into either side and the caller's second
    // transient is const.
    tmd_data::Trn t2 = t2in;
    const std::array<const tmd_data::Trn*, 2> both{&t1, &t2};
    t1.hKept = tmd_data::kept_in_common(both);
    t1.fTxFreq = std::max(t1.fTxFreq, t2.fTxFreq);
    const int32_t n2 = std::clamp(t2.NTW, 0, tmd_data::MXTW);
    for (int32_t i = 1; i <= n2; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        float w1, w2;
        // t1 is the shorter one here: it grows by one window per pass, and the new window takes
        // its weight wholly from t2. NTW follows i, so later passes come here as well.
        if (i > t1.NTW) {
            t1.fTWCen[k] = t2.fTWCen[k];
            t1.NTW = i;
            w1 = 0.0f;
            w2 = 1.0f;
        } else {
            w1 = fmergefilter(i, S.iMergeFltCenter, S.iMergeFltWidth);
            w2 = 1.0f - w1;
        }
        // After this both sides are set or both are missing. If one was missing the two are now
        // equal, and because w1 + w2 = 1 the blend returns that value whatever the taper says.
        fill_missing(t1.fuVmag[k], t2.fuVmag[k]);
        if (tmd_data::is_set(t1.fuVmag[k])) t1.fuVmag[k] = w1 * t1.fuVmag[k] + w2 * t2.fuVmag[k];
        fill_missing(t1.fuVpct[k], t2.fuVpct[k]);
        if (tmd_data::is_set(t1.fuVpct[k])) t1.fuVpct[k] = w1 * t1.fuVpct[k] + w2 * t2.fuVpct[k];
        // The logarithm needs positive values, so the blend is made only when both sides exceed
        // the threshold.
        if (t1.fARes[k] > 1.0E-20f && t2.fARes[k] > 1.0E-20f) {
            // Blending logarithms gives a weighted geometric mean: 100 and 400 with weights 0.5
            // and 0.5 give 200, where a linear blend would give 250.
            t1.fARes[k] = std::exp(w1 * std::log(t1.fARes[k]) + w2 * std::log(t2.fARes[k]));
            // fDepth depends on fARes, so it is computed again from the blended value and not
            // blended itself.
            t1.fDepth[k] = 28.0f * std::sqrt(t1.fTWCen[k] * t1.fARes[k]);
        }
    }
}

}  // namespace

// Returns early with iError 0 when there is only one transient, before any dialog opens. If
// mergechnedit reports a nonzero code, it is passed on and the transients are left untouched.
void mergechn(review_plots::review_store& rs, int32_t& iError, const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.tmd_merge;
    log_file::logtext_reset();
    iError = 0;
    if (tmd.NTrn <= 0) {
        say({{"ERROR: No valid data present."}});
        iError = 1;
        return;
    }
    if (tmd.NTrn < 2) return;
    mergechnedit(S, tmd, iError);
    if (iError != 0) return;
    say({{"", "Merging transients from related stations."}, log_file::channel::log});
    const int32_t nbefore = tmd.NTrn;
    // Erasing during the search would shift the positions that j1 and j2 stand for, so absorbed
    // transients are flagged here and removed after the loops.
    std::vector<bool> dropped(static_cast<std::size_t>(tmd.NTrn), false);
    // iMergeCmp has nine entries, and the clamp keeps the index inside it.
    for (int32_t ic = 0; ic < std::clamp(S.NMergeCmp, 0, 9); ++ic) {
        const int32_t icmp = S.iMergeCmp[static_cast<std::size_t>(ic)];
        for (int32_t j1 = 0; j1 < tmd.NTrn; ++j1) {
            tmd_data::Trn& t1 = tmd.hTrn[static_cast<std::size_t>(j1)];
            if (dropped[static_cast<std::size_t>(j1)] || !has_cmp(t1, icmp)) continue;
            if (station_digit(t1.dRxStn) != S.iMergeMask1) continue;
            // The digit is added to the size of the whole part and the sign is put back last: with
            // digit 1, 1012.0 looks for 1012.1 and -1012.0 for -1012.1. Adding 0.1 straight to
            // -1012.0 would give -1011.9.
            const double partner = std::copysign(std::fabs(std::trunc(t1.dRxStn)) + S.iMergeMask2 * 0.1, t1.dRxStn);
            for (int32_t j2 = 0; j2 < tmd.NTrn; ++j2) {
                const tmd_data::Trn& t2 = tmd.hTrn[static_cast<std::size_t>(j2)];
                // The test for j2 == j1 matters when both digits are equal, since a transient
                // would then match itself.
                if (j2 == j1 || dropped[static_cast<std::size_t>(j2)] || !has_cmp(t2, icmp)) continue;
                if (std::fabs(t2.dRxStn - partner) > 0.001) continue;
                if (const std::string why = mismatch(t1, t2); !why.empty()) {
                    say({{"Not merged, both kept: Rx.Stn " + stn(t1.dRxStn) + " and " + stn(t2.dRxStn) + " differ in " +
                          why},
                         log_file::channel::log});
                    // Goes on searching, as another transient may carry the same partner number
                    // with matching windows.
                    continue;
                }
                // The notes have to be written before merge_pair, which overwrites the frequency
                // and the kept columns of t1.
                log_settings(t1, t2, say);
                const std::array<const tmd_data::Trn*, 2> both{&t1, &t2};
                if (const std::string left = tmd_data::columns_left_out(both); !left.empty())
                    say({{"Rx.Stn " + stn(t1.dRxStn) + " merged keeps no values of the columns " + left + "."},
                         log_file::channel::log});
                merge_pair(S, t1, t2);
                dropped[static_cast<std::size_t>(j2)] = true;
                // A transient absorbs at most one partner in each component pass.
                break;
            }
        }
    }
    // Packs the survivors in their old order. n never exceeds j, so no entry is overwritten before
    // it has been read: with the second of five dropped, entries 3 to 5 move to 2 to 4 and the
    // fifth is reset.
    int32_t n = 0;
    for (int32_t j = 0; j < tmd.NTrn; ++j)
        if (!dropped[static_cast<std::size_t>(j)]) {
            if (n != j) tmd.hTrn[static_cast<std::size_t>(n)] = tmd.hTrn[static_cast<std::size_t>(j)];
            ++n;
        }
    for (int32_t j = n; j < tmd.NTrn; ++j) tmd.hTrn[static_cast<std::size_t>(j)] = tmd_data::Trn{};
    tmd.NTrn = n;
    // The section table points into the store by position: rebuild it.
    if (n != nbefore && rs.qcs_plot.NSection > 0) {
        int32_t ierr = 0;
        qcs_plot::qcs_allocate(rs, ierr, say);
        // Only code 2 stops the merge here, before the closing note is written; the transients are
        // already merged and packed by then.
        if (ierr == 2) {
            iError = 4;
            return;
        }
    }
    say({{"Merging of VKR32 channel dB/dt is finished.",
          "Have merged " + std::to_string(nbefore) + " transients to " + std::to_string(tmd.NTrn) + " transients."},
         log_file::channel::log});
}

// Runs the dialog's message loop and writes each edit straight into S. Digits, taper and
// components therefore stay changed in S after Cancel or closing too; the caller has to look at
// iError before using them.
void mergechnedit(data& S, const tmd_data::data& tmd, int32_t& iError) {
    iError = 0;
    log_file::inqwinterror("MergeChnEdit 176");
    std::array<int32_t, 9> count{};
    // Starts at 2 so that the trackbars have a range even when the transients hold fewer windows.
    int32_t ntw = 2;
    for (int32_t j = 0; j < tmd.NTrn; ++j) {
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(j)];
        if (t.iRxCmp >= 1 && t.iRxCmp <= 9) ++count[static_cast<std::size_t>(t.iRxCmp - 1)];
        ntw = std::max(ntw, t.NTW);
    }
    std::vector<int32_t> offered;
    // Offers the lowest-numbered components present, up to the rows of the grid. Those beyond it
    // are not offered and so are not merged.
    for (int32_t c = 1; c <= 9 && static_cast<int32_t>(offered.size()) < kGridRows; ++c)
        if (count[static_cast<std::size_t>(c - 1)] > 0) offered.push_back(c);
    std::vector<bool> ticked(offered.size(), true);
    // S keeps its values from an earlier merge, which may have had more windows: a centre of 14
    // with ntw 10 becomes 10.
    S.iMergeMask1 = std::clamp(S.iMergeMask1, 0, 9);
    S.iMergeMask2 = std::clamp(S.iMergeMask2, 0, 9);
    S.iMergeFltCenter = std::clamp(S.iMergeFltCenter, 1, ntw);
    S.iMergeFltWidth = std::clamp(S.iMergeFltWidth, 1, ntw);

    register_dialog_102();
    kit::WDialogLoad("tmd_merge", kDialog);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror("MergeChnEdit 212");
    kit::WDialogPutString(kNTWLabel, std::to_string(ntw));
    kit::WDialogPutInteger(kMask1, S.iMergeMask1);
    kit::WDialogPutInteger(kMask2, S.iMergeMask2);
    kit::WDialogRangeTrackbar(kCenter, 1, ntw, 1);
    kit::WDialogPutTrackbar(kCenter, S.iMergeFltCenter);
    kit::WDialogRangeTrackbar(kWidth, 1, ntw, 1);
    kit::WDialogPutTrackbar(kWidth, S.iMergeFltWidth);
    std::vector<std::string> rows;
    for (int32_t c : offered) rows.emplace_back(common_tables::SCHNCMP[static_cast<std::size_t>(c - 1)]);
    kit::WGridRows(kGrid, static_cast<int>(offered.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) kit::grid_row_label(kGrid, static_cast<int>(r + 1), rows[r]);
    for (std::size_t r = 0; r < offered.size(); ++r)
        kit::WGridPutCellCheckBox(kGrid, 1, static_cast<int>(r + 1), igr_util::iintlog(ticked[r]));
    log_file::inqwinterror("MergeChnEdit 223");
    // Places the dialog at the right edge of the window: position 0, width 1280 and a dialog 300
    // wide give 979.
    const int32_t x = kit::WInfoWindow(kit::WindowXPos) + kit::WInfoWindow(kit::WindowWidth) -
                      kit::WInfoDialog(kit::DialogWidth) - 1;
    kit::WDialogShow(x, 1, 0, kit::show_semimodeless);
    log_file::inqwinterror("MergeChnEdit 238");

    // The centre is at least 1, so -1 matches no setting and forces the first drawing.
    int32_t drawn_c = -1, drawn_w = -1;
    for (;;) {
        if (drawn_c != S.iMergeFltCenter || drawn_w != S.iMergeFltWidth) {
            kit::WDialogPutString(kCenterLabel, "Merge Taper Center " + std::to_string(S.iMergeFltCenter));
            kit::WDialogPutString(kWidthLabel, "Merge Taper Width " + std::to_string(S.iMergeFltWidth));
            int32_t ierr = 0;
            mergefltplot(S, ntw, ierr);
            drawn_c = S.iMergeFltCenter;
            drawn_w = S.iMergeFltWidth;
        }
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        int32_t v = 0;
        // All controls are read before the message is examined, so the last edits count when
        // Continue arrives. A field that cannot be read leaves its earlier setting in place.
        kit::WDialogGetInteger(kMask1, v);
        if (kit::InfoError(kit::ErrorCode) == 0) S.iMergeMask1 = std::clamp(v, 0, 9);
        kit::WDialogGetInteger(kMask2, v);
        if (kit::InfoError(kit::ErrorCode) == 0) S.iMergeMask2 = std::clamp(v, 0, 9);
        kit::WDialogGetTrackbar(kCenter, v);
        if (kit::InfoError(kit::ErrorCode) == 0) S.iMergeFltCenter = v;
        kit::WDialogGetTrackbar(kWidth, v);
        if (kit::InfoError(kit::ErrorCode) == 0) S.iMergeFltWidth = v;
        for (std::size_t r = 0; r < offered.size(); ++r) {
            kit::WGridGetCellCheckBox(kGrid, 1, static_cast<int>(r + 1), v);
            if (kit::InfoError(kit::ErrorCode) == 0) ticked[r] = igr_util::blogint(v);
        }
        if (type == kit::msg_button && msg.VALUE1 == kContinue) {
            iError = 0;
            break;
        }
        if (type == kit::msg_button && msg.VALUE1 == kCancel) {
            iError = 2;
            break;
        }
        if (type == kit::msg_close) {
            iError = 3;
            break;
        }
        // The preview may need repainting although the taper is the same, so the remembered centre
        // is made invalid.
        if (type == kit::msg_expose || type == kit::msg_resize) drawn_c = -1;
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    log_file::inqwinterror("MergeChnEdit 297");
    // The list is built afresh from the ticks; with none ticked it is empty and mergechn finds no
    // pairs.
    S.NMergeCmp = 0;
    for (std::size_t r = 0; r < offered.size(); ++r)
        if (ticked[r]) S.iMergeCmp[static_cast<std::size_t>(S.NMergeCmp++)] = offered[r];
}

// Draws fmergefilter for windows 1 to NTW as a line, with the weight from 0 to 1 on the vertical
// axis.
void mergefltplot(const data& S, int32_t NTW, int32_t& iError) {
    iError = 0;
    log_file::inqwinterror("MergeFltPlot 340");
    // The current drawable is remembered and selected again at the end, so that the caller's later
    // drawing does not land in the preview.
    const int32_t type0 = kit::WInfoDrawable(kit::DrawableType);
    const int32_t id0 = kit::WInfoDrawable(kit::DrawableID);
    kit::IGrSelect(kit::drawable_dialog_field, kPreview);
    // With a single window the axis would run from 1 to 1 and have no length.
    const int32_t n = std::max(NTW, 2);
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(1.0f, 0.0f, static_cast<float>(n), 1.0f);
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(0);
    kit::IGrLineType(0);
    kit::IGrAreaClear();
    kit::IGrBorder();
    log_file::inqwinterror("MergeFltPlot 358");
    kit::WGrTextFont(102, 0, 0.0188148f, 0.0846667f);
    kit::WGrTextOrientation(1, 0.0f);
    kit::WGrTextString(
        static_cast<float>(NTW) / 2.0f, 0.05f,
        "Taper center = " + std::to_string(S.iMergeFltCenter) + ", width = " + std::to_string(S.iMergeFltWidth));
    log_file::inqwinterror("MergeFltPlot 367");
    for (int32_t i = 1; i <= NTW; ++i) {
        const float y = fmergefilter(i, S.iMergeFltCenter, S.iMergeFltWidth);
        if (i == 1) kit::IGrMoveTo(1.0f, y);
        else kit::IGrLineTo(static_cast<float>(i), y);
    }
    log_file::inqwinterror("MergeFltPlot 379");
    kit::IGrSelect(type0, id0);
}

}  // namespace tmd_merge
