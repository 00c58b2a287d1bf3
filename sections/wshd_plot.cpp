/*
 * Colours two integer arrays over the same pixels and draws them as cell plots in two child
 * windows that share one view. A review sets up the view, cell centres and colours, opens the
 * windows and runs a message loop; an update only recolours the pixels and loops again, so it
 * relies on the arrays and windows a review has left in S.wshd_plot. Both loops take their menu
 * commands from the same handler and select window 0 once they end. Closing resets the window
 * handles, which makes the next review open new windows.
 */
#include "sections/wshd_plot.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/log_file.h"
#include "common/stop_program.h"
#include "kit/kit.h"
#include "sections/store.h"

namespace wshd_plot {

namespace {

// Registered during static initialisation, as a namespace-scope constant, so the menu exists
// before a window asks for it by number.
const bool menu30003 = kit::register_menu("pantero", 30003,
                                          {kit::cmd(40008, "Zoom In", "Zoom in with rubber-band box selection."),
                                           kit::cmd(40009, "Zoom All", "Zoom back to default plot window extent."),
                                           kit::cmd(40014, "Update Plot", "Update plot window"),
                                           kit::cmd(40007, "Exit Plot", ""),
                                           kit::cmd(40016, "Close Program", "")});

bool ours(sections::store& S, int32_t win) { return win == S.wshd_plot.IWINLABEL || win == S.wshd_plot.IWINDIST; }

// Both windows on the layout in force.
void draw_both(sections::store& S, int32_t& status) {
    for (int pass = 0; pass < 2; ++pass) {
        kit::WindowSelect(pass == 0 ? S.wshd_plot.IWINLABEL : S.wshd_plot.IWINDIST);
        // Only the second window gets its view here. The label window's is set by wshd_plot_show,
        // or by wshd_plot_update from its second drawing on, before this function is entered.
        if (pass == 1) grd_plot::view_set_window(S, S.wshd_plot.view);
        wshd_colorfill(S, S.wshd_plot.NX, S.wshd_plot.NY, pass == 0 ? S.wshd_plot.IPXLCLR1 : S.wshd_plot.IPXLCLR2, status);
        if (status != 0) return;
        // The frame comes after the cells, so that the colour fill cannot paint over it.
        kit::IGrColour("BLACK");
        kit::IGrFillPattern(0);
        kit::IGrRectangle(0.0f, 0.0f, S.wshd_plot.view.FVIEWPAGEWIDTH, S.wshd_plot.view.FVIEWPAGEHEIGHT);
        int32_t ist = 0;
        wshd_plot_axes(S, S.wshd_plot.view.FXVIEWMIN, S.wshd_plot.view.FXVIEWMAX, S.wshd_plot.view.FYVIEWMIN, S.wshd_plot.view.FYVIEWMAX, S.wshd_plot.view.FYVIEWINC, ist);
    }
}

// A menu command of either loop; true when the loop ends (status set).
bool command(sections::store& S, const kit::message& msg, bool& redraw, int32_t& status);
// The returned function holds S by reference and must not outlive it; here it lives only as long
// as the loop call it is passed to.
std::function<bool(const kit::message&, bool&, int32_t&)> commands(sections::store& S) {
    return [&S](const kit::message& msg, bool& redraw, int32_t& status) { return command(S, msg, redraw, status); };
}

bool command(sections::store& S, const kit::message& msg, bool& redraw, int32_t& status) {
    // Zooming gets the first look at a message. If it takes it, the loop goes on with a redraw and
    // the switch below is not reached.
    if (grd_plot::view_zoom_command(S.wshd_plot.view, msg, S.wshd_plot.IWINLABEL, ours(S, msg.WIN))) {
        redraw = true;
        return false;
    }
    switch (msg.VALUE1) {
    case 40007:
        // An exit from a window that is neither of the two is ignored, and the loop keeps running.
        if (ours(S, msg.WIN)) {
            status = 0;
            return true;
        }
        break;
    case 40014: redraw = true; break;
    case 40016:
        if (ours(S, msg.WIN)) stop_program(0);
        break;
    default: break;
    }
    return false;
}

}  // namespace

// Saturation 0 gives greys: labels below -1, such as IINIT, come out white, and basins darken by
// two lightness steps per number. Basin 1 has lightness 98, basin 25 has 50, and from basin 50 on
// all are black. The mask label -1 and the divide label 0 get full saturation to stand out from
// the greys.
int32_t label_colour(int32_t b) {
    if (b < -1) return kit::hls_to_rgb(0, 100, 0);
    if (b == -1) return kit::hls_to_rgb(120, 50, 100);
    if (b == 0) return kit::hls_to_rgb(240, 50, 100);
    return kit::hls_to_rgb(240, std::max(0, 100 - 2 * std::min(b, 50)), 0);
}

// Values 2 to 7 step the hue by 20, from 220 to 320. From 8 on the value itself is the lightness
// of a grey, so 8 is nearly black and 100 or more is white; unlike the labels, larger values are
// lighter.
int32_t value_colour(int32_t v) {
    if (v <= 0) return kit::hls_to_rgb(0, 100, 0);
    if (v == 1) return kit::hls_to_rgb(240, 50, 100);
    if (v <= 7) return kit::hls_to_rgb(20 * v + 180, 50, 100);
    return kit::hls_to_rgb(240, std::min(v, 100), 0);
}

// Writes by index and resizes nothing: IPXLCLR1 and IPXLCLR2 must already hold nx times ny
// entries, and both spans must be at least that long.
void wshd_set_ipxlclr(sections::store& S, int32_t nx, int32_t ny, std::span<const int32_t> labels, std::span<const int32_t> values,
                      int32_t& status) {
    status = 0;
    // Negative sizes are clamped before the cast, which would otherwise wrap them to huge counts;
    // they colour no pixel.
    const auto n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
    for (std::size_t k = 0; k < n; ++k) {
        S.wshd_plot.IPXLCLR1[k] = label_colour(labels[k]);
        S.wshd_plot.IPXLCLR2[k] = value_colour(values[k]);
    }
}

void wshd_plot_initialize(sections::store& S, float dx, float dy, float x0, float y0, int32_t nx, int32_t ny,
                          std::span<const int32_t> labels, std::span<const int32_t> values, int32_t& status) {
    status = 0;
    S.wshd_plot.NX = nx, S.wshd_plot.NY = ny;
    // The extent runs between the outermost cell centres, hence nx - 1 steps: x0 = 10, dx = 2 and
    // nx = 5 give 10 to 18.
    grd_plot::view_full(S.wshd_plot.view, x0, x0 + dx * static_cast<float>(nx - 1), y0, y0 + dy * static_cast<float>(ny - 1), dy);
    const auto n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
    try {
        if (S.wshd_plot.IPXLCLR1.size() != n) {
            S.wshd_plot.FXG.assign(static_cast<std::size_t>(std::max(nx, 0)), 0.0f);
            S.wshd_plot.FYG.assign(static_cast<std::size_t>(std::max(ny, 0)), 0.0f);
            S.wshd_plot.IPXLCLR1.assign(n, 0);
            S.wshd_plot.IPXLCLR2.assign(n, 0);
        }
    } catch (const std::bad_alloc&) {
        log_file::sError[0] = "WShd_Plot.ERROR = 1";
        log_file::sError[1] = "while allocating pixel color grid arrays.";
        log_file::logerr(2);
        // Leaving here keeps the loops below from indexing arrays that were never sized.
        status = 1;
        return;
    }
    // Each centre is computed from the origin rather than by adding dx repeatedly, so rounding
    // errors do not pile up across the grid.
    for (int32_t i = 0; i < nx; ++i) S.wshd_plot.FXG[static_cast<std::size_t>(i)] = x0 + static_cast<float>(i) * dx;
    for (int32_t j = 0; j < ny; ++j) S.wshd_plot.FYG[static_cast<std::size_t>(j)] = y0 + static_cast<float>(j) * dy;
    wshd_set_ipxlclr(S, nx, ny, labels, values, status);
}

// Called on every redraw of a review, so it opens a window only while its handle is negative. It
// ends with the label window selected and cleared, which wshd_plot_show needs for the view it sets
// next.
void wshd_plot_childwindow(sections::store& S, int32_t& status) {
    (void)menu30003;
    status = 0;
    log_file::inqwinterror("WShd_Plot_ChildWindow 817");
    if (S.wshd_plot.IWINLABEL < 0) grd_plot::open_review_window(S.wshd_plot.IWINLABEL, "Watershed Label Plot", 30003);
    log_file::inqwinterror("WShd_Plot_ChildWindow 834");
    if (S.wshd_plot.IWINDIST < 0) grd_plot::open_review_window(S.wshd_plot.IWINDIST, "Watershed Distance Plot", 30003);
    log_file::inqwinterror("WShd_Plot_ChildWindow 851");
    kit::WindowSelect(S.wshd_plot.IWINLABEL);
    log_file::inqwinterror("WShd_Plot_ChildWindow 856");
    kit::WindowClear();
    log_file::inqwinterror("WShd_Plot_ChildWindow 858");
}

void wshd_set_window(sections::store& S, int32_t& status) {
    status = 0;
    grd_plot::view_set_window(S, S.wshd_plot.view);
}

void wshd_colorfill(sections::store& S, int32_t nx, int32_t ny, std::span<const int32_t> colours, int32_t& status) {
    status = 0;
    kit::IGrColourModel(24);
    // Clipping "P" holds for the cells only; "G" is back in force before draw_both adds the frame
    // and axes.
    kit::IPgClipRectangle("P");
    kit::pg_new_cell_plot(nx, ny);
    // The arrays go over as bare pointers, so nx and ny must match the sizes of colours, FXG and
    // FYG.
    kit::pg_cell_colours(colours.data(), nx, ny, S.wshd_plot.FXG.data(), S.wshd_plot.FYG.data());
    log_file::inqwinterror("WShd_ColorFill 613");
    kit::IPgClipRectangle("G");
}

void wshd_zoom_in(sections::store& S, float x1, float y1, float x2, float y2, int32_t& status) {
    status = 0;
    grd_plot::view_zoom_in(S.wshd_plot.view, x1, y1, x2, y2);
}

void wshd_zoom_all(sections::store& S, int32_t& status) {
    status = 0;
    grd_plot::view_zoom_all(S.wshd_plot.view);
}

void wshd_plot_axes(sections::store& S, float xmin, float xmax, float ymin, float ymax, float yinc, int32_t& status) {
    status = 0;
    log_file::inqwinterror("WShd_Plot_Axes 653");
    grd_plot::view_axes(S, S.wshd_plot.view, xmin, xmax, ymin, ymax, yinc);
}

void wshd_plot_show(sections::store& S, int32_t nx, int32_t ny, int32_t& status) {
    // draw_both takes the grid size from the store, not from arguments.
    S.wshd_plot.NX = nx, S.wshd_plot.NY = ny;
    kit::IGrColourModel(24);
    wshd_plot_childwindow(S, status);
    if (status != 0) return;
    wshd_set_window(S, status);
    if (status != 0) return;
    draw_both(S, status);
}

void wshd_plot_review(sections::store& S, float dx, float dy, float x0, float y0, int32_t nx, int32_t ny, std::span<const int32_t> labels,
                      std::span<const int32_t> values, int32_t& status) {
    status = 0;
    log_file::inqwinterror("WShd_Plot_Review 73");
    wshd_plot_initialize(S, dx, dy, x0, y0, nx, ny, labels, values, status);
    if (status != 0) return;
    wshd_plot_childwindow(S, status);
    if (status != 0) return;
    grd_plot::view_review_loop([&](int32_t& st) { wshd_plot_show(S, nx, ny, st); }, commands(S), status);
    kit::WindowSelect(0);
    log_file::inqwinterror("! 147");
}

// Does not call wshd_plot_initialize, so the view keeps its zoom and the colour arrays their size.
// nx and ny must therefore be those of the preceding review.
void wshd_plot_update(sections::store& S, int32_t nx, int32_t ny, std::span<const int32_t> labels, std::span<const int32_t> values,
                      int32_t& status) {
    status = 0;
    S.wshd_plot.NX = nx, S.wshd_plot.NY = ny;
    log_file::inqwinterror("WShd_Plot_Update 177");
    wshd_set_ipxlclr(S, nx, ny, labels, values, status);
    // The new colours on the layout in force first, then as the windows are
    // laid out anew.
    bool bFirst = true;
    grd_plot::view_review_loop(
        [&](int32_t& st) {
            // On later drawings the label window must be selected before its view is set, since
            // the previous drawing ended in the distance window.
            if (!bFirst) {
                kit::WindowSelect(S.wshd_plot.IWINLABEL);
                wshd_set_window(S, st);
            }
            bFirst = false;
            draw_both(S, st);
        },
        commands(S), status);
    kit::WindowSelect(0);
    log_file::inqwinterror("! 299");
}

// Can be called repeatedly: a handle of -1 is passed over. The view and colour arrays stay in the
// store.
void wshd_plot_close(sections::store& S) {
    log_file::inqwinterror("WShd_Plot_Close 316");
    if (S.wshd_plot.IWINLABEL >= 0) kit::WindowCloseChild(S.wshd_plot.IWINLABEL);
    S.wshd_plot.IWINLABEL = -1;
    if (S.wshd_plot.IWINDIST >= 0) kit::WindowCloseChild(S.wshd_plot.IWINDIST);
    S.wshd_plot.IWINDIST = -1;
    kit::WindowSelect(0);
    log_file::inqwinterror("WShd_Plot_Close 322");
}

}  // namespace wshd_plot
