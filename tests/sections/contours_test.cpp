// Filled-contour levels and the contour-line tracer: level counts at the
// 256 threshold, the first level's rounding, and the segments the tracer
// draws in single cells (one crossing pair, a saddle, a blank corner).
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "common/missing_value.h"
#include "kit/render/display_list.h"
#include "section_fixture.h"
#include "sections/scrn_plot.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

TEST(FillLevels, CountsFirstLevelAndDoubling) {
    std::array<float, 256> lv{};
    // (max - min)/inc = 254.9: 256 levels, no doubling; 255 doubles.
    float inc = 0.1f;
    EXPECT_EQ(scrn_plot::fill_levels(0.0f, 25.49f, inc, lv), 256);
    EXPECT_FLOAT_EQ(inc, 0.1f);
    inc = 1.0f;
    EXPECT_EQ(scrn_plot::fill_levels(0.0f, 255.0f, inc, lv), 129);
    EXPECT_FLOAT_EQ(inc, 2.0f);
    // The first real level is the multiple nearest the minimum, halves away from zero.
    inc = 0.5f;
    scrn_plot::fill_levels(-0.25f, 1.0f, inc, lv);
    EXPECT_FLOAT_EQ(lv[1], -0.5f);
    EXPECT_FLOAT_EQ(lv[0], -5.5f);
    scrn_plot::fill_levels(0.25f, 1.0f, inc, lv);
    EXPECT_FLOAT_EQ(lv[1], 0.5f);
    // Minimum equal to maximum: one real level; a zero increment too.
    EXPECT_EQ(scrn_plot::fill_levels(2.0f, 2.0f, inc, lv), 2);
    inc = 0.0f;
    EXPECT_EQ(scrn_plot::fill_levels(0.0f, 9.0f, inc, lv), 2);
}

class Tracer : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        auto& plt_limits = S.plt_limits;
        plt_limits.FHLEFT = 0, plt_limits.FHRIGHT = 10, plt_limits.FELVMIN = 0, plt_limits.FELVMAX = 10;
        plt_limits.FXSCALE = 100, plt_limits.FYSCALE = 100, plt_limits.FYSIZE = 14, plt_limits.ILENGTHUNIT = 1;
        int32_t st = 0;
        scrn_plot::plt_set_windows(S, st);
    }
    static std::size_t strokes() {
        std::size_t n = 0;
        for (const auto& it : kit::window_display_list(0).items) {
            if (std::holds_alternative<kit::render::line_item>(it)) ++n;
            if (const auto* p = std::get_if<kit::render::polyline_item>(&it)) n += p->points.size() - 1;
        }
        return n;
    }
    static std::size_t trace(std::vector<float> z) {
        const std::vector<float> x{2.0f, 8.0f}, y{2.0f, 8.0f};
        const std::size_t before = strokes();
        int32_t st = 0;
        scrn_plot::plot_trace_contours(2, 2, x, y, z, 1, -0.5f, 1.0f, st);
        EXPECT_EQ(st, 0);
        return strokes() - before;
    }
};

TEST_F(Tracer, SegmentsOfOneCell) {
    // z at (1,1), (2,1), (1,2), (2,2): level 0.5 crosses left to right.
    EXPECT_EQ(trace({0.4f, 0.6f, 0.4f, 0.6f}), 1u);
    // A saddle: crossings on all four edges, joined in pairs.
    EXPECT_EQ(trace({0.6f, 0.4f, 0.4f, 0.6f}), 2u);
    // A blank corner draws nothing.
    EXPECT_EQ(trace({0.4f, missing_value::FMISSING, 0.4f, 0.6f}), 0u);
    // No level in range.
    EXPECT_EQ(trace({0.6f, 0.7f, 0.8f, 0.9f}), 0u);
    int32_t st = 0;
    scrn_plot::plot_trace_contours(1, 2, std::vector<float>{1}, std::vector<float>{1, 2}, std::vector<float>{1, 2}, 1,
                                   0.0f, 1.0f, st);
    EXPECT_EQ(st, 1);
}

// A level drawn anywhere is drawn through every cell it crosses: the
// thinning of steep cells no longer cuts a contour where the section steepens.
TEST_F(Tracer, LevelsAreWholeOrNotDrawn) {
    struct Case {
        const char* what;
        double (*z)(double x, double y);
        int32_t levels;
        bool (*drawn)(int32_t k);
    } cases[] = {
        // z = y on the left half, rows 0.1 apart (a cell spans a tenth of an
        // increment), growing ten times steeper across the right half, where
        // a cell spans several increments and most levels are thinned:
        // every level crosses the gentle half and is drawn whole.
        {"steepening", [](double x, double y) { return y * (x <= 5.0 ? 1.0 : 1.0 + 1.8 * (x - 5.0)) + 0.013; }, 10,
         [](int32_t) { return true; }},
        // z = 3 x: steep everywhere (a cell spans 3 increments, step 8):
        // only the levels whose index is a multiple of 8 are drawn.
        {"steep", [](double x, double y) { return 3.0 * x + 0.01 * y + 0.013; }, 30,
         [](int32_t k) { return k % 8 == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr int nx = 11, ny = 101;
        std::vector<float> x(nx), y(ny), z(nx * ny);
        for (int i = 0; i < nx; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i);
        for (int j = 0; j < ny; ++j) y[static_cast<std::size_t>(j)] = 0.1f * static_cast<float>(j);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                z[static_cast<std::size_t>(j * nx + i)] =
                    static_cast<float>(c.z(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(j)]));
        // The oracle: one segment per cell whose corners straddle a drawn level.
        std::size_t expected = 0;
        for (int j = 1; j < ny; ++j)
            for (int i = 1; i < nx; ++i) {
                const float a = z[static_cast<std::size_t>((j - 1) * nx + i - 1)], b = z[static_cast<std::size_t>(j * nx + i - 1)];
                const float d = z[static_cast<std::size_t>((j - 1) * nx + i)], e = z[static_cast<std::size_t>(j * nx + i)];
                const float lo = std::min({a, b, d, e}), hi = std::max({a, b, d, e});
                for (int32_t k = 0; k <= c.levels; ++k)
                    if (lo < static_cast<float>(k) && static_cast<float>(k) < hi && c.drawn(k)) ++expected;
            }
        ASSERT_GT(expected, 0u);
        const std::size_t before = strokes();
        int32_t st = 0;
        scrn_plot::plot_trace_contours(nx, ny, x, y, z, c.levels, 0.0f, 1.0f, st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(strokes() - before, expected);
    }
}

}  // namespace
