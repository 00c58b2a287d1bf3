// Filled-contour levels and the contour-line tracer: level counts at the
// 256 threshold, the first level's rounding, and the segments the tracer
// draws in single cells (one crossing pair, a saddle, a blank corner).
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "kit/render/display_list.h"
#include "section_fixture.h"
#include "sections/scrn_plot.h"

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
        using namespace plt_limits;
        FHLEFT = 0, FHRIGHT = 10, FELVMIN = 0, FELVMAX = 10;
        FXSCALE = 100, FYSCALE = 100, FYSIZE = 14, ILENGTHUNIT = 1;
        int32_t st = 0;
        scrn_plot::plt_set_windows(st);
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
    EXPECT_EQ(trace({0.4f, -1.0e32f, 0.4f, 0.6f}), 0u);
    // No level in range.
    EXPECT_EQ(trace({0.6f, 0.7f, 0.8f, 0.9f}), 0u);
    int32_t st = 0;
    scrn_plot::plot_trace_contours(1, 2, std::vector<float>{1}, std::vector<float>{1, 2}, std::vector<float>{1, 2}, 1,
                                   0.0f, 1.0f, st);
    EXPECT_EQ(st, 1);
}

}  // namespace
