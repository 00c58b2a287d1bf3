// The section page as drawn: values under the first real contour level are
// coloured, a contour line through grid nodes that lie exactly on its level
// is one unbroken line, and the line title stays inside a page that has no
// room above its top margin (the 1:2000 page of the bundled example), and
// the title block's texts stay inside their cells.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <variant>
#include <vector>

#include "common/log_file.h"
#include "kit/kit.h"
#include "kit/render/display_list.h"
#include "kit/render/grid_fill.h"
#include "kit/render/raster.h"
#include "review_plots/cft_data.h"
#include "section_fixture.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/scrn_plot.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;
namespace render = kit::render;

class SectionPage : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        // A colour table whose red is 2.5 times the percentage: the colour
        // of a value is known without the table's code.
        auto& cft = S.cft_data;
        cft.NCFT = 2;
        cft.fCFT[0][0] = 0.0f, cft.fCFT[0][1] = 100.0f;
        for (int c = 1; c <= 3; ++c) cft.fCFT[static_cast<std::size_t>(c)][0] = 0.0f;
        cft.fCFT[1][1] = 250.0f;
        cft.fCFT[2][1] = 0.0f;
        cft.fCFT[3][1] = 0.0f;
    }
    void page(float left, float right, float bottom, float top, float scale) {
        auto& plt_limits = S.plt_limits;
        plt_limits.FHLEFT = left, plt_limits.FHRIGHT = right, plt_limits.FELVMIN = bottom, plt_limits.FELVMAX = top, plt_limits.FELVINC = 50;
        plt_limits.FXSCALE = scale, plt_limits.FYSCALE = scale, plt_limits.FYSIZE = 14, plt_limits.ILENGTHUNIT = 1;
        int32_t st = 0;
        scrn_plot::plt_set_windows(S, st);
    }
    static const render::display_list& list() { return kit::window_display_list(0); }
    static const render::grid_item* last_grid() {
        const render::grid_item* g = nullptr;
        for (const auto& it : list().items)
            if (const auto* p = std::get_if<render::grid_item>(&it)) g = p;
        return g;
    }
};

TEST_F(SectionPage, ValuesUnderTheFirstRealLevelTakeTheColourOfTheStepBelowIt) {
    page(0, 10, 0, 10, 100);
    // Two columns, values rising from 0.96 (bottom row) to 1.24 (top row):
    // the first real level is the multiple of 0.1 nearest the minimum, 1.0,
    // so the lowest part of the cell lies under it.
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    grd_data.NXG = 2, grd_data.NYG = 2, grd_data.XG0 = 2, grd_data.DXG = 6, grd_data.YG0 = 2, grd_data.DYG = 6;
    grd_data.FZG = {0.96f, 0.96f, 1.24f, 1.24f};
    S.cnt_data.FCNTMIN = 0.96f, S.cnt_data.FCNTMAX = 1.24f, S.cnt_data.FCLRINC = 0.1f;
    S.cnt_data.FCLRMIN = 0.0f, S.cnt_data.FCLRMAX = 2.0f, S.cnt_data.BCLRREV = false;
    int32_t st = 0;
    scrn_plot::plot_filled_contours(S, st);
    ASSERT_EQ(st, 0);
    const render::grid_item* g = last_grid();
    ASSERT_NE(g, nullptr);
    // The value at a fraction t up the cell is 0.96 + 0.28 t; its band is
    // the colour bar's box [floor(v/0.1)·0.1, +0.1), coloured at that level:
    // red = 2.5 · 100 · level / 2.
    const double xm = 0.5 * (g->x[0] + g->x[1]);
    for (double t : {0.05, 0.1, 0.3, 0.8}) {
        const double v = 0.96 + 0.28 * t;
        const double level = std::floor(v / 0.1 + 1e-6) * 0.1;
        const double y = g->y[0] + t * (g->y[1] - g->y[0]);
        const auto c = render::sample_grid(*g, xm, 1e-9, 1, y, 1e-9, 1);
        ASSERT_NE(c[0], render::grid_item::no_fill) << "t " << t << " value " << v;
        EXPECT_NEAR(render::red_of(c[0]), 125.0 * level, 1.0) << "t " << t << " value " << v;
    }
    // Blanks stay unfilled.
    grd_data.FZG = {0.96f, grd_data::kBlank, 1.24f, 1.24f};
    scrn_plot::plot_filled_contours(S, st);
    g = last_grid();
    const auto c = render::sample_grid(*g, xm, 1e-9, 1, g->y[0] + 0.1 * (g->y[1] - g->y[0]), 1e-9, 1);
    EXPECT_EQ(c[0], render::grid_item::no_fill);
}

