/*
 * Puts the shared log on the kit's windows: install gives log_file the address of one object
 * without data of its own, and the log draws, shows boxes, polls messages and closes through it.
 * Drawing reads log_file's text buffer and screen width, and borrows the kit's current graphics
 * area and units, which it puts back afterwards. start hands real-number formatting to the kit's
 * dialogs, and install also sets the enumeration dialog as chooser.
 */
#include "screen/kit_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "kit/core/graphics.h"
#include "kit/core/messages.h"
#include "kit/core/os.h"
#include "kit/core/windows.h"
#include "screen/str_util_dialogs.h"

namespace fortran_format {

void register_with_kit() {
    kit::set_real_formatter([](double v, std::string_view fmt) {
        return write(fmt, {v}).value_or("*");
    });
}

}  // namespace fortran_format

namespace kit_screen {
namespace {

using namespace log_file;

class on_kit final : public log_file::screen {
public:
    int32_t start() override {
        fortran_format::register_with_kit();  // dialogs show reals with the one formatter
        return kit::WInfoScreen(kit::ScreenWidth);
    }

    void draw_log_area() override {
        if (kit::WInfoWindow(kit::WindowState) == 0) return;  // minimised
        // Before log_initialize the screen width is unknown: nothing to scale by.
        if (NXScreen <= 0) return;
        const int32_t w = kit::WInfoWindow(kit::WindowWidth);
        const int32_t h = kit::WInfoWindow(kit::WindowHeight);
        if (w <= 0 || h <= 0) return;
        inqwinterror("LogText_Update 241");

        // The drawing below sets its own area and units; unless these are put back at the end, a
        // plot in the same window would go on in the log's coordinates.
        const float area[4] = {kit::WInfoGrReal(kit::GraphicsAreaMinX), kit::WInfoGrReal(kit::GraphicsAreaMinY),
                               kit::WInfoGrReal(kit::GraphicsAreaMaxX), kit::WInfoGrReal(kit::GraphicsAreaMaxY)};
        const float units[4] = {kit::WInfoGrReal(kit::GraphicsUnitMinX), kit::WInfoGrReal(kit::GraphicsUnitMinY),
                                kit::WInfoGrReal(kit::GraphicsUnitMaxX), kit::WInfoGrReal(kit::GraphicsUnitMaxY)};

        // Nominal centimetres: the full screen width counts as 28 units.
        const float X = 28.0f * static_cast<float>(w) / static_cast<float>(NXScreen);
        // One unit is the same length both ways: a 960 by 540 window on a 1920 wide screen gets X
        // = 14 and Y = 7.875.
        const float Y = X * static_cast<float>(h) / static_cast<float>(w);
        kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
        kit::IGrUnits(0.0f, 0.0f, X, Y);
        kit::WindowClear();
        const float H = 0.3528f / Y;  // 10 points as a fraction of the area height
        const float W = H * 4.0f / 9.0f;
        kit::WGrTextFont(100, 0, W, H, "Microsoft Sans Serif", 0);
        inqwinterror("LogText_Update 268");
        kit::WGrTextOrientation(0, 0.0f, 0, 0);
        kit::IGrColour("BLACK");

        const float x = kit::WInfoGrReal(kit::GraphicsChWidth);
        const float dy = kit::WInfoGrReal(kit::GraphicsChHeight);
        if (dy > 0.0f) {
            // nfit is one less than the lines that fit, as both ends of the loop are drawn: Y / dy
            // = 20.5 gives 19, and with 50 lines held the loop runs from 31 to 50. The cap of 1000
            // comes before the cast, so a tiny dy cannot overflow it. If not even one line fits,
            // nfit is -1 and nothing is drawn.
            const auto nfit = static_cast<int32_t>(std::min(std::floor(Y / dy), 1000.0f)) - 1;
            const int32_t nlast = std::min(NTextBuffer, MTextBuffer);
            const int32_t nfirst = std::max(nlast - nfit, 1);
            float y = Y;
            for (int32_t i = nfirst; i <= nlast; ++i) {
                // Moving down before the blank test keeps the gap of an empty line.
                y -= dy;
                const std::string& line = sTextBuffer[static_cast<std::size_t>(i - 1)];
                if (!str_util::is_blank(line)) kit::WGrTextString(x, y, str_util::trim_right(line));
            }
        }
        kit::log_area_drawn();
        inqwinterror("LogText_Update 285");
        kit::IGrArea(area[0], area[1], area[2], area[3]);
        kit::IGrUnits(units[0], units[1], units[2], units[3]);
        inqwinterror("LogText_Update 289");
    }

    void add_log_line(std::string_view line) override { kit::log_area_add(line); }

    // The drawn log starts again at the top; the window keeps every line
    // logged so far, so that its scrolling log still reaches them after a
    // plot has taken the window.
    void clear() override { kit::WindowClear(); }

    // True means that Cancel was pressed.
    bool error_box(const std::string& text) override {
        kit::WMessageBox(kit::box_ok_cancel, kit::icon_attention, 1, text, "ERROR");
        return kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_cancel;
    }

    void notice_box(const std::string& title, const std::string& text) override {
        kit::WMessageBox(kit::box_ok, kit::icon_attention, 1, text, title);
    }

    // Works off the waiting messages without blocking. iFlag is set for a redraw (1) or an
    // activation (2), the later one winning, and is otherwise left as it came, so the caller has
    // to set it beforehand. A key or mouse press ends the polling without being reported.
    void check_messages(int32_t& iFlag) override {
        for (;;) {
            int32_t type = kit::msg_none;
            kit::message msg;
            kit::WMessagePeek(type, msg);
            switch (type) {
            case kit::msg_none:
            case kit::msg_key:
            case kit::msg_mouse_down:
                return;
            case kit::msg_expose:
            case kit::msg_resize:
                logtext_update();
                iFlag = 1;
                break;
            case kit::msg_close:
                close_while_busy();  // turned down, the computation goes on
                break;
            case kit::msg_activated:
                iFlag = 2;
                break;
            default:
                break;  // a menu selection meanwhile is dropped
            }
        }
    }

    // Blocks until a key or mouse press, leaving its type in iType and its VALUE1 in iValue1.
    // Other messages are dropped, except a close request; if close_while_busy returns, the wait
    // goes on.
    void wait_for_key(int32_t& iType, int32_t& iValue1) override {
        for (;;) {
            kit::message msg;
            kit::WMessage(iType, msg);
            if (iType == kit::msg_key || iType == kit::msg_mouse_down) {
                iValue1 = msg.VALUE1;
                return;
            }
            if (iType == kit::msg_close) close_while_busy();
        }
    }

    int32_t last_error(std::string& text) override {
        text.clear();
        const int32_t e = kit::InfoError(kit::ErrorCode);
        if (e != 0) kit::WInfoErrorMessage(e, text);
        return e;
    }

    int32_t close(int32_t status, bool bell) override {
        if (bell) {
            kit::WindowBell();
            kit::WindowBell();
        }
        kit::WindowClose();
        return kit::exit_status(status);
    }

    std::string program_path() override {
        std::string exe;
        kit::IOsArgument(0, exe);
        return exe;
    }
};

}  // namespace

void install() {
    // Static because the log is given the object's address, which has to stay valid after install
    // returns; a second call sets the same object again.
    static on_kit kit_screen;
    log_file::set_screen(&kit_screen);
    str_util::set_enumeration_chooser(str_util::str_to_ienumeration_dialog);
}

}  // namespace kit_screen
