// PNG writer of our own (zlib deflate, CRC-32 from zlib): 8-bit RGB. The
// rows are filtered and deflated as they come, so that a page is encoded
// without ever being held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/render/file_out.h"
#include "kit/render/raster.h"

namespace kit::render {

// Encodes an image of width x height row by row into a byte sink: the
// signature and header at once, then IDAT chunks as the compressed stream
// fills them, the end at finish(). With pixels_per_metre > 0 a pHYs chunk
// records the resolution. Every call returns false once the sink refused.
class png_encoder {
public:
    png_encoder(int width, int height, double pixels_per_metre, byte_sink sink);
    ~png_encoder();
    png_encoder(const png_encoder&) = delete;
    png_encoder& operator=(const png_encoder&) = delete;
    // The next rows, top first, width colours each.
    bool add_rows(const rgb* pixels, int rows);
    // After the last row: the rest of the stream and the end chunk.
    bool finish();

private:
    struct state;
    std::unique_ptr<state> s_;
};

// With pixels_per_metre > 0 a pHYs chunk records the resolution.
std::vector<uint8_t> encode_png(const image& img, double pixels_per_metre = 0);
// Writes through a temporary file renamed over the target; false on failure.
bool write_png(const std::string& path, const image& img, double pixels_per_metre = 0);
// Paints a display list on a width x height page and writes it as PNG a
// strip of rows at a time, each strip held in at most about strip_bytes:
// the page's memory stays bounded whatever its size.
bool write_png_page(const std::string& path, const display_list& list, int width, int height, double pixels_per_metre,
                    size_t strip_bytes = size_t{32} << 20);

}  // namespace kit::render