// The strokes drawn since `from`, as segments.
std::vector<std::pair<render::point, render::point>> segments(const render::display_list& l, std::size_t from) {
    std::vector<std::pair<render::point, render::point>> out;
    for (std::size_t k = from; k < l.items.size(); ++k) {
        if (const auto* s = std::get_if<render::line_item>(&l.items[k])) out.push_back({s->a, s->b});
        if (const auto* p = std::get_if<render::polyline_item>(&l.items[k]))
            for (std::size_t i = 1; i < p->points.size(); ++i) out.push_back({p->points[i - 1], p->points[i]});
    }
    return out;
}

TEST_F(SectionPage, AContourThroughNodesOnItsLevelIsOneStraightUnbrokenLine) {
    page(0, 10, 0, 10, 100);
    // The plane z = 0.25 (i - 1) - 0.125 (j - 1) on a 5 x 9 grid: its level-0
    // contour runs straight from node (1, 1) to node (5, 9) through the nodes
    // (2, 3), (3, 5) and (4, 7), which hold 0 exactly. Every cell spans
    // 0.375 of an increment of 1, so no thinning.
    const int nx = 5, ny = 9;
    std::vector<float> x(nx), y(ny), z(static_cast<std::size_t>(nx * ny));
    for (int i = 0; i < nx; ++i) x[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i);
    for (int j = 0; j < ny; ++j) y[static_cast<std::size_t>(j)] = 0.5f + static_cast<float>(j);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            z[static_cast<std::size_t>(j * nx + i)] = 0.25f * static_cast<float>(i) - 0.125f * static_cast<float>(j);
    const std::size_t before = list().items.size();
    int32_t st = 0;
    scrn_plot::plot_trace_contours(nx, ny, x, y, z, 1, -1.0f, 1.0f, st);
    ASSERT_EQ(st, 0);
    const auto seg = segments(list(), before);
    ASSERT_FALSE(seg.empty());
    // Endpoints shared by two segments are inner points of the line; exactly
    // two ends belong to one segment only.
    std::map<std::pair<long, long>, int> degree;
    auto key = [](render::point p) { return std::make_pair(std::lround(p.x * 1e6), std::lround(p.y * 1e6)); };
    double length = 0;
    for (const auto& [a, b] : seg) {
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_GT(l, 1e-9) << "a segment of no length";
        length += l;
        ++degree[key(a)];
        ++degree[key(b)];
    }
    std::vector<std::pair<long, long>> ends;
    for (const auto& [k, d] : degree) {
        EXPECT_LE(d, 2);
        if (d % 2 == 1) ends.push_back(k);
    }
    ASSERT_EQ(ends.size(), 2u) << "the line is broken into pieces";
    // One straight line: its pieces add up to the distance between its ends,
    // and every point lies on that line.
    const double ex = (ends[1].first - ends[0].first) * 1e-6, ey = (ends[1].second - ends[0].second) * 1e-6;
    EXPECT_NEAR(length, std::hypot(ex, ey), 1e-6);
    for (const auto& [a, b] : seg)
        for (const auto& p : {a, b}) {
            const double cross = (p.x - ends[0].first * 1e-6) * ey - (p.y - ends[0].second * 1e-6) * ex;
            EXPECT_NEAR(cross / std::hypot(ex, ey), 0.0, 1e-5);  // well under a pixel
        }
}

TEST_F(SectionPage, TheLineTitleStaysOnAPageWithNoRoomAboveItsTopMargin) {
    // The bundled example at 1:2000: 250 m by 450 m make a page of 26.5 by
    // 27 cm, taller than the smallest page height, so the 2.5 cm top margin
    // is all there is above the section.
    page(75, 325, -150, 300, 2000);
    EXPECT_FLOAT_EQ(S.plt_limits.FYPLOT, 27.0f);
    S.plt_text.SLNTITLE = {"Synthetic example, four-layer earth", "Line 10"};
    S.mod_data.NPSTN = 0;
    int32_t st = 0;
    scrn_plot::plot_model_section_axes(S, st);
    // A window 0.8 as high as wide: the page fills its height (0.001..0.999),
    // about 59 pixels to the centimetre of the page as drawn (on a window
    // its section can be drawn smaller than on paper).
    constexpr int W = 2000, H = 1600;
    const render::image img = render::rasterise(list(), W, H);
    const double cm = 0.998 * H / kit::InfoGraphics(kit::GraphicsUnitMaxY);
    const int page_top = static_cast<int>(std::floor(0.001 * H));
    const int section_top = static_cast<int>(std::floor(0.001 * H + 2.5 * cm));
    int top = H, bottom = -1;
    for (int r = 0; r < section_top - 2; ++r)
        for (int c = 0; c < W; ++c)
            if ((img.at(c, r) & 0xFFFFFF) != 0xFFFFFF) {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
            }
    ASSERT_GE(bottom, 0) << "no title drawn";
    EXPECT_GT(top, page_top) << "the title runs past the top of the page";
    // Both lines whole: the 14-point line above the 12-point one, from about
    // 2.3 cm (centre of line 1) to 1.8 cm (centre of line 2) above the section.
    EXPECT_LT(bottom, section_top - static_cast<int>(1.5 * cm));
    EXPECT_GT(bottom - top, static_cast<int>(0.7 * cm));
}

