#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cmath>
#include <filesystem>
#include <functional>

#include "kit/kit.h"
#include "kit/render/raster.h"
#include "pg_plots.h"

namespace fs = std::filesystem;

namespace {

class Pg : public ::testing::Test {
protected:
    void SetUp() override { kit::script::reset(); }

    void open(int w, int h) { kit::WindowOpen(7, -1, -1, w, h, 0, "plot"); }

    QImage saved(const std::string& name) {
        const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_pgraphics_test";
        fs::create_directories(dir);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(kit::save_window_png(0, path));
        kit::render::ensure_gui();
        QImage img;
        EXPECT_TRUE(img.load(QString::fromStdString(path), "PNG"));
        return img.convertToFormat(QImage::Format_RGB32);
    }
};

bool is_rgb(QRgb c, int r, int g, int b) { return qRed(c) == r && qGreen(c) == g && qBlue(c) == b; }

// Whether a pixel passing the test lies within `radius` of (x, y).
bool near(const QImage& img, int x, int y, int radius, const std::function<bool(QRgb)>& test) {
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx)
            if (xx >= 0 && yy >= 0 && xx < img.width() && yy < img.height() && test(img.pixel(xx, yy))) return true;
    return false;
}

auto rgb_is(int r, int g, int b) {
    return [=](QRgb c) { return is_rgb(c, r, g, b); };
}
const auto dark = [](QRgb c) { return qGray(c) < 128; };

// Page 24 x 18 over the whole window, plot area 0.25..0.75 across and 0.1..0.9 up:
// x 6..18 and y 1.8..16.2 graphics units.
struct conversion_case {
    const char* what;
    float xmin, ymin, xmax, ymax;
    const char *xs, *ys;
    float px, py;  // plot units
    float gx, gy;  // graphics units expected
};

TEST_F(Pg, PlotUnitsToGraphicsUnitsAndBackOnLinearLogAndReversedAxes) {
    open(400, 300);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 24, 18);
    kit::IPgArea(0.25f, 0.1f, 0.75f, 0.9f);
    const conversion_case cases[] = {
        {"linear", 0, -5, 100, 5, "LIN", "LIN", 50, 0, 12, 9},
        {"linear corner", 0, -5, 100, 5, "LINEAR", "LINEAR", 0, -5, 6, 1.8f},
        {"log x: a decade of three is a third", 1, 0, 1000, 1, "LOG", "LIN", 10, 1, 10, 16.2f},
        {"log x: half way is the geometric mean", 1, 0, 1000, 1, "log", "lin", 31.6227766f, 0.5f, 12, 9},
        {"log-log", 0.01f, 0.001f, 100, 1000, "LOG", "LOG", 1, 10, 12, 1.8f + 14.4f * 4 / 6},
        {"depth downwards: the larger value at the bottom", 1, 500, 1000, 0, "LOG", "LIN", 1000, 125, 18,
         1.8f + 14.4f * 0.75f},
        {"beyond the plot area", 0, 0, 10, 10, "LIN", "LIN", 15, -5, 24, -5.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::IPgUnits(c.xmin, c.ymin, c.xmax, c.ymax);
        kit::IPgScaling(c.xs, c.ys);
        float gx = 0, gy = 0, px = 0, py = 0;
        kit::IPgUnitsToGrUnits(c.px, c.py, gx, gy);
        EXPECT_NEAR(gx, c.gx, 1e-4);
        EXPECT_NEAR(gy, c.gy, 1e-4);
        kit::IPgUnitsFromGrUnits(gx, gy, px, py);
        EXPECT_NEAR(px, c.px, 1e-5 * std::max(1.0f, std::fabs(c.px)));
        EXPECT_NEAR(py, c.py, 1e-5 * std::max(1.0f, std::fabs(c.py)));
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    }
    // The limits read back; items 5 and 6 are the minima.
    EXPECT_FLOAT_EQ(kit::WInfoPgReal(kit::PgUnitMinX), 0);
    EXPECT_FLOAT_EQ(kit::InfoPgReal(kit::PgUnitMaxY), 10);
}

TEST_F(Pg, ConversionsFollowTheGraphicsAreaAndUnitsOfTheDrawable) {
    open(400, 300);
    kit::IGrArea(0.5f, 0, 1, 1);  // right half of the window
    kit::IGrUnits(10, 40, 30, 20);  // y downward
    kit::IPgArea(0, 0, 0.5f, 0.5f);
    kit::IPgUnits(0, 0, 1, 1);
    kit::IPgScaling("LIN", "LIN");
    float gx = 0, gy = 0;
    kit::IPgUnitsToGrUnits(1, 1, gx, gy);
    EXPECT_NEAR(gx, 20, 1e-5);
    EXPECT_NEAR(gy, 30, 1e-5);
    int32_t x = 0, y = 0;
    kit::IGrUnitsToPixels(gx, gy, x, y);
    EXPECT_EQ(x, 300);  // half way across the right half
    EXPECT_EQ(y, 150);
}

