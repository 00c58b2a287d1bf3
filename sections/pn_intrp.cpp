/*
 * Finds the value at x in a table of points in two steps: bracket x between two neighbouring
 * entries, then compute from the points around it. The linear pair goes through interpolate, the
 * parabola pair through p2 and blend2, and both use hunt_bracket for the search. Brackets kept in
 * S.pn_intrp between calls spare the bisection when the next x falls in the same interval. For a
 * table in order they don't alter the result, so calls may switch between tables freely. With n
 * below 1 an error is logged and 0 returned.
 */
#include "sections/pn_intrp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log_file.h"
#include "sections/store.h"

namespace sections::pn_intrp {

void hunt_bracket(int32_t n, std::span<const float> t, float x, int32_t& j) {
    if (n <= 1) {
        j = n;
        return;
    }
    // Only the two ends decide the direction; equal ends count as ascending.
    const bool asc = t[static_cast<std::size_t>(n - 1)] >= t[0];
    auto before = [&](float a) { return asc ? x < a : x > a; };  // x lies before a
    if (before(t[0])) {
        j = 0;
        return;
    }
    // A NaN x also ends here with j = n, because every comparison with it is false.
    if (!before(t[static_cast<std::size_t>(n - 1)])) {
        j = n;
        return;
    }
    int32_t lo = 1, hi = n;  // t(lo) not after x, x before t(hi)
    // The guess is tested only once: if it doesn't bracket x, it is dropped and the whole table is
    // bisected. The range test comes first, so a guess left by a longer table reads nothing out of
    // bounds.
    if (j >= 1 && j < n && !before(t[static_cast<std::size_t>(j - 1)]) && before(t[static_cast<std::size_t>(j)])) return;
    // For 0, 10, 20, 30, 40 and x = 25: mid 3 (20) raises lo to 3, mid 4 (30) lowers hi to 4, so j
    // = 3.
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (before(t[static_cast<std::size_t>(mid - 1)])) hi = mid;
        else lo = mid;
    }
    j = lo;
}

