// Geosoft binary grids. The header is a zeroed 512-byte block with the
// listed fields put at their offsets; values follow row by row.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "sections/gs_plot.h"
#include "sections/section_util.h"

namespace gs_plot {

namespace {

// Turns a section grid into a Geosoft binary grid of 4-byte reals or 2-byte scaled codes. Both
// exports follow the same path: prepare measures the grid and clamps it in place, the header
// function fills a string with 512 bytes, the values function appends the cells, and finish writes
// the string out in one go. The order matters, because the header needs the statistics and
// replaces whatever the string held. A cell counts as set only when it is above kSetAbove; the
// rest are blanks, left out of the statistics and untouched by the clamp.
constexpr float kSetAbove = missing_value::FSET_ABOVE;

// Stores v little-endian at byte off. The string grows with zero bytes when it is too short, so an
// offset equal to out.size() appends, while a smaller one overwrites. Copying through memcpy lets
// a double start at an offset such as 20, which need not suit its alignment.
template <class T>
void put(std::string& out, std::size_t off, T v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof v);
    if (out.size() < off + sizeof v) out.resize(off + sizeof v, '\0');
    std::memcpy(out.data() + off, b, sizeof v);
}

// vmax starts at the threshold that a set cell must exceed, so the first one replaces it. With no
// set cell, count stays 0 and mean stays missing.
struct stats {
    int32_t count = 0;
    float vmin = 1.0e32f, vmax = missing_value::FSET_ABOVE, mean = missing_value::FMISSING;
};

// Steps 1 to 5 shared by both grids: the log lines, statistics and clamp.
bool prepare(sections::store& S, std::string_view sFile, int32_t itrn, int32_t nx, int32_t ny, std::span<float> FZG, stats& s) {
    if (nx < 1 || ny < 1) return false;
    sections::export_log(S, "Writing data to Geosoft grid file");
    sections::export_log(S, "", std::string(str_util::trim_right(sFile)), {}, sections::export_path::whole);
    // Widened before the multiplication, so that a large grid does not overflow 32 bits; FZG must
    // hold at least n values.
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k)
        if (FZG[k] > kSetAbove) {
            s.vmin = std::min(s.vmin, FZG[k]);
            s.vmax = std::max(s.vmax, FZG[k]);
            sum += FZG[k];
            ++s.count;
        }
    // The mean comes from the values before the clamp: with itrn 1, cells 10 and 40 give a mean of
    // 25, although the 40 is then stored as 32.
    if (s.count > 0) s.mean = sum / static_cast<float>(s.count);
    const bool log = itrn == 1 || itrn == 2;
    s.vmin = std::max(s.vmin, log ? -32.0f : missing_value::FSET_ABOVE);
    s.vmax = std::min(s.vmax, log ? 32.0f : 1.0e32f);
    for (std::size_t k = 0; k < n; ++k)
        if (FZG[k] > kSetAbove) {
            if (FZG[k] < s.vmin) FZG[k] = s.vmin;
            if (FZG[k] > s.vmax) FZG[k] = s.vmax;
        }
    return true;
}

// The fields both headers share; the statistics are each variant's own.
std::string header(int32_t bytes, int32_t kind, float rotation, float x0, float y0, float dx, float dy, int32_t nx,
                   int32_t ny, int32_t count, double base, double mult) {
    std::string h(512, '\0');
    put(h, 0, bytes);
    put(h, 4, kind);
    put(h, 8, nx);
    put(h, 12, ny);
    put(h, 16, int32_t{1});
    put(h, 20, static_cast<double>(dx));
    put(h, 28, static_cast<double>(dy));
    put(h, 36, static_cast<double>(x0));
    put(h, 44, static_cast<double>(y0));
    put(h, 52, static_cast<double>(-rotation));
    put(h, 60, base);
    put(h, 68, mult);
    put(h, 156, count);
    return h;
}

void finish(sections::store& S, std::string_view sFile, const std::string& out, int32_t& status) {
    const std::string path(str_util::trim_right(sFile));
    if (sections::put_export_file(S, path, out, "ERROR in opening") != 0) status = 2;
}

