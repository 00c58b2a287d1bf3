/*
 * Turns a percentage into red, green and blue by finding the two table points around it and
 * interpolating each channel between them.
 */
#include "sections/section_colours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sections {

// The built-in five-point table (blue, cyan, green, yellow, red), linear
// between its points, until the shared colour-fill table is linked.
void cft_get(float p, int32_t& red, int32_t& green, int32_t& blue) {
    static constexpr std::array<std::array<float, 4>, 5> kTable = {{{0.0f, 0.0f, 0.0f, 255.0f},
                                                                    {25.0f, 0.0f, 255.0f, 255.0f},
                                                                    {50.0f, 0.0f, 255.0f, 0.0f},
                                                                    {75.0f, 255.0f, 255.0f, 0.0f},
                                                                    {100.0f, 255.0f, 0.0f, 0.0f}}};
    // Only NaN differs from itself; clamp would let it through, so it takes the colour of 0.
    if (!(p == p)) p = 0.0f;
    p = std::clamp(p, 0.0f, 100.0f);
    // The search stops at the last pair. For p = 60 it ends at k = 3, so t = 0.4 and the colour is
    // 102, 255, 0.
    std::size_t k = 1;
    while (k + 1 < kTable.size() && p > kTable[k][0]) ++k;
    const auto& a = kTable[k - 1];
    const auto& b = kTable[k];
    const float t = (p - a[0]) / (b[0] - a[0]);
    auto mix = [&](std::size_t c) { return static_cast<int32_t>(std::lround(a[c] + t * (b[c] - a[c]))); };
    red = mix(1);
    green = mix(2);
    blue = mix(3);
}

}  // namespace sections
