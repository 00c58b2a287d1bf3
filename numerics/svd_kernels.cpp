/*
 * Swaps, adds, scales, rotates and sums strided vectors of 4-byte reals. The loops run small
 * lambdas over span indices from walk1 or walk2, which start where first_index says, so a negative
 * increment runs back from the far end. snrm2 first takes its scale from samax. No state is kept
 * between calls, and lengths are checked by assert alone, so callers must pass arrays long enough
 * for the walk.
 */
#include "numerics/svd_math.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace svd_math {

namespace {

// Span index of element 1 of a strided walk of n elements.
inline std::size_t first_index(int32_t n, int32_t inc) {
    // Four elements with inc = -2 start at index 3 * 2 = 6 and visit 6, 4, 2, 0. n must be at
    // least 1 here, or the unsigned n - 1 wraps; inc is widened before its sign is changed so that
    // the lowest int32_t also fits.
    return inc < 0 ? static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(-(int64_t)inc) : 0;
}

// Every walked position must exist in the caller's array (checked in
// debug builds only).
[[maybe_unused]] inline bool walk_fits(int32_t n, int32_t inc, std::size_t size) {
    if (n <= 0) return true;
    const auto step = static_cast<std::size_t>(std::llabs(inc));
    return static_cast<std::size_t>(n - 1) * step < size;
}

// Calls f(ix, iy) with the span indices of element k of both walks, k = 1..n.
template <class F>
inline void walk2(int32_t n, int32_t incx, int32_t incy, F&& f) {
    if (incx == 1 && incy == 1) {
        for (int32_t k = 0; k < n; ++k) f(static_cast<std::size_t>(k), static_cast<std::size_t>(k));
        return;
    }
    auto ix = static_cast<int64_t>(first_index(n, incx));
    auto iy = static_cast<int64_t>(first_index(n, incy));
    for (int32_t k = 0; k < n; ++k) {
        f(static_cast<std::size_t>(ix), static_cast<std::size_t>(iy));
        ix += incx;
        iy += incy;
    }
}

template <class F>
inline void walk1(int32_t n, int32_t incx, F&& f) {
    auto ix = static_cast<int64_t>(first_index(n, incx));
    for (int32_t k = 0; k < n; ++k) {
        f(static_cast<std::size_t>(ix));
        ix += incx;
    }
}

}  // namespace

void sswap(int32_t n, std::span<float> x, int32_t incx, std::span<float> y, int32_t incy) {
    if (n <= 0) return;
    assert(walk_fits(n, incx, x.size()) && walk_fits(n, incy, y.size()));
    walk2(n, incx, incy, [&](std::size_t ix, std::size_t iy) {
        const float t = x[ix];
        x[ix] = y[iy];
        y[iy] = t;
    });
}

void saxpy(int32_t n, float sa, std::span<const float> x, int32_t incx, std::span<float> y,
           int32_t incy) {
    // With sa zero y is left alone, so an infinity or NaN in x does not reach it, as adding 0 * x
    // would let it.
    if (n <= 0 || sa == 0.0f) return;
    assert(walk_fits(n, incx, x.size()) && walk_fits(n, incy, y.size()));
    walk2(n, incx, incy, [&](std::size_t ix, std::size_t iy) {
        const float t = sa * x[ix];
        y[iy] = y[iy] + t;
    });
}

void sscal(int32_t n, float sa, std::span<float> x, int32_t incx) {
    if (n <= 0) return;
    assert(walk_fits(n, incx, x.size()));
    walk1(n, incx, [&](std::size_t ix) { x[ix] = sa * x[ix]; });
}

void srotg(float& a, float& b, float& c, float& s) {
    const float roe = std::fabs(a) > std::fabs(b) ? a : b;
    // Dividing by the sum of magnitudes keeps the squares in range. For a = 3, b = 4 the scale is
    // 7, r = 5, c = 0.6 and s = 0.8; r takes the sign of the larger input, and of b on a tie.
    const float scale = std::fabs(a) + std::fabs(b);
    float r;
    float w;
    if (scale == 0.0f) {
        c = 1.0f;
        s = 0.0f;
        r = 0.0f;
    } else {
        const float as = a / scale;
        const float bs = b / scale;
        r = scale * std::sqrt(as * as + bs * bs);
        if (roe < 0.0f) r = -r;
        c = a / r;
        s = b / r;
    }
    // Comparing |c| with s itself (not |s|) gives the reconstruction value of
    // the reference BLAS everywhere but at a near tie of |a| and |b|.
    if (std::fabs(c) > 0.0f && std::fabs(c) <= s) {
        w = 1.0f / c;
    } else {
        w = s;
    }
    a = r;
    b = w;
}

void srot(int32_t n, std::span<float> x, int32_t incx, std::span<float> y, int32_t incy, float c,
          float s) {
    if (n <= 0) return;
    assert(walk_fits(n, incx, x.size()) && walk_fits(n, incy, y.size()));
    walk2(n, incx, incy, [&](std::size_t ix, std::size_t iy) {
        // The new x waits in t because the line for y still needs the old one.
        const float t = c * x[ix] + s * y[iy];
        y[iy] = c * y[iy] - s * x[ix];
        x[ix] = t;
    });
}

float sdot(int32_t n, std::span<const float> x, int32_t incx, std::span<const float> y,
           int32_t incy) {
    float sum = 0.0f;
    if (n <= 0) return sum;
    assert(walk_fits(n, incx, x.size()) && walk_fits(n, incy, y.size()));
    walk2(n, incx, incy, [&](std::size_t ix, std::size_t iy) {
        const float t = x[ix] * y[iy];
        sum = sum + t;
    });
    return sum;
}

float samax(int32_t n, std::span<const float> x, int32_t incx) {
    if (n < 1) return 0.0f;
    if (n == 1) {
        assert(!x.empty());
        return std::fabs(x[0]);
    }
    assert(walk_fits(n, incx, x.size()));
    bool first = true;
    float amax = 0.0f;
    walk1(n, incx, [&](std::size_t ix) {
        const float t = std::fabs(x[ix]);
        if (first) {
            amax = t;
            first = false;
        } else if (t > amax) {
            amax = t;
        }
    });
    return amax;
}

float snrm2(int32_t n, std::span<const float> x, int32_t incx) {
    if (n <= 0) return 0.0f;
    const float a = samax(n, x, incx);
    if (a == 0.0f) return 0.0f;
    float sum = 0.0f;
    walk1(n, incx, [&](std::size_t ix) {
        // The ratios are at most 1 in magnitude, so their squares cannot overflow. For 3 and 4
        // they are 0.75 and 1, the sum is 1.5625, and 4 * 1.25 = 5.
        const float t = x[ix] / a;
        sum = sum + t * t;
    });
    return a * std::sqrt(sum);
}

}  // namespace svd_math