// A page of a long line at 150 dpi would be wider than image viewers open:
// it is saved at the resolution that fits, and the log says so.
TEST_F(SectionPage, APageTooWideForViewersIsSavedAtAResolutionThatFits) {
    struct Case {
        float right;         // the line's length, at 1:2000
        int width, height;   // of the PNG
        int dots_per_metre;  // its resolution
        const char* log;
    } cases[] = {
        {325, 1565, 1594, 5906, nullptr},
        // 300 km: 15014 by 27 cm, 886,654 pixels wide at 150 dpi.
        {300075, 29555, 53, 197, "Saving it at 5 dpi, 29555 by 53 pixels; a smaller horizontal scale draws the "
                                  "section sharper."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        log_file::reset();
        page(75, c.right, -150, 300, 2000);
        const std::string png = path("long.png");
        int32_t st = -1;
        scrn_plot::plt_initialize_hardcopy(S, 3, png, "long.png", st);
        ASSERT_EQ(st, 0);
        kit::IGrHardcopy("S");
        render::ensure_gui();
        QImage img;
        ASSERT_TRUE(img.load(QString::fromStdString(png), "PNG"));
        EXPECT_EQ(img.width(), c.width);
        EXPECT_EQ(img.height(), c.height);
        EXPECT_EQ(img.dotsPerMeterX(), c.dots_per_metre);
        const std::string log = read("pantero.log");
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            EXPECT_NE(log.find("A page of 886654 by 1594 pixels at 150 dpi is more than image viewers open."),
                      std::string::npos)
                << log;
        } else {
            EXPECT_EQ(log.find("image viewers"), std::string::npos) << log;
        }
    }
}

TEST_F(SectionPage, TitleBlockTextsStayInsideTheirCells) {
    page(75, 325, -150, 300, 2000);
    S.plt_text.STBLABEL[0] = "AUTHOR";
    S.plt_text.STBTEXT[0] = "Kelto";
    S.plt_text.NTBGLOSS = 0;
    int32_t st = 0;
    scrn_plot::plot_title_block(S, st);
    // The window's shape, drawn 2000 pixels wide.
    const double a = static_cast<double>(kit::WInfoWindow(2)) / kit::WInfoWindow(1);
    const int W = 2000, H = static_cast<int>(std::lround(W * a));
    const render::image img = render::rasterise(list(), W, H);
    // The page (26.5 x 27 cm on paper; on a window its section can be
    // drawn smaller) fills the window's height and is centred across it.
    const double pw = kit::InfoGraphics(kit::GraphicsUnitMaxX), ph = kit::InfoGraphics(kit::GraphicsUnitMaxY);
    ASSERT_GT(ph / pw, a);
    const double s = 0.998 * a * pw / ph, cm = s * W / pw;
    const double left = (0.5 - s / 2.0) * W;
    auto col = [&](double xcm) { return static_cast<int>(std::floor(left + xcm * cm)); };
    auto row = [&](double ycm) { return static_cast<int>(std::floor(0.999 * H - ycm * cm)); };
    // The first cell, 2 cm wide from 10 cm left of the page's right edge:
    // its label in the row from 1.0 to 1.5 cm, its text in the row from 0.5
    // to 1.0 cm. Next to the lines at 0.5, 1.0 and 1.5 cm nothing is drawn:
    // no text crosses them.
    int inked = 0;
    for (double line : {0.5, 1.0, 1.5})
        for (int dr : {-2, 2})
            for (int c = col(pw - 10.0) + 5; c <= col(pw - 8.0) - 5; ++c)
                if ((img.at(c, row(line) + dr) & 0xFFFFFF) != 0xFFFFFF) ++inked;
    EXPECT_EQ(inked, 0);
    // Both texts are drawn, within their rows.
    for (const auto& [lo, hi] : {std::pair{0.5, 1.0}, std::pair{1.0, 1.5}}) {
        int n = 0;
        for (int r = row(hi) + 2; r <= row(lo) - 2; ++r)
            for (int c = col(pw - 10.0) + 5; c <= col(pw - 8.0) - 5; ++c)
                if ((img.at(c, r) & 0xFFFFFF) != 0xFFFFFF) ++n;
        EXPECT_GT(n, 50) << lo << ".." << hi;
    }
}

