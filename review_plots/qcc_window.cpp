// The review window's dialogs, its rubber-band box and the place of its
// dialog.
#include "review_plots/qcc_window.h"

#include <algorithm>

#include "kit/kit.h"

namespace review_plots::qcc_window {

namespace {

using kit::control_kind;

// Gives the dialog's plain buttons their common height of 14; the default button is written out in
// full because its kind differs.
kit::control_template button(int id, std::string text, int x, int y, int w) {
    return kit::ctl(id, control_kind::push_button, std::move(text), x, y, w, 14);
}

// The review window's small modeless dialog beside the plot.
const bool registered = kit::register_dialog(kit::dlg(
    "qcc_plot", IDD_REVIEW, "Review TEM data and models", 187, 117,
    {
        kit::ctl(1057, control_kind::trackbar, "", 6, 14, 168, 18),
        kit::ctl(1028, control_kind::centred_text, "1", 8, 6, 8, 8),
        kit::ctl(1069, control_kind::centred_text, "4096", 158, 6, 20, 8),
        kit::ctl(1030, control_kind::centred_text, "Select Station", 62, 6, 50, 8),
        kit::ctl(1058, control_kind::default_button, "&Previous", 25, 32, 50, 14),
        button(1059, "&Next", 109, 32, 50),
        kit::ctl(1034, control_kind::centred_text, "Export plot", 70, 52, 40, 8),
        button(1067, "Printer Plot", 4, 60, 54),
        button(1075, "To HPGL File", 65, 60, 54),
        button(1074, "To WMF File", 126, 60, 54),
        button(1081, "Edit Plot Limits", 4, 80, 54),
        button(1068, "E&xit Review", 65, 80, 54),
        button(1084, "Cancel Changes", 124, 80, 58),
        kit::ctl(1012, control_kind::static_text,
                 "Left click on point to set skip flag, right click to clear flag.", 4, 99, 182, 8),
        kit::ctl(1013, control_kind::static_text, "Click and drag to skip or clear multiple data points.", 4,
                 108, 170, 8),
    },
    1058, 1084));

}  // namespace

// The corners are filled in whatever the status, so a caller has to test the status before it uses
// the box.
int32_t igr_selectmousebox(const kit::message& msg, float& x1, float& y1, float& x2, float& y2) {
    kit::IGrLineType(0);
    kit::IGrFillPattern(0);
    kit::IGrColour("RED");
    // Both corners start at the press, so a click without movement gives a box of no size.
    // WGrInput then updates them in place.
    float x0 = msg.GX, y0 = msg.GY, x = msg.GX, y = msg.GY;
    int32_t ended = 0;
    kit::WGrInput(3, x0, y0, x, y, ended);
    const int32_t iError = ended == kit::msg_mouse_up ? 0 : 1;
    // The drag may run in any direction, but qcc_skipbox expects the lower corner first. A press
    // at x 12 released at x 5 becomes 5 to 12.
    if (x0 > x) std::swap(x0, x);
    if (y0 > y) std::swap(y0, y);
    // A drag that ends outside the page is cut back to its edge: with a page starting at 0, a
    // corner at -1 becomes 0.
    x1 = std::max(kit::InfoGraphics(kit::GraphicsUnitMinX), x0);
    x2 = std::min(kit::InfoGraphics(kit::GraphicsUnitMaxX), x);
    y1 = std::max(kit::InfoGraphics(kit::GraphicsUnitMinY), y0);
    y2 = std::min(kit::InfoGraphics(kit::GraphicsUnitMaxY), y);
    // The colour is drawing state that outlasts this call, so the red of the box is undone here.
    kit::IGrColour("BLACK");
    return iError;
}

void dialog_position(int32_t& x, int32_t& y) {
    // A window at 100 and 800 wide with a dialog 300 wide gives 601. A dialog 1000 wide would give
    // -99, which is raised to 1. The dialog has to be the current one beforehand, since its size
    // is asked for here.
    x = std::max(1, kit::WInfoWindow(kit::WindowXPos) + kit::WInfoWindow(kit::WindowWidth) -
                        kit::WInfoDialog(kit::DialogWidth) + 1);
    y = std::max(1, kit::WInfoWindow(kit::WindowYPos) + kit::WInfoWindow(kit::WindowHeight) -
                        kit::WInfoDialog(kit::DialogHeight) + 1);
}

}  // namespace review_plots::qcc_window
