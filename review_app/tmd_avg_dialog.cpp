// The repeat-group dialog: one group at a time with its plot, member skip
// marks and weights in a grid, merging or saving the skip marks.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_app/tmd_avg.h"
#include "review_plots/review_store.h"

namespace review_app::tmd_avg {

namespace {

// These numbers tie the registered controls to the calls that fill and read them below, so a
// change here has to hold for both.
constexpr int kDialog = 109, kRow = 110;
constexpr int kGrid = 1073, kSpin = 1057, kCount = 1070, kSaveSkip = 1071, kMerge = 1053, kCancel = 1010;
// Columns count from 1 in the order of the row template's controls: block, skip, weight.
// Reordering the controls in the template means renumbering these.
constexpr int kColBlock = 1, kColSkip = 2, kColWeight = 3;

void register_dialogs() {
    // The static local runs the registration once, however often this function is called: at
    // program start and again at each opening of the dialog.
    static const bool done = [] {
        using K = kit::control_kind;
        kit::register_dialog(kit::dlg("veltris", kRow, "Repeat member", 200, 14,
                                      {kit::ctl(1064, K::edit, "Vkr Block", 0, 0, 110, 14, kit::ctl_read_only),
                                       kit::ctl(1074, K::check_box, "Skip", 110, 0, 30, 14),
                                       kit::ctl(1075, K::real, "Weight", 140, 0, 50, 14)}));
        // The grid has MRepeat rows, the most members a group can hold, so the largest group fits
        // and smaller ones leave rows unused.
        auto grid = kit::grid_ctl(kGrid, {}, MRepeat).at(6, 30, 220, 200);
        grid.column_template = kRow;
        auto t = kit::dlg("veltris", kDialog, "Average duplicate transients", 232, 260,
                          {kit::ctl(1004, K::static_text, "Repeat Group", 6, 10, 50, 8),
                           kit::ctl(kSpin, K::spin, "1", 60, 8, 40, 12),
                           kit::ctl(kCount, K::static_text, "/8192", 104, 10, 40, 8), grid,
                           kit::ctl(kSaveSkip, K::push_button, "Save Skip Flags", 6, 238, 70, 14),
                           kit::ctl(kMerge, K::default_button, "Merge Repeats", 82, 238, 70, 14),
                           kit::ctl(kCancel, K::push_button, "Cancel", 158, 238, 60, 14)},
                          kMerge, kCancel);
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialogs_at_start = (register_dialogs(), true);

// Asks the kit's error code about the read just made, so it is called straight after each read and
// before the value is used.
bool read_ok() { return kit::InfoError(kit::ErrorCode) == 0; }

// Takes a position counted from 1, as iTrn holds it; one outside the store gives an empty text
// instead of an access out of bounds.
std::string block_text(review_plots::review_store& rs, int32_t i) {
    auto& tmd = rs.tmd_data;
    if (i < 1 || i > tmd.NTrn) return {};
    const auto& b = tmd.hTrn[static_cast<std::size_t>(i - 1)].dVkrBlk;
    return str_util::cut(str_util::str_write_r8(b[0], "(F12.3)") + ":" + str_util::str_write_r8(b[1], "(F12.3)"), 32);
}

// Rows past the group's members lose their block text and get state 2. Their skip and weight cells
// are not cleared, which has no effect because the dialog reads back only the first NRepeat rows.
void fill_grid(review_plots::review_store& rs, const TrnRpt& g) {
    const int32_t n = std::min(g.NRepeat, MRepeat);
    for (int r = 1; r <= MRepeat; ++r) {
        if (r <= n) {
            kit::WGridStateCell(kGrid, kColSkip, r, 1);
            kit::WGridStateCell(kGrid, kColWeight, r, 1);
            kit::WGridPutCellString(kGrid, kColBlock, r, block_text(rs, g.iTrn[static_cast<std::size_t>(r - 1)]));
            kit::WGridPutCellCheckBox(kGrid, kColSkip, r, g.bSkipTrn[static_cast<std::size_t>(r - 1)] ? 1 : 0);
            // The lower bound lies just above 0.01, so the cell shows 0.01 and the value still
            // passes the 0.01 test when it is read back.
            kit::WGridPutCellReal(kGrid, kColWeight, r,
                                  std::clamp(g.fWgtTrns[static_cast<std::size_t>(r - 1)], 0.01001f, 99.9f), "(F10.2)");
        } else {
            kit::WGridClearCell(kGrid, kColBlock, r);
            kit::WGridStateCell(kGrid, kColSkip, r, 2);
            kit::WGridStateCell(kGrid, kColWeight, r, 2);
        }
    }
}

}  // namespace

// Gathers the groups afresh, then loops: draw the group shown, fill the grid, wait for one
// message, act on it. Edits go into the groups of rpt; they reach the store's transients only
// through Save Skip Flags or Merge Repeats.
void tmd_average_dialog(review_plots::review_store& rs, repeats& rpt, int32_t& istatus) {
    auto& [NTrnRpt, hTrnRpt, iGroup, hTrnAvgK] = rpt;
    // The plot of the group shown, while the dialog is open.
    repeat_plot plot;
    auto& tmd = rs.tmd_data;
    istatus = 0;
    // No group has the number 0, so the first pass differs from iGroup and runs the full plot
    // set-up.
    int32_t iGroup0 = 0;
    log_file::inqwinterror("TMD_Average_Dialog 134");
    int32_t ist = 0;
    tmd_avg_get_groups(rs, rpt, ist);
    // As many groups as transients means that each stands alone, for example 5 groups from 5
    // transients; a store with fewer than two transients ends here too.
    if (NTrnRpt >= tmd.NTrn) {
        kit::WMessageBox(0, 4, 1, "There are no repeat data to be averaged.", " ");
        istatus = 1;
        return;
    }
    if (ist == 1 || NTrnRpt < 1) return;
    // The group number is kept from the last opening, when there may have been more groups: 7 kept
    // with 4 groups now becomes 4. The loop indexes hTrnRpt with it unchecked.
    iGroup = std::max(std::min(iGroup, NTrnRpt), 1);
    // The group count after a slash, as the resource's placeholder shows it
    // (after a backslash it read as a stray character beside the spin).
    const std::string sLabel = "/" + std::to_string(NTrnRpt);

    register_dialogs();
    kit::WDialogLoad("veltris", kDialog);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogRangeInteger(kSpin, 1, NTrnRpt);
    kit::WDialogPutInteger(kSpin, iGroup);
    kit::WDialogPutString(kCount, sLabel);
    const int32_t dw = kit::WInfoDialog(kit::DialogWidth);
    const int32_t cw = kit::WInfoWindow(kit::WindowWidth), ch = kit::WInfoWindow(kit::WindowHeight);
    // The dialog's right edge lands near 98 % of the window's width: 1000 wide with a dialog of
    // 300 gives 980 - 300 = 680, plus the client offset, less 2.
    const int32_t x = static_cast<int32_t>(std::lround(0.98 * cw)) - dw + kit::WInfoWindow(kit::WindowClientX) - 2;
    const int32_t y = std::max(static_cast<int32_t>(std::lround(0.05 * ch)) + kit::WInfoWindow(kit::WindowClientY) + 2, 1);
    kit::WDialogShow(x, y, 0, kit::show_modeless);
    log_file::inqwinterror("TMD_Average_Dialog 151");

    bool done = false, bMerged = false, bSkipSaved = false;
    while (!done) {
        // Bound anew on each pass because a message may change iGroup. The reference holds only
        // while hTrnRpt is not resized, so the groups must not be gathered again inside the loop.
        TrnRpt& g = hTrnRpt[static_cast<std::size_t>(iGroup - 1)];
        int32_t ps = 0;
        // A new group, or an edit that reset iGroup0, needs its average and curves computed again;
        // otherwise the existing curves are just redrawn.
        if (iGroup != iGroup0) {
            iGroup0 = iGroup;
            tmd_avg_plot_setup(rs, plot, g, hTrnAvgK, ps);
        } else {
            tmd_avg_plot_update(rs, plot, g, ps);
        }
        log_file::inqwinterror("TMD_Average_Dialog 168");
        kit::WDialogSelect("veltris", kDialog);
        // Refilled on each pass, so a refused entry such as 0.005 gives way to the weight the
        // group still holds.
        fill_grid(rs, g);
        kit::WDialogPutInteger(kSpin, iGroup);
        log_file::inqwinterror("TMD_Average_Dialog 198");

        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        switch (type) {
            case kit::msg_field_changed: {
                // The message is not asked which field changed: all member rows are read, then the
                // spin. The cells belong to g, the group shown, even when the spin selects another
                // one for the next pass.
                for (int r = 1; r <= std::min(g.NRepeat, MRepeat); ++r) {
                    const std::size_t k = static_cast<std::size_t>(r - 1);
                    int32_t state = g.bSkipTrn[k] ? 1 : 0;
                    kit::WGridGetCellCheckBox(kGrid, kColSkip, r, state);
                    if (read_ok()) {
                        const bool b = state > 0;
                        // -1 matches no group number, so the next pass recomputes the average with
                        // the changed mark.
                        if (b != g.bSkipTrn[k]) iGroup0 = -1;
                        g.bSkipTrn[k] = b;
                    }
                    float w = g.fWgtTrns[k];
                    kit::WGridGetCellReal(kGrid, kColWeight, r, w);
                    if (read_ok() && w >= 0.01f) {
                        const float old = g.fWgtTrns[k];
                        g.fWgtTrns[k] = w;
                        // The new weight is stored in either case, but only a real change costs a
                        // recomputation: near a weight of 1 the tolerance is about 0.000012.
                        if (std::fabs(w - old) > 100.0f * real_util::spacing(old)) iGroup0 = -1;
                    }
                }
                int32_t sel = iGroup;
                kit::WDialogGetInteger(kSpin, sel);
                if (read_ok()) iGroup = std::clamp(sel, 1, NTrnRpt);
                break;
            }
            // The keys go to the first, previous, next and last group and stop at either end
            // without wrapping round.
            case kit::msg_key:
                switch (msg.VALUE1) {
                    case 'F': case 'f': iGroup = 1; break;
                    case 'P': case 'p': iGroup = std::max(iGroup - 1, 1); break;
                    case 'N': case 'n': iGroup = std::min(iGroup + 1, NTrnRpt); break;
                    case 'L': case 'l': iGroup = NTrnRpt; break;
                    default: break;
                }
                break;
            case kit::msg_button:
                if (msg.VALUE1 == kSaveSkip) {
                    tmd_avg_save_skip(rs, rpt, istatus);
                    bSkipSaved = istatus == 0;
                    done = true;
                } else if (msg.VALUE1 == kMerge) {
                    // The marks and weights must reach the store first, because the averages are
                    // formed from the store's transients and not from the groups' copies. Merging
                    // then renumbers the transients, so the positions in iTrn no longer hold and
                    // the loop has to end.
                    tmd_avg_save_skip(rs, rpt, istatus);
                    tmd_avg_repeats(rs, rpt, istatus);
                    bMerged = istatus == 0;
                    done = true;
                } else if (msg.VALUE1 == kCancel) {
                    // The edits remain in rpt only; the next opening overwrites them when it
                    // gathers the groups from the store.
                    istatus = 2;
                    done = true;
                }
                break;
            case kit::msg_close:
                istatus = 3;
                done = true;
                break;
            default:
                break;
        }
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    // The area is set back to the whole window before clearing, since the clear works on the
    // current area and the plot may have left a smaller one.
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrAreaClear();
    log_file::inqwinterror("TMD_Average_Dialog 285");
    // The preview is gone: the window shows the log again, ending with what
    // the command did.
    if (bMerged) {
        log_file::logtext("Merge Repeats is finished: " + std::to_string(tmd.NTrn) +
                          " transients are held; Save writes them.");
    } else if (bSkipSaved) {
        log_file::logtext("Skip flags and weights of the repeats are saved; no transients were merged.");
    } else if (istatus == 2) {
        log_file::logtext("Average Repeats cancelled: the transients are as they were.");
    }
    log_file::logtext_update();
}

}  // namespace review_app::tmd_avg