TEST_F(Pg, BadAreasUnitsAndScalingsAreKitErrors) {
    open(400, 300);
    kit::IPgUnits(1, 1, 100, 100);
    kit::IPgArea(0.2f, 0.2f, 0.2f, 0.8f);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_area);
    kit::IPgUnits(1, 5, 100, 5);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_area);
    kit::IPgScaling("LOG", "SQRT");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
    // A logarithmic axis through zero is refused and drawn linear.
    kit::IPgUnits(-10, 0, 10, 1);
    kit::IPgScaling("LOG", "LIN");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
    float gx = 0, gy = 0;
    kit::IPgUnitsToGrUnits(0, 0, gx, gy);
    EXPECT_TRUE(std::isfinite(gx));
    kit::IPgClipRectangle("X");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
    // A new plot may choose its scaling before its units: the check waits
    // for the units (the last plot's linear units do not count).
    kit::IPgNewPlot1(6, 1, 10, 0, 1);
    kit::IPgScaling("LOG", "LIN");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    kit::IPgUnits(0.01f, 0, 100, 1);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    kit::IPgNewPlot1(6, 1, 10, 0, 1);
    kit::IPgScaling("LOG", "LIN");
    kit::IPgUnits(0, 0, 100, 1);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
}

TEST_F(Pg, LogLogDecayPlotHasItsAxesCurveMarkersAndErrorBars) {
    open(800, 600);
    pg_plots::draw_decay_plot();
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    const QImage img = saved("decay.png");
    ASSERT_EQ(img.width(), 800);
    // Plot area: pixels 100..699 across, 75..524 down.
    EXPECT_TRUE(near(img, 100, 310, 0, dark));   // left border
    EXPECT_TRUE(near(img, 699, 310, 0, dark));   // right border
    EXPECT_TRUE(near(img, 250, 524, 0, dark));   // bottom border
    EXPECT_TRUE(is_rgb(img.pixel(98, 310), 255, 255, 255));
    // Inward ticks: the decade t = 1 in the middle (7.5 pixels), the minor t = 2 shorter.
    EXPECT_TRUE(near(img, 400, 519, 0, dark));
    EXPECT_FALSE(near(img, 400, 529, 0, dark));  // not outward
    const int x2 = static_cast<int>(100 + 600 * (std::log10(2.0) + 2) / 4);
    EXPECT_TRUE(near(img, x2, 522, 0, dark));
    EXPECT_FALSE(near(img, x2, 516, 0, dark));
    // The number "1" under the middle tick, the y label left of the axis.
    EXPECT_TRUE(near(img, 400, 547, 6, dark));
    EXPECT_TRUE(near(img, 20, 300, 8, dark));

    // The calculated curve passes t = 1, v = 10: pixel (400, 225).
    EXPECT_TRUE(near(img, 400, 225, 1, rgb_is(0, 0, 255)));
    // Clipped at the top and right borders.
    bool outside = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (is_rgb(img.pixel(x, y), 0, 0, 255) && (x > 701 || y < 74)) outside = true;
    EXPECT_FALSE(outside);

    // The observed dot at t = 3 (a factor 2 above the curve) and its error bar above it.
    const double fx = (std::log10(3.0) + 2) / 4, fy = (std::log10(2 * pg_plots::calculated(3)) + 3) / 6;
    const int ox = static_cast<int>(100 + 600 * fx), oy = static_cast<int>(525 - 450 * fy);
    EXPECT_TRUE(near(img, ox, oy, 1, rgb_is(255, 0, 0)));
    EXPECT_TRUE(near(img, ox, oy - 9, 1, rgb_is(255, 0, 0)));
    EXPECT_TRUE(near(img, ox, oy + 9, 1, rgb_is(255, 0, 0)));
    EXPECT_FALSE(near(img, ox, oy - 20, 1, rgb_is(255, 0, 0)));  // the bar ends 13 pixels above
}

