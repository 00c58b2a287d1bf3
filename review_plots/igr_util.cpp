/*
 * Sizes plot windows, lets the user pick a point or a box with the mouse, chooses tidy axis
 * limits, and supplies an asinh-style log axis and colours for weights. The mouse routines block
 * until the user finishes or cancels and return plot units with an error flag. They leave the
 * kit's colour at black, whatever it was before, so a caller must set its own again. The ticks of
 * the log axis are placed with fasinh10, and fsinh10 undoes that transform.
 */
#include "review_plots/igr_util.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/pn_intrp.h"
#include "common/str_util.h"
#include "kit/kit.h"

namespace igr_util {

namespace {

constexpr std::array<float, 5> fXClr{0, 25, 50, 75, 100};
constexpr std::array<float, 5> fRClr{255, 255, 0, 0, 0};
constexpr std::array<float, 5> fGClr{0, 255, 0, 255, 255};
constexpr std::array<float, 5> fBClr{0, 0, 255, 255, 0};
constexpr std::array<float, 2> fdYdX{0, 0};

struct area {
    float xmin, xmax, ymin, ymax;
};

area plot_area() {
    return {kit::WInfoGrReal(kit::GraphicsUnitMinX), kit::WInfoGrReal(kit::GraphicsUnitMaxX),
            kit::WInfoGrReal(kit::GraphicsUnitMinY), kit::WInfoGrReal(kit::GraphicsUnitMaxY)};
}

struct drawable {
    int32_t type, id;
};
drawable current_drawable() {
    return {kit::WInfoDrawable(kit::DrawableType), kit::WInfoDrawable(kit::DrawableID)};
}

// Picks a step c, a tidy table entry times a power of ten, and a start. Steps are tried from the
// smallest candidate upwards until one reaches xmax.
template <class T, class Table>
void tidy_axis(T xmin, T xmax, T len, T margin, const Table& tidy, T& tmin, T& tmax, T& tinc) {
    const T p = xmin >= 0 ? T(0.01) : T(0.99);
    T c = (xmax - xmin) / len;
    // A range of zero width gives c = 1 here, which keeps the log10 below away from zero; a
    // reversed range also gets a positive c.
    if (c <= 0) c = std::fabs(2 * c / len) + 1;
    const T P = std::pow(T(10), std::floor(std::log10(c)));
    // The 0.01 lets a step a shade above a table entry still use it: c = 5.005 gives m = 4.995,
    // which an entry of 5 satisfies.
    const T m = c / P - T(0.01);
    std::size_t first = tidy.size() - 1;
    for (std::size_t i = 0; i < tidy.size(); ++i)
        if (tidy[i] >= m) {
            first = i;
            break;
        }
    for (std::size_t i = first; i < tidy.size(); ++i) {
        c = tidy[i] * P;
        // The start is first put on a multiple of c and, if the axis then falls short, on a
        // multiple of P; only when both fail is the next step tried.
        tmin = std::floor(xmin / c + p) * c;
        tmax = (len + margin) * c + tmin;
        if (tmax > xmax) break;
        tmin = std::floor(xmin / P + p) * P;
        tmax = (len + margin) * c + tmin;
        if (tmax >= xmax) break;
    }
    // Half the unused steps, whole ones only, go below the start. With c = 5, len = 10, tmin = 20
    // and xmax = 47 there are 4.6 unused, so n is 2 and the axis moves from 20..70 to 10..60.
    const T n = std::trunc(((tmin - xmax) / c + len) / 2);
    tmin -= n * c;
    // Centring must not carry the axis across zero from the side where the data starts; tmin then
    // becomes 0.
    if (xmin * tmin < 0) tmin = 0;
    tinc = c;
    tmax = tmin + len * c;
}

}  // namespace

// Finds the largest window of the given height/width ratio within 95 percent of the screen. On a
// 1920 by 1080 screen a ratio of 0.5 is limited by the width, giving 1824 by 912; a ratio of 1 is
// limited by the height, giving 1026 by 1026.
void igr_windowshape(float fYXAspect, int32_t& NXPixel, int32_t& NYPixel, int32_t& iError,
                     const log_file::report_to& say) {
    iError = 0;
    log_file::inqwinterror("IGr_WindowShape 66");
    // Written as a negated range test so that a NaN is refused too; the pixel sizes are then left
    // as they were.
    if (!(fYXAspect >= 0.1f && fYXAspect <= 10.0f)) {
        say({{"IGr_WindowShape.ERROR",
              "Target window aspect ratio = " +
                  std::string(str_util::trim(fortran_format::write("(F0.2)", {fYXAspect}).value_or("*"))) +
                  " < 0.1 or > 10"}});
        iError = 1;
        return;
    }
    const double w = kit::WInfoScreen(kit::ScreenWidth), h = kit::WInfoScreen(kit::ScreenHeight);
    if (fYXAspect < h / w) {
        NXPixel = static_cast<int32_t>(std::lround(0.95 * w));
        NYPixel = static_cast<int32_t>(std::lround(fYXAspect * 0.95 * w));
    } else {
        NYPixel = static_cast<int32_t>(std::lround(0.95 * h));
        NXPixel = static_cast<int32_t>(std::lround(0.95 * h / fYXAspect));
    }
    log_file::inqwinterror("IGr_WindowShape 93");
}

// A mode that waits for a click says so in the status bar of the window
// it waits on, and how to leave it; what stood there comes back after.
class click_prompt {
public:
    explicit click_prompt(std::string_view text) : window_(kit::current_window()) {
        const auto* w = kit::find_window(window_);
        if (w && !w->status.empty()) old_ = w->status.front();
        kit::WindowOutStatusBar(1, text);
        kit::InfoError(kit::ErrorCode);
    }
    // The status call names no window, so the prompt's own is selected for it and the present one
    // put back after, unless the prompt's window was closed during the wait.
    ~click_prompt() {
        if (!kit::find_window(window_)) return;
        const int32_t now = kit::current_window();
        kit::WindowSelect(window_);
        kit::WindowOutStatusBar(1, old_);
        kit::WindowSelect(now);
        kit::InfoError(kit::ErrorCode);
    }
    click_prompt(const click_prompt&) = delete;
    click_prompt& operator=(const click_prompt&) = delete;

private:
    int32_t window_;
    std::string old_;
};

// Returns the plot position of the first mouse press. On a cancel iError is 1 and the point stays
// at the centre of the plot area, where the cursor was first put.
void igr_getmousepoint(int32_t iMouseCursor, float& fXGr1, float& fYGr1, int32_t& iError, std::string_view sPrompt) {
    const click_prompt prompt(sPrompt.empty() ? "Click a point on the plot (Esc: cancel)" : sPrompt);
    iError = 0;
    log_file::inqwinterror("IGr_GetMousePoint 119");
    const area a = plot_area();
    fXGr1 = 0.5f * (a.xmin + a.xmax);
    fYGr1 = 0.5f * (a.ymin + a.ymax);
    kit::WCursorShape(iMouseCursor);
    kit::WCursorXYG(fXGr1, fYGr1);
    log_file::inqwinterror("IGr_GetMousePoint 130");
    int32_t px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    kit::IGrUnitsToPixels(a.xmin, a.ymin, px1, py1);
    kit::IGrUnitsToPixels(a.xmax, a.ymax, px2, py2);
    log_file::inqwinterror("IGr_GetMousePoint 135");
    int32_t bitmap = 0;
    // Keeps a picture of the plot area to repaint from on an expose message. The added 1 counts
    // both end pixels: 100 to 500 is 401 wide.
    kit::WBitmapCreate(std::abs(px2 - px1) + 1, std::abs(py2 - py1) + 1, bitmap);
    log_file::inqwinterror("IGr_GetMousePoint 137");
    kit::WBitmapGet(bitmap, 2);
    log_file::inqwinterror("IGr_GetMousePoint 139");
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_expose) {
            kit::WBitmapPut(bitmap, 2);
        } else if (type == kit::msg_key && msg.VALUE1 == 27) {
            iError = 1;
            break;
        } else if (type == kit::msg_close) {
            // Nobody is left to click: taken as a cancel rather than a wait without end.
            iError = 1;
            break;
        } else if (type == kit::msg_mouse_down) {
            fXGr1 = msg.GX;
            fYGr1 = msg.GY;
            log_file::inqwinterror("IGr_GetMousePoint 156");
            break;
        }
    }
    kit::WCursorShape(0);
    kit::bitmap_destroy(bitmap);
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("IGr_GetMousePoint 166");
}

