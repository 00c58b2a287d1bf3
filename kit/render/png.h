// PNG writer of our own (zlib deflate, CRC-32 from zlib): 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/render/raster.h"

namespace kit::render {

std::vector<uint8_t> encode_png(const image& img);
// Writes through a temporary file renamed over the target; false on failure.
bool write_png(const std::string& path, const image& img);

}  // namespace kit::render
