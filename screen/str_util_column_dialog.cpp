// The column-label dialog of str_util: the user assigns a file column to
// each program variable the label line left without one.
#include <algorithm>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "screen/str_util_dialogs.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"

namespace str_util {
namespace {

// Kaspero's numbering, and Lumdra's for the same dialog.
struct column_dialog_ids {
    int dialog, text, grid, ok, cancel;
};
// The ids stand in the struct's field order: dialog, text, grid, ok, cancel.
constexpr column_dialog_ids kKaspero = {107, 1093, 1094, 1090, 1084};
constexpr column_dialog_ids kLumdra = {109, 1085, 1086, 1079, 1080};
// Differs from the ok and cancel ids of both sets, so the dialog loop can tell this exit from
// either button.
constexpr int kClosedByFrame = 2;

// Any program other than Lumdra gets Kaspero's ids.
const column_dialog_ids& ids_of_program() {
    return prg::is(prg::id::lumdra) ? kLumdra : kKaspero;
}

// Both programs share one layout and differ only in the ids. The order of the grid columns
// matters: the dialog code fills and reads them by number, 1 description, 2 required or not, 3 the
// chosen label, the only one the user can edit.
void register_column_dialog(const column_dialog_ids& ids) {
    using K = kit::control_kind;
    auto t = kit::dlg(
        "str_util", ids.dialog, "Verify input column labels", 296, 226,
        {kit::ctl(ids.text, K::centred_text, "Match column labels to program variables", 4, 4, 288, 8),
         kit::grid_ctl(ids.grid, {kit::col("Program Variables", K::edit, 100, kit::ctl_read_only),
                                  kit::col("Required", K::edit, 44, kit::ctl_read_only),
                                  kit::col("File Column Labels", K::combo, 128)})
             .at(4, 16, 288, 184),
         kit::ctl(ids.ok, K::default_button, "Continue", 200, 206, 40, 14),
         kit::ctl(ids.cancel, K::push_button, "Cancel", 248, 206, 40, 14)},
        ids.ok, ids.cancel);
    t.close_exit = kClosedByFrame;
    kit::register_dialog(std::move(t));
}

void ensure_registered() {
    // The function-local static runs the registration once, whether the start-up initialiser below
    // or the dialog itself gets here first.
    static const bool done = [] {
        register_column_dialog(kKaspero);
        register_column_dialog(kLumdra);
        return true;
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool ensure_registered_at_start = (ensure_registered(), true);

// Index of a one-based variable or column number. Zero would wrap to a huge index, so callers test
// for 1 or more first.
std::size_t at(int32_t one_based) { return static_cast<std::size_t>(one_based - 1); }

// No variable keeps a column past the labels; JCol follows KCol again.
void drop_unlisted(int32_t nvar, int32_t NFld, std::vector<int32_t>& KCol, int32_t mfld,
                   std::vector<int32_t>& JCol) {
    std::fill(JCol.begin(), JCol.begin() + mfld, 0);
    for (int32_t v = 1; v <= nvar; ++v) {
        int32_t& k = KCol[at(v)];
        // With NFld = 5 the "none" choice is 6, so it becomes 0 here, while 1 to 5 stay.
        if (k > NFld || k < 0) k = 0;
        if (k > 0) JCol[at(k)] = v;
    }
}

}  // namespace

// Tries the automatic match first and opens the dialog only for what that leaves open. KCol maps
// variable to file column and JCol column to variable, both one-based with 0 for no match. On
// return istat is 2 after Cancel, and 1 when the user confirms the same incomplete choices twice
// running.
void str_column_labels_dialog(std::string_view sFile, std::string_view sRecord, bool lexact,
                              int32_t NAlias, std::span<const alias_row> CAlias, int32_t nvar,
                              std::span<const std::string_view> cid,
                              std::span<const std::string_view> cdesc, std::vector<int32_t>& KCol,
                              int32_t ncheck, std::span<const int32_t> JCheck, int32_t mfld,
                              int32_t& NFld, std::vector<int32_t>& JCol,
                              std::vector<std::string>& sLabel, int32_t& istat,
                              const log_file::report_to& report, std::size_t width) {
    istat = 0;
    // Keeps every variable number within both cid and cdesc, which are indexed up to nvar below.
    nvar = std::clamp(nvar, 0, static_cast<int32_t>(std::min(cid.size(), cdesc.size())));
    mfld = std::max(mfld, 0);
    ncheck = std::clamp(ncheck, 0, static_cast<int32_t>(JCheck.size()));
    const std::string file(trim_right(sFile));
    const std::string text = cut("Match column labels from " + file + " to program variables.", 128);
    log_file::inqwinterror("Str_Column_Labels_Dialog 429");

    str_column_labels_alias_list(sRecord, false, lexact, NAlias, CAlias, nvar, cid, KCol, mfld,
                                 NFld, JCol, sLabel, istat, report, width);
    // The status of the automatic match is dropped; from here on istat tells only how the dialog
    // ended.
    istat = 0;
    std::vector<int32_t> required;
    // Numbers outside 1..nvar are ignored, so the required list can index KCol and cid without
    // further tests.
    for (int32_t n = 0; n < ncheck; ++n)
        if (JCheck[static_cast<std::size_t>(n)] >= 1 && JCheck[static_cast<std::size_t>(n)] <= nvar)
            required.push_back(JCheck[static_cast<std::size_t>(n)]);
    auto has_column = [&](int32_t v) { return KCol[at(v)] >= 1; };
    bool all = true;
    for (int32_t v = 1; v <= nvar; ++v) all = all && has_column(v);
    // With nvar = 0 this returns too, so the grid has at least one row.
    if (all) return;
    // Lumdra accepts unmatched optional variables without asking; the other program shows the
    // dialog for them as well.
    if (prg::is(prg::id::lumdra) && std::all_of(required.begin(), required.end(), has_column)) return;

    // Every label is offered, "none" after them.
    const int32_t none = NFld + 1;
    // Grows the list only when it is too short. With NFld = 5, "none" becomes entry 6, and
    // anything already there is overwritten.
    if (sLabel.size() < static_cast<std::size_t>(none)) sLabel.resize(static_cast<std::size_t>(none));
    sLabel[at(none)] = "none";
    // Each row's menu needs a valid entry to start from, so unmatched variables point at "none"
    // until the dialog ends.
    for (int32_t v = 1; v <= nvar; ++v)
        if (KCol[at(v)] < 1) KCol[at(v)] = none;

    const column_dialog_ids& ids = ids_of_program();
    ensure_registered();
    kit::WDialogLoad("str_util", ids.dialog);
    log_file::inqwinterror("Str_Column_Labels_Dialog 448");
    kit::WDialogTitle("Verify column labels in " + file);
    kit::WGridRows(ids.grid, nvar);
    kit::WDialogPutString(ids.text, text);
    const std::vector<std::string> desc(cdesc.begin(), cdesc.begin() + nvar);
    kit::WGridPutString(ids.grid, 1, desc, nvar);
    const std::vector<std::string> options(sLabel.begin(), sLabel.begin() + none);
    // A working copy: the user's choices reach KCol only after they are confirmed.
    std::vector<int32_t> choice(KCol.begin(), KCol.begin() + nvar);
    kit::WGridPutMenu(ids.grid, 3, options, none, choice, nvar);
    log_file::inqwinterror("Str_Column_Labels_Dialog 456");
    std::vector<std::string> sRequired(static_cast<std::size_t>(nvar), "Optional");
    // Capitals mark the required variables that still lack a column. The test against none works
    // only because unmatched entries were set to it above.
    for (int32_t j : required) sRequired[at(j)] = KCol[at(j)] < none ? "Required" : "REQUIRED";
    kit::WGridPutString(ids.grid, 2, sRequired, nvar);

    // Choices confirmed again unchanged after the error report end the
    // dialog with status 1: a run without a user (or a user who insists)
    // would otherwise go round for ever.
    std::vector<int32_t> reported;
    for (;;) {
        kit::WDialogSelect(ids.dialog);
        log_file::inqwinterror("Str_Column_Labels_Dialog 472");
        kit::WDialogShow(-1, -1, 0, kit::show_modal);
        log_file::inqwinterror("Str_Column_Labels_Dialog 474");
        const int32_t exit = kit::WInfoDialog(kit::ExitButton);
        if (exit != ids.ok) {
            // Other ways out leave istat as the previous round set it.
            if (exit == ids.cancel) istat = 2;
            break;
        }
        kit::WGridGetMenu(ids.grid, 3, choice, nvar);
        log_file::inqwinterror("Str_Column_Labels_Dialog 481");
        // Must be compared before reported is overwritten below; on the first round reported is
        // empty, so this is false.
        const bool unchanged = !reported.empty() && choice == reported;
        std::fill(JCol.begin(), JCol.begin() + mfld, 0);
        for (int32_t v = 1; v <= nvar; ++v) {
            int32_t& k = KCol[at(v)];
            k = choice[at(v)];
            // With none = 6, choice 3 for variable 2 gives KCol 3 and JCol(3) = 2, while choice 6
            // gives KCol 0. If two variables pick the same column both keep it in KCol, and JCol
            // names the later one.
            if (k > 0 && k < none) JCol[at(k)] = v;
            else k = 0;
        }
        istat = 0;
        std::string names;
        for (int32_t j : required) {
            if (KCol[at(j)] != 0) continue;
            // Here istat also tells whether a name has been collected yet: the first stands alone,
            // later ones follow after a comma.
            names = istat == 0 ? std::string(cid[at(j)])
                               : cut(std::string(trim_right(names)) + ", " + std::string(cid[at(j)]), 128);
            istat = 1;
        }
        // KCol and JCol were already rebuilt without "none" in this round, so no clean-up is
        // needed before returning.
        if (istat == 0) {
            kit::WDialogUnload();
            log_file::inqwinterror("Str_Column_Labels_Dialog 521");
            return;
        }
        if (unchanged) break;
        // The whole choice is kept, optional rows included, so changing any row earns another
        // round.
        reported = choice;
        report({{"ERROR: Missing required data-column labels", cut(std::string(trim_right(names)) + " in", 128),
                 cut(sRecord, 128)}});
        // The dialog shown again says why it came back.
        kit::WDialogSelect(ids.dialog);
        kit::WDialogPutString(ids.text, cut(std::string(trim_right(names)) +
                                                " still without a column: choose one for each, or Cancel.",
                                            128));
    }
    kit::WDialogUnload();
    log_file::inqwinterror("Str_Column_Labels_Dialog 521");
    // Unmatched rows still point at "none": no caller may take that for a column.
    drop_unlisted(nvar, NFld, KCol, mfld, JCol);
}

}  // namespace str_util