TEST_F(Pg, FilledContourSectionHasItsBandsBlanksAndLines) {
    open(600, 400);
    pg_plots::section_layout();
    pg_plots::draw_contour_section();
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    const QImage img = saved("section.png");
    // Plot units to pixels: x 60 + 48 x, y 360 - 32 y.
    auto px = [](double x) { return static_cast<int>(std::lround(60 + 48 * x)); };
    auto py = [](double y) { return static_cast<int>(std::lround(360 - 32 * y)); };
    EXPECT_TRUE(is_rgb(img.pixel(px(0.5), py(5)), 255, 255, 255));  // below the first level: not filled
    EXPECT_TRUE(is_rgb(img.pixel(px(2), py(5)), 255, 0, 0));        // 0..2
    EXPECT_TRUE(is_rgb(img.pixel(px(4), py(5)), 0, 255, 0));        // 2..4
    EXPECT_TRUE(is_rgb(img.pixel(px(6), py(5)), 0, 0, 255));        // 4..6
    EXPECT_TRUE(is_rgb(img.pixel(px(9.5), py(2)), 0, 255, 255));    // above the last level
    EXPECT_TRUE(is_rgb(img.pixel(px(8.5), py(7.5)), 255, 255, 255));  // cell beside the blank node
    EXPECT_TRUE(is_rgb(img.pixel(px(7.5), py(9.5)), 255, 255, 0));     // the cell above it is filled
    // The band edge tilts with y: level 4 at x = 4.75 on y = 5, at x = 4.5 on y = 10; a black line there.
    EXPECT_TRUE(near(img, px(4.75), py(5), 1, dark));
    EXPECT_TRUE(is_rgb(img.pixel(px(4.75) - 4, py(5)), 0, 255, 0));
    EXPECT_TRUE(is_rgb(img.pixel(px(4.75) + 4, py(5)), 0, 0, 255));
    // Nothing outside the plot area.
    EXPECT_TRUE(is_rgb(img.pixel(30, 200), 255, 255, 255));
}

TEST_F(Pg, StylesPersistPerSetAndScatterPlotsDrawMarkersOnly) {
    open(200, 200);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 1, 1);
    kit::IPgArea(0, 0, 1, 1);
    kit::IPgUnits(0, 0, 10, 10);
    kit::IPgScaling("LIN", "LIN");
    kit::IPgStyle(1, 0, 0, 0, kit::rgb_pack(0, 128, 0));
    const float x[2] = {1, 9}, y[2] = {5, 5};
    kit::IPgNewPlot1(kit::pg_line_graph, 1, 2);
    kit::IPgXYPairs(x, y);
    // A new plot keeps set 1's style; a scatter draws no line.
    kit::IPgNewPlot1(kit::pg_scatter, 1, 2);
    const float sy[2] = {8, 8};
    kit::IPgMarker(1, 5);
    kit::IPgXYPairs(x, sy);
    const auto& items = kit::window_display_list(0).items;
    int lines = 0, markers = 0;
    for (const auto& it : items) {
        if (auto* p = std::get_if<kit::render::polyline_item>(&it)) {
            ++lines;
            EXPECT_EQ(p->p.colour, kit::render::rgb_of(0, 128, 0));
        }
        if (auto* m = std::get_if<kit::render::marker_item>(&it)) {
            ++markers;
            EXPECT_EQ(m->type, 5);
            EXPECT_EQ(m->p.colour, kit::render::rgb_of(0, 128, 0));
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(markers, 2);
}

TEST_F(Pg, PlotAreaClipSparesTextAndEndsWithTheGraphicsArea) {
    open(200, 200);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 20, 20);
    kit::IPgArea(0.25f, 0.25f, 0.75f, 0.75f);
    kit::IPgUnits(0, 0, 1, 1);
    kit::IPgClipRectangle("P");
    kit::IGrMarker(1, 1, 1);                   // a marker below the plot area: clipped
    kit::WGrTextString(1, 1, "station");       // annotation beside the plot: not clipped
    kit::IPgJoin2(-1, 0.5f, 2, 0.5f);          // clipped to the plot area
    kit::IGrArea(0, 0, 1, 1);                  // a new area drops the clip
    kit::IGrBorder();
    const auto& items = kit::window_display_list(0).items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(std::get<kit::render::marker_item>(items[0]).p.clip.has_value());
    EXPECT_FALSE(std::get<kit::render::text_item>(items[1]).p.clip.has_value());
    const auto& join = std::get<kit::render::line_item>(items[2]);
    ASSERT_TRUE(join.p.clip.has_value());
    EXPECT_DOUBLE_EQ(join.p.clip->x1, 0.25);
    EXPECT_DOUBLE_EQ(join.p.clip->x2, 0.75);
    EXPECT_FALSE(std::get<kit::render::rect_item>(items[3]).p.clip.has_value());
}

