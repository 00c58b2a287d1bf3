// The two services of the review plots the section program uses: the colour
// of a percentage of the colour scale (the colour-fill table's lookup) and
// the rubber-band zoom box.
#pragma once

#include <cstdint>

namespace sections {

// Red, green and blue 0..255 of percentage p (0..100).
void cft_get(float p, int32_t& red, int32_t& green, int32_t& blue);

// A box dragged with the mouse in the current window, in graphics units,
// ordered (x1 < x2, y1 < y2) and held to the current units; status 1 on
// Escape, a close request, or a box no more than one pixel wide or high.
void zoom_mouse_box(int32_t cursor, float& x1, float& y1, float& x2, float& y2, int32_t& status);

}  // namespace sections