// Two clicks mark the box, and a rectangle follows the mouse between them. In plot mode E drawing
// the same rectangle again removes it, so each draw needs a matching redraw before the corners
// change. On a cancel the outputs hold a box reaching four pixels either side of the centre.
void igr_zoommousebox(int32_t iMouseCursor, float& fXGr1, float& fYGr1, float& fXGr2, float& fYGr2,
                      int32_t& iError, std::string_view sPrompt) {
    const click_prompt prompt(sPrompt.empty() ? "Click one corner of the box, then the opposite corner (Esc: cancel)"
                                              : sPrompt);
    iError = 0;
    log_file::inqwinterror("IGr_ZoomMouseBox 198");
    const drawable old = current_drawable();
    const area a = plot_area();
    const float fDXPIX = (a.xmax - a.xmin) / static_cast<float>(std::max(1, kit::WInfoWindow(kit::WindowWidth)));
    const float fDYPIX = (a.ymax - a.ymin) / static_cast<float>(std::max(1, kit::WInfoWindow(kit::WindowHeight)));
    const float fDX = 4 * fDXPIX, fDY = 4 * fDYPIX;
    const float xc = 0.5f * (a.xmin + a.xmax), yc = 0.5f * (a.ymin + a.ymax);
    float x1 = xc - fDX, y1 = yc - fDY, x2 = xc + fDX, y2 = yc + fDY;
    fXGr1 = x1;
    fYGr1 = y1;
    fXGr2 = x2;
    fYGr2 = y2;
    kit::WCursorShape(iMouseCursor);
    kit::WCursorXYG(x1, y1);
    kit::IGrColour("RED");
    kit::IGrPlotMode1("E");
    kit::IGrFillPattern(0);

    // The same test guards drawing and removing, so a box too thin to have been drawn is not drawn
    // by the attempt to remove it.
    auto visible = [&] { return std::fabs(x2 - x1) > fDXPIX && std::fabs(y2 - y1) > fDYPIX; };
    bool anchored = false, done = false;
    while (!done) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if ((type == kit::msg_key && msg.VALUE1 == 27) || type == kit::msg_close) {
            iError = 1;
            if (anchored) {
                if (visible()) kit::IGrRectangle(x1, y1, x2, y2);
                kit::WMessageEnable(kit::msg_mouse_move, 0);
            }
            break;
        }
        if (type == kit::msg_mouse_down && !anchored) {
            anchored = true;
            kit::WCursorShape(2008);
            kit::IGrSelect(kit::drawable_window, msg.WIN);
            x1 = msg.GX;
            y1 = msg.GY;
            x2 = x1 + fDX;
            y2 = y1 - fDY;
            if (visible()) kit::IGrRectangle(x1, y1, x2, y2);
            log_file::inqwinterror("IGr_ZoomMouseBox 260");
            kit::IGrMoveTo(x2, y2);
            kit::WMessageEnable(kit::msg_mouse_move, 1);
        } else if (type == kit::msg_mouse_move && anchored) {
            if (visible()) kit::IGrRectangle(x1, y1, x2, y2);
            log_file::inqwinterror("IGr_ZoomMouseBox 282");
            x2 = msg.GX;
            y2 = msg.GY;
            if (visible()) kit::IGrRectangle(x1, y1, x2, y2);
            log_file::inqwinterror("IGr_ZoomMouseBox 290");
        } else if (type == kit::msg_mouse_down) {
            kit::WMessageEnable(kit::msg_mouse_move, 0);
            // Judged on the last box followed, before the click position is taken; such a thin box
            // was not drawn, so nothing has to be removed.
            if (!visible()) {
                iError = 1;
                break;
            }
            kit::IGrRectangle(x1, y1, x2, y2);
            log_file::inqwinterror("IGr_ZoomMouseBox 269");
            x2 = msg.GX;
            y2 = msg.GY;
            done = true;
        }
    }
    if (done) {
        log_file::inqwinterror("IGr_ZoomMouseBox 294");
        fXGr1 = std::max(std::min(x1, x2), a.xmin);
        fXGr2 = std::min(std::max(x1, x2), a.xmax);
        fYGr1 = std::max(std::min(y1, y2), a.ymin);
        fYGr2 = std::min(std::max(y1, y2), a.ymax);
    }
    kit::IGrSelect(old.type, old.id);
    kit::IGrColour("BLACK");
    kit::WCursorShape(0);
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("IGr_ZoomMouseBox 306");
}

