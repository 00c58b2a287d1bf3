#include "kit/render/png.h"

#include <zlib.h>

#include <cmath>

#include "kit/render/file_out.h"

namespace kit::render {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> encode_png(const image& img, double pixels_per_metre) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(img.width));
    put32(ihdr, static_cast<uint32_t>(img.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
    chunk(out, "IHDR", ihdr);
    if (pixels_per_metre > 0) {  // the resolution, the same across and down
        std::vector<uint8_t> phys;
        const auto ppm = static_cast<uint32_t>(std::lround(pixels_per_metre));
        put32(phys, ppm);
        put32(phys, ppm);
        phys.push_back(1);  // unit: the metre
        chunk(out, "pHYs", phys);
    }

    // Each row with the Sub filter: plots are mostly runs of one colour.
    const size_t row = static_cast<size_t>(img.width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        raw.push_back(1);
        uint8_t prev[3] = {0, 0, 0};
        for (int x = 0; x < img.width; ++x) {
            rgb c = img.at(x, y);
            const uint8_t px[3] = {static_cast<uint8_t>(red_of(c)), static_cast<uint8_t>(green_of(c)),
                                   static_cast<uint8_t>(blue_of(c))};
            for (int k = 0; k < 3; ++k) {
                raw.push_back(static_cast<uint8_t>(px[k] - prev[k]));
                prev[k] = px[k];
            }
        }
    }
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(len);
    if (compress2(z.data(), &len, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    z.resize(len);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool write_png(const std::string& path, const image& img, double pixels_per_metre) {
    const auto bytes = encode_png(img, pixels_per_metre);
    return !bytes.empty() && write_file(path, bytes.data(), bytes.size());
}

}  // namespace kit::render
