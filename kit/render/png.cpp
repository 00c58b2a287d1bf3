/*
 * Turns rows of colours into a PNG byte stream and hands it to a sink piece by piece. The
 * constructor sends the signature and header chunks, add_rows() filters and deflates each row, and
 * finish() flushes the stream and closes the file, so the calls must come in that order. All of
 * them share one state, whose ok flag stays false after the first failure. The free functions at
 * the end drive the encoder, either from an image in memory or from strips painted one after
 * another.
 */
#include "kit/render/png.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace kit::render {

namespace {

// High byte first, as PNG stores its numbers: 800 goes out as 0, 0, 3, 32.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// A chunk: length, type, data, CRC of type and data.
bool chunk(const byte_sink& sink, const char type[4], const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    put32(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head.data() + 4, 4);
    // An empty chunk must skip this call: crc32() given a null pointer returns its starting value
    // and would lose the checksum of the type.
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<uint8_t> tail;
    put32(tail, static_cast<uint32_t>(crc));
    return sink(head.data(), head.size()) && (size == 0 || sink(data, size)) && sink(tail.data(), tail.size());
}

// Compressed bytes gathered into IDAT chunks of this size.
constexpr size_t kChunk = size_t{1} << 18;

}  // namespace

// Stays in one place on the heap, since zlib keeps a pointer back to its z_stream. How full the
// out buffer is follows from z.avail_out alone: kChunk - avail_out bytes wait to be sent.
struct png_encoder::state {
    byte_sink sink;
    int width = 0, height = 0, rows_done = 0;
    z_stream z{};
    bool z_open = false, ok = true;
    std::vector<uint8_t> row, out;

    // Deflates what is pending with the given flush; full IDAT chunks go out.
    bool pump(int flush) {
        for (;;) {
            z.next_out = out.data() + (kChunk - z.avail_out);
            const int r = deflate(&z, flush);
            // Z_BUF_ERROR only means that no progress was possible, as when a chunk was just
            // emptied and no input is left; the test at the loop's end then decides.
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return ok = false;
            if (z.avail_out == 0) {
                if (!chunk(sink, "IDAT", out.data(), kChunk)) return ok = false;
                z.avail_out = static_cast<uInt>(kChunk);
                continue;
            }
            // Without a flush the work is done once the input is taken, though zlib may still hold
            // output back; with Z_FINISH only the end of the stream counts.
            if (flush == Z_NO_FLUSH ? z.avail_in == 0 : r == Z_STREAM_END) return true;
        }
    }
};

