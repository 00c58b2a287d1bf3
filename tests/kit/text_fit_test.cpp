// A text keeps its position and height; its glyph cell is narrowed only
// where the text would run past the page, or, reading across from inside a
// frame, past the frame's far side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/render/raster.h"
#include "kit/render/text_fit.h"
#include "tests/kit/ink.h"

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

using kit_test::ink;
using kit_test::ink_of;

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

    // Turned, close to the left edge (an axis label in a narrow margin): the
    // edge is across its reading direction, so it moves onto the page whole.
    text_item label = text(0.005, 0.5, "dBz/dt", 1, 90), free_label_item = text(0.5, 0.5, "dBz/dt", 1, 90);
    label.cell_width = free_label_item.cell_width = 0.02;
    const ink e = ink_of(draw({label})), free_label = ink_of(draw({free_label_item}));
    EXPECT_GE(e.left, 2);
    EXPECT_NEAR(e.bottom - e.top, free_label.bottom - free_label.top, 2);
}

TEST(TextFit, TextStartingInsideAFrameEndsBeforeItsFarSide) {
    const std::string title = "Synthetic example, four-layer earth";
    auto text = [&](double x, double y, const std::string& s) {
        text_item t = ::text(x, y, s);
        t.cell_width = 0.015;  // about 210 pixels for the title
        return t;
    };
    const ink free_text = ink_of(draw({text(0.1, 0.85, title)}));
    struct {
        rect panel;
        double start;
        bool room;  // the panel is wide enough for the text
        const char* what;
    } cases[] = {{{0.05, 0.1, 0.9, 0.95}, 0.4, true, "a wide panel: the text moves back, whole"},
                 {{0.05, 0.1, 0.45, 0.95}, 0.25, false, "a narrow panel: from its near side, narrowed"}};
    for (const auto& c : cases) {
        const image img = draw({text(c.start, 0.85, title), rect_item{c.panel, fill{}, pen{}}});
        const int frame = static_cast<int>(c.panel.x2 * W) - 1;
        // Nothing of the text right of the frame, and a gap before it.
        EXPECT_EQ(ink_of(img, frame + 1, W - 1).right, -1) << c.what;
        const ink k = ink_of(draw({text(c.start, 0.85, title), rect_item{c.panel, fill{}, white()}}));
        EXPECT_LE(k.right, frame - 3) << c.what;
        EXPECT_GE(k.right, frame - 8) << c.what;
        EXPECT_LT(k.left, static_cast<int>(c.start * W)) << c.what;
        EXPECT_GT(k.left, static_cast<int>(c.panel.x1 * W) + 3) << c.what;
        if (c.room) {
            EXPECT_NEAR(k.right - k.left, free_text.right - free_text.left, 1) << c.what;
        } else {
            EXPECT_LT(k.right - k.left, free_text.right - free_text.left - 10) << c.what;
        }
    }
    const rect panel{0.05, 0.1, 0.5, 0.95};

    // A text that starts outside the frame is not its concern (only the page's).
    const ink outside = ink_of(draw({text(0.55, 0.85, "Smooth"), rect_item{panel, fill{}, white()}}));
    const ink free = ink_of(draw({text(0.55, 0.85, "Smooth")}));
    EXPECT_EQ(outside.right, free.right);
}

}  // namespace

// ---- texts that would cover one another ----

