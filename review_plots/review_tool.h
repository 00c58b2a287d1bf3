// The tool window both reviews of the review program float beside their
// plot (the decay curves', review_plots/qcc_plot.h, and the pseudosections',
// review_plots/qcs_plot.h): its head (the first and last positions, which
// one is shown, a trackbar over them and the view), the review's own
// controls, its foot (Save Data, Exit Review and two lines of help), and
// what both do with it the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace review_plots::review_tool {

// Controls both windows number alike.
inline constexpr int kFirst = 1001, kViewLabel = 1016, kView = 1090;
inline constexpr int kSave = 1060, kExit = 1087, kHelp1 = 1088, kHelp2 = 1089;

// The help lines while the window waits for a click, and while the mouse
// picks a box.
inline constexpr const char* kHelpText1 = "Left click on point to set skip flag.";
inline constexpr const char* kHelpText2 = "Right click on point to clear skip flag.";
inline constexpr const char* kBoxText1 = "Move mouse cursor to box corner,";
inline constexpr const char* kBoxText2 = "then left-click so set corner location.";

// What differs between the two windows. Dialog units; the head's texts are
// of kind head_text, the position text starts at x title_x and is
// title_width wide.
struct traits {
    const char* owner = "";
    int id = 0;
    const char* caption = "";
    int height = 0;
    kit::control_kind head_text = kit::control_kind::static_text;
    int title_x = 0, title_width = 0;
    int id_count = 0, id_title = 0, id_trackbar = 0;  // the last position, which one is shown, the trackbar
    int save_y = 0, help_y = 0;                         // the foot's rows
    int default_button = 0;
};

// The window's template: head, the review's own controls, foot; Exit Review
// is the way out by Escape or the frame.
kit::dialog_template tool_dialog(const traits& t, std::vector<kit::control_template> own);

// The trackbar over positions 1..n in steps of the smallest power of two
// that leaves at most 20 of them, and n written as the last position.
void set_positions(const traits& t, int32_t n);

// Shows the loaded window at the top right of the main window, without
// taking the keyboard from it.
void show_at_top_right();

// A box picked by two clicks (igr_util::igr_zoommousebox with cursor
// iCursor, graphics units) while the help lines say how; iError 1 when none.
void pick_box(int32_t iCursor, float& fXGr1, float& fYGr1, float& fXGr2, float& fYGr2, int32_t& iError);

// The position a key steps to among 1..n from i: N, n, down or right the
// next, P, p, up or left the one before; other keys leave i.
int32_t stepped(int32_t iKey, int32_t i, int32_t n);

// The window closed and the plot cleared at the end of a review; the kit's
// last error reported under sTag.
void close(std::string_view sTag);

}  // namespace review_plots::review_tool