png_encoder::png_encoder(int width, int height, double pixels_per_metre, byte_sink sink) : s_(std::make_unique<state>()) {
    state& s = *s_;
    s.sink = std::move(sink);
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    std::vector<uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    s.ok = s.sink(head.data(), head.size());
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(s.width));
    put32(ihdr, static_cast<uint32_t>(s.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
    s.ok = s.ok && chunk(s.sink, "IHDR", ihdr.data(), ihdr.size());
    if (pixels_per_metre > 0) {  // the resolution, the same across and down
        std::vector<uint8_t> phys;
        // 300 dots per inch is 11811.02 pixels per metre, stored as 11811.
        const auto ppm = static_cast<uint32_t>(std::lround(pixels_per_metre));
        put32(phys, ppm);
        put32(phys, ppm);
        phys.push_back(1);  // unit: the metre
        s.ok = s.ok && chunk(s.sink, "pHYs", phys.data(), phys.size());
    }
    s.z_open = deflateInit(&s.z, 6) == Z_OK;
    s.ok = s.ok && s.z_open;
    // One filter byte, then three bytes a pixel: a width of 2 needs 7 bytes.
    s.row.resize(static_cast<size_t>(s.width) * 3 + 1);
    s.out.resize(kChunk);
    s.z.next_out = s.out.data();
    s.z.avail_out = static_cast<uInt>(kChunk);
}

png_encoder::~png_encoder() {
    if (s_->z_open) deflateEnd(&s_->z);
}

bool png_encoder::add_rows(const rgb* pixels, int rows) {
    state& s = *s_;
    // rows_done runs on across calls, and rows past the height are ignored.
    for (int r = 0; r < rows && s.ok && s.rows_done < s.height; ++r, ++s.rows_done) {
        // Each row with the Sub filter: plots are mostly runs of one colour.
        const rgb* line = pixels + static_cast<size_t>(r) * s.width;
        uint8_t* to = s.row.data();
        *to++ = 1;
        uint8_t prev[3] = {0, 0, 0};
        for (int x = 0; x < s.width; ++x) {
            const uint8_t px[3] = {static_cast<uint8_t>(red_of(line[x])), static_cast<uint8_t>(green_of(line[x])),
                                   static_cast<uint8_t>(blue_of(line[x]))};
            // Differences wrap modulo 256, which the reader undoes by adding: 250 followed by 5
            // stores 11, and 250 + 11 gives 5 again. Two pixels of 10, 20, 30 become 10, 20, 30,
            // 0, 0, 0.
            for (int k = 0; k < 3; ++k) {
                *to++ = static_cast<uint8_t>(px[k] - prev[k]);
                prev[k] = px[k];
            }
        }
        s.z.next_in = s.row.data();
        s.z.avail_in = static_cast<uInt>(s.row.size());
        // On success the whole row has been consumed, so its buffer can be refilled; a failure
        // shows in ok, which ends the loop.
        s.pump(Z_NO_FLUSH);
    }
    return s.ok;
}

bool png_encoder::finish() {
    state& s = *s_;
    // Too few rows is a failure, since the header has already promised the height.
    if (!s.ok || s.rows_done != s.height) return s.ok = false;
    s.z.avail_in = 0;
    if (!s.pump(Z_FINISH)) return false;
    // pump() sends full chunks only, so the last partial one is left to send here; it is empty
    // when the stream ended exactly on a chunk boundary.
    const size_t pending = kChunk - s.z.avail_out;
    if (pending > 0 && !chunk(s.sink, "IDAT", s.out.data(), pending)) return s.ok = false;
    return s.ok = chunk(s.sink, "IEND", nullptr, 0);
}

std::vector<uint8_t> encode_png(const image& img, double pixels_per_metre) {
    std::vector<uint8_t> out;
    png_encoder e(img.width, img.height, pixels_per_metre, [&](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + size);
        return true;
    });
    // An empty result stands for failure, which write_png() relies on to leave the file unwritten.
    // An image of height 0 ends here too, as the encoder expects at least one row.
    if (!e.add_rows(img.pixels.data(), img.height) || !e.finish()) return {};
    return out;
}

bool write_png(const std::string& path, const image& img, double pixels_per_metre) {
    const auto bytes = encode_png(img, pixels_per_metre);
    return !bytes.empty() && write_file(path, bytes.data(), bytes.size());
}

bool write_png_page(const std::string& path, const display_list& list, int width, int height, double pixels_per_metre,
                    size_t strip_bytes) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // No file is started when the page cannot be painted (errno says why).
    if (int os_error = 0; !painting_threads_ready(os_error)) {
        errno = os_error;
        return false;
    }
    // At least one row, even if it exceeds strip_bytes, and at most the page. With 4-byte colours,
    // 32 MiB and a width of 4000 give 2097 rows.
    const int strip = static_cast<int>(
        std::clamp<size_t>(strip_bytes / (static_cast<size_t>(width) * sizeof(rgb)), 1, static_cast<size_t>(height)));
    return write_file_streamed(path, [&](const byte_sink& sink) {
        png_encoder e(width, height, pixels_per_metre, sink);
        std::vector<rgb> rows;
        for (int y0 = 0; y0 < height; y0 += strip) {
            // The last strip may be shorter; the vector is reused from strip to strip, and its
            // size tells how many rows were painted.
            rasterise_rows(list, width, height, y0, std::min(strip, height - y0), rows);
            if (!e.add_rows(rows.data(), static_cast<int>(rows.size() / static_cast<size_t>(width)))) return false;
        }
        return e.finish();
    });
}

}  // namespace kit::render