TEST_F(Pg, UserScaleTicksAndTextsStandAtTheirPositions) {
    open(400, 400);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 40, 40);
    kit::IPgArea(0.25f, 0.25f, 0.75f, 0.75f);
    kit::IPgUnits(0, -4, 1, 4);
    kit::IPgScaling("LIN", "LIN");
    kit::WGrTextFont(102, 0, 0.02f, 0.04f);
    const float pos[3] = {-2, 0, 3.5f};
    kit::IPgYUserScale(pos, 3);
    kit::IPgYScaleLeft("I");
    kit::IPgYTextLeft({"  -2    ", "0", "1.0E+4"}, 3, 7);
    std::vector<double> tick_y;
    std::vector<std::string> texts;
    for (const auto& it : kit::window_display_list(0).items) {
        if (auto* l = std::get_if<kit::render::line_item>(&it)) {
            tick_y.push_back(l->a.y);
            EXPECT_DOUBLE_EQ(l->a.x, 0.25);  // on the left axis line
            EXPECT_GT(l->b.x, 0.25);         // pointing inwards
        }
        if (auto* t = std::get_if<kit::render::text_item>(&it)) {
            texts.push_back(t->text);
            EXPECT_LT(t->at.x, 0.25);
            EXPECT_EQ(t->align, 1);
        }
    }
    ASSERT_EQ(tick_y.size(), 3u);
    EXPECT_NEAR(tick_y[0], 0.25 + 0.5 * 2 / 8, 1e-9);
    EXPECT_NEAR(tick_y[2], 0.25 + 0.5 * 7.5 / 8, 1e-9);
    EXPECT_EQ(texts, (std::vector<std::string>{"-2", "0", "1.0E+4"}));
    // Count -1: back to the kit's numbering (steps of 2 from -4 to 4, numbered).
    kit::IPgYUserScale(nullptr, -1);
    kit::IPgYScaleLeft("TN");
    std::vector<std::string> numbers;
    for (const auto& it : kit::window_display_list(0).items)
        if (auto* t = std::get_if<kit::render::text_item>(&it)) numbers.push_back(t->text);
    EXPECT_EQ(std::vector<std::string>(numbers.begin() + 3, numbers.end()),
              (std::vector<std::string>{"-4", "-2", "0", "2", "4"}));
}

// A panel beside another has the whole other panel in its margin and puts
// its axis title close to the axis (a small fraction of that margin): the
// scale numbers must still stand between the axis and the title.
TEST_F(Pg, ScaleNumbersStayBetweenAxisAndTitleInAWideMargin) {
    open(800, 400);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 40, 20);
    kit::WGrTextFont(102, 0, 0.01f, 0.04f);
    kit::IPgArea(0.6f, 0.1f, 0.95f, 0.9f);
    kit::IPgUnits(1, -600, 1000, 0);
    kit::IPgScaling("LOG", "LIN");
    kit::IPgYLabelPos(0.1f);
    kit::IPgYLabelLeft("Depth (m)", "9C");
    const auto labels = kit::window_display_list(0).items.size();
    kit::IPgYScaleLeft("IN");
    double title_x = 0;
    std::vector<double> number_x;
    const auto& items = kit::window_display_list(0).items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto* t = std::get_if<kit::render::text_item>(&items[i]))
            (i < labels ? title_x : number_x.emplace_back()) = t->at.x;
    ASSERT_FALSE(number_x.empty());
    const double title_gap = 0.6 - title_x;
    EXPECT_NEAR(title_gap, 0.1 * 0.6, 1e-6);
    for (double x : number_x) {
        EXPECT_LT(x, 0.6);
        EXPECT_LE(0.6 - x, 0.6 * title_gap + 1e-6);
    }
}

TEST_F(Pg, PerCellColoursReachHalfWayToTheNeighbours) {
    open(300, 300);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 1, 1);
    kit::IPgArea(0, 0, 1, 1);
    kit::IPgUnits(0, 0, 3, 3);
    const float x[3] = {0.5f, 1.5f, 2.5f}, y[3] = {0.5f, 1.5f, 2.5f};
    const int32_t red = kit::rgb_pack(255, 0, 0), blue = kit::rgb_pack(0, 0, 255);
    const int32_t c[9] = {red, red, blue, red, blue, blue, blue, blue, blue};
    kit::pg_new_cell_plot(3, 3);
    kit::pg_cell_colours(c, 3, 3, x, y);
    const QImage img = saved("cells.png");
    EXPECT_TRUE(is_rgb(img.pixel(50, 250), 255, 0, 0));   // cell (1, 1), bottom left
    EXPECT_TRUE(is_rgb(img.pixel(150, 250), 255, 0, 0));  // (2, 1)
    EXPECT_TRUE(is_rgb(img.pixel(250, 250), 0, 0, 255));  // (3, 1)
    EXPECT_TRUE(is_rgb(img.pixel(50, 150), 255, 0, 0));   // (1, 2)
    EXPECT_TRUE(is_rgb(img.pixel(150, 150), 0, 0, 255));  // (2, 2)
    EXPECT_TRUE(is_rgb(img.pixel(2, 2), 0, 0, 255));      // outer cells reach the plot's edge
}

}  // namespace
