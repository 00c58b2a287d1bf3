// Where a picture differs from its white background (the box of its ink),
// for tests that look at what the raster renderer drew.
#pragma once

#include <algorithm>

#include "kit/render/raster.h"

namespace kit_test {

struct ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // pixels; right < left: no ink
    bool empty() const { return right < left; }
};

// Within columns x1..x2 (x2 < 0: to the right edge).
inline ink ink_of(const kit::render::image& img, int x1 = 0, int x2 = -1) {
    ink k;
    if (x2 < 0) x2 = img.width - 1;
    for (int y = 0; y < img.height; ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, img.width - 1); ++x)
            if ((img.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
            }
    return k;
}

}  // namespace kit_test