// A flat stretch of model whose value lies on a level (100 ohm-m on the
// level 2), its nodes off it only by the rounding of the gridding's blend,
// has no contour: the rounding would strew bits of line over it. A cell
// that truly crosses the level keeps its line.
TEST_F(SectionPage, AFlatStretchOnALevelHasNoContour) {
    page(0, 10, 0, 10, 100);
    const int nx = 6, ny = 5;
    std::vector<float> x(nx), y(ny), z(static_cast<std::size_t>(nx * ny));
    for (int i = 0; i < nx; ++i) x[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i);
    for (int j = 0; j < ny; ++j) y[static_cast<std::size_t>(j)] = 1.0f + static_cast<float>(j);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            float v = 2.0f;
            if ((i + j) % 2 == 1) v = std::nextafter(2.0f, 3.0f);
            if ((i * j) % 3 == 1) v = std::nextafter(2.0f, 1.0f);
            z[static_cast<std::size_t>(j * nx + i)] = v;
        }
    std::size_t before = list().items.size();
    int32_t st = 0;
    scrn_plot::plot_trace_contours(nx, ny, x, y, z, 11, 1.0f, 0.1f, st);
    ASSERT_EQ(st, 0);
    EXPECT_TRUE(segments(list(), before).empty());
    // The last column a tenth of an increment higher: the level 2.05 runs
    // between it and the rest.
    for (int j = 0; j < ny; ++j) z[static_cast<std::size_t>(j * nx + nx - 1)] = 2.1f;
    before = list().items.size();
    scrn_plot::plot_trace_contours(nx, ny, x, y, z, 12, 1.0f, 0.1f, st);
    EXPECT_EQ(segments(list(), before).size(), static_cast<std::size_t>(ny - 1));
}

// On a window, a long line's model pixels are marked at most every few
// pixels, across and down, and its station posts too: marks a pixel apart
// would black out the section. A hardcopy marks every one.
TEST_F(SectionPage, MarksOfALongLineStayAFewPixelsApartOnAWindow) {
    auto& m = S.mod_data;
    const int columns = 600, rows = 41;
    m.NM = m.NPM = m.NPSTN = columns;
    int32_t p = 0;
    for (int k = 0; k < columns; ++k) {
        const auto c = static_cast<std::size_t>(k);
        m.FSM[c] = m.FSPSTN[c] = m.FHM[c] = m.FHPM[c] = m.FXPSTN[c] = 10.0f * static_cast<float>(k);
        m.FZM[c] = 250.0f;
        m.IJBEG[c] = p + 1;
        for (int q = 0; q < rows; ++q, ++p) m.FZPM[static_cast<std::size_t>(p)] = 250.0f - 10.0f * static_cast<float>(q);
        m.IJEND[c] = p;
        m.NYP[c] = rows;
    }
    m.NPXL = p;
    page(-5, 5995, -150, 260, 10000);  // the posts above the pixels
    const std::size_t before = list().items.size();
    int32_t st = 0;
    scrn_plot::plot_model_section_axes(S, st);
    const double w = kit::WInfoWindow(1), h = kit::WInfoWindow(2);
    // The marks by their kind: the posts' on the top edge, the pixels'
    // below, the elevation ticks' on the side edges (left out).
    double top = 1e9, left = 1e9, right = -1e9;
    for (std::size_t k = before; k < list().items.size(); ++k)
        if (const auto* mk = std::get_if<render::marker_item>(&list().items[k])) {
            top = std::min(top, (1.0 - mk->at.y) * h);
            left = std::min(left, mk->at.x * w);
            right = std::max(right, mk->at.x * w);
        }
    std::map<bool, std::vector<std::pair<double, double>>> marks;
    for (std::size_t k = before; k < list().items.size(); ++k)
        if (const auto* mk = std::get_if<render::marker_item>(&list().items[k])) {
            const double x = mk->at.x * w, y = (1.0 - mk->at.y) * h;
            if (x > left + 0.5 && x < right - 0.5) marks[y > top + 0.5].emplace_back(x, y);
        }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_LT(marks[true].size(), static_cast<std::size_t>(columns * rows / 4));
    EXPECT_LT(marks[false].size(), static_cast<std::size_t>(columns / 3));
    // Within a kind, neighbours across are a few pixels apart, and so are
    // neighbours down a column.
    for (auto& [pixels, at] : marks) {
        std::sort(at.begin(), at.end());
        for (std::size_t i = 1; i < at.size(); ++i) {
            const double dx = at[i].first - at[i - 1].first, dy = std::fabs(at[i].second - at[i - 1].second);
            EXPECT_TRUE(dx >= 5.9 || (dx == 0.0 && dy >= 5.9))
                << at[i - 1].first << "," << at[i - 1].second << " and " << at[i].first << "," << at[i].second;
        }
    }
}

}  // namespace
