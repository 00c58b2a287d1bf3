#include "sections/pn_intrp.h"

#include <cmath>

#include "common/log_file.h"

namespace sections::pn_intrp {

void hunt_bracket(int32_t n, std::span<const float> t, float x, int32_t& j) {
    if (n <= 1) {
        j = n;
        return;
    }
    const bool asc = t[static_cast<std::size_t>(n - 1)] >= t[0];
    auto before = [&](float a) { return asc ? x < a : x > a; };  // x lies before a
    if (before(t[0])) {
        j = 0;
        return;
    }
    if (!before(t[static_cast<std::size_t>(n - 1)])) {
        j = n;
        return;
    }
    int32_t lo = 1, hi = n;  // t(lo) not after x, x before t(hi)
    if (j >= 1 && j < n && !before(t[static_cast<std::size_t>(j - 1)]) && before(t[static_cast<std::size_t>(j)])) return;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (before(t[static_cast<std::size_t>(mid - 1)])) hi = mid;
        else lo = mid;
    }
    j = lo;
}

namespace {

int32_t jlast = 1;

float interpolate(int32_t n, std::span<const float> xa, std::span<const float> ya, float x, bool bHold,
                  const char* sError) {
    if (n < 1) {
        log_file::sError[0] = sError;
        log_file::logerr(1);
        return 0.0f;
    }
    if (n == 1) return ya[0];
    int32_t j = jlast;
    hunt_bracket(n, xa, x, j);
    jlast = j;
    if (bHold) {
        if (j <= 0) return ya[0];
        if (j >= n) return ya[static_cast<std::size_t>(n - 1)];
    }
    const int32_t k = j <= 0 ? 1 : j >= n ? n - 1 : j;
    const float x1 = xa[static_cast<std::size_t>(k - 1)], x2 = xa[static_cast<std::size_t>(k)];
    const float y1 = ya[static_cast<std::size_t>(k - 1)], y2 = ya[static_cast<std::size_t>(k)];
    if (std::fabs(x2 - x1) < 1.0e-20f) return 0.5f * (y1 + y2);
    return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace

float p1intrp1(int32_t n, std::span<const float> xa, std::span<const float> ya, float x) {
    return interpolate(n, xa, ya, x, false, "P1Intrp1.ERROR: NP<1, no tabulated values to interpolate.");
}

float p1intrp0(int32_t n, std::span<const float> xa, std::span<const float> ya, float x) {
    return interpolate(n, xa, ya, x, true, "P1Intrp0.ERROR: NP<1, no tabulated values to interpolate");
}

}  // namespace sections::pn_intrp
