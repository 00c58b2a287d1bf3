#include <gtest/gtest.h>

#include "kit/render/grid_fill.h"

namespace {

using kit::render::grid_item;

constexpr uint32_t below = 0x000001, above = 0x000002;

// One cell over the unit square, corners a (0, 0), b (1, 0), c (1, 1), e (0, 1); one level.
grid_item cell(float a, float b, float c, float e, double level, int granularity = 1, bool flip_x = false) {
    grid_item g;
    g.nx = g.ny = 2;
    g.x = flip_x ? std::vector<double>{1, 0} : std::vector<double>{0, 1};
    g.y = {0, 1};
    g.z = flip_x ? std::vector<float>{b, a, c, e} : std::vector<float>{a, b, e, c};
    g.levels = {-1e9, level};
    g.colours = {below, above};
    g.granularity = granularity;
    return g;
}

uint32_t at(const grid_item& g, double x, double y) {
    // One sample whose centre is (x, y).
    return kit::render::sample_grid(g, x - 0.005, 0.01, 1, y - 0.005, 0.01, 1)[0];
}

TEST(GridFill, CellValuesAreLinearOnTheFourTrianglesAboutTheCentre) {
    struct {
        const char* what;
        grid_item g;
        double x, y;
        uint32_t expected;
    } cases[] = {
        // A plane is reproduced exactly: z = 2x + 2y.
        {"plane below", cell(0, 2, 4, 2, 1.0), 0.2, 0.25, below},
        {"plane above", cell(0, 2, 4, 2, 1.0), 0.3, 0.25, above},
        // Saddle: the centre takes the corners' mean 0.5, so the middle is at the level.
        {"saddle centre", cell(0, 1, 0, 1, 0.45), 0.5, 0.5, above},
        {"saddle near a low corner", cell(0, 1, 0, 1, 0.45), 0.1, 0.1, below},
        // z = xy: at (0.75, 0.75) the top triangle gives 0.625, 2 x 2 sub-cells the bilinear 0.5625.
        {"one triangle set", cell(0, 0, 1, 0, 0.6), 0.75, 0.75, above},
        {"granularity 2", cell(0, 0, 1, 0, 0.6, 2), 0.75, 0.75, below},
        // Positions that run backwards give the mirrored picture.
        {"descending columns", cell(0, 2, 4, 2, 1.0, 1, true), 0.2, 0.25, below},
        {"descending columns, above", cell(0, 2, 4, 2, 1.0, 1, true), 0.3, 0.25, above},
        {"outside the grid", cell(0, 2, 4, 2, 1.0), 1.2, 0.5, grid_item::no_fill},
        {"blank corner", cell(0, 2, -1.0e32f, 2, 1.0), 0.2, 0.2, grid_item::no_fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(at(c.g, c.x, c.y), c.expected);
    }
}

}  // namespace