// For a drag already begun: the message supplies the first corner and WGrInput runs until an event
// ends it. Anything but a button release sets IOERR to 1, yet the corners are still ordered, cut
// and returned.
void igr_selectmousebox(const kit::message& hMessage, float& fXGr1, float& fYGr1, float& fXGr2, float& fYGr2,
                        int32_t& IOERR) {
    IOERR = 0;
    log_file::inqwinterror("IGr_SelectMouseBox 335");
    const drawable old = current_drawable();
    kit::IGrSelect(kit::drawable_window, hMessage.WIN);
    log_file::inqwinterror("IGr_SelectMouseBox 342");
    kit::IGrLineType(0);
    kit::IGrFillPattern(0);
    kit::IGrColour("RED");
    float x1 = hMessage.GX, y1 = hMessage.GY, x2 = x1, y2 = y1;
    fXGr1 = fXGr2 = x1;
    fYGr1 = fYGr2 = y1;
    log_file::inqwinterror("IGr_SelectMouseBox 356");
    int32_t ended_by = 0;
    kit::WGrInput(3, x1, y1, x2, y2, ended_by);
    if (ended_by != kit::msg_mouse_up) IOERR = 1;
    (void)kit::InfoError(kit::ErrorCode);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Read while the message's window is still selected; once the old drawable is back the limits
    // could be another plot's.
    const area a = plot_area();
    log_file::inqwinterror("IGr_SelectMouseBox 385");
    fXGr1 = std::max(a.xmin, x1);
    fXGr2 = std::min(a.xmax, x2);
    fYGr1 = std::max(a.ymin, y1);
    fYGr2 = std::min(a.ymax, y2);
    kit::IGrSelect(old.type, old.id);
    kit::IGrColour("BLACK");
    log_file::inqwinterror("IGr_SelectMouseBox 396");
}

