// The plot and mouse helpers: window shape, tidy axes, the asinh10 axis
// against std::asinh, its ticks, window fitting, weight colours and the
// mouse pickers on the headless kit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "common/missing_value.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"

namespace {

using namespace igr_util;

// Checks the numeric helpers behind the plots, then the pickers that turn mouse events into points
// and boxes. The helpers are called directly and held against worked values, std::asinh or their
// own inverse. The pickers read scripted events, so a test queues its clicks, moves and keys first
// and calls the picker afterwards. They also need the window and graphics units that MousePicks
// sets up.
class PlotHelpers : public common_test::CommonTest {};

// The window may take 0.95 of the screen. 0.95 * 1920 = 1824 wide at a height-to-width ratio of
// 0.5 gives 912; at ratio 1 the height, 0.95 * 1080 = 1026, sets both sides.
TEST_F(PlotHelpers, WindowShapeOnAFullHdScreen) {
    int32_t nx = -1, ny = -1, ierr = 9;
    igr_windowshape(0.5f, nx, ny, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(nx, 1824);
    EXPECT_EQ(ny, 912);
    igr_windowshape(1.0f, nx, ny, ierr, log_file::shown);
    EXPECT_EQ(nx, 1026);
    EXPECT_EQ(ny, 1026);
    // A refused ratio sets ierr and leaves nx at the 1026 of the call before; of the three calls
    // only this one raises a box.
    igr_windowshape(12.0f, nx, ny, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(nx, 1026);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("IGr_WindowShape.ERROR"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("Target window aspect ratio = 12.00 < 0.1 or > 10"), std::string::npos);
}

TEST_F(PlotHelpers, TidyAxes) {
    struct Case {
        double dmin, dmax, len, tmin, tmax, inc;
    };
    // Each expected axis has as many steps as len: 1200 to 6000 by 600 makes 8. The case 5..5 has
    // no range of its own and still gets a usable axis, 0 to 10.
    for (const Case& c : {Case{0, 97, 10, 0, 100, 10}, Case{5, 5, 10, 0, 10, 1},
                          Case{0.13, 0.86, 4, 0.1, 0.9, 0.2}, Case{1234, 5678, 8, 1200, 6000, 600}}) {
        float a = 0, b = 0, i = 0;
        plt_tidy_axisr4(static_cast<float>(c.dmin), static_cast<float>(c.dmax), static_cast<float>(c.len), a, b, i);
        double a8 = 0, b8 = 0, i8 = 0;
        plt_tidy_axisr8(c.dmin, c.dmax, c.len, a8, b8, i8);
        EXPECT_NEAR(a, c.tmin, 1e-5) << c.dmin << ".." << c.dmax;
        EXPECT_NEAR(b, c.tmax, 1e-4) << c.dmin << ".." << c.dmax;
        EXPECT_NEAR(i, c.inc, 1e-5) << c.dmin << ".." << c.dmax;
        EXPECT_NEAR(a8, c.tmin, 1e-9);
        EXPECT_NEAR(i8, c.inc, 1e-9);
        // Every tidy axis covers its data.
        EXPECT_LE(a8, c.dmin);
        EXPECT_GE(b8, c.dmax);
    }
}

TEST_F(PlotHelpers, Asinh10AgainstTheLibrary) {
    for (const double s : {0.1, 1.0, 37.0})
        for (const double x : {0.0, 1e-6, 0.3, 1.0, 12.0, 1000.0, 2.5e7}) {
            // For x far above s this is close to log10(x / s), as 1000 at s = 0.1 gives 4 below:
            // asinh(u) tends to ln(2u), and the 2 in 2 * s cancels that factor.
            const double want = std::asinh(x / (2 * s)) / std::log(10.0);
            EXPECT_NEAR(fasinh10(static_cast<float>(x), static_cast<float>(s)), want, 1e-6 * std::max(1.0, want));
            EXPECT_EQ(fasinh10(static_cast<float>(-x), static_cast<float>(s)),
                      -fasinh10(static_cast<float>(x), static_cast<float>(s)));
            const float back = fsinh10(fasinh10(static_cast<float>(x), static_cast<float>(s)), static_cast<float>(s));
            EXPECT_NEAR(back, x, 1e-5 * std::max(1.0, x));
        }
    EXPECT_FLOAT_EQ(fasinh10(1000.0f, 0.1f), 4.0f);
    // 10^40 does not fit a float, so the result is held at 1.0E32. The negative side gives the
    // missing value instead of -1.0E32, so the mirror symmetry ends here.
    EXPECT_FLOAT_EQ(fsinh10(40.0f, 1.0f), 1.0E32f);
    EXPECT_FLOAT_EQ(fsinh10(-40.0f, 1.0f), missing_value::FMISSING);
}

TEST_F(PlotHelpers, Asinh10Ticks) {
    std::vector<float> y(16);
    std::vector<std::string> label(16);
    int32_t n = 0;
    // The limits go in as axis units, not data values, hence the fasinh10 around them; the tick
    // positions come back in axis units too.
    asinh10_ticks(fasinh10(-150, 1), fasinh10(1500, 1), 1.0f, 16, n, y, label);
    ASSERT_EQ(n, 8);
    const std::vector<double> v{-100, -10, -1, 0, 1, 10, 100, 1000};
    const std::vector<std::string> want{"  -100  ", "  -10   ", "   -1   ", "0       ",
                                        "   1    ", "   10   ", "  100   ", "  1000  "};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(y[static_cast<std::size_t>(i)], fasinh10(static_cast<float>(v[static_cast<std::size_t>(i)]), 1));
        EXPECT_EQ(label[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << v[static_cast<std::size_t>(i)];
    }
    asinh10_ticks(0.0f, fasinh10(20000, 1), 1.0f, 16, n, y, label);
    EXPECT_EQ(label[static_cast<std::size_t>(n - 1)], " 1.0E+04");
    // The smallest decade is the scale itself, so with 0.001 the ticks start at +-0.001. On the
    // negative side -0.002 ends the axis before -0.01 is reached.
    asinh10_ticks(fasinh10(-0.002f, 0.001f), fasinh10(0.5f, 0.001f), 0.001f, 16, n, y, label);
    ASSERT_EQ(n, 5);  // -0.001, 0, 0.001, 0.01, 0.1
    EXPECT_EQ(label[0], " -0.001 ");
    EXPECT_EQ(label[3], "  0.01  ");
    asinh10_ticks(fasinh10(-150, 1), fasinh10(1500, 1), 1.0f, 3, n, y, label);
    EXPECT_EQ(n, 3);
}

// Near 0 the powers of ten crowd together on the axis: with room for a
// label every fYGap, 0 keeps its label, no two labels come nearer than that,
// and the labels left out are those nearest 0 (each collides with a label
// further out); every tick keeps its mark.
TEST_F(PlotHelpers, Asinh10TicksLeaveOutCrowdedLabelsNearestZero) {
    const float y0 = fasinh10(-2000, 1), y1 = fasinh10(20000, 1);
    // For gap 1.5 the ticks lie near -3, -2, -1, -0.21, 0, 0.21, 1, 2, 3 and 4. From the top 4
    // stays, 3 is too near it, 2 stays, 1 goes; from the bottom -3 stays, -2 goes, and -1 goes for
    // being only 1 from 0.
    const struct {
        float gap;
        std::vector<std::string> labelled;  // the labels kept, bottom up
    } cases[] = {
        {0.0f, {"-1000", "-100", "-10", "-1", "0", "1", "10", "100", "1000", "1.0E+04"}},
        {0.2f, {"-1000", "-100", "-10", "-1", "0", "1", "10", "100", "1000", "1.0E+04"}},
        {0.3f, {"-1000", "-100", "-10", "0", "10", "100", "1000", "1.0E+04"}},   // 0 and +-1 are 0.21 apart
        {0.9f, {"-1000", "-100", "-10", "0", "10", "100", "1000", "1.0E+04"}},   // the decades are 1 apart
        {1.5f, {"-1000", "0", "100", "1.0E+04"}},                                 // every other one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        std::vector<float> y(32);
        std::vector<std::string> label(32);
        int32_t n = 0;
        asinh10_ticks(y0, y1, 1.0f, 32, n, y, label, c.gap);
        ASSERT_EQ(n, 10);  // every mark stays
        std::vector<std::string> kept;
        for (int32_t i = 0; i < n; ++i) {
            // A label left out is blanked, not removed, so y and label still share one index.
            const std::string l(str_util::trim(label[static_cast<std::size_t>(i)]));
            if (!l.empty()) kept.push_back(l);
        }
        EXPECT_EQ(kept, c.labelled);
    }
    // The gap of a label 0.02 of the area high on a plot 0.8 of it high.
    EXPECT_FLOAT_EQ(asinh10_label_gap(0.02f, 0.8f, -3.0f, 7.0f), 0.3f);
}

TEST_F(PlotHelpers, WindowResizeAndColours) {
    float x0 = 0, x1 = 10, y0 = 0, y1 = 2;
    // A width of 10 at ratio 0.5 needs a height of 5, so y grows from 2 to 5 about its middle, 1.
    plt_window_resize(0.5f, 0.1f, x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(y0, -1.5f);
    EXPECT_FLOAT_EQ(y1, 3.5f);
    EXPECT_FLOAT_EQ(x1, 10.0f);
    // Now the plot is too tall for the ratio, and the width grows instead, from 2 to 4 about its
    // middle.
    x0 = 0, x1 = 2, y0 = 0, y1 = 4;
    plt_window_resize(1.0f, 0.1f, x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(x0, -1.0f);
    EXPECT_FLOAT_EQ(x1, 3.0f);

    // In hex the colours are 0x0000FF, 0xFF0000 and 0x00FF00; weight 0.1 gives 0x0066FF, already
    // on its way from the colour of 0. Weights above 1 are held at 1, and a negative one counts by
    // its size.
    EXPECT_EQ(iwgtcolor(0.0f), 255);
    EXPECT_EQ(iwgtcolor(0.5f), 16711680);
    EXPECT_EQ(iwgtcolor(1.0f), 65280);
    EXPECT_EQ(iwgtcolor(2.0f), 65280);
    EXPECT_EQ(iwgtcolor(-0.5f), 16711680);
    EXPECT_EQ(iwgtcolor(0.1f), 26367);
    EXPECT_EQ(iintlog(true), 1);
    // Not the C++ conversion, under which -1 would be true.
    EXPECT_FALSE(blogint(0));
    EXPECT_FALSE(blogint(-1));
    EXPECT_TRUE(blogint(2));
}

// Gives the pickers a window of 800 by 600 pixels mapped to 24 by 18 graphics units, 33.3 pixels
// to the unit both ways. Scripted and returned positions are in these units, and boxes are clipped
// to them.
class MousePicks : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        kit::WindowOpen(7, -1, -1, 800, 600, 0, "test");
        kit::IGrUnits(0, 0, 24, 18);
    }
};

TEST_F(MousePicks, PointAndTwoClickBox) {
    float x = 0, y = 0;
    int32_t ierr = 9;
    kit::script::mouse_down(1, 5.0f, 6.0f);
    igr_getmousepoint(2003, x, y, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 6.0f);
    kit::script::key(27);
    igr_getmousepoint(2003, x, y, ierr);
    EXPECT_EQ(ierr, 1);

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The second click fixes the far corner and the move to (4, 3) leaves no trace. Corners come
    // back sorted: y1 is from the second click, y2 from the first.
    kit::script::mouse_down(1, 10.0f, 12.0f);
    kit::script::mouse_move(4.0f, 3.0f);
    kit::script::mouse_down(1, 30.0f, 2.0f);
    igr_zoommousebox(2004, x1, y1, x2, y2, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FLOAT_EQ(x1, 10.0f);
    EXPECT_FLOAT_EQ(x2, 24.0f);  // clipped to the plot
    EXPECT_FLOAT_EQ(y1, 2.0f);
    EXPECT_FLOAT_EQ(y2, 12.0f);

    // A second click where the first was: the moving corner still sits 4
    // pixels off, so the box passes and comes back with no size.
    kit::script::mouse_down(1, 10.0f, 12.0f);
    kit::script::mouse_down(1, 10.0f, 12.0f);
    igr_zoommousebox(2004, x1, y1, x2, y2, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FLOAT_EQ(x1, 10.0f);
    EXPECT_FLOAT_EQ(x2, 10.0f);

    // A box shrunk below a pixel is refused; Escape cancels.
    kit::script::mouse_down(1, 10.0f, 12.0f);
    kit::script::mouse_move(10.0f, 12.0f);
    kit::script::mouse_down(1, 10.0f, 12.0f);
    igr_zoommousebox(2004, x1, y1, x2, y2, ierr);
    EXPECT_EQ(ierr, 1);
    kit::script::key(27);
    igr_zoommousebox(2004, x1, y1, x2, y2, ierr);
    EXPECT_EQ(ierr, 1);
}

TEST_F(MousePicks, DraggedBoxIsOrderedAndClipped) {
    // Only the move and the release are queued; the press was already read by the caller, who
    // hands it over as a message. The release at (-2, 20) is cut to (0, 18), and the press then
    // supplies the larger x and the smaller y.
    kit::script::mouse_move(-2.0f, 20.0f);
    kit::script::mouse_up(1, -2.0f, 20.0f);
    kit::message press;
    press.GX = 8.0f;
    press.GY = 9.0f;
    press.WIN = kit::WInfoWindow(kit::WindowHandle);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t ioerr = 9;
    igr_selectmousebox(press, x1, y1, x2, y2, ioerr);
    EXPECT_EQ(ioerr, 0);
    EXPECT_FLOAT_EQ(x1, 0.0f);
    EXPECT_FLOAT_EQ(x2, 8.0f);
    EXPECT_FLOAT_EQ(y1, 9.0f);
    EXPECT_FLOAT_EQ(y2, 18.0f);
}

}  // namespace