int32_t nint(float v) { return static_cast<int32_t>(std::lround(v)); }

// The 2-byte code of a value: (v - base) * mult rounded, the blank code for
// a blank cell or one whose code does not fit.
int16_t code_i2(float v, float base, float mult) {
    if (!(v > kSetAbove)) return -32767;
    // The size is tested before the narrowing, so the cast to 16 bits cannot overflow. A NaN has
    // already failed the comparison above and become blank.
    const float q = (v - base) * mult;
    return std::fabs(q) <= 32767.0f ? static_cast<int16_t>(nint(q)) : int16_t{-32767};
}

}  // namespace

void gs_put_grdr4_header(float rotation, float x0, float y0, float dx, float dy, int32_t nx, int32_t ny,
                         int32_t count, float mean, float vmin, float vmax, std::string& out) {
    out = header(4, 2, rotation, x0, y0, dx, dy, nx, ny, count, 0.0, 1.0);
    put(out, 160, vmin);
    put(out, 164, vmax);
    put(out, 168, mean);
    put(out, 172, mean);
}

void gs_put_grdi2_header(float rotation, float x0, float y0, float dx, float dy, int32_t nx, int32_t ny,
                         int32_t count, float mean, float vmin, float vmax, float base, float mult,
                         std::string& out) {
    out = header(2, 1, rotation, x0, y0, dx, dy, nx, ny, count, base, mult);
    // With no set cell the extremes are only starting values, so the blank code goes out instead
    // of a scaled one. These fields take 32 bits although the cells take 16.
    auto stat = [&](float v) { return count > 0 ? static_cast<int32_t>(nint((v - base) * mult)) : int32_t{-32767}; };
    put(out, 160, stat(vmin));
    put(out, 164, stat(vmax));
    put(out, 168, int32_t{-32767});
    put(out, 172, stat(mean));
}

void gs_put_grdr4_values(int32_t nx, int32_t ny, std::span<const float> FZG, std::string& out) {
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    out.reserve(out.size() + 4 * n);
    for (std::size_t k = 0; k < n; ++k) put(out, out.size(), FZG[k]);
}

void gs_put_grdi2_values(int32_t nx, int32_t ny, std::span<const float> FZG, float base, float mult,
                         std::string& out) {
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    out.reserve(out.size() + 2 * n);
    for (std::size_t k = 0; k < n; ++k) put(out, out.size(), code_i2(FZG[k], base, mult));
}

void gs_put_grdr4(sections::store& S, std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status) {
    status = 0;
    stats s;
    if (!prepare(S, sFile, itrn, nx, ny, FZG, s)) {
        status = 1;
        return;
    }
    std::string out;
    // Only y is scaled: with scale 10, a dy of 5 goes out as 50.
    gs_put_grdr4_header(rotation, x0, y0 * scale, dx, dy * scale, nx, ny, s.count, s.mean, s.vmin, s.vmax, out);
    gs_put_grdr4_values(nx, ny, FZG, out);
    finish(S, sFile, out, status);
}

void gs_put_grdi2(sections::store& S, std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status) {
    status = 0;
    stats s;
    if (!prepare(S, sFile, itrn, nx, ny, FZG, s)) {
        status = 1;
        return;
    }
    // For limits 0 and 10, range is 10.01, base 5 and mult about 3273.4, so the ends get codes
    // -16367 and 16367, well clear of the blank code -32767.
    const float range = 1.001f * (s.vmax - s.vmin);
    const float base = (s.vmin + s.vmax) * 0.5f;
    // No range (one value, or no valid cell): every code counts from the base.
    const float mult = range > 0.0f ? 32767.0f / range : 1.0f;
    std::string out;
    gs_put_grdi2_header(rotation, x0, y0 * scale, dx, dy * scale, nx, ny, s.count, s.mean, s.vmin, s.vmax, base,
                        mult, out);
    gs_put_grdi2_values(nx, ny, FZG, base, mult, out);
    finish(S, sFile, out, status);
}

}  // namespace gs_plot
