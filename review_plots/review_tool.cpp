/*
 * Builds and drives a dialog whose differences between callers arrive in a traits value, so
 * nothing is remembered here from one call to the next. A caller loads the template it gets, then
 * sets the positions and shows the window; box picking and key steps serve it while it runs, and
 * close ends it.
 */
#include "review_plots/review_tool.h"

#include <algorithm>
#include <utility>

#include "common/log_file.h"
#include "review_plots/igr_util.h"

namespace review_plots::review_tool {

kit::dialog_template tool_dialog(const traits& t, std::vector<kit::control_template> own) {
    using K = kit::control_kind;
    std::vector<kit::control_template> c{
        kit::ctl(kFirst, t.head_text, "1", 4, 4, 16, 8),
        kit::ctl(t.id_count, t.head_text, "8192", 96, 4, 20, 8),
        kit::ctl(t.id_title, t.head_text, "Curve 5000/8192", t.title_x, 4, t.title_width, 8),
        kit::ctl(t.id_trackbar, K::trackbar).at(4, 14, 112, 14),
        kit::ctl(kViewLabel, K::static_text, "View", 4, 32, 30, 8),
        kit::ctl(kView, K::combo).at(36, 30, 80, 60)};
    for (kit::control_template& o : own) c.push_back(std::move(o));
    c.push_back(kit::ctl(kSave, K::push_button, "Save Data", 4, t.save_y, 54, 14));
    c.push_back(kit::ctl(kExit, K::push_button, "Exit Review", 62, t.save_y, 54, 14));
    c.push_back(kit::ctl(kHelp1, K::static_text, kHelpText1, 4, t.help_y, 112, 8));
    c.push_back(kit::ctl(kHelp2, K::static_text, kHelpText2, 4, t.help_y + 12, 112, 8));
    return kit::dlg(t.owner, t.id, t.caption, 120, t.height, std::move(c), t.default_button, kExit);
}

void set_positions(const traits& t, int32_t n) {
    // Integer division decides: n = 8192 doubles step to 512 (16 steps, as 256 would give 32),
    // while n = 41 stops at 2 because 41 / 2 counts as 20.
    int32_t step = 1;
    while (n / step > 20) step *= 2;
    // An upper end of at least 2 keeps the range from collapsing when n is 0 or 1; the count text
    // still shows the real n.
    kit::WDialogRangeTrackbar(t.id_trackbar, 1, std::max(2, n), step);
    kit::WDialogTrackbarStep(t.id_trackbar, 1, step);
    kit::WDialogPutString(t.id_count, std::to_string(n));
}

void show_at_top_right() {
    const int32_t x = kit::WInfoWindow(kit::WindowWidth) - kit::WInfoDialog(kit::DialogWidth) - 1;
    kit::WDialogShow(x, 1, 0, kit::show_modeless);
}

void pick_box(int32_t iCursor, float& fXGr1, float& fYGr1, float& fXGr2, float& fYGr2, int32_t& iError) {
    kit::WDialogPutString(kHelp1, kBoxText1);
    kit::WDialogPutString(kHelp2, kBoxText2);
    iError = 0;
    igr_util::igr_zoommousebox(iCursor, fXGr1, fYGr1, fXGr2, fYGr2, iError);
    // The waiting texts return whether or not a box was picked.
    kit::WDialogPutString(kHelp1, kHelpText1);
    kit::WDialogPutString(kHelp2, kHelpText2);
}

int32_t stepped(int32_t iKey, int32_t i, int32_t n) {
    switch (iKey) {
        case 'N': case 'n': case kit::key_down: case kit::key_right: return std::min(i + 1, n);
        case 'P': case 'p': case kit::key_up: case kit::key_left: return std::max(i - 1, 1);
        default: return i;
    }
}

void close(std::string_view sTag) {
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WindowClear();
    // Asked last, so that errors of the three calls above are covered too.
    log_file::inqwinterror(sTag);
}

}  // namespace review_plots::review_tool
