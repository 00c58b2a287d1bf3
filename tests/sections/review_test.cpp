// The gradient review window run headless with scripted messages: a zoom
// box reaches the view, "Export Picks" writes the pick list beside the
// model, commands from other windows are ignored, a close request ends the
// review with status 3. Also the section page layout in closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/core/state.h"
#include "section_fixture.h"
#include "sections/grd_data.h"
#include "sections/grd_pick.h"
#include "sections/grd_plot.h"
#include "sections/pantero.h"
#include "sections/scrn_plot.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

class Review : public SectionTest {
protected:
    void load() {
        section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
        write("ex.mde", "$PANTERO: Auto = yes\n");
        int32_t st = 0;
        sections::get_plot_data(S, path("ex.m1d"), st);
        ASSERT_EQ(st, 0);
        scrn_plot::plt_initialize_section(S, st);
        ASSERT_EQ(S.grd_data.NXG > 2 && S.grd_data.NYG > 2, true);
    }
};

TEST_F(Review, ZoomExportAndExit) {
    load();
    const float dx = S.plt_limits.FHRIGHT - S.plt_limits.FHLEFT, dy = S.plt_limits.FELVMAX - S.plt_limits.FELVMIN;
    using grd_plot::View;
    // The page: 24 cm wide, or, for a view taller than the review window,
    // as tall as a 24 cm page in the window's shape.
    const double sw = kit::WInfoScreen(kit::ScreenWidth), sh = kit::WInfoScreen(kit::ScreenHeight);
    const double wh = std::min(std::floor(0.85 * sh), std::floor(0.8 * sw));
    const double ww = std::min(sw, std::floor(1.25 * std::floor(0.85 * sh)));
    const auto shape = static_cast<float>(wh / ww);
    constexpr float margins_y = View::FVIEWMARGINBOTTOM + View::FVIEWMARGINTOP;
    float plot_w = 24.0f - View::FVIEWMARGINLEFT - View::FVIEWMARGINRIGHT, plot_h = plot_w * dy / dx;
    float page_h = plot_h + margins_y;
    if (page_h > 24.0f * shape) {
        page_h = 24.0f * shape;
        plot_h = page_h - margins_y;
        plot_w = plot_h * dx / dy;
    }
    const float top = page_h - View::FVIEWMARGINTOP - 0.5f;  // half a centimetre below the plot's top
    // The scan for picks logs, and a poll drops commands given meanwhile:
    // the script goes on once the review waits in its loop.
    kit::script::idle();
    // Commands of the main window do not act on the review.
    menu_in(40007, 0);
    menu_in(40008, 1);
    const float left = View::FVIEWMARGINLEFT + 0.25f * plot_w, right = View::FVIEWMARGINLEFT + 0.75f * plot_w;
    kit::script::mouse_down(1, left, 1.0f, 0, 1);
    kit::script::mouse_move(0.5f * (left + right), top, 1);
    kit::script::mouse_down(1, right, top, 0, 1);
    menu_in(40017, 1);
    kit::script::idle();  // the export logs too
    menu_in(40007, 1);
    int32_t st = -1;
    grd_plot::grd_plot_review(S, path("ex.m1d"), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.grd_plot.IWINGRD, -1);
    // The box over the middle half of the plot across, from 1 cm above the
    // page's bottom to half a centimetre below the plot's top.
    const auto& v = S.grd_plot.view;
    EXPECT_NEAR(v.FXVIEWMIN, S.plt_limits.FHLEFT + dx * 0.25f, 1e-3 * dx);
    EXPECT_NEAR(v.FXVIEWMAX, S.plt_limits.FHLEFT + dx * 0.75f, 1e-3 * dx);
    EXPECT_NEAR(v.FYVIEWMIN, S.plt_limits.FELVMIN + dy * (1.0f - View::FVIEWMARGINBOTTOM) / plot_h, 1e-3 * dy);
    EXPECT_NEAR(v.FYVIEWMAX, S.plt_limits.FELVMIN + dy * (top - View::FVIEWMARGINBOTTOM) / plot_h, 1e-3 * dy);
    // The picks of the gradient grid, in a file named after the model.
    ASSERT_GT(S.grd_pick.NPICK, 0);
    const std::string csv = read("exContacts.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), S.grd_pick.NPICK + 1);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "XPlt,YPlt,|Gradient|,Contact_dSdX,Contact_dSdZ,Contact_Inclination");
}

TEST_F(Review, CloseRequestEndsTheReviewAndAZoomCanBeCancelled) {
    load();
    kit::script::idle();
    menu_in(40008, 1);
    kit::script::key(kit::key_escape);
    menu_in(40009, 1);
    kit::script::close(0);
    int32_t st = 0;
    grd_plot::grd_plot_review(S, path("ex.m1d"), st);
    EXPECT_EQ(st, 3);
    EXPECT_EQ(S.grd_plot.IWINGRD, -1);
    EXPECT_FLOAT_EQ(S.grd_plot.view.FXVIEWMIN, S.plt_limits.FHLEFT);
    EXPECT_FLOAT_EQ(S.grd_plot.view.FYVIEWMAX, S.plt_limits.FELVMAX);
}

TEST(ReviewView, LabelThinningAndZoomBoxes) {
    sections::store S;
    grd_plot::View v;
    v.FYVIEWMIN = 0, v.FYVIEWMAX = 1000, v.FYVIEWINC = 10;
    grd_plot::view_thin_labels(v);
    EXPECT_FLOAT_EQ(v.FYVIEWINC, 100.0f);
    v.FYVIEWINC = 1;
    v.FYVIEWMAX = 1.0e6f;
    grd_plot::view_thin_labels(v);
    EXPECT_FLOAT_EQ(v.FYVIEWINC, 2000.0f);  // ten steps at most
    // A small box grows to 2 x 1.6 cm about its centre; one reaching into a margin is cut.
    v.FVIEWPAGEHEIGHT = 12.0f;
    float x1 = 5.0f, y1 = 5.0f, x2 = 5.5f, y2 = 5.2f;
    grd_plot::view_zoom_box(v, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x2 - x1, 2.0f);
    EXPECT_FLOAT_EQ(y2 - y1, 1.6f);
    x1 = 0.2f, y1 = 0.1f, x2 = 23.9f, y2 = 11.9f;
    grd_plot::view_zoom_box(v, x1, y1, x2, y2);
    using grd_plot::View;
    EXPECT_FLOAT_EQ(x1, View::FVIEWMARGINLEFT);
    EXPECT_FLOAT_EQ(x2, 24.0f - View::FVIEWMARGINRIGHT);
    EXPECT_FLOAT_EQ(y1, View::FVIEWMARGINBOTTOM);
    EXPECT_FLOAT_EQ(y2, 12.0f - View::FVIEWMARGINTOP);
}

class Page : public SectionTest {};

TEST_F(Page, SizesAndTheTallBranch) {
    auto& plt_limits = S.plt_limits;
    plt_limits.FHLEFT = 0, plt_limits.FHRIGHT = 1000, plt_limits.FELVMIN = -500, plt_limits.FELVMAX = 0;
    plt_limits.FXSCALE = 10000, plt_limits.FYSCALE = 5000, plt_limits.FYSIZE = 14, plt_limits.ILENGTHUNIT = 1;
    int32_t st = 1;
    scrn_plot::plt_set_windows(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(plt_limits.FXSECTION, 10.0f);
    EXPECT_FLOAT_EQ(plt_limits.FXPLOT, 24.0f);
    EXPECT_FLOAT_EQ(plt_limits.FYSECTION, 10.0f);
    EXPECT_FLOAT_EQ(plt_limits.FYPLOT, 14.5f);
    // A minimum height above the natural one makes the page taller.
    plt_limits.FYSIZE = 30;
    scrn_plot::plt_set_windows(S, st);
    EXPECT_FLOAT_EQ(plt_limits.FYPLOT, 30.0f);
    // Feet: 0.3048 m per unit.
    plt_limits.FYSIZE = 0, plt_limits.ILENGTHUNIT = 2;
    scrn_plot::plt_set_windows(S, st);
    EXPECT_NEAR(plt_limits.FXSECTION, 3.048f, 1e-5);
}

TEST_F(Page, HardcopyDriversAndPrinterScaling) {
    auto& plt_limits = S.plt_limits;
    plt_limits.FHLEFT = 0, plt_limits.FHRIGHT = 5000, plt_limits.FELVMIN = -500, plt_limits.FELVMAX = 0;
    plt_limits.FXSCALE = 10000, plt_limits.FYSCALE = 5000, plt_limits.FYSIZE = 14, plt_limits.ILENGTHUNIT = 1;
    int32_t st = 0;
    scrn_plot::plt_set_windows(S, st);
    ASSERT_FLOAT_EQ(plt_limits.FXPLOT, 64.0f);  // 1.5 + 50 + 12.5
    // Driver 4 is refused with the error line, nothing selected.
    scrn_plot::plt_initialize_hardcopy(S, 4, "x.png", "x.png", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("ERROR: Selected plot hardcopy driver not implemented."));
    // The printer (A4 landscape): the page is scaled to the paper's width.
    scrn_plot::plt_initialize_hardcopy(S, 1, "", "x.plt", st);
    EXPECT_EQ(st, 0);
    const float pw = kit::printer_page(91) * 2.54f / 72.0f - 2.54f, ph = kit::printer_page(92) * 2.54f / 72.0f - 2.54f;
    const float k = std::min(pw / 64.0f, ph / 14.5f);
    const auto& opts = kit::detail::st().hardcopy.options;
    EXPECT_EQ(opts.at(1), std::lround(k * 64.0f * 28.34646f));
    EXPECT_EQ(opts.at(2), std::lround(k * 14.5f * 28.34646f));
    EXPECT_EQ(opts.at(3), 28);
    EXPECT_EQ(opts.at(4), std::lround(((ph - k * 14.5f) * 0.5f + 1.27f) * 28.34646f));
    kit::IGrHardcopy("S");
    // A cancelled printer set-up starts nothing.
    kit::script::box(kit::answer_cancel);
    scrn_plot::plt_initialize_hardcopy(S, 1, "", "x.plt", st);
    EXPECT_EQ(st, 1);
}

}  // namespace
