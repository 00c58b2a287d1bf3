// The gradient review window "|Gradient| Plot": the log10 |gradient| of
// the section filled in colour, the topography, the model pixels and the
// contact picks, with zoom, redraw and export of the picks, served by a
// message loop of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "sections/store_fwd.h"

namespace grd_plot {

// The view of a review window: limits in plot units, fixed margins and a
// page 24 cm wide whose height follows the view's shape, or, for a view
// taller than its window, a page as tall as a 24 cm wide one in the
// window's shape, whose width follows the view. Either way the page fills
// its window and a centimetre is a 24th of the window's width: the texts
// keep their size on screen whatever the section's shape. The margins
// hold the title and the station numbers (top), the elevation numbers and
// their title (left, and the numbers on the right), and the colour scale
// (right).
struct View {
    float FXVIEWMIN = 0, FXVIEWMAX = 1, FYVIEWMIN = 0, FYVIEWMAX = 1, FYVIEWINC = 1;
    float FXFULLMIN = 0, FXFULLMAX = 1, FYFULLMIN = 0, FYFULLMAX = 1;
    static constexpr float FVIEWMARGINLEFT = 2.2f, FVIEWMARGINRIGHT = 4.5f, FVIEWMARGINBOTTOM = 0.5f,
                           FVIEWMARGINTOP = 2.8f;
    float FVIEWPAGEWIDTH = 24.0f, FVIEWPLTWIDTH = 24.0f - FVIEWMARGINLEFT - FVIEWMARGINRIGHT, FVIEWPLTHEIGHT = 1,
          FVIEWPAGEHEIGHT = 1;
    float FPIXPERCM = 0;  // window pixels per page centimetre (0: not on a window)
};

inline constexpr std::array<float, 10> FDYMULT = {2.0f, 2.5f, 2.0f, 2.0f, 2.5f, 2.0f, 2.0f, 2.5f, 2.0f, 2.0f};

// The window, its view and the colour grid with its statistics and colour
// scale: the grd_plot part of Pantero's store (S.grd_plot).
struct data {
    View view;
    int32_t IWINGRD = -1, IWINPREV = 0;
    std::vector<float> FCFG;
    float FCFGMIN = 0, FCFGMAX = 0, FCFGMEAN = 0, FCFGRMS = 0, FCFGMAD = 0, FCFGCLRMIN = 0, FCFGCLRMAX = 1, FCFGINC = 1;
    std::array<float, 256> FZCNT{}, FZCNTBAR{};
    std::string SCBARLABEL = "|Gradient|", SCBARUNIT;
    bool BCBARLOG = true, BCBARREV = false;
};

// The gradient review. A close of the program's main window during it asks
// `closing` first (held work): false keeps the review on show; true ends it
// with status 4, and the caller ends the program. With no `closing`, every
// close request ends the review with status 3.
void grd_plot_review(sections::store& S, std::string_view SMODFILE, int32_t& status,
                     const std::function<bool()>& closing = {});
void grd_plot_initialize(sections::store& S, int32_t& status);
void grd_plot_childwindow(sections::store& S, int32_t& status);
void grd_plot_show(sections::store& S, int32_t& status);
void grd_set_window(sections::store& S, int32_t& status);
void grd_colorfill(sections::store& S, int32_t& status);
void grd_topo_line(sections::store& S, float xmin, float xmax, float ymin, float ymax);
void grd_plot_axes(sections::store& S, float xmin, float xmax, float ymin, float ymax, float yinc, int32_t& status);
void grd_plot_picks(sections::store& S, float xmin, float xmax, float ymin, float ymax, int32_t& status);
void grd_plot_watershed(sections::store& S, float xmin, float xmax, float ymin, float ymax, int32_t& status);
void grd_zoom_in(sections::store& S, float x1, float y1, float x2, float y2, int32_t& status);
void grd_zoom_all(sections::store& S, int32_t& status);
void grd_color_bar(sections::store& S, int32_t& status);

// The review's shared drawing steps, on a view of either review window.
void view_set_window(sections::store& S, View& v);
void view_zoom_in(View& v, float x1, float y1, float x2, float y2);
void view_zoom_all(View& v);
// Thins the elevation labels to at most 16 (1-2-5 steps).
void view_thin_labels(View& v);
// Widens a zoom box to 2 x 1.6 cm about its centre and cuts it at the plot edges.
void view_zoom_box(const View& v, float& x1, float& y1, float& x2, float& y2);
void view_axes(sections::store& S, const View& v, float xmin, float xmax, float ymin, float ymax, float yinc);
// The view at the whole of x0..x1 by y0..y1, its elevation labels every
// yinc, thinned.
void view_full(View& v, float x0, float x1, float y0, float y1, float yinc);
// A zoom command of a review window's menu on its view: 40008 Zoom In, by
// a box drawn with the mouse in window `boxWin` (when the command came from
// it), 40009 Zoom All (when bMine, the command came from one of the
// review's windows). Whether it was one; a redraw is then due.
bool view_zoom_command(View& v, const kit::message& msg, int32_t boxWin, bool bMine);
// The message loop of a review: `draw` while a redraw is due (first, after
// an expose or a resize, after a command that asks for one), each menu
// command to `command` (true when it ends the review, status set), a close
// request ending it with status 3; a failed drawing ends it too. A close of
// the main window (window 0) goes to `closing` where one is given: false
// goes on with the review, true ends it with status 4.
void view_review_loop(const std::function<void(int32_t&)>& draw,
                      const std::function<bool(const kit::message&, bool&, int32_t&)>& command, int32_t& status,
                      const std::function<bool()>& closing = {});
// Opens a review child window of the main window, sized from the screen.
void open_review_window(int32_t& handle, std::string_view title, int menu);
// A point size as the text font of a view's page.
void view_text_size(const View& v, float points);

}  // namespace grd_plot
