// What the two area forms of tem_half share: the ramp and window average.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "modelling/quad_gpt.h"
#include "modelling/tem_data.h"

namespace tem_half::detail {

// Centre (at least 1e-9 s) and half-width (at least 0) of window w.
struct window_span {
    float c, h;
};
window_span centred_window(const modelling::tem_data::rx_record& rx, size_t w);

// Calls add(t, weight) for the samples of the mean over the window
// [c - h, c + h] and the ramp [0, 2a] (Gauss–Legendre rule of
// window_rule_points); false, after the report, when a sample is not after
// the end of the ramp.
bool ramp_window_average(float c, float h, float a, const std::function<void(float, float)>& add);

void report_negative_time();

using vec3 = std::array<float, 3>;

inline float norm3(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The nested Gauss–Patterson scheme of the half-space integrals: levels of
// 1, 3, 7, ... 511 points at centre + half x_i (the finite rules on [-1, 1],
// or the mapped ones on [0, inf)), weights half w_i, the integrand
// value(node) evaluated only at the nodes new at each level. A level is
// accepted when its change estimate E = max(0.1, min(d/d_prev, 1)) d falls
// below the floor or below 0.001 of the sum; the 511-point level always is.
template <class Value>
vec3 nested_patterson(bool mapped, float centre, float half, float floor, Value value) {
    std::array<vec3, 511> save;
    vec3 s{}, sprev{};
    size_t nprev = 0;
    float dprev = 1e-16f;
    for (int32_t n = 1;;) {
        const quad_gpt::rule_view rule = quad_gpt::rule(n);
        const std::span<const float> X = mapped ? rule.ix : rule.x, W = mapped ? rule.iw : rule.w;
        for (size_t i = nprev; i < X.size(); ++i) save[i] = value(centre + half * X[i]);
        s = {0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < X.size(); ++i)
            for (size_t c = 0; c < 3; ++c) s[c] += half * W[i] * save[i][c];
        const float sn = norm3(s);
        const float d = norm3({s[0] - sprev[0], s[1] - sprev[1], s[2] - sprev[2]});
        sprev = s;
        const float e = std::max(0.1f, std::min(d / dprev, 1.0f)) * d;
        if (e < floor || e / (sn + 1e-16f) < 0.001f) break;
        nprev = X.size();
        dprev = d;
        n = 2 * static_cast<int32_t>(nprev) + 1;
        if (n > 511) break;
    }
    return s;
}

}  // namespace tem_half::detail
