// Where the texts of a display list stand on a surface of a given pixel
// size. Texts keep the positions the program gave wherever they can; where
// those positions make trouble at this size the later text gives way:
//
// - a text that would run off the page is narrowed about its anchor (an
//   axis number at the end of its axis stays at its tick);
// - a text that starts inside a frame (a plot's border) and reads past the
//   frame's far side moves back towards the frame's near side, and is
//   narrowed only when the frame is too narrow for it;
// - a text that would cover an earlier one, or follow it along its line
//   closer than about a space, moves clear of it across its reading
//   direction (a line of a block goes down a line, a tick number a few
//   pixels up), by at most a few text heights; where there is no room
//   so near, it is shortened (its end replaced by "..."), and where even
//   that does not clear it, it is left out rather than drawn over the other.
//
// Marks on a plot (texts centred on a point inside a plot's frame, such as
// a letter at each data point) and exclusive-or texts stay exactly where
// they were put and are not obstacles. A text drawn again where the same
// text already stands goes to the same place.
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QFont>

#include "kit/render/display_list.h"

namespace kit::render {

struct text_box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // pixels, y downwards
};

// The list as drawn at width x height pixels: texts moved, narrowed,
// shortened or left out as above; every other item unchanged.
display_list fit_texts(const display_list& list, int width, int height);

// How a text is drawn on a surface: its font (pixel size set), the
// horizontal scale of its glyphs (from its cell width), its anchor in
// pixels, the drawing point's offset from the anchor and the ink rectangle
// about the anchor (text units, y downwards, before the horizontal scale
// and the turn by `angle` degrees anticlockwise).
struct text_shape {
    QFont font;
    double sx = 1;
    QPointF anchor, offset;
    QRectF ink;
    double angle = 0;
};
text_shape shape_of(const text_item& t, int width, int height);

// The box a text's glyphs cover when drawn as it stands on a surface of
// width x height pixels (its ink, before any fitting).
text_box ink_box(const text_item& t, int width, int height);

}  // namespace kit::render
