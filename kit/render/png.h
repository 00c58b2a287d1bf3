// PNG writer of our own (zlib deflate, CRC-32 from zlib): 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/render/raster.h"

namespace kit::render {

// With pixels_per_metre > 0 a pHYs chunk records the resolution.
std::vector<uint8_t> encode_png(const image& img, double pixels_per_metre = 0);
// Writes through a temporary file renamed over the target; false on failure.
bool write_png(const std::string& path, const image& img, double pixels_per_metre = 0);

}  // namespace kit::render