namespace collide {

std::vector<text_item> texts_of(const display_list& l) {
    std::vector<text_item> out;
    for (const auto& it : l.items)
        if (const auto* t = std::get_if<text_item>(&it)) out.push_back(*t);
    return out;
}

bool apart(const text_box& a, const text_box& b) { return a.x2 <= b.x1 || b.x2 <= a.x1 || a.y2 <= b.y1 || b.y2 <= a.y1; }

text_item small(double x, double y, const std::string& s, int align = 0, int valign = 0) {
    text_item t = text(x, y, s, align);
    t.cell_width = 0.02;
    t.cell_height = 0.06;  // 12 pixels of 200
    t.valign = valign;
    return t;
}

TEST(TextFit, ALaterTextMovesClearOfAnEarlierOneItWouldCover) {
    struct {
        std::vector<text_item> items;
        const char* what;
    } cases[] = {
        // Two blocks whose first lines meet: the later block goes down, together.
        {{small(0.05, 0.8, "Synthetic example, four-layer earth"), small(0.05, 0.8 - 0.06, "Line 10"),
          small(0.3, 0.8, "In-Loop TEM Data"), small(0.3, 0.8 - 0.06, "Data from line10.ivx")},
         "a block of lines"},
        // Axis numbers on a vertical axis closer than their height.
        {{small(0.1, 0.30, "0", 1, 2), small(0.1, 0.33, "0.1", 1, 2), small(0.1, 0.5, "1", 1, 2)}, "tick numbers"},
    };
    for (const auto& c : cases) {
        display_list l;
        for (const auto& t : c.items) l.add(t);
        const auto fitted = texts_of(fit_texts(l, W, H));
        ASSERT_EQ(fitted.size(), c.items.size()) << c.what;  // nothing left out
        for (size_t i = 0; i < fitted.size(); ++i) {
            EXPECT_EQ(fitted[i].text, c.items[i].text) << c.what;
            EXPECT_DOUBLE_EQ(fitted[i].cell_width, c.items[i].cell_width) << c.what;  // not squeezed
            for (size_t j = 0; j < i; ++j)
                EXPECT_TRUE(apart(ink_box(fitted[i], W, H), ink_box(fitted[j], W, H))) << c.what << ": " << i << ", " << j;
        }
        // The first of each pair keeps its place; what moves moves across its line only.
        EXPECT_DOUBLE_EQ(fitted[0].at.y, c.items[0].at.y) << c.what;
        for (size_t i = 0; i < fitted.size(); ++i) EXPECT_DOUBLE_EQ(fitted[i].at.x, c.items[i].at.x) << c.what;
    }
    // The block went down with its first line; the tick number went up, a little.
    display_list blocks;
    for (const auto& t : cases[0].items) blocks.add(t);
    const auto b = texts_of(fit_texts(blocks, W, H));
    EXPECT_LT(b[2].at.y, 0.8);
    EXPECT_NEAR(b[2].at.y - b[3].at.y, 0.06, 0.011);
    display_list ticks;
    for (const auto& t : cases[1].items) ticks.add(t);
    const auto k = texts_of(fit_texts(ticks, W, H));
    EXPECT_GT(k[1].at.y, 0.33);
    EXPECT_LT(k[1].at.y, 0.33 + 0.06);
    EXPECT_DOUBLE_EQ(k[2].at.y, 0.5);
}

TEST(TextFit, NumbersEndToEndKeepASpaceBetweenThem) {
    // Axis numbers turned to read upwards, as on a value axis whose ticks
    // crowd about zero: the second starts two pixels after the first ends,
    // which reads as one number. It moves across, or keeps a space's width.
    for (double angle : {0.0, 90.0}) {
        text_item first = small(0.5, 0.3, "0.01", 0, 2);
        first.angle = angle;
        const text_box a = ink_box(first, W, H);
        text_item second = first;
        second.text = "-0.01";
        const text_box b0 = ink_box(second, W, H);
        // Along the reading direction, just past the first's ink.
        if (angle == 0) {
            second.at.x += (a.x2 + 2 - b0.x1) / W;
        } else {
            second.at.y += (b0.y2 - (a.y1 - 2)) / H;
        }
        display_list l;
        l.add(first);
        l.add(second);
        const auto fitted = texts_of(fit_texts(l, W, H));
        ASSERT_EQ(fitted.size(), 2u) << angle;
        const text_box p = ink_box(fitted[0], W, H), q = ink_box(fitted[1], W, H);
        const double height = angle == 0 ? a.y2 - a.y1 : a.x2 - a.x1;  // across the reading direction
        const bool across = angle == 0 ? (q.y2 <= p.y1 || p.y2 <= q.y1) : (q.x2 <= p.x1 || p.x2 <= q.x1);
        const double along = angle == 0 ? q.x1 - p.x2 : p.y1 - q.y2;
        EXPECT_TRUE(across || along >= 0.3 * height) << angle << ": " << along << " of " << height;
    }
}

TEST(TextFit, WithoutRoomNearbyALaterTextIsShortenedOrLeftOut) {
    // A long line with texts above and below it: the one over its end can
    // only shorten itself to stand before it.
    display_list l;
    l.add(small(0.05, 0.58, "above above above above above above above"));
    l.add(small(0.05, 0.42, "below below below below below below below"));
    l.add(small(0.5, 0.5, "Rx.Stn 300"));
    l.add(small(0.05, 0.5, "Minimization Residual 0.446"));
    const auto fitted = texts_of(fit_texts(l, W, H));
    ASSERT_EQ(fitted.size(), 4u);
    EXPECT_EQ(fitted[3].text.substr(fitted[3].text.size() - 3), "...");
    EXPECT_DOUBLE_EQ(fitted[3].at.y, 0.5);
    EXPECT_TRUE(apart(ink_box(fitted[3], W, H), ink_box(fitted[2], W, H)));

    // Hemmed in all round, with nothing of it before the text it would
    // cover: left out.
    display_list full;
    full.add(small(0.05, 0.58, "above above above above above above above"));
    full.add(small(0.05, 0.42, "below below below below below below below"));
    full.add(small(0.02, 0.5, "Rx.Stn 300 Rx.Stn 300 Rx.Stn 300 Rx.Stn 300"));
    full.add(small(0.03, 0.5, "Minimization Residual 0.446"));
    EXPECT_EQ(texts_of(fit_texts(full, W, H)).size(), 3u);
}

TEST(TextFit, MarksOnAPlotAndRepeatedTextsStayWhereTheyArePut) {
    // Letters at data points inside a plot's frame may touch one another;
    // a label drawn twice at one place is drawn there both times.
    display_list l;
    l.add(rect_item{{0.1, 0.1, 0.6, 0.9}, fill{}, pen{}});
    l.add(small(0.3, 0.5, "Z", 1, 2));
    l.add(small(0.305, 0.51, "Z", 1, 2));
    l.add(small(0.7, 0.5, "Station 100"));
    l.add(small(0.7, 0.5, "Station 100"));
    const auto fitted = texts_of(fit_texts(l, W, H));
    ASSERT_EQ(fitted.size(), 4u);
    EXPECT_DOUBLE_EQ(fitted[1].at.x, 0.305);
    EXPECT_DOUBLE_EQ(fitted[1].at.y, 0.51);
    EXPECT_DOUBLE_EQ(fitted[3].at.y, fitted[2].at.y);
    EXPECT_DOUBLE_EQ(fitted[3].at.y, 0.5);
}

TEST(TextFit, APageNarrowerThanItsSurfaceIsNoPlotItsTitlesMark) {
    // A page drawn in a window of another shape: its border well inside the
    // surface, a section's frame in it. The title centred over the section
    // is no mark: the gloss drawn beside it after it moves clear, while the
    // letters on the section still stay put.
    display_list l;
    l.add(rect_item{{0.2, 0.02, 0.8, 0.98}, fill{}, pen{}});
    l.add(rect_item{{0.25, 0.1, 0.45, 0.5}, fill{}, pen{}});
    l.add(small(0.4, 0.7, "Four-layer earth", 1, 2));
    l.add(small(0.5, 0.7, "Area = 100 m^2", 0, 2));
    l.add(small(0.3, 0.3, "Z", 1, 2));
    l.add(small(0.305, 0.31, "Z", 1, 2));
    const auto fitted = texts_of(fit_texts(l, W, H));
    ASSERT_EQ(fitted.size(), 4u);
    EXPECT_EQ(fitted[1].text, "Area = 100 m^2");
    EXPECT_TRUE(apart(ink_box(fitted[0], W, H), ink_box(fitted[1], W, H)));
    EXPECT_DOUBLE_EQ(fitted[3].at.x, 0.305);
    EXPECT_DOUBLE_EQ(fitted[3].at.y, 0.31);
}

}  // namespace collide