namespace {

float interpolate(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x, bool bHold,
                  const char* sError) {
    if (n < 1) {
        log_file::sError[0] = sError;
        log_file::logerr(1);
        return 0.0f;
    }
    if (n == 1) return ya[0];
    // Both linear routines share this one memory, whatever table they are given.
    int32_t j = S.pn_intrp.jlast;
    hunt_bracket(n, xa, x, j);
    S.pn_intrp.jlast = j;
    if (bHold) {
        if (j <= 0) return ya[0];
        if (j >= n) return ya[static_cast<std::size_t>(n - 1)];
    }
    // Outside the table the nearest end interval is used, and its line extended: with n = 4, j = 0
    // gives k = 1 and j = 4 gives k = 3.
    const int32_t k = j <= 0 ? 1 : j >= n ? n - 1 : j;
    const float x1 = xa[static_cast<std::size_t>(k - 1)], x2 = xa[static_cast<std::size_t>(k)];
    const float y1 = ya[static_cast<std::size_t>(k - 1)], y2 = ya[static_cast<std::size_t>(k)];
    // Two entries at the same place would divide by zero; their mean is returned instead.
    if (std::fabs(x2 - x1) < 1.0e-20f) return 0.5f * (y1 + y2);
    return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace

float p1intrp1(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x) {
    return interpolate(S, n, xa, ya, x, false, "P1Intrp1.ERROR: NP<1, no tabulated values to interpolate.");
}

float p1intrp0(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x) {
    return interpolate(S, n, xa, ya, x, true, "P1Intrp0.ERROR: NP<1, no tabulated values to interpolate");
}

namespace {

// The parabola blend on an ascending table; bExtend selects the straight
// end intervals of p2intrp1.
float blend2(int32_t n, std::span<const float> X, std::span<const float> Y, float x, bool bExtend, int32_t& jmemo) {
    auto xa = [&](int32_t k) { return X[static_cast<std::size_t>(k - 1)]; };
    auto ya = [&](int32_t k) { return Y[static_cast<std::size_t>(k - 1)]; };
    if (n == 1) return ya(1);
    int32_t jlo = 0;
    if (!bExtend) {
        if (x <= xa(1)) return ya(1);
        if (x >= xa(n)) return ya(n);
        jlo = jmemo;
        hunt_bracket(n, X, x, jlo);
        jmemo = jlo;
        if (jlo < 1) return ya(1);
        if (jlo >= n) return ya(n);
    } else if (x <= xa(1)) {
        jlo = 1;
    } else if (x >= xa(n)) {
        jlo = n - 1;
    } else {
        jlo = jmemo;
        hunt_bracket(n, X, x, jlo);
        jmemo = jlo;
        // Keeps j2 inside the table when x is NaN, for which hunt_bracket returns n.
        jlo = std::clamp(jlo, 1, n - 1);
    }
    const int32_t j1 = jlo, j2 = jlo + 1;
    const float h = xa(j2) - xa(j1);
    if (h <= 1.0e-5f) return 0.5f * (ya(j1) + ya(j2));
    float P1 = 0.0f, P2 = 0.0f;
    if (j1 == 1) {
        const float t = (x - xa(1)) / h;
        if (bExtend) {
            P1 = (1.0f - t) * ya(1) + t * ya(2);
            if (x <= xa(1)) return P1;
        } else {
            // No point lies to the left, so a curve flat at xa(1) stands in, joining the held
            // value without a kink. Halfway along, it is 0.75 ya(1) + 0.25 ya(2).
            P1 = ya(1) * (1.0f - t * t) + ya(2) * t * t;
        }
    } else {
        const float hm = xa(j1) - xa(j1 - 1);
        if (hm > 1.0e-5f) {
            // Lagrange's parabola through the points j1-1, j1 and j2.
            P1 = (x - xa(j1)) * (x - xa(j2)) / (hm * (hm + h)) * ya(j1 - 1) -
                 (x - xa(j1 - 1)) * (x - xa(j2)) / (hm * h) * ya(j1) +
                 (x - xa(j1 - 1)) * (x - xa(j1)) / ((hm + h) * h) * ya(j2);
        } else {
            // The two left points nearly coincide and would blow up the divisions, so a line from
            // their mean is used.
            const float a = (xa(j2) - x) / h;
            P1 = a * 0.5f * (ya(j1 - 1) + ya(j1)) + (1.0f - a) * ya(j2);
        }
    }
    if (j2 == n) {
        const float a = (xa(j2) - x) / h;
        if (bExtend) {
            P2 = a * ya(n - 1) + (1.0f - a) * ya(n);
            if (x >= xa(n)) return P2;
        } else {
            P2 = ya(j1) * a * a + ya(j2) * (1.0f - a * a);
        }
    } else {
        const float hp = xa(j2 + 1) - xa(j2);
        if (bExtend ? hp > 1.0e-5f : hp > 0.0f) {
            P2 = (x - xa(j2)) * (x - xa(j2 + 1)) / (h * (h + hp)) * ya(j1) -
                 (x - xa(j1)) * (x - xa(j2 + 1)) / (h * hp) * ya(j2) +
                 (x - xa(j1)) * (x - xa(j2)) / ((h + hp) * hp) * ya(j2 + 1);
        } else {
            const float a = (xa(j2) - x) / h;
            P2 = a * ya(j1) + (1.0f - a) * 0.5f * (ya(j2) + ya(j2 + 1));
        }
    }
    // The weight runs from 1 at j1 to 0 at j2, so each parabola rules near its own middle point
    // and slopes match between intervals. For y = 0, 1, 0, 0 at x = 0, 1, 2, 3, x = 1.5 gives 0.5
    // * 0.75 + 0.5 * 0.375 = 0.5625.
    const float w = (xa(j2) - x) / h;
    return w * P1 + (1.0f - w) * P2;
}

// A descending table is used as its mirror: the same points in reverse order.
float p2(int32_t n, std::span<const float> xa, std::span<const float> ya, float x, bool bExtend, int32_t& jmemo,
         const char* sError) {
    if (n < 1) {
        log_file::sError[0] = sError;
        log_file::logerr(1);
        return 0.0f;
    }
    const auto un = static_cast<std::size_t>(n);
    if (n > 1 && xa[un - 1] < xa[0]) {
        // blend2 needs ascending x for its end tests and positive h. Both arrays are copied on
        // each such call, and the remembered bracket then counts in mirrored order.
        std::vector<float> rx(xa.begin(), xa.begin() + n), ry(ya.begin(), ya.begin() + n);
        std::reverse(rx.begin(), rx.end());
        std::reverse(ry.begin(), ry.end());
        return blend2(n, rx, ry, x, bExtend, jmemo);
    }
    return blend2(n, xa, ya, x, bExtend, jmemo);
}

}  // namespace

float p2intrp0(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x) {
    return p2(n, xa, ya, x, false, S.pn_intrp.jlast2_0, "P2Intrp0.ERROR: NP < 1");
}

float p2intrp1(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x) {
    return p2(n, xa, ya, x, true, S.pn_intrp.jlast2_1, "P2Intrp1.ERROR: NP < 1");
}

}  // namespace sections::pn_intrp