void plt_tidy_axisr4(float fXDmin, float fXDmax, float fAxisLen, float& fTickMin, float& fTickMax, float& fTickInc) {
    // The margin is in steps: an axis short of the data by less than 0.0001 of a step still counts
    // as reaching it, which absorbs float rounding.
    tidy_axis(fXDmin, fXDmax, fAxisLen, 1.0E-4f, fTidy, fTickMin, fTickMax, fTickInc);
}
void plt_tidy_axisr8(double dXDmin, double dXDmax, double dAxisLen, double& dTickMin, double& dTickMax,
                     double& dTickInc) {
    tidy_axis(dXDmin, dXDmax, dAxisLen, 1.0E-6, dTidy, dTickMin, dTickMax, dTickInc);
}

// Nearly linear around zero and close to log10(|fX| / fXBase) far from it, with the sign kept.
// With fXBase 1 and fX 9.9, u is 4.95, the root 5.05 and the result log10(10) = 1. Negative values
// are mirrored, because u plus the root would lose its digits for a large negative u.
float fasinh10(float fX, float fXBase) {
    const double u = static_cast<double>(fX) / (2.0 * static_cast<double>(fXBase));
    const double r = fX >= 0 ? std::log10(u + std::sqrt(u * u + 1.0)) : -std::log10(-u + std::sqrt(u * u + 1.0));
    return static_cast<float>(r);
}

float fsinh10(float fY, float fXBase) {
    // From 32 decades on t is held at 1E32 with the sign of fY, so with fXBase 1 the result stays
    // inside float range.
    const double t = std::fabs(fY) < 32.0f ? std::pow(10.0, static_cast<double>(fY)) : std::copysign(1.0E32, fY);
    return static_cast<float>(static_cast<double>(fXBase) * (t - 1.0 / t));
}

