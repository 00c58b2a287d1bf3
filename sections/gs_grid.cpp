// Geosoft binary grids. The header is a zeroed 512-byte block with the
// listed fields put at their offsets; values follow row by row.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/file_rewrite.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/gs_plot.h"

namespace gs_plot {

namespace {

constexpr float kSetAbove = -9.9e31f;

template <class T>
void put(std::string& out, std::size_t off, T v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof v);
    if (out.size() < off + sizeof v) out.resize(off + sizeof v, '\0');
    std::memcpy(out.data() + off, b, sizeof v);
}

struct stats {
    int32_t count = 0;
    float vmin = 1.0e32f, vmax = -9.9e31f, mean = -1.0e32f;
};

// Steps 1 to 5 shared by both grids: the log lines, statistics and clamp.
bool prepare(std::string_view sFile, int32_t itrn, int32_t nx, int32_t ny, std::span<float> FZG, stats& s) {
    if (nx < 1 || ny < 1) return false;
    log_file::logtext("Writing data to Geosoft grid file");
    log_file::logtext(str_util::trim_right(sFile));
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k)
        if (FZG[k] > kSetAbove) {
            s.vmin = std::min(s.vmin, FZG[k]);
            s.vmax = std::max(s.vmax, FZG[k]);
            sum += FZG[k];
            ++s.count;
        }
    if (s.count > 0) s.mean = sum / static_cast<float>(s.count);
    const bool log = itrn == 1 || itrn == 2;
    s.vmin = std::max(s.vmin, log ? -32.0f : -9.9e31f);
    s.vmax = std::min(s.vmax, log ? 32.0f : 1.0e32f);
    for (std::size_t k = 0; k < n; ++k)
        if (FZG[k] > kSetAbove) {
            if (FZG[k] < s.vmin) FZG[k] = s.vmin;
            if (FZG[k] > s.vmax) FZG[k] = s.vmax;
        }
    return true;
}

std::string header(int32_t bytes, int32_t kind, float rotation, float scale, float dx, float dy, float x0, float y0,
                   int32_t nx, int32_t ny, double base, double mult) {
    std::string h(512, '\0');
    put(h, 0, bytes);
    put(h, 4, kind);
    put(h, 8, nx);
    put(h, 12, ny);
    put(h, 16, int32_t{1});
    put(h, 20, static_cast<double>(dx));
    put(h, 28, static_cast<double>(dy * scale));
    put(h, 36, static_cast<double>(x0));
    put(h, 44, static_cast<double>(y0 * scale));
    put(h, 52, static_cast<double>(-rotation));
    put(h, 60, base);
    put(h, 68, mult);
    return h;
}

void finish(std::string_view sFile, const std::string& out, int32_t& status) {
    const std::string path(str_util::trim_right(sFile));
    std::string sErr;
    if (file_rewrite::rewrite_file(path, out, sErr) != 0) {
        log_file::sError[0] = "ERROR in opening";
        log_file::sError[1] = path;
        log_file::logerr(2);
        status = 2;
    }
}

int32_t nint(float v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

void gs_put_grdr4(std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status) {
    status = 0;
    stats s;
    if (!prepare(sFile, itrn, nx, ny, FZG, s)) {
        status = 1;
        return;
    }
    std::string out = header(4, 2, rotation, scale, dx, dy, x0, y0, nx, ny, 0.0, 1.0);
    put(out, 156, s.count);
    put(out, 160, s.vmin);
    put(out, 164, s.vmax);
    put(out, 168, s.mean);
    put(out, 172, s.mean);
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    out.reserve(512 + 4 * n);
    for (std::size_t k = 0; k < n; ++k) put(out, out.size(), FZG[k]);
    finish(sFile, out, status);
}

void gs_put_grdi2(std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status) {
    status = 0;
    stats s;
    if (!prepare(sFile, itrn, nx, ny, FZG, s)) {
        status = 1;
        return;
    }
    const float range = 1.001f * (s.vmax - s.vmin);
    const float base = (s.vmin + s.vmax) * 0.5f;
    // No range (one value, or no valid cell): every code counts from the base.
    const float mult = range > 0.0f ? 32767.0f / range : 1.0f;
    std::string out = header(2, 1, rotation, scale, dx, dy, x0, y0, nx, ny, base, mult);
    auto code = [&](float v) { return nint((v - base) * mult); };
    put(out, 156, s.count);
    put(out, 160, s.count > 0 ? code(s.vmin) : int32_t{-32767});
    put(out, 164, s.count > 0 ? code(s.vmax) : int32_t{-32767});
    put(out, 168, int32_t{-32767});
    put(out, 172, s.count > 0 ? code(s.mean) : int32_t{-32767});
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    for (std::size_t k = 0; k < n; ++k) {
        int16_t v = -32767;
        if (FZG[k] > kSetAbove) {
            const float q = (FZG[k] - base) * mult;
            if (std::fabs(q) <= 32767.0f) v = static_cast<int16_t>(nint(q));
        }
        put(out, out.size(), v);
    }
    finish(sFile, out, status);
}

}  // namespace gs_plot
