// A text keeps its position and height; its glyph cell is narrowed only
// where the text would run past the page, or, reading across from inside a
// frame, past the frame's far side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/render/raster.h"

namespace {

using namespace kit::render;

constexpr int W = 400, H = 200;

text_item text(double x, double y, const std::string& s, int align = 0, double angle = 0) {
    text_item t;
    t.at = {x, y};
    t.text = s;
    t.cell_width = 0.03;  // wide enough to run far
    t.cell_height = 0.1;
    t.align = align;
    t.valign = 2;
    t.angle = angle;
    return t;
}

struct ink {
    int left = W, right = -1, top = H, bottom = -1;
};

// Where a picture differs from the white background, within columns x1..x2.
ink ink_of(const image& img, int x1 = 0, int x2 = W - 1) {
    ink k;
    for (int y = 0; y < img.height; ++y)
        for (int x = x1; x <= x2; ++x)
            if ((img.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
            }
    return k;
}

// A frame drawn in the background's colour: there for the text, not the eye.
pen white() {
    pen p;
    p.colour = 0xFFFFFF;
    return p;
}

image draw(const std::vector<item>& items) {
    display_list l;
    l.items = items;
    return rasterise(l, W, H);
}

TEST(TextFit, TextThatFitsIsDrawnAsItIs) {
    // The same text far from any edge, and beside a frame it does not reach.
    const image alone = draw({text(0.1, 0.5, "Data Residual")});
    const image framed = draw({text(0.1, 0.5, "Data Residual"), rect_item{{0.05, 0.3, 0.9, 0.7}, fill{}, pen{}}});
    const ink a = ink_of(alone);
    ASSERT_GT(a.right, a.left);
    EXPECT_LT(a.right, static_cast<int>(0.9 * W) - 3);
    for (int y = 0; y < H; ++y) {
        if (y == static_cast<int>(0.3 * H) || y == static_cast<int>(0.7 * H) - 1) continue;  // the frame's sides
        for (int x = a.left; x <= a.right; ++x) ASSERT_EQ(alone.at(x, y), framed.at(x, y)) << x << ", " << y;
    }
}

TEST(TextFit, TextEndsInsideThePageKeepingItsStartAndHeight) {
    const image wide = draw({text(0.3, 0.5, "Minimization Residual 0.295")});
    const image room = draw({text(0.3, 0.5, "Min")});
    const ink k = ink_of(wide), r = ink_of(room);
    EXPECT_LE(k.right, W - 3);
    EXPECT_GE(k.right, W - 8);  // narrowed just enough
    EXPECT_NEAR(k.left, r.left, 1);  // antialiasing of the narrowed first glyph
    EXPECT_NEAR(k.top, r.top, 1);
    EXPECT_NEAR(k.bottom, r.bottom, 1);

    // Centred on a point near the right edge (an axis number at the end of
    // its axis): narrowed about that point.
    const ink c = ink_of(draw({text(0.98, 0.5, "1000", 1)}));
    EXPECT_LE(c.right, W - 3);
    EXPECT_NEAR(0.5 * (c.left + c.right), 0.98 * W, 2.0);

    // Turned to read upwards and centred near the top (the top value label).
    const ink u = ink_of(draw({text(0.1, 0.97, "1.0E+5", 1, 90)}));
    EXPECT_GE(u.top, 2);
    EXPECT_LT(u.bottom, H - 2);
}

TEST(TextFit, TextStartingInsideAFrameEndsBeforeItsFarSide) {
    // A title in the left panel reads towards the panel's right frame at x = 0.5.
    const rect panel{0.05, 0.1, 0.5, 0.95};
    const image img = draw({text(0.25, 0.85, "Synthetic example, four-layer earth"), rect_item{panel, fill{}, pen{}}});
    const int frame = static_cast<int>(0.5 * W) - 1;
    // Nothing of the text right of the frame, and a gap before it.
    const ink beyond = ink_of(img, frame + 1, W - 1);
    EXPECT_EQ(beyond.right, -1);
    const image text_only = draw({text(0.25, 0.85, "Synthetic example, four-layer earth"), rect_item{panel, fill{}, white()}});
    const ink k = ink_of(text_only);
    EXPECT_LE(k.right, frame - 3);
    EXPECT_GE(k.right, frame - 8);
    EXPECT_GE(k.left, static_cast<int>(0.25 * W) - 1);

    // A text that starts outside the frame is not its concern (only the page's).
    const ink outside = ink_of(draw({text(0.55, 0.85, "Smooth"), rect_item{panel, fill{}, white()}}));
    const ink free = ink_of(draw({text(0.55, 0.85, "Smooth")}));
    EXPECT_EQ(outside.right, free.right);
}

}  // namespace
