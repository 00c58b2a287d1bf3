// Small graphics helpers of the review plots: window shape, picking a point
// or a rectangle with the mouse, tidy axes, the signed logarithmic asinh10
// axis and its ticks, fitting plot ranges to a window, a weight-to-colour
// map and check-box state converters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <span>
#include <string>

#include "common/log_file.h"
#include "kit/core/messages.h"

namespace igr_util {

inline constexpr std::array<float, 14> fTidy{1, 1.2f, 1.5f, 2, 2.4f, 3, 4, 5, 6, 8, 10, 12, 15, 20};
inline constexpr std::array<double, 14> dTidy{1, 1.2, 1.5, 2, 2.4, 3, 4, 5, 6, 8, 10, 12, 15, 20};

// Pixel size of a window of height/width fYXAspect filling 95 % of the
// screen's limiting side. iError 1 (its message handed to say, sizes
// unchanged) outside 0.1..10.
void igr_windowshape(float fYXAspect, int32_t& NXPixel, int32_t& NYPixel, int32_t& iError,
                     const log_file::report_to& say);

// One clicked point of the current plot, in graphics units; iError 1 on
// Escape (or when the window is closed). While it waits, the window's
// status bar says what to click (sPrompt, or a general line) and how to
// leave; what stood there before comes back after.
void igr_getmousepoint(int32_t iMouseCursor, float& fXGr1, float& fYGr1, int32_t& iError,
                       std::string_view sPrompt = {});
// A rectangle picked by two clicks with an outline following the mouse,
// ordered and clipped to the plot area; iError 1 on Escape (or a close) or
// a box no more than one pixel wide or high. The status bar says so meanwhile.
void igr_zoommousebox(int32_t iMouseCursor, float& fXGr1, float& fYGr1, float& fXGr2, float& fYGr2,
                      int32_t& iError, std::string_view sPrompt = {});
// A rectangle dragged from the press hMessage; IOERR 1 when the drag ended
// otherwise than by the button's release (the outputs are set all the same).
void igr_selectmousebox(const kit::message& hMessage, float& fXGr1, float& fYGr1, float& fXGr2, float& fYGr2,
                        int32_t& IOERR);

// A tidy axis of fAxisLen intervals around the data range.
void plt_tidy_axisr4(float fXDmin, float fXDmax, float fAxisLen, float& fTickMin, float& fTickMax, float& fTickInc);
void plt_tidy_axisr8(double dXDmin, double dXDmax, double dAxisLen, double& dTickMin, double& dTickMax,
                     double& dTickInc);

// asinh(x / 2s) / ln 10 and its inverse s * (10^y - 10^-y).
float fasinh10(float fX, float fXBase);
float fsinh10(float fY, float fXBase);
// Ticks at 0 and at plus and minus powers of ten within fYPmin..fYPmax
// (asinh10 units), at most MYTick, labels 8 characters wide. Near 0 the
// powers crowd together: with fYGap > 0 (the least distance, in asinh10
// units, at which two labels do not overlap) a tick nearer than that to a
// labelled one keeps its mark and loses its label, those nearest 0 first;
// 0 keeps its label.
void asinh10_ticks(float fYPmin, float fYPmax, float fYPscl, int32_t MYTick, int32_t& NYTick,
                   std::span<float> fYTick, std::span<std::string> sYTick, float fYGap = 0);
// The fYGap of asinh10_ticks for labels of fTextHeight (a fraction of the
// graphics area's height) on a plot fPlotHeight of that area high, showing
// fYPmin..fYPmax.
float asinh10_label_gap(float fTextHeight, float fPlotHeight, float fYPmin, float fYPmax);

// Widens the x or the y range so that their ratio is the window's.
void plt_window_resize(float fYXWindow, float fYPltInc, float& fXPmin, float& fXPmax, float& fYPmin, float& fYPmax);

// Colour of a weight (0 red, 0.25 yellow, 0.5 blue, 0.75 cyan, 1 green) as
// red + 256 green + 65536 blue.
int32_t iwgtcolor(float fWgt);
inline int32_t iintlog(bool bValue) { return bValue ? 1 : 0; }
inline bool blogint(int32_t iValue) { return iValue > 0; }

}  // namespace igr_util