// Puts ticks at zero and at plus and minus powers of ten, starting from the power nearest the
// scale: for fYPscl 0.1, J1 is -1, so J = 1 is 0.1 and J = 3 is 10. The scale must not be zero,
// and fYPmin and fYPmax are in transformed units.
void asinh10_ticks(float fYPmin, float fYPmax, float fYPscl, int32_t MYTick, int32_t& NYTick,
                   std::span<float> fYTick, std::span<std::string> sYTick, float fYGap) {
    MYTick = std::min({MYTick, static_cast<int32_t>(fYTick.size()), static_cast<int32_t>(sYTick.size())});
    int32_t k = 0;
    std::vector<int> power;  // of each tick: its J (0 the tick at 0)
    const int J1 = static_cast<int>(std::lround(std::log10(std::fabs(fYPscl))));
    for (int J = -21; J <= 21; ++J) {
        const double v = J < 0 ? -std::pow(10.0, std::abs(J) - 1 + J1) : J == 0 ? 0.0 : std::pow(10.0, J - 1 + J1);
        const float y = fasinh10(static_cast<float>(v), fYPscl);
        if (y > fYPmax) break;
        if (y < fYPmin) continue;
        if (k >= MYTick) break;
        std::string label;
        const double av = std::fabs(v);
        auto centred = [](std::string s) {
            s = str_util::cut(s, 8);
            s.resize(8, ' ');
            kit::IJustifyString(s, "C");
            return s;
        };
        // The limits sit between powers of ten, so a 0.001 that comes out slightly low still gets
        // the fixed format.
        if (av < 9.0E-13) {
            label = "0";
        } else if (av < 9.0E-4 || av >= 9000) {
            label = fortran_format::write("(ES8.1)", {static_cast<float>(v)}).value_or("********");
        } else if (av < 0.9) {
            label = centred(str_util::str_write_r4(static_cast<float>(v), "(F12.3)"));
        } else {
            label = centred(std::string(str_util::trim(fortran_format::write("(I8)", {std::lround(v)}).value_or(""))));
        }
        label.resize(8, ' ');
        fYTick[static_cast<std::size_t>(k)] = y;
        sYTick[static_cast<std::size_t>(k)] = label;
        power.push_back(J);
        ++k;
    }
    NYTick = k;
    if (!(fYGap > 0)) return;
    // Labels are kept from the largest magnitudes inwards (0 first of all):
    // one that would overlap a label kept already is left out.
    std::vector<int32_t> order(static_cast<std::size_t>(k));
    for (int32_t i = 0; i < k; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int pa = std::abs(power[static_cast<std::size_t>(a)]), pb = std::abs(power[static_cast<std::size_t>(b)]);
        return (pa == 0) != (pb == 0) ? pa == 0 : pa > pb;
    });
    std::vector<float> kept;
    for (const int32_t i : order) {
        const float y = fYTick[static_cast<std::size_t>(i)];
        // Only the label is blanked; the tick and its position stay. With scale 0.1 and a gap of
        // 0.3, the tick for 0.1 lies at 0.209, too near the one at zero, and loses its label.
        if (std::any_of(kept.begin(), kept.end(), [&](float k2) { return std::fabs(y - k2) < fYGap; }))
            sYTick[static_cast<std::size_t>(i)] = std::string(8, ' ');
        else
            kept.push_back(y);
    }
}

// Turns a text height into axis units; both heights must share a unit. Text 2 high on a plot 100
// high with limits -3 and 3 gives 0.144.
float asinh10_label_gap(float fTextHeight, float fPlotHeight, float fYPmin, float fYPmax) {
    // A label's height and a fifth of it between two.
    return 1.2f * fTextHeight / fPlotHeight * std::fabs(fYPmax - fYPmin);
}

// Widens one range about its centre until height/width equals fYXWindow. With x 0..10, y 0..2,
// fYPltInc 1 and a ratio of 0.5, the half height grows from 1 to 2.5 and y becomes -1.5..3.5.
void plt_window_resize(float fYXWindow, float fYPltInc, float& fXPmin, float& fXPmax, float& fYPmin, float& fYPmax) {
    const float xc = 0.5f * (fXPmin + fXPmax), yc = 0.5f * (fYPmin + fYPmax);
    float xh = 0.5f * (fXPmax - fXPmin);
    float yh = std::max(0.5f * (fYPmax - fYPmin), fYPltInc);
    if (yh / xh < fYXWindow) {
        yh = fYXWindow * xh;
        fYPmin = yc - yh;
        fYPmax = yc + yh;
    } else {
        xh = yh / fYXWindow;
        fXPmin = xc - xh;
        fXPmax = xc + xh;
    }
}

// The sign is dropped and sizes above 1 count as 1. Red goes in the lowest byte: 0.25 is yellow,
// 255 + 256 * 255 = 65535, and -1 is green, 65280.
int32_t iwgtcolor(float fWgt) {
    const float q = std::max(std::min(std::fabs(fWgt) * 100.0f, 100.0f), 0.0f);
    std::array<int32_t, 3> c{};
    const std::array<const std::array<float, 5>*, 3> cols{&fRClr, &fGClr, &fBClr};
    for (std::size_t i = 0; i < 3; ++i) {
        float y = 0;
        common::pn_intrp::p1intrp_r4(5, fXClr, *cols[i], fdYdX, q, y, common::pn_intrp::table_never_empty);
        c[i] = static_cast<int32_t>(std::lround(y));
    }
    return c[0] + 256 * c[1] + 65536 * c[2];
}

}  // namespace igr_util
