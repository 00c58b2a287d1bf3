// The colour of a percentage of the colour scale, for every drawing of the
// section program: the colour-fill table's lookup.
#pragma once

#include <cstdint>

namespace sections {

// Red, green and blue 0..255 of percentage p (0..100).
void cft_get(float p, int32_t& red, int32_t& green, int32_t& blue);

}  // namespace sections
